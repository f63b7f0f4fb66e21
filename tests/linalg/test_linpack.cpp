#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "../solvers/random_matrices.h"
#include "../solvers/reference_lapack.h"
#include "linalg/linpack.h"

namespace {

constexpr int kOne = 1;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------- kernels

TEST(VectorKernels, IdamaxEdgeCases) {
  struct Case {
    std::vector<double> x;
    int n;
    int inc;
    int expected;
    const char *source;
  };
  const Case cases[] = {
      {{1, -3, 3}, 3, 1, 2, "first of equal magnitudes wins"},
      {{1, -3, 3}, 0, 1, 0, "n = 0"},
      {{-7}, 1, 1, 1, "n = 1"},
      {{1, 9, 6, -5, 4}, 3, 2, 2, "stride 2 walks x[0], x[2], x[4] and skips the 9"},
      {{1, 2}, 2, 0, 0, "non-positive stride"},
  };
  for (const Case &c : cases) EXPECT_EQ(idamax(&c.n, c.x.data(), &c.inc), c.expected) << c.source;
}

// The kernels sum and scale in index order exactly as the reference BLAS, so
// their results must be bit-identical for every length, unroll remainder
// included.
TEST(VectorKernels, UnitStrideMatchesReferenceBlasBitForBit) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  for (int n = 0; n <= 23; ++n) {
    std::vector<double> x(n + 1), y(n + 1);
    for (double &v : x) v = value(rng);
    for (double &v : y) v = value(rng);
    const double a = value(rng);

    EXPECT_EQ(ddot(&n, x.data(), &kOne, y.data(), &kOne),
              ddot_(&n, x.data(), &kOne, y.data(), &kOne))
        << "n = " << n;
    EXPECT_EQ(idamax(&n, x.data(), &kOne), idamax_(&n, x.data(), &kOne)) << "n = " << n;

    std::vector<double> ours = x, theirs = x;
    dscal(&n, &a, ours.data(), &kOne);
    dscal_(&n, &a, theirs.data(), &kOne);
    EXPECT_EQ(ours, theirs) << "dscal n = " << n;

    ours = y;
    theirs = y;
    ddaxpy(&n, &a, x.data(), &kOne, ours.data(), &kOne);
    daxpy_(&n, &a, x.data(), &kOne, theirs.data(), &kOne);
    EXPECT_EQ(ours, theirs) << "ddaxpy n = " << n;
  }
}

TEST(VectorKernels, NonUnitStridesMatchReferenceBlas) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const int strides[][2] = {{2, 3}, {-1, 1}, {1, -2}, {-3, -1}};
  for (const auto &s : strides) {
    for (int n = 0; n <= 7; ++n) {
      std::vector<double> x(3 * n + 1), y(3 * n + 1);
      for (double &v : x) v = value(rng);
      for (double &v : y) v = value(rng);
      const double a = 0.75;
      EXPECT_EQ(ddot(&n, x.data(), &s[0], y.data(), &s[1]),
                ddot_(&n, x.data(), &s[0], y.data(), &s[1]));
      std::vector<double> ours = y, theirs = y;
      ddaxpy(&n, &a, x.data(), &s[0], ours.data(), &s[1]);
      daxpy_(&n, &a, x.data(), &s[0], theirs.data(), &s[1]);
      EXPECT_EQ(ours, theirs) << "strides " << s[0] << ", " << s[1] << " n " << n;
    }
  }
}

TEST(VectorKernels, DscalWithStrideScalesEveryStrideThElementOnly) {
  std::vector<double> x = {1, 2, 3, 4, 5, 6};
  const int n = 3, inc = 2;
  const double a = 10;
  dscal(&n, &a, x.data(), &inc);
  EXPECT_EQ(x, (std::vector<double>{10, 2, 30, 4, 50, 6}));
  const int negative = -1;
  dscal(&n, &a, x.data(), &negative);  // nothing for a negative stride
  EXPECT_EQ(x, (std::vector<double>{10, 2, 30, 4, 50, 6}));
}

// a = 1 in dscal and a = 0 in ddaxpy return at once: a NaN is not touched,
// where the arithmetic would turn 0 * NaN into NaN in y.
TEST(VectorKernels, NeutralFactorsLeaveNaNEntriesAlone) {
  const int n = 3;
  const double one = 1.0, zero = 0.0;
  std::vector<double> x = {kNaN, 2.0, -0.0};
  dscal(&n, &one, x.data(), &kOne);
  EXPECT_TRUE(std::isnan(x[0]));
  EXPECT_EQ(x[1], 2.0);
  EXPECT_TRUE(std::signbit(x[2]));

  std::vector<double> y = {1.0, kNaN, 3.0};
  const std::vector<double> nanX = {kNaN, kNaN, kNaN};
  ddaxpy(&n, &zero, nanX.data(), &kOne, y.data(), &kOne);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_TRUE(std::isnan(y[1]));
  EXPECT_EQ(y[2], 3.0);
}

TEST(VectorKernels, DasumAndD1mach) {
  const std::vector<double> x = {1.5, -2.5, 0.0, -4.0};
  EXPECT_EQ(dasum(4, x.data()), 8.0);
  EXPECT_EQ(dasum(0, x.data()), 0.0);
  EXPECT_EQ(d1mach(), std::ldexp(1.0, -52));  // IEEE double epsilon
}

// ------------------------------------------------------------ dense LU

struct SmallFactorCase {
  std::vector<double> a;  // column-major
  int n;
  int info;
  std::vector<int> ipvt;
  const char *source;
};

TEST(DenseLU, DgefaReportsTheLastZeroPivot) {
  const SmallFactorCase cases[] = {
      {{0}, 1, 1, {1}, "1 x 1 zero"},
      {{2}, 1, 0, {1}, "1 x 1 non-zero"},
      // columns (0 0 0), (1 0 0), (0 1 0): pivots 1 and 3 are zero.
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, 3, {1, 2, 3}, "two zero pivots, the later one"},
      // rows (0 1), (1 0): the exchange at step 1 picks row 2.
      {{0, 1, 1, 0}, 2, 0, {2, 2}, "permutation"},
      // rows (1 1), (1 1): the last diagonal vanishes.
      {{1, 1, 1, 1}, 2, 2, {1, 2}, "rank one"},
  };
  for (const SmallFactorCase &c : cases) {
    std::vector<double> a = c.a;
    std::vector<int> ipvt(c.n, -1);
    int info = -1;
    dgefa(a.data(), &c.n, ipvt.data(), &info);
    EXPECT_EQ(info, c.info) << c.source;
    EXPECT_EQ(ipvt, c.ipvt) << c.source;
  }
}

TEST(DenseLU, PermutationMatrixSolvesExactly) {
  // P sends x to (x3, x1, x4, x2): rows e3, e1, e4, e2.
  const int n = 4;
  std::vector<double> p(n * n, 0.0);
  const int rowOfColumn[] = {1, 3, 0, 2};  // P(rowOfColumn[c], c) = 1
  for (int c = 0; c < n; ++c) p[rowOfColumn[c] + c * n] = 1.0;
  std::vector<int> ipvt(n);
  int info = -1;
  dgefa(p.data(), &n, ipvt.data(), &info);
  ASSERT_EQ(info, 0);
  // x = (1.1, 2.2, 3.3, 4.4) gives P x = (3.3, 1.1, 4.4, 2.2).
  std::vector<double> b = {3.3, 1.1, 4.4, 2.2};
  dgesl(p.data(), &n, ipvt.data(), b.data());
  EXPECT_EQ(b, (std::vector<double>{1.1, 2.2, 3.3, 4.4}));
}

TEST(DenseLU, RandomSystemsAgreeWithLapack) {
  std::mt19937 rng(424242);
  for (int trial = 0; trial < 60; ++trial) {
    const int n = 1 + trial % 30;
    const std::vector<double> a0 = qortest::RandomSparseMatrix(rng, n, 0.6);
    const std::vector<double> b0 = qortest::RandomVector(rng, n);

    std::vector<double> a = a0, x = b0;
    std::vector<int> ipvt(n);
    int info = -1;
    dgefa(a.data(), &n, ipvt.data(), &info);
    ASSERT_EQ(info, 0);
    dgesl(a.data(), &n, ipvt.data(), x.data());

    std::vector<double> ref = a0, xr = b0;
    std::vector<int> ipiv(n);
    int rinfo = -1;
    dgesv_(&n, &kOne, ref.data(), &n, ipiv.data(), xr.data(), &n, &rinfo);
    ASSERT_EQ(rinfo, 0);
    EXPECT_EQ(ipvt, ipiv) << "trial " << trial;
    EXPECT_LT(qortest::MaxRelativeDifference(x, xr), 1e-10) << "trial " << trial;
  }
}

// ------------------------------------------------------ condition estimate

TEST(DenseCondition, SingularMatrixLeavesZUntouched) {
  const int n = 2;
  std::vector<double> a = {1, 1, 1, 1};  // rows (1 1), (1 1)
  std::vector<int> ipvt(n);
  std::vector<double> z = {7.0, 8.0};
  double rcond = -1;
  int info = -1;
  dgeco(a.data(), n, ipvt.data(), &rcond, z.data(), &info);
  EXPECT_EQ(info, 2);
  EXPECT_EQ(rcond, 0.0);
  EXPECT_EQ(z, (std::vector<double>{7.0, 8.0}));
}

// On a diagonal matrix D the estimator makes one power step: w = D^-1 e with
// |e| = 1, z = D^-1 w, so its rcond is (sum 1/|d|) / (max|d| sum 1/d^2).
// Below the unit roundoff the matrix is singular to working precision and
// info becomes 1 although every pivot is non-zero.
TEST(DenseCondition, DiagonalMatricesGiveTheOnePowerStepEstimate) {
  struct Case {
    std::vector<double> diagonal;
    double rcond;
    int info;
  };
  const Case cases[] = {
      {{1, 1, 1}, 1.0, 0},
      {{1, -2, 4, 8}, 3.0 / 17.0, 0},  // 1.875 / (8 x 1.328125)
      {{3}, 1.0, 0},
      {{1, 1e-15}, (1 + 1e15) / (1 + 1e30), 0},  // 1 + 1e-15 > 1
      {{1, 1e-17}, (1 + 1e17) / (1 + 1e34), 1},  // 1 + 1e-17 rounds to 1
  };
  for (const Case &c : cases) {
    const int n = static_cast<int>(c.diagonal.size());
    std::vector<double> a(n * n, 0.0);
    for (int i = 0; i < n; ++i) a[i + i * n] = c.diagonal[i];
    std::vector<int> ipvt(n);
    std::vector<double> z(n);
    double rcond = -1;
    int info = -1;
    dgeco(a.data(), n, ipvt.data(), &rcond, z.data(), &info);
    EXPECT_NEAR(rcond, c.rcond, 1e-14 * c.rcond) << "n = " << n;
    EXPECT_EQ(info, c.info) << "rcond " << c.rcond;
  }
}

// The estimate of ||A^-1|| is a norm of A^-1 y for some y of unit norm, so the
// estimated rcond is never below the true one; LINPACK's estimator is known
// to stay within a small factor of it.
TEST(DenseCondition, EstimateBoundsTheTrueConditionOfRandomMatrices) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 2 + trial % 20;
    const std::vector<double> a0 = qortest::RandomSparseMatrix(rng, n, 0.7);
    double anorm = 0.0;
    for (int c = 0; c < n; ++c) anorm = std::fmax(anorm, dasum(n, &a0[c * n]));

    std::vector<double> inv = a0;
    std::vector<int> ipiv(n);
    int rinfo = -1;
    dgetrf_(&n, &n, inv.data(), &n, ipiv.data(), &rinfo);
    ASSERT_EQ(rinfo, 0);
    const int lwork = 64 * n;
    std::vector<double> work(lwork);
    dgetri_(&n, inv.data(), &n, ipiv.data(), work.data(), &lwork, &rinfo);
    ASSERT_EQ(rinfo, 0);
    double invnorm = 0.0;
    for (int c = 0; c < n; ++c) invnorm = std::fmax(invnorm, dasum(n, &inv[c * n]));
    const double trueRcond = 1.0 / (anorm * invnorm);

    std::vector<double> a = a0, z(n);
    std::vector<int> ipvt(n);
    double rcond = -1;
    int info = -1;
    dgeco(a.data(), n, ipvt.data(), &rcond, z.data(), &info);
    ASSERT_EQ(info, 0);
    EXPECT_GE(rcond, trueRcond * (1 - 1e-10)) << "trial " << trial;
    EXPECT_LE(rcond, 20 * trueRcond) << "trial " << trial;
    EXPECT_NEAR(dasum(n, z.data()), 1.0, 1e-14);  // the null vector has unit 1-norm
  }
}

// ------------------------------------------------------------- banded LU

struct Band {
  int n, ml, mu, lda;
  std::vector<double> abd;  // LINPACK band storage
  std::vector<double> dense;
  double &at(int r, int c) { return abd[(ml + mu + r - c) + c * lda]; }
};

Band RandomBand(std::mt19937 &rng, int n, int ml, int mu) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Band b{n, ml, mu, 2 * ml + mu + 1, {}, {}};
  b.abd.assign(static_cast<size_t>(b.lda) * n, 0.0);
  b.dense.assign(static_cast<size_t>(n) * n, 0.0);
  for (int c = 0; c < n; ++c) {
    for (int r = std::max(0, c - mu); r <= std::min(n - 1, c + ml); ++r) {
      const double v = value(rng) + (r == c ? 0.3 : 0.0);
      b.at(r, c) = v;
      b.dense[r + c * n] = v;
    }
  }
  return b;
}

// LAPACK's dgbtrf uses the same band storage and the same partial pivoting:
// the pivots must agree, the solutions to rounding, for both job values.
TEST(BandedLU, AgreesWithLapackAndWithTheDenseFactorisation) {
  std::mt19937 rng(31337);
  const int shapes[][3] = {{1, 0, 0}, {5, 1, 1}, {8, 2, 1}, {8, 0, 3}, {12, 3, 0},
                           {20, 4, 2}, {3, 4, 4}, {30, 1, 5}};
  for (const auto &s : shapes) {
    Band band = RandomBand(rng, s[0], s[1], s[2]);
    const int n = band.n;
    const std::vector<double> b0 = qortest::RandomVector(rng, n);

    std::vector<double> abd = band.abd;
    std::vector<int> ipvt(n);
    int info = -1;
    dgbfa(abd.data(), &band.lda, &n, &band.ml, &band.mu, ipvt.data(), &info);
    ASSERT_EQ(info, 0);

    std::vector<double> ref = band.abd;
    std::vector<int> ipiv(n);
    int rinfo = -1;
    dgbtrf_(&n, &n, &band.ml, &band.mu, ref.data(), &band.lda, ipiv.data(), &rinfo);
    ASSERT_EQ(rinfo, 0);
    EXPECT_EQ(ipvt, ipiv) << "n " << n << " ml " << band.ml << " mu " << band.mu;

    std::vector<double> dense = band.dense;
    std::vector<int> denseIpvt(n);
    dgefa(dense.data(), &n, denseIpvt.data(), &info);
    EXPECT_EQ(ipvt, denseIpvt);

    for (int job = 0; job <= 1; ++job) {
      std::vector<double> x = b0, xr = b0;
      dgbsl(abd.data(), &band.lda, &n, &band.ml, &band.mu, ipvt.data(), x.data(), &job);
      const char trans = job == 0 ? 'N' : 'T';
      dgbtrs_(&trans, &n, &band.ml, &band.mu, &kOne, ref.data(), &band.lda, ipiv.data(),
              xr.data(), &n, &rinfo, 1);
      EXPECT_LT(qortest::MaxRelativeDifference(x, xr), 1e-10) << "job " << job << " n " << n;
    }
  }
}

TEST(BandedLU, ZeroPivotIsReported) {
  // Tridiagonal 3 x 3 with an empty first column: info 1, and the last
  // diagonal becomes zero too.
  int n = 3, ml = 1, mu = 1, lda = 4;
  std::vector<double> abd(lda * n, 0.0);
  auto at = [&](int r, int c) -> double & { return abd[(ml + mu + r - c) + c * lda]; };
  at(0, 1) = 1.0;
  at(1, 2) = 1.0;
  std::vector<int> ipvt(n);
  int info = -1;
  dgbfa(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &info);
  EXPECT_EQ(info, 3);
  EXPECT_EQ(ipvt, (std::vector<int>{1, 2, 3}));
}

}  // namespace
