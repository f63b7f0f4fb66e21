// The inline forms, bit for bit: operand order, left-to-right sums, and the
// converted sums through the unit factor and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "circuit/engine/inline_forms.h"

namespace {

using qorcircuit::EvaluateEquation;

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

QorNetEquation Eq(int form, int n, int a, int b, int c, int p1 = 0, int p2 = 0) {
  return QorNetEquation{form, 0, n, {a, b, c}, 0, {p1, p2}};
}

TEST(InlineForms, VolumeRateFactorIsTheFifteenDigitDecimal) {
  EXPECT_EQ(Bits(qorcircuit::kVolumeRateFactor), 0x3EF179EC9CBD8228u);
  EXPECT_NE(qorcircuit::kVolumeRateFactor, 1.0 / 60000.0);
}

TEST(InlineForms, EachFormComputesItsAssignmentExactly) {
  const double rp[2] = {0.5, 4.0};
  struct Case {
    const char *what;
    QorNetEquation q;
    double v[4];
    double expected;  // source of the value in the comment
  };
  const Case cases[] = {
      // 10 and 20 L/min: (10k + 20k) / k is not 30 in doubles.
      {"rate sum of two", Eq(QOR_NET_EQ_RATE_SUM, 2, 1, 2, -1), {0, 10, 20, 0}, 30.000000000000004},
      {"volume sum of three", Eq(QOR_NET_EQ_VOLUME_SUM, 3, 1, 2, 3), {0, 0.1, 0.2, 0.3},
       ((1e-06 * 0.1 + 1e-06 * 0.2) + 1e-06 * 0.3) / 1e-06},
      // Left to right: (1e16 + 1) + -1e16 is 0, the other grouping 1.
      {"sum of three, left to right", Eq(QOR_NET_EQ_SUM, 3, 1, 2, 3), {0, 1e16, 1, -1e16}, 0.0},
      {"sum of two", Eq(QOR_NET_EQ_SUM, 2, 1, 2, -1), {0, 0.1, 0.2, 0}, 0.30000000000000004},
      {"difference of equal inputs", Eq(QOR_NET_EQ_DIFF, 2, 1, 2, -1), {0, 0.7, 0.7, 0}, 0.0},
      {"difference, input 1 minus input 2", Eq(QOR_NET_EQ_DIFF, 2, 1, 2, -1), {0, 1, 3, 0}, -2.0},
      {"copy", Eq(QOR_NET_EQ_COPY, 1, 3, -1, -1), {0, 0, 0, 0.1}, 0.1},
      {"sign change", Eq(QOR_NET_EQ_NEG, 1, 3, -1, -1), {0, 0, 0, 0.1}, -0.1},
      {"constant", Eq(QOR_NET_EQ_CONST, 0, -1, -1, -1, 2), {0, 0, 0, 0}, 4.0},
      {"gain", Eq(QOR_NET_EQ_GAIN, 1, 1, -1, -1, 2), {0, 0.1, 0, 0}, 0.4},
      {"offset and gain", Eq(QOR_NET_EQ_OFFSET_GAIN, 1, 1, -1, -1, 1, 2), {0, 2.5, 0, 0}, 8.0},
  };
  for (const Case &c : cases) {
    double v[4];
    std::memcpy(v, c.v, sizeof v);
    EvaluateEquation(c.q, v, rp);
    EXPECT_EQ(Bits(v[0]), Bits(c.expected)) << c.what << ": " << v[0];
  }
}

}  // namespace
