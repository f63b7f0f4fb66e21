// Reference solver for the tests: dense Gaussian elimination with partial
// pivoting, independent of the tridiagonal kernels it checks.
#ifndef QOR_TEST_TABLES_DENSE_REFERENCE_H
#define QOR_TEST_TABLES_DENSE_REFERENCE_H

#include <cmath>
#include <utility>
#include <vector>

namespace qortest {

// Solves A u = d for the row-major n x n matrix A.
inline std::vector<double> DenseSolve(std::vector<double> a, std::vector<double> d) {
  const size_t n = d.size();
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < n; ++r)
      if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col])) pivot = r;
    if (pivot != col) {
      for (size_t c = 0; c < n; ++c) std::swap(a[col * n + c], a[pivot * n + c]);
      std::swap(d[col], d[pivot]);
    }
    for (size_t r = col + 1; r < n; ++r) {
      const double m = a[r * n + col] / a[col * n + col];
      for (size_t c = col; c < n; ++c) a[r * n + c] -= m * a[col * n + c];
      d[r] -= m * d[col];
    }
  }
  std::vector<double> u(n);
  for (size_t i = n; i-- > 0;) {
    double s = d[i];
    for (size_t c = i + 1; c < n; ++c) s -= a[i * n + c] * u[c];
    u[i] = s / a[i * n + i];
  }
  return u;
}

}  // namespace qortest
#endif
