#include <cmath>
#include <limits>
#include <string>

#include "../discontinuity_fixture.h"

namespace {

using BranchFunctions = qortest::DiscontinuityFixture;

double Dlimit(double x, double lo, double hi, int &state) { return dlimit_(&x, &lo, &hi, &state); }
double Llimit(double x, double lo, int &state) { return llimit_(&x, &lo, &state); }
double Absdis(double x, int &state) { return absdis_(&x, &state); }
double Lsqrta(double x, double c, int &state) { return lsqrta_(&x, &c, &state); }
double Modulo(double x, double shift, double lo, double hi, double &cycles) {
  return modulo_(&x, &shift, &lo, &hi, &cycles);
}

// One branch-function call: in evaluation `flag` with the branch held at
// `held` (ignored when free), expecting `result`, the branch afterwards and
// whether it was reported (new flag 3 in a checking evaluation).
struct BranchCase {
  const char *what;
  char fn;  // 'd' dlimit_(x, lo, hi), 'l' llimit_(x, lo), 'a' absdis_(x), 'q' lsqrta_(x, lo)
  int flag;
  double x, lo, hi;
  int held;
  double result;
  int state;
  bool reported;
};

const double kSqrt2 = std::sqrt(2.0);

const BranchCase kBranchCases[] = {
    {"dlimit free above", 'd', 0, 5, 0, 3, 9, 3, 1, false},
    {"dlimit free at hi", 'd', 0, 3, 0, 3, 9, 3, 1, false},
    {"dlimit free at lo", 'd', 0, 0, 0, 3, 9, 0, -1, false},
    {"dlimit free inside", 'd', 0, 1, 0, 3, 9, 1, 0, false},
    {"dlimit free, lo > hi: upper limit first", 'd', 0, 2, 3, 1, 9, 1, 1, false},
    {"dlimit held at hi, x below, checking", 'd', 2, 2, 0, 3, 1, 3, 1, true},
    {"dlimit held at hi, x below, locked", 'd', 1, 2, 0, 3, 1, 3, 1, false},
    {"dlimit held at hi, x above", 'd', 2, 4, 0, 3, 1, 3, 1, false},
    {"dlimit held at lo, x above", 'd', 2, 1, 0, 3, -1, 0, -1, true},
    {"dlimit held inside, x beyond hi: not clamped", 'd', 2, 4, 0, 3, 0, 4, 0, true},
    {"dlimit held inside, x below lo", 'd', 2, -1, 0, 3, 0, -1, 0, true},
    {"dlimit held inside, x inside", 'd', 2, 1, 0, 3, 0, 1, 0, false},
    {"dlimit held inside, x exactly at hi: the bound is reached", 'd', 2, 3, 0, 3, 0, 3, 0, true},
    {"dlimit held inside, x exactly at lo: the bound is reached", 'd', 2, 0, 0, 3, 0, 0, 0, true},
    {"dlimit held inside, x exactly at hi, locked", 'd', 1, 3, 0, 3, 0, 3, 0, false},
    {"dlimit held at hi, x exactly at hi: still there", 'd', 2, 3, 0, 3, 1, 3, 1, false},
    {"dlimit held at lo, x exactly at lo: still there", 'd', 2, 0, 0, 3, -1, 0, -1, false},
    {"llimit free at lo", 'l', 0, 1, 1, 0, 9, 1, -1, false},
    {"llimit free above", 'l', 0, 2, 1, 0, 9, 2, 0, false},
    {"llimit held at lo, x above", 'l', 2, 2, 1, 0, -1, 1, -1, true},
    {"llimit held above, x at lo", 'l', 2, 1, 1, 0, 0, 1, 0, true},
    {"llimit held above, x above, locked", 'l', 1, 0, 1, 0, 0, 0, 0, false},
    {"absdis free negative", 'a', 0, -2, 0, 0, 9, 2, -1, false},
    {"absdis free zero", 'a', 0, 0, 0, 0, 9, 0, 1, false},
    {"absdis held positive, x negative", 'a', 2, -2, 0, 0, 1, -2, 1, true},
    {"absdis held negative, x positive", 'a', 2, 2, 0, 0, -1, -2, -1, true},
    {"lsqrta free at xcrit", 'q', 0, 2, 2, 0, 9, kSqrt2, 1, false},
    {"lsqrta free at -xcrit: linear part", 'q', 0, -2, 2, 0, 9, -kSqrt2, 0, false},
    {"lsqrta free below -xcrit", 'q', 0, -8, 2, 0, 9, -std::sqrt(8.0), -1, false},
    {"lsqrta free inside", 'q', 0, 1, 2, 0, 9, 1 / kSqrt2, 0, false},
    {"lsqrta held at 1, x inside", 'q', 2, 1, 2, 0, 1, 1, 1, true},
    {"lsqrta held inside, x beyond", 'q', 2, 8, 2, 0, 0, 8 / kSqrt2, 0, true},
    {"lsqrta held at -1, x above -xcrit", 'q', 2, -1, 2, 0, -1, -1, -1, true},
    {"lsqrta held at -1, x below", 'q', 2, -9, 2, 0, -1, -3, -1, false},
};

TEST_F(BranchFunctions, BranchIsChosenWhenFreeAndHeldOtherwise) {
  for (const BranchCase &c : kBranchCases) {
    SCOPED_TRACE(c.what);
    Evaluation(c.flag);
    int state = c.held;
    double r = 0;
    switch (c.fn) {
      case 'd': r = Dlimit(c.x, c.lo, c.hi, state); break;
      case 'l': r = Llimit(c.x, c.lo, state); break;
      case 'a': r = Absdis(c.x, state); break;
      case 'q': r = Lsqrta(c.x, c.lo, state); break;
    }
    EXPECT_DOUBLE_EQ(r, c.result);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(getnfg_(), c.reported ? 3 : c.flag);
  }
}

TEST_F(BranchFunctions, LsqrtaIsContinuousAtTheKnees) {
  Evaluation(0);
  int state = 0;
  const double c = 0.04;
  for (double knee : {c, -c}) {
    const double below = Lsqrta(std::nextafter(knee, -1.0), c, state);
    const double above = Lsqrta(std::nextafter(knee, 1.0), c, state);
    EXPECT_NEAR(below, above, 1e-12);
    EXPECT_NEAR(above, knee > 0 ? 0.2 : -0.2, 1e-12);
  }
}

TEST_F(BranchFunctions, LsqrtaRefusesANonPositiveXcrit) {
  for (double c : {0.0, -1.5}) {
    capture.clear();
    int state = 0;
    EXPECT_EQ(qor::GuardStatus("t", [&] { Lsqrta(1.0, c, state); return 0; }), 1);
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "\nThe value of xcrit must be strictly positive\nxcrit = %g\nTerminating program.\n", c);
    EXPECT_EQ(capture.err(), expected);
  }
}

TEST_F(BranchFunctions, ModuloWrapsWithACycleCount) {
  ASSERT_EQ(firstc_(), 1);
  Evaluation(0);
  double cycles = -99;
  EXPECT_EQ(Modulo(725, 0, 0, 360, cycles), 5);
  EXPECT_EQ(cycles, 2);
  system->firstCall = 0;
  EXPECT_EQ(Modulo(1085, 0, 0, 360, cycles), 5);  // free: a new cycle
  EXPECT_EQ(cycles, 3);
  cycles = 2;
  Evaluation(2);
  EXPECT_EQ(Modulo(1085, 0, 0, 360, cycles), 365);  // held: reported instead
  EXPECT_EQ(cycles, 2);
  EXPECT_EQ(getnfg_(), 3);
  Evaluation(2);
  EXPECT_EQ(Modulo(-10, 10, 0, 360, cycles), -720);
  Evaluation(0);
  EXPECT_EQ(Modulo(-30, 0, -180, 180, cycles), -30);  // wrapped back into range
  EXPECT_EQ(cycles, 0);
  EXPECT_EQ(Modulo(-200, 0, -180, 180, cycles), 160);
  EXPECT_EQ(cycles, -1);
}

// An argument many periods outside the range: up to 64 whole periods the
// wrap steps one period at a time, beyond that it jumps by the whole periods
// at once. Either way the count carries its sign and the value is
// x - 360 cycles in [-180, 180], so that an evaluation back inside with the
// count held returns x - 360 cycles there without a report.
//   180 + 100.25 * 360 = 36270: a jump of 100 periods to 270, one step to -90.
//   -180 - 100.25 * 360 = -36270: a jump of -100 to -270, one step to 90.
//   180 + 64.5 * 360 = 23400: 65 steps, the most that still step, to 0.
//   180 + 7.25 * 360 = 2790: 8 steps to -90; -2790: 8 steps down to 90.
TEST_F(BranchFunctions, ModuloCountsLongWrapsWithTheirSign) {
  system->firstCall = 0;
  struct Wrap {
    double x, y, cycles;
  };
  const Wrap wraps[] = {
      {36270, -90, 101}, {-36270, 90, -101}, {23400, 0, 65}, {2790, -90, 8}, {-2790, 90, -8},
  };
  for (const Wrap &w : wraps) {
    SCOPED_TRACE(w.x);
    Evaluation(0);
    double cycles = 0;
    EXPECT_EQ(Modulo(w.x, 0, -180, 180, cycles), w.y);
    EXPECT_EQ(cycles, w.cycles);
    // Back inside with the count held, 100 further on towards the middle.
    const double back = w.y < 0 ? 100 : -100;
    Evaluation(2);
    EXPECT_EQ(Modulo(w.x + back, 0, -180, 180, cycles), w.y + back);
    EXPECT_EQ(cycles, w.cycles);
    EXPECT_EQ(getnfg_(), 2) << "inside the range: nothing to report";
    Evaluation(0);
    EXPECT_EQ(Modulo(w.x + back, 0, -180, 180, cycles), w.y + back);
    EXPECT_EQ(cycles, w.cycles);
  }
}

TEST_F(BranchFunctions, ModuloWithAnEmptyRangeReturnsX) {
  Evaluation(0);
  double cycles = 7;
  EXPECT_EQ(Modulo(725, 5, 360, 360, cycles), 725);
  EXPECT_EQ(Modulo(725, 5, 360, 0, cycles), 725);
  EXPECT_EQ(cycles, 7);
}

TEST_F(BranchFunctions, ModuloOfHugeArgumentsEnds) {
  system->firstCall = 0;
  Evaluation(0);
  double cycles = 0;
  const double y = Modulo(1e12 + 90, 0, 0, 360, cycles);
  EXPECT_GE(y, 0);
  EXPECT_LE(y, 360);
  EXPECT_NEAR(y + cycles * 360, 1e12 + 90, 1e-3);
  // As far below the range: the jump counts down.
  cycles = 0;
  const double below = Modulo(-1e12 - 90, 0, 0, 360, cycles);
  EXPECT_GE(below, 0);
  EXPECT_LE(below, 360);
  EXPECT_NEAR(below + cycles * 360, -1e12 - 90, 1e-3);
  // An infinite argument has no place in the range: NaN, not an endless wrap.
  cycles = 0;
  EXPECT_TRUE(std::isnan(Modulo(std::numeric_limits<double>::infinity(), 0, 0, 360, cycles)));
}

struct SmoothCase {
  const char *what;
  double value, expected;
};

double Sulimit(double x, double hi, double w) { return sulimit_(&x, &hi, &w); }
double Sllimit(double x, double lo, double w) { return sllimit_(&x, &lo, &w); }
double Slimit(double x, double lo, double hi, double w) { return slimit_(&x, &lo, &hi, &w); }
double Sabs(double x, double w) { return sabs_(&x, &w); }
double Smooth(double y0, double y1, double x, double x0, double x1) {
  return smooth_(&y0, &y1, &x, &x0, &x1);
}
double Polysmooth(double y0, double y1, double x, double x0, double x1) {
  return polysmooth_(&y0, &y1, &x, &x0, &x1);
}

TEST_F(BranchFunctions, SmoothFunctionsFollowTheirClosedForms) {
  const SmoothCase cases[] = {
      {"sulimit at hi: hi - w/4", Sulimit(10, 10, 2), 9.5},
      {"sulimit below the band", Sulimit(7, 10, 2), 7},
      {"sulimit above the band", Sulimit(13, 10, 2), 10},
      {"sulimit in the band: hi - (x-hi-w)^2/(4w)", Sulimit(11, 10, 2), 10 - 1.0 / 8},
      {"sulimit with w = 0 is min", Sulimit(11, 10, 0), 10},
      {"sulimit with w = 0 below", Sulimit(9, 10, 0), 9},
      {"sllimit at lo: lo + w/4", Sllimit(-3, -3, 2), -2.5},
      {"sllimit below the band", Sllimit(-6, -3, 2), -3},
      {"slimit both sides", Slimit(0.5, 0, 1, 0.2), 0.5},
      {"slimit at hi", Slimit(1, 0, 1, 0.2), 0.95},
      {"slimit at lo", Slimit(0, 0, 1, 0.2), 0.05},
      {"sabs outside", Sabs(-3, 1), 3},
      {"sabs at 0: w/2", Sabs(0, 1), 0.5},
      {"sabs at the band edge", Sabs(1, 1), 1},
      {"sabs with w = 0", Sabs(-2, 0), 2},
      {"smooth midpoint", Smooth(1, 3, 0.5, 0, 1), 2},
      {"smooth at x0: tanh(-4)", Smooth(1, 3, 0, 0, 1), 2 + std::tanh(-4.0)},
      {"smooth beyond x1 keeps approaching y1", Smooth(1, 3, 2, 0, 1), 2 + std::tanh(12.0)},
      {"smooth with an empty band is a step", Smooth(1, 3, 1, 1, 1), 1},
      {"polysmooth below", Polysmooth(1, 3, -1, 0, 1), 1},
      {"polysmooth midpoint by symmetry", Polysmooth(1, 3, 0.5, 0, 1), 2},
      {"polysmooth at x1", Polysmooth(1, 3, 1, 0, 1), 3},
      {"polysmooth with x1 = x0 is a step", Polysmooth(1, 3, 2, 2, 2), 1},
  };
  for (const SmoothCase &c : cases) EXPECT_NEAR(c.value, c.expected, 1e-14) << c.what;
}

TEST_F(BranchFunctions, SmoothLimitsMeetTheirPiecesWithEqualSlope) {
  const double hi = 10, w = 2, h = 1e-6;
  for (double knee : {hi - w, hi + w}) {
    const double left = (Sulimit(knee, hi, w) - Sulimit(knee - h, hi, w)) / h;
    const double right = (Sulimit(knee + h, hi, w) - Sulimit(knee, hi, w)) / h;
    EXPECT_NEAR(left, right, 1e-5) << knee;
  }
  const double left = (Sabs(1, 1) - Sabs(1 - h, 1)) / h;
  EXPECT_NEAR(left, 1, 1e-5);
}

// The first four derivatives of the transition polynomial vanish at both ends,
// so near an end it behaves as 126 b^5: the one-sided k-th finite difference
// with step h shrinks as h^(5-k). A non-vanishing k-th derivative would leave
// it at a constant instead, so halving h must divide it by about 2^(5-k).
TEST_F(BranchFunctions, PolysmoothIsFlatToTheFourthDerivativeAtBothEnds) {
  const auto f = [](double x) { return Polysmooth(0, 1, x, 0, 1); };
  const auto differences = [&f](double x0, double dir, double h, double d[5]) {
    double p[5];
    for (int i = 0; i < 5; ++i) p[i] = f(x0 + dir * i * h);
    d[1] = (p[1] - p[0]) / h;
    d[2] = (p[2] - 2 * p[1] + p[0]) / (h * h);
    d[3] = (p[3] - 3 * p[2] + 3 * p[1] - p[0]) / (h * h * h);
    d[4] = (p[4] - 4 * p[3] + 6 * p[2] - 4 * p[1] + p[0]) / (h * h * h * h);
  };
  for (double x0 : {0.0, 1.0}) {
    const double dir = x0 == 0 ? 1.0 : -1.0;
    double coarse[5], fine[5];
    differences(x0, dir, 1e-2, coarse);
    differences(x0, dir, 5e-3, fine);
    for (int k = 1; k <= 4; ++k) {
      const double ratio = coarse[k] / fine[k];
      const double expected = std::ldexp(1.0, 5 - k);
      EXPECT_GT(ratio, 0.75 * expected) << "end " << x0 << " order " << k;
      EXPECT_LT(ratio, 1.25 * expected) << "end " << x0 << " order " << k;
    }
    // The leading term itself: 126 h^4 for the first difference.
    EXPECT_NEAR(std::fabs(fine[1]), 126 * std::pow(5e-3, 4), 0.05 * 126 * std::pow(5e-3, 4));
  }
  // In the middle the slope is far from zero: 315/128 at b = 1/2.
  EXPECT_NEAR((f(0.5 + 1e-6) - f(0.5 - 1e-6)) / 2e-6, 315.0 / 128, 1e-6);
}

TEST_F(BranchFunctions, RoundingTakesHalvesUpwards) {
  struct Row { double x, r; };
  const Row rows[] = {{-2.5, -2}, {2.5, 3}, {-0.5, 0}, {0.49, 0}, {0.5, 1}, {-2.51, -3}, {7, 7}};
  for (const Row &row : rows) EXPECT_EQ(qorround_(&row.x), row.r) << row.x;
}

TEST_F(BranchFunctions, GravityIsStandardUntilSet) {
  EXPECT_EQ(getgravity_(), 9.80665);  // standard gravity, m/s2
  const double moon = 1.62;
  setgravity_(&moon);
  EXPECT_EQ(getgravity_(), 1.62);
  InitDiscontinuityHandling(system);  // a new run does not reset it
  EXPECT_EQ(getgravity_(), 1.62);
}

}  // namespace
