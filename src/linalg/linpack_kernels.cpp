// Level-1 vector kernels in the BLAS calling form. The unit-stride loops are
// unrolled by five after a remainder loop of n mod 5 elements; every result
// is that of the plain loop in index order.
#include <cmath>

#include "linalg/linpack.h"

namespace {

// First index of a strided walk of n elements: 0 for a positive stride, the
// far end for a negative one, so that the walk visits the same elements.
inline long StartIndex(int n, int inc) { return inc < 0 ? static_cast<long>(1 - n) * inc : 0; }

}  // namespace

extern "C" int idamax(const int *n, const double *x, const int *incx) {
  const int count = *n;
  const int inc = *incx;
  if (count < 1 || inc <= 0) return 0;
  if (count == 1) return 1;
  int best = 1;
  double largest = std::fabs(x[0]);
  long ix = inc;
  for (int i = 2; i <= count; ++i, ix += inc) {
    const double magnitude = std::fabs(x[ix]);
    if (magnitude > largest) {
      best = i;
      largest = magnitude;
    }
  }
  return best;
}

extern "C" void dscal(const int *n, const double *a, double *x, const int *incx) {
  const int count = *n;
  const double factor = *a;
  const int inc = *incx;
  if (count < 1 || factor == 1.0) return;
  if (inc != 1) {
    const long end = static_cast<long>(count) * inc;
    for (long i = 0; i < end; i += inc) x[i] = factor * x[i];
    return;
  }
  const int m = count % 5;
  for (int i = 0; i < m; ++i) x[i] = factor * x[i];
  for (int i = m; i < count; i += 5) {
    x[i] = factor * x[i];
    x[i + 1] = factor * x[i + 1];
    x[i + 2] = factor * x[i + 2];
    x[i + 3] = factor * x[i + 3];
    x[i + 4] = factor * x[i + 4];
  }
}

extern "C" void ddaxpy(const int *n, const double *a, const double *x, const int *incx, double *y,
                       const int *incy) {
  const int count = *n;
  const double factor = *a;
  if (count < 1 || factor == 0.0) return;
  const int ix0 = *incx;
  const int iy0 = *incy;
  if (ix0 != 1 || iy0 != 1) {
    long ix = StartIndex(count, ix0);
    long iy = StartIndex(count, iy0);
    for (int i = 0; i < count; ++i, ix += ix0, iy += iy0) y[iy] = y[iy] + factor * x[ix];
    return;
  }
  const int m = count % 5;
  for (int i = 0; i < m; ++i) y[i] = y[i] + factor * x[i];
  for (int i = m; i < count; i += 5) {
    y[i] = y[i] + factor * x[i];
    y[i + 1] = y[i + 1] + factor * x[i + 1];
    y[i + 2] = y[i + 2] + factor * x[i + 2];
    y[i + 3] = y[i + 3] + factor * x[i + 3];
    y[i + 4] = y[i + 4] + factor * x[i + 4];
  }
}

extern "C" double ddot(const int *n, const double *x, const int *incx, const double *y,
                       const int *incy) {
  const int count = *n;
  if (count < 1) return 0.0;
  const int ix0 = *incx;
  const int iy0 = *incy;
  double sum = 0.0;
  if (ix0 != 1 || iy0 != 1) {
    long ix = StartIndex(count, ix0);
    long iy = StartIndex(count, iy0);
    for (int i = 0; i < count; ++i, ix += ix0, iy += iy0) sum = sum + x[ix] * y[iy];
    return sum;
  }
  const int m = count % 5;
  for (int i = 0; i < m; ++i) sum = sum + x[i] * y[i];
  for (int i = m; i < count; i += 5) {
    // Left to right: the same additions in the same order as the plain loop.
    sum = sum + x[i] * y[i] + x[i + 1] * y[i + 1] + x[i + 2] * y[i + 2] + x[i + 3] * y[i + 3] +
          x[i + 4] * y[i + 4];
  }
  return sum;
}

extern "C" double dasum(int n, const double *x) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += std::fabs(x[i]);
  return sum;
}
