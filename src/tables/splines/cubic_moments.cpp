// The tridiagonal moment system of a cubic spline of one variable, with its
// natural, given-slope and cyclic end rows.
#include "tables/splines/cubic_moments.h"

#include <vector>

#include "tables/splines/interval_kernels.h"

namespace qor::tables {

void SolveCubicMoments(int n, const double *x, const double *y, int lowEnd, int highEnd,
                       const double *endSlopes, double *moments) {
  std::vector<double> h(n - 1), slope(n - 1);
  for (int i = 0; i + 1 < n; ++i) {
    h[i] = x[i + 1] - x[i];
    slope[i] = (y[i + 1] - y[i]) / h[i];
  }
  std::vector<double> sub(n, 0.0), diag(n, 0.0), super(n, 0.0), rhs(n, 0.0);
  for (int i = 1; i + 1 < n; ++i) {
    sub[i] = h[i - 1];
    diag[i] = 2.0 * (x[i + 1] - x[i - 1]);
    super[i] = h[i];
    rhs[i] = 6.0 * (slope[i] - slope[i - 1]);
  }
  if (lowEnd == 3) {
    // Both end rows state the periodic equation at the joint. The couplings
    // that close the period (with M(n-2) in row 0, with M(1) in row n-1) sit
    // in the corner slots a tridiagonal system leaves empty, seeded with
    // estimates from the curvature of the neighbouring intervals.
    const double joint = 2.0 * (h[0] + h[n - 2]);
    const double jointRhs = 6.0 * (slope[0] - slope[n - 2]);
    diag[0] = diag[n - 1] = joint;
    rhs[0] = rhs[n - 1] = jointRhs;
    super[0] = h[0];
    sub[n - 1] = h[n - 2];
    sub[0] = 6.0 * h[n - 2] * (slope[n - 2] - slope[n - 3]) / (x[n - 1] - x[n - 3]);
    super[n - 1] = 6.0 * h[0] * (slope[1] - slope[0]) / (x[2] - x[0]);
    modthomas(&n, sub.data(), diag.data(), super.data(), rhs.data(), moments);
    return;
  }
  if (lowEnd == 1) {
    diag[0] = 1.0;
  } else {
    diag[0] = 2.0 * h[0];
    super[0] = h[0];
    rhs[0] = 6.0 * (slope[0] - endSlopes[0]);
  }
  // Any high code but natural is a given slope (a lone high cyclic code has no
  // partner end to join).
  if (highEnd == 1) {
    diag[n - 1] = 1.0;
  } else {
    sub[n - 1] = h[n - 2];
    diag[n - 1] = 2.0 * h[n - 2];
    rhs[n - 1] = 6.0 * (endSlopes[1] - slope[n - 2]);
  }
  thomas_(&n, sub.data(), diag.data(), super.data(), rhs.data(), moments);
}

}  // namespace qor::tables
