/*
 * Exercises the matrix record's storage layer directly: creation in column-compressed or dense
 * form and its failure paths, element reads and writes, row exchanges within a column, scaled
 * column merges and their capacity rules, the sparse product, the weighted norm, the comparison
 * and consistency aids, and the per-process choice between dense and sparse storage. Column
 * contents are read back through ColumnOf as sorted (row, value) lists and checked with
 * ColumnsAreValid. Calls that end the run are made inside qor::GuardStatus, which returns 1 for
 * them here, while CaptureMessages collects what they print to standard error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "runtime/qorutils.h"
#include "solvers/sparse/sparse_matrix.h"
#include "solvers/sparse/sparse_rank.h"
#include "../sparse_helpers.h"

// Lets the allocation-failure test see a NULL from calloc under the
// sanitizer build, as the plain build does.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using qortest::Column;
using qortest::ColumnOf;
using qortest::ColumnsAreValid;
using qortest::MatrixPtr;
using qortest::SetColumn;

// A quiet NaN, used to show that storage treats NaN as a non-zero value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ------------------------------------------------------------ the record

TEST(MatrixRecord, CreationWithoutSizeGivesNullAndReleaseAcceptsIt) {
  // The arguments are (columns, rows, kind); a zero or negative dimension gives nullptr whatever
  // the kind.
  EXPECT_EQ(GetSparseMatrixPtr(0, 5, 1), nullptr);
  EXPECT_EQ(GetSparseMatrixPtr(5, 0, 0), nullptr);
  EXPECT_EQ(GetSparseMatrixPtr(-1, 3, 1), nullptr);
  // Releasing nullptr must be accepted and do nothing.
  FreeSparseMatrix(nullptr);
}

TEST(MatrixRecord, KindOneIsColumnCompressedAnyOtherDense) {
  MatrixPtr sparse(GetSparseMatrixPtr(3, 4, 1));
  ASSERT_NE(sparse, nullptr);
  EXPECT_EQ(sparse->kind, 1);
  EXPECT_EQ(sparse->columns, 3);
  EXPECT_EQ(sparse->rows, 4);
  // Column-compressed storage has no dense values array, and each column starts empty, with no
  // arrays and zero capacity.
  EXPECT_EQ(sparse->values, nullptr);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(sparse->colCount[c], 0);
    EXPECT_EQ(sparse->colCapacity[c], 0);
    EXPECT_EQ(sparse->colValues[c], nullptr);
    // The pivots start at zero for every column.
    EXPECT_EQ(sparse->pivots[c], 0);
  }
  // Kinds 0, 2 and -1 all give dense storage: a zeroed columns x rows array and no column arrays.
  for (int kind : {0, 2, -1}) {
    MatrixPtr dense(GetSparseMatrixPtr(3, 4, kind));
    EXPECT_EQ(dense->kind, 0);
    EXPECT_EQ(dense->colCount, nullptr);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dense->values[i], 0.0);
  }
}

TEST(MatrixRecord, FailedCreationEndsTheRunThroughMemoryError) {
  qortest::CaptureMessages capture;
  // 2^30 x 2^30 doubles cannot be allocated.
  EXPECT_EQ(qor::GuardStatus("t", [] { return GetSparseMatrixPtr(1 << 30, 1 << 30, 0) ? 0 : 5; }),
            1);
  // The exact text, including the leading blank lines, is the report printed when the allocation
  // returns NULL.
  EXPECT_EQ(capture.err(), "\n\nCould not allocate storage in GetSparseMatrixPtr\nTerminating program\n");
}

TEST(MatrixRecord, ResetEmptiesButKeepsTheColumns) {
  MatrixPtr m = qortest::SparseFromDense({1, 0, 2, 3, 4, 0}, 3, 2);
  // These are captured before the reset to show that the column arrays survive it.
  const int capacity0 = m->colCapacity[0];
  const double *storage0 = m->colValues[0];
  ResetSparseMatrix(m.get());
  EXPECT_EQ(m->colCount[0], 0);
  EXPECT_EQ(m->colCount[1], 0);
  EXPECT_EQ(m->colCapacity[0], capacity0);
  EXPECT_EQ(m->colValues[0], storage0);
  // After the reset, a read of a former entry finds nothing and gives 0.
  EXPECT_EQ(GetMatValue(m.get(), 0, 0), 0.0);

  // Dense reset zeroes every value instead of emptying columns.
  MatrixPtr dense(GetSparseMatrixPtr(2, 2, 0));
  dense->values[3] = 7;
  ResetSparseMatrix(dense.get());
  EXPECT_EQ(dense->values[3], 0.0);
}

// ------------------------------------------------------- element access

TEST(ElementAccess, SetMatValueInsertsDeletesAndGrowsExactly) {
  MatrixPtr m(GetSparseMatrixPtr(1, 8, 1));
  SetMatValue(m.get(), 5, 0, 9.0);
  SetMatValue(m.get(), 1, 0, 4.0);
  ASSERT_EQ(ColumnOf(m.get(), 0), (Column{{1, 4.0}, {5, 9.0}}));
  // Each insert grows the room to exactly the new count, so two inserts leave capacity 2.
  EXPECT_EQ(m->colCapacity[0], 2);

  // Writing zero where no entry exists neither inserts anything nor fails.
  EXPECT_EQ(SetMatValue(m.get(), 3, 0, 0.0), 0);  // absent zero: nothing
  EXPECT_EQ(ColumnOf(m.get(), 0), (Column{{1, 4.0}, {5, 9.0}}));

  EXPECT_EQ(SetMatValue(m.get(), 2, 0, 2.0), 0);
  EXPECT_EQ(ColumnOf(m.get(), 0), (Column{{1, 4.0}, {2, 2.0}, {5, 9.0}}));
  EXPECT_EQ(m->colCapacity[0], 3);  // exactly the new entry count

  // Writing zero to a stored entry removes that entry.
  SetMatValue(m.get(), 2, 0, 0.0);
  EXPECT_EQ(ColumnOf(m.get(), 0), (Column{{1, 4.0}, {5, 9.0}}));
  EXPECT_EQ(m->colCapacity[0], 3);  // never shrinks

  SetMatValue(m.get(), 5, 0, -1.5);  // overwrite
  // NaN is not equal to zero, so it is stored like any other value.
  SetMatValue(m.get(), 7, 0, kNaN);  // a NaN is stored
  EXPECT_EQ(GetMatValue(m.get(), 5, 0), -1.5);
  EXPECT_TRUE(std::isnan(GetMatValue(m.get(), 7, 0)));
  EXPECT_EQ(GetMatValue(m.get(), 6, 0), 0.0);
  EXPECT_TRUE(ColumnsAreValid(m.get()));
}

TEST(ElementAccess, SwapRowsKeepsTheColumnSorted) {
  struct Case {
    Column before;
    int r1, r2;
    Column after;
    double returned;
    const char *source;
  };
  const Case cases[] = {
      {{{2, 7}, {4, 1}}, 2, 5, {{4, 1}, {5, 7}}, 0.0, "only r1: moves after rows below r2"},
      {{{4, 1}, {5, 7}}, 2, 5, {{2, 7}, {4, 1}}, 7.0, "only r2: moves before rows above r1"},
      {{{0, 3}, {2, 7}, {5, 8}}, 2, 5, {{0, 3}, {2, 8}, {5, 7}}, 8.0, "both: values exchange"},
      {{{0, 3}, {4, 1}}, 2, 5, {{0, 3}, {4, 1}}, 0.0, "neither: nothing"},
      {{{1, 6}, {3, 2}, {4, 1}, {6, 9}}, 1, 5, {{3, 2}, {4, 1}, {5, 6}, {6, 9}}, 0.0,
       "only r1 across two rows"},
      {{}, 0, 3, {}, 0.0, "empty column"},
  };
  // The exchange swaps rows r1 < r2 of one column, moving a lone entry to its new sorted place. It
  // returns the value that ends in row r1, or 0 if none does.
  for (const Case &c : cases) {
    MatrixPtr m(GetSparseMatrixPtr(1, 8, 1));
    SetColumn(m.get(), 0, c.before);
    const int capacity = m->colCapacity[0];
    EXPECT_EQ(SparseSwapRowsInColumn(m.get(), 0, c.r1, c.r2), c.returned) << c.source;
    EXPECT_EQ(ColumnOf(m.get(), 0), c.after) << c.source;
    // Exchanges reorder entries in place and never change the capacity.
    EXPECT_EQ(m->colCapacity[0], capacity) << c.source;
  }
}

// ----------------------------------------------------------- column merges

TEST(ColumnMerges, EdgeCasesOfAddAndSubtract) {
  struct Case {
    bool subtract;
    Column column;
    Column x;
    double a;
    int first;
    Column after;
    const char *source;
  };
  // 1 - (1 - 1e-15) leaves about 1.1e-15, a few spacings of 1.0, which is inside the range the
  // subtraction treats as cancelled.
  const double nearOne = 1.0 - 1e-15;
  const Case cases[] = {
      {false, {{3, 1}}, {{3, 1}}, -1.0, 0, {{3, 0.0}}, "addition keeps a stored zero"},
      {true, {{3, 1}}, {{3, 1}}, 1.0, 0, {}, "subtraction drops the zero"},
      {false, {{1, 5}, {6, 1}}, {{1, 7}, {6, 2}}, 1.0, 4, {{1, 5}, {6, 3}}, "rows below first kept"},
      {false, {{0, 1}, {2, 2}, {5, 3}}, {{1, 10}, {2, 20}, {7, 30}}, 2.0, 0,
       {{0, 1}, {1, 20}, {2, 42}, {5, 3}, {7, 60}}, "interleaved merge"},
      {true, {{0, 5}, {2, 1}}, {{2, nearOne}}, 1.0, 1, {{0, 5}}, "cancellation within 100 spacings"},
      {true, {{1, 0.0}, {4, 2}}, {{4, 1}}, 1.0, 0, {{4, 1}}, "a stored zero of the column is dropped"},
      {true, {{1, 0.0}, {4, 2}}, {{4, 1}}, 1.0, 2, {{1, 0.0}, {4, 1}}, "but only in the rewritten part"},
      {true, {}, {{0, 2}, {3, -1}}, 3.0, 0, {{0, -6}, {3, 3}}, "only x: 0 - a x"},
      {false, {{2, 4}}, {}, 5.0, 0, {{2, 4}}, "empty x"},
  };
  // Both merges replace rows from first on with column + a x (Add) or column - a x (Subtract),
  // ignoring x's rows below first. Subtract removes results that cancel to zero, while Add keeps
  // them.
  for (const Case &c : cases) {
    MatrixPtr m(GetSparseMatrixPtr(1, 8, 1));
    SetColumn(m.get(), 0, c.column);
    std::vector<double> xv;
    std::vector<int> xr;
    for (const auto &e : c.x) {
      xr.push_back(e.row);
      xv.push_back(e.value);
    }
    const int n = static_cast<int>(xv.size());
    if (c.subtract) {
      SubtractSparseColumns(xv.data(), xr.data(), n, m.get(), 0, c.a, c.first);
    } else {
      AddSparseColumns(xv.data(), xr.data(), n, m.get(), 0, c.a, c.first);
    }
    EXPECT_EQ(ColumnOf(m.get(), 0), c.after) << c.source;
    EXPECT_TRUE(ColumnsAreValid(m.get())) << c.source;
  }
}

// Random columns against a dense model of the merge: the stored rows are the
// union of the column's and x's rows from `first` on, the values those of the
// dense arithmetic; the capacity follows the +10 rule.
TEST(ColumnMerges, AddMatchesTheDenseArithmeticAndGrowsByTen) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> value(-4.0, 4.0);
  std::uniform_int_distribution<int> coin(0, 2);
  const int rows = 30;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<double> column(rows, 0.0), x(rows, 0.0);
    std::vector<bool> inColumn(rows), inX(rows);
    Column entries;
    std::vector<double> xv;
    std::vector<int> xr;
    for (int r = 0; r < rows; ++r) {
      if (coin(rng) == 0) {
        inColumn[r] = true;
        column[r] = value(rng);
        entries.push_back({r, column[r]});
      }
      if (coin(rng) == 0) {
        inX[r] = true;
        x[r] = value(rng);
        xr.push_back(r);
        xv.push_back(x[r]);
      }
    }
    const double a = value(rng);
    // first takes every row in turn, so the untouched prefix runs from no rows to all but the
    // last.
    const int first = trial % rows;
    MatrixPtr m(GetSparseMatrixPtr(1, rows, 1));
    SetColumn(m.get(), 0, entries);
    const int capacity = m->colCapacity[0];
    AddSparseColumns(xv.data(), xr.data(), static_cast<int>(xv.size()), m.get(), 0, a, first);

    Column expected;
    for (int r = 0; r < rows; ++r) {
      if (r < first) {
        if (inColumn[r]) expected.push_back({r, column[r]});
      } else if (inX[r]) {
        // Written as (a * x) + column so that the exact comparison checks the merge's rounding.
        expected.push_back({r, inColumn[r] ? (a * x[r]) + column[r] : a * x[r]});
      } else if (inColumn[r]) {
        expected.push_back({r, column[r]});
      }
    }
    ASSERT_EQ(ColumnOf(m.get(), 0), expected) << "trial " << trial;
    const int count = static_cast<int>(expected.size());
    // Capacity stays unless the merged count exceeds it, and then becomes count + 10; for example,
    // capacity 9 with a merge to 14 entries gives 24.
    EXPECT_EQ(m->colCapacity[0], count > capacity ? count + 10 : capacity) << "trial " << trial;
  }
}

// The merge scratch grows with the matrix at hand: a first merge on a small
// matrix must not fix its size for a later, taller one.
TEST(ColumnMerges, ScratchFollowsALaterTallerMatrix) {
  MatrixPtr small(GetSparseMatrixPtr(1, 3, 1));
  const double one = 1.0;
  const int zero = 0;
  // This first merge happens on a 3-row matrix, before the scratch is released and on the taller
  // matrix below.
  AddSparseColumns(&one, &zero, 1, small.get(), 0, 1.0, 0);
  qor::ResetSparseScratch();  // released lists grow again on demand
  AddSparseColumns(&one, &zero, 1, small.get(), 0, 1.0, 0);
  // 1 + 1 x 1 = 2 shows that the merge works again after the release.
  EXPECT_EQ(GetMatValue(small.get(), 0, 0), 2.0);

  const int rows = 5000;
  MatrixPtr tall(GetSparseMatrixPtr(1, rows, 1));
  std::vector<double> dense(rows);
  std::vector<double> xv(rows);
  std::vector<int> xr(rows);
  for (int r = 0; r < rows; ++r) {
    // Even rows are stored as 1 and odd rows are absent, so the merge interleaves both kinds
    // across all 5000 rows.
    dense[r] = (r % 2 == 0) ? 1.0 : 0.0;
    xr[r] = r;
    xv[r] = 2.0;
  }
  IncludeExpandedColumnToSparseMatrix(tall.get(), dense.data(), 0);
  // Even rows give 1 - 2 = -1 and odd rows give 0 - 2 = -2; nothing cancels, so all 5000 rows
  // stay.
  SubtractSparseColumns(xv.data(), xr.data(), rows, tall.get(), 0, 1.0, 0);
  ASSERT_EQ(tall->colCount[0], rows);
  EXPECT_EQ(GetMatValue(tall.get(), 0, 0), -1.0);
  EXPECT_EQ(GetMatValue(tall.get(), 1, 0), -2.0);
  EXPECT_TRUE(ColumnsAreValid(tall.get()));
}

TEST(ColumnMerges, IncludeExpandedColumnStoresTheNonZerosAndDoublesTheRoom) {
  MatrixPtr m(GetSparseMatrixPtr(1, 4, 1));
  SetMatValue(m.get(), 0, 0, 9.0);  // room for one entry only
  const std::vector<double> dense = {0, 3, 0, 4};
  IncludeExpandedColumnToSparseMatrix(m.get(), dense.data(), 0);
  EXPECT_EQ(ColumnOf(m.get(), 0), (Column{{1, 3}, {3, 4}}));
  // Two non-zeros do not fit the room for one, and the room becomes 4, twice the entry count.
  EXPECT_EQ(m->colCapacity[0], 4);

  const std::vector<double> withNaN = {kNaN, 0, 0, 1};
  IncludeExpandedColumnToSparseMatrix(m.get(), withNaN.data(), 0);
  ASSERT_EQ(m->colCount[0], 2);
  // Row 0 holds the NaN, so it is the first stored entry.
  EXPECT_TRUE(std::isnan(m->colValues[0][0]));
  EXPECT_EQ(m->colCapacity[0], 4);  // fits: no growth

  const std::vector<double> zeros = {0, -0.0, 0, 0};  // a negative zero is a zero
  IncludeExpandedColumnToSparseMatrix(m.get(), zeros.data(), 0);
  // Both +0 and -0 are skipped, leaving the column empty.
  EXPECT_EQ(m->colCount[0], 0);
  EXPECT_EQ(m->colCapacity[0], 4);
  EXPECT_NE(m->colValues[0], nullptr);  // arrays retained

  // A column that never held an entry takes zeros without getting arrays.
  MatrixPtr fresh(GetSparseMatrixPtr(1, 4, 1));
  // With no entries to store, no arrays are made.
  IncludeExpandedColumnToSparseMatrix(fresh.get(), zeros.data(), 0);
  EXPECT_EQ(fresh->colCount[0], 0);
  EXPECT_EQ(fresh->colValues[0], nullptr);
}

// ------------------------------------------------- product, norm and aids

TEST(MatrixProduct, AddsTheProductAndDeletesZeroResults) {
  // A 3 x 2, B 2 x 2, S 3 x 2 (column-major).
  const std::vector<double> a = {1, 0, 2, 0, 3, -1};
  const std::vector<double> b = {2, 1, 0, 4};
  // A B = columns (2, 3, 3), (0, 12, -4); S cancels (3, 0) of column 0.
  const std::vector<double> s = {1, -3, 0, 0, 0, 5};
  MatrixPtr A = qortest::SparseFromDense(a, 3, 2);
  MatrixPtr B = qortest::SparseFromDense(b, 2, 2);
  MatrixPtr S = qortest::SparseFromDense(s, 3, 2);
  // The product is added into S, and results of zero are not kept: column 0, row 1 gives -3 + 3 =
  // 0, and column 1, row 2 gives 5 - 4 = 1.
  AddSparseMatrixProduct(A.get(), B.get(), S.get());
  EXPECT_EQ(ColumnOf(S.get(), 0), (Column{{0, 3}, {2, 3}}));
  EXPECT_EQ(ColumnOf(S.get(), 1), (Column{{1, 12}, {2, 1}}));
}

TEST(MatrixProduct, MismatchedSizesEndTheRunWithAMessage) {
  qortest::CaptureMessages capture;
  MatrixPtr A(GetSparseMatrixPtr(2, 3, 1));
  MatrixPtr B(GetSparseMatrixPtr(2, 3, 1));
  MatrixPtr S(GetSparseMatrixPtr(2, 3, 1));
  // A has 2 columns but B has 3 rows, so the product cannot be formed and the run ends with a
  // message naming the routine.
  EXPECT_EQ(qor::GuardStatus("t", [&] {
              AddSparseMatrixProduct(A.get(), B.get(), S.get());
              return 0;
            }),
            1);
  EXPECT_NE(capture.err().find("AddSparseMatrixProduct"), std::string::npos);
}

TEST(MatrixNormTest, WeightedRowSums) {
  // rows (1 -2), (3 4)
  MatrixPtr m = qortest::SparseFromDense({1, 3, -2, 4}, 2, 2);
  const double unit[] = {1, 1};
  // With unit weights the row sums are 1 + 2 = 3 and 3 + 4 = 7, and the larger one is returned.
  EXPECT_EQ(MatrixNorm(m.get(), unit), 7.0);  // the infinity norm
  // row 0: 1 (1/1 + 2/2) = 2; row 1: 2 (3/1 + 4/2) = 10
  const double w[] = {1, 2};
  EXPECT_EQ(MatrixNorm(m.get(), w), 10.0);
}

TEST(CheckingAids, CompareReportsEachDifferenceAndCheckFindsDisorder) {
  qortest::CaptureMessages capture;
  const std::vector<double> dense = {1, 0, 2, 3};
  MatrixPtr m = qortest::SparseFromDense(dense, 2, 2);
  // The return value is the number of entries that differ from the dense array, and one line is
  // printed per difference.
  EXPECT_EQ(sparse_compare(m.get(), dense.data()), 0);
  EXPECT_EQ(capture.err(), "");
  const std::vector<double> other = {1, 5, 2, 4};
  // Entries (1, 0), 0 against 5, and (1, 1), 3 against 4, differ, so the result is 2.
  EXPECT_EQ(sparse_compare(m.get(), other.data()), 2);
  EXPECT_EQ(capture.err(), "diff in the matrix\ndiff in the matrix\n");

  // sparse_check gives 1 for a consistent matrix and 0 once a column's rows stop increasing
  // strictly.
  EXPECT_EQ(sparse_check(m.get()), 1);
  m->colRows[1][1] = 0;  // rows (0, 0): not strictly increasing
  EXPECT_EQ(sparse_check(m.get()), 0);
}

TEST(DenseStorage, ElementOperationsActOnTheValues) {
  MatrixPtr m(GetSparseMatrixPtr(2, 3, 0));
  SetMatValue(m.get(), 2, 1, 4.0);
  EXPECT_EQ(m->values[2 + 1 * 3], 4.0);
  EXPECT_EQ(GetMatValue(m.get(), 2, 1), 4.0);
  // On dense storage, rows 0 and 2 of column 1 swap values, and the new row-0 value, 4, is
  // returned.
  EXPECT_EQ(SparseSwapRowsInColumn(m.get(), 1, 0, 2), 4.0);
  EXPECT_EQ(GetMatValue(m.get(), 2, 1), 0.0);
  const double xv[] = {1.0, 2.0};
  const int xr[] = {0, 2};
  // Column 1 now holds 4 in row 0 and 0 in row 2. With first at 1, x's row 0 is ignored and row 2
  // becomes 0 + 3 x 2 = 6.
  AddSparseColumns(xv, xr, 2, m.get(), 1, 3.0, 1);
  EXPECT_EQ(GetMatValue(m.get(), 0, 1), 4.0);  // below first: unchanged
  EXPECT_EQ(GetMatValue(m.get(), 2, 1), 6.0);
}

// ----------------------------------------------------------- storage choice

struct StorageChoiceCase {
  int unknowns;
  int expected;
};

// Lets gtest print a case as its unknown count in failure output.
void PrintTo(const StorageChoiceCase &c, std::ostream *os) { *os << c.unknowns << " unknowns"; }

class StorageChoice : public ::testing::TestWithParam<StorageChoiceCase> {};

// Each case runs in its own process: the choice is made once per process.
TEST_P(StorageChoice, MoreThanFiftyUnknownsChooseColumnCompressedOnce) {
  GlobalSystem *system = SetGlobalSystem(InitGlobalSystem(0, GetParam().unknowns, GetParam().unknowns, 0));
  // More than 50 unknowns gives column-compressed storage (1), and otherwise dense storage (0): 50
  // gives 0 and 51 gives 1.
  EXPECT_EQ(getusesparse_(), GetParam().expected);
  // The unknown count moves to the other side of 50, and the choice already made must not follow
  // it.
  system->numUnknowns = GetParam().expected == 1 ? 10 : 100;
  EXPECT_EQ(getusesparse_(), GetParam().expected);  // the first choice holds
  int invalid = 2;
  // The value 2 is returned and the earlier choice stands.
  EXPECT_EQ(setusesparse_(&invalid), 2);
  EXPECT_EQ(getusesparse_(), GetParam().expected);
  // Releasing the system and clearing the global pointer leaves no system behind for later tests.
  DeleteGlobalSystem(system);
  SetGlobalSystem(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Unknowns, StorageChoice,
                         ::testing::Values(StorageChoiceCase{50, 0}, StorageChoiceCase{51, 1},
                                           StorageChoiceCase{1, 0}),
                         [](const ::testing::TestParamInfo<StorageChoiceCase> &info) {
                           // Produces test names such as 51Unknowns.
                           return std::to_string(info.param.unknowns) + "Unknowns";
                         });

TEST(StorageChoiceSet, SetBeforeFirstUseWins) {
  int dense = 0;
  // Setting 0 before any choice has been made is accepted, and 0 is returned.
  EXPECT_EQ(setusesparse_(&dense), 0);
  EXPECT_EQ(getusesparse_(), 0);  // no global system needed once chosen
}

}  // namespace
