/*
 * Tests the kernels beneath the table look-ups. These are the interval searches by scan and by
 * bisection, the walk from a remembered interval, the wrap onto one period for cyclic axes, the
 * strict-monotonicity check, the tridiagonal solver and its cyclic form, and LocateHeld.
 * LocateHeld combines wrapping and searching with the harness's evaluation mode. Stateful kernels
 * take their memory as an in/out argument (a remembered interval or a cycle count). The harness
 * mode decides whether that memory is kept and what is reported. Results are checked against hand
 * tables, a linear scan or a dense solve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "../../support/discontinuity_harness.h"
#include "../dense_reference.h"
#include "tables/spline_services.h"

namespace {

// Named constants so that NaN and infinity can be passed by address to the pointer-taking kernels.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct IntervalCase {
  double v;
  int expected;
};

TEST(IntervalSearch, PointsBelongToTheIntervalStartingAtThem) {
  // The interval convention: -1 below x[0], i for x[i] <= v < x[i+1], n-1 at
  // or above the last abscissa.
  const double x[] = {1.0, 2.0, 3.0};
  const int n = 3;
  // 2.999 stays in interval 1; the last abscissa 3.0 and anything above it fall in interval n - 1
  // = 2.
  const IntervalCase cases[] = {{0.5, -1}, {1.0, 0}, {2.0, 1}, {2.999, 1}, {3.0, 2}, {7.0, 2}};
  for (const auto &c : cases) {
    EXPECT_EQ(getint_(&c.v, x, &n), c.expected) << c.v;
    EXPECT_EQ(getintbin_(&c.v, x, &n), c.expected) << c.v;
  }
}

TEST(IntervalSearch, BisectionAgreesWithALinearScanOnAnUnevenGrid) {
  std::vector<double> x;
  // Spacing grows geometrically from x[0] = -2 to about 78 at x[36]. The sweep from -4 to 90
  // covers both ends.
  for (int i = 0; i < 37; ++i) x.push_back(std::pow(1.13, i) - 3.0);
  const int n = static_cast<int>(x.size());
  for (double v = -4.0; v < 90.0; v += 0.173) {
    int expected = -1;
    for (int i = 0; i < n; ++i)
      if (v >= x[i]) expected = i;
    EXPECT_EQ(getint_(&v, x.data(), &n), expected) << v;
  }
}

TEST(IntervalSearch, UndefinedPointOrEmptyTableStillAnswers) {
  const double x[] = {0.0, 1.0, 2.0};
  const int n = 3;
  const int none = 0;
  // NaN only has to land within -1..n-1; no particular interval is required.
  const int found = getint_(&kNaN, x, &n);
  EXPECT_GE(found, -1);
  EXPECT_LE(found, 2);
  EXPECT_EQ(getint_(&kInf, x, &n), 2);
  const double minusInf = -kInf;
  EXPECT_EQ(getint_(&minusInf, x, &n), -1);
  const double v = 0.5;
  // An empty table (n = 0) answers -1.
  EXPECT_EQ(getint_(&v, x, &none), -1);
}

struct CheckCase {
  const char *what;
  double v;
  // remembered is the interval before the call, interval the one after it, and changed is the
  // return value (1 when the walk moved).
  int remembered;
  int changed;
  int interval;
};

TEST(IntervalSearch, CheckintWalksFromTheRememberedInterval) {
  const double x[] = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
  const int n = 6;
  const CheckCase cases[] = {
      {"none remembered, point below", -1.0, -2, 1, -1},
      {"none remembered, point inside", 2.5, -2, 1, 2},
      {"remembered and still inside", 1.5, 1, 0, 1},
      {"walks up several intervals", 3.5, 0, 1, 3},
      {"walks up past the last abscissa", 9.0, 1, 1, 5},
      {"walks down several intervals", 0.5, 4, 1, 0},
      {"walks down below the first abscissa", -0.1, 3, 1, -1},
      {"from below the table upwards", 4.0, -1, 1, 4},
      {"from the top downwards", 4.99, 5, 1, 4},
      {"too large is clamped, then holds", 7.0, 11, 1, 5},
      {"below the table, held there", -3.0, -1, 0, -1},
      {"at the last abscissa, held there", 5.0, 5, 0, 5},
  };
  for (const auto &c : cases) {
    int k = c.remembered;
    // checkint_ and checkint2_ must agree in both return value and updated interval on every case.
    EXPECT_EQ(checkint_(&c.v, x, &n, &k), c.changed) << c.what;
    EXPECT_EQ(k, c.interval) << c.what;
    int k2 = c.remembered;
    EXPECT_EQ(checkint2_(&c.v, x, &n, &k2), c.changed) << c.what;
    EXPECT_EQ(k2, c.interval) << c.what;
  }
}

struct WrapCase {
  double v;
  double expected;
};

TEST(CyclicWrap, WholePeriodsAreTakenOff) {
  const double x[] = {0.0, 4.0, 10.0};
  const int n = 3;
  // Period is x[2] - x[0] = 10 and results fall in [0, 10): 25 -> 5, -3 -> 7, 123.25 -> 3.25, 10
  // -> 0.
  const WrapCase cases[] = {{10.0, 0.0}, {25.0, 5.0}, {-3.0, 7.0}, {-10.0, 0.0},
                            {0.0, 0.0},  {9.5, 9.5},  {-0.5, 9.5}, {123.25, 3.25}};
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(cyclicx_(&c.v, x, &n), c.expected) << c.v;
}

TEST(CyclicWrap, FarAwayPointsEndInsideThePeriodWithoutLooping) {
  // Counts beyond the int range: the wrap must neither overflow nor walk
  // period by period.
  const double x[] = {-1.0, 9.0};
  const int n = 2;
  for (double v : {3e9 + 0.5, -7.25e12, 1e300, -1e300, 4.5e15}) {
    const double w = cyclicx_(&v, x, &n);
    EXPECT_GE(w, -1.0) << v;
    EXPECT_LT(w, 9.0) << v;
  }
  // From x[0] = -1: v + 1 = 3e10 + 3.5, and its remainder modulo 10 is 3.5, which minus 1 gives
  // 2.5.
  const double v = 3e10 + 2.5;  // exactly representable: 3e9 periods + 2.5
  EXPECT_DOUBLE_EQ(cyclicx_(&v, x, &n), 2.5);
  EXPECT_TRUE(std::isnan(cyclicx_(&kNaN, x, &n)));
  EXPECT_TRUE(std::isnan(cyclicx_(&kInf, x, &n)));
}

TEST(CyclicWrap, ResultStaysBelowTheLastAbscissaWhenRoundingPushesIt) {
  // Just below a whole number of periods: q truncates one short and the
  // remainder rounds up to the period; the result must still lie inside.
  const double x[] = {0.1, 0.7};
  const int n = 2;
  for (int k = 1; k < 2000; ++k) {
    // Period 0.6. The largest double below 0.1 + k*0.6 must wrap into [0.1, 0.7), never onto 0.7
    // itself.
    const double v = std::nextafter(0.1 + k * 0.6, 0.0);
    const double w = cyclicx_(&v, x, &n);
    ASSERT_GE(w, 0.1) << k;
    ASSERT_LT(w, 0.7) << k;
  }
}

TEST(CyclicWrap, HeldCycleCountReportsAChangeInACheckingEvaluation) {
  qortest::DiscontinuityHarness run;
  const double x[] = {0.0, 10.0};
  const int n = 2;
  int cycles = 0;
  run.free();
  double v = 25.0;
  // Free: 25 is two periods plus 5, so the count becomes 2.
  EXPECT_DOUBLE_EQ(cyclicx2_(&v, x, &n, &cycles), 5.0);
  EXPECT_EQ(cycles, 2);
  EXPECT_EQ(run.reported(), 0);

  // Held: the evaluation continues on the piece of the held cycle.
  run.checking(1.0, 2.0);
  v = 31.0;
  // The held count 2 is kept, so 31 maps to 31 - 20 = 11, outside the period, and a change is
  // reported (3).
  EXPECT_DOUBLE_EQ(cyclicx2_(&v, x, &n, &cycles), 11.0);
  EXPECT_EQ(cycles, 2);
  EXPECT_EQ(run.reported(), 3);

  // Locked: held as well, and nothing reported.
  run.locked();
  EXPECT_DOUBLE_EQ(cyclicx2_(&v, x, &n, &cycles), 11.0);
  EXPECT_EQ(run.reported(), 1);

  // Still in the held cycle: nothing to report.
  run.checking(2.0, 3.0);
  v = 29.0;
  // 29 - 20 = 9 lies within the held cycle, so the report is 2.
  EXPECT_DOUBLE_EQ(cyclicx2_(&v, x, &n, &cycles), 9.0);
  EXPECT_EQ(run.reported(), 2);

  // The next free evaluation takes the new count.
  run.free();
  v = 31.0;
  EXPECT_DOUBLE_EQ(cyclicx2_(&v, x, &n, &cycles), 1.0);
  EXPECT_EQ(cycles, 3);

  v = -0.5;
  // Points below x[0] give negative counts: -0.5 = -1 period + 9.5.
  EXPECT_DOUBLE_EQ(cyclicx2_(&v, x, &n, &cycles), 9.5);
  EXPECT_EQ(cycles, -1);
}

struct MonotonicCase {
  std::vector<double> values;
  // 1 when the values are strictly monotonic, else 0; pair is the zero-based index of the first
  // pair that breaks the order.
  int result;
  int increasing;  // checked for monotonic runs only
  int pair;
};

TEST(Monotonicity, FirstBreakOfStrictOrderIsNamed) {
  const MonotonicCase cases[] = {
      {{1, 2, 2, 3}, 0, 0, 1},  {{3, 2, 1}, 1, 0, 0},     {{1, 3, 2}, 0, 0, 1},
      {{5}, 1, 0, 0},           {{}, 1, 0, 0},            {{1, 2, 3, 4}, 1, 1, 0},
      {{4, 3, 3}, 0, 0, 1},     {{2, 2}, 0, 0, 0},        {{0, 1, 2, 1, 0}, 0, 0, 2},
      {{0, kNaN, 2}, 0, 0, 0},  {{0, 1, kNaN}, 0, 0, 1},
  };
  for (const auto &c : cases) {
    int increasing = -7, pair = -7;
    const int got =
        CheckMonotonicity(c.values.data(), static_cast<int>(c.values.size()), &increasing, &pair);
    EXPECT_EQ(got, c.result) << ::testing::PrintToString(c.values);
    EXPECT_EQ(pair, c.pair) << ::testing::PrintToString(c.values);
    if (c.result == 1) {
      EXPECT_EQ(increasing, c.increasing) << ::testing::PrintToString(c.values);
    }
  }
}

TEST(Tridiagonal, ThomasAgreesWithADenseSolve) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> off(-1.0, 1.0), rhs(-10.0, 10.0);
  for (int n : {1, 2, 3, 7, 40}) {
    for (int trial = 0; trial < 5; ++trial) {
      std::vector<double> a(n), b(n), c(n), d(n), u(n, 0.0);
      std::vector<double> dense(static_cast<size_t>(n) * n, 0.0);
      for (int i = 0; i < n; ++i) {
        // a is the sub-diagonal, b the diagonal, c the super-diagonal. 1e300 in the unused corner
        // slots would spoil the result far beyond 1e-12 if it were read.
        a[i] = i > 0 ? off(rng) : 1e300;  // a[0] and c[n-1] must not be read
        c[i] = i + 1 < n ? off(rng) : 1e300;
        // The diagonal is at least 2.5 against off-diagonals of at most 1 each, so the system is
        // diagonally dominant.
        b[i] = 2.5 + std::fabs(off(rng));  // diagonally dominant
        d[i] = rhs(rng);
        dense[i * n + i] = b[i];
        if (i > 0) dense[i * n + i - 1] = a[i];
        if (i + 1 < n) dense[i * n + i + 1] = c[i];
      }
      const std::vector<double> expected = qortest::DenseSolve(dense, d);
      thomas_(&n, a.data(), b.data(), c.data(), d.data(), u.data());
      for (int i = 0; i < n; ++i) EXPECT_NEAR(u[i], expected[i], 1e-12) << n << " " << i;
    }
  }
}

TEST(Tridiagonal, CyclicSweepsAgreeWithADensePeriodicSolve) {
  // The periodic system couples row 0 with u[n-2] (through super[n-2]) and
  // row n-1 with u[1] (through sub[1]), as the cyclic spline's moment system.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> off(0.2, 1.5), rhs(-5.0, 5.0);
  for (int n : {3, 4, 9, 33}) {
    std::vector<double> sub(n), diag(n), super(n), d(n), u(n, 0.0);
    for (int i = 0; i < n; ++i) {
      sub[i] = off(rng);
      super[i] = off(rng);
      // 2(sub + super) + 0.5 keeps each row diagonally dominant, as in a moment system.
      diag[i] = 2.0 * (sub[i] + super[i]) + 0.5;
      d[i] = rhs(rng);
    }
    std::vector<double> dense(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) {
      dense[i * n + i] = diag[i];
      if (i > 0) dense[i * n + i - 1] = sub[i];
      if (i + 1 < n) dense[i * n + i + 1] = super[i];
    }
    // The wrap-around couplings are added on top of the tridiagonal band.
    dense[0 * n + (n - 2)] += super[n - 2];
    dense[(n - 1) * n + 1] += sub[1];
    const std::vector<double> expected = qortest::DenseSolve(dense, d);
    // Rough first estimates of the couplings go in the corner slots.
    std::vector<double> subIn = sub, superIn = super;
    subIn[0] = 0.0;
    superIn[n - 1] = 0.0;
    // Copies of the inputs, to check modthomas leaves all four arrays unchanged.
    const std::vector<double> before[] = {subIn, diag, superIn, d};
    modthomas(&n, subIn.data(), diag.data(), superIn.data(), d.data(), u.data());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(u[i], expected[i], 1e-12) << n << " " << i;
    // The caller's arrays are left as they were.
    EXPECT_EQ(subIn, before[0]);
    EXPECT_EQ(diag, before[1]);
    EXPECT_EQ(superIn, before[2]);
    EXPECT_EQ(d, before[3]);
  }
}

}  // namespace

namespace {

using qortest::Eval;
using qortest::Step;

TEST(HeldInterval, ObjectFlagOneHoldsAndReportsOtherFlagsFollowThePoint) {
  qortest::DiscontinuityHarness run;
  const double x[] = {0.0, 1.0, 2.0, 3.0};
  const int n = 4;
  int remembered = -2;
  // The step value is the interval the evaluation uses.
  const Step held[] = {
      {Eval::FirstCall, 1.5, 1, 0, "first call: bisection, stored"},
      {Eval::Checking, 2.5, 1, 3, "held, crossing reported"},
      {Eval::Locked, 2.5, 1, 1, "locked: held quietly"},
      {Eval::Free, 2.5, 2, 0, "free: stored"},
      {Eval::Checking, 9.0, 2, 3, "held below the top"},
      {Eval::Free, 9.0, 3, 0, "free: above the data"},
  };
  qortest::RunSteps(run, held, [&](double v) {
    // LocateHeld's flag 1 asks for the interval to be held; the non-cyclic axis is passed as
    // false.
    return qor::tables::LocateHeld(v, x, n, false, 1, remembered).interval;
  });
  // The last free step stored interval 3 (n - 1), the one for points above the data.
  EXPECT_EQ(remembered, 3);

  // Flag 0: the point's own interval, nothing reported, memory untouched.
  run.checking();
  EXPECT_EQ(qor::tables::LocateHeld(0.5, x, n, false, 0, remembered).interval, 0);
  EXPECT_EQ(run.reported(), 2);
  EXPECT_EQ(remembered, 3);

  // Nothing remembered (or nonsense): stored without a report.
  for (int start : {-2, -9, 4, 1000}) {
    remembered = start;
    EXPECT_EQ(qor::tables::LocateHeld(2.5, x, n, false, 1, remembered).interval, 2) << start;
    EXPECT_EQ(remembered, 2) << start;
    EXPECT_EQ(run.reported(), 2) << start;
  }
}

TEST(HeldInterval, CyclicAxisIsWrappedFirst) {
  qortest::DiscontinuityHarness run;
  const double x[] = {0.0, 1.0, 2.0};
  int remembered = -2;
  run.free();
  // With cyclic true, 5.5 wraps onto the period [0, 2) as 1.5 before the search.
  const qor::tables::HeldPoint p = qor::tables::LocateHeld(5.5, x, 3, true, 1, remembered);
  EXPECT_DOUBLE_EQ(p.at, 1.5);
  EXPECT_EQ(p.interval, 1);
  run.checking();
  const qor::tables::HeldPoint q =
      qor::tables::LocateHeld(-0.5, x, 3, true, 1, remembered, /*locateAfresh=*/true);
  EXPECT_DOUBLE_EQ(q.at, 1.5);
  EXPECT_EQ(q.interval, 1);
  EXPECT_EQ(run.reported(), 2);
}

}  // namespace
