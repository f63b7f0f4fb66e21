// Wall-clock pacing on a fake platform clock: the logic is checked without
// timing anything.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "../support/dassl_circuits.h"
#include "../support/linearisation_circuits.h"
#include "platform/platform.h"
#include "runtime/qorutils.h"
#include "solvers/wallclock.h"

namespace {

// Ticks run at kTicksPerSecond (1e7 per second). reads counts the clock reads, and sleeps keeps
// each requested sleep in milliseconds.
struct FakeClock {
  unsigned long long ticks = 0;
  int reads = 0;
  std::vector<int> sleeps;
};

// A function-local static lets the plain function pointers handed to the platform hook reach the
// same state. The fixture resets it for each test.
FakeClock &Fake() {
  static FakeClock clock;
  return clock;
}

unsigned long long FakeTicks() {
  ++Fake().reads;
  return Fake().ticks;
}
void FakeSleep(int milliseconds) {
  Fake().sleeps.push_back(milliseconds);
  // A sleep moves the fake time forward by milliseconds x 10000 ticks, which is 1 ms at 1e7 ticks
  // per second. Later elapsed times therefore include the sleep, as on a real clock.
  Fake().ticks += static_cast<unsigned long long>(milliseconds) * 10000ULL;
}

constexpr unsigned long long kTicksPerSecond = 10000000ULL;

class WallClock : public ::testing::Test {
 protected:
  WallClock() : model_(qortest::ModelSizes{1, 1, 1, &qortest::DecayCircuit::Residual}) {
    Fake() = FakeClock{};
    // A nonzero origin tells absolute clock readings apart from time since start.
    // ClockCountsFromZeroUntilStarted relies on this when it reads 123 s before
    // InitializeWallClock.
    Fake().ticks = 123 * kTicksPerSecond;  // an arbitrary clock origin
    qor::SetPlatformClockForTesting(&FakeTicks, &FakeSleep);
  }
  ~WallClock() override { qor::SetPlatformClockForTesting(nullptr, nullptr); }
  WallClockSyncHandling &Record() { return *model_.system()->wallClock; }
  static void Advance(double seconds) {
    // Seconds become ticks by rounding to the nearest tick, e.g. 0.2 s gives 2000000 ticks.
    Fake().ticks += static_cast<unsigned long long>(std::llround(seconds * 1e7));
  }

  qortest::TestModel model_;
};

TEST_F(WallClock, OffReadsNoClockAndNeverSleeps) {
  // No SignalSimulationNeedSync call comes first, so pacing is never switched on. The sentinels -7
  // and -8 show that the outputs are left unwritten.
  SyncVarStepSolverWithWallClock(50.0);
  double elapsed = -7.0, sleep = -8.0;
  SyncFixedStepSolverWithWallClock(&elapsed, &sleep);
  EXPECT_EQ(Fake().reads, 0);
  EXPECT_TRUE(Fake().sleeps.empty());
  EXPECT_EQ(elapsed, -7.0) << "arguments untouched while off";
  EXPECT_EQ(sleep, -8.0);
}

TEST_F(WallClock, VariableStepSleepsUntilWallClockCatchesUp) {
  setfinaltime_(10.0);
  SignalSimulationNeedSync(1, 3.0);
  InitializeWallClock();
  Advance(0.2);
  SyncVarStepSolverWithWallClock(0.5);
  ASSERT_EQ(Fake().sleeps.size(), 1u);
  EXPECT_EQ(Fake().sleeps[0], 300) << "0.5 s simulated - 0.2 s elapsed; speed factor unused";
  EXPECT_NEAR(Record().elapsed, 0.2, 1e-9);
  EXPECT_NEAR(Record().sleep, 0.3, 1e-9);

  // The wall clock ahead of the simulation: no sleep.
  Advance(1.0);
  // The elapsed time is now 0.2 + 0.3 (slept) + 1.0 = 1.5 s, already past the simulated 0.6 s.
  SyncVarStepSolverWithWallClock(0.6);
  EXPECT_EQ(Fake().sleeps.size(), 1u);
}

TEST_F(WallClock, VariableStepBeyondFinalTimeWaitsOnlyForFinalTime) {
  setfinaltime_(1.0);
  SignalSimulationNeedSync(1, 1.0);
  InitializeWallClock();
  Advance(0.25);
  // The target is capped at the final time: 1.0 - 0.25 elapsed = 0.75 s, so 750 ms rather than 40
  // - 0.25.
  SyncVarStepSolverWithWallClock(40.0);
  ASSERT_EQ(Fake().sleeps.size(), 1u);
  EXPECT_EQ(Fake().sleeps[0], 750);
}

TEST_F(WallClock, EnabledInOtherModeReadsClockButDoesNotSleep) {
  // Mode 0 enables the record, so the clock is read and elapsed is kept, but nothing is paced.
  SignalSimulationNeedSync(0, 1.0);
  InitializeWallClock();
  Advance(0.5);
  SyncVarStepSolverWithWallClock(5.0);
  EXPECT_GT(Fake().reads, 0);
  EXPECT_TRUE(Fake().sleeps.empty());
  EXPECT_NEAR(Record().elapsed, 0.5, 1e-9);
}

TEST_F(WallClock, FixedStepPacesBySpeedFactorAndHoldsTargetInsideStages) {
  ValidateRuntype(QOR_RUN_DYNAMIC);
  SetIsUsingFixedSolver(1);
  SetFixedTimeStep(0.1);
  SignalSimulationNeedSync(1, 2.0);
  InitializeWallClock();
  double elapsed = 0.0, sleep = 0.0;
  Advance(0.05);
  // The target is (accumulated 0 + step 0.1) x speed factor 2 = 0.2 s. With 0.05 s elapsed, the
  // sleep is 0.15 s.
  SyncFixedStepSolverWithWallClock(&elapsed, &sleep);
  // (0 + 0.1) x 2 - 0.05 s.
  EXPECT_NEAR(elapsed, 0.05, 1e-9);
  EXPECT_NEAR(sleep, 0.15, 1e-9);
  ASSERT_EQ(Fake().sleeps.size(), 1u);
  EXPECT_EQ(Fake().sleeps[0], 150);
  EXPECT_NEAR(Record().accumulatedTime, 0.1, 1e-15);

  // Second step with the wall clock late by 0.5 s: no sleep, and the sleep
  // handed back is clamped at 0.
  Advance(0.5 + 0.2);
  // Elapsed is now 0.05 + 0.15 (slept) + 0.7 = 0.9 s, and the target is (0.1 + 0.1) x 2 = 0.4 s.
  // The computed sleep of -0.5 s is handed back as 0.
  SyncFixedStepSolverWithWallClock(&elapsed, &sleep);
  EXPECT_EQ(sleep, 0.0);
  EXPECT_EQ(Fake().sleeps.size(), 1u);
  EXPECT_NEAR(Record().accumulatedTime, 0.2, 1e-15);

  double reportedElapsed = 0.0, reportedSleep = -1.0;
  UpdateVarStepValues(&reportedElapsed, &reportedSleep);
  EXPECT_NEAR(reportedElapsed, 0.9, 1e-9);
  EXPECT_EQ(reportedSleep, 0.0) << "a negative computed sleep reads as 0";
}

TEST_F(WallClock, SleepSimulationTruncatesToWholeMillisecondsAndClamps) {
  struct Row {
    double seconds;
    int expectedMs;  // -1: no sleep
  };
  // 0.0019 s giving 1 ms shows truncation. NaN and non-positive values request no sleep, while
  // huge values and infinity clamp to INT_MAX.
  const Row rows[] = {{0.0009, -1},  // below one millisecond
                      {0.0, -1},         {-3.0, -1},
                      {0.0019, 1},        // truncated, not rounded
                      {2.5, 2500},
                      {1e12, INT_MAX},    // clamped to the int range
                      {NAN, -1},          {INFINITY, INT_MAX}};
  for (const Row &row : rows) {
    Fake().sleeps.clear();
    SleepSimulation(row.seconds);
    if (row.expectedMs < 0) {
      EXPECT_TRUE(Fake().sleeps.empty()) << row.seconds;
    } else {
      ASSERT_EQ(Fake().sleeps.size(), 1u) << row.seconds;
      EXPECT_EQ(Fake().sleeps[0], row.expectedMs) << row.seconds;
    }
  }
}

TEST_F(WallClock, ClockCountsFromZeroUntilStarted) {
  // Before InitializeWallClock the start is 0, so time since start equals the raw clock, 123 s.
  EXPECT_NEAR(GetTimeSinceStart(), 123.0, 1e-9);
  InitializeWallClock();
  EXPECT_EQ(Record().start, 123 * kTicksPerSecond);
  Advance(2.0);
  EXPECT_NEAR(GetTimeSinceStart(), 2.0, 1e-9);
  EXPECT_EQ(Record().last, Record().now);
}

TEST_F(WallClock, EndOfRunAndReinitialisationSwitchItOff) {
  SignalSimulationNeedSync(1, 1.0);
  InitializeWallClock();
  QorCallAtEnd(0);
  EXPECT_EQ(Record().enabled, 0);
  EXPECT_EQ(Record().start, 0u);

  SignalSimulationNeedSync(1, 1.0);
  WallClockSyncHandling *before = model_.system()->wallClock;
  // Reinitialising returns the same record and clears enabled and mode, even though
  // SignalSimulationNeedSync(1, ...) had just set them.
  EXPECT_EQ(InitWallClockSyncHandling(model_.system()), before) << "the record is reused";
  EXPECT_EQ(Record().enabled, 0);
  EXPECT_EQ(Record().mode, 0);
}

}  // namespace
