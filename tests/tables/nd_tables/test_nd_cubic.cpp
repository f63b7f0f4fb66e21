// n-D cubic splines of one to three axes: agreement with the 1-D cubic
// spline, exactness on polynomials the patches reproduce, ends, holding and
// refusals.
#include <cmath>

#include "../nd_table_fixture.h"

namespace {

using qortest::NDTable;

int CreateCubic(const NDTable &t, const std::vector<double> &slopes, const std::vector<int> &modes,
                int flag = 0) {
  const int n = t.n();
  const std::vector<int> p = t.points();
  std::vector<const double *> x;
  for (const auto &a : t.axes) x.push_back(a.data());
  const std::vector<int> codes = t.codes();
  return splinitnd_(&n, p.data(), x.data(), t.values.data(), codes.data(), slopes.data(),
                    modes.data(), &flag);
}

double D(int id, int direction, const std::vector<double> &point) {
  double r = 0.0;
  EXPECT_EQ(splevald_(&id, &direction, point.data(), &r), 1);
  return r;
}
double D2(int id, int a, int b, const std::vector<double> &point) {
  const int dirs[2] = {a, b};
  double r = 0.0;
  EXPECT_EQ(splevald2_(&id, dirs, point.data(), &r), 1);
  return r;
}

struct OneAxisCase {
  const char *name;
  int low, high;
  double lowSlope, highSlope;
  int mode;  // n-D extrapolation mode; the 1-D range mode is the same rule
  bool decreasing;
};

// splinit_ is the reference: the same moment system on the same data.
TEST(NDCubic, OneAxisAgreesWithOneDimensionalSpline) {
  qortest::DiscontinuityHarness run;  // the run the store belongs to
  const OneAxisCase cases[] = {
      {"natural", 1, 1, 0, 0, 1, false}, {"natural decreasing", 1, 1, 0, 0, 2, true},
      {"slopes", 2, 2, -1.5, 0.75, 2, false}, {"slopes decreasing", 2, 2, -1.5, 0.75, 1, true},
      {"mixed", 1, 2, 0, 3.0, 1, false},      {"cyclic", 3, 1, 0, 0, 2, false},
      {"cyclic decreasing", 3, 1, 0, 0, 1, true}};
  std::vector<double> x = {0.0, 0.4, 1.1, 1.5, 2.6, 3.0};
  std::vector<double> y = {1.0, 2.5, -0.5, 0.3, 2.0, 1.0};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> xs = x, ys = y;
    if (c.decreasing) {
      std::reverse(xs.begin(), xs.end());
      std::reverse(ys.begin(), ys.end());
    }
    const int n = 6;
    const int rangeMode = c.mode;
    const int ref = splinit_(&n, xs.data(), ys.data(), &c.low, &c.lowSlope, &c.high, &c.highSlope,
                             &rangeMode, &rangeMode);
    ASSERT_GE(ref, 0);
    NDTable t;
    t.axes = {xs};
    t.values = ys;
    t.indicators = {c.low, c.high};
    const int id = CreateCubic(t, {c.lowSlope, c.highSlope}, {c.mode, c.mode});
    ASSERT_GE(id, 0);
    for (int k = 0; k <= 200; ++k) {
      const double at = -1.0 + 5.0 * k / 200.0;
      const double value = getspl_(&ref, &at);
      const double slope = getspd_(&ref, &at);
      EXPECT_NEAR(qortest::ValueAt(id, {at}), value, 1e-13 * (1.0 + std::fabs(value))) << at;
      EXPECT_NEAR(D(id, 1, {at}), slope, 1e-13 * (1.0 + std::fabs(slope))) << at;
    }
    splfree_(&id);
  }
}

// Moments of x^3 at 0, 1, 2 with natural ends: M = (0, 9, 0) (the 3 x 3
// moment system by hand: 4 M1 = 6 (7 - 1)).
TEST(NDCubic, NaturalMomentsOfCube) {
  qortest::DiscontinuityHarness run;  // the run the store belongs to
  NDTable t;
  t.axes = {{0, 1, 2}};
  t.values = {0, 1, 8};
  t.indicators = {1, 1};
  const int id = CreateCubic(t, {0, 0}, {2, 2});
  EXPECT_NEAR(D2(id, 1, 1, {1.0}), 9.0, 1e-13);
  EXPECT_NEAR(D2(id, 1, 1, {0.0}), 0.0, 1e-13);
  EXPECT_NEAR(D2(id, 1, 1, {2.0 - 1e-15}), 0.0, 1e-12);
}

// A clamped spline through the cubic p(x) = x^3 - 2x with its true end
// slopes is p itself; mode 2 continues p beyond the end, mode 1 the tangent
// line at x = 3 (p(3) = 21, p'(3) = 25: 21 + 25 = 46).
TEST(NDCubic, ExtrapolationModes) {
  qortest::DiscontinuityHarness run;  // the run the store belongs to
  NDTable t;
  t.axes = {{0, 1, 2, 3}};
  t.Fill([](const std::vector<double> &v) { return v[0] * v[0] * v[0] - 2 * v[0]; });
  t.indicators = {2, 2};
  const int cubicEnd = CreateCubic(t, {-2, 25}, {2, 2});
  const int lineEnd = CreateCubic(t, {-2, 25}, {1, 1});
  EXPECT_NEAR(qortest::ValueAt(cubicEnd, {4.0}), 56.0, 1e-11);
  EXPECT_NEAR(D2(cubicEnd, 1, 1, {4.0}), 24.0, 1e-11);
  EXPECT_NEAR(qortest::ValueAt(lineEnd, {4.0}), 46.0, 1e-11);
  EXPECT_NEAR(D(lineEnd, 1, {4.0}), 25.0, 1e-11);
  EXPECT_EQ(D2(lineEnd, 1, 1, {4.0}), 0.0);
}

// Bicubic patches reproduce f = x y exactly (slopes of lines are exact).
TEST(NDCubic, TwoAxesReproduceBilinearProduct) {
  qortest::DiscontinuityHarness run;  // the run the store belongs to
  NDTable t;
  t.axes = {{0.0, 0.3, 1.2, 2.0}, {-1.0, -0.2, 0.5, 0.9, 2.5}};
  t.Fill([](const std::vector<double> &v) { return v[0] * v[1]; });
  t.indicators = {1, 1, 1, 1};
  const int id = CreateCubic(t, {0, 0, 0, 0}, {2, 2, 2, 2});
  ASSERT_GE(id, 0);
  for (double px : {0.1, 0.77, 1.5, 1.99}) {
    for (double py : {-0.9, 0.0, 0.6, 2.2}) {
      EXPECT_NEAR(qortest::ValueAt(id, {px, py}), px * py, 1e-12);
      EXPECT_NEAR(D(id, 1, {px, py}), py, 1e-12);
      EXPECT_NEAR(D(id, 2, {px, py}), px, 1e-12);
      EXPECT_NEAR(D2(id, 1, 2, {px, py}), 1.0, 1e-12);
      EXPECT_NEAR(D2(id, 1, 1, {px, py}), 0.0, 1e-12);
    }
  }
}

// Tricubic patches reproduce f = x y z: first and mixed derivatives exact,
// pure second derivatives 0.
TEST(NDCubic, ThreeAxesReproduceTrilinearProduct) {
  qortest::DiscontinuityHarness run;  // the run the store belongs to
  NDTable t;
  t.axes = {{0.0, 0.5, 2.0}, {1.0, 1.3, 2.0, 3.5}, {-2.0, -1.0, 0.1, 0.4, 1.0}};
  t.Fill([](const std::vector<double> &v) { return v[0] * v[1] * v[2]; });
  t.indicators = {1, 1, 1, 1, 1, 1};
  const int id = CreateCubic(t, {0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2});
  ASSERT_GE(id, 0);
  for (double px : {0.2, 1.7}) {
    for (double py : {1.1, 3.0}) {
      for (double pz : {-1.5, 0.2, 0.9}) {
        const std::vector<double> at = {px, py, pz};
        EXPECT_NEAR(qortest::ValueAt(id, at), px * py * pz, 1e-12);
        EXPECT_NEAR(D(id, 1, at), py * pz, 1e-12);
        EXPECT_NEAR(D(id, 2, at), px * pz, 1e-12);
        EXPECT_NEAR(D(id, 3, at), px * py, 1e-12);
        EXPECT_NEAR(D2(id, 1, 2, at), pz, 1e-12);
        EXPECT_NEAR(D2(id, 1, 3, at), py, 1e-12);
        EXPECT_NEAR(D2(id, 2, 3, at), px, 1e-12);
        for (int a = 1; a <= 3; ++a) EXPECT_NEAR(D2(id, a, a, at), 0.0, 1e-12);
      }
    }
  }
}

// A single-point axis is dropped: the 4 x 1 x 5 table is the two-axis one.
TEST(NDCubic, DroppedAxisGivesZeroDerivative) {
  qortest::DiscontinuityHarness run;  // the run the store belongs to
  NDTable t;
  t.axes = {{0.0, 1.0, 2.0, 3.0}, {7.0}, {0.0, 0.5, 1.0, 1.5, 2.0}};
  t.Fill([](const std::vector<double> &v) { return v[0] * v[2]; });
  t.indicators = {1, 1, 1, 1, 1, 1};
  const int id = CreateCubic(t, {0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2});
  ASSERT_GE(id, 0);
  EXPECT_NEAR(qortest::ValueAt(id, {1.5, 99.0, 0.7}), 1.05, 1e-12);
  EXPECT_EQ(D(id, 2, {1.5, 99.0, 0.7}), 0.0);
  EXPECT_NEAR(D(id, 3, {1.5, 99.0, 0.7}), 1.5, 1e-12);
}

TEST(NDCubic, Refusals) {
  qortest::DiscontinuityHarness run;  // the run the store belongs to
  NDTable four;
  four.axes.assign(4, {0.0, 1.0, 2.0, 3.0});
  four.Fill([](const std::vector<double> &) { return 1.0; });
  const std::vector<double> slopes(10, 0.0);
  const std::vector<int> modes(10, 1);
  {
    qortest::CaptureMessages capture;
    EXPECT_EQ(CreateCubic(four, slopes, modes), -1);
    EXPECT_NE(capture.err().find("\n\nCall to splinitnd with dim=4."), std::string::npos);
    EXPECT_NE(capture.err().find("\nMaximum dimension is 3 for cubic interpolation.\n"),
              std::string::npos);
    EXPECT_EQ(capture.err().find("(simplified to"), std::string::npos);
  }
  NDTable five = four;
  five.axes.push_back({1.0});
  {
    qortest::CaptureMessages capture;
    EXPECT_EQ(CreateCubic(five, slopes, modes), -1);
    EXPECT_NE(capture.err().find("dim=5.(simplified to 4)."), std::string::npos);
  }
  NDTable one;
  one.axes = {{0.0, 1.0, 2.0}};
  one.values = {1.0, 2.0, 3.0};
  one.indicators = {1, 1};
  {
    qortest::CaptureMessages capture;
    EXPECT_EQ(CreateCubic(one, {0, 0}, {1, 3}), -1);
    EXPECT_NE(capture.err().find("Please check 'ext_mode' on axis 1.\n\n"), std::string::npos);
  }
  one.indicators = {1, 4};
  {
    qortest::CaptureMessages capture;
    EXPECT_EQ(CreateCubic(one, {0, 0}, {1, 1}), -1);
    EXPECT_NE(capture.err().find(" indicator be in range 1 to 3.\n\n"), std::string::npos);
  }
  one.indicators = {3, 1};
  {
    qortest::CaptureMessages capture;
    EXPECT_EQ(CreateCubic(one, {0, 0}, {1, 1}), -1);
    EXPECT_NE(capture.err().find(" the last u values must be identical.\n"), std::string::npos);
  }
}

// A cyclic axis of two points holds two equal values: the constant.
TEST(NDCubic, TwoPointCyclicAxisIsConstant) {
  qortest::DiscontinuityHarness run;  // the run the store belongs to
  NDTable t;
  t.axes = {{0.0, 2.0}};
  t.values = {4.0, 4.0};
  t.indicators = {3, 1};
  const int id = CreateCubic(t, {0, 0}, {2, 2});
  ASSERT_GE(id, 0);
  EXPECT_EQ(qortest::ValueAt(id, {0.7}), 4.0);
  EXPECT_EQ(D(id, 1, {5.3}), 0.0);
}

// Holding: only second derivatives keep their cell in checking evaluations.
TEST(NDCubic, OnlySecondDerivativesHoldTheirCell) {
  qortest::DiscontinuityHarness run;
  NDTable t;
  t.axes = {{0.0, 1.0, 2.0, 3.0}, {0.0, 1.0, 2.0}};
  t.Fill([](const std::vector<double> &v) { return v[0] * v[1]; });
  t.indicators = {1, 1, 1, 1};
  const int id = CreateCubic(t, {0, 0, 0, 0}, {2, 2, 2, 2}, 1);
  ASSERT_GE(id, 0);
  run.free();
  D2(id, 1, 2, {0.5, 0.5});
  run.checking();
  EXPECT_NEAR(D2(id, 1, 2, {1.5, 0.5}), 1.0, 1e-12);
  EXPECT_EQ(run.reported(), 3);
  run.free();
  D2(id, 1, 2, {0.5, 0.5});
  run.checking();
  EXPECT_NEAR(qortest::ValueAt(id, {1.5, 0.5}), 0.75, 1e-12);
  EXPECT_EQ(run.reported(), 2);  // checking, nothing reported
}

}  // namespace
