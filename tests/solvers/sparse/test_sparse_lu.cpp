/*
 * Tests the column-compressed LU factorisation, its condition estimate and its solve against the
 * dense LINPACK routines dgeco and dgesl, and against LAPACK's dgesv. A seeded random sweep
 * compares pivots, solutions and reciprocal condition numbers. Table cases fix which step a zero
 * pivot reports and where pivots land. Smaller tests pin a 1 x 1 matrix, a pure permutation, a
 * missing diagonal, condition estimates of identity, empty and nearly singular matrices, and
 * refactorising after ResetSparseMatrix in the same column arrays. Every matrix starts as a dense
 * column-major array turned into sparse storage by SparseFromDense.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "../random_matrices.h"
#include "../reference_lapack.h"
#include "linalg/linpack.h"
#include "solvers/sparse/sparse_lu.h"
#include "../sparse_helpers.h"

namespace {

using qortest::Column;
using qortest::ColumnOf;
using qortest::ColumnsAreValid;
using qortest::MatrixPtr;
using qortest::SparseFromDense;

// The LAPACK prototypes take the right-hand-side count by address, so the value one needs storage.
constexpr int kOne = 1;

// Measured against the larger magnitude, so the result does not depend on which argument is the
// reference; 1.0 and 1.1 give 0.1 / 1.1, about 0.091.
double RelativeDifference(double a, double b) {
  return std::fabs(a - b) / std::fmax(std::fabs(a), std::fabs(b));
}

// Both storages run DGEFA's elimination step for step: the same pivots, the
// same solutions and the same condition estimate, and both solve as LAPACK
// does.
TEST(SparseLUAgainstDense, RandomMatricesGiveTheLinpackResults) {
  // A fixed seed makes every run factorise the same 100 matrices.
  std::mt19937 rng(20240612);
  int checked = 0;
  for (int trial = 0; trial < 100; ++trial) {
    // Orders cycle through 1..60, so the 1 x 1 edge appears: trial 0 gives 1, trial 1 gives 8, and
    // trial 9 gives 63 % 60 + 1 = 4.
    const int n = 1 + (trial * 7) % 60;
    const std::vector<double> a0 = qortest::RandomSparseMatrix(rng, n, 0.3);
    const std::vector<double> b0 = qortest::RandomVector(rng, n);

    // The dense routines overwrite the matrix and the right-hand side, so each path works on its
    // own copies of a0 and b0.
    std::vector<double> dense = a0, xDense = b0, z(n);
    std::vector<int> ipvt(n);
    // The -1 sentinels show whether the routine actually wrote its outputs.
    double rcondDense = -1;
    int infoDense = -1;
    dgeco(dense.data(), n, ipvt.data(), &rcondDense, z.data(), &infoDense);
    ASSERT_EQ(infoDense, 0) << "trial " << trial;
    // dgesl takes n by address where dgeco takes it by value; xDense is overwritten with the
    // solution.
    dgesl(dense.data(), &n, ipvt.data(), xDense.data());

    MatrixPtr m = SparseFromDense(a0, n, n);
    std::vector<double> xSparse = b0, zs(n);
    double rcondSparse = -1;
    int info = -1;
    // The factorisation happens in place in m, with zs as work space for the estimate, so the
    // solve below reads those factors.
    SparseLUCond(m.get(), &rcondSparse, zs.data(), &info);
    ASSERT_EQ(info, 0) << "trial " << trial;
    // SparseSolve relies on every column keeping strictly increasing rows after the factorisation.
    ASSERT_TRUE(ColumnsAreValid(m.get()));
    SparseSolve(m.get(), xSparse.data());

    // The sparse pivots are 0-based row numbers and LINPACK's ipvt is 1-based, hence the + 1.
    for (int k = 0; k < n; ++k) EXPECT_EQ(m->pivots[k] + 1, ipvt[k]) << "trial " << trial;
    // Both storages run the same elimination, so the solutions must agree to 1e-12. The LAPACK
    // comparisons below allow 1e-10.
    EXPECT_LT(qortest::MaxRelativeDifference(xSparse, xDense), 1e-12) << "trial " << trial;
    EXPECT_LT(RelativeDifference(rcondSparse, rcondDense), 1e-12) << "trial " << trial;

    std::vector<double> ref = a0, xRef = b0;
    std::vector<int> ipiv(n);
    int rinfo = -1;
    // The leading dimensions equal n because the column-major arrays are packed; ref is
    // overwritten by dgesv's factors.
    dgesv_(&n, &kOne, ref.data(), &n, ipiv.data(), xRef.data(), &n, &rinfo);
    ASSERT_EQ(rinfo, 0);
    EXPECT_LT(qortest::MaxRelativeDifference(xDense, xRef), 1e-10) << "trial " << trial;
    EXPECT_LT(qortest::MaxRelativeDifference(xSparse, xRef), 1e-10) << "trial " << trial;
    ++checked;
  }
  // The count confirms that the loop ran all 100 trials to the end.
  EXPECT_EQ(checked, 100);
}

// One row of the pivot table gives a column-major n x n matrix and the info SparseLU must report:
// 0, or the 1-based step that met a zero pivot. On success it also gives the 0-based pivot row
// chosen at each step.
struct LUCase {
  std::vector<double> a;  // column-major
  int n;
  int info;
  std::vector<int> pivots;  // checked when info is 0
  const char *source;
};

TEST(SparseLUCases, ZeroPivotsAndPivotRows) {
  const LUCase cases[] = {
      {{5}, 1, 0, {0}, "1 x 1 (5)"},
      {{0}, 1, 1, {}, "1 x 1 without entry"},
      {{0, 1, 1, 0}, 2, 0, {1, 1}, "rows (0 1), (1 0)"},
      {{1, 2, 1, 2}, 2, 2, {}, "rows (1 1), (2 2): a stored zero on the last diagonal"},
      {{0, 0, 0, 1, 2, 0, 3, 4, 5}, 3, 1, {}, "empty first column"},
      // column 1 has an entry only in row 0 once step 0 is done.
      {{1, 0, 0, 2, 0, 0, 0, 0, 1}, 3, 2, {}, "column 1 only above its diagonal"},
      // dgefa goes on and reports the last zero pivot (3); the sparse LU
      // stops at the first.
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, 1, {}, "two zero pivots: the first"},
  };
  // In the {0, 1, 1, 0} case, step 0 must take row 1 and the last step has only row 1 left, which
  // gives pivots {1, 1}.
  for (const LUCase &c : cases) {
    MatrixPtr m = SparseFromDense(c.a, c.n, c.n);
    int info = -1;
    SparseLU(m.get(), &info);
    EXPECT_EQ(info, c.info) << c.source;
    // A stopped factorisation has no pivot list in the table to compare.
    if (c.info == 0) {
      EXPECT_EQ(std::vector<int>(m->pivots, m->pivots + c.n), c.pivots) << c.source;
    }
  }
}

TEST(SparseLUCases, OneByOneHasItsDiagonalAtPositionZero) {
  MatrixPtr m = SparseFromDense({5}, 1, 1);
  int info = -1;
  SparseLU(m.get(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(m->pivots[0], 0);
  // diagPos is the diagonal's index within the column's entry arrays; with a single entry, that
  // index is 0.
  EXPECT_EQ(m->diagPos[0], 0);
  double b = 10;
  SparseSolve(m.get(), &b);
  // 10 / 5 is exactly 2.0 in floating point, so exact equality is used.
  EXPECT_EQ(b, 2.0);
}

TEST(SparseLUCases, PermutationSolvesExactly) {
  // The solve only reorders b, from (3, 4) to (4, 3), with no rounding, so the result is compared
  // exactly.
  MatrixPtr m = SparseFromDense({0, 1, 1, 0}, 2, 2);  // rows (0 1), (1 0)
  int info = -1;
  SparseLU(m.get(), &info);
  ASSERT_EQ(info, 0);
  std::vector<double> b = {3, 4};
  SparseSolve(m.get(), b.data());
  EXPECT_EQ(b, (std::vector<double>{4, 3}));
}

// With info 1 the stop comes at step 0, before any row exchange or update, so every column must
// equal its snapshot.
TEST(SparseLUCases, EmptyFirstColumnLeavesEveryColumnUnchanged) {
  const std::vector<double> a = {0, 0, 0, 1, 2, 0, 3, 4, 5};
  MatrixPtr m = SparseFromDense(a, 3, 3);
  std::vector<Column> before;
  // The snapshots are copied as (row, value) lists before factorising.
  for (int c = 0; c < 3; ++c) before.push_back(ColumnOf(m.get(), c));
  int info = -1;
  SparseLU(m.get(), &info);
  EXPECT_EQ(info, 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(ColumnOf(m.get(), c), before[c]) << "column " << c;
}

// The pivot needs no row-k entry: the pivot entry moves up into row k and
// fill-in appears in the later columns.
TEST(SparseLUCases, FillInFromAMissingDiagonal) {
  // rows (0 1 1), (2 1 0), (0 0 3)
  const std::vector<double> a = {0, 2, 0, 1, 1, 0, 1, 0, 3};
  MatrixPtr m = SparseFromDense(a, 3, 3);
  int info = -1;
  SparseLU(m.get(), &info);
  ASSERT_EQ(info, 0);
  EXPECT_TRUE(ColumnsAreValid(m.get()));
  // Column 0's only entry is in row 1, so step 0 takes row 1. After that exchange, column 1's
  // entry in row 1 is its own pivot and the last step keeps row 2.
  EXPECT_EQ(std::vector<int>(m->pivots, m->pivots + 3), (std::vector<int>{1, 1, 2}));
  // x = (1, 2, 3): b = (5, 4, 9)
  std::vector<double> b = {5, 4, 9};
  SparseSolve(m.get(), b.data());
  EXPECT_NEAR(b[0], 1, 1e-15);
  EXPECT_NEAR(b[1], 2, 1e-15);
  EXPECT_NEAR(b[2], 3, 1e-15);
}

TEST(SparseCondition, IdentityEmptyAndNegligibleCondition) {
  const int n = 4;
  std::vector<double> identity(n * n, 0.0);
  for (int i = 0; i < n; ++i) identity[i + i * n] = 1.0;
  MatrixPtr m = SparseFromDense(identity, n, n);
  std::vector<double> z(n);
  double rcond = -1;
  int info = -1;
  SparseLUCond(m.get(), &rcond, z.data(), &info);
  // For the identity matrix the estimate is exactly 1, not merely close to it.
  EXPECT_EQ(rcond, 1.0);
  EXPECT_EQ(info, 0);

  // A column-compressed matrix with no entries at all: its first column is empty, so the estimate
  // gives rcond 0 and info 1.
  MatrixPtr empty(GetSparseMatrixPtr(n, n, 1));
  rcond = -1;
  SparseLUCond(empty.get(), &rcond, z.data(), &info);
  EXPECT_EQ(rcond, 0.0);
  EXPECT_EQ(info, 1);

  // diag(1, 1e-17): dgeco calls it singular (info 1), the sparse estimate
  // reports only zero pivots.
  const std::vector<double> nearlySingular = {1, 0, 0, 1e-17};
  MatrixPtr s = SparseFromDense(nearlySingular, 2, 2);
  // z from the 4 x 4 case is reused as work space and is large enough for this 2 x 2 matrix.
  SparseLUCond(s.get(), &rcond, z.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_GT(rcond, 0.0);
  EXPECT_LT(rcond, 1e-16);
  std::vector<double> dense = nearlySingular;
  std::vector<int> ipvt(2);
  double rcondDense = -1;
  int infoDense = -1;
  dgeco(dense.data(), 2, ipvt.data(), &rcondDense, z.data(), &infoDense);
  EXPECT_EQ(infoDense, 1);
  // Both estimates give the same tiny rcond and differ only in info.
  EXPECT_EQ(rcondDense, rcond);
}

// A matrix emptied and filled again is factorised in the columns it already
// has: same results, no column reallocated.
TEST(SparseLUReuse, RefactorisingAfterResetReusesTheColumns) {
  std::mt19937 rng(3);
  const int n = 25;
  const std::vector<double> a = qortest::RandomSparseMatrix(rng, n, 0.2);
  MatrixPtr m = SparseFromDense(a, n, n);
  int info = -1;
  SparseLU(m.get(), &info);
  ASSERT_EQ(info, 0);
  // The column array addresses are recorded so that a refactorisation can be checked for reusing
  // them.
  std::vector<const double *> storage(m->colValues, m->colValues + n);
  std::vector<int> firstPivots(m->pivots, m->pivots + n);

  // Reset keeps each column's arrays, and refilling from the dense columns must put the values
  // back into those same arrays.
  ResetSparseMatrix(m.get());
  for (int c = 0; c < n; ++c) IncludeExpandedColumnToSparseMatrix(m.get(), &a[c * n], c);
  SparseLU(m.get(), &info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(std::vector<int>(m->pivots, m->pivots + n), firstPivots);
  // The arrays are compared by address only, since the values now hold the factors.
  for (int c = 0; c < n; ++c) EXPECT_EQ(m->colValues[c], storage[c]) << "column " << c;
}

}  // namespace
