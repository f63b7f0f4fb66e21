/* Declarations of the automatic-linear-analysis services the BDF step calls
 * that are not in their owner's header (solvers/automatic_linear_analysis.h)
 * yet. They move there when the owner lands them; the three that have no
 * definition elsewhere have a stand-in in i4-bdf_standins.cpp until then. */
#ifndef QOR_SOLVERS_STANDINS_I4_BDF_STANDINS_H
#define QOR_SOLVERS_STANDINS_I4_BDF_STANDINS_H

#include "runtime/global_system.h"
#include "solvers/automatic_linear_analysis.h"

#ifdef __cplusplus
extern "C" {
#endif

int ALA_IsFullAnalysisMode(void);
int ALA_IsJacTriggerALinearization(double t);
int ALA_IsSamplingLinearization(double t);
double ALA_GetNextLATime(void);
void ALA_SetNextLATime(void);
double ALA_GetFinalTime(void);
ALA_JOB *ALA_TriggerALinearAnalysis(int kind, GlobalSystem *system, int n, double t, double *y,
                                    double *yp);
void ALA_ClearJob_After_Time(double t);

#ifdef __cplusplus
}
#endif
#endif
