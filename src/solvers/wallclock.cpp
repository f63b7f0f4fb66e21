#include "solvers/wallclock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/platform.h"
#include "runtime/at_end.h"
#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/global_system.h"
#include "solvers/explicit/fixed_step.h"
#include "runtime/system_members.h"

namespace {

WallClockSyncHandling *CurrentRecord() {
  GlobalSystem *system = GetGlobalSystem();
  return system != nullptr ? system->wallClock : nullptr;
}

void ReadClock(WallClockSyncHandling &clock) {
  clock.now = qor_monotonic_ticks_100ns();
  clock.last = clock.now;
}

}  // namespace

extern "C" WallClockSyncHandling *CreateWallClockSyncHandling(GlobalSystem *system) {
  auto *record = static_cast<WallClockSyncHandling *>(std::calloc(1, sizeof(WallClockSyncHandling)));
  if (record == nullptr) MemoryError("CreateWallClockSyncHandling");
  // Synchronisation is a per-run request: the end of the run switches it off.
  if (system != nullptr) QorInstallAtEndPtrEx(system, &ClearWallClockSyncHandling, record);
  return record;
}

extern "C" WallClockSyncHandling *InitWallClockSyncHandling(GlobalSystem *system) {
  if (system != nullptr && system->wallClock != nullptr) {
    *system->wallClock = WallClockSyncHandling{};
    return system->wallClock;
  }
  WallClockSyncHandling *record = CreateWallClockSyncHandling(system);
  if (system != nullptr) system->wallClock = record;
  return record;
}

extern "C" void ClearWallClockSyncHandling(int /*status*/, void *record) {
  if (record != nullptr) *static_cast<WallClockSyncHandling *>(record) = WallClockSyncHandling{};
}

extern "C" void FreeWallClockSyncHandling(WallClockSyncHandling *record) { std::free(record); }

extern "C" void SignalSimulationNeedSync(int mode, double factor) {
  WallClockSyncHandling *clock = CurrentRecord();
  if (clock == nullptr) return;
  clock->mode = mode;
  clock->speedFactor = factor;
  clock->enabled = 1;
}

extern "C" void InitializeWallClock(void) {
  WallClockSyncHandling *clock = CurrentRecord();
  if (clock == nullptr) return;
  ReadClock(*clock);
  clock->start = clock->now;
}

extern "C" double GetTimeSinceStart(void) {
  WallClockSyncHandling *clock = CurrentRecord();
  if (clock == nullptr) return 0.0;
  ReadClock(*clock);
  // Signed difference, so a clock never started (start 0) or read before its
  // start still gives a finite number of seconds.
  const auto ticks = static_cast<int64_t>(clock->now - clock->start);
  return static_cast<double>(ticks) * 1e-7;
}

extern "C" void SleepSimulation(double seconds) {
  const double milliseconds = seconds * 1000.0;
  // Truncation towards zero, clamped so that a huge (or non-finite) request
  // cannot overflow the int the sleep takes.
  if (!(milliseconds >= 1.0)) return;
  const int whole = milliseconds >= static_cast<double>(INT_MAX)
                        ? INT_MAX
                        : static_cast<int>(milliseconds);
  qor_sleep_ms(whole);
}

extern "C" void SyncVarStepSolverWithWallClock(double t) {
  WallClockSyncHandling *clock = CurrentRecord();
  if (clock == nullptr || clock->enabled != 1) return;
  clock->elapsed = GetTimeSinceStart();
  if (clock->mode != 1) return;
  // Simulated time beyond the end of the run has no wall time to wait for.
  clock->sleep = std::min(t, getfinaltime_()) - clock->elapsed;
  if (clock->sleep > 0.0) SleepSimulation(clock->sleep);
}

extern "C" void SyncFixedStepSolverWithWallClock(double *elapsed, double *sleep) {
  WallClockSyncHandling *clock = CurrentRecord();
  if (clock == nullptr || clock->enabled != 1) return;
  *elapsed = GetTimeSinceStart();
  clock->elapsed = *elapsed;
  if (clock->mode != 1) return;
  // The stages inside one fixed step share the step's wall-clock target.
  if (!isintermstep_()) {
    const double dt = getfixedtimestep_();
    *sleep = (clock->accumulatedTime + dt) * clock->speedFactor - *elapsed;
    clock->accumulatedTime += dt;
  }
  clock->sleep = *sleep;
  if (*sleep > 0.0) SleepSimulation(*sleep);
  *sleep = std::max(*sleep, 0.0);
}

extern "C" void UpdateVarStepValues(double *elapsed, double *sleep) {
  WallClockSyncHandling *clock = CurrentRecord();
  *elapsed = GetTimeSinceStart();
  const double last = clock != nullptr ? clock->sleep : 0.0;
  *sleep = last < 0.0 ? 0.0 : last;
}

// The record's wall-clock member is made and released here.
namespace {
void *CreateWallClockMember(GlobalSystem *system) { return InitWallClockSyncHandling(system); }
void ReleaseWallClockMember(GlobalSystem *system) { FreeWallClockSyncHandling(system->wallClock); }
const qor::SystemMemberOwner wallClockOwner(QOR_MEMBER_WALL_CLOCK, &CreateWallClockMember,
                                            &ReleaseWallClockMember);
}  // namespace
