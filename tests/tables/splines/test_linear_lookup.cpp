/*
 * Tests piecewise-linear look-ups and a friction law under the discontinuity harness: linter_ and
 * lintde_ give the value and slope on one axis, linter2_ interpolates bilinearly on a grid stored
 * by rows, and linert_varmass_ is the variable-mass friction law. The interval arguments are
 * in/out. Free evaluations store the located interval, checking ones keep the held interval and
 * report through the harness, and locked ones keep it silently. Extrapolate flag 1 continues the
 * end segments; flag 0 holds the end values with zero slope.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../support/discontinuity_harness.h"
#include "tables/spline_services.h"

namespace {

using qortest::Eval;
using qortest::Step;

struct LinearLookup : ::testing::Test {
  qortest::DiscontinuityHarness run;
  // The table is y = 10x on [0, 2], so every expected value can be checked by hand.
  const double xs[3] = {0.0, 1.0, 2.0};
  const double ys[3] = {0.0, 10.0, 20.0};
  const int n = 3;

  double Value(double x, int &interval, int extrapolate) const {
    return linter_(&x, xs, ys, &n, &interval, &extrapolate);
  }
  double Slope(double x, int &interval, int extrapolate) const {
    return lintde_(&x, xs, ys, &n, &interval, &extrapolate);
  }
};

struct LookupCase {
  double x;
  int extrapolate;
  double value, slope;
};

TEST_F(LinearLookup, InterpolatesAndExtrapolatesOrHoldsTheEnds) {
  const LookupCase cases[] = {
      {1.5, 1, 15.0, 10.0}, {1.5, 0, 15.0, 10.0}, {3.0, 1, 30.0, 10.0},  {3.0, 0, 20.0, 0.0},
      {-1.0, 1, -10.0, 10.0}, {-1.0, 0, 0.0, 0.0}, {2.0, 0, 20.0, 0.0},   {0.0, 0, 0.0, 10.0},
  };
  run.free();
  for (const auto &c : cases) {
    int interval = -2;
    EXPECT_DOUBLE_EQ(Value(c.x, interval, c.extrapolate), c.value) << c.x << " " << c.extrapolate;
    EXPECT_DOUBLE_EQ(Slope(c.x, interval, c.extrapolate), c.slope) << c.x << " " << c.extrapolate;
    EXPECT_EQ(run.reported(), 0);
  }
  // One point: its value everywhere, no slope.
  const double one = 4.0;
  const int single = 1, flag = 1;
  int interval = -2;
  double x = 9.0;
  // A one-point table returns its ordinate wherever it is asked.
  EXPECT_EQ(linter_(&x, xs, &one, &single, &interval, &flag), 4.0);
  EXPECT_EQ(lintde_(&x, xs, &one, &single, &interval, &flag), 0.0);
}

TEST_F(LinearLookup, HeldIntervalAsksForARestartOnlyWithinTheTolerance) {
  // Tolerance: the ordinate span / 1e8 = 2e-7. A point 1e-10 past the held
  // interval's end is a restart now; 0.5 past it is a crossing to locate.
  int interval = 0;
  const Step steps[] = {
      {Eval::Checking, 1.0000000001, 10.000000001, 4, "just past: immediate restart"},
      {Eval::Checking, 1.5, 15.0, 3, "well past: located crossing"},
      {Eval::Checking, 0.7, 7.0, 2, "inside: nothing"},
      {Eval::Checking, -1e-10, -1e-9, 4, "just below: restart"},
      {Eval::Locked, 1.5, 15.0, 1, "locked: held, nothing reported"},
      {Eval::Free, 1.5, 15.0, 0, "free: interval 1 taken"},
      {Eval::Checking, 0.5, 5.0, 3, "held interval 1 extended backwards"},
  };
  qortest::RunSteps(
      run, steps, [&](double x) { return Value(x, interval, 1); }, 1e-12);
  // The free step stored interval 1, and the later checking step kept it.
  EXPECT_EQ(interval, 1);
}

TEST_F(LinearLookup, FallingOrdinatesNeverAskForARestart) {
  const double falling[] = {20.0, 10.0, 0.0};
  int interval = 0;
  const int extrapolate = 1;
  run.checking();
  double x = 1.0000000001;
  // Held interval 0 on falling data gives 20 - 10*1.0000000001 = 9.999999999, and a crossing (3)
  // is reported instead of a restart.
  EXPECT_NEAR(linter_(&x, xs, falling, &n, &interval, &extrapolate), 9.999999999, 1e-12);
  EXPECT_EQ(run.reported(), 3);
}

TEST_F(LinearLookup, NothingRememberedYetIsLocatedWithoutAReport) {
  // -2 and -7 are negative, 3 is past the last interval index and 99 is far out, so none of them
  // counts as remembered.
  for (int remembered : {-2, -7, 3, 99}) {
    int interval = remembered;
    run.checking();
    EXPECT_DOUBLE_EQ(Value(1.5, interval, 1), 15.0) << remembered;
    EXPECT_EQ(interval, 1) << remembered;
    EXPECT_EQ(run.reported(), 2) << remembered;
    interval = remembered;
    EXPECT_DOUBLE_EQ(Slope(-0.5, interval, 0), 0.0) << remembered;
    // -0.5 with flag 0 lies below the table, so the slope is 0 and the interval is -1.
    EXPECT_EQ(interval, -1) << remembered;
  }
}

TEST_F(LinearLookup, SlopeHoldsItsIntervalToo) {
  int interval = -2;
  run.free();
  EXPECT_DOUBLE_EQ(Slope(2.5, interval, 0), 0.0);
  EXPECT_EQ(interval, 2);
  run.checking();
  // The held interval 2 keeps the evaluation above the table, so the slope stays 0 and a crossing
  // is reported.
  EXPECT_DOUBLE_EQ(Slope(1.5, interval, 0), 0.0);  // still above the table
  EXPECT_EQ(run.reported(), 3);
}

struct GridCase {
  double x1, x2;
  int extrapolate;
  double value;
  const char *source;
};

TEST_F(LinearLookup, BilinearGridByRows) {
  // Values (i, j) at i + 2 j on (0, 1) x (0, 1): 0, 1, 2, 3, i.e. x1 + 2 x2.
  const double axis[] = {0.0, 1.0};
  const double grid[] = {0.0, 1.0, 2.0, 3.0};
  const int two = 2;
  const GridCase cases[] = {
      {0.5, 0.5, 1, 1.5, "inside: x1 + 2 x2"},
      {0.25, 1.0, 0, 2.25, "on the last row"},
      {2.0, 0.5, 1, 3.0, "x1 extrapolated"},
      {2.0, 0.5, 0, 2.0, "x1 held at 1"},
      {0.5, 2.0, 1, 4.5, "x2 extrapolated"},
      {0.5, 2.0, 0, 2.5, "x2 held on the last row"},
      {0.5, -1.0, 0, 0.5, "x2 held on the first row"},
      {-1.0, -1.0, 1, -3.0, "both extrapolated"},
  };
  run.free();
  for (const auto &c : cases) {
    int i1 = -2, i2 = -2;
    EXPECT_DOUBLE_EQ(linter2_(&c.x1, &c.x2, &two, axis, &two, axis, grid, &i1, &i2, &c.extrapolate),
                     c.value)
        << c.source;
  }
  // A grid of one column or one row is a table along the other input.
  const int one = 1, flag = 1;
  const double column[] = {0.0, 10.0, 20.0};
  int i1 = -2, i2 = -2;
  const double x1 = 99.0, x2 = 1.5;
  // The first input has one entry, so 99 plays no part and the column 0, 10, 20 on xs gives 15 at
  // 1.5. The second call swaps the roles.
  EXPECT_DOUBLE_EQ(linter2_(&x1, &x2, &one, axis, &n, xs, column, &i1, &i2, &flag), 15.0);
  EXPECT_DOUBLE_EQ(linter2_(&x2, &x1, &n, xs, &one, axis, column, &i1, &i2, &flag), 15.0);
}

TEST_F(LinearLookup, BilinearGridHoldsBothIntervals) {
  const double axis[] = {0.0, 1.0, 2.0};
  std::vector<double> grid;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) grid.push_back(i + 10.0 * j);  // x1 + 10 x2
  const int three = 3, flag = 1;
  int i1 = -2, i2 = -2;
  auto at = [&](double x1, double x2) {
    return linter2_(&x1, &x2, &three, axis, &three, axis, grid.data(), &i1, &i2, &flag);
  };
  run.free();
  EXPECT_DOUBLE_EQ(at(0.5, 0.5), 5.5);
  run.checking();
  // Held row interval 0 extrapolated to x2 = 1.5 gives 0.5 + 15 = 15.5, the same as the true row
  // because the data is linear.
  EXPECT_DOUBLE_EQ(at(0.5, 1.5), 15.5);  // linear data: the held rows give the same value
  EXPECT_EQ(i2, 0);
  // Checking keeps i2 = 0 and reports the crossing (3).
  EXPECT_EQ(run.reported(), 3);
  run.free();
  EXPECT_DOUBLE_EQ(at(0.5, 1.5), 15.5);
  // The next free evaluation stores the point's own row interval, 1.
  EXPECT_EQ(i2, 1);
}

struct FrictionCase {
  const char *what;
  double mass, force, dry, breakaway, velocity;
  int state;
  double acceleration;
  int stateAfter;
};

TEST(VariableMassFriction, StickSlipInFreeEvaluations) {
  qortest::DiscontinuityHarness run;
  // Viscous 0.5, quadratic 0.1, mass rate 0.2: accelerations by hand.
  const FrictionCase cases[] = {
      {"stuck below breakaway", 2.0, 5.0, 3.0, 10.0, 0.0, 0, 0.0, 0},
      {"breaks away forwards", 2.0, 12.0, 3.0, 10.0, 0.0, 0, (12.0 - 3.0) / 2.0, 1},
      {"breaks away backwards", 2.0, -12.0, 3.0, 10.0, 0.0, 0, (-12.0 + 3.0) / 2.0, -1},
      {"sliding forwards", 2.0, 1.0, 3.0, 10.0, 2.0,
       1, (1.0 - 3.0 - 0.5 * 2.0 - 0.1 * 4.0 - 0.2 * 2.0) / 2.0, 1},
      {"sliding backwards", 2.0, 1.0, 3.0, 10.0, -2.0,
       -1, (1.0 + 3.0 + 0.5 * 2.0 + 0.1 * 4.0 + 0.2 * 2.0) / 2.0, -1},
      {"massless: force balance", 0.0, 12.0, 3.0, 10.0, 0.0, 0, 9.0, 1},
  };
  for (const auto &c : cases) {
    run.free();
    const double rate = 0.2, viscous = 0.5, quadratic = 0.1;
    double breakaway = c.breakaway, velocity = c.velocity, acceleration = -99.0;
    int state = c.state;
    linert_varmass_(&c.mass, &rate, &c.force, &viscous, &c.dry, &breakaway, &quadratic,
                    &velocity, &acceleration, &state);
    EXPECT_DOUBLE_EQ(acceleration, c.acceleration) << c.what;
    EXPECT_EQ(state, c.stateAfter) << c.what;
    EXPECT_EQ(run.reported(), 0) << c.what;
  }
}

TEST(VariableMassFriction, WithoutDryFrictionOnlyTheSmoothLaw) {
  qortest::DiscontinuityHarness run;
  run.checking();
  const double m = 4.0, rate = 1.0, f = 10.0, c = 2.0, zero = 0.0, k = 0.5;
  double breakaway = 0.0, v = -2.0, a = 0.0;
  int state = 7;
  linert_varmass_(&m, &rate, &f, &c, &zero, &breakaway, &k, &v, &a, &state);
  // a = (F - c v - k v |v| - mdot v) / m = (10 + 4 + 2 + 2) / 4
  EXPECT_DOUBLE_EQ(a, 4.5);
  // With no dry friction the state is left as given, and checking has nothing to report (2).
  EXPECT_EQ(state, 7);
  EXPECT_EQ(run.reported(), 2);
}

TEST(VariableMassFriction, ReversalStopsTheMassAndHeldStatesReport) {
  qortest::DiscontinuityHarness run;
  const double rate = 0.0, viscous = 0.0, quadratic = 0.0, dry = 1.0;
  double breakaway = 2.0, velocity = -0.5, a = 0.0;
  int state = 1;
  // Free: a forward slider whose velocity turned negative comes to rest; a
  // massless one raises its breakaway force to the applied force.
  run.free();
  const double massless = 0.0, force = 5.0;
  // Under free evaluation a forward slider with negative velocity is brought to rest.
  linert_varmass_(&massless, &rate, &force, &viscous, &dry, &breakaway, &quadratic, &velocity, &a,
                  &state);
  EXPECT_EQ(velocity, 0.0);
  EXPECT_EQ(breakaway, 5.0);
  // The massless case raises the breakaway force to the applied 5, which leaves no direction to
  // slide.
  EXPECT_EQ(state, 0);  // F = Fs: neither direction
  EXPECT_EQ(a, 0.0);

  // The first evaluation of the run never resets the velocity.
  run.firstCall();
  velocity = -0.5;
  state = 1;
  const double mass = 1.0;
  linert_varmass_(&mass, &rate, &force, &viscous, &dry, &breakaway, &quadratic, &velocity, &a,
                  &state);
  // On the first call the negative velocity stands and the state follows it to -1.
  EXPECT_EQ(velocity, -0.5);
  EXPECT_EQ(state, -1);

  // Checking: the held state is kept and the condition for leaving it is
  // reported.
  run.checking();
  velocity = -0.5;
  state = 1;
  linert_varmass_(&mass, &rate, &force, &viscous, &dry, &breakaway, &quadratic, &velocity, &a,
                  &state);
  EXPECT_EQ(state, 1);
  // The held forward state gives a = 5 - 1 = 4 despite the negative velocity, and a change is
  // reported (3).
  EXPECT_DOUBLE_EQ(a, force - dry);
  EXPECT_EQ(run.reported(), 3);

  run.checking();
  velocity = 0.0;
  state = 0;
  const double small = 1.0;
  linert_varmass_(&mass, &rate, &small, &viscous, &dry, &breakaway, &quadratic, &velocity, &a,
                  &state);
  EXPECT_EQ(a, 0.0);
  // The force 1 stays below the breakaway 5, so the mass stays stuck with zero acceleration and
  // nothing to report.
  EXPECT_EQ(run.reported(), 2);  // still stuck
}

}  // namespace
