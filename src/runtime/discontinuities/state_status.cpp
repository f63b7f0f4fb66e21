// Enable flags of the unknowns: created on the first query of a run, freed
// when the run ends, so every run starts with all unknowns enabled.
#include <cstdio>
#include <cstdlib>

#include "runtime/at_end.h"
#include "runtime/exit.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"
#include "runtime/discontinuities/state_locks.h"

namespace {

// The property slot of the records (-1 until looked up).
int globalStateStatusIdx = -1;

int StatusSlot() {
  // The property index is looked up once and cached for the rest of the process.
  if (globalStateStatusIdx == -1) globalStateStatusIdx = QorGetPropertyIndex("QOR_STATE_STATUS");
  return globalStateStatusIdx;
}

void FreeStateStatusAtEnd(int /*status*/, void * /*slot*/) { FreeStateStatus(); }

}  // namespace

extern "C" StateStatus *InitializeEnableStatesIfNecessary(void) {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr) {
    qorfprintf(stderr, "InitializeEnableStatesIfNecessary: no model instance exists.\n");
    QorExit(1);
  }
  // A reference, so storing into it stores the record in the system's own slot.
  void *&slot = system->propertySlots[StatusSlot()];
  if (slot == nullptr) {
    auto *status = static_cast<StateStatus *>(std::calloc(1, sizeof(StateStatus)));
    if (status == nullptr) MemoryError("InitializeEnableStatesIfNecessary");
    const int n = GetNumStates();
    // At least one int is allocated, so a model without unknowns never calls malloc with size 0.
    status->flags = static_cast<int *>(std::malloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(int)));
    if (status->flags == nullptr) {
      std::free(status);
      MemoryError("InitializeEnableStatesIfNecessary");
    }
    for (int i = 0; i < n; ++i) status->flags[i] = 1;
    status->disabledCount = 0;
    slot = status;
    // The handler ignores the slot it is given and frees the record of whichever system is current
    // when the run ends.
    QorInstallAtEndPtr(&FreeStateStatusAtEnd, &slot);
  }
  return static_cast<StateStatus *>(slot);
}

extern "C" int getStateStatus_(const int *i) {
  // The first query of a run creates the record, with all unknowns enabled.
  return InitializeEnableStatesIfNecessary()->flags[*i];
}

extern "C" int enableState_(const double *state, const int *flag) {
  // A flag other than 0 or 1 is refused without a message.
  if (*flag != 0 && *flag != 1) return 0;
  const int i = GetStateVarIndex(state);
  if (i < 0) {
    qorfprintf(stderr, "\nEnableState error: variable not found in Y array.\n");
    return 0;
  }
  StateStatus *status = InitializeEnableStatesIfNecessary();
  // disabledCount changes only on a real switch. Example: disabling an unknown twice counts it
  // once, and enabling it then brings the count back to 0.
  if (status->flags[i] == 0 && *flag == 1) --status->disabledCount;
  if (status->flags[i] == 1 && *flag == 0) ++status->disabledCount;
  status->flags[i] = *flag;
  return 1;
}

extern "C" void applyStateStatus(double *values, int n, StateStatus *status) {
  if (status == nullptr) status = InitializeEnableStatesIfNecessary();
  // Nothing is disabled, so multiplying by flags that are all 1 is skipped.
  if (status->disabledCount == 0) return;
  for (int i = 0; i < n; ++i) values[i] *= status->flags[i];
}

extern "C" void FreeStateStatus(void) {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->propertySlots == nullptr) return;
  void *&slot = system->propertySlots[StatusSlot()];
  auto *status = static_cast<StateStatus *>(slot);
  if (status == nullptr) return;
  std::free(status->flags);
  std::free(status);
  // The slot is emptied so that the next query builds a fresh record with everything enabled.
  slot = nullptr;
}
