/* The user's linear-analysis request of the run, read from <circuit>.la at
 * start-up: the times at which the model is linearised, the unknowns held
 * fixed, the control and the observer variables. One request per process; it
 * outlives the run and is replaced by the next reading. */
#ifndef QOR_SOLVERS_LA_REQUEST_H
#define QOR_SOLVERS_LA_REQUEST_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reads and validates the request file; on success arms the request, deletes
 * the numbered Jacobian files of earlier runs and positions the cursor at t0.
 * Any error clears the request with a message on the error stream (and
 * switches an active automatic linear analysis off); nothing here ends the
 * run. The result carries no meaning. */
int SetLADetails(const char *path, int explicitStates, int variables, double t0, double rtol,
                 double atol, double runLength);
/* The error path of the reading: reports msg (when times were read, or when
 * the automatic linear analysis is active, which it then switches off) and
 * empties the request. */
void CleanUp(const char *msg);

/* 1 while requested times remain to be done. */
int ThereIsLA(void);
/* The requested time that has become due at t (the cursor moves past it), or
 * 1e30 when none is. The first call of a run only positions the cursor on the
 * first time not below t and reports nothing. */
double CheckForLATime(double t);

void GetNumbers(int *numFixed, int *numControl, int *numObserver, int *trueStates, double *rtol,
                double *atol, double *runLength);
/* 1 for a free unknown, 0 for a fixed one (1 for any index without a flag). */
int GetLAState(int i);
/* Variable index of control (observer) k, or -1 for k outside the request. */
int GetLAControl(int k);
int GetLAObserver(int k);
/* Orders two doubles (pointers to them, for qsort): -1, 1 or 0. */
int LA_cmp(const void *first, const void *second);

#ifdef __cplusplus
}

#include <string>
#include <vector>

namespace qor {

/* The request, fields in the order of the record it stands for. */
struct LADetails {
  int linear_analysis = 0;
  double next_time = 1e30;
  int region = 0;
  int first_visit = 1;
  int num_LA_times = 0;
  std::vector<double> LA_times;
  int num_fixed = 0;
  int num_control = 0;
  std::vector<int> LA_control;
  int num_observer = 0;
  std::vector<int> LA_observer;
  int true_states = 0;
  int num_implicit = 0;
  std::vector<int> LA_states;
  std::string filename;
  double Rtol = 0.0;
  double Atol = 0.0;
  double Trange = 0.0;
};

/* The process's request. */
LADetails &LARequest();
/* Back to the state of a fresh process. */
void ResetLARequest();

/* Deletes, in the directory of circuit, the numbered Jacobian files the writer
 * produces: <circuit>.jac<digits>, or <circuit>.jac<digits>.<extension> when
 * extension is not NULL. Returns the number of files deleted. */
int RemoveNumberedJacobianFiles(const std::string &circuit, const char *extension);

}  // namespace qor
#endif
#endif
