// The discontinuity record, the flag protocol, the input-change test of the
// host step and the merge that the circuit's residual runs after every
// submodel call.
#include "runtime/discontinuities/discontinuity.h"

#include <cmath>
#include <cstdlib>

#include "runtime/at_end.h"
#include "runtime/discontinuities/discontinuity_record.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/state_writeback.h"

namespace qor {

DiscontinuityHandling &CurrentDiscontinuities() {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->discontinuities == nullptr) {
    qorfprintf(stderr, "Discontinuity handling was called without a model system.\n");
    QorExit(1);
  }
  return *system->discontinuities;
}

}  // namespace qor

namespace {

// Registers the record's clearing at the end of the coming run. The registry
// forgets its list once it has run it, so this is done again at every start-up.
void RegisterClearingAtEnd(GlobalSystem *system, DiscontinuityHandling *record) {
  QorInstallAtEndPtrEx(system, &ClearDiscontinuityHandling, record);
}

// Raises the new flag for a crossed condition in a checking evaluation; the
// common core of dishan_ and disloc_. Returns 1 when it raised the flag to 3.
int RaiseForCondition(DiscontinuityHandling &d, bool cond, bool restart) {
  if (d.oldFlag != QOR_DISCON_CHECKING || !cond) return 0;
  if (d.newFlag == QOR_DISCON_CHECKING) {
    d.newFlag = restart ? QOR_DISCON_RESTART : QOR_DISCON_LOCATE;
    return restart ? 0 : 1;
  }
  // A restart declared earlier in the same call gives way to a crossing that
  // must be located; 3, 6 and 8 stay.
  if (d.newFlag == QOR_DISCON_RESTART && !restart) {
    d.newFlag = QOR_DISCON_LOCATE;
    return 1;
  }
  return 0;
}

// The event time moved two doubles downwards, so that the message survives
// the SetSimTime made exactly at the event.
double TwoDoublesBelow(double x) {
  for (int i = 0; i < 2; ++i) x = nextnum(x, x >= 0 ? -2 * x - 1 : 2 * x - 1);
  return x;
}

void LogSubmodelFlag(DiscontinuityHandling &d, int flag, const char *name, int instance) {
  if (d.messagesDisabled) return;
  if (flag == QOR_DISCON_TIME_EVENT || flag == QOR_DISCON_SMOOTH_EVENT) {
    if (d.inputsChanged == 1)
      qor::LogDiscontinuityMessage("User triggered discontinuity at ");
    else
      qor::LogDiscontinuityMessage("%s instance %d discontinuity at ", name, instance);
    const double eventTime =
        flag == QOR_DISCON_TIME_EVENT ? GetTimeDiscon() : GetTimeSmoothDiscon();
    d.messageStamps[d.messageCount - 1] = TwoDoublesBelow(eventTime);
  } else {
    qor::LogDiscontinuityMessage("%s instance %d discontinuity at ", name, instance);
  }
}

// Merges a submodel's flag into the evaluation's: 6 and 8 override
// everything, 3 overrides 4 and 5, and 5 overrides 4.
int MergeFlags(int ires, int v) {
  switch (v) {
    case QOR_DISCON_LOCATE:
      return (ires == QOR_DISCON_TIME_EVENT || ires == QOR_DISCON_SMOOTH_EVENT) ? ires : v;
    case QOR_DISCON_RESTART:
      return (ires == QOR_DISCON_LOCATE || ires == QOR_DISCON_PERTURB ||
              ires == QOR_DISCON_TIME_EVENT || ires == QOR_DISCON_SMOOTH_EVENT)
                 ? ires
                 : v;
    case QOR_DISCON_PERTURB:
      return ires == QOR_DISCON_LOCATE ? ires : v;
    case QOR_DISCON_TIME_EVENT:
    case QOR_DISCON_SMOOTH_EVENT:
      return v;
    default:
      return ires;
  }
}

}  // namespace

extern "C" {

void ClearDiscontinuityHandling(int /*status*/, void *record) {
  if (record == nullptr) return;
  auto *d = static_cast<DiscontinuityHandling *>(record);
  *d = DiscontinuityHandling{};
  d->sharpTimeEvents = 1;
  d->smoothEventsEnabled = 1;
  for (int i = 0; i < QOR_DISCON_MESSAGES; ++i) d->slotOrder[i] = i;
  d->firstPanic = 1;
}

DiscontinuityHandling *CreateDiscontinuityHandling(GlobalSystem *system) {
  auto *record = static_cast<DiscontinuityHandling *>(std::calloc(1, sizeof(DiscontinuityHandling)));
  if (record == nullptr) MemoryError("CreateDiscontinuityHandling");
  ClearDiscontinuityHandling(0, record);
  RegisterClearingAtEnd(system, record);
  return record;
}

DiscontinuityHandling *InitDiscontinuityHandling(GlobalSystem *system) {
  if (system == nullptr) return nullptr;
  if (system->discontinuities == nullptr) {
    system->discontinuities = CreateDiscontinuityHandling(system);
  } else {
    ClearDiscontinuityHandling(0, system->discontinuities);
    RegisterClearingAtEnd(system, system->discontinuities);
  }
  return system->discontinuities;
}

void FreeDiscontinuityHandling(DiscontinuityHandling *record) { std::free(record); }

void GetFlagAddresses(int **oldFlag, int **newFlag) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  if (oldFlag != nullptr) *oldFlag = &d.oldFlag;
  if (newFlag != nullptr) *newFlag = &d.newFlag;
}

int getofg_(void) { return qor::CurrentDiscontinuities().oldFlag; }

int getnfg_(void) { return qor::CurrentDiscontinuities().newFlag; }

void disini_(const int *flag) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  d.newFlag = *flag;
  d.oldFlag = *flag;
}

void discon_(int *flag, const int *cond, const int *restart) {
  if (*flag == QOR_DISCON_CHECKING && *cond != 0)
    *flag = *restart != 0 ? QOR_DISCON_RESTART : QOR_DISCON_LOCATE;
}

void dishan_(const int *cond, const int *restart) {
  RaiseForCondition(qor::CurrentDiscontinuities(), *cond != 0, *restart != 0);
}

int disloc_(const int *cond) {
  return RaiseForCondition(qor::CurrentDiscontinuities(), *cond != 0, false);
}

int disimp_(const int *proposed, int *held) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  if (d.oldFlag == QOR_DISCON_FREE)
    *held = *proposed;
  else if (d.oldFlag == QOR_DISCON_CHECKING && *held != *proposed)
    d.newFlag = QOR_DISCON_LOCATE;
  return *held;
}

void SignalInputChange(void) { qor::CurrentDiscontinuities().inputsChanged = 1; }

void ResetInputSignal(void) { qor::CurrentDiscontinuities().inputsChanged = 0; }

int HasModelInputsChanged(void) { return qor::CurrentDiscontinuities().inputsChanged; }

void CheckIfColdStartNeed(const double *oldInputs, const double *newInputs, int n, int stepCount,
                          int *coldStart) {
  if (stepCount < 2) return;
  *coldStart = 0;
  for (int i = 0; i < n; ++i) {
    // Same precision-relative test as elsewhere, but its own: a NaN on either
    // side never compares equal and so counts as a change.
    const double probe = oldInputs[i] + (oldInputs[i] - newInputs[i]) / 5;
    if (!(probe == newInputs[i])) *coldStart = 1;
  }
}

void resdis(int *ires, int *flag, const int *entry, const char *name, int instance,
            int *panicLogged) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  if (name == nullptr) name = "";
  if (d.panicRequest && *panicLogged == 0) {
    *panicLogged = 1;
    if (!d.messagesDisabled)
      qor::LogDiscontinuityMessage("%s instance %d request for panic step reduction at ", name,
                                   instance);
    return;
  }
  // After a panic request the rest of the evaluation is abandoned anyway.
  if (*panicLogged == 1) return;
  if (*flag < *entry || *flag > QOR_DISCON_SMOOTH_EVENT) {
    qorfprintf(stderr, "Submodel has set discontinuity flag to incorrect value %d\n", *flag);
    qorfprintf(stderr, "Old value was %d\n", *ires);
    qorfprintf(stderr, "Terminating program\n\n");
    QorExit(1);
  }
  if (*flag <= QOR_DISCON_CHECKING) return;
  LogSubmodelFlag(d, *flag, name, instance);
  *ires = MergeFlags(*ires, *flag);
  *flag = *entry;
}

}  // extern "C"
