/* Declarations of functions the driver and the sample service call whose
 * owners have not published them yet: the ALA_ functions move to
 * solvers/automatic_linear_analysis.h. */
#ifndef QOR_SOLVERS_STANDINS_I6_DRIVER_STANDINS_H
#define QOR_SOLVERS_STANDINS_I6_DRIVER_STANDINS_H

#include "runtime/global_system.h"
#include "solvers/automatic_linear_analysis.h"

#ifdef __cplusplus
extern "C" {
#endif

void ALA_HibernateStart(void);
void ALA_HibernateStop(void);
int ALA_IsSamplingLinearization(double t);
double ALA_GetNextLATime(void);
void ALA_SetNextLATime(void);
double ALA_GetFinalTime(void);
ALA_JOB *ALA_TriggerALinearAnalysis(int kind, GlobalSystem *system, int n, double t, double *y,
                                    double *yp);
void ALA_PostProcessList(void);

#ifdef __cplusplus
}
#endif
#endif
