// Stand-ins for services the BDF step calls before their owners land them.
// Nothing in the integrator's own runs reaches them with work to do: no
// sample times are requested, wall-clock synchronisation is off, and the
// automatic linear analysis is off. Real homes:
//   DTakeSample                     src/solvers/sample_in_step.cpp
//   SyncVarStepSolverWithWallClock  src/solvers/wallclock.cpp
//   LACheckLoop                     src/solvers/jacobian_files.cpp
//   ALA_*                           src/solvers/automatic_linear_analysis.cpp
#include "solvers/standins/i4-bdf_standins.h"

extern "C" {

void DTakeSample(GlobalSystem *, double, double, int, int, double *, double *, double *, double *,
                 double *, double *) {}
void SyncVarStepSolverWithWallClock(double) {}
void LACheckLoop(GlobalSystem *, double, double, double *, double *, int, int, double *,
                 double *) {}

int ALA_IsFullAnalysisMode(void) { return 0; }
int ALA_IsJacTriggerALinearization(double) { return 0; }
int ALA_IsSamplingLinearization(double) { return 0; }
double ALA_GetNextLATime(void) { return 1e30; }
void ALA_SetNextLATime(void) {}
double ALA_GetFinalTime(void) { return 0.0; }
void ALA_TriggerALinearAnalysis(int, GlobalSystem *, int, double, double *, double *) {}
void ALA_ClearJob_After_Time(double) {}

}  // extern "C"
