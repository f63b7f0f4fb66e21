/* The run parameters registered for the whole process: final and start time,
 * maximum step, communication interval, tolerance and error type, allowed
 * consecutive restarts. The integrators query them; they keep their values
 * across runs in the same process. */
#ifndef QOR_REGISTERED_RUN_PARAMS_H
#define QOR_REGISTERED_RUN_PARAMS_H

#ifdef __cplusplus
extern "C" {
#endif

void RegisterRunParams(int errorType, double tol, int discontinuityPrintout, int statistics,
                       int activity, int cautious, int runType, int monitorTime, double tinc,
                       double startTime, double finalTime, double maxStep);
/* Tolerances from the registered ones, and the maximum step clamped to the registered one. */
void CheckSimParams(double *atol, double *rtol, double *maxStep);
void CheckMaxStep(double *h);
/* -1 for a step that is not positive, 1 when it lowers the registered maximum, else 0. */
int setmaxstep_(const double *h);
void setintol_(const double *tol, const int *type);

/* The communication interval, slightly enlarged so that an output time that
 * lands a few ulps late is not skipped. */
void recordtinc_(double tinc);
double gettinc_(void);
/* Pulls *tout back by whole intervals to within one interval plus margin of t;
 * fatal for an interval that is not positive. */
void UpgradeTout(double t, double *tinc, double *tout, double margin);

double getfinaltime_(void);
void setfinaltime_(double t);
double getstarttime_(void);
void setstarttime_(double t);
int getAllowedConsRestarts(void);
void setAllowedConsRestarts(int n);
void EnforceQORInitStep(double h);
double getQORInitStep(void);
int registertincmodifier_(void);

#ifdef __cplusplus
}

namespace qor {

/* The registered values, one object per process. */
struct RunParams {
  int errorType = -1;  // -1: not registered
  double tolerance = 0.0;
  double finalTime = 100.0;
  double initialTime = 0.0;
  double maxTimeStep = 1e30;
  double printInterval = 0.0;
  int consecutiveRestarts = 20;
  int tincModifier = -1;
  double initialStep = 0.0;
  int discontinuityPrintout = 0;
  double statistics = 0.0;
  int activity = 0;
  int cautious = 0;
  int runType = 0;
  int monitorTime = 0;
};

RunParams &RegisteredRunParams();
/* Restores the values a freshly loaded library starts with. */
void ResetRunParams();

}  // namespace qor
#endif
#endif
