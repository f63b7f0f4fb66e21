// The BDF step: which accepted steps are checked for discontinuities, the
// consecutive-restart count with its limit and forced state resets, unknowns
// frozen while their residual is exactly zero, and algebraic unknowns left
// out of the error estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../support/bdf_run.h"
#include "../../support/capture.h"
#include "runtime/qorutils.h"
#include "solvers/bdf_integrator.h"
#include "solvers/dassl/ddassl.h"

namespace {

using qortest::BdfRun;

// y' = 1; a checking evaluation reports `code` once `quota` checking
// evaluations have passed since the last report.
struct Chatter {
  static int &Quota() {
    static int quota = 1;
    return quota;
  }
  static int &Code() {
    static int code = QOR_DISCON_RESTART;
    return code;
  }
  static int &Seen() {
    static int seen = 0;
    return seen;
  }
  static int &Checks() {
    static int checks = 0;
    return checks;
  }
  static double &EventTime() {
    static double event = -1e30;
    return event;
  }
  static void Residual(GlobalSystem *, double t, double *, double *yp, double *delta,
                       int *ires) {
    delta[0] = yp[0] - 1.0;
    if (*ires != QOR_DISCON_CHECKING) return;
    ++Checks();
    if (Code() == QOR_DISCON_TIME_EVENT) {
      // One time event in the middle of every step, declared the way a
      // submodel does; it stays put while the step is being located.
      if (!(EventTime() > GetTimeAtLastStep())) EventTime() = 0.5 * (GetTimeAtLastStep() + t);
      disini_(ires);
      distim_(&EventTime());
      *ires = getnfg_();
      return;
    }
    if (++Seen() < Quota()) return;
    Seen() = 0;
    *ires = Code();
  }
};

// Forced state resets store even a change too small to matter.
bool ForcingOn() {
  ClearStatesChanged();
  double state = 1.0;
  ChangeState(&state, 1.0);
  const bool on = AreStatesChanged() != 0;
  ClearStatesChanged();
  return on;
}

// One integrator call from the current state as the driver makes it after a
// located discontinuity: a fresh start at the right time.
int Restarted(BdfRun &run, double tout) {
  run.Restart();
  int idid = 0;
  const int status = qor::GuardStatus("ddassl", [&] {
    idid = run.Call(tout);
    return 0;
  });
  return status == 0 ? idid : 1000 + status;
}

TEST(BdfCheckedSteps, ChatteringCircuitEndsTheRunAtTheTwentiethConsecutiveRestart) {
  qortest::CaptureMessages capture;
  Chatter::Quota() = 1;
  Chatter::Code() = QOR_DISCON_RESTART;
  BdfRun run(qortest::problems::Problem{1, &Chatter::Residual, {0.0}, {1.0}, {0}}, 0);
  for (int restart = 1; restart < 20; ++restart) {
    Chatter::Checks() = 0;
    ASSERT_EQ(Restarted(run, 1e6), 4) << "restart " << restart;
    // The first accepted step after a restart is not checked, the second is.
    EXPECT_EQ(run.iwork[10], 2) << "restart " << restart;
    EXPECT_EQ(Chatter::Checks(), 1) << "restart " << restart;
    EXPECT_EQ(qor::BdfStepCounters().consecRestarts, restart);
    EXPECT_EQ(ForcingOn(), restart >= 2) << "restart " << restart;
  }
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(Restarted(run, 1e6), 1001) << "the run ends with status 1";
  EXPECT_NE(capture.err().find("\n\nThere have been 20 consecutive restarts.\n"),
            std::string::npos)
      << capture.err();
}

TEST(BdfCheckedSteps, AllowedConsecutiveRestartsComeFromTheRunSettings) {
  qortest::CaptureMessages capture;
  setAllowedConsRestarts(4);
  Chatter::Quota() = 1;
  Chatter::Code() = QOR_DISCON_LOCATE;
  BdfRun run(qortest::problems::Problem{1, &Chatter::Residual, {0.0}, {1.0}, {0}}, 0);
  for (int restart = 1; restart < 4; ++restart) ASSERT_EQ(Restarted(run, 1e6), 4);
  EXPECT_EQ(Restarted(run, 1e6), 1001);
  EXPECT_NE(capture.err().find("There have been 4 consecutive restarts."), std::string::npos);
  qor::ResetRunParams();
}

TEST(BdfCheckedSteps, RestartAfterSeveralCheckedStepsEndsTheSeries) {
  Chatter::Quota() = 1;
  Chatter::Code() = QOR_DISCON_RESTART;
  BdfRun run(qortest::problems::Problem{1, &Chatter::Residual, {0.0}, {1.0}, {0}}, 0);
  ASSERT_EQ(Restarted(run, 1e6), 4);
  ASSERT_EQ(Restarted(run, 1e6), 4);
  ASSERT_TRUE(ForcingOn());
  ASSERT_EQ(qor::BdfStepCounters().consecRestarts, 2);
  // Now two checked steps pass before the next report.
  Chatter::Quota() = 2;
  Chatter::Seen() = 0;
  ASSERT_EQ(Restarted(run, 1e6), 4);
  EXPECT_EQ(run.iwork[10], 3);
  EXPECT_FALSE(ForcingOn());
  EXPECT_EQ(qor::BdfStepCounters().consecRestarts, 0);
}

TEST(BdfCheckedSteps, TimeEventNeitherCountsNorEndsTheSeries) {
  Chatter::Quota() = 1;
  Chatter::Code() = QOR_DISCON_RESTART;
  BdfRun run(qortest::problems::Problem{1, &Chatter::Residual, {0.0}, {1.0}, {0}}, 0);
  ASSERT_EQ(Restarted(run, 1e6), 4);
  ASSERT_EQ(Restarted(run, 1e6), 4);
  ASSERT_TRUE(ForcingOn());
  Chatter::Code() = QOR_DISCON_TIME_EVENT;
  Chatter::Seen() = 0;
  ASSERT_EQ(Restarted(run, 1e6), 4);
  EXPECT_TRUE(ForcingOn());
  EXPECT_EQ(qor::BdfStepCounters().consecRestarts, 2);
  // A time event does not reset the steps since the last restart either: the
  // first step after it is checked.
  Chatter::Checks() = 0;
  ASSERT_EQ(Restarted(run, 1e6), 4);
  EXPECT_EQ(Chatter::Checks(), 2) << "the step's check and the one just below the event";
  EXPECT_EQ(run.iwork[10], 1);
}

// ---------------------------------------------------------------------------

// x1' = -x1; x2' = 0 with x2 = 3 left exactly in place by the corrector as
// long as its residual is exactly zero.
void FrozenSecond(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
  delta[0] = yp[0] + y[0];
  delta[1] = yp[1];
}

TEST(BdfStep, UnknownWithZeroResidualKeepsItsValue) {
  BdfRun run(qortest::problems::Problem{2, &FrozenSecond, {1.0, 3.0}, {-1.0, 0.0}, {0, 0}}, 1);
  ASSERT_EQ(run.Next(5.0), 3);
  EXPECT_EQ(run.y[1], 3.0);
  EXPECT_EQ(run.yp[1], 0.0);
  EXPECT_NEAR(run.y[0], std::exp(-5.0), 1e-4);
}

// x1' = -x1, 0 = x2 - sin(1000 t) x1 * 1e-3: a fast algebraic unknown that
// would need tiny steps if its error were controlled.
void FastAlgebraic(GlobalSystem *, double t, double *y, double *yp, double *delta, int *) {
  delta[0] = yp[0] + y[0];
  delta[1] = y[1] - std::sin(1000.0 * t);
}

TEST(BdfStep, AlgebraicUnknownsAreLeftOutOfTheErrorEstimates) {
  int steps[2] = {0, 0};
  for (int algebraic = 0; algebraic < 2; ++algebraic) {
    BdfRun run(qortest::problems::Problem{2, &FastAlgebraic, {1.0, 0.0}, {-1.0, 1000.0},
                                          {0, algebraic}},
               0);
    run.SetTolerances(1e-6, 1e-6);
    ASSERT_EQ(run.Next(2.0), 3);
    EXPECT_NEAR(run.y[0], std::exp(-2.0), 1e-4);
    steps[algebraic] = run.iwork[10];
  }
  EXPECT_GT(steps[0], 5 * steps[1]) << "flagged algebraic: far fewer steps";
}

// The integrator's storage follows the largest system seen: a bigger system
// after a smaller one in the same process integrates correctly.
TEST(BdfStep, LargerSystemAfterASmallerOne) {
  {
    BdfRun small(qortest::problems::Decay::Make(1.0), 0);
    ASSERT_EQ(small.Next(1.0), 3);
  }
  BdfRun large(qortest::problems::QuickCheck2::Make(), 1);
  large.SetTolerances(1e-8, 1e-8);
  ASSERT_EQ(large.Next(1.0), 3);
  const std::vector<double> exact = qortest::problems::QuickCheck2::Exact(1.0);
  for (int k = 0; k < qortest::problems::QuickCheck2::kN; ++k)
    EXPECT_NEAR(large.y[static_cast<size_t>(k)], exact[static_cast<size_t>(k)], 1e-6) << k;
}

}  // namespace
