// The column-by-column factorisation against DGEFA's right-looking
// elimination written out step by step on the matrix record's own column
// operations: every stored entry (stored zeros and the sign of zeros
// included), the diagonal positions, the pivots and info must agree to the
// bit, on matrices that pivot off the diagonal, lack diagonal entries, carry
// stored zeros and stop at zero pivots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "linalg/linpack.h"
#include "solvers/sparse/sparse_lu.h"
#include "../sparse_helpers.h"

namespace {

using qortest::Column;
using qortest::ColumnOf;
using qortest::ColumnsAreValid;
using qortest::MatrixPtr;
using qortest::SetColumn;

// DGEFA's elimination on a column-compressed matrix, every later column
// updated at every step, through the record's row exchange and merge.
void RightLookingLU(SparseMatrix *m, int *info) {
  const int n = m->columns;
  const int one = 1;
  *info = 0;
  for (int k = 0; k < n - 1; ++k) {
    const int count = m->colCount[k];
    if (count == 0) {
      *info = k + 1;
      return;
    }
    int p = 0;
    while (p < count && m->colRows[k][p] < k) ++p;
    if (p == count) {
      *info = k + 1;
      return;
    }
    m->diagPos[k] = p;
    double *values = m->colValues[k];
    int best = p;
    for (int q = p + 1; q < count; ++q) {
      if (std::fabs(values[q]) > std::fabs(values[best])) best = q;
    }
    if (std::fabs(values[best]) == 0.0) {
      *info = k + 1;
      return;
    }
    const int l = m->colRows[k][best];
    m->pivots[k] = l;
    if (l != k) SparseSwapRowsInColumn(m, k, k, l);
    values = m->colValues[k];
    const double t = -1.0 / values[p];
    const int below = count - p - 1;
    dscal(&below, &t, values + p + 1, &one);
    for (int j = k + 1; j < n; ++j) {
      const double a = l != k ? SparseSwapRowsInColumn(m, j, k, l) : GetMatValue(m, k, j);
      if (a != 0.0) {
        AddSparseColumns(m->colValues[k], m->colRows[k], m->colCount[k], m, j, a, k + 1);
      }
    }
  }
  if (n < 1) return;
  if (GetMatValue(m, n - 1, n - 1) == 0.0) {
    *info = n;
    return;
  }
  m->pivots[n - 1] = n - 1;
  m->diagPos[n - 1] = m->colCount[n - 1] - 1;
}

std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Both factorised matrices store the same thing, bit for bit, in every
// column the factorisation defines (all of them; a failed step leaves the
// later ones as the earlier steps made them).
::testing::AssertionResult SameFactors(const SparseMatrix *a, const SparseMatrix *b, int info) {
  const int n = a->columns;
  for (int c = 0; c < n; ++c) {
    if (a->colCount[c] != b->colCount[c]) {
      return ::testing::AssertionFailure() << "column " << c << " has " << a->colCount[c]
                                           << " entries against " << b->colCount[c];
    }
    for (int p = 0; p < a->colCount[c]; ++p) {
      if (a->colRows[c][p] != b->colRows[c][p] ||
          Bits(a->colValues[c][p]) != Bits(b->colValues[c][p])) {
        return ::testing::AssertionFailure()
               << "column " << c << " entry " << p << ": row " << a->colRows[c][p] << " value "
               << a->colValues[c][p] << " against row " << b->colRows[c][p] << " value "
               << b->colValues[c][p];
      }
    }
  }
  // Pivots and diagonal positions of the steps taken (a step that stopped
  // at an all-zero candidate has its diagonal position but no pivot).
  const int done = info == 0 ? n : info - 1;
  for (int k = 0; k < done; ++k) {
    if (a->pivots[k] != b->pivots[k] || a->diagPos[k] != b->diagPos[k]) {
      return ::testing::AssertionFailure() << "step " << k << ": pivot " << a->pivots[k]
                                           << " diagonal " << a->diagPos[k] << " against "
                                           << b->pivots[k] << " " << b->diagPos[k];
    }
  }
  return ::testing::AssertionSuccess();
}

// A random column-compressed n x n matrix: density `fill`, a diagonal entry
// in only some columns (so pivots come from below and rows k are absent),
// and some stored zeros of either sign.
std::vector<Column> RandomColumns(std::mt19937 &rng, int n, double fill, double diagonal,
                                  double zeros) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Column> columns(n);
  for (int c = 0; c < n; ++c) {
    for (int r = 0; r < n; ++r) {
      const bool onDiagonal = r == c;
      if (unit(rng) >= (onDiagonal ? diagonal : fill)) continue;
      double v = value(rng);
      if (unit(rng) < zeros) v = unit(rng) < 0.5 ? 0.0 : -0.0;
      columns[c].push_back({r, v});
    }
  }
  return columns;
}

MatrixPtr MatrixOf(const std::vector<Column> &columns) {
  const int n = static_cast<int>(columns.size());
  MatrixPtr m(GetSparseMatrixPtr(n, n, 1));
  for (int c = 0; c < n; ++c) SetColumn(m.get(), c, columns[c]);
  return m;
}

struct Shape {
  int n;
  double fill, diagonal, zeros;
  const char *what;
};

TEST(SparseLUByColumns, AgreesBitForBitWithTheRightLookingElimination) {
  const Shape shapes[] = {
      {12, 0.3, 1.0, 0.0, "full diagonal, a third filled"},
      {40, 0.08, 0.6, 0.0, "sparse, diagonal entries missing"},
      {60, 0.05, 0.3, 0.0, "sparse, most diagonal entries missing"},
      {30, 0.15, 0.7, 0.3, "stored zeros of both signs"},
      {169, 0.025, 0.9, 0.05, "the network's order, a few entries per column"},
      {8, 0.25, 0.4, 0.2, "small and often singular"},
      {150, 0.7, 1.0, 0.0, "nearly dense"},
  };
  std::mt19937 rng(119);
  int failedSteps = 0, factorised = 0;
  for (const Shape &s : shapes) {
    for (int trial = 0; trial < 25; ++trial) {
      const std::vector<Column> columns = RandomColumns(rng, s.n, s.fill, s.diagonal, s.zeros);
      MatrixPtr expected = MatrixOf(columns);
      MatrixPtr actual = MatrixOf(columns);
      int expectedInfo = -1, actualInfo = -1;
      RightLookingLU(expected.get(), &expectedInfo);
      SparseLU(actual.get(), &actualInfo);
      const std::string where = std::string(s.what) + ", trial " + std::to_string(trial);
      ASSERT_EQ(actualInfo, expectedInfo) << where;
      ASSERT_TRUE(ColumnsAreValid(actual.get())) << where;
      ASSERT_TRUE(SameFactors(actual.get(), expected.get(), actualInfo)) << where;
      (actualInfo == 0 ? factorised : failedSteps) += 1;
    }
  }
  // Both outcomes were exercised.
  EXPECT_GT(factorised, 50);
  EXPECT_GT(failedSteps, 10);
}

// A stored zero that the update turns into -0 and an absent entry created as
// t * x = -0 must keep their signs as the merge leaves them; a NaN is a
// non-zero multiplier like any other.
TEST(SparseLUByColumns, SignedZerosAndNaNFollowTheMerge) {
  const double nan = std::nan("");
  const std::vector<std::vector<Column>> matrices = {
      // the stored zero under the first pivot becomes the multiplier -0, and
      // the update creates row 1 of column 1 as 3 x -0 = -0 (its last
      // diagonal, so info 2).
      {{{0, 2.0}, {1, 0.0}}, {{0, 3.0}}},
      // the same multiplier -0 added to a stored -0 and to a stored +0.
      {{{0, 2.0}, {1, 0.0}, {2, 1.0}}, {{0, 3.0}, {1, -0.0}, {2, 1.0}}, {{0, 1.0}, {1, 0.0}, {2, 2.0}}},
      // column 0 pivots on row 1 while column 1 has no row 1 entry: the
      // exchange moves its row 0 entry down and the update creates row 0.
      {{{0, 1.0}, {1, 2.0}, {2, -0.0}}, {{0, 3.0}, {2, -0.0}}, {{1, 1.0}, {2, 5.0}}},
      // a NaN entry in a later column.
      {{{0, 2.0}, {1, 1.0}}, {{0, nan}, {1, 1.0}}},
  };
  for (size_t i = 0; i < matrices.size(); ++i) {
    MatrixPtr expected = MatrixOf(matrices[i]);
    MatrixPtr actual = MatrixOf(matrices[i]);
    int expectedInfo = -1, actualInfo = -1;
    RightLookingLU(expected.get(), &expectedInfo);
    SparseLU(actual.get(), &actualInfo);
    EXPECT_EQ(actualInfo, expectedInfo) << "matrix " << i;
    EXPECT_TRUE(SameFactors(actual.get(), expected.get(), actualInfo)) << "matrix " << i;
  }
}

// The same storage factorised again after its values, its pattern or its
// pivot rows changed, and after a factorisation that stopped at a zero pivot,
// gives what a fresh matrix gives: nothing of an earlier factorisation
// carries over.
TEST(SparseLUByColumns, RefactorisingKeptStorageEqualsAFreshFactorisation) {
  std::mt19937 rng(7);
  const int n = 50;
  const std::vector<Column> base = RandomColumns(rng, n, 0.06, 1.0, 0.0);
  // The same pattern with the diagonal made small: the pivots move below it.
  std::vector<Column> smallPivots = base;
  for (int c = 0; c < n; ++c) {
    for (auto &e : smallPivots[c]) {
      if (e.row == c) e.value *= 1e-6;
    }
  }
  // Another pattern altogether, and one whose third column is empty.
  const std::vector<Column> otherPattern = RandomColumns(rng, n, 0.1, 0.5, 0.1);
  std::vector<Column> singular = base;
  singular[2].clear();
  const std::vector<std::vector<Column>> sequence = {base, smallPivots, singular, otherPattern,
                                                     base, singular, smallPivots};

  MatrixPtr kept(GetSparseMatrixPtr(n, n, 1));
  for (size_t i = 0; i < sequence.size(); ++i) {
    ResetSparseMatrix(kept.get());
    for (int c = 0; c < n; ++c) SetColumn(kept.get(), c, sequence[i][c]);
    MatrixPtr fresh = MatrixOf(sequence[i]);
    int keptInfo = -1, freshInfo = -1;
    SparseLU(kept.get(), &keptInfo);
    RightLookingLU(fresh.get(), &freshInfo);
    ASSERT_EQ(keptInfo, freshInfo) << "matrix " << i;
    EXPECT_TRUE(SameFactors(kept.get(), fresh.get(), keptInfo)) << "matrix " << i;
  }
}

// Larger and smaller matrices in turn: the work column follows the size.
TEST(SparseLUByColumns, WorkColumnFollowsTheMatrixSize) {
  std::mt19937 rng(23);
  for (int n : {200, 3, 1, 70, 130}) {
    const std::vector<Column> columns = RandomColumns(rng, n, 4.0 / n, 0.8, 0.0);
    MatrixPtr expected = MatrixOf(columns);
    MatrixPtr actual = MatrixOf(columns);
    int expectedInfo = -1, actualInfo = -1;
    RightLookingLU(expected.get(), &expectedInfo);
    SparseLU(actual.get(), &actualInfo);
    ASSERT_EQ(actualInfo, expectedInfo) << "n " << n;
    EXPECT_TRUE(SameFactors(actual.get(), expected.get(), actualInfo)) << "n " << n;
  }
}

}  // namespace
