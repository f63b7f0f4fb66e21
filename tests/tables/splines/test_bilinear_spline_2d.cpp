// 2-D bilinear splines: values and slopes inside and beyond the grid, side
// modes, cyclic axes, held intervals, refusals, grid edits and slope tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "tables/splines/bilinear_spline_2d.h"
#include "tables/spline_services.h"

namespace {

using qortest::Eval;
using qortest::Step;

// Not-a-number and infinity, placed into one grid value or axis point by the refusal cases to
// check that the creator rejects them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A grid in the creator's form: z(x1[i], x2[j]) at z[i + nx j].
struct Grid {
  // Axis points in the order given (ascending or descending), and the values laid out with x1
  // fastest, so z has x1.size() times x2.size() entries.
  std::vector<double> x1, x2, z;
  // Side modes handed to the creator for each end of each axis. In the tests, 1 extrapolates the
  // end cell, 2 holds the end value, and 3 makes an axis cyclic when set on its low side. The
  // default of 2 means points beyond the grid are held.
  int x1Low = 2, x1High = 2, x2Low = 2, x2High = 2;
};

// Passes the sizes and the data pointers to lsplini2_ and returns its id. The tests expect 0 for
// the first spline after the harness frees the run, and -1 for a refused grid.
int Create(const Grid &g) {
  const int nx = static_cast<int>(g.x1.size());
  const int ny = static_cast<int>(g.x2.size());
  return lsplini2_(&nx, &ny, g.x1.data(), g.x2.data(), g.z.data(), &g.x1Low, &g.x1High, &g.x2Low,
                   &g.x2High);
}

// The flag is forwarded as given. In these tests 1 lets a held cell be reused across calls, and 0
// evaluates the cell the point lies in.
double Value(int id, double x1, double x2, int flag = 1) { return getlspl2_(&id, &x1, &x2, &flag); }
double SlopeX1(int id, double x1, double x2, int flag = 1) {
  return getlspdx_(&id, &x1, &x2, &flag);
}
double SlopeX2(int id, double x1, double x2, int flag = 1) {
  return getlspdy_(&id, &x1, &x2, &flag);
}

// Samples f on the axes, x1 fastest.
template <class F>
Grid Sampled(std::vector<double> x1, std::vector<double> x2, F f) {
  // Walks x2 in the outer loop so that z matches Grid's z[i + nx j] layout.
  Grid g{std::move(x1), std::move(x2), {}};
  for (double b : g.x2) {
    for (double a : g.x1) g.z.push_back(f(a, b));
  }
  return g;
}

// z(0,0) = 0, z(1,0) = 1, z(0,1) = 2, z(1,1) = 3: z = x1 + 2 x2 inside.
Grid UnitSquare() { return {{0, 1}, {0, 1}, {0, 1, 2, 3}}; }

// Reverses the chosen axes and moves each value with its point, so the grid describes the same
// surface. For example, UnitSquare reversed in x1 gives x1 = (1, 0) and z = {1, 0, 3, 2}.
Grid Reversed(Grid g, bool x1, bool x2) {
  const size_t nx = g.x1.size();
  const size_t ny = g.x2.size();
  std::vector<double> z(g.z.size());
  for (size_t j = 0; j < ny; ++j) {
    for (size_t i = 0; i < nx; ++i) {
      z[(x1 ? nx - 1 - i : i) + nx * (x2 ? ny - 1 - j : j)] = g.z[i + nx * j];
    }
  }
  g.z = z;
  if (x1) std::reverse(g.x1.begin(), g.x1.end());
  if (x2) std::reverse(g.x2.begin(), g.x2.end());
  return g;
}

// SetUp frees the run so each test starts with no held cell, and values come from the cell the
// point lies in.
struct BilinearSplines : ::testing::Test {
  qortest::DiscontinuityHarness run;
  qortest::CaptureMessages capture;
  void SetUp() override { run.free(); }
};

// One row of the unit-square table. x1High is the side mode to use, and value and slopeX1 are the
// expected results at (x1, x2).
struct UnitCase {
  const char *what;
  int x1High;
  double x1, x2, value, slopeX1;
};

TEST_F(BilinearSplines, UnitSquareInsideAndBeyondTheHighX1SideInEveryAxisOrder) {
  const UnitCase cases[] = {
      {"centre", 2, 0.5, 0.5, 1.5, 1.0},
      {"corner grid point", 2, 1.0, 1.0, 3.0, 0.0},  // x1 = 1 lies above: held
      {"beyond x1 = 1, mode 1 extrapolates", 1, 2.0, 0.5, 3.0, 1.0},
      {"beyond x1 = 1, mode 2 holds", 2, 2.0, 0.5, 2.0, 0.0},
      {"beyond x1 = 1, mode 3 of a non-cyclic axis holds", 3, 2.0, 0.5, 2.0, 0.0},
  };
  // Each case is run in all four input orders of the axes. The expected numbers do not change,
  // because the spline is expected to store its grid in one order whatever order it is given.
  for (bool r1 : {false, true}) {
    for (bool r2 : {false, true}) {
      for (const UnitCase &c : cases) {
        Grid g = Reversed(UnitSquare(), r1, r2);
        g.x1High = c.x1High;
        const int id = Create(g);
        ASSERT_GE(id, 0) << capture.err();
        const std::string where =
            std::string(c.what) + (r1 ? " x1 reversed" : "") + (r2 ? " x2 reversed" : "");
        EXPECT_DOUBLE_EQ(Value(id, c.x1, c.x2), c.value) << where;
        EXPECT_DOUBLE_EQ(SlopeX1(id, c.x1, c.x2), c.slopeX1) << where;
        // The x2-slope at the centre is 2 in every case, since z = x1 + 2 x2 inside the square.
        EXPECT_DOUBLE_EQ(SlopeX2(id, 0.5, 0.5), 2.0) << where;
      }
    }
  }
  EXPECT_EQ(capture.err(), "");
}

// A bilinear function is reproduced exactly by every cell and by the
// extrapolation of the end cells.
double F(double a, double b) { return 1 + 2 * a + 3 * b + 4 * a * b; }

// F is bilinear, so mode 1 on all four sides should reproduce it to rounding, both inside and
// beyond the grid. Reversed(g, r1, !r1) reverses exactly one axis on each pass.
TEST_F(BilinearSplines, BilinearFunctionIsReproducedInsideAndExtrapolatedOutside) {
  Grid g = Sampled({-1, 0, 0.5, 2}, {0, 1, 1.25}, F);
  g.x1Low = g.x1High = g.x2Low = g.x2High = 1;
  // The points include two grid points, (-1, 0) and (0.5, 1), points beyond each single side, and
  // two beyond opposite corners.
  const double points[][2] = {{0.25, 0.5}, {1.9, 1.1}, {-1, 0},  {0.5, 1}, {3, 0.5},
                              {-2, 0.5},   {0.1, -1},  {0.1, 2}, {-3, -2}, {4, 3}};
  for (bool r1 : {false, true}) {
    const int id = Create(Reversed(g, r1, !r1));
    for (const auto &p : points) {
      const std::string at = "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ")";
      EXPECT_NEAR(Value(id, p[0], p[1]), F(p[0], p[1]), 1e-12) << at;
      EXPECT_NEAR(SlopeX1(id, p[0], p[1]), 2 + 4 * p[1], 1e-12) << at;
      EXPECT_NEAR(SlopeX2(id, p[0], p[1]), 3 + 4 * p[0], 1e-12) << at;
    }
  }
}

struct CornerCase {
  const char *what;
  int x1High, x2High;
  double value, slopeX1, slopeX2;
};

// The point (3, 2) lies beyond both high sides. Each mode pair decides which line or point of the
// end cell supplies the value. A held axis contributes slope 0, and an extrapolated axis
// contributes the end cell's slope at the coordinate used.
TEST_F(BilinearSplines, CornerRegionFollowsBothSides) {
  // Beyond the corner (2, 1.25) of the grid of F, at (3, 2).
  const CornerCase cases[] = {
      {"both hold: the corner grid value", 2, 2, F(2, 1.25), 0.0, 0.0},
      {"both extrapolate: the corner cell's bilinear", 1, 1, F(3, 2), 2 + 4 * 2.0, 3 + 4 * 3.0},
      {"x1 holds, x2 extrapolates along the x1 end line", 2, 1, F(2, 2), 0.0, 3 + 4 * 2.0},
      {"x1 extrapolates along the x2 end line", 1, 2, F(3, 1.25), 2 + 4 * 1.25, 0.0},
      {"mode 3 sides of non-cyclic axes hold", 3, 3, F(2, 1.25), 0.0, 0.0},
  };
  for (const CornerCase &c : cases) {
    Grid g = Sampled({-1, 0, 0.5, 2}, {0, 1, 1.25}, F);
    g.x1High = c.x1High;
    g.x2High = c.x2High;
    const int id = Create(g);
    EXPECT_NEAR(Value(id, 3, 2), c.value, 1e-12) << c.what;
    EXPECT_NEAR(SlopeX1(id, 3, 2), c.slopeX1, 1e-12) << c.what;
    EXPECT_NEAR(SlopeX2(id, 3, 2), c.slopeX2, 1e-12) << c.what;
  }
}

// Cyclic in x1 with period 1: the first and last x1 columns agree.
Grid CyclicInX1() {
  // Rows by x2: at x2 = 0 the line is 0, 2, 0, and at x2 = 1 it is 10, 14, 10. Worked values: at
  // (0.25, 0.5) the mean of 1 and 12 is 6.5, and the x1-slope on [0.5, 1] is the mean of -4 and
  // -8, which is -6.
  Grid g{{0, 0.5, 1}, {0, 1}, {0, 2, 0, 10, 14, 10}};
  g.x1Low = 3;
  return g;
}

TEST_F(BilinearSplines, CyclicAxisWrapsIntoItsPeriod) {
  const int id = Create(CyclicInX1());
  ASSERT_EQ(id, 0) << capture.err();
  // The shifts include whole periods in both directions, so wrapping must also handle negative
  // coordinates.
  for (double shift : {0.0, 1.0, 3.0, -1.0, -4.0}) {
    EXPECT_NEAR(Value(id, 0.25 + shift, 0.5), Value(id, 0.25, 0.5), 1e-12) << shift;
    EXPECT_NEAR(SlopeX1(id, 0.75 + shift, 0.5), -6.0, 1e-12) << shift;
  }
  EXPECT_DOUBLE_EQ(Value(id, 0.25, 0.5), 6.5);  // (1 + 12) / 2
  EXPECT_DOUBLE_EQ(Value(id, 1.0, 0.5), 5.0);   // the seam: the first column

  Grid g = CyclicInX1();
  g.x1Low = 2;
  // The x2 ends differ (0 against 10 at x1 = 0), so making x2 cyclic must be refused.
  g.x2Low = 3;  // columns agree in x1 only: refused in x2
  EXPECT_EQ(Create(g), -1);
}

// z = (1 + tent(x1)) h(x2) on x1 = x2 = (0, 1, 2), tent = (0, 1, 0) and
// h = (0, 1, 3): a kink along each axis, so a held cell extended differs from
// the cell the point lies in.
Grid Kinked() {
  // Grid values by x1 = 0, 1, 2 are h, 2h and h, with h = 0, 1, 3 by x2. The cells on either side
  // of x1 = 1 therefore have x1-slopes of opposite sign.
  const auto tent = [](double a) { return a <= 1 ? a : 2 - a; };
  const auto h = [](double b) { return b <= 1 ? b : 2 * b - 1; };
  return Sampled({0, 1, 2}, {0, 1, 2}, [&](double a, double b) { return (1 + tent(a)) * h(b); });
}

TEST_F(BilinearSplines, HeldCellIsExtendedAndEachAxisCrossingReported) {
  const int id = Create(Kinked());
  const Step steps[] = {
      {Eval::FirstCall, 0.5, 1.5 * 0.5, 0, "first call: cell (0, 0)"},
      {Eval::Checking, 0.9, 1.9 * 0.5, 2, "same cell"},
      {Eval::Checking, 1.5, 2.5 * 0.5, 3, "cell (0, 0) extended (its own cell gives 0.75)"},
      {Eval::Locked, 2.5, 3.5 * 0.5, 1, "beyond the grid, still the held cell"},
      {Eval::Free, 2.5, 1.0 * 0.5, 0, "free: above x1 = 2, the end line held"},
      {Eval::Checking, 1.5, 1.0 * 0.5, 3, "the held end line"},
  };
  // Each step sets the run's mode and evaluates at x2 = 0.5. At x1 = 1.5 the held cell [0, 1]
  // extended gives (1 + 1.5) x 0.5 = 1.25, where the point's own cell gives 0.75.
  qortest::RunSteps(run, steps, [&](double x1) { return Value(id, x1, 0.5); });
  // Flag 0: the located cell, nothing reported.
  run.checking();
  // At (1.5, 1.5) the located cell (1, 1) gives tent 0.5 and h 2, so (1 + 0.5) x 2 = 3.
  EXPECT_DOUBLE_EQ(Value(id, 1.5, 1.5, 0), 1.5 * 2.0);
  EXPECT_EQ(run.reported(), 2);
  // Only the second axis crosses: held and reported as well.
  run.free();
  EXPECT_DOUBLE_EQ(Value(id, 0.5, 0.5), 1.5 * 0.5);
  run.checking();
  // The held x2 cell [0, 1] is extended to x2 = 1.5, so h is 1.5 and the result is 1.5 x 1.5. The
  // point's own cell would give 1.5 x 2 = 3.
  EXPECT_DOUBLE_EQ(Value(id, 0.5, 1.5), 1.5 * 1.5);
  EXPECT_EQ(run.reported(), 3);
}

TEST_F(BilinearSplines, HeldCellIsCarriedAcrossTheCyclicSeam) {
  // Along x2 = 0 the cyclic x1 line is 0, 2, 0 at 0, 0.5, 1 (period 1).
  const int id = Create(CyclicInX1());
  const Step steps[] = {
      {Eval::FirstCall, 0.9, 0.4, 0, "cell 1, just below the seam"},
      {Eval::Checking, 1.1, -0.4, 3, "cell 1 continued past x1 = 1, not wrapped to 0.1"},
      {Eval::Free, 1.1, 0.4, 0, "free: wrapped to 0.1, cell 0"},
      {Eval::Checking, 0.9, -0.4, 3, "cell 0 continued below x1 = 0"},
  };
  qortest::RunSteps(run, steps, [&](double x1) { return Value(id, x1, 0.0); });
}

// The slopes share one remembered cell pair, separate from the one kept for the value. Each
// expectation is traced with tent and h from Kinked.
TEST_F(BilinearSplines, DerivativesShareOneHeldPairApartFromTheValue) {
  const int id = Create(Kinked());
  run.free();
  EXPECT_DOUBLE_EQ(SlopeX1(id, 0.5, 0.5), 0.5);  // tent slope 1 times h = 0.5
  run.checking();
  // The x2-slope sees the x1 crossing left behind by the x1-slope and
  // reports it, but differentiates along x2 at the point itself: (1 + 0.5) x 1
  // (with the held x1 cell it would be 2.5).
  EXPECT_DOUBLE_EQ(SlopeX2(id, 1.5, 0.5), 1.5);
  EXPECT_EQ(run.reported(), 3);
  run.checking();
  EXPECT_DOUBLE_EQ(SlopeX1(id, 1.5, 0.5), 0.5);  // held pair (0, 1), not -0.5
  EXPECT_EQ(run.reported(), 3);
  // The value has nothing remembered yet: it stores silently.
  run.checking();
  EXPECT_DOUBLE_EQ(Value(id, 1.5, 0.5), 1.5 * 0.5);
  EXPECT_EQ(run.reported(), 2);
  // A held slope beyond the end: the held pair's quotient, not the hold's 0.
  run.free();
  // Freeing stores cell (1, 2) at x1 = 1.5, whose x1-slope is -1 x 0.5. Under checking that pair
  // is carried out to x1 = 2.5. Once freed again, mode 2 holds beyond x1 = 2 and the slope there
  // is 0.
  EXPECT_DOUBLE_EQ(SlopeX1(id, 1.5, 0.5), -0.5);
  run.checking();
  EXPECT_DOUBLE_EQ(SlopeX1(id, 2.5, 0.5), -0.5);
  EXPECT_EQ(run.reported(), 3);
  run.free();
  EXPECT_DOUBLE_EQ(SlopeX1(id, 2.5, 0.5), 0.0);
}

// change edits a valid 3 x 3 grid into a bad one, and message is the exact text expected on the
// error stream.
struct Refusal {
  const char *what;
  void (*change)(Grid &);
  const char *message;
};

TEST_F(BilinearSplines, BadGridsAreRefusedWithTheirMessage) {
  // Positions in the messages count from 1. The repeated 1 at x1[1] and x1[2] is reported as items
  // 2 and 3.
  const char *monotonic =
      " must be strictly monotonic (see items 2 and 3 which values are 1 and 1).\n\n";
  const std::string x1Message = std::string("\n\nFor 2D linear splines the x-values") + monotonic;
  const std::string x2Message = std::string("\n\nFor 2D linear splines the y-values") + monotonic;
  const Refusal cases[] = {
      {"one x1 point",
       [](Grid &g) {
         g = {{0}, {0, 1, 2}, {0, 1, 2}};
       },
       "\n\nFor 2D linear splines there must be at least 2 data points in each direction.\n\n"},
      {"one x2 point",
       [](Grid &g) {
         g = {{0, 1, 2}, {0}, {0, 1, 2}};
       },
       "\n\nFor 2D linear splines there must be at least 2 data points in each direction.\n\n"},
      {"repeated x1",
       [](Grid &g) {
         g.x1 = {0, 1, 1};
       },
       x1Message.c_str()},
      {"repeated x2",
       [](Grid &g) {
         g.x2 = {0, 1, 1};
       },
       x2Message.c_str()},
      {"x1 low mode 0", [](Grid &g) { g.x1Low = 0; },
       "\n\nFor 2D linear splines the left-hand data out of range indicator must be 1, 2 or "
       "3.\n\n"},
      {"x2 low mode 4", [](Grid &g) { g.x2Low = 4; },
       "\n\nFor 2D linear splines the left-hand data out of range indicator must be 1, 2 or "
       "3.\n\n"},
      {"x2 high mode -1", [](Grid &g) { g.x2High = -1; },
       "\n\nFor 2D linear splines the right-hand data out of range indicator must be 1, 2 or "
       "3.\n\n"},
      {"low sides before high sides",
       [](Grid &g) {
         // Both x1High and x2Low are invalid, yet the left-hand message is expected, so the low
         // sides are checked before the high sides.
         g.x1High = 9;
         g.x2Low = 9;
       },
       "\n\nFor 2D linear splines the left-hand data out of range indicator must be 1, 2 or "
       "3.\n\n"},
      {"cyclic x1, unequal ends of the second column",
       [](Grid &g) {
         g.x1Low = 3;
         // With x1 fastest, the rows of z by x2 are (5, 1, 5), (6, 1, 7) and (0, 1, 0). Only the
         // second has unequal first and last x1 values, so the message names column 2.
         g.z = {5, 1, 5, 6, 1, 7, 0, 1, 0};
       },
       "\n\nFor cyclic 2D linear splines, the first and the last x1 values must be the same\n"
       "Check the 2 column of z values\n"},
      {"cyclic x2, unequal ends of the third row",
       [](Grid &g) {
         g.x2Low = 3;
         // The cyclic x2 check compares z(i, 0) with z(i, 2) for each x1 index i. These are 5 and
         // 5, 1 and 1, then 5 and 0, so the message names row 3.
         g.z = {5, 1, 5, 6, 1, 7, 5, 1, 0};
       },
       "\n\nFor cyclic 2D linear splines, the first and the last x2 values must be the same\n"
       "Check the 3 row of z values\n"},
      {"infinite x1", [](Grid &g) { g.x1[2] = kInf; },
       "\n\nFor 2D linear splines the x-values must be finite (item 3 is inf).\n\n"},
      {"NaN grid value", [](Grid &g) { g.z[4] = kNaN; },
       "\n\nFor 2D linear splines the z-values must be finite (item 5 is nan).\n\n"},
  };
  for (const Refusal &c : cases) {
    // Each case starts from a fresh grid that the creator accepts, so only the one change can
    // cause the refusal.
    Grid g{{0, 1, 2}, {0, 1, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8}};
    c.change(g);
    capture.clear();
    EXPECT_EQ(Create(g), -1) << c.what;
    EXPECT_EQ(capture.err(), c.message) << c.what;
  }
  // None of the refusals used an id: the first accepted spline still gets 0.
  EXPECT_EQ(Create(UnitSquare()), 0);
}

struct InvalidCall {
  const char *line;
  void (*call)(int id);
};

TEST_F(BilinearSplines, AnInvalidIdEndsTheRunWithItsMessage) {
  const InvalidCall calls[] = {
      {"getlspl2_", [](int id) { Value(id, 0.5, 0.5); }},
      {"getlspdx_", [](int id) { SlopeX1(id, 0.5, 0.5); }},
      {"getlsp2d_", [](int id) { SlopeX2(id, 0.5, 0.5); }},
      {"setlspl2point_", [](int id) { setlspl2point_(&id, 0, 0, 1.0); }},
      {"ComputeSlopes2d", [](int id) { ComputeSlopes2d(&id, 1); }},
  };
  // Only id 0 exists, so every call with 1 must end the run. GuardStatus is expected to report
  // this as 1, with the message captured.
  ASSERT_EQ(Create(UnitSquare()), 0);
  for (const InvalidCall &c : calls) {
    capture.clear();
    EXPECT_EQ(qor::GuardStatus("test",
                               [&] {
                                 c.call(1);
                                 return 0;
                               }),
              1);
    EXPECT_EQ(capture.err(), "\n\nCall to " + std::string(c.line) +
                                 " with invalid index 1\nTerminating program.\n\n");
  }
  run.endRun();  // the store is released: id 0 is gone too
  EXPECT_EQ(qor::GuardStatus("test", [&] { return static_cast<int>(Value(0, 0.5, 0.5)); }), 1);
}

TEST_F(BilinearSplines, GridPointsAreSetInTheStoredAscendingOrder) {
  const int id = Create(Reversed(UnitSquare(), true, false));  // x1 given as (1, 0)
  // Indices address the stored ascending grid: i runs along x1 and j along x2. Setting (1, 0) to 5
  // makes the edge at x2 = 0 run from 0 to 5, so its midpoint is 2.5.
  setlspl2point_(&id, 1, 0, 5.0);  // row 1 is x1 = 1 whatever the order given
  EXPECT_DOUBLE_EQ(Value(id, 1.0, 0.0), 5.0);
  EXPECT_DOUBLE_EQ(Value(id, 0.5, 0.0), 2.5);
  // Each pair is out of the 0..1 range on one axis. The message quotes the pair and the grid size.
  for (auto [i, j] : {std::pair{2, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
    capture.clear();
    EXPECT_EQ(qor::GuardStatus("test",
                               [&] {
                                 setlspl2point_(&id, i, j, 1.0);
                                 return 0;
                               }),
              1);
    EXPECT_EQ(capture.err(), "\n\nCall to setlspl2point_ with invalid grid point (" +
                                 std::to_string(i) + ", " + std::to_string(j) +
                                 ")\nThe grid has 2 x 2 points.\nTerminating program.\n\n");
  }
}

// Direction 1 stores one quotient per x1 interval for each x2 point. F's x1-slope 2 + 4 x2 gives 2
// and 7 for both intervals. Direction 2 gives 3 + 4 x1 at each x1 point: -1, 3 and 11.
TEST_F(BilinearSplines, SlopeTablesHoldTheDifferenceQuotientsOfTheStoredGrid) {
  // Rows of the stored grid are x1 = (-1, 0, 2); columns x2 = (0, 1.25).
  const int id = Create(Reversed(Sampled({-1, 0, 2}, {0, 1.25}, F), true, false));
  // Before ComputeSlopes2d runs, no table exists and an empty vector is returned.
  EXPECT_TRUE(qor::tables::LinearSpline2dSlopes(id, 1).empty());
  ComputeSlopes2d(&id, 1);
  ComputeSlopes2d(&id, 2);
  const std::vector<double> dx1 = {2, 2 + 4 * 1.25, 2, 2 + 4 * 1.25};  // 2 rows of 2
  const std::vector<double> dx2 = {3 - 4, 3, 3 + 8};                   // 3 rows of 1
  const std::vector<double> got1 = qor::tables::LinearSpline2dSlopes(id, 1);
  const std::vector<double> got2 = qor::tables::LinearSpline2dSlopes(id, 2);
  ASSERT_EQ(got1.size(), dx1.size());
  ASSERT_EQ(got2.size(), dx2.size());
  for (size_t k = 0; k < dx1.size(); ++k) EXPECT_NEAR(got1[k], dx1[k], 1e-12) << k;
  for (size_t k = 0; k < dx2.size(); ++k) EXPECT_NEAR(got2[k], dx2[k], 1e-12) << k;

  // Only directions 1 and 2 are accepted. Any other value ends the run with the message checked
  // below.
  EXPECT_EQ(qor::GuardStatus("test",
                             [&] {
                               ComputeSlopes2d(&id, 3);
                               return 0;
                             }),
            1);
  EXPECT_EQ(capture.err(),
            "\n\nFor 2D linear splines the derivation direction must be 1 or 2.\n\n");
}

}  // namespace
