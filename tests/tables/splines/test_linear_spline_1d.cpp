#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "tables/spline_services.h"

namespace {

using qortest::Eval;
using qortest::Step;

struct LinearSplines : ::testing::Test {
  qortest::DiscontinuityHarness run;
  qortest::CaptureMessages capture;

  void SetUp() override { run.free(); }

  static int Create(const std::vector<double> &x, const std::vector<double> &y, int left = 2,
                    int right = 2) {
    const int n = static_cast<int>(x.size());
    return lsplinit_(&n, x.data(), y.data(), &left, &right);
  }
  static double Value(int id, double x, int hold = 1) { return getlspl_(&id, &x, &hold); }
  static double Slope(int id, double x, int hold = 1) { return getlspd_(&id, &x, &hold); }
  static double Integral(int id, double x, int hold = 1) { return getlspi_(&id, &x, &hold); }
  static double InverseIntegral(int id, double x) { return intinvbm_(&id, &x); }
};

TEST_F(LinearSplines, HeldSegmentIsExtendedAndTheCrossingReported) {
  const int id = Create({0, 1, 2}, {0, 1, 4});
  const Step steps[] = {
      {Eval::FirstCall, 0.5, 0.5, 0, "first call locates by bisection"},
      {Eval::Free, 0.5, 0.5, 0, "free, segment 0"},
      {Eval::Checking, 0.9, 0.9, 2, "same segment: nothing to report"},
      {Eval::Checking, 1.5, 1.5, 3, "segment 0's line extended, crossing reported"},
      {Eval::Locked, 1.5, 1.5, 1, "locked: still held, nothing reported"},
      {Eval::Checking, 1.5, 1.5, 3, "reported on every held call"},
      {Eval::Free, 1.5, 2.5, 0, "the next free evaluation switches"},
      {Eval::Checking, 0.5, -0.5, 3, "held segment 1 extended backwards"},
      {Eval::Free, 3.0, 4.0, 0, "mode 2 holds the last value"},
      {Eval::Checking, 2.5, 4.0, 2, "still above the last point"},
      {Eval::Checking, 1.9, 4.0, 3, "held above the data: the end value"},
  };
  qortest::RunSteps(run, steps, [&](double x) { return Value(id, x); });
}

TEST_F(LinearSplines, HoldFlagZeroSwitchesFreelyButStillRemembers) {
  // Without holding nothing is reported, yet the remembered segment follows
  // every free choice, so a later holding call holds the latest one.
  const int id = Create({0, 1, 2}, {0, 1, 4});
  run.free();
  EXPECT_DOUBLE_EQ(Value(id, 0.5), 0.5);
  run.checking();
  EXPECT_DOUBLE_EQ(Value(id, 1.5, 0), 2.5);
  EXPECT_EQ(run.reported(), 2);
  EXPECT_DOUBLE_EQ(Value(id, 1.5, 1), 2.5);
  EXPECT_EQ(run.reported(), 2);
  EXPECT_DOUBLE_EQ(Value(id, 0.5, 1), -0.5);
  EXPECT_EQ(run.reported(), 3);
}

TEST_F(LinearSplines, SlopeAndValueKeepTheirOwnSegments) {
  const int id = Create({0, 1, 2}, {0, 1, 4});
  run.free();
  EXPECT_DOUBLE_EQ(Value(id, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(Slope(id, 1.5), 3.0);
  run.checking();
  // The value holds segment 0, the slope segment 1: each its own memory.
  EXPECT_DOUBLE_EQ(Value(id, 1.2), 1.2);
  EXPECT_DOUBLE_EQ(Slope(id, 1.2), 3.0);
  EXPECT_EQ(run.reported(), 3);
  // A caller's own memory is independent of the spline's.
  int mine = -2;
  int hold = 1;
  double x = 1.2;
  EXPECT_DOUBLE_EQ(getlspla_(&id, &x, &hold, &mine), 1.6);  // nothing held yet: segment 1
  EXPECT_EQ(mine, 1);
  x = 0.5;
  EXPECT_DOUBLE_EQ(getlspda_(&id, &x, &hold, &mine), 3.0);
  EXPECT_EQ(mine, 1);
  mine = 57;  // names no segment: located afresh, nothing read beyond the data
  EXPECT_DOUBLE_EQ(getlspla_(&id, &x, &hold, &mine), 0.5);
  EXPECT_EQ(mine, 0);
}

struct DropCase {
  const char *what;
  std::vector<double> x, y;
  double from, to;  // a held move across the middle abscissae
  int report;       // 2 when no break point remains between them
};

TEST_F(LinearSplines, RedundantPointsAreDroppedSoTheyAreNoBreakPoints) {
  const DropCase cases[] = {
      {"four equal ordinates collapse", {0, 1, 2, 3}, {5, 5, 5, 5}, 0.5, 2.5, 2},
      {"exactly collinear middle point", {0, 1, 2}, {0, 1, 2}, 0.5, 1.5, 2},
      {"collinear run, decreasing x", {4, 3, 2, 1}, {8, 6, 4, 2}, 1.5, 3.5, 2},
      {"equal to one neighbour only", {0, 1, 2}, {1, 1, 3}, 0.5, 1.5, 3},
      {"not exactly collinear", {0, 1, 2}, {0, 1, 2.0000001}, 0.5, 1.5, 3},
      {"ends of a flat run stay", {0, 1, 2, 3}, {0, 5, 5, 0}, 0.5, 1.5, 3},
  };
  for (const auto &c : cases) {
    const int id = Create(c.x, c.y);
    run.free();
    const double before = Value(id, c.from);
    run.checking();
    const double held = Value(id, c.to);
    EXPECT_EQ(run.reported(), c.report) << c.what;
    run.free();
    const double after = Value(id, c.to);
    if (c.report == 2) {
      EXPECT_DOUBLE_EQ(held, after) << c.what;
    }
    // Dropping never changes the curve: compare with the data itself.
    for (size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_DOUBLE_EQ(Value(id, c.x[i], 0), c.y[i]) << c.what << " at " << c.x[i];
    }
    (void)before;
  }
}

struct EndCase {
  int left, right;
  double x;
  double value, slope;
};

TEST_F(LinearSplines, EndModesExtendOrHold) {
  // Data (1, 2), (3, 6), (4, 0): first segment slope 2, last -6.
  const EndCase cases[] = {
      {1, 1, 0.0, 0.0, 2.0},  {1, 1, 5.0, -6.0, -6.0}, {2, 2, 0.0, 2.0, 0.0},
      {2, 2, 5.0, 0.0, 0.0},  {1, 3, 5.0, 0.0, 0.0},   {2, 1, 4.0, 0.0, -6.0},
      {2, 2, 4.0, 0.0, 0.0},  {1, 2, 1.0, 2.0, 2.0},   {2, 2, 3.5, 3.0, -6.0},
  };
  for (const auto &c : cases) {
    const int id = Create({1, 3, 4}, {2, 6, 0}, c.left, c.right);
    EXPECT_DOUBLE_EQ(Value(id, c.x, 0), c.value) << c.left << c.right << " at " << c.x;
    EXPECT_DOUBLE_EQ(Slope(id, c.x, 0), c.slope) << c.left << c.right << " at " << c.x;
  }
}

TEST_F(LinearSplines, CyclicSplineRepeatsWithItsPeriod) {
  const int id = Create({0, 1, 2, 3, 4}, {0, 2, 1, 3, 0}, 3, 1);
  for (double x = 0.0; x < 4.0; x += 0.37) {
    const double v = Value(id, x, 0);
    for (int k : {-3, -1, 1, 2, 50}) {
      EXPECT_NEAR(Value(id, x + 4.0 * k, 0), v, 1e-12) << x << " " << k;
      EXPECT_NEAR(Slope(id, x + 4.0 * k, 0), Slope(id, x, 0), 1e-12) << x << " " << k;
    }
  }
  EXPECT_DOUBLE_EQ(Value(id, 4.0, 0), 0.0);  // the last point wraps to the first
}

TEST_F(LinearSplines, HeldCyclicSegmentFollowsTheArgumentAcrossTheSeam) {
  // Five points over the period 4; segment 0 rises with slope 2, segment 3
  // (the last) falls with slope -3 from 3 to 0.
  const int id = Create({0, 1, 2, 3, 4}, {0, 2, 1, 3, 0}, 3, 3);
  const Step steps[] = {
      {Eval::Free, 0.5, 1.0, 0, "segment 0"},
      {Eval::Checking, -0.2, -0.4, 3, "seam crossed backwards: segment 0's line before its start"},
      {Eval::Checking, 2.5, 5.0, 3, "a jump of two segments asks for a smaller step", NAN, 1},
      {Eval::Checking, 1.2, 2.4, 3, "to the next segment: line extended"},
      {Eval::Free, 3.5, 1.5, 0, "last segment"},
      {Eval::Checking, 4.3, -0.9, 3, "seam crossed forwards: last segment's line beyond its end"},
      {Eval::Checking, 2.9, 3.3, 3, "to the segment before: line extended"},
      {Eval::Checking, 5.5, 7.5, 3, "a jump across the seam asks for a smaller step", NAN, 1},
      {Eval::Checking, 3.2, 2.4, 2, "back in the held segment"},
  };
  qortest::RunSteps(run, steps, [&](double x) { return Value(id, x); });
}

TEST_F(LinearSplines, SplineOfTimeDeclaresItsBreakPointAsATimeEvent) {
  const int id = Create({0, 1, 2}, {0, 1, 4});
  const int on = 1;
  lsplxtime_(&id, &on);
  const Step steps[] = {
      {Eval::Free, 0.5, 0.5, 0, "segment 0"},
      {Eval::Checking, 1.2, 1.2, 6, "break point passed: time event at it", 1.0, 0, 0.5, 1.2},
      {Eval::Checking, 0.9, 0.9, 2, "not yet at the break point", NAN, 0, 0.5, 0.9},
      {Eval::Free, 1.2, 1.6, 0, "after the event: segment 1"},
      {Eval::Checking, 0.8, 0.4, 2, "moving back: the event lies before the last step", NAN, 0,
       1.2, 0.8},
  };
  qortest::RunSteps(run, steps, [&](double x) { return Value(id, x); });

  // Unmarked, the same crossing is a located condition.
  const int off = 0;
  lsplxtime_(&id, &off);
  run.free();
  Value(id, 0.5);
  run.checking(0.5, 1.2);
  EXPECT_DOUBLE_EQ(Value(id, 1.2), 1.2);
  EXPECT_EQ(run.reported(), 3);
}

TEST_F(LinearSplines, CyclicOrUnknownSplineIsNeverMadeASplineOfTime) {
  const int cyclic = Create({0, 1, 2}, {0, 1, 0}, 3, 2);
  const int on = 1, missing = 42, negative = -1;
  lsplxtime_(&cyclic, &on);
  lsplxtime_(&missing, &on);
  lsplxtime_(&negative, &on);
  EXPECT_EQ(capture.err(), "");
  run.free();
  Value(cyclic, 0.5);
  run.checking(0.5, 1.5);
  Value(cyclic, 1.5);
  EXPECT_EQ(run.reported(), 3);
}

// The integral from 0 of a piecewise-linear function, by trapezoids over
// its break points (exact).
double ExactIntegral(int id, double to) {
  // Sample densely enough that every break point of the test data is a node.
  const double step = 0.125;
  const double lo = std::min(0.0, to), hi = std::max(0.0, to);
  double sum = 0.0;
  double a = lo;
  while (a < hi) {
    const double b = std::min(hi, std::floor(a / step + 1e-9) * step + step);
    sum += (LinearSplines::Value(id, a, 0) + LinearSplines::Value(id, b, 0)) / 2.0 * (b - a);
    a = b;
  }
  return to >= 0.0 ? sum : -sum;
}

struct IntegralCase {
  const char *what;
  std::vector<double> x, y;
  int left, right;
};

TEST_F(LinearSplines, IntegralFromZeroMatchesTheExactAreaWhereverZeroLies) {
  const IntegralCase cases[] = {
      {"zero below the data, extended", {0.5, 1.5, 3.0}, {1, 3, -1}, 1, 1},
      {"zero below the data, held", {0.5, 1.5, 3.0}, {1, 3, -1}, 2, 2},
      {"zero in the first segment", {-1, 1, 3}, {1, 3, -1}, 1, 2},
      {"zero in a middle segment", {-3, -1.5, -0.25, 2}, {1, 3, 0.5, 2}, 2, 1},
      {"zero above the data, extended", {-4, -2.5, -1}, {2, -1, 1}, 1, 1},
      {"zero above the data, held", {-4, -2.5, -1}, {2, -1, 1}, 2, 2},
      {"decreasing data", {3, 1, -1}, {-1, 3, 1}, 2, 1},
  };
  for (const auto &c : cases) {
    const int id = Create(c.x, c.y, c.left, c.right);
    for (double x = -5.0; x <= 5.0; x += 0.625) {
      EXPECT_NEAR(Integral(id, x, 0), ExactIntegral(id, x), 1e-12) << c.what << " at " << x;
    }
  }
}

TEST_F(LinearSplines, HeldIntegralIsTheAntiderivativeOfTheHeldLine) {
  // Data (0, 0), (1, 1), (2, 4). Free at 1.5 the area is 0.5 + 0.875; held on
  // segment 0 it is the area under y = x, so that the held integral's slope
  // is the held value.
  const int id = Create({0, 1, 2}, {0, 1, 4});
  const Step steps[] = {
      {Eval::Free, 0.5, 0.125, 0, "segment 0"},
      {Eval::Checking, 1.5, 1.125, 3, "segment 0 held: area under its line"},
      {Eval::Free, 1.5, 1.375, 0, "segment 1"},
  };
  qortest::RunSteps(run, steps, [&](double x) { return Integral(id, x); });
}

struct InverseCase {
  double x;
  double expected;
  const char *source;
};

TEST_F(LinearSplines, IntegralOfTheReciprocal) {
  // y = 2 on [0, 1], then y = 2 + (x - 1) up to (3, 4):
  // integral of 1/y from 0 is x/2, then 1/2 + ln(y/2); beyond the ends the
  // end ordinates hold.
  const int id = Create({0, 1, 3}, {2, 2, 4});
  const InverseCase cases[] = {
      {-1.0, -0.5, "below: (x - x0)/y0"},
      {0.0, 0.0, "zero at the first point"},
      {0.5, 0.25, "flat segment: x/2"},
      {2.0, 0.5 + std::log(1.5), "rising segment: 1/2 + ln(y/2)"},
      {3.0, 0.5 + std::log(2.0), "at the last point"},
      {5.0, 0.5 + std::log(2.0) + 0.5, "above: plus (x - 3)/4"},
  };
  for (const auto &c : cases) EXPECT_NEAR(InverseIntegral(id, c.x), c.expected, 1e-14) << c.source;

  const int single = Create({1}, {2});
  const int status = qor::GuardStatus("test", [&] { return int(InverseIntegral(single, 1.0)); });
  EXPECT_EQ(status, 1);
  const std::string message =
      "\n\nCall to intinvbm with invalid index 1\nThis linear spline has only one data point.\n"
      "The function intinvbm does not support linear splines\nwith 1 data point.\n"
      "Terminating program.\n\n";
  EXPECT_EQ(capture.err().substr(0, message.size()), message);
}

TEST_F(LinearSplines, SinglePointIsAConstantWithoutBreakPoints) {
  for (int mode : {1, 2, 3, 0, 17}) {
    const int id = Create({2.0}, {7.0}, mode, mode);
    ASSERT_GE(id, 0) << mode;
    run.free();
    EXPECT_EQ(Value(id, -1e9), 7.0);
    run.checking();
    EXPECT_EQ(Value(id, 1e9), 7.0);
    EXPECT_EQ(Slope(id, 3.0), 0.0);
    EXPECT_EQ(Integral(id, 3.0), 21.0);  // y(0) x, measured from 0 like the others
    EXPECT_EQ(run.reported(), 2) << mode;
    EXPECT_EQ(run.panicRequested(), 0) << mode;
  }
}

struct RefusalCase {
  const char *what;
  std::vector<double> x, y;
  int left, right;
  const char *message;
};

TEST_F(LinearSplines, BadInputIsRefusedWithItsMessage) {
  const RefusalCase cases[] = {
      {"no points", {}, {}, 1, 1,
       "\n\nFor linear splines there must be at least 1 data points.\n\n"},
      {"repeated x", {0, 1, 1}, {0, 1, 2}, 1, 1,
       "\n\nFor linear splines the x-values must be strictly monotonic (see items 2 and 3 which "
       "values are 1 and 1).\n\n"},
      {"undefined x", {0, NAN, 2}, {0, 1, 2}, 1, 1,
       "\n\nFor linear splines the x-values must be strictly monotonic (see items 1 and 2 which "
       "values are 0 and nan).\n\n"},
      {"left mode 4", {0, 1}, {0, 1}, 4, 1,
       "\n\nFor linear splines the left-hand data out of range indicator must be 1, 2 or 3.\n\n"},
      {"right mode 0", {0, 1}, {0, 1}, 1, 0,
       "\n\nFor linear splines the right-hand data out of range indicator must be 1, 2 or "
       "3.\n\n"},
      {"cyclic, unequal ends", {0, 1, 2}, {0, 1, 2}, 3, 1,
       "\n\nFor cyclic linear splines the first and last y-values must be the same.\n\n"
       "Terminating program\n"},
  };
  for (const auto &c : cases) {
    capture.clear();
    EXPECT_EQ(Create(c.x, c.y, c.left, c.right), -1) << c.what;
    EXPECT_EQ(capture.err(), c.message) << c.what;
  }
  // The run goes on: the next spline is the first.
  EXPECT_EQ(Create({0, 1}, {0, 1}), 0);
}

struct FatalCase {
  const char *what;
  int which;  // 0 value, 1 slope, 2 integral, 3 own-interval value
  int id;
  const char *message;
};

TEST_F(LinearSplines, InvalidOrFreedIdEndsTheRun) {
  Create({0, 1}, {0, 1});
  const int freed = Create({0, 1}, {0, 2});
  Create({0, 1}, {0, 3});
  EXPECT_EQ(freelsp_(&freed), 0.0);
  const FatalCase cases[] = {
      {"never created", 0, 3,
       "\n\nCall to linear spline function with invalid index 3\nNo linear spline with this "
       "index has been created.\nTerminating program.\n\n"},
      {"negative", 2, -4,
       "\n\nCall to linear spline function with invalid index -4\nNo linear spline with this "
       "index has been created.\nTerminating program.\n\n"},
      {"freed", 1, freed,
       "\n\nCall to linear spline function with invalid index 1\nThis linear spline has been "
       "freed.\nTerminating program.\n\n"},
      {"freed, own interval", 3, freed,
       "\n\nCall to linear spline function with invalid index 1\nThis linear spline has been "
       "freed.\nTerminating program.\n\n"},
  };
  for (const auto &c : cases) {
    capture.clear();
    const int status = qor::GuardStatus("test", [&] {
      const double x = 0.5;
      const int hold = 1;
      int interval = -2;
      if (c.which == 0) getlspl_(&c.id, &x, &hold);
      if (c.which == 1) getlspd_(&c.id, &x, &hold);
      if (c.which == 2) getlspi_(&c.id, &x, &hold);
      if (c.which == 3) getlspla_(&c.id, &x, &hold, &interval);
      return 0;
    });
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_EQ(capture.err().substr(0, std::string(c.message).size()), c.message) << c.what;
  }
}

TEST_F(LinearSplines, FreeingGivesBackOnlyTheLastId) {
  const int a = Create({0, 1}, {0, 1});
  const int b = Create({0, 1}, {0, 2});
  EXPECT_EQ(freelsp_(&b), 0.0);
  EXPECT_EQ(Create({0, 1}, {0, 5}), b);
  EXPECT_DOUBLE_EQ(Value(b, 1.0), 5.0);
  EXPECT_EQ(freelsp_(&a), 0.0);
  EXPECT_EQ(Create({0, 1}, {0, 6}), 2);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(freelsp_(&a), 0.0);
  EXPECT_EQ(capture.err(),
            "\n\nWarning.\n\nCall to freelsp with index 0\nThis linear spline has already been "
            "freed.\nNon-fatal error.\n\n");
  capture.clear();
  const int bad = 3;
  EXPECT_EQ(freelsp_(&bad), 0.0);
  EXPECT_EQ(capture.err(),
            "\n\nWarning.\n\nCall to freelsp with invalid index 3\nNo linear spline with this "
            "index has been created.\nNon-fatal error.\n\n");
}

TEST(LinearSplineStore, EndOfRunReleasesEverySplineAndTheNextRunStartsAtZero) {
  const double x[] = {0, 1}, y[] = {0, 1};
  const int n = 2, mode = 2, hold = 0;
  {
    qortest::DiscontinuityHarness run;
    EXPECT_EQ(lsplinit_(&n, x, y, &mode, &mode), 0);
    EXPECT_EQ(lsplinit_(&n, x, y, &mode, &mode), 1);
  }
  qortest::DiscontinuityHarness next;
  next.free();
  EXPECT_EQ(lsplinit_(&n, x, y, &mode, &mode), 0);
  const int id = 1;
  const double at = 0.5;
  qortest::CaptureMessages capture;
  EXPECT_EQ(qor::GuardStatus("test", [&] { return int(getlspl_(&id, &at, &hold)); }), 1);
}

}  // namespace
