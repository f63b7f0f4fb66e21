// Fixed-step Adams-Bashforth and Runge-Kutta integration of explicit test
// circuits, checked against analytic solutions and the formulas' orders of
// convergence (the error ratio when the step is halved is 2^p for a method of
// order p), and the communication-interval fitting, the stage flag and the
// run's life cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../support/explicit_run.h"
#include "runtime/exit.h"
#include "runtime/qorutils.h"
#include "solvers/explicit/fixed_step.h"
#include "solvers/wallclock.h"

namespace {

using qortest::explicit_problems::EvaluationHook;
using qortest::explicit_problems::Exponential;
using qortest::explicit_problems::Oscillator;
using qortest::explicit_problems::Riccati;
using qortest::explicit_problems::Square;

constexpr int kAdamsBashforth = 1;
constexpr int kRungeKutta = 2;

struct Problem {
  const char *name;
  const QorCircuitDescriptor *circuit;
  double (*exact)(double t, int component);
};

const Problem kDecay{"y' = -y", Exponential::Descriptor(), &Exponential::Exact};
const Problem kRiccati{"y' = -2ty^2", Riccati::Descriptor(), &Riccati::Exact};
const Problem kOscillator{"harmonic oscillator", Oscillator::Descriptor(), &Oscillator::Exact};

class FixedStep : public qortest::ExplicitRunTest {
 protected:
  // A fixed-step run of circuit from 0 with step h and print interval
  // printInterval, every record kept, its fixed-step record fresh.
  void StartFixed(const QorCircuitDescriptor *circuit, double h, double printInterval,
                  double tend) {
    qortest::ExplicitRunOptions o;
    o.fixedStep = h;
    o.printInterval = printInterval;
    o.finalTime = tend;
    Start(circuit, o);
    RecordEveryOutput();
    InitFixedStepIntegrate(system);
  }
  // FixedStepIntegrate from 0 to tend on the run's states, with the recorded
  // communication interval and a derivative array of order + 1 blocks.
  int Integrate(int method, int order, double h, double tend) {
    f_.assign(static_cast<size_t>((order + 1) * n()), 0.0);
    return FixedStepIntegrate(system, n(), 0.0, tend, gettinc_(), y(), f_.data(), method, order,
                              h);
  }
  // Largest error over the components of the last record against the exact
  // solution at its time, after a run with one record at tend.
  double RunError(const Problem &p, int method, int mode, int order, double h, double tend) {
    StartFixed(p.circuit, h, tend, tend);
    setRKMode(mode);
    EXPECT_EQ(Integrate(method, order, h, tend), 1);
    if (records().empty()) return NAN;
    const qortest::OutputRecord &last = records().back();
    EXPECT_NEAR(last.t, tend, 1e-9);
    double e = 0.0;
    for (int i = 0; i < n(); ++i)
      e = std::max(e, std::fabs(last.y[static_cast<size_t>(i)] - p.exact(last.t, i)));
    return e;
  }
  std::vector<int> &StageLog() { return stageLog_; }
  void LogStages() {
    EvaluationHook() = [this](GlobalSystem *, double, const double *) {
      stageLog_.push_back(isintermstep_());
    };
  }

  std::vector<double> f_;
  std::vector<int> stageLog_;
};

struct OrderCase {
  const Problem *problem;
  double tend;
  int method;
  int mode;  // Runge-Kutta tableau set: 1 the first, 0 the other
  int order;
  double ratio;  // expected e(0.02) / e(0.01), within 15 %
  const char *source;
};

TEST_F(FixedStep, ConvergenceOrdersOfBothFamilies) {
  const OrderCase cases[] = {
      {&kDecay, 1, kAdamsBashforth, 0, 1, 2.0, "Euler: first order"},
      {&kDecay, 1, kAdamsBashforth, 0, 2, 4.1, "AB2, Euler start: second order"},
      {&kDecay, 1, kAdamsBashforth, 0, 3, 4.0, "AB3 held at 2 by the Euler start's O(h^2)"},
      {&kDecay, 1, kAdamsBashforth, 0, 4, 4.0, "AB4 held at 2 by the Euler start's O(h^2)"},
      {&kDecay, 1, kRungeKutta, 1, 1, 2.0, "Euler"},
      {&kDecay, 1, kRungeKutta, 1, 2, 4.0, "Heun"},
      {&kDecay, 1, kRungeKutta, 1, 3, 8.0, "Ralston's third order"},
      {&kDecay, 1, kRungeKutta, 1, 4, 16.0, "classical fourth order"},
      {&kDecay, 1, kRungeKutta, 0, 1, 2.0, "Euler"},
      {&kDecay, 1, kRungeKutta, 0, 2, 4.0, "midpoint"},
      {&kDecay, 1, kRungeKutta, 0, 3, 8.0, "Heun's third order"},
      {&kDecay, 1, kRungeKutta, 0, 4, 16.0, "3/8 rule"},
      // f depends on t: the stage times are checked too.
      {&kRiccati, 2, kRungeKutta, 1, 1, 2.0, "Euler"},
      {&kRiccati, 2, kRungeKutta, 1, 2, 4.0, "Heun"},
      {&kRiccati, 2, kRungeKutta, 1, 3, 8.0, "Ralston's third order"},
      {&kRiccati, 2, kRungeKutta, 1, 4, 16.0, "classical fourth order"},
      {&kRiccati, 2, kRungeKutta, 0, 1, 2.0, "Euler"},
      {&kRiccati, 2, kRungeKutta, 0, 2, 4.0, "midpoint"},
      {&kRiccati, 2, kRungeKutta, 0, 3, 8.0, "Heun's third order"},
      {&kRiccati, 2, kRungeKutta, 0, 4, 15.8, "3/8 rule (measured, pre-asymptotic)"},
      // Two states: the blocks of the derivative array are n reals apart.
      {&kOscillator, 1, kAdamsBashforth, 0, 2, 4.0, "AB2, Euler start"},
      {&kOscillator, 1, kRungeKutta, 1, 4, 16.0, "classical fourth order"},
      {&kOscillator, 1, kRungeKutta, 0, 4, 16.0, "3/8 rule"},
  };
  for (const OrderCase &c : cases) {
    const double coarse = RunError(*c.problem, c.method, c.mode, c.order, 0.02, c.tend);
    const double fine = RunError(*c.problem, c.method, c.mode, c.order, 0.01, c.tend);
    EXPECT_NEAR(coarse / fine, c.ratio, 0.15 * c.ratio)
        << c.problem->name << ", method " << c.method << " mode " << c.mode << " order "
        << c.order << " (" << c.source << ")";
  }
}

TEST_F(FixedStep, AdamsBashforthFromExactHistoryShowsItsOwnOrder) {
  // Once the ramp is done, y and every derivative block are replaced by the
  // exact solution at the current and previous points: AB3 and AB4 then
  // converge at their own order (ratios 7.8 and 15.6 measured on y' = -y).
  auto error = [&](int order, double h) {
    StartFixed(Exponential::Descriptor(), h, 1.0, 1.0);
    std::vector<double> f(static_cast<size_t>(order), 0.0);
    double t = 0.0;
    const int steps = static_cast<int>(std::lround(1.0 / h));
    for (int k = 0; k < steps; ++k) {
      DoAnABStep(system, 1, order, &t, h, y(), f.data());
      if (k + 1 == order - 1) {
        y()[0] = std::exp(-t);
        for (int j = 0; j < order; ++j) f[static_cast<size_t>(j)] = -std::exp(-(t - j * h));
      } else {
        f[0] = -y()[0];
      }
    }
    return std::fabs(y()[0] - std::exp(-t));
  };
  EXPECT_NEAR(error(3, 0.02) / error(3, 0.01), 7.8, 0.15 * 7.8);
  EXPECT_NEAR(error(4, 0.02) / error(4, 0.01), 15.6, 0.15 * 15.6);
}

TEST_F(FixedStep, AdamsBashforthRampOnSquare) {
  // y' = t^2 from 0, h = 0.1: Euler (f(0) = 0), AB2 with f(0), f(0.1), then
  // AB3 and AB4, which integrate a quadratic exactly: y(t) - y(t - h) equals
  // (t^3 - (t - h)^3) / 3 from the third step on.
  StartFixed(Square::Descriptor(), 0.1, 1.0, 1.0);
  std::vector<double> f(4, 0.0);
  double t = 0.0;
  const double expected[] = {0.0, 0.0015, 0.0078333333333333, 0.0201666666666667};
  for (double e : expected) {
    DoAnABStep(system, 1, 4, &t, 0.1, y(), f.data());
    f[0] = t * t;
    EXPECT_NEAR(y()[0], e, 1e-15) << "after the step to t = " << t;
  }
  EXPECT_EQ(system->fixedStep->stepcount, 4);
  EXPECT_NEAR(y()[0] - expected[2], (0.4 * 0.4 * 0.4 - 0.3 * 0.3 * 0.3) / 3.0, 1e-15);
}

TEST_F(FixedStep, StepThatDoesNotDivideTheIntervalWarnsAndPrintsAtTheNextStep) {
  // Print interval 1 recorded as 1 (1 + 10 eps); h = 0.3 fits it to 4 steps.
  StartFixed(Exponential::Descriptor(), 0.3, 1.0, 3.0);
  EXPECT_EQ(Integrate(kAdamsBashforth, 1, 0.3, 3.0), 1);
  EXPECT_EQ(capture.out(),
            "\n\nFixed step integration:\n"
            "   The step size (0.3) is not an integer submultiple\n"
            "   of the communication interval (1).\n"
            "   Output will occur at the next integration step after\n"
            "   the communication time.\n\n");
  ASSERT_EQ(records().size(), 4u);
  EXPECT_EQ(records()[0].t, 0.0);
  EXPECT_EQ(records()[0].flag, 0) << "the output slot, with the integration's free flag";
  const double printTimes[] = {1.2, 2.1, 3.0};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(records()[i + 1].t, printTimes[i], 1e-12);
    EXPECT_EQ(records()[i + 1].flag, -1) << "the results writer";
  }

  double fitted = 0.0;
  EXPECT_NEAR(FindNewTinc(0.3, 1.0), 1.2, 1e-15);
  EXPECT_EQ(GetNextPrintTime(&fitted, 2.5, 3.0, 1.0, 0.3), 3.0);
  EXPECT_NEAR(fitted, 1.2, 1e-15) << "the fitted interval is stored even when tend is returned";
  EXPECT_EQ(FindNewTinc(0.3, gettinc_()), gettinc_()) << "the recorded interval passed as is";
}

TEST_F(FixedStep, StepThatDividesTheIntervalPrintsEveryTenSteps) {
  StartFixed(Exponential::Descriptor(), 0.1, 1.0, 3.0);
  LogStages();
  Integrate(kAdamsBashforth, 1, 0.1, 3.0);
  EXPECT_EQ(capture.out(), "");
  ASSERT_EQ(records().size(), 4u);
  for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(records()[i].t, static_cast<double>(i), 1e-9);
  EXPECT_EQ(StageLog().size(), 31u) << "the first-step evaluation and one per step";
}

TEST_F(FixedStep, StepLargerThanTheIntervalWarnsAndPrintsEveryStep) {
  StartFixed(Exponential::Descriptor(), 0.25, 0.1, 1.0);
  Integrate(kAdamsBashforth, 1, 0.25, 1.0);
  EXPECT_NE(capture.out().find("   The step size (0.25) is not an integer submultiple\n"
                               "   of the communication interval (0.1).\n"),
            std::string::npos);
  ASSERT_EQ(records().size(), 5u);
  for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(records()[i].t, 0.25 * i, 1e-12);
}

TEST_F(FixedStep, NonPositiveStepFromTheRunKeepsThePreviousStep) {
  for (double runStep : {0.0, -0.1}) {
    StartFixed(Exponential::Descriptor(), 0.5, 1.0, 1.0);
    SetFixedTimeStep(runStep);
    Integrate(kRungeKutta, 1, 0.5, 1.0);
    ASSERT_EQ(records().size(), 2u) << runStep;
    EXPECT_NEAR(records()[1].t, 1.0, 1e-12);
    EXPECT_NEAR(records()[1].y[0], 0.25, 1e-15) << "two Euler steps of 0.5";
  }
}

TEST_F(FixedStep, StepOfTheRunIsReadBeforeEveryStep) {
  // The run's step changes from 0.1 to 0.2 after t = 0.3: the steps that
  // follow take the new step.
  StartFixed(Exponential::Descriptor(), 0.1, 0.1, 1.0);
  std::vector<double> times;
  EvaluationHook() = [&](GlobalSystem *, double t, const double *) {
    times.push_back(t);
    if (t > 0.3 - 1e-9) SetFixedTimeStep(0.2);
  };
  Integrate(kAdamsBashforth, 1, 0.1, 1.0);
  const std::vector<double> expected{0.0, 0.1, 0.2, 0.3, 0.5, 0.7, 0.9, 1.1};
  ASSERT_EQ(times.size(), expected.size());
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 1e-12) << i;
  EXPECT_NEAR(records().back().t, 1.1, 1e-12) << "the last step is not shortened";
}

TEST_F(FixedStep, StageFlagIsSetOnlyForRungeKuttaStages) {
  StartFixed(Exponential::Descriptor(), 0.25, 0.5, 0.5);
  LogStages();
  setRKMode(5);
  InitFixedStepIntegrate(system);
  EXPECT_EQ(getRKMode(), 0) << "the start of a run resets the mode";
  EXPECT_EQ(isintermstep_(), 0);
  setRKMode(1);
  EXPECT_EQ(getRKMode(), 1);
  Integrate(kRungeKutta, 4, 0.25, 0.5);
  // k1 at the start, then per step k2..k4 inside the step and f after it.
  EXPECT_EQ(StageLog(), (std::vector<int>{0, 1, 1, 1, 0, 1, 1, 1, 0}));
  EXPECT_EQ(isintermstep_(), 0);

  StageLog().clear();
  InitFixedStepIntegrate(system);
  y()[0] = 1.0;
  Integrate(kAdamsBashforth, 4, 0.25, 0.5);
  EXPECT_EQ(StageLog(), std::vector<int>(3, 0)) << "Adams-Bashforth never flags a stage";
}

TEST_F(FixedStep, SecondRunOfTheOtherModeUsesTheHalfStageFraction) {
  // Order 2, one step of 1 on y' = t^2: Heun gives (f(0) + f(1)) / 2 = 0.5,
  // the midpoint rule f(1/2) = 0.25.
  auto oneStep = [&](int mode) {
    StartFixed(Square::Descriptor(), 1.0, 1.0, 1.0);
    setRKMode(mode);
    std::vector<double> f(3, 0.0);
    double t = 0.0;
    DoAnRKStep(system, 1, 2, &t, 1.0, y(), f.data());
    EXPECT_EQ(t, 1.0);
    return y()[0];
  };
  EXPECT_DOUBLE_EQ(oneStep(1), 0.5);
  EXPECT_DOUBLE_EQ(oneStep(2), 0.25);
}

TEST_F(FixedStep, ThreeEighthsRuleIsExactForACubic) {
  // y' = t^3 is integrated exactly by a fourth-order rule: the 3/8 rule's
  // stages at 1/3 and 2/3 give (h/8)(0 + 3/27 + 3 * 8/27 + 1) = 1/4 over [0, 1].
  // The classical stages with these weights would give 7/32.
  StartFixed(Square::Descriptor(), 1.0, 1.0, 1.0);
  EvaluationHook() = nullptr;
  system->slots.explicitDerivatives = [](GlobalSystem *, double *dy, const double *, double t,
                                         int *) { dy[0] = t * t * t; };
  setRKMode(0);
  std::vector<double> f(5, 0.0);
  double t = 0.0;
  DoAnRKStep(system, 1, 4, &t, 1.0, y(), f.data());
  EXPECT_DOUBLE_EQ(y()[0], 0.25);
}

TEST_F(FixedStep, WallClockHoldsItsSimulatedTimeDuringStages) {
  StartFixed(Exponential::Descriptor(), 0.1, 1.0, 1.0);
  // A tiny speed factor: the wall clock is always ahead, so nothing sleeps.
  SignalSimulationNeedSync(1, 1e-9);
  InitializeWallClock();
  std::vector<double> seen;
  EvaluationHook() = [&](GlobalSystem *s, double, const double *) {
    if (!isintermstep_()) return;
    double elapsed = 0.0, sleep = 0.0;
    SyncFixedStepSolverWithWallClock(&elapsed, &sleep);
    seen.push_back(s->wallClock->accumulatedTime);
  };
  setRKMode(1);
  std::vector<double> f(5, 0.0);
  double t = 0.0;
  DoAnRKStep(system, 1, 4, &t, 0.1, y(), f.data());
  EXPECT_EQ(seen, std::vector<double>(3, 0.0));
  double elapsed = 0.0, sleep = 0.0;
  SyncFixedStepSolverWithWallClock(&elapsed, &sleep);
  EXPECT_NEAR(system->wallClock->accumulatedTime, 0.1, 1e-15) << "outside a stage it advances";
}

TEST_F(FixedStep, StepCountWrapsPastTheStartUp) {
  StartFixed(Exponential::Descriptor(), 0.1, 1.0, 1.0);
  system->fixedStep->stepcount = 9999998;
  std::vector<double> f{-1.0, -2.0, -3.0, -4.0};
  double t = 0.0;
  qortest::explicit_problems::Evaluations() = 0;
  DoAnABStep(system, 1, 4, &t, 0.1, y(), f.data());
  EXPECT_EQ(system->fixedStep->stepcount, 10);
  const double ab4 = 1.0 + 0.1 * (55.0 / 24 * -1 - 59.0 / 24 * -2 + 37.0 / 24 * -3 - 3.0 / 8 * -4);
  EXPECT_DOUBLE_EQ(y()[0], ab4) << "order 4 on the history as given";
  EXPECT_EQ(qortest::explicit_problems::Evaluations(), 0) << "no first-step evaluation";
  EXPECT_EQ(f, (std::vector<double>{-1.0, -1.0, -2.0, -3.0})) << "history aged one block";
}

TEST_F(FixedStep, StopRequestEndsTheRunAfterTheCurrentStep) {
  StartFixed(Exponential::Descriptor(), 0.1, 0.1, 2.0);
  EvaluationHook() = [](GlobalSystem *s, double t, const double *) {
    if (t > 0.5 - 1e-9) s->stopRequest = 1;
  };
  EXPECT_EQ(Integrate(kAdamsBashforth, 2, 0.1, 2.0), 1);
  ASSERT_EQ(records().size(), 6u);
  EXPECT_NEAR(records().back().t, 0.5, 1e-12) << "the stopping step is still recorded";
}

TEST_F(FixedStep, OrderBelowOneEndsTheRunWithoutTouchingTheArrays) {
  StartFixed(Exponential::Descriptor(), 0.1, 1.0, 1.0);
  using Step = void (*)(GlobalSystem *, int, int, double *, double, double *, double *);
  for (int order : {0, -1}) {
    const std::string message =
        "Fixed step integration: order " + std::to_string(order) + " is not valid.\n";
    for (Step step : {Step{&DoAnABStep}, Step{&DoAnRKStep}}) {
      capture.clear();
      std::vector<double> f{7.0, 8.0};
      double t = 0.0;
      EXPECT_EQ(qor::GuardStatus("test", [&] {
                  step(system, 1, order, &t, 0.1, y(), f.data() + 1);
                  return 0;
                }),
                1);
      EXPECT_EQ(capture.err(), message);
      EXPECT_EQ(f, (std::vector<double>{7.0, 8.0}));
      EXPECT_EQ(y()[0], 1.0);
      EXPECT_EQ(t, 0.0);
    }
    capture.clear();
    std::vector<double> f{7.0, 8.0};
    EXPECT_EQ(qor::GuardStatus("test", [&] {
                return FixedStepIntegrate(system, 1, 0.0, 1.0, 1.0, y(), f.data() + 1, 2, order,
                                          0.1) + 10;
              }),
              1);
    EXPECT_EQ(capture.err(), message);
    EXPECT_EQ(f, (std::vector<double>{7.0, 8.0}));
    EXPECT_TRUE(records().empty());
  }
}

TEST_F(FixedStep, StepThatIsNeverPositiveEndsTheRunInsteadOfLooping) {
  // With no positive step from the caller or the run, t would never reach
  // the final time.
  StartFixed(Exponential::Descriptor(), 0.1, 1.0, 1.0);
  SetFixedTimeStep(0.0);
  for (double h : {0.0, -0.1}) {
    capture.clear();
    EXPECT_EQ(qor::GuardStatus("test", [&] { return Integrate(kAdamsBashforth, 1, h, 1.0) + 10; }),
              1);
    EXPECT_NE(capture.err().find("Fixed step integration: the step"), std::string::npos)
        << capture.err();
  }
  // No communication interval recorded for the run: the print time would
  // never pass a step.
  SetFixedTimeStep(0.1);
  recordtinc_(0.0);
  capture.clear();
  EXPECT_EQ(qor::GuardStatus("test", [&] { return Integrate(kAdamsBashforth, 1, 0.1, 1.0) + 10; }),
            1);
  EXPECT_EQ(capture.err(), "Fixed step integration: the communication interval 0 is not positive.\n");
}

TEST_F(FixedStep, ModelWithoutExplicitDerivativesEndsTheRun) {
  // An implicit circuit's system: its explicit slot is empty.
  StartFixed(Exponential::Descriptor(), 0.1, 1.0, 1.0);
  system->slots.explicitDerivatives = nullptr;
  std::vector<double> f(1, 0.0);
  double t = 0.0;
  EXPECT_EQ(qor::GuardStatus("test", [&] {
              DoAnABStep(system, 1, 1, &t, 0.1, y(), f.data());
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(), "Fixed step integration: the model has no explicit derivatives.\n");
}

TEST_F(FixedStep, VariableStepRunEndsAtTheFirstStep) {
  qortest::ExplicitRunOptions o;  // not flagged as fixed-step
  Start(Exponential::Descriptor(), o);
  RecordEveryOutput();
  InitFixedStepIntegrate(system);
  EXPECT_EQ(qor::GuardStatus("test", [&] { return Integrate(kAdamsBashforth, 1, 0.1, 1.0) + 10; }),
            1);
  EXPECT_EQ(capture.err(), "getfixedtimestep> using variable step solver\n");
}

TEST_F(FixedStep, RunThroughTheRealSlotsWritesTheResultsFile) {
  // Euler on y' = -y with h = 0.1, records every 0.5: y = 0.9^k.
  qortest::ExplicitRunOptions o;
  o.fixedStep = 0.1;
  o.printInterval = 0.5;
  Start(Exponential::Descriptor(), o);
  EXPECT_EQ(system->slots.explicitDerivatives, Exponential::Descriptor()->explicitDerivatives)
      << "the set-up installs the circuit's explicit slot";
  InitFixedStepIntegrate(system);
  Integrate(kAdamsBashforth, 1, 0.1, 1.0);
  End();
  const auto rows = ResultsRecords();
  ASSERT_EQ(rows.size(), 3u);
  const double expected[][2] = {{0.0, 1.0}, {0.5, std::pow(0.9, 5)}, {1.0, std::pow(0.9, 10)}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(rows[i][0], expected[i][0], 1e-12);
    EXPECT_NEAR(rows[i][1], expected[i][1], 1e-14);
  }
}

TEST(FixedStepWithoutSystem, QueriesAnswerZeroAndTheRecordGoesWithTheSystem) {
  SetGlobalSystem(nullptr);
  setRKMode(3);
  EXPECT_EQ(getRKMode(), 0);
  EXPECT_EQ(isintermstep_(), 0);
  GlobalSystem *system = SetGlobalSystem(InitGlobalSystem(1, 1, 1, 0));
  EXPECT_EQ(setintermstep(system, 1), 0) << "no record yet";
  InitFixedStepIntegrate(system);
  EXPECT_EQ(setintermstep(system, 1), 1);
  EXPECT_EQ(isintermstep_(), 1);
  // Deleting the system frees the record: the sanitizer build reports a leak
  // otherwise.
  DeleteGlobalSystem(system);
  SetGlobalSystem(nullptr);
}

}  // namespace
