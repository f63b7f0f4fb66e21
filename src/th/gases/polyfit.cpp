// Least-squares fits of a straight line or a parabola through n points, used
// to turn sampled mixture transport properties into the gas table's laws.
// The result is a new array of three doubles (c0, c1, c2 of
// y = c0 + c1 x + c2 x^2) that the caller releases with free; a singular
// system or a failed allocation gives null and a status the caller reads.
#include <cstdio>
#include <cstdlib>

#include "runtime/qorutils.h"
#include "th/gas.h"

namespace {

enum FitStatus { kFitted = 0, kSingular = 1, kNoMemory = 2 };

// Members called without a status still report through a local one.
int *StatusOrLocal(int *status) {
  static int ignored;
  return status != nullptr ? status : &ignored;
}

double *NewResult(int *status) {
  auto *c = static_cast<double *>(std::calloc(3, sizeof(double)));
  if (c == nullptr) *status = kNoMemory;
  return c;
}

// Determinant of the 3 by 3 matrix with columns u, v, w, expanded along its
// first row.
double Det3(const double (&u)[3], const double (&v)[3], const double (&w)[3]) {
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - v[0] * (u[1] * w[2] - u[2] * w[1]) +
         w[0] * (u[1] * v[2] - u[2] * v[1]);
}

}  // namespace

extern "C" double *LinearDataFitting(const double *x, const double *y, int n, int *status) {
  status = StatusOrLocal(status);
  *status = kFitted;
  double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sxx += x[i] * x[i];
    sy += y[i];
    sxy += x[i] * y[i];
  }
  const double d = n * sxx - sx * sx;
  if (d == 0.0) {
    *status = kSingular;
    return nullptr;
  }
  double *c = NewResult(status);
  if (c == nullptr) return nullptr;
  c[0] = (sxx * sy - sx * sxy) / d;
  c[1] = (n * sxy - sx * sy) / d;
  return c;
}

// The normal equations of the parabola solved by Cramer's rule.
extern "C" double *QuadraticDataFitting(const double *x, const double *y, int n, int *status) {
  status = StatusOrLocal(status);
  *status = kFitted;
  double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, sy = 0.0, sxy = 0.0, sxxy = 0.0;
  for (int i = 0; i < n; ++i) {
    const double xx = x[i] * x[i];
    s1 += x[i];
    s2 += xx;
    s3 += xx * x[i];
    s4 += xx * xx;
    sy += y[i];
    sxy += x[i] * y[i];
    sxxy += xx * y[i];
  }
  const double col0[3] = {static_cast<double>(n), s1, s2};
  const double col1[3] = {s1, s2, s3};
  const double col2[3] = {s2, s3, s4};
  const double rhs[3] = {sy, sxy, sxxy};
  const double d = Det3(col0, col1, col2);
  if (d == 0.0) {
    *status = kSingular;
    return nullptr;
  }
  double *c = NewResult(status);
  if (c == nullptr) return nullptr;
  c[0] = Det3(rhs, col1, col2) / d;
  c[1] = Det3(col0, rhs, col2) / d;
  c[2] = Det3(col0, col1, rhs) / d;
  return c;
}

extern "C" double *Polyfit(const double *x, const double *y, int n, int degree, int *status) {
  if (x == nullptr || y == nullptr) {
    qorfprintf(stderr, "Error in polyfit.\nOne of the input arrays is NULL\n");
    return nullptr;
  }
  if (degree == 1) return LinearDataFitting(x, y, n, status);
  if (degree == 2) return QuadraticDataFitting(x, y, n, status);
  return nullptr;
}
