/* Sample times inside an accepted integrator step: a submodel asks for one
 * through qorsample_ during a checking evaluation, and the step serves it
 * before its limit (the step end or the left time of a discontinuity). */
#ifndef QOR_SOLVERS_SAMPLE_IN_STEP_H
#define QOR_SOLVERS_SAMPLE_IN_STEP_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Serves every sample time from the current one up to limit: the print times
 * before it (records interpolated from the step's history phi/psi of order
 * kold, last updated at x; *tout advances), the linear analyses due, the
 * sample evaluation at the sample time and a checking evaluation at limit.
 * yw, ypw and delta are work vectors of n reals. */
void DTakeSample(GlobalSystem *system, double x, double limit, int n, int kold, double *yw,
                 double *ypw, double *delta, double *phi, double *psi, double *tout);

#ifdef __cplusplus
}

namespace qor {
/* How many sample evaluations so far were followed by a discontinuity at the
 * limit that no step had found (the late-discontinuity warning's count). */
int LateDiscontinuityCount();
/* A discontinuity that only a sample evaluation revealed: counts it in *count
 * and, when it is the first, warns on the error stream with the sample time
 * ts that the step could not take it into account. Each integrator keeps its
 * own count, so the warning appears once per process and integrator. */
void WarnLateDiscontinuity(int *count, double ts);
}  // namespace qor
#endif
#endif
