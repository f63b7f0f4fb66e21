/*
 * Tests the scalar helpers from linalg/scalar_functions.h: machine epsilon, real and integer
 * powers, the check for non-finite values over one value or an array, and sign transfer. Sign
 * transfer is compared with libf2c's d_sign on every input pair. Most checks use exact equality,
 * so each expected value must be exactly representable or computed the same way the code under
 * test computes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "linalg/scalar_functions.h"

// libf2c's sign transfer, the reference for qor_d_sign.
extern "C" double d_sign(double *a, double *b);

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies the bit pattern so that comparisons tell -0.0 from 0.0 and one NaN from another, which ==
// cannot do.
std::uint64_t Bits(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

TEST(MachineEpsilon, IsTwoToTheMinus52) {
  // IEEE 754 binary64 has a 52-bit fraction.
  EXPECT_EQ(GetMachEps(), std::ldexp(1.0, -52));
  EXPECT_EQ(GetMachEps(), std::numeric_limits<double>::epsilon());
}

struct PowCase {
  double x;
  double y;
  double expected;
  // Label streamed into the failure message of the case.
  const char *source;
};

TEST(PowerFunctions, RealExponent) {
  const PowCase cases[] = {
      {0.0, 0.5, 0.0, "zero base, positive exponent gives 0"},
      {0.0, 0.0, 1.0, "pow(0, 0) of the C library"},
      {0.0, -1.0, kInf, "pow(0, -1) of the C library"},
      {2.0, 0.5, std::sqrt(2.0), "square root"},
      {10.0, -2.0, 0.01, "pow(10, -2)"},
  };
  for (const auto &c : cases) {
    // The functions take pointers, so each case is copied into locals that can be addressed.
    double x = c.x, y = c.y;
    EXPECT_EQ(qor_pow_dd(&x, &y), c.expected) << c.source;
  }
  // 1.0 / 3.0 is not exactly one third, so the real cube root does not apply and a negative base
  // gives NaN; isnan is needed because NaN never compares equal.
  double x = -8.0, y = 1.0 / 3.0;
  EXPECT_TRUE(std::isnan(qor_pow_dd(&x, &y))) << "negative base, fractional exponent";
}

TEST(PowerFunctions, IntegerExponent) {
  // The exponents sit in the double field y and are cast back to int at the call. For the -1074
  // case, 2^1074 exceeds the largest double (about 2^1024), so the reciprocal is 0 rather than
  // denorm_min.
  const PowCase cases[] = {
      {2.0, 10, 1024.0, "2^10 = 2^8 * 2^2"},
      {2.0, -2, 0.25, "1 / 2^2"},
      {0.0, 0, 1.0, "n = 0 gives 1 for any base"},
      {-3.0, 3, -27.0, "odd power keeps the sign"},
      {-3.0, 4, 81.0, "even power"},
      {1.5, 7, 17.0859375, "exact in binary: 3^7 / 2^7"},
      {2.0, -1022, std::ldexp(1.0, -1022), "smallest normal: 1 / 2^1022"},
      {2.0, -1074, 0.0, "1 / 2^1074 overflows to 1 / inf"},
      {2.0, 1024, kInf, "overflow"},
      {0.0, -1, kInf, "1 / 0"},
  };
  for (const auto &c : cases) {
    double x = c.x;
    int n = static_cast<int>(c.y);
    EXPECT_EQ(qor_pow_ddi(&x, &n), c.expected) << c.source;
  }
}

TEST(PowerFunctions, IntegerExponentExtremesStayDefined) {
  double one = 1.0, minusOne = -1.0;
  // INT_MAX is odd and INT_MIN is even, so base -1 must give -1 and 1 respectively.
  int most = std::numeric_limits<int>::max();
  int least = std::numeric_limits<int>::min();
  EXPECT_EQ(qor_pow_ddi(&one, &least), 1.0);
  EXPECT_EQ(qor_pow_ddi(&minusOne, &most), -1.0);
  EXPECT_EQ(qor_pow_ddi(&minusOne, &least), 1.0);
}

TEST(BadNumbers, FiniteValuesAreGood) {
  // Negative zero and the smallest subnormal still count as finite.
  const double good[] = {0.0, -0.0, 1.0, std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::denorm_min()};
  for (double x : good) EXPECT_EQ(BadNum(x), 0) << x;
  const double bad[] = {kInf, -kInf, kNaN, -kNaN};
  for (double x : bad) EXPECT_EQ(BadNum(x), 1) << x;
}

TEST(BadNumbers, FirstBadIndexIsOneBased) {
  double withNaN[] = {1.0, kNaN, 3.0};
  // The NaN sits at zero-based index 1, so the one-based result is 2. A result of 0 means no entry
  // is bad.
  EXPECT_EQ(ContainsBadNum(3, withNaN), 2);
  double allGood[] = {1.0, 2.0};
  EXPECT_EQ(ContainsBadNum(2, allGood), 0);
  double twoBad[] = {1.0, 2.0, -kInf, kNaN};
  EXPECT_EQ(ContainsBadNum(4, twoBad), 3);
  EXPECT_EQ(ContainsBadNum(2, twoBad), 0) << "only the first n entries count";
  // A count of zero or below gives 0, even with a null array.
  EXPECT_EQ(ContainsBadNum(0, nullptr), 0);
  EXPECT_EQ(ContainsBadNum(-1, nullptr), 0);
}

TEST(SignTransfer, MatchesTheFortranRuntimeBitForBit) {
  const double as[] = {3.0, -3.0, 0.0, -0.0, kInf, -kInf};
  const double bs[] = {0.0, -0.0, 0.5, -0.5, kInf, -kInf, kNaN};
  for (double a : as) {
    for (double b : bs) {
      // Each function gets its own copies because both take pointers.
      double a1 = a, b1 = b, a2 = a, b2 = b;
      EXPECT_EQ(Bits(qor_d_sign(&a1, &b1)), Bits(d_sign(&a2, &b2))) << "a=" << a << " b=" << b;
    }
  }
}

TEST(SignTransfer, DocumentedCases) {
  // The result has the magnitude of a and the sign chosen by b.
  double a = -3.0, b = 0.0;
  EXPECT_EQ(qor_d_sign(&a, &b), 3.0);
  a = 3.0, b = -0.5;
  EXPECT_EQ(qor_d_sign(&a, &b), -3.0);
  a = 3.0, b = -0.0;
  EXPECT_EQ(qor_d_sign(&a, &b), 3.0) << "a negative zero b counts as non-negative";
  a = 3.0, b = kNaN;
  EXPECT_EQ(qor_d_sign(&a, &b), -3.0) << "a NaN b gives -|a|";
  a = kNaN, b = 1.0;
  EXPECT_TRUE(std::isnan(qor_d_sign(&a, &b)));
}

}  // namespace
