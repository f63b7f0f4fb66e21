// Stand-ins until their owners land them: the ALA_ functions
// (solvers/automatic_linear_analysis.cpp). Nothing reaches them without a
// linear-analysis request file or an active automatic study.
#include "solvers/standins/i6-driver_standins.h"

extern "C" void ALA_HibernateStart(void) {}
extern "C" void ALA_HibernateStop(void) {}
extern "C" int ALA_IsSamplingLinearization(double) { return 0; }
extern "C" double ALA_GetNextLATime(void) { return 1e30; }
extern "C" void ALA_SetNextLATime(void) {}
extern "C" double ALA_GetFinalTime(void) { return 0.0; }
extern "C" ALA_JOB *ALA_TriggerALinearAnalysis(int, GlobalSystem *, int, double, double *,
                                               double *) {
  return nullptr;
}
extern "C" void ALA_PostProcessList(void) {}
