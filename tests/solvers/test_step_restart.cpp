// Locating a discontinuity inside an accepted step: the left and right times,
// the states on both sides, the time-event shortcut and a discontinuity that
// lies beyond the output time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../support/bdf_run.h"
#include "../support/capture.h"
#include "runtime/qorutils.h"
#include "solvers/dassl/ddassl.h"
#include "solvers/init_state.h"

namespace {

using qortest::BdfRun;
constexpr double kInf = std::numeric_limits<double>::infinity();

// y' = 1, y(0) = 0, so y = t; what a checking evaluation reports is chosen
// per test. Every evaluation is recorded.
struct Evaluation {
  double t;
  int flag;   // as the integrator passed it
  int result; // as the circuit left it
};

struct Ramp {
  static std::vector<Evaluation> &Log() {
    static std::vector<Evaluation> log;
    return log;
  }
  static int &Report() {  // the code reported once y passes the threshold
    static int code = 3;
    return code;
  }
  static double &Threshold() {
    static double threshold = 0.7;
    return threshold;
  }
  static void Crossing(GlobalSystem *, double t, double *y, double *yp, double *delta,
                       int *ires) {
    const int entry = *ires;
    delta[0] = yp[0] - 1.0;
    if (*ires == QOR_DISCON_CHECKING && y[0] > Threshold()) *ires = Report();
    Log().push_back({t, entry, *ires});
  }
  // A time event at the threshold, declared the way a submodel does.
  static void TimeEvent(GlobalSystem *, double t, double *, double *yp, double *delta,
                        int *ires) {
    const int entry = *ires;
    delta[0] = yp[0] - 1.0;
    disini_(ires);
    distim_(&Threshold());
    *ires = getnfg_();
    Log().push_back({t, entry, *ires});
  }
  static qortest::problems::Problem Make(QorResidualFn residual) {
    Log().clear();
    return {1, residual, {0.0}, {1.0}, {0}};
  }
};

// Index of the first evaluation after the checking evaluation that reported.
size_t AfterReport(const std::vector<Evaluation> &log) {
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].flag == QOR_DISCON_CHECKING && log[i].result != QOR_DISCON_CHECKING) return i + 1;
  }
  return log.size();
}

class CrossingTest : public ::testing::TestWithParam<int> {};

// A crossing (3) and a smooth time event (8) are both located by bisection in
// time down to neighbouring doubles.
TEST_P(CrossingTest, LeftAndRightTimesAreNeighbouringDoublesAtTheCrossing) {
  Ramp::Report() = GetParam();
  BdfRun run(Ramp::Make(&Ramp::Crossing), 0);
  ASSERT_EQ(run.Call(2.0), 4);
  const double l = run.tleft;
  const double r = run.t;
  EXPECT_LT(l, r);
  EXPECT_EQ(nextnum(l, kInf), r);
  EXPECT_LE(std::fabs(l - 0.7), 1e-14);
  EXPECT_NEAR(run.yleft[0], l, 1e-14);
  EXPECT_NEAR(run.y[0], r, 1e-14);
  EXPECT_NEAR(run.yp[0], 1.0, 1e-10);
  EXPECT_NEAR(run.ypleft[0], 1.0, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Codes, CrossingTest,
                         ::testing::Values(QOR_DISCON_LOCATE, QOR_DISCON_SMOOTH_EVENT));

TEST(StepRestart, ImmediateRestartIsAtTheStepEnd) {
  Ramp::Report() = QOR_DISCON_RESTART;
  BdfRun run(Ramp::Make(&Ramp::Crossing), 0);
  ASSERT_EQ(run.Call(2.0), 4);
  EXPECT_EQ(run.tleft, run.t);
  EXPECT_GT(run.t, 0.7);
  EXPECT_NEAR(run.y[0], run.t, 1e-14);
  EXPECT_NEAR(run.yleft[0], run.t, 1e-14);
  // No bisection: the reporting evaluation was the last checking one.
  const std::vector<Evaluation> &log = Ramp::Log();
  for (size_t i = AfterReport(log); i < log.size(); ++i)
    EXPECT_NE(log[i].flag, QOR_DISCON_CHECKING) << "evaluation " << i;
}

TEST(StepRestart, TimeEventRestartsJustAboveTheEventWithoutBisection) {
  Ramp::Threshold() = 0.5;
  BdfRun run(Ramp::Make(&Ramp::TimeEvent), 0);
  ASSERT_EQ(run.Call(2.0), 4);
  EXPECT_EQ(run.tleft, 0.5);
  EXPECT_EQ(run.t, nextnum(0.5, kInf));
  EXPECT_NEAR(run.yleft[0], 0.5, 1e-14);
  EXPECT_NEAR(run.y[0], run.t, 1e-14);
  const std::vector<Evaluation> &log = Ramp::Log();
  const size_t first = AfterReport(log);
  ASSERT_LT(first, log.size());
  int checks = 0;
  for (size_t i = first; i < log.size(); ++i) {
    if (log[i].flag != QOR_DISCON_CHECKING) continue;
    ++checks;
    EXPECT_EQ(log[i].t, nextnum(0.5, -kInf));
    EXPECT_EQ(log[i].result, QOR_DISCON_CHECKING);
  }
  EXPECT_EQ(checks, 1);
}

// The neighbours of a negative event time inside a step that ends after zero
// are those of the event time: below it, then above it.
TEST(StepRestart, TimeEventAtANegativeTimeInAStepEndingAfterZero) {
  {
    // Leave the start-up phase of the process behind, so that the first step
    // of the next integration is checked.
    BdfRun warmUp(qortest::problems::Decay::Make(1.0), 0);
    ASSERT_EQ(warmUp.Next(1.0), 3);
  }
  Ramp::Threshold() = -5.0;
  BdfRun run(Ramp::Make(&Ramp::TimeEvent), 0);
  run.t = -5.05;
  run.y = {-5.05};
  run.info[7] = 1;
  run.rwork[2] = 5.15;  // one step from -5.05 to about 0.1
  ASSERT_EQ(run.Call(1.0), 4);
  EXPECT_EQ(run.tleft, -5.0);
  EXPECT_EQ(run.t, nextnum(-5.0, kInf));
  EXPECT_GT(run.t, -5.0);
  const std::vector<Evaluation> &log = Ramp::Log();
  const size_t first = AfterReport(log);
  ASSERT_GT(first, 0u);
  EXPECT_GT(log[first - 1].t, 0.0) << "the step that found the event ended after zero";
  for (size_t i = first; i < log.size(); ++i) {
    if (log[i].flag == QOR_DISCON_CHECKING) {
      EXPECT_EQ(log[i].t, nextnum(-5.0, -kInf));
    }
  }
}

// A crossing found in a step that also passes the output time: the output
// comes first, and the next call returns the discontinuity without a step.
TEST(StepRestart, DiscontinuityBeyondTheOutputTimeIsKeptForTheNextCall) {
  Ramp::Threshold() = 0.7;
  Ramp::Report() = QOR_DISCON_LOCATE;
  BdfRun run(Ramp::Make(&Ramp::Crossing), 0);
  run.info[7] = 1;
  run.rwork[2] = 0.25;
  run.SetMaxStep(0.25);  // steps end at 0.25, 0.5, 0.75
  ASSERT_EQ(run.Next(0.69), 3);
  EXPECT_EQ(run.t, 0.69);
  EXPECT_NEAR(run.y[0], 0.69, 1e-14);
  ASSERT_GT(run.rwork[3], 0.7);
  EXPECT_EQ(run.iwork[static_cast<size_t>(run.liw - 1)], 1) << "pending";
  const double left = run.tleft;
  EXPECT_LE(std::fabs(left - 0.7), 1e-14);

  const size_t evaluations = Ramp::Log().size();
  const int steps = run.iwork[10];
  ASSERT_EQ(run.Call(1.0), 4);
  EXPECT_EQ(Ramp::Log().size(), evaluations) << "no step, no evaluation";
  EXPECT_EQ(run.iwork[10], steps);
  EXPECT_EQ(run.t, nextnum(left, kInf));
  EXPECT_EQ(run.tleft, left);
  EXPECT_NEAR(run.y[0], run.t, 1e-14);
  EXPECT_NEAR(run.yleft[0], left, 1e-14);
}

TEST(StepRestart, OutputTimesBeforeTheDiscontinuityInTheSameStep) {
  Ramp::Threshold() = 0.7;
  Ramp::Report() = QOR_DISCON_LOCATE;
  BdfRun run(Ramp::Make(&Ramp::Crossing), 0);
  run.info[7] = 1;
  run.rwork[2] = 0.25;
  run.SetMaxStep(0.25);
  // Two output times inside the located step, both before the crossing.
  ASSERT_EQ(run.Next(0.6), 3);
  ASSERT_EQ(run.Next(0.65), 3);
  EXPECT_NEAR(run.y[0], 0.65, 1e-14);
  ASSERT_EQ(run.Next(0.8), 4);
  EXPECT_NEAR(run.t, 0.7, 1e-14);
}

// With minimum discontinuity handling the checking evaluation is a free one
// on a copy, and a state reset there reports the crossing; the locating
// starts with a free evaluation at the step start.
void ResettingRamp(GlobalSystem *, double t, double *y, double *yp, double *delta, int *ires) {
  const int entry = *ires;
  delta[0] = yp[0] - 1.0;
  if (*ires == QOR_DISCON_FREE && y[0] > 0.7) ChangeState(&y[0], 0.0);
  if (*ires == QOR_DISCON_CHECKING && y[0] > 0.7) *ires = QOR_DISCON_LOCATE;
  Ramp::Log().push_back({t, entry, *ires});
}

TEST(StepRestart, FreeEvaluationAtTheStepStartComesFirst) {
  qor::InitState().MINDISHAN = 1;
  qor::InitState().NEQ = 1;
  BdfRun run(Ramp::Make(&ResettingRamp), 0);
  ASSERT_EQ(run.Call(2.0), 4);
  EXPECT_LE(std::fabs(run.tleft - 0.7), 1e-14);
  EXPECT_NEAR(run.yleft[0], run.tleft, 1e-14);
  const std::vector<Evaluation> &log = Ramp::Log();
  size_t firstLocating = log.size();
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].flag == QOR_DISCON_CHECKING) {
      firstLocating = i;
      break;
    }
  }
  ASSERT_LT(firstLocating, log.size());
  ASSERT_GE(firstLocating, 2u);
  const Evaluation &free = log[firstLocating - 1];
  const Evaluation &check = log[firstLocating - 2];
  EXPECT_EQ(free.flag, QOR_DISCON_FREE);
  EXPECT_LT(free.t, 0.7) << "at the step start";
  EXPECT_EQ(check.flag, QOR_DISCON_FREE) << "the checking evaluation on the copy";
  EXPECT_GT(check.t, 0.7) << "at the step end";
  qor::ResetInitState();
}

// Checking results that carry no discontinuity (a perturbation flag or a
// logged message) do not stop the integration.
class NoDiscontinuityTest : public ::testing::TestWithParam<int> {};

TEST_P(NoDiscontinuityTest, IntegrationGoesOn) {
  Ramp::Threshold() = 0.7;
  Ramp::Report() = GetParam();
  BdfRun run(Ramp::Make(&Ramp::Crossing), 0);
  ASSERT_EQ(run.Next(2.0), 3);
  EXPECT_EQ(run.t, 2.0);
  EXPECT_NEAR(run.y[0], 2.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Codes, NoDiscontinuityTest,
                         ::testing::Values(QOR_DISCON_PERTURB, QOR_DISCON_LOGGED));

}  // namespace

namespace {

// y' = 1 with a submodel that asks for a sample at 0.55 in every checking
// evaluation; every evaluation made in sample mode is recorded.
struct SampledRamp {
  static std::vector<Evaluation> &Samples() {
    static std::vector<Evaluation> samples;
    return samples;
  }
  static void Residual(GlobalSystem *, double t, double *, double *yp, double *delta,
                       int *ires) {
    delta[0] = yp[0] - 1.0;
    if (is_sample_time() == 1) Samples().push_back({t, *ires, *ires});
    disini_(ires);
    double at = 0.55;
    qorsample_(&at);
    *ires = getnfg_();
  }
};

TEST(StepSamples, SampleInsideAStepIsServedOnceAtItsTime) {
  BdfRun run(qortest::problems::Problem{1, &SampledRamp::Residual, {0.0}, {1.0}, {0}}, 0);
  run.system()->firstCall = 0;
  run.info[7] = 1;
  run.rwork[2] = 0.25;
  run.SetMaxStep(0.25);
  ASSERT_EQ(run.Next(1.0), 3);
  EXPECT_NEAR(run.y[0], 1.0, 1e-12);
  const std::vector<Evaluation> &samples = SampledRamp::Samples();
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].t, 0.55);
  EXPECT_EQ(samples[0].flag, QOR_DISCON_LOCKED);
}

}  // namespace
