/*
 * Switches the automatic linear analysis study of the current global system on or off, and reports
 * whether it is on. With no system or no study, nothing is set and the query returns 0.
 */
#include "solvers/automatic_linear_analysis.h"

#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"

namespace {

ALA_STUDY *CurrentStudy() {
  GlobalSystem *system = GetGlobalSystem();
  return system != nullptr ? system->ala : nullptr;
}

}  // namespace

extern "C" void ALA_Setparam(int mode, int eigenvalueOutput, double period) {
  if (mode != 0 && mode != 1) {
    qorfprintf(stderr, "Invalid value for Automatic Linear analysis mode in LASetParam\n");
    QorExit(1);
    return;
  }
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr) return;
  // Mode 0 clears only the active flag, so the stored output flag and period are kept.
  if (mode == 1) {
    study->active = 1;
    study->eigenvalueOutput = eigenvalueOutput;
    study->period = period;
  } else {
    study->active = 0;
  }
}

extern "C" int ALA_IsActive(void) {
  const ALA_STUDY *study = CurrentStudy();
  return study != nullptr ? study->active : 0;
}
