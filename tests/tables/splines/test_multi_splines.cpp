// T1D and T3D multi-splines: blends, end rules, cyclic axes, held intervals,
// creation refusals and invalid ids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "tables/spline_services.h"

namespace {

using qortest::Eval;
using qortest::Step;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Slice {
  double y;
  std::vector<double> x, z;
};

// One table in the form the creators take, with modes that change nothing
// unless a test sets them.
struct T1dTable {
  std::vector<Slice> slices;
  int top = 2, bottom = 2;
  int left = 2, right = 2;  // out-of-range modes of the slice splines
  int type = 0;             // 0 linear, 1 cubic
  int leftEnd = 1, rightEnd = 1;
  double leftSlope = 0.0, rightSlope = 0.0;
};

struct Flat {
  std::vector<int> npts;
  std::vector<double> x, y, z;
  void Add(const Slice &s) {
    npts.push_back(static_cast<int>(s.x.size()));
    x.insert(x.end(), s.x.begin(), s.x.end());
    z.insert(z.end(), s.z.begin(), s.z.end());
    y.push_back(s.y);
  }
};

int CreateT1d(const T1dTable &t) {
  Flat f;
  for (const Slice &s : t.slices) f.Add(s);
  const int n = static_cast<int>(t.slices.size());
  return msplinit_(&n, f.npts.data(), f.x.data(), f.y.data(), f.z.data(), &t.top, &t.bottom,
                   &t.leftEnd, &t.leftSlope, &t.rightEnd, &t.rightSlope, &t.left, &t.right,
                   &t.type);
}

double Value(int id, double x, double y, int flag = 1) { return getmspl_(&id, &x, &y, &flag); }
double SlopeX(int id, double x, double y, int flag = 1) { return getmspdx_(&id, &x, &y, &flag); }
double SlopeY(int id, double x, double y, int flag = 1) { return getmspdy_(&id, &x, &y, &flag); }

// z = x at y = 0 and z = 2x at y = 1: z(x, y) = (1 + y) x between them.
T1dTable LinearFamily(int type, bool descending) {
  T1dTable t;
  t.type = type;
  if (type == 1) {  // a natural cubic through collinear points is their line
    t.slices = {{0.0, {0, 1, 2}, {0, 1, 2}}, {1.0, {0, 1, 2}, {0, 2, 4}}};
  } else {
    t.slices = {{0.0, {0, 2}, {0, 2}}, {1.0, {0, 2}, {0, 4}}};
  }
  if (descending) std::swap(t.slices[0], t.slices[1]);
  return t;
}

struct MultiSplines : ::testing::Test {
  qortest::DiscontinuityHarness run;
  qortest::CaptureMessages capture;
  void SetUp() override { run.free(); }
};

// ---- T1D ----------------------------------------------------------------------

struct EndCase {
  const char *what;
  int bottom, top;
  double y;
  double value, slopeY;  // at x = 1, from z = (1 + y) x or the held end slice
};

TEST_F(MultiSplines, BlendAndEndRulesFollowTheSlicesWhateverTheirOrderAndType) {
  const EndCase cases[] = {
      {"inside: (1 + 0.25) x", 2, 2, 0.25, 1.25, 1.0},
      {"on the lower slice", 2, 2, 0.0, 1.0, 1.0},
      {"bottom 1 extrapolates the lowest two", 1, 2, -1.0, 0.0, 1.0},
      {"bottom 2 holds the lowest slice", 2, 2, -1.0, 1.0, 0.0},
      {"bottom 3 holds like 2", 3, 2, -1.0, 1.0, 0.0},
      {"top 1 extrapolates the highest two", 2, 1, 2.0, 3.0, 1.0},
      {"top 2 holds the highest slice", 2, 2, 2.0, 2.0, 0.0},
      {"the highest ordinate itself is above", 2, 2, 1.0, 2.0, 0.0},
  };
  for (int type : {0, 1}) {
    for (bool descending : {false, true}) {
      for (const EndCase &c : cases) {
        T1dTable t = LinearFamily(type, descending);
        t.bottom = c.bottom;
        t.top = c.top;
        if (c.bottom == 3) t.slices[1].z = t.slices[0].z;  // cyclic data must agree
        const int id = CreateT1d(t);
        ASSERT_GE(id, 0) << c.what << capture.err();
        const std::string where =
            std::string(c.what) + (type ? " cubic" : " linear") + (descending ? " descending" : "");
        if (c.bottom == 3) {  // both slices z = x now
          EXPECT_DOUBLE_EQ(Value(id, 1.0, c.y), descending ? 2.0 : 1.0) << where;
          continue;
        }
        EXPECT_NEAR(Value(id, 1.0, c.y), c.value, 1e-12) << where;
        EXPECT_NEAR(SlopeY(id, 1.0, c.y), c.slopeY, 1e-12) << where;
        // dz/dx = 1 + y wherever the blend applies; the held slice's own slope else.
        const double slopeX = c.slopeY == 0.0 ? c.value : 1.0 + c.y;
        EXPECT_NEAR(SlopeX(id, 1.0, c.y), slopeX, 1e-12) << where;
      }
    }
  }
  EXPECT_EQ(capture.err(), "");
}

TEST_F(MultiSplines, SlicesWithTheirOwnAbscissaeAreEachInterpolatedThenBlended) {
  // Slice y = 0 samples x^2 at 0, 1, 2, 3 (linear: 6.5 at x = 2.5, slope 5);
  // slice y = 2 samples 3x at 0, 1.5, 3 (7.5, slope 3); y = 0.5 weighs them 3:1.
  T1dTable t;
  t.slices = {{2.0, {3, 1.5, 0}, {9, 4.5, 0}}, {0.0, {0, 1, 2, 3}, {0, 1, 4, 9}}};
  const int id = CreateT1d(t);
  ASSERT_EQ(id, 0);
  EXPECT_DOUBLE_EQ(Value(id, 2.5, 0.5), 0.75 * 6.5 + 0.25 * 7.5);
  EXPECT_DOUBLE_EQ(SlopeX(id, 2.5, 0.5), 0.75 * 5.0 + 0.25 * 3.0);
  EXPECT_DOUBLE_EQ(SlopeY(id, 2.5, 0.5), (7.5 - 6.5) / 2.0);
}

T1dTable ThreeSlices() {  // z = x, 2x, 4x at y = 0, 1, 2
  T1dTable t;
  t.slices = {{0.0, {0, 2}, {0, 2}}, {1.0, {0, 2}, {0, 4}}, {2.0, {0, 2}, {0, 8}}};
  return t;
}

TEST_F(MultiSplines, HeldEvaluationKeepsTheOldPairAndReportsTheCrossing) {
  const int id = CreateT1d(ThreeSlices());
  const Step steps[] = {
      {Eval::FirstCall, 0.5, 1.5, 0, "first call: slices 0 and 1"},
      {Eval::Checking, 0.9, 1.9, 2, "same interval"},
      {Eval::Checking, 1.5, 2.5, 3, "pair 0-1 extrapolated, crossing reported"},
      {Eval::Locked, 1.5, 2.5, 1, "locked: held, not reported"},
      {Eval::Free, 1.5, 3.0, 0, "free: slices 1 and 2"},
      {Eval::Checking, -0.5, -1.0, 3, "pair 1-2 extrapolated below: 2.5 * 2 - 1.5 * 4"},
  };
  qortest::RunSteps(run, steps, [&](double y) { return Value(id, 1.0, y); });

  const Step unheld[] = {
      {Eval::Free, 0.5, 1.5, 0, "free"},
      {Eval::Checking, 1.5, 3.0, 2, "flag 0: the new pair, nothing reported"},
  };
  qortest::RunSteps(run, unheld, [&](double y) { return Value(id, 1.0, y, 0); });
}

TEST_F(MultiSplines, EveryEvaluatorHoldsItsOwnInterval) {
  const int id = CreateT1d(ThreeSlices());
  run.free();
  EXPECT_DOUBLE_EQ(Value(id, 1.0, 0.5), 1.5);   // value holds interval 0
  EXPECT_DOUBLE_EQ(SlopeY(id, 1.0, 1.5), 2.0);  // y-slope holds interval 1
  run.checking();
  // The x-slope has nothing remembered yet: it takes its interval silently.
  EXPECT_DOUBLE_EQ(SlopeX(id, 1.0, 1.5), 3.0);
  EXPECT_DOUBLE_EQ(SlopeY(id, 1.0, 1.5), 2.0);
  EXPECT_EQ(run.reported(), 2);
  // Held on slices 1-2 (slopes 2 and 4) extrapolated to y = 0.5: 1.5 * 2 - 0.5 * 4.
  EXPECT_DOUBLE_EQ(SlopeX(id, 1.0, 0.5), 1.0);
  EXPECT_EQ(run.reported(), 3);
  run.checking();
  EXPECT_DOUBLE_EQ(Value(id, 1.0, 1.5), 2.5);
  EXPECT_EQ(run.reported(), 3);
}

T1dTable CyclicInY() {  // z = x, 2x, x at y = 0, 1, 2: period 2
  T1dTable t;
  t.slices = {{0.0, {0, 2}, {0, 2}}, {1.0, {0, 2}, {0, 4}}, {2.0, {0, 2}, {0, 2}}};
  t.top = 3;
  return t;
}

TEST_F(MultiSplines, CyclicTopWrapsYOverTheOrdinateRange) {
  const int id = CreateT1d(CyclicInY());
  ASSERT_EQ(id, 0) << capture.err();
  for (double shift : {0.0, 2.0, 4.0, -2.0, -6.0}) {
    EXPECT_NEAR(Value(id, 1.0, 0.1 + shift), 1.1, 1e-12) << shift;
    EXPECT_NEAR(SlopeY(id, 1.0, 0.1 + shift), 1.0, 1e-12) << shift;
    EXPECT_NEAR(Value(id, 1.0, 1.6 + shift), 1.4, 1e-12) << shift;
  }
}

TEST_F(MultiSplines, HeldPieceIsContinuedAcrossTheCyclicSeam) {
  const int id = CreateT1d(CyclicInY());
  const Step steps[] = {
      {Eval::FirstCall, 1.9, 1.1, 0, "pair 1-2 just below the seam"},
      {Eval::Checking, 2.1, 0.9, 3, "pair 1-2 continued past y = 2, not wrapped to 0.1"},
      {Eval::Free, 2.1, 1.1, 0, "free: wrapped to 0.1, pair 0-1"},
      {Eval::Checking, 1.9, 0.9, 3, "pair 0-1 continued below y = 0"},
      {Eval::Free, 1.9, 1.1, 0, "free: pair 1-2"},
  };
  qortest::RunSteps(run, steps, [&](double y) { return Value(id, 1.0, y); });
}

TEST_F(MultiSplines, RepeatedInnerOrdinateIsAStepBetweenItsSlices) {
  // Two slices at y = 1 (kept): below it the blend ends on the first of them,
  // from y = 1 on the blend starts at the second; nothing divides by zero.
  T1dTable t;
  t.slices = {
      {0.0, {0, 2}, {0, 2}}, {1.0, {0, 2}, {0, 4}}, {1.0, {0, 2}, {0, 6}}, {2.0, {0, 2}, {0, 8}}};
  const int id = CreateT1d(t);
  ASSERT_EQ(id, 0);
  EXPECT_NEAR(Value(id, 1.0, 1.0 - 1e-9), 2.0, 1e-6);
  EXPECT_DOUBLE_EQ(Value(id, 1.0, 1.0), 3.0);
  EXPECT_DOUBLE_EQ(Value(id, 1.0, 1.5), 3.5);
  EXPECT_DOUBLE_EQ(SlopeY(id, 1.0, 1.0), 1.0);
}

struct Refusal {
  const char *what;
  void (*change)(T1dTable &);
  const char *message;
};

T1dTable Valid() {
  T1dTable t;
  t.slices = {{0.0, {0, 1, 2}, {0, 1, 2}}, {1.0, {0, 2}, {0, 4}}};
  return t;
}

TEST_F(MultiSplines, BadTablesAreRefusedWithTheirMessageAndNothingIsStored) {
  const Refusal cases[] = {
      {"one slice", [](T1dTable &t) { t.slices.pop_back(); },
       "\n\nFor multiple splines there must be at least 2 splines!\n\n"},
      {"a slice with one point",
       [](T1dTable &t) {
         t.slices[1] = {1.0, {0}, {0}};
       },
       "\n\nFor multiple splines, each spline must have at least 2 data points.\n"
       "This is not the case for the spline # 2\n\n"},
      {"NaN abscissa", [](T1dTable &t) { t.slices[1].x[1] = kNaN; },
       "\n\nError in multiple splines: the 2th x-value of the spline # 2 is NaN of Inf."},
      {"infinite value", [](T1dTable &t) { t.slices[0].z[2] = kInf; },
       "\n\nError in multiple splines: the 3th z-value of the spline # 1 is NaN of Inf."},
      {"NaN ordinate", [](T1dTable &t) { t.slices[1].y = kNaN; },
       "\n\nError in multiple splines: the 2th y-value is NaN of Inf."},
      {"repeated abscissa",
       [](T1dTable &t) {
         t.slices[0].x = {0, 1, 1};
       },
       "\n\nError in multiple splines: the x-values of the spline # 1 are not strictly monotonic "
       "(see items 2 and 3 which values are 1 and 1).\n\n"},
      {"finiteness before monotonicity",
       [](T1dTable &t) {
         t.slices[0].x = {0, 0, 2};
         t.slices[1].z[0] = kNaN;
       },
       "\n\nError in multiple splines: the 1th z-value of the spline # 2 is NaN of Inf."},
      {"type 2", [](T1dTable &t) { t.type = 2; },
       "\n\nFor multiple splines, the spline type indicator must be 0 or 1.\n\n"},
      {"type before modes",
       [](T1dTable &t) {
         t.type = -1;
         t.top = 4;
       },
       "\n\nFor multiple splines, the spline type indicator must be 0 or 1.\n\n"},
      {"left mode 0", [](T1dTable &t) { t.left = 0; },
       "\n\nFor multiple splines the left-hand data out of range indicator must be 1, 2 or 3.\n\n"},
      {"right mode 4", [](T1dTable &t) { t.right = 4; },
       "\n\nFor multiple splines the right-hand data out of range indicator must be 1, 2 or "
       "3.\n\n"},
      {"top mode 4", [](T1dTable &t) { t.top = 4; },
       "\n\nFor multiple splines the top data out of range indicator must be 1, 2 or 3.\n\n"},
      {"bottom mode 0", [](T1dTable &t) { t.bottom = 0; },
       "\n\nFor multiple splines the bottom data out of range indicator must be 1, 2 or 3.\n\n"},
      {"cyclic slices with unequal ends", [](T1dTable &t) { t.left = 3; },
       "\n\nError in multiple splines: for cyclic linear splines the first and last z-values must "
       "be the same.\nThis is not the case in the spline 1.\n\n"},
      {"cyclic y, different point counts", [](T1dTable &t) { t.top = 3; },
       "\n\nError in multiple splines: for cyclic linear splines the first and last splines must "
       "have the same number of points.\n\n"},
      {"cyclic y by the bottom mode, different values",
       [](T1dTable &t) {
         t.bottom = 3;
         t.slices[1] = {1.0, {0, 1, 2}, {0, 1, 2.5}};
       },
       "\n\nError in multiple splines: for cyclic linear splines the first and last z-values must "
       "be the same.\n\n"},
      {"bottom 1 over equal lowest ordinates",
       [](T1dTable &t) {
         t.bottom = 1;
         t.slices.push_back({-1.0, {0, 2}, {0, 1}});
         t.slices[0].y = -1.0;
       },
       "\n\nError in multiple splines: the two lowest y-values are both -1,\n"
       "so the bottom data cannot be extrapolated from them.\n\n"},
      {"top 1 over equal highest ordinates",
       [](T1dTable &t) {
         t.top = 1;
         t.slices.insert(t.slices.begin(), {1.0, {0, 2}, {0, 1}});
       },
       "\n\nError in multiple splines: the two highest y-values are both 1,\n"
       "so the top data cannot be extrapolated from them.\n\n"},
  };
  for (const Refusal &c : cases) {
    T1dTable t = Valid();
    c.change(t);
    capture.clear();
    EXPECT_EQ(CreateT1d(t), -1) << c.what;
    EXPECT_EQ(capture.err(), c.message) << c.what;
  }
  // Equal ordinates at a held end are harmless and accepted.
  T1dTable held = Valid();
  held.slices[1].y = 0.0;
  EXPECT_EQ(CreateT1d(held), 0) << capture.err();
}

TEST_F(MultiSplines, ASliceSplineThatCannotBeMadeFailsTheWholeTable) {
  // A 2-point slice passes the table's checks but no cubic can be made of it.
  T1dTable t = Valid();
  t.type = 1;
  EXPECT_EQ(CreateT1d(t), -1);
  const std::string tail =
      "\nError in multiple spline structure initialisation.\n"
      "Terminating program\n\n";
  ASSERT_GE(capture.err().size(), tail.size());
  EXPECT_NE(capture.err().find("cubic"), std::string::npos) << capture.err();
  EXPECT_EQ(capture.err().substr(capture.err().size() - tail.size()), tail);
  // Nothing was counted: the next table gets the first id.
  EXPECT_EQ(CreateT1d(Valid()), 0);
  EXPECT_EQ(CreateT1d(Valid()), 1);
}

struct InvalidCall {
  const char *name;
  double (*call)(int id);
};

TEST_F(MultiSplines, AnInvalidIdEndsTheRunWithItsMessage) {
  const InvalidCall calls[] = {
      {"getmspl_", [](int id) { return Value(id, 1.0, 0.5); }},
      {"getmspdx_", [](int id) { return SlopeX(id, 1.0, 0.5); }},
      {"getmspdy_", [](int id) { return SlopeY(id, 1.0, 0.5); }},
  };
  ASSERT_EQ(CreateT1d(Valid()), 0);
  for (const InvalidCall &c : calls) {
    for (int id : {1, -1}) {
      capture.clear();
      EXPECT_EQ(qor::GuardStatus("test", [&] { return static_cast<int>(c.call(id)); }), 1);
      EXPECT_EQ(capture.err(), "\n\nCall to " + std::string(c.name) + " with invalid index " +
                                   std::to_string(id) +
                                   "\nNo multiple spline with this index has been created.\n"
                                   "Terminating program.\n\n");
    }
  }
}

TEST_F(MultiSplines, TheStoreIsReleasedAtTheEndOfTheRun) {
  const int id = CreateT1d(Valid());
  ASSERT_EQ(id, 0);
  run.endRun();
  EXPECT_EQ(qor::GuardStatus("test", [&] { return static_cast<int>(Value(id, 1.0, 0.5)); }), 1);
}

// ---- T3D ----------------------------------------------------------------------

struct Set {
  double z;
  std::vector<Slice> slices;
};

struct T3dTable {
  std::vector<Set> sets;
  int top = 2, bottom = 2, left = 2, right = 2, type = 0;
  int leftEnd = 1, rightEnd = 1;
  double leftSlope = 0.0, rightSlope = 0.0;
};

int CreateT3d(const T3dTable &t) {
  Flat f;
  std::vector<int> nslices;
  std::vector<double> z;
  for (const Set &s : t.sets) {
    for (const Slice &sl : s.slices) f.Add(sl);
    nslices.push_back(static_cast<int>(s.slices.size()));
    z.push_back(s.z);
  }
  const int nz = static_cast<int>(t.sets.size());
  const int total = static_cast<int>(f.y.size());
  return m3dsplinit_(&nz, &total, f.npts.data(), nslices.data(), f.x.data(), f.y.data(), z.data(),
                     f.z.data(), &t.top, &t.bottom, &t.leftEnd, &t.leftSlope, &t.rightEnd,
                     &t.rightSlope, &t.left, &t.right, &t.type);
}

double Value3(int id, double x, double y, double z, int flag = 1) {
  return getm3dspl_(&id, &x, &y, &z, &flag);
}
double SlopeX3(int id, double x, double y, double z, int flag = 1) {
  return getm3dspdx_(&id, &x, &y, &z, &flag);
}
double SlopeY3(int id, double x, double y, double z, int flag = 1) {
  return getm3dspdy_(&id, &x, &y, &z, &flag);
}
double SlopeZ3(int id, double x, double y, double z, int flag = 1) {
  return getm3dspdz_(&id, &x, &y, &z, &flag);
}

// A set whose every slice is the constant c.
Set ConstantSet(double z, double c) { return {z, {{0.0, {0, 2}, {c, c}}, {1.0, {0, 2}, {c, c}}}}; }

struct ZEndCase {
  const char *what;
  int bottom, top;
  double z, value, slopeZ;
};

TEST_F(MultiSplines, T3dBlendsItsSetsInZWithTheEndRules) {
  // Sets giving 1 at z = 0 and 3 at z = 1: u = 1 + 2z between them.
  const ZEndCase cases[] = {
      {"inside", 2, 2, 0.5, 2.0, 2.0},
      {"bottom 2 holds the first set", 2, 2, -1.0, 1.0, 0.0},
      {"bottom 1 extrapolates", 1, 2, -1.0, -1.0, 2.0},
      {"top 2 holds the last set", 2, 2, 3.0, 3.0, 0.0},
      {"top 1 extrapolates", 2, 1, 3.0, 7.0, 2.0},
  };
  for (bool descending : {false, true}) {
    for (const ZEndCase &c : cases) {
      T3dTable t;
      t.sets = {ConstantSet(0.0, 1.0), ConstantSet(1.0, 3.0)};
      if (descending) std::swap(t.sets[0], t.sets[1]);
      t.bottom = c.bottom;
      t.top = c.top;
      const int id = CreateT3d(t);
      ASSERT_GE(id, 0) << capture.err();
      EXPECT_DOUBLE_EQ(Value3(id, 1.0, 0.5, c.z), c.value) << c.what << descending;
      EXPECT_DOUBLE_EQ(SlopeZ3(id, 1.0, 0.5, c.z), c.slopeZ) << c.what << descending;
      EXPECT_DOUBLE_EQ(SlopeX3(id, 1.0, 0.5, c.z), 0.0) << c.what << descending;
      EXPECT_DOUBLE_EQ(SlopeY3(id, 1.0, 0.5, c.z), 0.0) << c.what << descending;
    }
  }
  EXPECT_EQ(capture.err(), "");
}

// u = x + 10 y + 100 z sampled on sets of different shapes: reproduced
// exactly by the blends (every interpolation step is linear in its variable).
double Trilinear(double x, double y, double z) { return x + 10 * y + 100 * z; }

Slice SampledSlice(double y, double z, std::vector<double> x) {
  Slice s{y, x, {}};
  for (double xi : x) s.z.push_back(Trilinear(xi, y, z));
  return s;
}

T3dTable ThreeShapedSets(int type) {
  // Cubic slices need three points; natural cubics through collinear points
  // are their line.
  const std::vector<double> a = type ? std::vector<double>{0, 1, 4} : std::vector<double>{0, 4};
  const std::vector<double> b = {4, 2.5, 1, 0};
  T3dTable t;
  t.type = type;
  t.top = t.bottom = 1;
  t.left = t.right = 1;
  t.sets = {
      {2.0, {SampledSlice(1.0, 2.0, b), SampledSlice(0.0, 2.0, a), SampledSlice(3.0, 2.0, a)}},
      {0.0, {SampledSlice(0.0, 0.0, b), SampledSlice(2.0, 0.0, a)}},
      {1.0,
       {SampledSlice(2.0, 1.0, a), SampledSlice(-1.0, 1.0, b), SampledSlice(0.5, 1.0, b),
        SampledSlice(1.0, 1.0, a)}}};
  return t;
}

TEST_F(MultiSplines, T3dReproducesATrilinearFunctionOverUnevenSets) {
  const double points[][3] = {
      {0.5, 0.25, 0.5}, {3.0, 1.5, 1.75},  {2.0, 0.0, 0.0},  {1.0, 2.5, 1.2},
      {5.0, -1.0, 2.5}, {-1.0, 4.0, -0.5}, {0.0, 0.75, 1.0},
  };
  for (int type : {0, 1}) {
    const int id = CreateT3d(ThreeShapedSets(type));
    ASSERT_GE(id, 0) << capture.err();
    for (const auto &p : points) {
      const std::string at = "type " + std::to_string(type) + " at (" + std::to_string(p[0]) +
                             ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
      EXPECT_NEAR(Value3(id, p[0], p[1], p[2]), Trilinear(p[0], p[1], p[2]), 1e-9) << at;
      EXPECT_NEAR(SlopeX3(id, p[0], p[1], p[2]), 1.0, 1e-9) << at;
      EXPECT_NEAR(SlopeY3(id, p[0], p[1], p[2]), 10.0, 1e-9) << at;
      EXPECT_NEAR(SlopeZ3(id, p[0], p[1], p[2]), 100.0, 1e-9) << at;
    }
  }
}

TEST_F(MultiSplines, T3dHoldsItsZIntervalPerEvaluator) {
  T3dTable t;
  t.sets = {ConstantSet(0.0, 1.0), ConstantSet(1.0, 3.0), ConstantSet(2.0, 7.0)};
  const int id = CreateT3d(t);
  // A held evaluation of each evaluator, first after creation: stored, silent.
  run.checking();
  EXPECT_DOUBLE_EQ(Value3(id, 1.0, 0.5, 0.5), 2.0);
  EXPECT_DOUBLE_EQ(SlopeX3(id, 1.0, 0.5, 1.5), 0.0);
  EXPECT_DOUBLE_EQ(SlopeY3(id, 1.0, 0.5, 1.5), 0.0);
  EXPECT_DOUBLE_EQ(SlopeZ3(id, 1.0, 0.5, 1.5), 4.0);
  EXPECT_EQ(run.reported(), 2);

  const Step steps[] = {
      {Eval::Checking, 1.5, 4.0, 3, "pair 0-1 extrapolated to z = 1.5"},
      {Eval::Free, 1.5, 5.0, 0, "free: pair 1-2"},
      {Eval::Checking, 0.5, 1.0, 3, "pair 1-2 extrapolated down"},
  };
  qortest::RunSteps(run, steps, [&](double z) { return Value3(id, 1.0, 0.5, z); });
  run.checking();
  EXPECT_DOUBLE_EQ(SlopeZ3(id, 1.0, 0.5, 0.5), 4.0);  // its own interval, still 1
  EXPECT_EQ(run.reported(), 3);
  // With flag 0 neither the z blend nor the sets hold anything.
  run.checking();
  EXPECT_DOUBLE_EQ(Value3(id, 1.0, 0.5, 0.5, 0), 2.0);
  EXPECT_EQ(run.reported(), 2);
}

TEST_F(MultiSplines, T3dPassesItsFlagToTheSetsSoYCrossingsAreReported) {
  T3dTable t;
  t.sets = {{0.0, {{0.0, {0, 2}, {0, 0}}, {1.0, {0, 2}, {1, 1}}, {2.0, {0, 2}, {3, 3}}}},
            {1.0, {{0.0, {0, 2}, {0, 0}}, {1.0, {0, 2}, {1, 1}}, {2.0, {0, 2}, {3, 3}}}}};
  const int id = CreateT3d(t);
  run.free();
  EXPECT_DOUBLE_EQ(Value3(id, 1.0, 0.5, 0.5), 0.5);
  run.checking();
  EXPECT_DOUBLE_EQ(Value3(id, 1.0, 1.5, 0.5), 1.5);  // y pair 0-1 of each set continued
  EXPECT_EQ(run.reported(), 3);
  run.checking();
  EXPECT_DOUBLE_EQ(Value3(id, 1.0, 1.5, 0.5, 0), 2.0);
  EXPECT_EQ(run.reported(), 2);
}

TEST_F(MultiSplines, T3dCyclicZWrapsOverTheZRange) {
  T3dTable t;
  t.sets = {ConstantSet(0.0, 1.0), ConstantSet(1.0, 3.0), ConstantSet(2.0, 1.0)};
  t.top = 3;  // the y axis of every set is cyclic too: its slices agree
  const int id = CreateT3d(t);
  ASSERT_EQ(id, 0) << capture.err();
  EXPECT_DOUBLE_EQ(Value3(id, 1.0, 0.5, 2.25), 1.5);
  EXPECT_DOUBLE_EQ(Value3(id, 1.0, 0.5, -1.75), 1.5);
  EXPECT_DOUBLE_EQ(SlopeZ3(id, 1.0, 0.5, 3.5), -2.0);
  run.free();
  EXPECT_DOUBLE_EQ(Value3(id, 1.0, 0.5, 1.75), 1.5);
  run.checking();
  EXPECT_DOUBLE_EQ(Value3(id, 1.0, 0.5, 2.25), 0.5);  // pair 1-2 continued past the seam
  EXPECT_EQ(run.reported(), 3);
}

struct Refusal3d {
  const char *what;
  void (*change)(T3dTable &);
  const char *message;
};

TEST_F(MultiSplines, BadT3dTablesAreRefusedWithTheirMessage) {
  const Refusal3d cases[] = {
      {"one z value", [](T3dTable &t) { t.sets.pop_back(); },
       "\n\nFor multiple splines there must be at least 2 splines in the z-direction!\n\n"},
      {"a z value with one slice", [](T3dTable &t) { t.sets[1].slices.pop_back(); },
       "\n\nFor multiple splines, each z-direction must have at least 2 data points.\n"
       "This is not the case for the spline # 2\n\n"},
      {"type 3", [](T3dTable &t) { t.type = 3; },
       "\n\nFor multiple splines, the spline type indicator must be 0 or 1.\n\n"},
      {"bottom mode 7", [](T3dTable &t) { t.bottom = 7; },
       "\n\nFor multiple splines the bottom data out of range indicator must be 1, 2 or 3.\n\n"},
      {"NaN z value", [](T3dTable &t) { t.sets[1].z = kNaN; },
       "\n\nError in multiple splines: the 2th z-direction value is NaN or Inf.\n\n"},
      {"top 1 over equal highest z",
       [](T3dTable &t) {
         t.top = 1;
         t.sets[0].z = 1.0;
       },
       "\n\nError in multiple splines: the two highest z-direction values are both 1,\n"
       "so the top data cannot be extrapolated from them.\n\n"},
      {"a set that fails its own checks", [](T3dTable &t) { t.sets[1].slices[0].z[1] = kInf; },
       "\n\nError in multiple splines: the 2th z-value of the spline # 1 is NaN of Inf."
       "\nError in multiple spline structure initialisation.\nTerminating program\n\n"},
  };
  for (const Refusal3d &c : cases) {
    T3dTable t;
    t.sets = {ConstantSet(0.0, 1.0), ConstantSet(1.0, 3.0)};
    c.change(t);
    capture.clear();
    EXPECT_EQ(CreateT3d(t), -1) << c.what;
    EXPECT_EQ(capture.err(), c.message) << c.what;
  }
  T3dTable valid;
  valid.sets = {ConstantSet(0.0, 1.0), ConstantSet(1.0, 3.0)};
  EXPECT_EQ(CreateT3d(valid), 0);
}

struct InvalidCall3d {
  const char *line1;
  const char *line2;
  double (*call)(int id);
};

TEST_F(MultiSplines, AnInvalidT3dIdEndsTheRunWithItsMessage) {
  const InvalidCall3d calls[] = {
      {"getm3dspl_", "No multiple 3d spline", [](int id) { return Value3(id, 1, 1, 1); }},
      {"getm3dspdx_", "No multiple 3d spline", [](int id) { return SlopeX3(id, 1, 1, 1); }},
      {"getm3dspdy_", "No multiple 3d spline", [](int id) { return SlopeY3(id, 1, 1, 1); }},
      {"getmspdz_", "No multiple spline", [](int id) { return SlopeZ3(id, 1, 1, 1); }},
  };
  // A T1D multi-spline of id 0 does not make a T3D id 0.
  ASSERT_EQ(CreateT1d(Valid()), 0);
  for (const InvalidCall3d &c : calls) {
    capture.clear();
    EXPECT_EQ(qor::GuardStatus("test", [&] { return static_cast<int>(c.call(0)); }), 1);
    EXPECT_EQ(capture.err(), "\n\nCall to " + std::string(c.line1) + " with invalid index 0\n" +
                                 c.line2 + " with this index has been created.\n" +
                                 "Terminating program.\n\n");
  }
}

}  // namespace
