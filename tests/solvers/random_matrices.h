// Seeded random test matrices shared by the dense and sparse LU tests.
#ifndef QOR_TEST_RANDOM_MATRICES_H
#define QOR_TEST_RANDOM_MATRICES_H

#include <cmath>
#include <random>
#include <vector>

namespace qortest {

// A dense column-major n x n matrix with about `density` of its entries
// non-zero, made non-singular by a diagonal that is not dominant enough to
// take every pivot on the diagonal (so the pivoting is exercised).
inline std::vector<double> RandomSparseMatrix(std::mt19937 &rng, int n, double density) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
  for (int c = 0; c < n; ++c) {
    for (int r = 0; r < n; ++r) {
      if (unit(rng) < density) a[r + c * n] = value(rng);
    }
    // A modest diagonal keeps the matrix away from singularity.
    a[c + c * n] += (unit(rng) < 0.5 ? -0.5 : 0.5);
  }
  return a;
}

inline std::vector<double> RandomVector(std::mt19937 &rng, int n) {
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  std::vector<double> v(static_cast<size_t>(n));
  for (double &x : v) x = value(rng);
  return v;
}

inline double MaxRelativeDifference(const std::vector<double> &a, const std::vector<double> &b) {
  double scale = 0.0;
  double diff = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    scale = std::fmax(scale, std::fabs(b[i]));
    diff = std::fmax(diff, std::fabs(a[i] - b[i]));
  }
  return scale > 0.0 ? diff / scale : diff;
}

}  // namespace qortest
#endif
