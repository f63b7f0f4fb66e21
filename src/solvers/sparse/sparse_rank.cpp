// Numerical rank of a column-compressed matrix by Gaussian elimination, and
// the subtraction with a cancellation cut-off used by the column merges.
#include "solvers/sparse/sparse_rank.h"

#include <cmath>
#include <utility>

#include "runtime/state_writeback.h"
#include "linalg/linpack.h"
#include "solvers/sparse/sparse_column_storage.h"

namespace {

constexpr int kOne = 1;
// Differences below this many spacings of doubles count as cancellation.
constexpr double kRoundoffSpacings = 100.0;

// Full pivot search over the trailing block (rows and columns first..n-1) of
// the rank matrix alone. The largest absolute value wins (a later one only
// when strictly larger); it is brought to (first, first) by exchanging rows
// within the block's columns and whole columns, the column order being kept
// in the pivot vector. Returns the pivot value, 0 when the block vanished.
double PivotTrailingBlock(SparseMatrix *m, int first) {
  const int n = m->columns;
  const qor::sparse::TrailingPivot pivot = qor::sparse::LargestInTrailingBlock(m, first);
  if (pivot.value == 0.0) return 0.0;
  const int pivotRow = pivot.row;
  const int pivotColumn = pivot.column;
  if (pivotRow != first) {
    for (int c = first; c < n; ++c) SparseSwapRowsInColumn(m, c, first, pivotRow);
  }
  if (pivotColumn != first) {
    qor::sparse::SwapStoredColumns(m, first, pivotColumn);
    // The unknowns standing in the two columns change places.
    for (int i = 0; i < n; ++i) {
      if (m->pivots[i] == first) {
        m->pivots[i] = pivotColumn;
      } else if (m->pivots[i] == pivotColumn) {
        m->pivots[i] = first;
      }
    }
  }
  return pivot.value;
}

}  // namespace

extern "C" double GetRoundoffs(double a, double b) {
  const double largest = std::fmax(std::fabs(a), std::fabs(b));
  return (nextnum(largest, HUGE_VAL) - largest) * kRoundoffSpacings;
}

extern "C" double DoSubtraction(double a, double b) {
  const double difference = a - b;
  if (difference != 0.0 && std::fabs(difference) < GetRoundoffs(a, b)) return 0.0;
  return difference;
}

extern "C" int SparseGetRank(SparseMatrix *m) {
  if (m == nullptr) return 0;
  const int n = m->columns;
  for (int i = 0; i < n; ++i) m->pivots[i] = i;

  for (int i = 0; i < n - 1; ++i) {
    // The candidates: the entries of column i from row i down.
    int start = qor::sparse::LowerBound(m, i, i);
    int count = m->colCount[i];
    int best = start;
    double largest = 0.0;
    for (int q = start; q < count; ++q) {
      if (std::fabs(m->colValues[i][q]) > largest) {
        best = q;
        largest = std::fabs(m->colValues[i][q]);
      }
    }
    int c = i;
    if (largest == 0.0) {
      // Nothing usable in this column (no entry, or only stored zeros, which
      // a partial pivot would divide by): search the whole trailing block.
      if (PivotTrailingBlock(m, i) == 0.0) return i;
      start = qor::sparse::LowerBound(m, i, i);
      count = m->colCount[i];
    } else {
      c = m->colRows[i][best];
      if (c != i) {
        if (m->colRows[i][start] == i) {
          std::swap(m->colValues[i][start], m->colValues[i][best]);
        } else {
          SparseSwapRowsInColumn(m, i, i, c);
        }
      }
    }
    // The pivot now stands at (i, i), at position `start`.
    double *values = m->colValues[i];
    const double t = -1.0 / values[start];
    const int below = count - start - 1;
    dscal(&below, &t, values + start + 1, &kOne);

    for (int j = i + 1; j < n; ++j) {
      const double g = c != i ? SparseSwapRowsInColumn(m, j, i, c) : GetMatValue(m, i, j);
      if (g != 0.0) AddSparseColumns(m->colValues[i], m->colRows[i], m->colCount[i], m, j, g, i + 1);
    }
  }
  if (n < 1) return 0;
  return GetMatValue(m, n - 1, n - 1) != 0.0 ? n : n - 1;
}
