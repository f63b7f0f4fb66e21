#include "linalg/scalar_functions.h"

#include <cmath>

extern "C" double GetMachEps(void) {
  // volatile keeps each 1 + e rounded to a stored double, so no wider
  // intermediate precision can make the loop run on.
  volatile double e = 0.5;
  volatile double sum = 1.0 + e;
  while (sum != 1.0) {
    e = e / 2.0;
    sum = 1.0 + e;
  }
  return 2.0 * e;
}

extern "C" double qor_pow_dd(double *x, double *y) {
  if (*x == 0.0 && *y > 0.0) return 0.0;
  return std::pow(*x, *y);
}

namespace {

// x^n for n >= 1: x^c by squaring for the largest power of two c <= n, times
// the power of the remainder. The order of the products is part of the result
// (it fixes the rounding), so it is kept as is. The exponent is 64-bit so that
// the negation of the most negative int stays defined.
double PositivePower(double x, long long n) {
  double r = x;
  long long c = 1;
  while (c <= n / 2) {
    r *= r;
    c *= 2;
  }
  return (c == n) ? r : r * PositivePower(x, n - c);
}

}  // namespace

extern "C" double qor_pow_ddi(double *x, int *n) {
  const long long power = *n;
  if (power == 0) return 1.0;
  if (power < 0) return 1.0 / PositivePower(*x, -power);
  return PositivePower(*x, power);
}

extern "C" int BadNum(double x) { return (std::isnan(x) || std::isinf(x)) ? 1 : 0; }

extern "C" int ContainsBadNum(int n, double *v) {
  for (int i = 0; i < n; ++i) {
    if (BadNum(v[i])) return i + 1;
  }
  return 0;
}

extern "C" double qor_d_sign(double *a, double *b) {
  // |a| is taken as a or -a by a comparison, not fabs: -0.0 then keeps its
  // sign and a NaN stays NaN, as in the Fortran runtime's own sign transfer.
  const double magnitude = (*a >= 0) ? *a : -*a;
  return (*b >= 0) ? magnitude : -magnitude;
}
