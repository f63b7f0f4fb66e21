// The DAE integrator's dense and banded LU against LAPACK: same solutions,
// same pivots (LAPACK's getrf/gbtrf make the same choices on the same data,
// and gbtrf uses the same band layout), plus LINPACK's status conventions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "../random_matrices.h"
#include "../reference_lapack.h"
#include "solvers/daskr/daskr.h"

namespace {

using Matrix = std::vector<double>;  // column-major

// This swaps row and column of a column-major n x n matrix, so LAPACK can solve A^T x = b for the
// transposed check.
Matrix Transposed(const Matrix &a, int n) {
  Matrix t(a.size());
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) t[c + r * n] = a[r + c * n];
  return t;
}

// A and b are taken by value because dgesv overwrites them with the factors and the solution. The
// info value starts at -1, so a call that never sets it fails the check.
std::vector<double> LapackSolve(Matrix a, int n, std::vector<double> b) {
  std::vector<int> ipiv(n);
  int nrhs = 1, info = -1;
  dgesv_(&n, &nrhs, a.data(), &n, ipiv.data(), b.data(), &n, &info);
  EXPECT_EQ(info, 0);
  return b;
}

struct DenseFactors {
  Matrix a;
  std::vector<int> ipvt;
  int info = -1;
};

DenseFactors FactorDense(Matrix a, int n) {
  // Pivots start at -7, so any entry the factorisation never writes cannot match LAPACK's 1-based
  // pivots.
  DenseFactors f{std::move(a), std::vector<int>(n, -7), -1};
  dgefa1_(f.a.data(), &n, &n, f.ipvt.data(), &f.info);
  return f;
}

// With job 0 this solves A x = b, and any other job solves with the transpose.
std::vector<double> SolveDense(DenseFactors &f, int n, std::vector<double> b, int job) {
  dgesl1_(f.a.data(), &n, &n, f.ipvt.data(), b.data(), &job);
  return b;
}

TEST(DaskrDenseLu, SolvesAndTransposedSolvesMatchLapackWithItsPivots) {
  constexpr int n = 8;
  std::mt19937 rng(96001);
  for (int trial = 0; trial < 20; ++trial) {
    const Matrix a = qortest::RandomSparseMatrix(rng, n, 1.0);
    const std::vector<double> b = qortest::RandomVector(rng, n);
    DenseFactors f = FactorDense(a, n);
    ASSERT_EQ(f.info, 0) << "trial " << trial;

    EXPECT_LT(qortest::MaxRelativeDifference(SolveDense(f, n, b, 0), LapackSolve(a, n, b)), 1e-12)
        << "A x = b, trial " << trial;
    EXPECT_LT(qortest::MaxRelativeDifference(SolveDense(f, n, b, 1),
                                             LapackSolve(Transposed(a, n), n, b)),
              1e-12)
        << "A^T x = b, trial " << trial;
    // Any job other than 0 is the transposed solve.
    EXPECT_EQ(SolveDense(f, n, b, -3), SolveDense(f, n, b, 1)) << "trial " << trial;

    Matrix lu = a;
    std::vector<int> ipiv(n);
    int info = -1, size = n;
    dgetrf_(&size, &size, lu.data(), &size, ipiv.data(), &info);
    // Both pivot arrays are 1-based row indices, so they are compared element by element.
    EXPECT_EQ(f.ipvt, ipiv) << "trial " << trial;
    // The last step has one candidate row only, so its pivot is always n.
    EXPECT_EQ(f.ipvt[n - 1], n);
  }
}

TEST(DaskrDenseLu, ZeroPivotsAndTiesFollowLinpack) {
  struct Case {
    const char *what;
    int n;
    std::vector<std::vector<double>> rows;
    int info;
    std::vector<int> ipvt;
  };
  // The status is the last step with an all-zero candidate column. Take rows (1,2,3), (0,0,1),
  // (0,0,2): step 1 pivots on 1, step 2 sees only zeros (status 2), and step 3 has 2 on its
  // diagonal. If that 2 is a 0, step 3 overwrites the status with 3. A tie keeps the diagonal row.
  const Case cases[] = {
      {"zero column below step 2: status 2", 3, {{1, 2, 3}, {0, 0, 1}, {0, 0, 2}}, 2, {1, 2, 3}},
      {"zero at step 2 and last diagonal: the last zero wins",
       3, {{1, 2, 3}, {0, 0, 1}, {0, 0, 0}}, 3, {1, 2, 3}},
      {"1 x 1 zero", 1, {{0}}, 1, {1}},
      {"1 x 1 non-zero", 1, {{5}}, 0, {1}},
      {"tie between diagonal and below: the diagonal row stays", 2, {{2, 1}, {2, 3}}, 0, {1, 2}},
  };
  for (const Case &c : cases) {
    // The rows are scattered into column-major storage, the layout dgefa1_ expects.
    Matrix a(static_cast<size_t>(c.n) * c.n);
    for (int r = 0; r < c.n; ++r)
      for (int col = 0; col < c.n; ++col) a[r + col * c.n] = c.rows[r][col];
    const DenseFactors f = FactorDense(a, c.n);
    EXPECT_EQ(f.info, c.info) << c.what;
    EXPECT_EQ(f.ipvt, c.ipvt) << c.what;
  }

  // A step with an all-zero candidate column leaves that column as it was.
  const Matrix a = {1, 0, 0, 2, 0, 0, 3, 1, 2};  // rows (1,2,3), (0,0,1), (0,0,2)
  const DenseFactors f = FactorDense(a, 3);
  // Step 2 was skipped, so no multipliers were stored below its diagonal.
  EXPECT_EQ(f.a[1 + 1 * 3], 0.0);
  EXPECT_EQ(f.a[2 + 1 * 3], 0.0);
  // The row-1 entry of column 2 comes out of step 1 unchanged.
  EXPECT_EQ(f.a[0 + 1 * 3], 2.0);
}

TEST(DaskrDenseLu, NanPivotIsNotCountedAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Matrix a = {nan, 1, 2, 3};  // rows (NaN, 2), (1, 3)
  const DenseFactors f = FactorDense(a, 2);
  // A NaN pivot does not compare equal to zero, so it gives no zero status, and row 1 stays the
  // pivot row.
  EXPECT_EQ(f.info, 0);
  EXPECT_EQ(f.ipvt[0], 1);
}

// ----------------------------------------------------------------- band

struct Band {
  // lda = 2 ML + MU + 1 adds ML rows above the band to hold the fill-in from row interchanges.
  int n, ml, mu, lda;
  Matrix abd;  // LINPACK band storage, lda x n
  Matrix dense;

  int M() const { return ml + mu + 1; }
  // Element (i, j), 1-based, lies in 0-based row i - j + M - 1 of column j, so the diagonal sits
  // in row ML + MU. For ML 2, MU 1 (M 4, lda 6), entry (5, 3) lands in row 5 of column 2, the last
  // row.
  double &At(int i, int j) { return abd[(i - j + M() - 1) + static_cast<size_t>(j - 1) * lda]; }
};

Band RandomBand(std::mt19937 &rng, int n, int ml, int mu, double fillInValue) {
  Band b{n, ml, mu, 2 * ml + mu + 1, {}, {}};
  b.abd.assign(static_cast<size_t>(b.lda) * n, 0.0);
  b.dense.assign(static_cast<size_t>(n) * n, 0.0);
  // Rows 1..ml are the fill-in rows the factorisation must clear itself.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < ml; ++i) b.abd[i + static_cast<size_t>(j) * b.lda] = fillInValue;
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int j = 1; j <= n; ++j) {
    // The rows run from max(1, j - MU) to min(n, j + ML), the nonzero part of column j.
    for (int i = std::max(1, j - mu); i <= std::min(n, j + ml); ++i) {
      // A weak diagonal, so that rows are interchanged.
      const double v = value(rng) + (i == j ? 0.3 : 0.0);
      b.At(i, j) = v;
      b.dense[(i - 1) + static_cast<size_t>(j - 1) * n] = v;
    }
  }
  return b;
}

struct BandFactors {
  Matrix abd;
  std::vector<int> ipvt;
  int info = -1;
};

BandFactors FactorBand(Band b) {
  BandFactors f{b.abd, std::vector<int>(b.n, -7), -1};
  dgbfa_(f.abd.data(), &b.lda, &b.n, &b.ml, &b.mu, f.ipvt.data(), &f.info);
  return f;
}

std::vector<double> SolveBand(Band b, BandFactors &f, std::vector<double> rhs, int job) {
  dgbsl_(f.abd.data(), &b.lda, &b.n, &b.ml, &b.mu, f.ipvt.data(), rhs.data(), &job);
  return rhs;
}

TEST(DaskrBandLu, SolvesMatchDenseSolutionAndPivotsMatchLapack) {
  std::mt19937 rng(96002);
  // Filling the fill-in rows with 1e300 shows that the factorisation writes those rows before it
  // reads them; any use of the stale value would spoil the solutions.
  for (const double fillIn : {0.0, 1e300}) {
    for (int trial = 0; trial < 5; ++trial) {
      const Band band = RandomBand(rng, 10, 2, 1, fillIn);
      const std::vector<double> rhs = qortest::RandomVector(rng, band.n);
      BandFactors f = FactorBand(band);
      ASSERT_EQ(f.info, 0);
      EXPECT_LT(qortest::MaxRelativeDifference(SolveBand(band, f, rhs, 0),
                                               LapackSolve(band.dense, band.n, rhs)),
                1e-12)
          << "A x = b, fill-in " << fillIn << ", trial " << trial;
      EXPECT_LT(qortest::MaxRelativeDifference(SolveBand(band, f, rhs, 1),
                                               LapackSolve(Transposed(band.dense, band.n),
                                                           band.n, rhs)),
                1e-12)
          << "A^T x = b, fill-in " << fillIn << ", trial " << trial;

      Matrix ab = band.abd;
      std::vector<int> ipiv(band.n);
      int n = band.n, ml = band.ml, mu = band.mu, lda = band.lda, info = -1;
      // gbtrf gets the same lda and band layout, so its pivots can be compared directly.
      dgbtrf_(&n, &n, &ml, &mu, ab.data(), &lda, ipiv.data(), &info);
      EXPECT_EQ(f.ipvt, ipiv) << "fill-in " << fillIn << ", trial " << trial;
      EXPECT_EQ(f.ipvt[band.n - 1], band.n);
    }
  }
}

TEST(DaskrBandLu, NoSubdiagonalMeansNoInterchange) {
  std::mt19937 rng(96003);
  // With ML 0 each column has only its diagonal below the band top, so no row can be swapped in
  // and every pivot is k.
  const Band band = RandomBand(rng, 10, 0, 2, 0.0);
  const BandFactors f = FactorBand(band);
  for (int k = 1; k <= band.n; ++k) EXPECT_EQ(f.ipvt[k - 1], k);
}

TEST(DaskrBandLu, DiagonalSolveDividesByTheDiagonal) {
  // With ML = MU = 0, lda is 1 and abd holds the diagonal alone. The solution is b_i / d_i: 1/2,
  // 2/-4, 3/0.5, 4/8. The transposed solve gives the same.
  Band band{4, 0, 0, 1, {2.0, -4.0, 0.5, 8.0}, {}};
  const std::vector<double> rhs = {1.0, 2.0, 3.0, 4.0};
  BandFactors f = FactorBand(band);
  EXPECT_EQ(f.info, 0);
  const std::vector<double> expected = {0.5, -0.5, 6.0, 0.5};
  EXPECT_EQ(SolveBand(band, f, rhs, 0), expected);
  EXPECT_EQ(SolveBand(band, f, rhs, 1), expected);
}

TEST(DaskrBandLu, ZeroPivotReportsTheLastStep) {
  // Tridiagonal rows (1 2 0), (0 0 1), (0 0 0) in band storage (ml = mu = 1):
  // step 2 finds only zeros, and the last diagonal is zero too.
  Band band{3, 1, 1, 4, Matrix(12, 0.0), {}};
  band.At(1, 1) = 1.0;
  band.At(1, 2) = 2.0;
  band.At(2, 3) = 1.0;
  // Step 2 finds only zeros and the last diagonal is zero as well, so the later step 3 becomes the
  // status.
  EXPECT_EQ(FactorBand(band).info, 3);
  band.At(3, 3) = 2.0;
  // Once the last diagonal is nonzero, step 2 is the only zero step and the status is 2.
  EXPECT_EQ(FactorBand(band).info, 2);
}

}  // namespace
