// Fixed-step Adams-Bashforth and Runge-Kutta integration, checked against
// analytic solutions and the formulas' orders of convergence (the error ratio
// when the step is halved is 2^p for a method of order p).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/linearisation_circuits.h"
#include "runtime/exit.h"
#include "runtime/qorutils.h"
#include "runtime/run_flags.h"
#include "runtime/run_params.h"
#include "solvers/fixed_step.h"
#include "solvers/wallclock.h"

namespace {

// ---- Explicit test problems: right-hand side and exact solution (n = 1). ----

struct Problem {
  // The right-hand side RunError installs in the explicitDerivatives slot before each run.
  QorExplicitDerivFn rhs;
  // Exact solution from y(0) = 1, the start RunError always sets; it is evaluated at the last
  // record's own time, not at tend.
  double (*exact)(double t);
};

// y' = -y ignores t, so the exact solution from 1 is e^-t.
void Decay(GlobalSystem *, double *dy, const double *y, double, int *) { dy[0] = -y[0]; }
double DecayExact(double t) { return std::exp(-t); }

// y' = -2 t y^2, y(0) = 1: y = 1 / (1 + t^2); depends on t, so stage times count.
void Riccati(GlobalSystem *, double *dy, const double *y, double t, int *) {
  dy[0] = -2.0 * t * y[0] * y[0];
}
double RiccatiExact(double t) { return 1.0 / (1.0 + t * t); }

// y' = t^2 ignores y, so from y(0) = 0 the solution is t^3/3: a quadratic right-hand side that AB3
// and AB4 integrate exactly.
void Square(GlobalSystem *, double *dy, const double *, double t, int *) { dy[0] = t * t; }

// Every evaluation logged with the stage flag it saw.
std::vector<int> &StageLog() {
  // Static, so entries outlive a single test; the fixture constructor clears it.
  static std::vector<int> log;
  return log;
}
// The flag is read before the derivative is computed, so each entry tells whether that evaluation
// happened inside a Runge-Kutta stage.
void LoggingDecay(GlobalSystem *s, double *dy, const double *y, double t, int *flag) {
  StageLog().push_back(isintermstep_());
  Decay(s, dy, y, t, flag);
}

// Records (time, state) at every results-writer call; the state is the array
// the test integrates.
struct Record {
  double t;
  double y;
};
std::vector<Record> &Records() {
  static std::vector<Record> r;
  return r;
}
// Read by RecordingWriter at every call, so each run must point it at its y_ after filling y_ and
// before integrating.
const double *recordedState = nullptr;
std::vector<double> &OutputTimes() {
  static std::vector<double> t;
  return t;
}
void RecordingWriter(GlobalSystem *, double t) { Records().push_back({t, recordedState[0]}); }
// Only the time is kept; the tests expect this hook once, at the start time, and never on a failed
// start.
void RecordingOutput(GlobalSystem *, double t, double *, double *, int *) {
  OutputTimes().push_back(t);
}

// The constructor empties the static logs left by earlier tests, selects a dynamic run on the
// fixed-step solver, sets the communication interval to 1 and routes the output and results-writer
// slots to the recording hooks.
class FixedStep : public ::testing::Test {
 protected:
  FixedStep() : model_(qortest::ModelSizes{1, 1, 1, nullptr}) {
    Records().clear();
    OutputTimes().clear();
    StageLog().clear();
    ValidateRuntype(QOR_RUN_DYNAMIC);
    SetIsUsingFixedSolver(1);
    recordtinc_(1.0);
    sys()->slots.output = &RecordingOutput;
    sys()->slots.resultsWriter = &RecordingWriter;
  }
  GlobalSystem *sys() const { return model_.system(); }

  // A whole run from 0 to tend with the communication interval tend; returns
  // the error of the last record against the exact solution at its time.
  double RunError(const Problem &p, int method, int mode, int order, double h, double tend) {
    sys()->slots.explicitDerivatives = p.rhs;
    SetFixedTimeStep(h);
    recordtinc_(tend);
    InitFixedStepIntegrate(sys());
    setRKMode(mode);
    y_ = {1.0};
    f_.assign(static_cast<size_t>(order + 1), 0.0);
    recordedState = y_.data();
    Records().clear();
    EXPECT_EQ(FixedStepIntegrate(sys(), 1, 0.0, tend, gettinc_(), y_.data(), f_.data(), method,
                                 order, h),
              1);
    EXPECT_FALSE(Records().empty());
    const Record last = Records().back();
    EXPECT_NEAR(last.t, tend, 1e-9);
    return std::fabs(last.y - p.exact(last.t));
  }
  // Halving the step from 0.02 to 0.01 divides a method of order p's error by about 2^p, e.g. 16
  // for RK4.
  double Ratio(const Problem &p, int method, int mode, int order, double tend) {
    return RunError(p, method, mode, order, 0.02, tend) / RunError(p, method, mode, order, 0.01, tend);
  }

  qortest::TestModel model_;
  qortest::CaptureMessages capture_;
  std::vector<double> y_, f_;
};

const Problem kDecay{&Decay, &DecayExact};
const Problem kRiccati{&Riccati, &RiccatiExact};

struct OrderCase {
  const char *what;
  const Problem *problem;
  double tend;
  int method;  // 1 Adams-Bashforth, 2 Runge-Kutta
  int mode;
  int order;
  double ratio;  // expected e(0.02) / e(0.01), within 15 %
};

// Each case runs twice through Ratio; the 15 % band absorbs the higher-order terms at these steps.
TEST_F(FixedStep, ConvergenceOrdersOfBothFamilies) {
  // Self-started Adams-Bashforth: the Euler first step's O(h^2) error holds
  // AB3 and AB4 at second order. Runge-Kutta: 2^p; mode 2's order 4 is the 3/8
  // rule. On the Riccati problem mode 2's order 4 measures 15.8.
  const OrderCase cases[] = {
      {"AB1", &kDecay, 1.0, 1, 0, 1, 2.0},        {"AB2", &kDecay, 1.0, 1, 0, 2, 4.1},
      {"AB3", &kDecay, 1.0, 1, 0, 3, 4.0},        {"AB4", &kDecay, 1.0, 1, 0, 4, 4.0},
      {"RK1 set 1", &kDecay, 1.0, 2, 1, 1, 2.0},  {"RK2 set 1", &kDecay, 1.0, 2, 1, 2, 4.0},
      {"RK3 set 1", &kDecay, 1.0, 2, 1, 3, 8.0},  {"RK4 set 1", &kDecay, 1.0, 2, 1, 4, 16.0},
      {"RK1 set 2", &kDecay, 1.0, 2, 0, 1, 2.0},  {"RK2 set 2", &kDecay, 1.0, 2, 0, 2, 4.0},
      {"RK3 set 2", &kDecay, 1.0, 2, 0, 3, 8.0},  {"RK4 set 2", &kDecay, 1.0, 2, 0, 4, 16.0},
      {"RK1 set 1", &kRiccati, 2.0, 2, 1, 1, 2.0}, {"RK2 set 1", &kRiccati, 2.0, 2, 1, 2, 4.0},
      {"RK3 set 1", &kRiccati, 2.0, 2, 1, 3, 8.0}, {"RK4 set 1", &kRiccati, 2.0, 2, 1, 4, 16.0},
      {"RK1 set 2", &kRiccati, 2.0, 2, 0, 1, 2.0}, {"RK2 set 2", &kRiccati, 2.0, 2, 0, 2, 4.0},
      {"RK3 set 2", &kRiccati, 2.0, 2, 0, 3, 8.0}, {"RK4 set 2", &kRiccati, 2.0, 2, 0, 4, 15.8},
  };
  for (const OrderCase &c : cases) {
    const double ratio = Ratio(*c.problem, c.method, c.mode, c.order, c.tend);
    EXPECT_NEAR(ratio, c.ratio, 0.15 * c.ratio) << c.what << " on problem ending at " << c.tend;
  }
}

TEST_F(FixedStep, AdamsBashforthFromExactHistoryShowsItsOwnOrder) {
  sys()->slots.explicitDerivatives = &Decay;
  // Runs 1/h steps (50 or 100); once the ramp has reached order - 1, y and the whole derivative
  // history are overwritten with exact values so every later step is a full-order step on exact
  // history, giving about 2^p (7.8 for AB3, 15.6 for AB4).
  auto error = [&](int order, double h) {
    InitFixedStepIntegrate(sys());
    std::vector<double> y{1.0}, f(static_cast<size_t>(order), 0.0);
    double t = 0.0;
    const int steps = static_cast<int>(std::lround(1.0 / h));
    for (int k = 0; k < steps; ++k) {
      DoAnABStep(sys(), 1, order, &t, h, y.data(), f.data());
      if (k + 1 == order - 1) {  // ramp done: the next step is of full order
        y[0] = std::exp(-t);
        // History newest first: slot j holds the derivative at t - j h.
        for (int j = 0; j < order; ++j) f[static_cast<size_t>(j)] = -std::exp(-(t - j * h));
      } else {
        // DoAnABStep ages the history but leaves slot 0, so the caller refills it with the
        // derivative at the new time.
        Decay(sys(), f.data(), y.data(), t, nullptr);
      }
    }
    return std::fabs(y[0] - std::exp(-t));
  };
  EXPECT_NEAR(error(3, 0.02) / error(3, 0.01), 7.8, 0.15 * 7.8);
  EXPECT_NEAR(error(4, 0.02) / error(4, 0.01), 15.6, 0.15 * 15.6);
}

TEST_F(FixedStep, AdamsBashforthRampOnSquare) {
  // y' = t^2 from 0: Euler, then AB2 with f(0)=0, f(0.1)=0.01; from the third
  // step AB3/AB4 integrate the quadratic exactly: y(0.3)-y(0.2) = 0.019/3.
  sys()->slots.explicitDerivatives = &Square;
  InitFixedStepIntegrate(sys());
  std::vector<double> y{0.0}, f(4, 0.0);
  double t = 0.0;
  // Step 1 Euler gives 0; step 2 AB2 gives 0.1 × (1.5 × 0.01 - 0.5 × 0) = 0.0015; steps 3 and 4
  // add the exact increments 0.019/3 and 0.037/3.
  const double expected[] = {0.0, 0.0015, 0.0078333333333333, 0.0201666666666667};
  for (double e : expected) {
    DoAnABStep(sys(), 1, 4, &t, 0.1, y.data(), f.data());
    Square(sys(), f.data(), y.data(), t, nullptr);
    EXPECT_NEAR(y[0], e, 1e-15) << "after step to t = " << t;
  }
  EXPECT_EQ(sys()->fixedStep->stepcount, 4);
}

// Step 0.3 against interval 1: records land at the first step at or past each communication time,
// steps 4, 7 and 10, i.e. 1.2, 2.1 and 3.0.
TEST_F(FixedStep, IntervalFittingWithAStepThatDoesNotDivideIt) {
  sys()->slots.explicitDerivatives = &Decay;
  SetFixedTimeStep(0.3);
  InitFixedStepIntegrate(sys());
  y_ = {1.0};
  f_.assign(2, 0.0);
  recordedState = y_.data();
  EXPECT_EQ(FixedStepIntegrate(sys(), 1, 0.0, 3.0, gettinc_(), y_.data(), f_.data(), 1, 1, 0.3), 1);
  EXPECT_EQ(capture_.out(),
            "\n\nFixed step integration:\n"
            "   The step size (0.3) is not an integer submultiple\n"
            "   of the communication interval (1).\n"
            "   Output will occur at the next integration step after\n"
            "   the communication time.\n\n");
  ASSERT_EQ(OutputTimes().size(), 1u);
  EXPECT_EQ(OutputTimes()[0], 0.0);
  const double printTimes[] = {1.2, 2.1, 3.0};
  ASSERT_EQ(Records().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(Records()[i].t, printTimes[i], 1e-12);

  double fitted = 0.0;
  // 1.2 is 4 × 0.3, the first whole number of steps reaching the interval 1.
  EXPECT_NEAR(FindNewTinc(0.3, 1.0), 1.2, 1e-15);
  // Here the final time 3.0 comes back and the fitted interval 1.2 is written through the pointer.
  EXPECT_EQ(GetNextPrintTime(&fitted, 2.5, 3.0, 1.0, 0.3), 3.0);
  EXPECT_NEAR(fitted, 1.2, 1e-15);
}

TEST_F(FixedStep, StepThatDividesTheIntervalPrintsEveryTenSteps) {
  sys()->slots.explicitDerivatives = &LoggingDecay;
  SetFixedTimeStep(0.1);
  InitFixedStepIntegrate(sys());
  y_ = {1.0};
  f_.assign(1, 0.0);
  recordedState = y_.data();
  FixedStepIntegrate(sys(), 1, 0.0, 3.0, gettinc_(), y_.data(), f_.data(), 1, 1, 0.1);
  EXPECT_EQ(capture_.out(), "");
  ASSERT_EQ(Records().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(Records()[i].t, 1.0 + i, 1e-9);
  // One evaluation before the first step and one after each of the 3.0 / 0.1 = 30 steps.
  EXPECT_EQ(StageLog().size(), 31u) << "first-step evaluation + one per step";
}

TEST_F(FixedStep, StepLargerThanTheIntervalWarnsAndPrintsEveryStep) {
  sys()->slots.explicitDerivatives = &Decay;
  recordtinc_(0.1);
  SetFixedTimeStep(0.25);
  InitFixedStepIntegrate(sys());
  y_ = {1.0};
  f_.assign(1, 0.0);
  recordedState = y_.data();
  FixedStepIntegrate(sys(), 1, 0.0, 1.0, gettinc_(), y_.data(), f_.data(), 1, 1, 0.25);
  EXPECT_NE(capture_.out().find("The step size (0.25) is not an integer submultiple"),
            std::string::npos);
  EXPECT_EQ(Records().size(), 4u);
}

// The stored step 0 is not positive, so the 0.5 passed in is used: two Runge-Kutta order 1 (Euler)
// steps give (1 - 0.5)^2 = 0.25.
TEST_F(FixedStep, NonPositiveStepFromTheRunKeepsThePreviousStep) {
  sys()->slots.explicitDerivatives = &Decay;
  SetFixedTimeStep(0.0);
  InitFixedStepIntegrate(sys());
  y_ = {1.0};
  f_.assign(1, 0.0);
  recordedState = y_.data();
  FixedStepIntegrate(sys(), 1, 0.0, 1.0, gettinc_(), y_.data(), f_.data(), 2, 1, 0.5);
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_NEAR(Records()[0].t, 1.0, 1e-12);
  EXPECT_NEAR(Records()[0].y, 0.25, 1e-15) << "two Euler steps of 0.5";
}

// RK4 with two steps of 0.25 over [0, 0.5], then Adams-Bashforth order 4 over the same span: three
// evaluations, none flagged.
TEST_F(FixedStep, StageFlagIsSetOnlyForRungeKuttaStages) {
  sys()->slots.explicitDerivatives = &LoggingDecay;
  InitFixedStepIntegrate(sys());
  // Initialisation leaves the mode at 0 and the stage flag clear.
  EXPECT_EQ(getRKMode(), 0);
  EXPECT_EQ(isintermstep_(), 0);
  setRKMode(1);
  EXPECT_EQ(getRKMode(), 1);
  SetFixedTimeStep(0.25);
  y_ = {1.0};
  f_.assign(5, 0.0);
  recordedState = y_.data();
  FixedStepIntegrate(sys(), 1, 0.0, 0.5, gettinc_(), y_.data(), f_.data(), 2, 4, 0.25);
  // k1 at the start, then per step k2..k4 inside the step and f after it.
  const std::vector<int> expected{0, 1, 1, 1, 0, 1, 1, 1, 0};
  EXPECT_EQ(StageLog(), expected);
  EXPECT_EQ(isintermstep_(), 0);

  StageLog().clear();
  InitFixedStepIntegrate(sys());
  y_ = {1.0};
  f_.assign(4, 0.0);
  FixedStepIntegrate(sys(), 1, 0.0, 0.5, gettinc_(), y_.data(), f_.data(), 1, 4, 0.25);
  EXPECT_EQ(StageLog(), std::vector<int>(3, 0)) << "Adams-Bashforth never flags a stage";
}

// One step of h = 1 from y = 0 on y' = t^2: Heun averages f(0) = 0 and f(1) = 1 to 0.5, the
// midpoint rule takes f(1/2) = 0.25.
TEST_F(FixedStep, SecondRunOfTheOtherModeUsesTheHalfStageFraction) {
  // Order 2, one step of h on y' = -y: mode 1 (Heun) gives 1 - h + h^2/2,
  // the other mode (midpoint) the same value; on y' = t^2 they differ.
  sys()->slots.explicitDerivatives = &Square;
  auto oneStep = [&](int mode) {
    InitFixedStepIntegrate(sys());
    setRKMode(mode);
    std::vector<double> y{0.0}, f(3, 0.0);
    double t = 0.0;
    DoAnRKStep(sys(), 1, 2, &t, 1.0, y.data(), f.data());
    return y[0];
  };
  EXPECT_DOUBLE_EQ(oneStep(1), 0.5) << "Heun: (f(0) + f(1)) / 2";
  EXPECT_DOUBLE_EQ(oneStep(2), 0.25) << "midpoint: f(1/2)";
}

TEST_F(FixedStep, WallClockHoldsItsSimulatedTimeDuringStages) {
  // A tiny speed factor: the wall clock is always ahead, so nothing sleeps.
  SetFixedTimeStep(0.1);
  SignalSimulationNeedSync(1, 1e-9);
  InitializeWallClock();
  sys()->slots.explicitDerivatives = [](GlobalSystem *s, double *dy, const double *y, double t,
                                        int *flag) {
    // Records 1 when syncing inside a stage leaves the accumulated simulated time unchanged.
    if (isintermstep_()) {
      double elapsed = 0.0, sleep = 0.0;
      const double before = s->wallClock->accumulatedTime;
      SyncFixedStepSolverWithWallClock(&elapsed, &sleep);
      StageLog().push_back(s->wallClock->accumulatedTime == before ? 1 : 0);
    }
    Decay(s, dy, y, t, flag);
  };
  InitFixedStepIntegrate(sys());
  setRKMode(1);
  std::vector<double> y{1.0}, f(5, 0.0);
  double t = 0.0;
  DoAnRKStep(sys(), 1, 4, &t, 0.1, y.data(), f.data());
  // Three entries: the intermediate stages k2 to k4 of the single RK4 step.
  EXPECT_EQ(StageLog(), std::vector<int>(3, 1));
  // Neither the stage syncs nor the step itself moved the wall clock's simulated time.
  EXPECT_EQ(sys()->wallClock->accumulatedTime, 0.0);
  double elapsed = 0.0, sleep = 0.0;
  SyncFixedStepSolverWithWallClock(&elapsed, &sleep);
  EXPECT_NEAR(sys()->wallClock->accumulatedTime, 0.1, 1e-15) << "outside a stage it advances";
}

// From 9999998 one step leaves the count at 10, past the ramp, so the step is full AB4 on the
// given history with no first-step evaluation.
TEST_F(FixedStep, StepCountWrapsPastTheStartUp) {
  sys()->slots.explicitDerivatives = &Decay;
  InitFixedStepIntegrate(sys());
  sys()->fixedStep->stepcount = 9999998;
  std::vector<double> y{1.0}, f{-1.0, -2.0, -3.0, -4.0};
  double t = 0.0;
  DoAnABStep(sys(), 1, 4, &t, 0.1, y.data(), f.data());
  EXPECT_EQ(sys()->fixedStep->stepcount, 10);
  // Coefficients 55, -59, 37, -9 over 24 on -1, -2, -3, -4 sum to -0.5, so y = 1 + 0.1 × -0.5 =
  // 0.95.
  const double ab4 = 1.0 + 0.1 * (55.0 / 24 * -1 - 59.0 / 24 * -2 + 37.0 / 24 * -3 - 3.0 / 8 * -4);
  EXPECT_DOUBLE_EQ(y[0], ab4) << "order 4 with the history as given, no first-step evaluation";
  // Slots shift one place toward the old end; slot 0 keeps -1 for the caller to refill.
  EXPECT_EQ(f, (std::vector<double>{-1.0, -1.0, -2.0, -3.0})) << "history aged one block";
}

// The derivative function raises the stop request once t reaches 0.5; with AB2 steps of 0.1 and
// interval 0.1 the records at 0.1 to 0.5 are all kept: five in all.
TEST_F(FixedStep, StopRequestEndsTheRunAfterTheCurrentStep) {
  sys()->slots.explicitDerivatives = [](GlobalSystem *s, double *dy, const double *y, double t,
                                        int *flag) {
    if (t > 0.5 - 1e-9) s->stopRequest = 1;
    Decay(s, dy, y, t, flag);
  };
  recordtinc_(0.1);
  SetFixedTimeStep(0.1);
  InitFixedStepIntegrate(sys());
  y_ = {1.0};
  f_.assign(2, 0.0);
  recordedState = y_.data();
  EXPECT_EQ(FixedStepIntegrate(sys(), 1, 0.0, 2.0, gettinc_(), y_.data(), f_.data(), 1, 2, 0.1),
            1);
  ASSERT_EQ(Records().size(), 5u);
  EXPECT_NEAR(Records().back().t, 0.5, 1e-12) << "the stopping step is still recorded";
}

// Passing f.data() + 1 leaves 7.0 in a slot before the array the code sees, so an unchanged f
// shows that no element on either side was written.
TEST_F(FixedStep, OrderBelowOneEndsTheRunWithoutTouchingTheArrays) {
  sys()->slots.explicitDerivatives = &Decay;
  InitFixedStepIntegrate(sys());
  for (int order : {0, -1}) {
    using Step = void (*)(GlobalSystem *, int, int, double *, double, double *, double *);
    for (Step step : {Step{&DoAnABStep}, Step{&DoAnRKStep}}) {
      capture_.clear();
      std::vector<double> y{1.0}, f{7.0, 8.0};
      double t = 0.0;
      // A normal return of 0 would differ from the status 1 the error path gives, so 1 shows the
      // order check ended the call.
      EXPECT_EQ(qor::GuardStatus("test", [&] {
                  step(sys(), 1, order, &t, 0.1, y.data(), f.data() + 1);
                  return 0;
                }),
                1);
      EXPECT_EQ(capture_.err(),
                "Fixed step integration: order " + std::to_string(order) + " is not valid.\n");
      EXPECT_EQ(f, (std::vector<double>{7.0, 8.0}));
      EXPECT_EQ(y[0], 1.0);
      EXPECT_EQ(t, 0.0);
    }
    capture_.clear();
    std::vector<double> y{1.0}, f{7.0, 8.0};
    EXPECT_EQ(qor::GuardStatus("test", [&] {
                // Adding 10 keeps any normal return value apart from the status 1 expected from
                // the error path.
                return FixedStepIntegrate(sys(), 1, 0.0, 1.0, 1.0, y.data(), f.data() + 1, 2,
                                          order, 0.1) + 10;
              }),
              1);
    EXPECT_EQ(capture_.err(),
              "Fixed step integration: order " + std::to_string(order) + " is not valid.\n");
    EXPECT_EQ(f, (std::vector<double>{7.0, 8.0}));
    // The invalid order ends the run before the output hook's first call.
    EXPECT_TRUE(OutputTimes().empty());
  }
}

// With the fixed solver switched off, asking for the fixed step is the failure that ends the run.
TEST_F(FixedStep, VariableStepRunEndsAtTheFirstStep) {
  sys()->slots.explicitDerivatives = &Decay;
  SetIsUsingFixedSolver(0);
  InitFixedStepIntegrate(sys());
  std::vector<double> y{1.0}, f(1, 0.0);
  EXPECT_EQ(qor::GuardStatus("test", [&] {
              return FixedStepIntegrate(sys(), 1, 0.0, 1.0, gettinc_(), y.data(), f.data(), 1, 1,
                                        0.1) + 10;
            }),
            1);
  EXPECT_EQ(capture_.err(), "getfixedtimestep> using variable step solver\n");
}

// With no global system setRKMode is ignored and both queries answer 0; setintermstep answers 0
// until InitFixedStepIntegrate gives the model its fixed-step record, then 1, and isintermstep_
// reports the flag it set.
TEST(FixedStepWithoutSystem, QueriesAnswerZero) {
  SetGlobalSystem(nullptr);
  setRKMode(3);
  EXPECT_EQ(getRKMode(), 0);
  EXPECT_EQ(isintermstep_(), 0);
  qortest::TestModel model(qortest::ModelSizes{1, 1, 1, nullptr});
  EXPECT_EQ(setintermstep(model.system(), 1), 0) << "no record yet";
  InitFixedStepIntegrate(model.system());
  EXPECT_EQ(setintermstep(model.system(), 1), 1);
  EXPECT_EQ(isintermstep_(), 1);
  // The model's deletion frees the record (checked by the sanitizer build).
}

}  // namespace
