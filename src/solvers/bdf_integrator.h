/* Internals of the BDF integrator shared by its entry (ddassl.cpp), its step
 * (ddastp.cpp) and the restart at a located discontinuity (step_restart.cpp).
 * Not for other callers: the integrator is reached through ddassl. */
#ifndef QOR_SOLVERS_BDF_INTEGRATOR_H
#define QOR_SOLVERS_BDF_INTEGRATOR_H

#include <stdint.h>

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One step of the fixed-leading-coefficient BDF method from x with step h.
 * The coefficient vectors and the scalars cj ... uround are the rwork fields
 * of the entry; jcalc ... ns its iwork fields. On result 4 y, y' hold the
 * solution just right of the discontinuity at *tdisc and tleft, yleft, ypleft
 * the solution just left of it; x and phi stay those of the accepted step. */
void ddastp(GlobalSystem *system, SparseMatrix *matrix, double *x, double *tdisc, double *y,
            double *yprime, int *neq, double *h, double *wt, int *info, int *idid, double *phi,
            int *iwork, double *alpha, double *beta, double *gamma, double *psi, double *sigma,
            double *cj, double *cjold, double *hold, double *s, double *hmin, double *uround,
            int *iphase, int *jcalc, int *k, int *kold, int *ns, double *smallestStep,
            double *largestStep, int64_t *bdfCounts, double *wt2, const int *isConstraint,
            int *fixed, double *tleft, double *yleft, double *ypleft, double *tout);

#ifdef __cplusplus
}

#include <vector>

namespace qor {

/* The integrator's process-wide state between calls: the weights, the
 * divided-difference history (n x 6, column-major), the frozen-unknown flags
 * and the scalars of the call. Arrays grow with n; a grown flag starts at 1. */
struct BdfIntegratorState {
  std::vector<double> wt;
  std::vector<double> wt2;
  std::vector<double> phi;
  std::vector<int> fixed;
  double tn = 0.0;
  double h = 0.0;
  double hmin = 0.0;
  double hmax = 0.0;
  double tstop = 0.0;
  double tdisc = 1e30;
  double uround = 0.0;
  int lastCallIllegal = 0;     /* this call ended on illegal input */
  int previousCallIllegal = 0; /* the call before it did */

  /* Room for n unknowns; MemoryError("ddassl") when it cannot be had. */
  void Reserve(int n);
};

BdfIntegratorState &BdfState();

/* The step's own counters: accepted steps since the last restart found by a
 * checking evaluation, and the consecutive restarts. */
struct StepCounters {
  int stepsSinceStart = 0;
  int consecRestarts = 0;
};
StepCounters &BdfStepCounters();
void ResetBdfStep();

/* What the step knows about the accepted step when it serves what was due in
 * it or locates a discontinuity in it. The history (phi, psi, order kold) is
 * that of the step end x. */
struct AcceptedStep {
  GlobalSystem *system;
  int n;
  double xold;
  double x;
  int kold;
  double *phi;
  double *psi;
  double *delta;
  double *y;
  double *yp;
  double *tout;
};

/* Serves the samples, linear analyses and periodic automatic analyses due in
 * the step before limit; yw, ypw are the work vectors of the sample service.
 * Returns true when y, y' were moved off the step end. */
bool ServeDueInStep(const AcceptedStep &step, double limit, double *yw, double *ypw);

/* The restart protocol after a checking evaluation reported code (3, 4, 6 or
 * 8): finds the left time l and right time r, serves what was due before l,
 * leaves the left state in tleft, yleft, ypleft and the right state in y, y'.
 * Returns r. */
double RestartAtDiscontinuity(const AcceptedStep &step, int code, double *tleft, double *yleft,
                              double *ypleft);

}  // namespace qor
#endif
#endif
