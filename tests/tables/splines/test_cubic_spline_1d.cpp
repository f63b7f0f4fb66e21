/*
 * Tests the one-dimensional cubic spline store through its C-style entry points. splinit_ builds a
 * spline from x and y arrays with end conditions and returns an integer id. getspl_, getspd_ and
 * getsp2_ read the value, slope and second derivative for an id, and freespl_ releases one.
 * Results are checked against hand-worked moments, exact cubics, a dense periodic solve and fresh
 * twin splines, and refusals and fatal stops are checked by their exact message text. Ids count up
 * from 0 within a run, so several tests assert exact ids and depend on the order in which splines
 * are created.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "../dense_reference.h"
#include "tables/spline_services.h"

namespace {

// Each test gets a new harness and message capture, and the tests rely on the store being empty
// then, so the first spline of every test is id 0.
struct CubicSplines : ::testing::Test {
  qortest::DiscontinuityHarness run;
  qortest::CaptureMessages capture;

  // Free evaluation means a held interval is replaced by the point's own interval and nothing is
  // reported (compare SecondDerivativeHoldsTheCallersBranch).
  void SetUp() override { run.free(); }

  // End types as the tests use them: 1 natural, 2 clamped to the given slope, 3 cyclic. Range
  // modes: 0 continues the end cubic, 1 the tangent line, 2 the end cubic too. Returns the new id,
  // or -1 when the input is refused.
  static int Create(const std::vector<double> &x, const std::vector<double> &y, int leftEnd,
                    double leftSlope, int rightEnd, double rightSlope, int leftRange = 0,
                    int rightRange = 0) {
    // The count comes from x alone, so y must have at least as many entries.
    const int n = static_cast<int>(x.size());
    return splinit_(&n, x.data(), y.data(), &leftEnd, &leftSlope, &rightEnd, &rightSlope,
                    &leftRange, &rightRange);
  }
  static int Natural(const std::vector<double> &x, const std::vector<double> &y) {
    // The zero slopes are passed only to fill the arguments; GivenSlopeOfDecreasingData shows a
    // natural end ignores its slope.
    return Create(x, y, 1, 0.0, 1, 0.0);
  }
  static double Value(int id, double x) { return getspl_(&id, &x); }
  static double Slope(int id, double x) { return getspd_(&id, &x); }
  // The branch is an in/out interval index kept between calls; -2 means none is remembered yet.
  static double Second(int id, double x, int &branch) { return getsp2_(&id, &x, &branch); }
};

// Reference cubic p(x) = x^3 - 2x with its exact derivative; a clamped spline must reproduce any
// cubic.
double P(double x) { return x * x * x - 2.0 * x; }
double DP(double x) { return 3.0 * x * x - 2.0; }

TEST_F(CubicSplines, NaturalSplineThroughACubicsSamples) {
  // Moments of the natural spline through u = x^3 at 0, 1, 2: the interior
  // row 4 M1 = 6 (7 - 1) gives M = (0, 9, 0); value and slope at 0.5 follow
  // from the moment form by hand.
  const int id = Natural({0, 1, 2}, {0, 1, 8});
  ASSERT_EQ(id, 0);
  int branch = -2;
  EXPECT_DOUBLE_EQ(Second(id, 0.0, branch), 0.0);
  EXPECT_DOUBLE_EQ(Second(id, 1.0, branch), 9.0);
  EXPECT_DOUBLE_EQ(Second(id, 2.0, branch), 0.0);
  // From the moment form with h = 1, a = b = 0.5: 0.5*1 + (0.125 - 0.5)/6 * 9 = 0.5 - 0.5625 =
  // -0.0625.
  EXPECT_DOUBLE_EQ(Value(id, 0.5), -0.0625);
  // Slope on [0, 1]: (1 - 0)/1 + (3*0.25 - 1)/6 * 9 = 1 - 0.375 = 0.625.
  EXPECT_DOUBLE_EQ(Slope(id, 0.5), 0.625);
  for (double x : {0.0, 1.0, 2.0}) EXPECT_DOUBLE_EQ(Value(id, x), x * x * x);

  // The same points in decreasing order are stored reversed: identical.
  const int reversed = Natural({2, 1, 0}, {8, 1, 0});
  // Id 1, because the first spline of this test still holds id 0.
  ASSERT_EQ(reversed, 1);
  for (double x = -1.0; x <= 3.0; x += 0.125) {
    // The comparison is exact and also covers points outside [0, 2], so the extrapolation must
    // match as well.
    EXPECT_EQ(Value(reversed, x), Value(id, x)) << x;
    EXPECT_EQ(Slope(reversed, x), Slope(id, x)) << x;
  }
}

TEST_F(CubicSplines, ClampedSplineReproducesACubicExactly) {
  // A cubic with its exact end slopes is its own clamped spline, on uneven
  // knots too, and the end cubics continue it outside (range mode 0).
  const std::vector<double> x = {-1.5, -0.7, 0.0, 0.4, 1.1, 1.3, 2.5};
  std::vector<double> y;
  for (double v : x) y.push_back(P(v));
  const int id = Create(x, y, 2, DP(x.front()), 2, DP(x.back()));
  ASSERT_GE(id, 0);
  for (double v = -1.5; v <= 2.5; v += 0.01) {
    // Tolerance at rounding level: the reconstruction is exact in theory.
    EXPECT_NEAR(Value(id, v), P(v), 1e-12) << v;
    EXPECT_NEAR(Slope(id, v), DP(v), 1e-12) << v;
  }
  for (double v : {-3.0, -1.6, 2.6, 4.0}) {
    // A looser bound outside the data, where end-cubic extrapolation grows the rounding error.
    EXPECT_NEAR(Value(id, v), P(v), 1e-10) << v;
    EXPECT_NEAR(Slope(id, v), DP(v), 1e-10) << v;
  }
}

TEST_F(CubicSplines, GivenSlopeOfDecreasingDataAppliesAtTheSmallestX) {
  const std::vector<double> x = {3.0, 2.0, 1.0, 0.0};
  const std::vector<double> y = {P(3.0), P(2.0), P(1.0), P(0.0)};
  // Left (smallest x = 0) clamped to p'(0), right natural.
  const int id = Create(x, y, 2, DP(0.0), 1, 123.0);
  EXPECT_NEAR(Slope(id, 0.0), DP(0.0), 1e-12);
  int branch = -2;
  // The natural end sits at the largest x (3), so its second derivative there is zero.
  EXPECT_NEAR(Second(id, 3.0, branch), 0.0, 1e-12);
}

struct RangeCase {
  int mode;
  double x;
  double value;
  double slope;
  const char *source;
};

TEST_F(CubicSplines, RangeModesContinueOutsideTheData) {
  const std::vector<double> x = {-1.0, 0.0, 0.5, 2.0};
  std::vector<double> y;
  for (double v : x) y.push_back(P(v));
  // Both ends use range mode 1, the tangent line, for the first three cases.
  const int straight = Create(x, y, 2, DP(-1.0), 2, DP(2.0), 1, 1);
  const int cubic = Create(x, y, 2, DP(-1.0), 2, DP(2.0), 2, 7);
  const RangeCase cases[] = {
      {1, -3.0, P(-1.0) - 2.0 * DP(-1.0), DP(-1.0), "tangent line at the low end"},
      {1, 5.0, P(2.0) + 3.0 * DP(2.0), DP(2.0), "tangent line at the high end"},
      {1, 2.0, P(2.0), DP(2.0), "the last point itself"},
      {2, -3.0, P(-3.0), DP(-3.0), "end cubic continued (the cubic itself)"},
      {2, 5.0, P(5.0), DP(5.0), "end cubic continued (the cubic itself)"},
      {2, 2.0, P(2.0), DP(2.0), "the last point itself"},
  };
  for (const auto &c : cases) {
    const int id = c.mode == 1 ? straight : cubic;
    EXPECT_NEAR(Value(id, c.x), c.value, 1e-10) << c.source << " at " << c.x;
    EXPECT_NEAR(Slope(id, c.x), c.slope, 1e-10) << c.source << " at " << c.x;
  }
  // At the last knot both modes must return the stored ordinate bit for bit, not just something
  // close to it.
  EXPECT_EQ(Value(straight, 2.0), y.back());
  EXPECT_EQ(Value(cubic, 2.0), y.back());
}

// A spline remembers where its last look-up fell; what a look-up returns must
// not depend on that. One spline is asked in a jumping order (neighbouring
// intervals, far jumps, knots exactly, both ends of the range, beyond them,
// a NaN between) and each answer is compared bit for bit with that of a
// fresh twin asked only that point.
TEST_F(CubicSplines, ALookUpDependsOnlyOnItsPoint) {
  const std::vector<double> x = {-1.0, 0.0, 0.5, 2.0, 2.25, 4.0};
  std::vector<double> y;
  for (double v : x) y.push_back(P(v));
  // Includes 0.0 and -0.0, a NaN, and repeats of 4.0 and 0.25, so the same point is asked with
  // different remembered intervals. memcmp compares bits, which also distinguishes the sign of
  // zero.
  const double points[] = {0.25, 0.3,  0.0,  -0.0, 0.5,  3.0,  -1.0, -1.5, 4.0, 5.0,
                           2.2,  NAN,  2.25, 0.49, -0.5, 1.99, 4.0,  -7.0, 3.9, 0.25};
  for (int rangeMode : {1, 2}) {
    const int asked = Create(x, y, 2, DP(-1.0), 2, DP(4.0), rangeMode, rangeMode);
    for (double v : points) {
      const double value = Value(asked, v), slope = Slope(asked, v);
      // Value and slope each get their own new spline, so neither look-up inherits the other's
      // remembered interval.
      const int fresh = Create(x, y, 2, DP(-1.0), 2, DP(4.0), rangeMode, rangeMode);
      const double freshValue = Value(fresh, v);
      const int twin = Create(x, y, 2, DP(-1.0), 2, DP(4.0), rangeMode, rangeMode);
      const double freshSlope = Slope(twin, v);
      EXPECT_EQ(std::memcmp(&value, &freshValue, sizeof value), 0) << "value at " << v;
      EXPECT_EQ(std::memcmp(&slope, &freshSlope, sizeof slope), 0) << "slope at " << v;
    }
  }
}

// Moments of the periodic spline by a dense solve: interior rows as for every
// cubic spline, one joint row for M0 = M(n-1) coupling M1 and M(n-2).
std::vector<double> DensePeriodicMoments(const std::vector<double> &x,
                                         const std::vector<double> &y) {
  // n knots whose last ordinate repeats the first leave n - 1 unknown moments; M(n-1) is M0.
  const size_t n = x.size();
  const size_t m = n - 1;  // unknowns M0 .. M(n-2)
  std::vector<double> a(m * m, 0.0), d(m, 0.0);
  auto h = [&](size_t i) { return x[i + 1] - x[i]; };
  auto s = [&](size_t i) { return (y[i + 1] - y[i]) / h(i); };
  for (size_t i = 0; i < m; ++i) {
    // Row 0 wraps: the interval before knot 0 is the last one, n - 2.
    const size_t before = i == 0 ? n - 2 : i - 1;  // interval ending at knot i
    // For row 0 the previous moment is M(n-2), which sits in column m - 1.
    a[i * m + (i == 0 ? m - 1 : i - 1)] += h(before);
    a[i * m + i] += 2.0 * (h(before) + h(i));
    // The modulo sends the last row's next moment, M(n-1) = M0, to column 0.
    a[i * m + (i + 1) % m] += h(i);
    // The right-hand side is the standard moment equation: six times the difference of adjacent
    // secant slopes.
    d[i] = 6.0 * (s(i) - s(before));
  }
  std::vector<double> moments = qortest::DenseSolve(a, d);
  // Appends M0 again as M(n-1), so MomentForm can read m[i + 1] on the last interval.
  moments.push_back(moments.front());
  return moments;
}

// Evaluates the cubic through y[i], y[i+1] with moments m[i], m[i+1]. Points beyond the last knot
// use the last interval and points below x[0] use interval 0.
double MomentForm(const std::vector<double> &x, const std::vector<double> &y,
                  const std::vector<double> &m, double v) {
  size_t i = 0;
  while (i + 2 < x.size() && v >= x[i + 1]) ++i;
  const double h = x[i + 1] - x[i];
  const double a = (x[i + 1] - v) / h, b = (v - x[i]) / h;
  return a * y[i] + b * y[i + 1] + h * h * (a * a * a - a) / 6.0 * m[i] +
         h * h * (b * b * b - b) / 6.0 * m[i + 1];
}

TEST_F(CubicSplines, CyclicSplineMatchesThePeriodicSolutionAndWraps) {
  const double pi = std::numbers::pi;
  const int n = 33;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    // 33 knots spread evenly over exactly one period 2*pi, starting at 1.
    x[i] = 1.0 + 2.0 * pi * i / (n - 1);
    y[i] = std::sin(x[i]);
  }
  // Forces bitwise equal end ordinates, because sin at 1 + 2*pi need not round to sin(1); cyclic
  // creation refuses unequal ends.
  y[n - 1] = y[0];
  const int id = Create(x, y, 3, 0.0, 99, 0.0);  // right end and slopes unused
  ASSERT_GE(id, 0);
  const std::vector<double> moments = DensePeriodicMoments(x, y);
  const double period = 2.0 * pi;
  for (double v = x[0]; v < x[n - 1]; v += 0.0731) {
    const double got = Value(id, v);
    EXPECT_NEAR(got, MomentForm(x, y, moments, v), 1e-12) << v;
    // The 1e-5 bound allows for the spline's own interpolation error on a spacing of about 0.196.
    EXPECT_NEAR(got, std::sin(v), 1e-5) << v;
    // A shift by whole periods must wrap back to the same point; the 1e-12 bound allows for
    // rounding in v + 3 * period.
    EXPECT_NEAR(Value(id, v + 3.0 * period), got, 1e-12) << v;
    EXPECT_NEAR(Value(id, v - 2.0 * period), got, 1e-12) << v;
    EXPECT_NEAR(Slope(id, v + 3.0 * period), Slope(id, v), 1e-11) << v;
  }
  // Periodic: slope and value continuous across the seam.
  EXPECT_NEAR(Slope(id, x[0]), Slope(id, std::nextafter(x[n - 1], 0.0)), 1e-9);
}

struct RefusalCase {
  const char *what;
  std::vector<double> x, y;
  int leftEnd, rightEnd;
  const char *message;
};

TEST_F(CubicSplines, BadInputIsRefusedWithItsMessage) {
  const RefusalCase cases[] = {
      {"two points", {0, 1}, {0, 1}, 1, 1,
       "\n\nFor cubic splines there must be at least 3 data points.\n\n"},
      {"repeated x", {1, 2, 2, 3}, {0, 1, 2, 3}, 1, 1,
       "\n\nFor cubic splines the x-values must be strictly monotonic (see items 2 and 3 which "
       "values are 2 and 2).\n\n"},
      {"change of direction", {0, 1, 0.5}, {0, 1, 2}, 1, 1,
       "\n\nFor cubic splines the x-values must be strictly monotonic (see items 2 and 3 which "
       "values are 1 and 0.5).\n\n"},
      {"left end 0", {0, 1, 2}, {0, 1, 2}, 0, 1,
       "\n\nFor cubic splines the left-hand data out of range indicator must be 1, 2 or 3.\n\n"},
      {"left end 4", {0, 1, 2}, {0, 1, 2}, 4, 1,
       "\n\nFor cubic splines the left-hand data out of range indicator must be 1, 2 or 3.\n\n"},
      {"cyclic, unequal ends", {0, 1, 2}, {0, 1, 2}, 3, 1,
       "\n\nFor cyclic cubic splines the first and last y-values must be the same.\n\n"},
      {"cyclic, undefined end", {0, 1, 2}, {NAN, 1, NAN}, 3, 1,
       "\n\nFor cyclic cubic splines the first and last y-values must be the same.\n\n"},
      {"right end 3", {0, 1, 2}, {0, 1, 2}, 2, 3,
       "\n\nFor cubic splines the right-hand data is inconsistent with the left-hand "
       "indicator.\n\n"},
  };
  for (const auto &c : cases) {
    capture.clear();
    // Each refusal returns -1, and the captured error text must match exactly, including the blank
    // lines.
    EXPECT_EQ(Create(c.x, c.y, c.leftEnd, 0.0, c.rightEnd, 0.0), -1) << c.what;
    EXPECT_EQ(capture.err(), c.message) << c.what;
  }
  // Nothing was created: the first good spline is id 0.
  EXPECT_EQ(Natural({0, 1, 2}, {0, 1, 0}), 0);
}

struct FatalCase {
  const char *what;
  int which;  // 0 getspl_, 1 getspd_, 2 getsp2_
  int id;
  const char *message;
};

TEST_F(CubicSplines, InvalidOrFreedIdEndsTheRun) {
  // The three splines get ids 0, 1 and 2; freed is 1. The third one exists only so that id 1 is
  // not the most recent.
  const int kept = Natural({0, 1, 2}, {0, 1, 0});
  const int freed = Natural({0, 1, 2}, {0, 2, 0});
  Natural({0, 1, 2}, {0, 3, 0});
  EXPECT_EQ(freespl_(&freed), 0.0);
  const FatalCase cases[] = {
      {"never created", 0, 7,
       "\n\nCall to getspl with invalid index 7\nNo cubic spline with this index has been "
       "created.\nTerminating program.\n\n"},
      {"negative", 1, -1,
       "\n\nCall to getspd with invalid index -1\nNo cubic spline with this index has been "
       "created.\nTerminating program.\n\n"},
      {"freed", 0, freed,
       "\n\nCall to getspl with invalid index 1\nThis cubic spline has been freed.\n"
       "Terminating program.\n\n"},
      {"freed, second derivative", 2, freed,
       "\n\nCall to getsp2 with invalid index 1\nThis cubic spline has been freed.\n"
       "Terminating program.\n\n"},
  };
  for (const auto &c : cases) {
    capture.clear();
    // GuardStatus runs the lambda; the tests expect 1 back, and qorExitStatus set to 1, when the
    // call ends the run.
    const int status = qor::GuardStatus("test", [&] {
      double x = 0.5;
      int branch = -2;
      if (c.which == 0) getspl_(&c.id, &x);
      if (c.which == 1) getspd_(&c.id, &x);
      if (c.which == 2) getsp2_(&c.id, &x, &branch);
      return 0;
    });
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_EQ(qorExitStatus, 1) << c.what;
    // The run's end may print more (the CPU time) after the message.
    EXPECT_EQ(capture.err().substr(0, std::string(c.message).size()), c.message) << c.what;
  }
  // The fatal calls leave other splines readable.
  EXPECT_DOUBLE_EQ(Value(kept, 1.0), 1.0);
}

TEST_F(CubicSplines, FreeingGivesBackOnlyTheLastId) {
  const int a = Natural({0, 1, 2}, {0, 1, 0});
  const int b = Natural({0, 1, 2}, {0, 2, 0});
  EXPECT_EQ(freespl_(&b), 0.0);
  EXPECT_EQ(capture.err(), "");
  // Freeing the most recent id hands it back, so the next spline reuses b with the new data.
  EXPECT_EQ(Natural({0, 1, 2}, {0, 5, 0}), b);  // the last id comes back
  EXPECT_DOUBLE_EQ(Value(b, 1.0), 5.0);

  // An earlier id stays taken after it is freed.
  EXPECT_EQ(freespl_(&a), 0.0);
  // Id 0 is freed but not reused, and id 1 is held by the replacement, so the next id is 2.
  EXPECT_EQ(Natural({0, 1, 2}, {0, 6, 0}), 2);

  capture.clear();
  // Freeing again is only a warning; the return value is still 0.0.
  EXPECT_EQ(freespl_(&a), 0.0);
  EXPECT_EQ(capture.err(),
            "\n\nWarning.\n\nCall to freespl with index 0\nThis cubic spline has already been "
            "freed.\nNon-fatal error.\n\n");
  capture.clear();
  const int bad = 9;
  EXPECT_EQ(freespl_(&bad), 0.0);
  EXPECT_EQ(capture.err(),
            "\n\nWarning.\n\nCall to freespl with invalid index 9\nNo cubic spline with this "
            "index has been created.\nNon-fatal error.\n\n");
  EXPECT_DOUBLE_EQ(Value(b, 1.0), 5.0);
}

// Runs without the fixture, so the test controls when its harness ends the run.
TEST(CubicSplineStore, EndOfRunReleasesEverySplineAndTheNextRunStartsAtZero) {
  {
    qortest::DiscontinuityHarness run;
    const double x[] = {0, 1, 2}, y[] = {0, 1, 0}, s = 0.0;
    const int n = 3, one = 1;
    // The same variable `one` serves as both end types and both range modes, since every argument
    // goes by address.
    EXPECT_EQ(splinit_(&n, x, y, &one, &s, &one, &s, &one, &one), 0);
    EXPECT_EQ(splinit_(&n, x, y, &one, &s, &one, &s, &one, &one), 1);
    run.endRun();
    qortest::CaptureMessages capture;
    const int id = 0;
    double v = 0.5;
    // After endRun, id 0 counts as never created, not as freed.
    EXPECT_EQ(qor::GuardStatus("test", [&] { return static_cast<int>(getspl_(&id, &v)); }), 1);
    EXPECT_NE(capture.err().find("No cubic spline with this index has been created."),
              std::string::npos);
  }
  qortest::DiscontinuityHarness next;
  const double x[] = {0, 1, 2}, y[] = {0, 4, 0}, s = 0.0;
  const int n = 3, one = 1, id = 0;
  // A new harness starts a new run whose ids begin at 0 again; the value at knot 1 shows the new
  // data is used.
  EXPECT_EQ(splinit_(&n, x, y, &one, &s, &one, &s, &one, &one), 0);
  double v = 1.0;
  EXPECT_DOUBLE_EQ(getspl_(&id, &v), 4.0);
}

TEST_F(CubicSplines, SecondDerivativeHoldsTheCallersBranch) {
  // Natural spline through x^3 at 0, 1, 2: M = (0, 9, 0), so the second
  // derivative is 9x on [0, 1] and 9(2 - x) on [1, 2].
  const int id = Natural({0, 1, 2}, {0, 1, 8});
  int branch = -2;
  // Each step sets the evaluation mode, asks at x and expects the value and the harness's report.
  // In these steps the report is 0 when free or on the first call, 1 when locked, 2 when there is
  // nothing to report and 3 when a crossing is reported.
  const qortest::Step steps[] = {
      {qortest::Eval::FirstCall, 0.5, 4.5, 0, "first call takes the interval"},
      {qortest::Eval::Checking, 0.8, 7.2, 2, "same interval: nothing to report"},
      {qortest::Eval::Checking, 1.5, 13.5, 3, "held interval 0 extended, crossing reported"},
      {qortest::Eval::Locked, 1.5, 13.5, 1, "locked: held, nothing reported"},
      {qortest::Eval::Free, 1.5, 4.5, 0, "free: interval 1 taken"},
      {qortest::Eval::Checking, 2.5, -4.5, 3, "above the data: the last interval continued"},
      {qortest::Eval::Free, 2.5, -4.5, 0, "range mode 0 keeps the end interval's line"},
  };
  qortest::RunSteps(run, steps, [&](double x) { return Second(id, x, branch); });

  // Range mode 1: zero outside the data.
  const int straight = Create({0, 1, 2}, {0, 1, 8}, 1, 0.0, 1, 0.0, 1, 1);
  int held = -2;
  run.free();
  EXPECT_EQ(Second(straight, -0.5, held), 0.0);
  // The held branch follows the interval convention: -1 below the data, n - 1 = 2 above it.
  EXPECT_EQ(held, -1);
  EXPECT_EQ(Second(straight, 3.0, held), 0.0);
  EXPECT_EQ(held, 2);
}

TEST_F(CubicSplines, SecondDerivativeOfACyclicSplineIsRefused) {
  const int id = Create({0, 1, 2, 3}, {0, 1, -1, 0}, 3, 0.0, 1, 0.0);
  ASSERT_GE(id, 0);
  int branch = -2;
  // getsp2_ on a cyclic spline must end the run with its own message.
  const int status = qor::GuardStatus("test", [&] {
    Second(id, 0.5, branch);
    return 0;
  });
  EXPECT_EQ(status, 1);
  const std::string message =
      "\n\nCall to getsp2 for cyclic data.\nThis is not supported.\nTerminating program.\n\n";
  EXPECT_EQ(capture.err().substr(0, message.size()), message);
}

}  // namespace
