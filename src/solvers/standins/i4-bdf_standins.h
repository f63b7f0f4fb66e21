/* Declarations of the services the BDF step calls that other work provides
 * and that are not in their own headers yet. Each one moves to its owner's
 * header (and its stand-in definition in i4-bdf_standins.cpp goes away) when
 * the real routine lands:
 *   DTakeSample                      -> solvers/implicit_driver.h (sample_in_step.cpp)
 *   SyncVarStepSolverWithWallClock   -> solvers/wallclock.h
 *   LACheckLoop                      -> solvers/jacobian_files.h
 *   ALA_* below                      -> solvers/automatic_linear_analysis.h */
#ifndef QOR_SOLVERS_STANDINS_I4_BDF_STANDINS_H
#define QOR_SOLVERS_STANDINS_I4_BDF_STANDINS_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Serves the sample times inside the step before limit: records at the output
 * times passed (tout advanced), the sample evaluation, a checking evaluation
 * at limit. yw, ypw are work vectors; x is the time of the history. */
void DTakeSample(GlobalSystem *system, double x, double limit, int n, int kold, double *yw,
                 double *ypw, double *delta, double *phi, double *psi, double *tout);
/* Sleeps until the wall clock catches up with t while synchronisation is on. */
void SyncVarStepSolverWithWallClock(double t);
/* Every requested linear analysis due up to limit, each at the state
 * interpolated from the history at x. */
void LACheckLoop(GlobalSystem *system, double x, double limit, double *y, double *yp, int n,
                 int kold, double *phi, double *psi);

int ALA_IsFullAnalysisMode(void);
int ALA_IsJacTriggerALinearization(double t);
int ALA_IsSamplingLinearization(double t);
double ALA_GetNextLATime(void);
void ALA_SetNextLATime(void);
double ALA_GetFinalTime(void);
void ALA_TriggerALinearAnalysis(int kind, GlobalSystem *system, int n, double t, double *y,
                                double *yp);
void ALA_ClearJob_After_Time(double t);

#ifdef __cplusplus
}
#endif
#endif
