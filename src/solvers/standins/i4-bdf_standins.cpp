// Stand-ins for automatic-linear-analysis services the BDF step calls before
// their owner lands them in src/solvers/automatic_linear_analysis.cpp.
// Nothing reaches them with work to do while the study is off.
#include "solvers/standins/i4-bdf_standins.h"

extern "C" {

int ALA_IsFullAnalysisMode(void) { return 0; }
int ALA_IsJacTriggerALinearization(double) { return 0; }
void ALA_ClearJob_After_Time(double) {}

}  // extern "C"
