/*
 * Checks the sparse rank routine and the cancellation cut-off used in subtraction. Each rank case
 * turns column-major dense values into an n x n column-compressed matrix, ranks it, and checks
 * that its columns still meet their invariants afterwards. The full-pivoting test reads the column
 * order the rank routine writes into the matrix. The subtraction cases expect zero when the
 * difference falls below GetRoundoffs of the operands, and a - b unchanged otherwise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solvers/sparse/sparse_rank.h"
#include "../sparse_helpers.h"

namespace {

using qortest::MatrixPtr;
using qortest::SparseFromDense;

struct RankCase {
  std::vector<double> a;  // column-major
  // The matrix is square, so a holds n * n values.
  int n;
  int rank;
  const char *source;
};

TEST(SparseRank, RanksOfSmallMatrices) {
  const RankCase cases[] = {
      {{0}, 1, 0, "1 x 1 holding 0"},
      {{3}, 1, 1, "1 x 1 holding 3"},
      {{1, 0, 1, 0, 1, 0, 1, 0, 1}, 3, 2, "rows (1 0 1), (0 1 0), (1 0 1)"},
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, 3, "identity"},
      {{0, 0, 1, 2}, 2, 1, "rows (0 1), (0 2): empty first column"},
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, 2, "shift matrix"},
      {{0, 0, 0, 0}, 2, 0, "zero matrix"},
      {{1, 2, 3, 2, 4, 6, 3, 6, 9}, 3, 1, "outer product of (1 2 3) with itself"},
      // After step 0 column 1 holds only a stored zero at row 1: the pivot
      // must come from the trailing block, not from that zero.
      {{1, 1, 0, 1, 1, 0, 0, 0, 1}, 3, 2, "rows (1 1 0), (1 1 0), (0 0 1)"},
      {{2, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 7}, 4, 3, "diag(2, 0, 5, 7)"},
  };
  for (const RankCase &c : cases) {
    MatrixPtr m = SparseFromDense(c.a, c.n, c.n);
    EXPECT_EQ(SparseGetRank(m.get()), c.rank) << c.source;
    // The rank routine writes into the same matrix, so its columns are checked after it runs.
    EXPECT_TRUE(qortest::ColumnsAreValid(m.get())) << c.source;
  }
  // A null matrix has rank 0.
  EXPECT_EQ(SparseGetRank(nullptr), 0);
}

TEST(SparseRank, FullPivotingRecordsTheColumnOrder) {
  MatrixPtr m = SparseFromDense({0, 0, 1, 2}, 2, 2);  // rows (0 1), (0 2)
  EXPECT_EQ(SparseGetRank(m.get()), 1);
  // Column 0 is empty, so column 1 is taken as the first pivot and column 0 comes second.
  EXPECT_EQ(m->pivots[0], 1);
  EXPECT_EQ(m->pivots[1], 0);
}

struct SubtractionCase {
  double a, b;
  bool zero;
  const char *source;
};

// The cut-off is 100 spacings of doubles at max(|a|, |b|); the spacing at 1
// is 2^-52.
TEST(CancellationCutOff, DifferencesBelowAHundredSpacingsVanish) {
  const double ulp = std::ldexp(1.0, -52);
  const SubtractionCase cases[] = {
      {1.0, 1.0 - 1e-15, true, "1e-15 below 1"},
      {1.0, 1.0 - 1e-12, false, "1e-12 below 1"},
      {-1.0, -1.0 + 1e-15, true, "negative operands"},
      {1e300, 1e300 * (1 - 1e-15), true, "relative to the operands' size"},
      {1.0 + 99 * ulp, 1.0, true, "99 spacings"},
      {1.0 + 100 * ulp, 1.0, false, "100 spacings are kept"},
      {2.0, 1.0, false, "plain difference"},
      {0.0, 1e-300, false, "tiny but no cancellation"},
  };
  for (const SubtractionCase &c : cases) {
    const double d = DoSubtraction(c.a, c.b);
    if (c.zero) {
      EXPECT_EQ(d, 0.0) << c.source;
    } else {
      EXPECT_EQ(d, c.a - c.b) << c.source;
      // A kept difference must also be nonzero, which rules out a cut-off that is one spacing too
      // wide.
      EXPECT_NE(d, 0.0) << c.source;
    }
  }
  EXPECT_EQ(DoSubtraction(1.0, 1.0), 0.0);
  // NaN passes through instead of being zeroed.
  EXPECT_TRUE(std::isnan(DoSubtraction(std::numeric_limits<double>::quiet_NaN(), 1.0)));
}

TEST(CancellationCutOff, RoundoffIsAHundredSpacingsAtTheLargerMagnitude) {
  EXPECT_EQ(GetRoundoffs(1.0, 0.5), 100 * std::ldexp(1.0, -52));
  // The larger magnitude is 4, where the spacing is 2^-50.
  EXPECT_EQ(GetRoundoffs(0.5, -4.0), 100 * std::ldexp(1.0, -50));
  // At zero the spacing is the smallest subnormal, 2^-1074.
  EXPECT_EQ(GetRoundoffs(0.0, 0.0), 100 * std::ldexp(1.0, -1074));
}

}  // namespace
