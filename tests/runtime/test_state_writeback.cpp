/*
 * Checks two numeric helpers. nextnum moves x by one double toward y, and ChangeState stores a new
 * state value only when the change is not negligible, marking that states changed. The nextnum
 * tests cover zeros, subnormals, overflow, infinities and NaN, then compare random pairs both with
 * std::nextafter and with a bit-pattern neighbour. The ChangeState tests reset the marks first;
 * they show that forcing stores every value and that the mark stays set until ClearStatesChanged.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "runtime/qorutils.h"

namespace {

constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Used to build exact expected results next to 1 from either side.
const double kUlp1 = std::ldexp(1.0, -52);  // spacing of the doubles in [1, 2)
const double kHalfUlp1 = std::ldexp(1.0, -53);  // spacing in [0.5, 1)

// Independent reference: a finite non-zero double's neighbour by magnitude is
// its bit pattern plus or minus one.
double StepMagnitude(double x, bool up) {
  // For a finite non-zero double, the sign bit stays put and the exponent and mantissa bits order
  // like an integer, so plus one grows the magnitude and minus one shrinks it.
  const auto bits = std::bit_cast<std::uint64_t>(x);
  return std::bit_cast<double>(up ? bits + 1 : bits - 1);
}

struct NextCase {
  double x, y, expected;
  const char *source;
};

TEST(NextNum, SpecialCases) {
  const NextCase cases[] = {
      {1, 2, 1 + kUlp1, "next double above 1"},
      {1, 0, 1 - kHalfUlp1, "next double below 1"},
      {1, 1, 1 + kUlp1, "y == x steps up"},
      {-1, -1, -(1 - kHalfUlp1), "y == x steps towards zero for x < 0"},
      {-1, -2, -(1 + kUlp1), "away from zero"},
      {-1, 5, -(1 - kHalfUlp1), "towards zero"},
      {0, 0, kTiny, "zero steps to the smallest subnormal"},
      {0, 1, kTiny, "zero upwards"},
      {0, -1, -kTiny, "zero downwards"},
      {-0.0, 0, kTiny, "negative zero is zero"},
      {kTiny, 1, 2 * kTiny, "subnormal upwards"},
      {std::numeric_limits<double>::min(), 0, std::numeric_limits<double>::min() - kTiny,
       "smallest normal down into the subnormals"},
      {std::numeric_limits<double>::max(), kInf, kInf, "largest double upwards overflows"},
      {kInf, 0, kInf, "infinity returns itself"},
      {-kInf, 0, -kInf, "minus infinity returns itself"},
  };
  for (const NextCase &c : cases) EXPECT_EQ(nextnum(c.x, c.y), c.expected) << c.source;
}

TEST(NextNum, StepsToZeroKeepTheSignOfX) {
  // A step from the smallest subnormal toward zero gives a zero that keeps x's sign.
  const double up = nextnum(kTiny, 0);
  EXPECT_EQ(up, 0.0);
  EXPECT_FALSE(std::signbit(up));
  const double down = nextnum(-kTiny, 0);
  EXPECT_EQ(down, 0.0);
  EXPECT_TRUE(std::signbit(down));
}

TEST(NextNum, NaNGivesNaN) {
  EXPECT_TRUE(std::isnan(nextnum(std::nan(""), 1.0)));
}

// Random finite pairs from the whole range of bit patterns (subnormals
// included): nextnum agrees with the IEEE next-after and with the bit-pattern
// neighbour.
TEST(NextNum, MatchesNextAfterOnRandomFinitePairs) {
  // A fixed seed makes any failing pair reproducible.
  std::mt19937_64 rng(20240611);
  const auto randomFinite = [&rng] {
    for (;;) {
      // Every 64-bit pattern is tried, and zeros, infinities and NaNs are rejected.
      const double v = std::bit_cast<double>(rng());
      if (std::isfinite(v) && v != 0) return v;
    }
  };
  int subnormals = 0;
  for (int i = 0; i < 200000; ++i) {
    double x = randomFinite();
    // Every tenth x is scaled to about 2^(-1074 + k) with k from 0 to 59, which lands most of them
    // among the subnormals. Rounding can give 0, which the next line skips.
    if (i % 10 == 0) x = std::ldexp(x, -1074 - std::ilogb(x) + static_cast<int>(rng() % 60));
    if (x == 0 || !std::isfinite(x)) continue;
    // x ± |x| gives either 2x, a step away from zero, or 0, a step toward it; one y in three is
    // random instead.
    const double y = (i % 3 == 0) ? randomFinite() : x + (rng() % 2 ? 1 : -1) * std::fabs(x);
    // Equal pairs are skipped because nextnum steps upward there while nextafter returns y.
    if (y == x) continue;
    if (std::fpclassify(x) == FP_SUBNORMAL) ++subnormals;
    const double result = nextnum(x, y);
    ASSERT_EQ(result, std::nextafter(x, y)) << x << " " << y;
    // The magnitude grows only when y lies beyond x on the same side of zero.
    const bool up = std::fabs(y) > std::fabs(x) && std::signbit(y) == std::signbit(x);
    ASSERT_EQ(result, StepMagnitude(x, up)) << x << " " << y;
  }
  // This makes sure the subnormal path was really exercised.
  EXPECT_GT(subnormals, 1000);
}

TEST(ChangeState, NegligibleChangesAreIgnored) {
  qor::ResetStateChangeMarks();
  struct Row { double state, value, stored; int marked; const char *why; };
  // Near 1000, a change of 1e-14 or of one double leaves the state and the mark untouched. A
  // change from zero always counts, and a NaN is always stored.
  const Row rows[] = {
      {1000, 1000 + 1e-14, 1000, 0, "below the precision of 1000"},
      {1000, std::nextafter(1000.0, 2000.0), 1000, 0, "one ulp is negligible"},
      {1000, 1001, 1001, 1, "a real change"},
      {0, 1e-300, 1e-300, 1, "any change of zero counts"},
      {1, std::nan(""), std::nan(""), 1, "a NaN sum is never negligible"},
      {2, 2, 2, 0, "an equal value"},
  };
  for (const Row &r : rows) {
    ClearStatesChanged();
    double state = r.state;
    ChangeState(&state, r.value);
    if (std::isnan(r.stored)) EXPECT_TRUE(std::isnan(state)) << r.why;
    else EXPECT_EQ(state, r.stored) << r.why;
    EXPECT_EQ(AreStatesChanged(), r.marked) << r.why;
  }
}

TEST(ChangeState, ForcingStoresEverythingAndTheMarkStays) {
  qor::ResetStateChangeMarks();
  double state = 5;
  EnableForce();
  // Forcing stores even an unchanged value and sets the mark.
  ChangeState(&state, 5);
  EXPECT_EQ(AreStatesChanged(), 1);
  ChangeState(&state, 5 + 1e-15);
  EXPECT_EQ(state, 5 + 1e-15);
  DisableForce();
  ChangeState(&state, 5);  // negligible again: the mark stays as it was
  EXPECT_EQ(state, 5 + 1e-15);
  EXPECT_EQ(AreStatesChanged(), 1);
  ClearStatesChanged();
  EXPECT_EQ(AreStatesChanged(), 0);
}

}  // namespace
