// The whole-run DAE integrator's BDF step: the start-up phase, accuracy on a
// stiff DAE, location of discontinuities and the hand-over of both sides, the
// consecutive-restart limit, and the norm and interpolation every routine of
// the family uses. Each test runs in its own process: the step keeps its
// restart history for the life of the process.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/daskr_circuits.h"
#include "../../support/daskr_start.h"
#include "runtime/qorutils.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;
using qortest::DaskrStart;
using qortest::Ramp;

// Above and Below give the neighbouring doubles of x, so the tests can compare restart and probe
// times exactly instead of within a tolerance.
double Above(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }
double Below(double x) { return std::nextafter(x, -std::numeric_limits<double>::infinity()); }

// Forced state resets store even a change too small to matter.
bool ForcingOn() {
  // Clears the flag, then sets a state to the value it already holds. The change is recorded only
  // while forcing is on. Clearing again afterwards keeps this probe from affecting the next step.
  ClearStatesChanged();
  double state = 1.0;
  ChangeState(&state, 1.0);
  const bool on = AreStatesChanged() != 0;
  ClearStatesChanged();
  return on;
}

TEST(DaskrStep, FirstStepRunsAtOrderOneThenDoublesAndRaisesTheOrder) {
  // y' = 1: every order is exact, so no error test can fail.
  DaskrStart run(Ramp::Make(Ramp::Mode::Crossing, 1e9));
  run.SetTolerances({1e-6}, {1e-6});
  // The second argument becomes the first step. The step ends at tn = 0.01, and psi[0] equals it.
  run.Start(10.0, 0.01);
  ASSERT_EQ(run.Step(), 1);
  EXPECT_EQ(run.bdf[0], 1) << "the step ran at order 1";
  // At order 1 the iteration coefficient is 1/h: 1 / 0.01 = 100.
  EXPECT_EQ(run.cj(), 100.0);
  EXPECT_EQ(run.psi()[0], 0.01);
  EXPECT_EQ(run.tn, 0.01);
  EXPECT_EQ(run.iw(d::iwork::K), 2) << "the next attempt has order 2";
  // In the start-up phase an accepted step doubles h: 0.01 becomes 0.02.
  EXPECT_EQ(run.h, 0.02);
  EXPECT_EQ(run.iw(d::iwork::PHASE), 0) << "still in the start-up phase";
  EXPECT_EQ(run.info[d::info::kFirstCall], 1);
  // Column 1 of the history is the solution at the step end.
  EXPECT_NEAR(run.phiColumn(1)[0], 0.01, 1e-15);
}

// Reference: two independent stiff integrators at tolerance 1e-12.
TEST(DaskrStep, RobertsonWithTheDenseDifferenceMatrix) {
  DaskrStart run(qortest::problems::Robertson::Make());
  // Three per-component tolerances: the small second species gets the 1e-12 entry.
  run.SetTolerances({1e-6}, {1e-8, 1e-12, 1e-8});
  run.Start(40.0);
  struct Row {
    double t;
    double y[3];
  };
  const Row rows[] = {
      {0.4, {9.8517211386e-01, 3.3863953790e-05, 1.4794022185e-02}},
      {4.0, {9.0551867858e-01, 2.2404756876e-05, 9.4458916659e-02}},
      {40.0, {7.1582706872e-01, 9.1855347646e-06, 2.8416374575e-01}},
  };
  std::vector<double> y, yp;
  for (const Row &row : rows) {
    while (run.tn < row.t) ASSERT_EQ(run.Step(), 1) << "at t = " << run.tn;
    run.Interpolate(row.t, y, yp);
    for (int i = 0; i < 3; ++i) {
      // Relative agreement to 1e-3 of each reference value.
      EXPECT_NEAR(y[i], row.y[i], 1e-3 * row.y[i]) << "t = " << row.t << ", y" << i + 1;
    }
    // The three components' sum is checked against 1 to 1e-9, much tighter than each component.
    EXPECT_NEAR(y[0] + y[1] + y[2], 1.0, 1e-9) << "t = " << row.t;
  }
  EXPECT_GT(run.iw(d::iwork::NJE), 0);
  // The step counter kept in iwork must match the harness's own count of accepted steps.
  EXPECT_EQ(run.iw(d::iwork::NST), run.Steps());
  EXPECT_LT(run.iw(d::iwork::NST), 300);
  EXPECT_GT(run.largest, run.smallest);
}

TEST(DaskrStep, CrossingIsBisectedToNeighbouringDoubles) {
  DaskrStart run(Ramp::Make(Ramp::Mode::Crossing, 0.37));
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1.0, 0.1);
  // Status 4 hands a located discontinuity back to the caller instead of stepping past it.
  ASSERT_EQ(run.StepTo(1.0), 4);
  EXPECT_GT(run.tn, 0.37) << "t stays at the end of the accepted step";
  // The bracket ends one ulp wide: the restart time is the next double after the left time.
  EXPECT_EQ(run.tdisc, Above(run.tleft)) << "restart time just right of the left time";
  EXPECT_LE(std::fabs(run.tleft - 0.37), 1e-14);
  EXPECT_NEAR(run.yleft[0], run.tleft, 1e-14);
  EXPECT_NEAR(run.ypleft[0], 1.0, 1e-12);
  EXPECT_NEAR(run.y[0], run.tdisc, 1e-14);
  // Each halving makes one check, and shrinking a bracket the size of a step to the spacing of
  // doubles near 0.37 takes dozens of halvings.
  EXPECT_GT(Ramp::S().checks.size(), 40u) << "one check per halving";
}

TEST(DaskrStep, DeclaredTimeEventIsTakenWithOneProbeAndNoBisection) {
  DaskrStart run(Ramp::Make(Ramp::Mode::TimeEvent, 0.5));
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1.0, 0.1);
  ASSERT_EQ(run.StepTo(1.0), 4);
  EXPECT_EQ(run.tleft, 0.5);
  EXPECT_EQ(run.tdisc, Above(0.5));
  EXPECT_NEAR(run.yleft[0], 0.5, 1e-14);
  EXPECT_NEAR(run.y[0], run.tdisc, 1e-14);
  const std::vector<double> &checks = Ramp::S().checks;
  ASSERT_GE(checks.size(), 2u);
  // A declared event time is probed just below itself. That shows the crossing lies exactly at
  // 0.5, so no halving follows.
  EXPECT_EQ(checks.back(), Below(0.5)) << "the probe";
  EXPECT_EQ(checks[checks.size() - 2], run.tn) << "the end-of-step check; nothing in between";
}

TEST(DaskrStep, RestartNowHandsOverAtTheStepEnd) {
  DaskrStart run(Ramp::Make(Ramp::Mode::RestartNow, 0.37));
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1.0, 0.1);
  ASSERT_EQ(run.StepTo(1.0), 4);
  // An immediate restart request needs no location. Both sides are the accepted step end.
  EXPECT_EQ(run.tleft, run.tn);
  EXPECT_EQ(run.tdisc, run.tn);
  EXPECT_NEAR(run.yleft[0], run.tn, 1e-14);
  EXPECT_NEAR(run.y[0], run.tn, 1e-14);
  EXPECT_EQ(Ramp::S().checks.back(), run.tn) << "no location";
}

TEST(DaskrStep, FirstStepAfterProgramStartAndAfterARestartIsNotChecked) {
  // In this mode every check asks for a restart, so any check that runs shows up as a record.
  DaskrStart run(Ramp::Make(Ramp::Mode::Always, 0.0));
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1.0, 0.1);
  ASSERT_EQ(run.Step(), 1);
  EXPECT_TRUE(Ramp::S().checks.empty());
  ASSERT_EQ(run.Step(), 4) << "the second step is checked";
  // Clearing the records after the restart means the emptiness below reflects only the step after
  // it.
  run.Restart(1.0);
  Ramp::S().checks.clear();
  ASSERT_EQ(run.Step(), 1);
  EXPECT_TRUE(Ramp::S().checks.empty());
}

// The driver's answer to idid 4: a fresh integration at the restart time.
int RestartAndStep(DaskrStart &run) {
  run.Restart(1e3);
  // GuardStatus turns the exit path into a returned status, so the twentieth restart can be
  // observed without ending the test process.
  return qor::GuardStatus("ddstp_", [&] { return run.StepTo(1e3, 50); });
}

TEST(DaskrStep, TwentiethConsecutiveRestartEndsTheRun) {
  qortest::CaptureMessages capture;
  DaskrStart run(Ramp::Make(Ramp::Mode::Always, 0.0));
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1e3, 0.1);
  // Restart 1 of the series.
  ASSERT_EQ(run.StepTo(1e3, 50), 4);
  EXPECT_FALSE(ForcingOn()) << "the first restart since program start is not consecutive";
  // Restarts 2 to 19 each return 4 and leave forcing on for the next integration.
  for (int restart = 2; restart < 20; ++restart) {
    ASSERT_EQ(RestartAndStep(run), 4) << "restart " << restart;
    EXPECT_TRUE(ForcingOn()) << "restart " << restart;
  }
  // Nothing is printed before the limit is reached.
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(RestartAndStep(run), 1) << "status 1 of the exit path";
  const std::string &err = capture.err();
  const std::string head = "\n\nThere have been 20 consecutive restarts.\n";
  ASSERT_EQ(err.substr(0, head.size()), head) << err;
  // The message ring must start immediately after the header, with no gap.
  EXPECT_EQ(err.find("The last ", head.size()), head.size()) << "the message ring follows";
  EXPECT_NE(err.find("There is probably an error in your model.\n\n"), std::string::npos);
}

TEST(DaskrStep, RestartFoundAtALaterCheckEndsTheSeries) {
  DaskrStart run(Ramp::Make(Ramp::Mode::Always, 0.0));
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1e3, 0.1);
  ASSERT_EQ(run.StepTo(1e3, 50), 4);
  ASSERT_EQ(RestartAndStep(run), 4);
  ASSERT_EQ(RestartAndStep(run), 4);
  ASSERT_TRUE(ForcingOn());
  // Now the crossing lies several checked steps ahead.
  Ramp::S().mode = Ramp::Mode::Crossing;
  // The crossing is 0.2 past the restart, and the first step is 0.01. Several accepted, checked
  // steps therefore come before it.
  Ramp::S().threshold = run.tdisc + 0.2;
  // The new integration starts from the last restart time.
  run.t = run.tdisc;
  run.Start(1e3, 0.01);
  ASSERT_EQ(run.StepTo(1e3, 50), 4);
  EXPECT_GE(run.iw(d::iwork::NST), 4);
  // A restart found by a later check is not consecutive, so forcing turns off.
  EXPECT_FALSE(ForcingOn());
  // The series starts again: the next restart found by a first check is the
  // first of a new series, so forcing stays off.
  Ramp::S().mode = Ramp::Mode::Always;
  ASSERT_EQ(RestartAndStep(run), 4);
  EXPECT_FALSE(ForcingOn());
  ASSERT_EQ(RestartAndStep(run), 4);
  EXPECT_TRUE(ForcingOn());
}

TEST(DaskrStep, FailedCallLeavesTheStateAtTheStepStart) {
  // An algebraic row that depends on no unknown: every matrix is singular.
  struct Singular {
    static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
      // delta[1] is zero whatever the unknowns are, so row 1 of every iteration matrix is zero.
      delta[0] = yp[0] + y[0];
      delta[1] = 0.0;
    }
  };
  DaskrStart run(qortest::problems::Problem{2, &Singular::Residual, {1.0, 0.0}, {-1.0, 0.0},
                                            {0, 1}});
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1.0, 0.01);
  // Status -8 ends the call after the corrector failures.
  EXPECT_EQ(run.Step(), -8);
  EXPECT_EQ(run.tn, 0.0);
  EXPECT_EQ(run.y[0], 1.0) << "the history at the step start";
  EXPECT_EQ(run.iw(d::iwork::NCFN), 10) << "ten corrector failures end the call";
  EXPECT_EQ(run.iw(d::iwork::NNI), 0) << "no Newton iteration with a singular matrix";
  EXPECT_EQ(run.iw(d::iwork::NST), 0);
  // Each of the ten failures cuts h by a factor of 4: 0.01 × 0.25^10 ≈ 9.54e-9.
  EXPECT_EQ(run.h, 0.01 * std::pow(0.25, 10));
  EXPECT_EQ(run.iw(d::iwork::PHASE), 1);
}

TEST(DaskrNorm, WeightedRootMeanSquare) {
  struct Row {
    std::vector<double> v, rwt;
    double expected;
    const char *why;
  };
  const Row rows[] = {
      {{0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}, 0.0, "zero vector"},
      {{1.0, -2.0, 3.0}, {0.0, 0.0, 0.0}, 0.0, "zero weights"},
      {{-3.0}, {0.5}, 1.5, "one unknown: |v rwt|"},
      {{3.0, 4.0}, {1.0, 1.0}, std::sqrt(12.5), "sqrt((9 + 16) / 2)"},
      {{1e-300, 1e-300}, {1e-20, 1e-20}, 1e-320, "scaled: no underflow of the squares"},
  };
  for (const Row &r : rows) {
    int n = static_cast<int>(r.v.size());
    std::vector<double> v = r.v, w = r.rwt;
    // Both null arguments are parameter arrays the norm does not read here. The expected values
    // are RMS of v·rwt, e.g. (3, 4) with unit weights gives sqrt(12.5).
    const double got = ddwnrm_(&n, v.data(), w.data(), nullptr, nullptr);
    // The absolute term keeps the zero rows from needing an exact 0, and it is below the 1e-320
    // result.
    EXPECT_NEAR(got, r.expected, 1e-15 * r.expected + 1e-322) << r.why;
  }
}

TEST(DaskrInterpolation, HistoryPointAndOrderZero) {
  int n = 2;
  // Three columns of a quadratic history with psi = (0.1, 0.3).
  std::vector<double> phi = {1.0, 2.0, 0.5, -0.25, 0.125, 0.0625};
  std::vector<double> psi = {0.1, 0.3, 0.6};
  std::vector<double> y(2), yp(2);
  // When xout equals x, every correction term vanishes.
  double x = 1.0, xout = 1.0;
  int kold = 2;
  ddatrp_(&x, &xout, y.data(), yp.data(), &n, &kold, phi.data(), psi.data());
  EXPECT_EQ(y, (std::vector<double>{1.0, 2.0})) << "at x the history's first column";
  // At order 0 the interpolant is the first column alone, with a zero derivative.
  kold = 0;
  xout = 0.7;
  ddatrp_(&x, &xout, y.data(), yp.data(), &n, &kold, phi.data(), psi.data());
  EXPECT_EQ(y, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(yp, (std::vector<double>{0.0, 0.0}));
  // Order 1: the straight line through the last two points.
  kold = 1;
  xout = 0.95;
  ddatrp_(&x, &xout, y.data(), yp.data(), &n, &kold, phi.data(), psi.data());
  // (xout − x)/psi[0] = −0.05/0.1 = −0.5, so y = 1 + (−0.5)(0.5) = 0.75. The slope is phi column 1
  // over psi[0], 0.5/0.1 = 5.
  EXPECT_DOUBLE_EQ(y[0], 1.0 - 0.5 * 0.5);
  EXPECT_DOUBLE_EQ(yp[0], 0.5 / 0.1);
}

}  // namespace
