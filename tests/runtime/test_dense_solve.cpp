#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "linalg/linpack.h"
#include "runtime/dense_solve.h"

// LAPACK's general solver, the reference for matsol_.
extern "C" void dgesv_(int *n, int *nrhs, double *a, int *lda, int *ipiv, double *b, int *ldb,
                       int *info);

namespace {

TEST(DenseSolve, OneByOne) {
  int n = 1;
  double a = 0.0, b = 4.0, x = 99.0;
  EXPECT_EQ(matsol_(&n, &a, &b, &x), 0);
  EXPECT_EQ(x, 0.0);
  a = 2.0;
  EXPECT_EQ(matsol_(&n, &a, &b, &x), 1);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(b, 4.0);
}

TEST(DenseSolve, SingularMatrixGivesTheZeroSolution) {
  // Rows (1 2 3), (2 4 6), (1 1 1): the second is twice the first, and the
  // elimination meets an exact zero pivot (column-major storage).
  int n = 3;
  double a[] = {1, 2, 1, 2, 4, 1, 3, 6, 1};
  double b[] = {1, 2, 3};
  double x[] = {7, 7, 7};
  EXPECT_EQ(matsol_(&n, a, b, x), 0);
  for (double xi : x) EXPECT_EQ(xi, 0.0);
}

TEST(DenseSolve, AgreesWithLapackOnRandomSystems) {
  std::mt19937 generator(20240611);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (int n = 1; n <= 20; ++n) {
    const size_t nn = static_cast<size_t>(n);
    // Diagonally dominant, hence well conditioned; a row permutation makes
    // the pivoting work.
    std::vector<double> a(nn * nn), b(nn);
    for (auto &v : a) v = uniform(generator);
    for (size_t i = 0; i < nn; ++i) a[i + ((i + 1) % nn) * nn] += 2.0 * n;
    for (auto &v : b) v = uniform(generator);

    std::vector<double> lapackA = a, lapackB = b;
    std::vector<int> ipiv(nn);
    int nrhs = 1, lda = n, ldb = n, info = -1, order = n;
    dgesv_(&order, &nrhs, lapackA.data(), &lda, ipiv.data(), lapackB.data(), &ldb, &info);
    ASSERT_EQ(info, 0);

    std::vector<double> ours = a, x(nn), rhs = b;
    ASSERT_EQ(matsol_(&order, ours.data(), rhs.data(), x.data()), 1) << n;
    double scale = 0.0;
    for (double v : lapackB) scale = std::max(scale, std::fabs(v));
    for (size_t i = 0; i < nn; ++i)
      EXPECT_NEAR(x[i], lapackB[i], 1e-12 * scale) << "n=" << n << " i=" << i;
    EXPECT_EQ(rhs, b) << "b is left untouched";

    // A holds the LU factors of the dense factorisation.
    std::vector<double> factors = a;
    std::vector<int> pivots(nn);
    int zeroPivot = 0;
    dgefa(factors.data(), &order, pivots.data(), &zeroPivot);
    EXPECT_EQ(ours, factors) << n;
  }
}

}  // namespace
