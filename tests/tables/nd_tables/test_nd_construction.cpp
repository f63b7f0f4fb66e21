// Creation of piecewise-constant and multilinear n-D tables: the checks and
// their messages, axis reduction, storage of decreasing axes, point dropping,
// the store's slots, and the operations that change a record afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../nd_table_fixture.h"

namespace {

using qortest::CreateConstant;
using qortest::CreateLinear;
using qortest::ValueAt;
using qortest::EvalAllD;
using qortest::EvalD;
using qortest::NDTable;
using qortest::NDTables;
using qor::tables::NDSplines;

// f = 1 + x + 10 y + 100 z sampled on the given axes: every value names its
// grid point, so a misplaced entry shows.
NDTable Grid(const std::vector<std::vector<double>> &axes, int indicator = 1) {
  NDTable t;
  t.axes = axes;
  t.defaultIndicator = indicator;
  // The scale grows tenfold per axis, so axis k adds 10^k times its coordinate: the point (2, 3,
  // 4) gives 1 + 2 + 30 + 400 = 433.
  t.Fill([](const std::vector<double> &v) {
    double f = 1.0;
    double scale = 1.0;
    for (double c : v) {
      f += scale * c;
      scale *= 10.0;
    }
    return f;
  });
  return t;
}

// Nine axes of two points each are one past the limit; both kinds refuse them with -1 and name
// their own entry in the message.
TEST_F(NDTables, DimensionLimitIsEightAxes) {
  NDTable nine = Grid(std::vector<std::vector<double>>(9, {0, 1}));
  EXPECT_EQ(CreateLinear(nine), -1);
  EXPECT_EQ(capture.err(), "\n\nCall to lsplinitnd with dim=9.\nMaximum dimension is 8.\n");
  // The capture keeps every message written so far, so it is emptied before the next exact
  // comparison.
  capture.clear();
  EXPECT_EQ(CreateConstant(nine), -1);
  EXPECT_EQ(capture.err(), "\n\nCall to csplinitnd with dim=9.\nMaximum dimension is 8.\n");
  capture.clear();

  NDTable eight = Grid(std::vector<std::vector<double>>(8, {0, 1}));
  const int id = CreateLinear(eight);
  ASSERT_GE(id, 0);
  EXPECT_EQ(capture.err(), "");
  // f is affine, so the multilinear value is exact at any point.
  const std::vector<double> p = {0.5, 0.25, 0.75, 0.125, 0.5, 0.5, 0.375, 0.625};
  // Each coordinate times its power of ten: 0.5, 0.25·10, 0.75·100, and so on up to 0.625·10^7;
  // the sum is near 6.7e6, hence the loose 1e-6 tolerance.
  EXPECT_NEAR(ValueAt(id, p), 1 + 0.5 + 2.5 + 75 + 125 + 5000 + 50000 + 375000 + 6250000, 1e-6);

  const int zero = 0;
  const int none[1] = {0};
  const double *noAxes[1] = {nullptr};
  const int codes[2] = {2, 2};
  const int flag = 0;
  // A dimension of zero is refused by the raw entry with its own message, which opens with one
  // newline instead of two.
  EXPECT_EQ(lsplinitnd_(&zero, none, noAxes, nullptr, codes, &flag), -1);
  EXPECT_EQ(capture.err(), "\nThe dimension of splines must be strictly positive.\n");
}

// With one point on every axis the record keeps a single active axis and holds each axis at its
// only abscissa.
TEST_F(NDTables, OnePointPerAxisIsAConstantButNoLine) {
  NDTable t = Grid({{2.0}, {3.0}, {4.0}});
  const int id = CreateConstant(t);
  ASSERT_GE(id, 0);
  ASSERT_NE(Record(id), nullptr);
  EXPECT_EQ(Record(id)->active, 1);
  EXPECT_EQ(Record(id)->given, 3);
  // Every query gives the lone entry, f(2, 3, 4) = 433, however far the point lies from the data.
  EXPECT_EQ(ValueAt(id, {-7, 100, 0}), 1 + 2 + 30 + 400);

  // The linear kind needs two points per axis, so the same table is refused and axis 1 is named.
  EXPECT_EQ(CreateLinear(t), -1);
  EXPECT_EQ(capture.err(),
            "\n\nLinear interpolation requires at least 2 data points in each direction.\n"
            "Please check axis 1.\n\n");
}

TEST_F(NDTables, AnAxisWithoutPointsIsRefusedByItsPosition) {
  // Axes (3, 0, 4): the empty axis goes behind the two active ones, to
  // position 3 of the order list.
  NDTable t;
  t.axes = {{0, 1, 2}, {}, {0, 1, 2, 3}};
  // Twelve entries are the product 3 x 4 of the two axes that have points.
  t.values.assign(12, 1.0);
  EXPECT_EQ(CreateLinear(t), -1);
  EXPECT_EQ(capture.err(),
            "\n\nLinear interpolation requires at least 2 data points in each direction.\n"
            "Please check axis 3.\n\n");
  capture.clear();
  // The constant kind asks for only one point per axis, but the empty axis still fails and the
  // same stored position is named.
  EXPECT_EQ(CreateConstant(t), -1);
  EXPECT_EQ(capture.err(),
            "\n\nConstant interpolation requires at least 1 data points in each direction.\n"
            "Please check axis 3.\n\n");
}

// Each case gives a label for the failure output, the kind to create (constant or linear) and the
// whole expected error text.
struct RefusalCase {
  const char *what;
  NDTable table;
  bool constant;
  std::string messages;
};

TEST_F(NDTables, BadInputIsRefusedWithItsMessages) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  NDTable nanTable = Grid({{0, 1, 2}, {0, 1}});
  // Entry index 4 is reported as item 5: table items are counted from 1.
  nanTable.values[4] = nan;
  NDTable infAxis = Grid({{0, 1, 2}, {0, 1, 2, 3}});
  // The infinity sits at index 2 of the second axis and is reported as item 3 of axis 2.
  infAxis.axes[1][2] = inf;
  // Items 2 and 3 of the second axis are both 1, so that axis is not strictly monotonic.
  NDTable flat = Grid({{0, 1, 2}, {0, 1, 1, 2}});
  // The axis falls from 3 to 1 and then rises to 2; the turn is reported at items 2 and 3, whose
  // values are 1 and 2.
  NDTable zigzag = Grid({{3, 1, 2}});
  NDTable constThree = Grid({{0, 1}, {0, 1}});
  // Indicators come in pairs per axis (low, high); the 3 is the high one of axis 2, and the
  // constant kind allows only 1 to 2.
  constThree.indicators = {1, 2, 2, 3};
  NDTable linearFour = Grid({{0, 1}, {0, 1}});
  // The 4 is the low indicator of axis 2, outside the linear range of 1 to 3.
  linearFour.indicators = {1, 2, 4, 1};
  NDTable linearZero = Grid({{0, 1}, {0, 1}});
  // The 0 is the low indicator of axis 1.
  linearZero.indicators = {0, 2, 2, 2};
  // The indicator check comes before the data checks.
  NDTable both = nanTable;
  both.indicators = {1, 1, 1, 7};

  const RefusalCase cases[] = {
      {"NaN in the table, fifth entry", nanTable, false,
       "\n\nNaN or Inf found in table data.\nPlease check item 5 of table array.\n\n"},
      {"infinity in axis 2, third item", infAxis, false,
       "\n\nNaN or Inf found in axis data.\nPlease check item 3 of axis 2.\n\n"},
      {"repeated abscissa on axis 2", flat, false,
       "\n\nSpline interpolation requires strictly monotonic x values.\n"
       "Please check items 2 and 3 (resp. 1 and 1) of axis 2.\n\n"},
      {"axis turning back", zigzag, true,
       "\n\nSpline interpolation requires strictly monotonic x values.\n"
       "Please check items 2 and 3 (resp. 1 and 2) of axis 1.\n\n"},
      {"constant indicator 3 on axis 2", constThree, true,
       "\n\nConstant interpolation requires the boundary condition indicator be in range 1 "
       "to 2.\n\nPlease check the boundary conditions of axis 2.\n\n"},
      {"linear indicator 4 on axis 2", linearFour, false,
       "\n\nSpline interpolation requires the boundary condition indicator be in range 1 to "
       "3.\n\nPlease check the boundary conditions of axis 2.\n\n"},
      {"linear indicator 0 on axis 1", linearZero, false,
       "\n\nSpline interpolation requires the boundary condition indicator be in range 1 to "
       "3.\n\nPlease check the boundary conditions of axis 1.\n\n"},
      {"indicators before data", both, false,
       "\n\nSpline interpolation requires the boundary condition indicator be in range 1 to "
       "3.\n\nPlease check the boundary conditions of axis 2.\n\n"},
  };
  for (const RefusalCase &c : cases) {
    // Clearing before each case lets every message be compared on its own.
    capture.clear();
    const int id = c.constant ? CreateConstant(c.table) : CreateLinear(c.table);
    EXPECT_EQ(id, -1) << c.what;
    EXPECT_EQ(capture.err(), c.messages) << c.what;
  }
  // Refusals before the record is built take no slot.
  EXPECT_EQ(NDSplines().count(), 0);
}

TEST_F(NDTables, UnequalCyclicLinesAreRefusedAndTheSlotReused) {
  // The first table created in an empty store takes slot 0.
  const int first = CreateLinear(Grid({{0, 1}, {0, 1}}));
  EXPECT_EQ(first, 0);
  // Cyclic along axis 2: the lines y = 0 and y = 2 must be equal. One entry
  // of the last line differs.
  NDTable cyclic;
  cyclic.axes = {{0, 1, 2}, {0, 1, 2}};
  // The 3 x 3 values run along the first axis fastest, so the lines y = 0 and y = 2 are {1, 2, 3}
  // and {1, 2, 3.5}.
  cyclic.values = {1, 2, 3, 4, 5, 6, 1, 2, 3.5};
  // Low indicator 3 on axis 2 asks for the cyclic mode there.
  cyclic.indicators = {2, 2, 3, 1};
  EXPECT_EQ(CreateLinear(cyclic), -1);
  EXPECT_EQ(capture.err(),
            "\n\nFor cyclic mode, the first and the last u values must be identical.\n"
            "Check the values of u in direction 2\n");
  // This refusal comes after the record is made, so the store counts two slots although only one
  // table was accepted.
  EXPECT_EQ(NDSplines().count(), 2);
  EXPECT_EQ(CreateLinear(Grid({{0, 1}})), 1);  // the refused record's slot
  EXPECT_EQ(NDSplines().count(), 2);

  // With the last line now equal to the first, the cyclic table is accepted and goes to slot 2,
  // since slot 1 was taken again above.
  cyclic.values[8] = 3;
  EXPECT_EQ(CreateLinear(cyclic), 2);
}

TEST_F(NDTables, FreedSlotsAreReusedAndFreeingIsChecked) {
  // Three tables fill slots 0, 1 and 2 in order.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(CreateLinear(Grid({{0, 1}})), k);
  const int middle = 1;
  EXPECT_EQ(splfree_(&middle), 1);
  // Freeing a slot that is already free still returns 1.
  EXPECT_EQ(splfree_(&middle), 1);  // already free: nothing more
  double r = 0;
  const double at[] = {0.5};
  // Evaluating a freed slot returns 0 and reports the index as invalid.
  EXPECT_EQ(spleval_(&middle, at, &r), 0);
  EXPECT_EQ(capture.err(), "\n\nCall to spleval with invalid index 1\n");
  // The freed middle slot is the first one handed out again, here to a table of the constant kind.
  EXPECT_EQ(CreateConstant(Grid({{0, 1, 2}})), 1);

  capture.clear();
  const int outside = 3;
  const int negative = -1;
  // Index 3 equals the slot count and -1 is negative; both are refused with 0, and their two
  // messages follow one another in the capture.
  EXPECT_EQ(splfree_(&outside), 0);
  EXPECT_EQ(splfree_(&negative), 0);
  EXPECT_EQ(capture.err(),
            "\n\nCall to splfree with invalid index 3\n\n\nCall to splfree with invalid index -1\n");
}

TEST_F(NDTables, TheStoreIsReleasedAtTheEndOfTheRun) {
  CreateLinear(Grid({{0, 1}}));
  CreateLinear(Grid({{0, 1}}));
  EXPECT_EQ(NDSplines().count(), 2);
  // Ending the run empties the store that belongs to the fixture.
  run.endRun();
  EXPECT_EQ(NDSplines().count(), 0);
}

TEST_F(NDTables, SinglePointAxesMoveBehindTheActiveOnes) {
  struct Case {
    std::vector<int> points;
    int active;
    std::vector<int> order;
    std::vector<int> strides;
  };
  // order[p]: the caller's axis at stored position p.
  const Case cases[] = {
      {{3, 1, 4}, 2, {0, 2, 1}, {1, 3, 12}},
      {{1, 3, 4}, 2, {1, 2, 0}, {1, 3, 12}},
      {{1, 1, 4}, 1, {2, 1, 0}, {1, 4, 4}},
      {{1, 5}, 1, {1, 0}, {1, 5}},
      {{3, 4, 1}, 2, {0, 1, 2}, {1, 3, 12}},  // the last axis is cut, not moved
      {{1, 1, 1}, 1, {2, 1, 0}, {1, 1, 1}},
  };
  for (const Case &c : cases) {
    std::vector<std::vector<double>> axes;
    for (int n : c.points) {
      std::vector<double> a;
      // The abscissas 0.5 i² + i are 0, 1.5, 4, 7.5, …, which rise strictly for any count.
      for (int i = 0; i < n; ++i) a.push_back(0.5 * i * i + i);
      axes.push_back(a);
    }
    const int id = CreateConstant(Grid(axes));
    ASSERT_GE(id, 0);
    const NDSplineSpace *r = Record(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->active, c.active);
    EXPECT_EQ(r->order, c.order);
    // Strides are products of the point counts of the stored axes before each one; for points (3,
    // 1, 4) the stored order is (3, 4, 1), giving 1, 3, 12.
    EXPECT_EQ(r->strides, c.strides);
    for (size_t p = 0; p < c.order.size(); ++p) {
      // inverse undoes order: it maps each caller's axis back to its stored position.
      EXPECT_EQ(r->inverse[static_cast<size_t>(c.order[p])], static_cast<int>(p));
      EXPECT_EQ(r->points[p], c.points[static_cast<size_t>(c.order[p])]);
    }
    // The corner count covers every axis, dropped ones included: three axes give 2^3 = 8.
    EXPECT_EQ(r->corners, 1 << c.points.size());
  }
}

TEST_F(NDTables, DroppedAxisIsIgnoredInValuesAndDerivatives) {
  // 3 x 1 x 4 of f = 1 + x + 100 z (the middle axis sits at y = 0.5).
  NDTable t = Grid({{0, 1, 3}, {0.5}, {0, 2, 3, 7}});
  const int id = CreateLinear(t);
  ASSERT_GE(id, 0);
  ASSERT_NE(Record(id), nullptr);
  EXPECT_EQ(Record(id)->active, 2);
  for (double y : {-100.0, 0.5, 3.0, 1e9}) {
    // x = 2 and z = 5 lie inside their axes and f is affine, so the value is exact: 1 + 2 + 10·0.5
    // + 500 = 508 for any y.
    EXPECT_NEAR(ValueAt(id, {2.0, y, 5.0}), 1 + 2 + 5 + 500, 1e-12) << y;
    // Directions in EvalD count from 1, while the vector from EvalAllD counts from 0.
    EXPECT_EQ(EvalD(id, 2, {2.0, y, 5.0}), 0.0);
    const std::vector<double> all = EvalAllD(id, {2.0, y, 5.0});
    EXPECT_NEAR(all[0], 1.0, 1e-12);
    EXPECT_EQ(all[1], 0.0);
    EXPECT_NEAR(all[2], 100.0, 1e-12);
  }
  EXPECT_NEAR(EvalD(id, 3, {2.0, 0.0, 5.0}), 100.0, 1e-12);

  // The same data with the first axis given decreasing.
  NDTable reversed = t;
  reversed.axes[0] = {3, 1, 0};
  // Refilling makes each value follow its abscissa along the reversed axis, so both tables
  // describe the same function.
  reversed.Fill([](const std::vector<double> &v) { return 1 + v[0] + 10 * v[1] + 100 * v[2]; });
  const int rid = CreateLinear(reversed);
  for (double x : {-1.0, 0.0, 0.3, 1.0, 2.9, 3.0, 4.5})
    for (double z : {-2.0, 0.0, 1.0, 2.5, 7.0, 9.0}) {
      // Exact equality holds inside and outside the range on both axes, so storing the axis in
      // increasing order changes no result.
      EXPECT_EQ(ValueAt(rid, {x, 0.5, z}), ValueAt(id, {x, 0.5, z})) << x << " " << z;
      EXPECT_EQ(EvalAllD(rid, {x, 0.5, z}), EvalAllD(id, {x, 0.5, z})) << x << " " << z;
    }
}

TEST_F(NDTables, OneActiveAxisTakesTheIndicatorsOfItsOwnAxis) {
  // 1 x 3 table: the active axis is the caller's second; its high indicator 1
  // extrapolates, the first axis's 2 would hold.
  NDTable t;
  t.axes = {{7.0}, {0, 1, 2}};
  t.values = {0, 1, 4};
  t.indicators = {2, 2, 2, 1};
  const int id = CreateLinear(t);
  // Beyond x = 2 the high indicator 1 continues the last segment: 4 + (4 - 1)·1 = 7.
  EXPECT_DOUBLE_EQ(ValueAt(id, {7.0, 3.0}), 7.0);
  ASSERT_NE(Record(id), nullptr);
  // The stored indicators are those of the caller's second axis, now at position 0.
  EXPECT_EQ(Record(id)->indicators[0], 2);
  EXPECT_EQ(Record(id)->indicators[1], 1);
}

TEST_F(NDTables, DecreasingAxesAreStoredIncreasingWithTheirTable) {
  NDTable t = Grid({{4, 2, 1}, {3, 0}});
  t.indicators = {1, 2, 2, 1};  // stay with their sides: low is the smallest abscissa
  const int id = CreateLinear(t);
  const NDSplineSpace *r = Record(id);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->axes[0], (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(r->axes[1], (std::vector<double>{0, 3}));
  // Stored (i, j) holds f at (x_i, y_j) of the increasing axes.
  EXPECT_EQ(r->table, (std::vector<double>{2, 3, 5, 32, 33, 35}));
  // The indicators are kept as given, because low always means the smallest abscissa.
  EXPECT_EQ(r->indicators, (std::vector<int>{1, 2, 2, 1}));
}

TEST_F(NDTables, ConstantKindStoresItsIndicatorsOneUp) {
  NDTable t = Grid({{0, 1}, {0, 1, 2}});
  t.indicators = {1, 2, 2, 1};
  // The last line along axis 2 repeats the first one: {1, 2} at both y = 0 and y = 2.
  t.values = {1, 2, 3, 4, 1, 2};  // cyclic along axis 2
  const int id = CreateConstant(t);
  ASSERT_NE(Record(id), nullptr);
  // Each indicator is stored one higher than given: {1, 2, 2, 1} becomes {2, 3, 3, 2}, and the
  // kind code 0 marks the constant kind.
  EXPECT_EQ(Record(id)->indicators, (std::vector<int>{2, 3, 3, 2}));
  EXPECT_EQ(Record(id)->kind, 0);
}

TEST_F(NDTables, OneAxisTablesDropPointsThatAreNoCells) {
  struct Case {
    const char *what;
    bool constant;
    std::vector<double> x, y;
    std::vector<double> keptX;
  };
  const Case cases[] = {
      {"constant 1,1,2,2,2 keeps the first, the third and the last", true, {0, 1, 2, 3, 4},
       {1, 1, 2, 2, 2}, {0, 2, 4}},
      {"constant, decreasing axis", true, {4, 3, 2, 1, 0}, {2, 2, 2, 1, 1}, {0, 2, 4}},
      {"constant, nothing repeated", true, {0, 1, 2}, {1, 2, 1}, {0, 1, 2}},
      {"constant, two points stay", true, {0, 1}, {5, 5}, {0, 1}},
      {"linear straight line keeps its ends", false, {0, 1, 2, 5}, {1, 3, 5, 11}, {0, 5}},
      {"linear, a kink stays", false, {0, 1, 2, 3}, {0, 1, 2, 4}, {0, 2, 3}},
      {"linear, equal values are a flat line", false, {0, 1, 2, 3}, {1, 1, 1, 2}, {0, 2, 3}},
  };
  for (const Case &c : cases) {
    NDTable t;
    t.axes = {c.x};
    t.values = c.y;
    t.defaultIndicator = 1;
    const int id = c.constant ? CreateConstant(t) : CreateLinear(t);
    ASSERT_NE(Record(id), nullptr) << c.what;
    EXPECT_EQ(Record(id)->axes[0], c.keptX) << c.what;
    EXPECT_EQ(Record(id)->points[0], static_cast<int>(c.keptX.size())) << c.what;
    // Dropping never changes a value at the data.
    for (size_t i = 0; i < c.x.size(); ++i) EXPECT_EQ(ValueAt(id, {c.x[i]}), c.y[i]) << c.what;
  }
}

TEST_F(NDTables, ReorderingKeepsTheCallersView) {
  // 3 x 4 x 2 of a non-symmetric multilinear function.
  NDTable t = Grid({{0, 1, 3}, {-1, 0, 2, 5}, {0, 1}});
  // The x·y·z term makes the function differ under any swap of axes, so a misplaced entry shows.
  t.Fill([](const std::vector<double> &v) { return 1 + v[0] * v[1] - 3 * v[2] + v[0] * v[1] * v[2]; });
  const int id = CreateLinear(t);
  const std::vector<std::vector<double>> points = {
      {0.5, 1.0, 0.25}, {2.0, -0.5, 0.75}, {2.9, 4.0, 0.5}, {4.0, 6.0, 2.0}};
  std::vector<double> before;
  std::vector<std::vector<double>> beforeD;
  for (const auto &p : points) {
    before.push_back(ValueAt(id, p));
    beforeD.push_back(EvalAllD(id, p));
  }
  const int yAxis = 1;
  const int on = 1;
  // The y axis is marked before reordering, so the test can see the mark follow the axis to its
  // new position.
  ASSERT_EQ(splxtime_(&id, &yAxis, &on), 1);
  const int order[] = {2, 0, 1};
  EXPECT_EQ(splreorder_(&id, order), 1);
  const NDSplineSpace *r = Record(id);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->order, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(r->inverse, (std::vector<int>{1, 2, 0}));
  // Stored point counts are (2, 3, 4), so the strides are 1, 2 and 6.
  EXPECT_EQ(r->strides, (std::vector<int>{1, 2, 6}));
  EXPECT_EQ(r->timeAxis, (std::vector<int>{0, 0, 1}));  // moved with the y axis
  // Stored (k, i, j) with the third axis fastest.
  EXPECT_EQ(r->table[1], t.values[12]);  // (x0, y0, z1)
  EXPECT_EQ(r->table[2], t.values[1]);   // (x1, y0, z0)
  EXPECT_EQ(r->table[6], t.values[3]);   // (x0, y1, z0)
  for (size_t k = 0; k < points.size(); ++k) {
    EXPECT_NEAR(ValueAt(id, points[k]), before[k], 1e-12);
    const std::vector<double> d = EvalAllD(id, points[k]);
    // Derivatives still come back in the caller's axis order after the reorder.
    for (size_t a = 0; a < 3; ++a) EXPECT_NEAR(d[a], beforeD[k][a], 1e-12);
  }
}

TEST_F(NDTables, ChangesAfterCreationAreChecked) {
  const int id = CreateLinear(Grid({{0, 1, 2}, {0, 1}}));
  const int bad = 5;
  const int order[] = {0, 0};
  EXPECT_EQ(splreorder_(&bad, order), 0);
  // {0, 0} repeats an axis, so it is not a permutation of the two active axes.
  EXPECT_EQ(splreorder_(&id, order), 0);
  const int indices[] = {2, 1};
  const int outside[] = {3, 0};
  const double value = 42.0;
  EXPECT_EQ(splsetpt_(&bad, indices, &value), 0);
  // Grid indices count from 0; index 3 is past the three points of axis 0.
  EXPECT_EQ(splsetpt_(&id, outside, &value), 0);
  const int axis = 2;
  const int flag = 1;
  EXPECT_EQ(splxtime_(&bad, &axis, &flag), 0);
  // Axis indices here count from 0, so 2 names an axis that does not exist.
  EXPECT_EQ(splxtime_(&id, &axis, &flag), 0);
  // All six refusals pile up in one capture, in the order of the calls.
  EXPECT_EQ(capture.err(),
            "\n\nCall to splreorder with invalid index 5\n"
            "\n\nCall to splreorder with an order that is not a permutation of the 2 active "
            "axes (0 to 1).\n"
            "\n\nCall to splsetpt with invalid index 5\n"
            "\n\nCall to splsetpt with invalid grid index 3 on axis 0.\n"
            "\n\nCall to splxtime with invalid index 5\n"
            "\n\nCall to splxtime with invalid axis index 2\n");

  EXPECT_EQ(splsetpt_(&id, indices, &value), 1);
  // The point (x2, y1), whose value was f = 13, now holds 42.
  EXPECT_EQ(ValueAt(id, {2.0, 1.0}), 42.0);
  // At x = 1.5 the value lies halfway between (1, 1), which is 12, and the new 42: (12 + 42) / 2 =
  // 27.
  EXPECT_EQ(ValueAt(id, {1.5, 1.0}), (1 + 1 + 10 + 42.0) / 2);

  capture.clear();
  EXPECT_EQ(splfree_(&id), 1);
  const int identity[] = {0, 1};
  EXPECT_EQ(splreorder_(&id, identity), 0);
  EXPECT_EQ(splsetpt_(&id, indices, &value), 0);
  // After the free, splreorder reports the slot as freed, while splsetpt reports an invalid index.
  EXPECT_EQ(capture.err(),
            "\n\nThe spline 0 seems to be freed.\n\n\nCall to splsetpt with invalid index 0\n");
}

TEST_F(NDTables, ATableTooLargeToIndexEndsTheRun) {
  // 50000 x 50000 entries exceed what int strides can address.
  NDTable t;
  // 50000 x 50000 is 2.5e9 entries, above the largest 32-bit int, 2147483647.
  std::vector<double> x(50000);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i);
  t.axes = {x, x};
  t.values = {0.0};  // never read: the size is refused first
  // The creation does not return normally; GuardStatus returns 1 and the error text names
  // CreateSplineSpace.
  EXPECT_EQ(qor::GuardStatus("lsplinitnd", [&] {
              CreateLinear(t);
              return 0;
            }),
            1);
  EXPECT_NE(capture.err().find("CreateSplineSpace"), std::string::npos);
}

TEST_F(NDTables, ACyclicAxisIsNeverATimeAxis) {
  NDTable t;
  t.axes = {{0, 1, 2}, {0, 1}};
  // Along the first axis each line starts and ends on the same value (1 … 1 and 3 … 3), as the
  // cyclic low indicator 3 requires.
  t.values = {1, 2, 1, 3, 4, 3};
  t.indicators = {3, 1, 2, 2};
  const int id = CreateLinear(t);
  const int cyclicAxis = 0;
  const int plainAxis = 1;
  const int on = 1;
  const int off = 0;
  // The call succeeds on the cyclic axis, yet the stored mark below stays 0 there.
  EXPECT_EQ(splxtime_(&id, &cyclicAxis, &on), 1);
  EXPECT_EQ(splxtime_(&id, &plainAxis, &on), 1);
  ASSERT_NE(Record(id), nullptr);
  EXPECT_EQ(Record(id)->timeAxis, (std::vector<int>{0, 1}));
  // Passing 0 clears the mark that was set on the plain axis.
  EXPECT_EQ(splxtime_(&id, &plainAxis, &off), 1);
  EXPECT_EQ(Record(id)->timeAxis, (std::vector<int>{0, 0}));
}

}  // namespace
