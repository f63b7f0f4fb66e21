// Second derivatives (moments) of a one-axis n-D cubic spline: the same
// tridiagonal moment system as the 1-D cubic spline, on the stored axis and
// table, so that both give the same curve for the same data.
#include <vector>

#include "tables/nd_spline_record.h"

extern "C" void CubicSplineCoeffs(NDSplineSpace *spline, const double *endSlopes) {
  NDSplineSpace &r = *spline;
  const int n = r.points[0];
  const std::vector<double> &x = r.axes[0];
  const std::vector<double> &y = r.table;
  const size_t un = static_cast<size_t>(n);
  // Array 1 holds the three diagonals (3 n), array 2 the right-hand side;
  // the moments stay in array 4.
  std::vector<double> &work = r.construction[0];
  std::vector<double> &rhs = r.construction[1];
  std::vector<double> &m = r.construction[3];
  work.assign(3 * un, 0.0);
  rhs.assign(un, 0.0);
  m.assign(un, 0.0);
  double *sub = work.data();
  double *diag = sub + n;
  double *super = diag + n;
  const int low = r.indicators[0];
  const int high = r.indicators[1];
  // Two points on a cyclic axis have equal values: the constant they are.
  if (low == 3 && n < 3) return;
  std::vector<double> h(un - 1), slope(un - 1);
  for (int i = 0; i + 1 < n; ++i) {
    h[i] = x[i + 1] - x[i];
    slope[i] = (y[i + 1] - y[i]) / h[i];
  }
  for (int i = 1; i + 1 < n; ++i) {
    sub[i] = h[i - 1];
    diag[i] = 2.0 * (x[i + 1] - x[i - 1]);
    super[i] = h[i];
    rhs[i] = 6.0 * (slope[i] - slope[i - 1]);
  }
  if (low == 3) {
    // Both end rows state the periodic equation at the joint; the couplings
    // closing the period start from parabola estimates and are iterated.
    const double joint = 2.0 * (h[0] + h[n - 2]);
    const double jointRhs = 6.0 * (slope[0] - slope[n - 2]);
    diag[0] = diag[n - 1] = joint;
    rhs[0] = rhs[n - 1] = jointRhs;
    super[0] = h[0];
    sub[n - 1] = h[n - 2];
    sub[0] = 6.0 * h[n - 2] * (slope[n - 2] - slope[n - 3]) / (x[n - 1] - x[n - 3]);
    super[n - 1] = 6.0 * h[0] * (slope[1] - slope[0]) / (x[2] - x[0]);
    modthomas(&n, sub, diag, super, rhs.data(), m.data());
  } else {
    if (low == 1) {
      diag[0] = 1.0;
    } else {
      diag[0] = 2.0 * h[0];
      super[0] = h[0];
      rhs[0] = 6.0 * (slope[0] - endSlopes[0]);
    }
    // Any high code but natural is a given slope (a lone high cyclic code
    // has no partner end to join).
    if (high == 1) {
      diag[n - 1] = 1.0;
    } else {
      sub[n - 1] = h[n - 2];
      diag[n - 1] = 2.0 * h[n - 2];
      rhs[n - 1] = 6.0 * (endSlopes[1] - slope[n - 2]);
    }
    thomas_(&n, sub, diag, super, rhs.data(), m.data());
  }
  work.clear();
  work.shrink_to_fit();
  rhs.clear();
  rhs.shrink_to_fit();
}
