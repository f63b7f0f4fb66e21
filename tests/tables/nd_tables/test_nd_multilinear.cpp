// Evaluation of piecewise-constant and multilinear n-D tables: values and
// derivatives against functions the interpolation reproduces exactly, the
// end indicators, cyclic axes, holding under the discontinuity protocol,
// integrals, range tracking and the entry checks.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../nd_table_fixture.h"

namespace {

using qortest::CreateConstant;
using qortest::CreateLinear;
using qortest::ValueAt;
using qortest::EvalAllD;
using qortest::EvalAllD2;
using qortest::EvalD;
using qortest::EvalD2;
using qortest::Integral;
using qortest::NDTable;
using qortest::NDTables;
using qortest::Step;
using Mode = qortest::Eval;

// f = 1 + 2x + 3y - z + xyz is multilinear, so trilinear interpolation on any
// grid reproduces it, its gradient and its mixed derivatives exactly.
double F(double x, double y, double z) { return 1 + 2 * x + 3 * y - z + x * y * z; }

// Builds a 3 x 4 x 5 grid with unequal spacing on every axis and fills each knot with F. F is
// linear in each variable separately, so the trilinear interpolant of every cell equals F on that
// cell, and values and derivatives can be checked exactly at any interior point.
NDTable Trilinear() {
  NDTable t;
  t.axes = {{-1.0, 0.5, 2.0}, {0.0, 0.3, 1.1, 3.0}, {-2.0, -0.5, 0.0, 1.5, 4.0}};
  // All points tested with this table lie inside the grid, so the end indicator set here does not
  // enter any result.
  t.defaultIndicator = 1;
  t.Fill([](const std::vector<double> &v) { return F(v[0], v[1], v[2]); });
  return t;
}

// The fixed seed 24 gives the same points on every run, so a point named in a failure message can
// be reproduced. Each range runs from the first to the last knot of its axis, and
// uniform_real_distribution never returns its upper bound.
std::vector<std::vector<double>> InteriorPoints(int count) {
  std::mt19937 random(24);
  std::uniform_real_distribution<double> x(-1.0, 2.0), y(0.0, 3.0), z(-2.0, 4.0);
  std::vector<std::vector<double>> points;
  for (int k = 0; k < count; ++k) points.push_back({x(random), y(random), z(random)});
  return points;
}

TEST_F(NDTables, TrilinearReproducesAMultilinearFunctionAndItsDerivatives) {
  const int id = CreateLinear(Trilinear());
  ASSERT_GE(id, 0);
  for (const auto &p : InteriorPoints(50)) {
    const double x = p[0], y = p[1], z = p[2];
    const std::string at = std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z);
    EXPECT_NEAR(ValueAt(id, p), F(x, y, z), 1e-12) << at;
    // The gradient of F is d/dx = 2 + yz, d/dy = 3 + xz and d/dz = -1 + xy; at (1, 2, 3) that is
    // (8, 6, 1).
    const double gradient[] = {2 + y * z, 3 + x * z, -1 + x * y};
    const std::vector<double> all = EvalAllD(id, p);
    // Each direction is checked twice: through EvalD with its 1-based axis, and through the a-th
    // entry of EvalAllD. Both paths must agree with the analytic gradient.
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(EvalD(id, a + 1, p), gradient[a], 1e-12) << at << " axis " << a + 1;
      EXPECT_NEAR(all[static_cast<size_t>(a)], gradient[a], 1e-12) << at << " axis " << a + 1;
    }
    // Each mixed second derivative of xyz is the remaining variable: d2/dxdy = z, d2/dxdz = y,
    // d2/dydz = x. The order of the two directions must not change the result.
    EXPECT_NEAR(EvalD2(id, 1, 2, p), z, 1e-12) << at;
    EXPECT_NEAR(EvalD2(id, 2, 1, p), z, 1e-12) << at;
    EXPECT_NEAR(EvalD2(id, 1, 3, p), y, 1e-12) << at;
    EXPECT_NEAR(EvalD2(id, 3, 2, p), x, 1e-12) << at;
    // Within a cell the interpolant is linear along any single axis, so a pure second derivative
    // is exactly zero; that is why the comparison is exact.
    EXPECT_EQ(EvalD2(id, 1, 1, p), 0.0) << at;
    // Packed (1,1) (1,2) (1,3) (2,2) (2,3) (3,3).
    const std::vector<double> packed = EvalAllD2(id, p);
    // In the packed order above: zeros on the diagonal places, and z, y and x on the off-diagonal
    // ones.
    const std::vector<double> expected = {0, z, y, 0, x, 0};
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(packed[k], expected[k], 1e-12) << at << " " << k;
  }
}

// The pointer forms take one coordinate per axis by pointer and return 1 on success. At (0.7, 1.9,
// -0.2), F = 1 + 1.4 + 5.7 + 0.2 - 0.266 = 8.034, d/dy = 3 - 0.14 = 2.86, and the (3, 1) mixed
// derivative is y = 1.9.
TEST_F(NDTables, PointerFormsAgreeWithArrayForms) {
  const int id = CreateLinear(Trilinear());
  const double x = 0.7, y = 1.9, z = -0.2;
  const double point[] = {x, y, z};
  double v = 0, d = 0, d2 = 0;
  EXPECT_EQ(splevalv_(&id, &x, &y, &z, &v), 1);
  EXPECT_NEAR(v, F(x, y, z), 1e-12);
  const int direction = 2;
  EXPECT_EQ(splevalvd_(&id, &direction, &x, &y, &z, &d), 1);
  EXPECT_NEAR(d, 3 + x * z, 1e-12);
  const int pair[] = {3, 1};
  EXPECT_EQ(splevalvd2_(&id, pair, &x, &y, &z, &d2), 1);
  EXPECT_NEAR(d2, y, 1e-12);
  double g[3];
  EXPECT_EQ(splevalvalld_(&id, &x, &y, &z, &g[0], &g[1], &g[2]), 1);
  double arrayForm[3];
  EXPECT_EQ(splevalalld_(&id, point, arrayForm), 1);
  // Exact equality, not a tolerance: the coordinate form and the array form must yield identical
  // results for the same point.
  for (int a = 0; a < 3; ++a) EXPECT_EQ(g[a], arrayForm[a]);
  double h[6];
  EXPECT_EQ(splevalvalld2_(&id, &x, &y, &z, &h[0], &h[1], &h[2], &h[3], &h[4], &h[5]), 1);
  double packed[6];
  EXPECT_EQ(splevalalld2_(&id, point, packed), 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(h[k], packed[k]);
}

TEST_F(NDTables, DerivativesOfADroppedAxisAreZeroInTheCallersPlaces) {
  // 2 x 1 x 3 of g = x z + 5: the caller's axis 2 is dropped; the packed
  // second derivatives of the three given axes carry x-z at place (1,3).
  NDTable t;
  t.axes = {{0, 2}, {9}, {1, 2, 4}};
  t.defaultIndicator = 1;
  t.Fill([](const std::vector<double> &v) { return v[0] * v[2] + 5; });
  const int id = CreateLinear(t);
  // Axis 2 has the single knot 9, so the coordinate -3 plays no part in the result: g = 1.5 * 3 +
  // 5 = 9.5.
  const std::vector<double> p = {1.5, -3.0, 3.0};
  EXPECT_NEAR(ValueAt(id, p), 9.5, 1e-12);
  const std::vector<double> packed = EvalAllD2(id, p);
  // Only the (1, 3) place carries d2(xz)/dxdz = 1. Every diagonal place and every place involving
  // the dropped axis 2 is zero.
  const std::vector<double> expected = {0, 0, 1, 0, 0, 0};
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(packed[k], expected[k], 1e-12) << k;
  EXPECT_EQ(EvalD2(id, 2, 3, p), 0.0);
  EXPECT_NEAR(EvalD2(id, 3, 1, p), 1.0, 1e-12);
}

// Selects the table's discontinuityFlag: On sets 1 and Off sets 0.
enum class Holding { On, Off };

// A one-axis table on x with the given values and its two end indicators,
// piecewise constant or multilinear.
int CreateOneAxis(std::vector<double> x, std::vector<double> values, std::vector<int> indicators,
                  bool constant, Holding holding = Holding::On) {
  NDTable t;
  t.axes = {std::move(x)};
  t.values = std::move(values);
  t.indicators = std::move(indicators);
  // Any caller that does not pass Holding::Off gets the flag set to 1.
  t.discontinuityFlag = holding == Holding::On ? 1 : 0;
  return constant ? CreateConstant(t) : CreateLinear(t);
}

// One end-indicator check. The table is x, y with indicators (low, high), piecewise constant when
// constant is set. Evaluated at `at`, it must give value and slope, the first derivative along its
// only axis.
struct EndCase {
  const char *what;
  bool constant;
  std::vector<double> x, y;
  int low, high;  // the caller's indicators
  double at, value, slope;
};

TEST_F(NDTables, EndIndicatorsExtendOrHoldTheEndCells) {
  // Linear worked values: the last cell has slope (4 - 1) / 1 = 3, so extending it gives 4 + 3 = 7
  // at 3 and 5.5 at 2.5. The first cell has slope 1, giving -1 at -1. A held end gives the end
  // value with slope 0. Constant tables always have slope 0.
  const EndCase cases[] = {
      // Linear: x = (0, 1, 2), values (0, 1, 4).
      {"linear high 1 extends the last cell", false, {0, 1, 2}, {0, 1, 4}, 2, 1, 3.0, 7.0, 3.0},
      {"linear high 2 holds the last value", false, {0, 1, 2}, {0, 1, 4}, 2, 2, 3.0, 4.0, 0.0},
      {"linear high 3 extends", false, {0, 1, 2}, {0, 1, 4}, 2, 3, 2.5, 5.5, 3.0},
      {"linear at the last point", false, {0, 1, 2}, {0, 1, 4}, 2, 1, 2.0, 4.0, 3.0},
      {"linear low 1 extends the first cell", false, {0, 1, 2}, {0, 1, 4}, 1, 2, -1.0, -1.0,
       1.0},
      {"linear low 2 holds the first value", false, {0, 1, 2}, {0, 1, 4}, 2, 2, -1.0, 0.0, 0.0},
      // Constant: x = 0 .. 4, values 1, 1, 2, 2, 2, indicators (1, 2).
      {"constant inside the first cell", true, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 2}, 1, 2, 0.5, 1,
       0},
      {"constant in the dropped point's cell", true, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 2}, 1, 2, 1.5,
       1, 0},
      {"constant in the last interval", true, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 2}, 1, 2, 3.0, 2, 0},
      {"constant at the last point", true, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 2}, 1, 2, 4.0, 2, 0},
      {"constant beyond the end", true, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 2}, 1, 2, 10.0, 2, 0},
      {"constant below the start", true, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 2}, 1, 2, -1.0, 1, 0},
      // Constant high indicators: 1 the last point's value, 2 the last
      // interval's value.
      {"constant high 1 at the end", true, {0, 1, 2}, {5, 6, 7}, 1, 1, 2.0, 7, 0},
      {"constant high 1 beyond", true, {0, 1, 2}, {5, 6, 7}, 1, 1, 9.0, 7, 0},
      {"constant high 2 at the end", true, {0, 1, 2}, {5, 6, 7}, 1, 2, 2.0, 6, 0},
  };
  for (const EndCase &c : cases) {
    const int id = CreateOneAxis(c.x, c.y, {c.low, c.high}, c.constant);
    ASSERT_GE(id, 0) << c.what;
    EXPECT_DOUBLE_EQ(ValueAt(id, {c.at}), c.value) << c.what;
    // The slope starts at 99, so a call that returns 1 without writing its result is caught.
    double slope = 99.0;
    const int direction = 1;
    // The temporary vector lives until the end of the full expression, so its data pointer stays
    // valid for the call.
    EXPECT_EQ(splevald_(&id, &direction, std::vector<double>{c.at}.data(), &slope), 1) << c.what;
    EXPECT_DOUBLE_EQ(slope, c.slope) << c.what;
    EXPECT_DOUBLE_EQ(EvalAllD(id, {c.at})[0], c.slope) << c.what;
    // Both kinds of table are at most linear along the axis, so the second derivative is exactly 0
    // in every case, ends included.
    EXPECT_EQ(EvalD2(id, 1, 1, {c.at}), 0.0) << c.what;
  }
}

// Values run with x fastest: index = ix + 3 * iy, where ix and iy are the lower knot indices
// clamped to the table. At (1.5, 25), ix = 1 and iy = 1 give index 4, value 5. The case (1.0, 15)
// shows that a knot belongs to the cell starting at it: value 2, not 1.
TEST_F(NDTables, PiecewiseConstantTakesTheLowerCornerInEveryAxis) {
  NDTable t;
  t.axes = {{0, 1, 2}, {10, 20}};
  t.values = {1, 2, 3, 4, 5, 6};
  t.defaultIndicator = 1;
  const int id = CreateConstant(t);
  struct Case {
    double x, y, value;
  };
  const Case cases[] = {{0.5, 15, 1}, {1.0, 15, 2}, {1.9, 19.9, 2}, {2.0, 15, 3},
                        {0.2, 20, 4}, {5.0, 50, 6}, {-1, -1, 1},    {1.5, 25, 5}};
  for (const Case &c : cases) EXPECT_EQ(ValueAt(id, {c.x, c.y}), c.value) << c.x << " " << c.y;
  // A piecewise-constant table has zero gradient everywhere; for two axes the packed second
  // derivatives hold three places.
  EXPECT_EQ(EvalAllD(id, {0.5, 15}), (std::vector<double>{0, 0}));
  EXPECT_EQ(EvalAllD2(id, {0.5, 15}), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(EvalD2(id, 1, 2, {0.5, 15}), 0.0);
}

TEST_F(NDTables, CyclicAxesRepeatWithTheirPeriod) {
  // Linear: cyclic in x with period 3 (x = 0, 1, 3), plain in y.
  NDTable lin;
  // Along x, each y row begins and ends alike (0 … 0 and 1 … 1), so wrapping with period 3 joins
  // continuously. Indicator 3 in the first place marks x as cyclic for this linear table.
  lin.axes = {{0, 1, 3}, {0, 2}};
  lin.values = {0, 2, 0, 1, 5, 1};
  lin.indicators = {3, 1, 1, 1};
  lin.discontinuityFlag = 0;
  const int lid = CreateLinear(lin);
  ASSERT_GE(lid, 0);
  // Constant 1, 2, 2, 1, 1 at x = 0 .. 4, cyclic: the last point keeps the
  // period at 4.
  NDTable con;
  con.axes = {{0, 1, 2, 3, 4}};
  // The last value repeats the first, so one period covers [0, 4) with cells valued 1, 2, 2, 1.
  con.values = {1, 2, 2, 1, 1};
  con.indicators = {2, 1};
  con.discontinuityFlag = 0;
  const int cid = CreateConstant(con);
  ASSERT_GE(cid, 0);
  // Shifting x by whole periods, 3 for the linear table and 4 for the constant one, from -3 to 3
  // times must leave values and x-slopes unchanged. The constant table's samples sit mid-cell, so
  // no knot jump decides them.
  for (int k = -3; k <= 3; ++k) {
    for (double x : {0.0, 0.4, 1.0, 2.2, 2.99}) {
      EXPECT_NEAR(ValueAt(lid, {x + 3 * k, 0.5}), ValueAt(lid, {x, 0.5}), 1e-12) << x << " " << k;
      EXPECT_NEAR(EvalD(lid, 1, {x + 3 * k, 0.5}), EvalD(lid, 1, {x, 0.5}), 1e-12);
    }
    for (double x : {0.5, 1.5, 2.5, 3.5})
      EXPECT_EQ(ValueAt(cid, {x + 4 * k}), ValueAt(cid, {x})) << x << " " << k;
  }
  EXPECT_EQ(ValueAt(cid, {5.5}), 2.0);  // 1.5 in the second period
  EXPECT_EQ(ValueAt(cid, {7.5}), 1.0);  // 3.5
}

// The one-axis table of the holding and integral tests: x = (0, 1, 2) with the
// given values and end indicators, evaluated multilinearly.
int CreateOnThreePoints(std::vector<double> values, std::vector<int> indicators,
                        Holding holding = Holding::On) {
  return CreateOneAxis({0, 1, 2}, std::move(values), std::move(indicators), false, holding);
}

// Holding through the discontinuity harness on x = (0, 1, 2): each case
// creates its table and runs its evaluations in order (see RunSteps).
struct HoldingCase {
  const char *name;
  std::vector<double> values;
  std::vector<int> indicators;
  Holding holding;
  std::vector<Step> steps;
};

// Worked values: free at 0.5 picks cell 0 (0 to 1, slope 1). A checking step at 1.5 keeps cell 0
// and gives 1.5 instead of cell 1's 1 + 3 * 0.5 = 2.5, and cell 1 extended back to 0.5 gives 1 -
// 1.5 = -0.5. In the cyclic cases, period 0's cell 1 (1 down to 0) held at 2.5 gives 1 - 1.5 =
// -0.5.
const HoldingCase kHoldingCases[] = {
    {"HeldCellIsExtendedAndItsChangeReported", {0, 1, 4}, {2, 2}, Holding::On,
     {
         {Mode::Free, 0.5, 0.5, 0, "free: cell 0"},
         {Mode::Checking, 1.5, 1.5, 3, "checking: cell 0 extended, change reported"},
         {Mode::Locked, 1.7, 1.7, 1, "locked: still held"},
         {Mode::Free, 1.5, 2.5, 0, "free again: the new cell"},
         {Mode::Checking, 0.5, -0.5, 3, "held cell 1 extended backwards"},
         {Mode::Free, 3.0, 4.0, 0, "free beyond the end: held end value"},
         {Mode::Checking, 1.5, 4.0, 3, "held end: the end value, change reported"},
         {Mode::Checking, 2.5, 4.0, 2, "still beyond the end: nothing to report"},
     }},
    {"WithoutTheFlagCellsFollowThePointSilently", {0, 1, 4}, {2, 2}, Holding::Off,
     {
         {Mode::Free, 0.5, 0.5, 0, "free: cell 0"},
         {Mode::Checking, 1.5, 2.5, 2, "checking: the new cell, nothing reported"},
         {Mode::Locked, 0.5, 0.5, 1, "locked: follows the point back"},
     }},
    // Cyclic x = (0, 1, 2), values (0, 1, 0), period 2.
    {"HeldCycleCountKeepsTheEvaluationOnTheHeldPeriod", {0, 1, 0}, {3, 1}, Holding::On,
     {
         {Mode::Free, 1.5, 0.5, 0, "free: period 0, cell 1"},
         {Mode::Checking, 2.5, -0.5, 3, "next period held: cell 1 extended beyond the end"},
         {Mode::Free, 2.5, 0.5, 0, "free: period 1, cell 0"},
         {Mode::Checking, 2.7, 0.7, 2, "same period and cell"},
         {Mode::Checking, 1.9, -0.1, 3, "back into period 0: held period 1 extends cell 0 below"},
     }},
    // Created during a step: the first evaluation is a checking one. Nothing is
    // remembered yet, so the period and the cell are taken, not compared.
    {"FirstEvaluationOfAHoldingRecordMayBeHeld", {0, 1, 0}, {3, 1}, Holding::On,
     {
         {Mode::Checking, 2.5, 0.5, 2, "period 1 taken, nothing reported"},
         {Mode::Checking, 2.7, 0.7, 2, "same period and cell"},
         {Mode::Checking, 1.5, -0.5, 3, "period 0 held away: cell 0 of period 1 extended below"},
     }},
    {"CyclicAxisOfARecordThatDoesNotHoldWrapsFreely", {0, 1, 0}, {3, 1}, Holding::Off,
     {
         {Mode::Free, 1.5, 0.5, 0, "free: period 0"},
         {Mode::Checking, 2.5, 0.5, 2, "checking: wrapped into period 1, nothing reported"},
         {Mode::Locked, 4.25, 0.25, 1, "locked: wrapped"},
     }},
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a parameter in
// failure messages, so the case name appears instead of the struct's bytes.
void PrintTo(const HoldingCase &c, std::ostream *os) { *os << c.name; }

// Joins the NDTables fixture, with its run and capture members, to the HoldingCase parameter of
// each instance.
class NDTablesHolding : public NDTables, public ::testing::WithParamInterface<HoldingCase> {};

TEST_P(NDTablesHolding, EvaluationsHoldOrFollowTheirCells) {
  const HoldingCase &c = GetParam();
  const int id = CreateOnThreePoints(c.values, c.indicators, c.holding);
  // The lambda evaluates the one-axis table at the x that RunSteps hands it.
  qortest::RunSteps(run, c.steps, [&](double x) { return ValueAt(id, {x}); });
}

// Test names built from parameters must be unique and use only letters, digits and underscores,
// which is why each case name is one CamelCase word.
INSTANTIATE_TEST_SUITE_P(OnThreePoints, NDTablesHolding, ::testing::ValuesIn(kHoldingCases),
                         [](const ::testing::TestParamInfo<HoldingCase> &info) {
                           return std::string(info.param.name);
                         });

TEST_F(NDTables, HeldCellsGiveTheirOwnDerivatives) {
  // g = x^2 (1 + y) on (0, 1, 2) x (0, 1, 3).
  NDTable t;
  t.axes = {{0, 1, 2}, {0, 1, 3}};
  t.defaultIndicator = 1;
  // Cell (0, 0) has corner values 0, 1, 0, 2, so its interpolant is x (1 + y), with d/dx = 1 + y
  // and d2/dxdy = 1. Cell (1, 1) interpolates x^2 from 1 to 4, so there d/dx = 3 (1 + y).
  t.Fill([](const std::vector<double> &v) { return v[0] * v[0] * (1 + v[1]); });
  const int id = CreateLinear(t);
  run.free();
  EXPECT_DOUBLE_EQ(EvalD(id, 1, {0.5, 0.5}), 1.5);  // cell (0, 0): (1 - 0) (1 + 0.5)
  run.checking();
  // Both axes left their cells: one report; the held cell's plane continues.
  EXPECT_DOUBLE_EQ(EvalD(id, 1, {1.5, 2.0}), 3.0);  // (1 - 0) (1 + 2) on cell (0, 0)
  // Held cell (0, 0) extended gives 1.5 * (1 + 2) = 4.5, where cell (1, 1) would give (1 + 3 *
  // 0.5) * 3 = 7.5.
  EXPECT_DOUBLE_EQ(ValueAt(id, {1.5, 2.0}), 4.5);
  EXPECT_DOUBLE_EQ(EvalD2(id, 1, 2, {1.5, 2.0}), 1.0);
  EXPECT_EQ(run.reported(), 3);
  run.free();
  EXPECT_DOUBLE_EQ(EvalD(id, 1, {1.5, 2.0}), 3 * 3.0);  // cell (1, 1): (4 - 1) (1 + 2)
}

TEST_F(NDTables, TimeAxisDeclaresItsBreakPointAsATimeEvent) {
  const int id = CreateOnThreePoints({0, 1, 4}, {2, 2});
  // splxtime_ counts axes from 0, while EvalD directions count from 1.
  const int axis = 0;
  const int on = 1;
  ASSERT_EQ(splxtime_(&id, &axis, &on), 1);
  Step steps[] = {
      {Mode::Free, 0.5, 0.5, 0, "free: cell 0"},
      {Mode::Checking, 1.5, 1.5, 6, "time passed x = 1: a time event, cell held"},
      {Mode::Free, 1.5, 2.5, 0, "free: cell 1"},
  };
  // The time fields are assigned after the list initializers. This checking step runs from time
  // 0.5 to 1.5, and the knot at 1 is its event time.
  steps[1].eventTime = 1.0;
  steps[1].tlast = 0.5;
  steps[1].tnow = 1.5;
  qortest::RunSteps(run, steps, [&](double x) { return ValueAt(id, {x}); });
}

// The integrator's time lands exactly on a knot of a time axis (tnow = knot):
// the knot's time event is taken in that step, the first and last knots
// included. Time axis (1, 2, 4) with values (3, 5, 1), both ends held; alone,
// or as the second axis of two with the first held at 0.5 (no knot below it,
// the values the same along it).
TEST_F(NDTables, TimeAxisKnotReachedExactlyIsATimeEvent) {
  // Time axis (1, 2, 4) with values (3, 5, 1): the value is 3 up to the first knot because the
  // start is held, 5 at 2, and 1 at 4 and beyond because the end is held. At each knot the held
  // cell ends on the knot's own value, so holding does not change these numbers.
  Step steps[] = {
      {Mode::Free, 0.5, 3.0, 0, "free: before the first knot, held start"},
      {Mode::Checking, 1.0, 3.0, 6, "time reaches the first knot"},
      {Mode::Free, 1.0, 3.0, 0, "free: cell 0"},
      {Mode::Checking, 2.0, 5.0, 6, "time reaches the second knot: cell 0 held"},
      {Mode::Free, 2.0, 5.0, 0, "free: cell 1"},
      {Mode::Checking, 4.0, 1.0, 6, "time reaches the last knot: cell 1 held"},
      {Mode::Free, 4.0, 1.0, 0, "free: at the held end"},
      {Mode::Checking, 5.0, 1.0, 2, "beyond the last knot: nothing"},
  };
  // Each row is (tlast, tnow, eventTime) for the step with the same index. Free steps carry zeros,
  // and the step beyond the last knot has event time 0 because there is no knot left to reach.
  const double times[][3] = {{0, 0, 0}, {0.5, 1.0, 1.0}, {0, 0, 0}, {1.0, 2.0, 2.0},
                             {0, 0, 0}, {2.0, 4.0, 4.0}, {0, 0, 0}, {4.0, 5.0, 0}};
  for (size_t k = 0; k < std::size(steps); ++k) {
    steps[k].tlast = times[k][0];
    steps[k].tnow = times[k][1];
    steps[k].eventTime = times[k][2];
  }
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "time as the second of two axes" : "time as the only axis");
    NDTable t;
    t.axes = {{1, 2, 4}};
    t.values = {3, 5, 1};
    if (second) {
      // The extra axis (0, 10) goes in front, so x stays fastest and each time knot's value is
      // repeated for both x knots. Evaluating at x = 0.5 then gives the same numbers as the
      // one-axis table.
      t.axes.insert(t.axes.begin(), {0, 10});
      t.values = {3, 3, 5, 5, 1, 1};
    }
    // Two indicators per axis, all 2, so every end of both axes is held.
    t.indicators.assign(2 * t.axes.size(), 2);
    const int id = CreateLinear(t);
    ASSERT_GE(id, 0);
    const int axis = second ? 1 : 0;
    const int on = 1;
    ASSERT_EQ(splxtime_(&id, &axis, &on), 1);
    // Each pass begins in free mode before its steps run.
    run.free();
    qortest::RunSteps(run, steps, [&](double time) {
      return second ? ValueAt(id, {0.5, time}) : ValueAt(id, {time});
    });
  }
}

// One integral check: the table x, y with end indicators (low, high), integrated from 0 to at.
struct IntegralCase {
  const char *what;
  bool constant;
  std::vector<double> x, y;
  int low, high;
  double at, expected;  // from the antiderivative of the interpolated curve
};

TEST_F(NDTables, OneAxisIntegralFromZero) {
  // Worked values: to 1.5, 0.5 + (1 + 2.5) / 2 * 0.5 = 1.375. To 3 with the extended end, 3 + (4 +
  // 7) / 2 = 8.5. For y = t + 4 with a held end, the integral from 0 down to -2.5 is -((1.5 + 3) /
  // 2 * 1.5 + 3) = -6.375.
  const IntegralCase cases[] = {
      // y = t^2 sampled at 0, 1, 2 (values 0, 1, 4): trapezoids of the line.
      {"linear, inside the first cell", false, {0, 1, 2}, {0, 1, 4}, 2, 2, 0.5, 0.125},
      {"linear, inside the second cell", false, {0, 1, 2}, {0, 1, 4}, 2, 2, 1.5, 1.375},
      {"linear, at the last point", false, {0, 1, 2}, {0, 1, 4}, 2, 2, 2.0, 3.0},
      {"linear, held end keeps adding its value", false, {0, 1, 2}, {0, 1, 4}, 2, 2, 3.0, 7.0},
      {"linear, extended end", false, {0, 1, 2}, {0, 1, 4}, 2, 1, 3.0, 8.5},
      // y = t on (1, 2, 3): 0 lies below the table.
      {"linear, 0 below an extended start", false, {1, 2, 3}, {1, 2, 3}, 1, 1, 2.5, 3.125},
      {"linear, 0 below a held start", false, {1, 2, 3}, {1, 2, 3}, 2, 2, 2.5, 3.625},
      {"linear, below a held start", false, {1, 2, 3}, {1, 2, 3}, 2, 2, 0.5, 0.5},
      // y = t + 4 on (-3, -2, -1): 0 lies above the table.
      {"linear, 0 above an extended end", false, {-3, -2, -1}, {1, 2, 3}, 1, 1, -2.5, -6.875},
      {"linear, 0 above a held end", false, {-3, -2, -1}, {1, 2, 3}, 1, 2, -2.5, -6.375},
      // Steps of the lower corner's value.
      {"constant, 1,1,2,2,2 at 3", true, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 2}, 1, 2, 3.0, 4.0},
      {"constant, beyond the end", true, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 2}, 1, 2, 10.0, 18.0},
      {"constant, below the start", true, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 2}, 1, 2, -1.0, -1.0},
      {"constant, high 1 holds the last point's value", true, {0, 1, 2}, {1, 2, 3}, 1, 1, 3.0,
       6.0},
      {"constant, high 2 continues the last interval", true, {0, 1, 2}, {1, 2, 3}, 1, 2, 3.0,
       5.0},
            // 4 on [0, 1), 2 on [1, 1.5).
      {"constant, 0 inside the table", true, {-1, 1, 2}, {4, 2, 3}, 1, 1, 1.5, 5.0},
  };
  for (const IntegralCase &c : cases) {
    const int id = CreateOneAxis(c.x, c.y, {c.low, c.high}, c.constant);
    ASSERT_GE(id, 0) << c.what;
    EXPECT_NEAR(Integral(id, {c.at}), c.expected, 1e-12) << c.what;
    // Integrating from 0 to 0 must give 0 whether 0 lies inside, below or above the table, so the
    // lower bound is 0 and not the first knot.
    EXPECT_NEAR(Integral(id, {0.0}), 0.0, 1e-12) << c.what;
  }
}

// Step tables whose knots all lie on one side of 0: the integral from 0
// crosses the end rule of a free evaluation. Values (2, 5, 3); the caller's
// high indicator 1 holds the last point's value beyond it, 2 continues the
// last interval's.
//   Knots (-4, -3, -1), 0 past the last knot:
//     high 2: 5 on [-3, 0]:            I(-1) = -5, I(-3) = -15, I(-4) = -15 - 2 = -17,
//                                      I(-2) = -10, I(2) = 10.
//     high 1: 5 on [-3, -1), 3 beyond: I(-1) = -3, I(-3) = -3 - 10 = -13,
//                                      I(-4) = -13 - 2 = -15, I(-2) = -8, I(2) = 6.
//     below the first knot 2 again: I(-5) = I(-4) - 2.
//   Knots (1, 2, 4), 0 before the first knot (2 below it, either indicator):
//     I(1) = 2, I(2) = 2 + 2 = 4, I(4) = 4 + 2 * 5 = 14, I(3) = 9, I(0.5) = 1;
//     I(5) = 14 + 3 (high 1) or 14 + 5 (high 2).
//   One knot, value 7 everywhere: at -2, I(-2) = -14; at 3, I(3) = 21.
TEST_F(NDTables, StepTableIntegralsFromZeroOutsideTheKnots) {
  struct Case {
    const char *what;
    std::vector<double> x, y;
    int high;
    std::vector<std::pair<double, double>> integrals;  // (at, integral from 0)
  };
  const Case cases[] = {
      {"knots below 0, last interval continues", {-4, -3, -1}, {2, 5, 3}, 2,
       {{-1, -5}, {-3, -15}, {-4, -17}, {-2, -10}, {2, 10}, {-5, -19}}},
      {"knots below 0, last point's value held", {-4, -3, -1}, {2, 5, 3}, 1,
       {{-1, -3}, {-3, -13}, {-4, -15}, {-2, -8}, {2, 6}, {-5, -17}}},
      {"knots above 0, last interval continues", {1, 2, 4}, {2, 5, 3}, 2,
       {{1, 2}, {2, 4}, {4, 14}, {3, 9}, {0.5, 1}, {5, 19}}},
      {"knots above 0, last point's value held", {1, 2, 4}, {2, 5, 3}, 1,
       {{1, 2}, {2, 4}, {4, 14}, {3, 9}, {0.5, 1}, {5, 17}}},
      {"one knot below 0", {-2}, {7}, 2, {{-2, -14}, {1, 7}}},
      {"one knot above 0", {3}, {7}, 1, {{3, 21}, {-1, -7}}},
  };
  for (const Case &c : cases) {
    // Every case uses low indicator 1; only the high one varies.
    const int id = CreateOneAxis(c.x, c.y, {1, c.high}, true);
    ASSERT_GE(id, 0) << c.what;
    for (const auto &[at, expected] : c.integrals)
      EXPECT_NEAR(Integral(id, {at}), expected, 1e-12) << c.what << " at " << at;
    EXPECT_NEAR(Integral(id, {0.0}), 0.0, 1e-12) << c.what;
  }
}

// The central difference of the integral with h = 1e-6 must give the value. For these knots, the
// sample points -2.3 + 0.37 k never come within h of a knot, where a step table's value jumps and
// the quotient would average the two sides.
TEST_F(NDTables, IntegralDifferentiatesToTheValue) {
  struct Table {
    bool constant;
    std::vector<double> x, y;
    int low, high;
  };
  const Table tables[] = {
      {false, {-1, 0.5, 2, 3}, {2, -1, 0.5, 4}, 1, 1}, {false, {-1, 0.5, 2, 3}, {2, -1, 0.5, 4}, 2, 2},
      {false, {0.5, 2, 3}, {1, 3, 2}, 2, 1},           {true, {-1, 0.5, 2, 3}, {2, -1, 0.5, 4}, 1, 1},
      {true, {-1, 0.5, 2, 3}, {2, -1, 0.5, 4}, 1, 2},
  };
  const double h = 1e-6;
  for (const Table &table : tables) {
    NDTable t;
    t.axes = {table.x};
    t.values = table.y;
    t.indicators = {table.low, table.high};
    t.discontinuityFlag = 0;
    const int id = table.constant ? CreateConstant(t) : CreateLinear(t);
    for (double at = -2.3; at < 4.5; at += 0.37) {
      const double slope = (Integral(id, {at + h}) - Integral(id, {at - h})) / (2 * h);
      // Rounding in the quotient is about the integral's size times 1e-16 divided by h, a few 1e-9
      // here, well inside 1e-6.
      EXPECT_NEAR(slope, ValueAt(id, {at}), 1e-6) << at;
    }
  }
}

// The values (0, 1, 4) integrate to 0.5 + 2.5 = 3 over [0, 2]. Setting the point at index 2, the
// third knot, to 2 gives (0, 1, 2), and the integral must follow at once: 0.5 + 1.5.
TEST_F(NDTables, SettingAPointRebuildsTheIntegrals) {
  const int id = CreateOnThreePoints({0, 1, 4}, {2, 2});
  EXPECT_NEAR(Integral(id, {2.0}), 3.0, 1e-12);
  const int index[] = {2};
  const double value = 2.0;
  ASSERT_EQ(splsetpt_(&id, index, &value), 1);
  EXPECT_NEAR(Integral(id, {2.0}), 0.5 + 1.5, 1e-12);
}

TEST_F(NDTables, IntegralNeedsOneActiveAxis) {
  NDTable t;
  t.axes = {{0, 1}, {0, 1}};
  t.values = {0, 1, 2, 3};
  const int id = CreateLinear(t);
  double r = 7;
  // Both axes have two knots, so two axes are active; splevali_ refuses with 0 and leaves r as it
  // was.
  EXPECT_EQ(splevali_(&id, std::vector<double>{0.5, 0.5}.data(), &r), 0);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(capture.err(), "\n\nCall to splevali with spline of dimension greater than 1.\n");
  // A single-point second axis leaves one active axis.
  NDTable oneActive;
  // The first axis has one knot, so x = 100 plays no part. Along y the value runs from 1 to 3 over
  // [0, 2], and the trapezoid is (1 + 3) / 2 * 2 = 4.
  oneActive.axes = {{3.0}, {0, 2}};
  oneActive.values = {1, 3};
  const int oid = CreateLinear(oneActive);
  EXPECT_NEAR(Integral(oid, {100.0, 2.0}), 4.0, 1e-12);
}

TEST_F(NDTables, RangeTrackingReportsWhenAPointLeavesTheTable) {
  NDTable t;
  t.axes = {{0, 1, 2}, {10, 20}};
  t.values = {0, 1, 2, 3, 4, 5};
  const int id = CreateLinear(t);
  const double inside[] = {1.0, 15};
  const double above[] = {2.5, 15};
  const double below[] = {1.0, 5};
  run.free();
  // splextrapol_ returns 1 on the calls here where an axis has just left the table, and 0 while
  // the point stays inside or stays out.
  EXPECT_EQ(splextrapol_(&id, inside), 0);
  EXPECT_EQ(splextrapol_(&id, above), 1);  // just left through the top of axis 1
  EXPECT_EQ(splextrapol_(&id, above), 0);  // still out: nothing new
  EXPECT_EQ(splextrapol_(&id, below), 1);  // axis 2 leaves; axis 1 came back
  run.checking();
  EXPECT_EQ(splextrapol_(&id, inside), 0);  // held branches: reported, not switched
  EXPECT_EQ(run.reported(), 3);

  // spldlimit_ keeps a branch: 1 gives high, 0 passes x through and -1 gives low. In checking mode
  // the branch stays and a change is reported. So 0.5 while held on branch 1 still gives 1.0, and
  // -0.5 on branch 0 gives -0.5 unclamped.
  int branch = 0;
  const double low = 0, high = 1;
  double x = 1.5;
  run.free();
  EXPECT_EQ(spldlimit_(&x, &low, &high, &branch), 1.0);
  EXPECT_EQ(branch, 1);
  run.checking();
  x = 0.5;
  EXPECT_EQ(spldlimit_(&x, &low, &high, &branch), 1.0);  // held at the high side
  EXPECT_EQ(run.reported(), 3);
  run.checking();
  x = 1.2;
  EXPECT_EQ(spldlimit_(&x, &low, &high, &branch), 1.0);
  EXPECT_EQ(run.reported(), 2);
  run.free();
  x = 0.5;
  EXPECT_EQ(spldlimit_(&x, &low, &high, &branch), 0.5);
  EXPECT_EQ(branch, 0);
  run.checking();
  x = -0.5;
  EXPECT_EQ(spldlimit_(&x, &low, &high, &branch), -0.5);
  EXPECT_EQ(run.reported(), 3);
  run.free();
  EXPECT_EQ(spldlimit_(&x, &low, &high, &branch), 0.0);
  EXPECT_EQ(branch, -1);
}

TEST_F(NDTables, EntryChecksGiveTheirMessagesAndEvaluateNothing) {
  NDTable t;
  t.axes = {{0, 1}, {0, 1}};
  t.values = {0, 1, 2, 3};
  const int id = CreateLinear(t);
  // Table id 4 was never created, so every entry point must refuse it with 0, print its own
  // message and leave the outputs at their starting 7.
  const int bad = 4;
  const double point[] = {0.5, 0.5};
  double r = 7, packed[3] = {7, 7, 7}, all[2] = {7, 7};
  const int direction = 1;
  const int pair[] = {1, 2};
  EXPECT_EQ(spleval_(&bad, point, &r), 0);
  // The coordinate forms take one pointer per axis: two here, for the two-axis table.
  EXPECT_EQ(splevalv_(&bad, &point[0], &point[1], &r), 0);
  EXPECT_EQ(splevald_(&bad, &direction, point, &r), 0);
  EXPECT_EQ(splevalvd_(&bad, &direction, &point[0], &point[1], &r), 0);
  EXPECT_EQ(splevalalld_(&bad, point, all), 0);
  EXPECT_EQ(splevalvalld_(&bad, &point[0], &point[1], &all[0], &all[1]), 0);
  EXPECT_EQ(splevald2_(&bad, pair, point, &r), 0);
  EXPECT_EQ(splevalvd2_(&bad, pair, &point[0], &point[1], &r), 0);
  EXPECT_EQ(splevalalld2_(&bad, point, packed), 0);
  EXPECT_EQ(splevalvalld2_(&bad, &point[0], &point[1], &packed[0], &packed[1], &packed[2]), 0);
  EXPECT_EQ(splevali_(&bad, point, &r), 0);
  EXPECT_EQ(splextrapol_(&bad, point), 0);
  EXPECT_EQ(capture.err(),
            "\n\nCall to spleval with invalid index 4\n"
            "\n\nCall to splevalv with invalid index 4\n"
            "\n\nCall to splevald with invalid index 4\n"
            "\n\nCall to splevalvd with invalid index 4\n"
            "\n\nCall to splevalalld with invalid index 4\n"
            "\n\nCall to splevalvalld with invalid index 4\n"
            "\n\nCall to splevald2 with invalid index 4\n"
            "\n\nCall to splevalvd2 with invalid index 4\n"
            "\n\nCall to splevalalld2 with invalid index 4\n"
            "\n\nCall to splevalvalld2 with invalid index 4\n"
            "\n\nCall to splevali with invalid index 4\n"
            "\n\nCall to splextrapol with invalid index 4\n");
  // Clearing the capture lets the next check see only the direction messages.
  capture.clear();
  // Directions count from 1 over the two axes, so 0 and 3 fall outside on either side. The d2
  // forms check each direction of the pair separately and say which one failed.
  const int zero = 0, three = 3;
  const int firstBad[] = {0, 1};
  const int secondBad[] = {2, 3};
  EXPECT_EQ(splevald_(&id, &zero, point, &r), 0);
  EXPECT_EQ(splevalvd_(&id, &three, &point[0], &point[1], &r), 0);
  EXPECT_EQ(splevald2_(&id, firstBad, point, &r), 0);
  EXPECT_EQ(splevald2_(&id, secondBad, point, &r), 0);
  EXPECT_EQ(splevalvd2_(&id, firstBad, &point[0], &point[1], &r), 0);
  EXPECT_EQ(splevalvd2_(&id, secondBad, &point[0], &point[1], &r), 0);
  EXPECT_EQ(capture.err(),
            "\n\nCall to splevald with invalid direction 0\n"
            "\n\nCall to splevalvd with invalid direction 3\n"
            "\n\nCall to splevald2 with invalid first direction : 0\n"
            "\n\nCall to splevald2 with invalid second direction : 3\n"
            "\n\nCall to splevalvd2 with invalid first direction : 0\n"
            "\n\nCall to splevalvd2 with invalid second direction : 3\n");
  // Every call failed before evaluating, so the outputs keep the 7 they started with.
  EXPECT_EQ(r, 7);
  EXPECT_EQ(all[0], 7);
  EXPECT_EQ(packed[0], 7);
}

}  // namespace
