// Column operations of the SparseMatrix record: the sorted merges used by the
// factorisations and the index reduction, the gather of a dense column, the
// product S += A B and the weighted norm.
//
// The merge and norm scratch lists are process-wide and grow on demand to
// what the current call needs, so a matrix with more rows than any earlier
// one never overruns them.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "solvers/sparse/sparse_column_storage.h"
#include "solvers/sparse/sparse_matrix.h"
#include "solvers/sparse/sparse_rank.h"

namespace {

using qor::sparse::DenseAt;
using qor::sparse::GrowColumn;
using qor::sparse::LowerBound;

// Room a merge leaves beyond the merged length when a column must grow.
constexpr int kMergeSlack = 10;

// The scratch lists of the merges (values and rows of the rewritten part of a
// column) and the row sums of the norm. Not re-entrant, as the operations
// using them never nest.
class SparseScratch {
 public:
  void ReserveMerge(size_t length, const char *who) {
    if (values_.size() >= length) return;
    try {
      values_.resize(length);
      rows_.resize(length);
    } catch (const std::bad_alloc &) {
      MemoryError(who);
    }
  }
  double *values() { return values_.data(); }
  int *rows() { return rows_.data(); }

  double *RowSums(size_t length) {
    try {
      rowSums_.assign(length, 0.0);
    } catch (const std::bad_alloc &) {
      MemoryError("MatrixNorm");
    }
    return rowSums_.data();
  }

  void Reset() {
    std::vector<double>().swap(values_);
    std::vector<int>().swap(rows_);
    std::vector<double>().swap(rowSums_);
  }

 private:
  std::vector<double> values_;
  std::vector<int> rows_;
  std::vector<double> rowSums_;
};

SparseScratch &Scratch() {
  static SparseScratch scratch;
  return scratch;
}

enum class MergeKind { kAdd, kSubtract };

// column := column +/- a x over rows >= first, in one pass over both sorted
// lists. Equal rows combine into one result; the subtraction goes through
// DoSubtraction and drops exact zeros, the addition keeps every sum.
void MergeIntoColumn(MergeKind kind, const double *xValues, const int *xRows, int xCount,
                     SparseMatrix *m, int column, double a, int first, const char *who) {
  if (m->kind != 1) {
    // Dense storage: every row is present, so each entry of x just combines.
    for (int k = 0; k < xCount; ++k) {
      if (xRows[k] < first) continue;
      double &c = DenseAt(m, xRows[k], column);
      c = kind == MergeKind::kAdd ? (a * xValues[k]) + c : DoSubtraction(c, a * xValues[k]);
    }
    return;
  }
  const int count = m->colCount[column];
  const double *cValues = m->colValues[column];
  const int *cRows = m->colRows[column];

  // Entries below `first` take no part: the column keeps them, x's are ignored.
  const int keep = LowerBound(m, column, first);
  int k = 0;
  while (k < xCount && xRows[k] < first) ++k;

  SparseScratch &scratch = Scratch();
  const size_t bound = static_cast<size_t>(count - keep) + static_cast<size_t>(xCount - k);
  scratch.ReserveMerge(bound > static_cast<size_t>(m->rows) ? bound : m->rows, who);
  double *outValues = scratch.values();
  int *outRows = scratch.rows();
  int out = 0;
  auto emit = [&](int row, double value) {
    if (kind == MergeKind::kSubtract && value == 0.0) return;
    outRows[out] = row;
    outValues[out] = value;
    ++out;
  };
  auto combine = [&](double x, double c, bool hasColumnValue) {
    if (kind == MergeKind::kAdd) return hasColumnValue ? (a * x) + c : a * x;
    return DoSubtraction(hasColumnValue ? c : 0.0, a * x);
  };

  int i = keep;
  while (i < count && k < xCount) {
    const int cRow = cRows[i];
    const int xRow = xRows[k];
    double cValue = 0.0;
    bool taken = false;
    if (xRow >= cRow) {
      cValue = cValues[i];
      taken = true;
      ++i;
    }
    if (cRow >= xRow) {
      emit(xRow, combine(xValues[k], cValue, taken));
      ++k;
    } else {
      emit(cRow, cValue);
    }
  }
  for (; k < xCount; ++k) emit(xRows[k], combine(xValues[k], 0.0, false));
  for (; i < count; ++i) emit(cRows[i], cValues[i]);

  const int newCount = keep + out;
  if (newCount > m->colCapacity[column]) GrowColumn(m, column, newCount + kMergeSlack, who);
  std::memcpy(m->colValues[column] + keep, outValues, sizeof(double) * out);
  std::memcpy(m->colRows[column] + keep, outRows, sizeof(int) * out);
  m->colCount[column] = newCount;
}

}  // namespace

namespace qor {
void ResetSparseScratch() { Scratch().Reset(); }
}  // namespace qor

extern "C" void AddSparseColumns(const double *xValues, const int *xRows, int xCount,
                                 SparseMatrix *m, int column, double a, int first) {
  MergeIntoColumn(MergeKind::kAdd, xValues, xRows, xCount, m, column, a, first,
                  "AddSparseColumns");
}

extern "C" void SubtractSparseColumns(const double *xValues, const int *xRows, int xCount,
                                      SparseMatrix *m, int column, double a, int first) {
  MergeIntoColumn(MergeKind::kSubtract, xValues, xRows, xCount, m, column, a, first,
                  "SubtractSparseColumns");
}

extern "C" void IncludeExpandedColumnToSparseMatrix(SparseMatrix *m, const double *dense,
                                                    int column) {
  const int rows = m->rows;
  if (m->kind != 1) {
    std::memcpy(&DenseAt(m, 0, column), dense, sizeof(double) * rows);
    return;
  }
  // One pass without branches gathers every row into the scratch lists and
  // advances only past the non-zeros (a NaN counts as non-zero); the column
  // then takes the gathered entries.
  SparseScratch &scratch = Scratch();
  scratch.ReserveMerge(static_cast<size_t>(rows), "IncludeExpandedColumnToSparseMatrix");
  double *gatheredValues = scratch.values();
  int *gatheredRows = scratch.rows();
  int count = 0;
  for (int r = 0; r < rows; ++r) {
    const double v = dense[r];
    gatheredValues[count] = v;
    gatheredRows[count] = r;
    count += v != 0.0 ? 1 : 0;
  }
  if (count > m->colCapacity[column]) {
    GrowColumn(m, column, 2 * count, "IncludeExpandedColumnToSparseMatrix");
  }
  if (count > 0) {  // a column never used has no arrays yet
    std::memcpy(m->colValues[column], gatheredValues, sizeof(double) * count);
    std::memcpy(m->colRows[column], gatheredRows, sizeof(int) * count);
  }
  m->colCount[column] = count;
}

extern "C" void IncludeColumnRowsToSparseMatrix(SparseMatrix *m, const double *e,
                                                const double *base, double scale,
                                                const int *rows, int count, int column) {
  // At most `count` entries: the column grows as the expanded form grows it.
  if (count > m->colCapacity[column]) {
    int nonZero = 0;
    for (int k = 0; k < count; ++k) nonZero += (e[rows[k]] - base[rows[k]]) * scale != 0.0 ? 1 : 0;
    if (nonZero > m->colCapacity[column])
      GrowColumn(m, column, 2 * nonZero, "IncludeColumnRowsToSparseMatrix");
  }
  double *values = m->colValues[column];
  int *stored = m->colRows[column];
  int out = 0;
  for (int k = 0; k < count; ++k) {
    const int r = rows[k];
    const double v = (e[r] - base[r]) * scale;
    if (v == 0.0) continue;
    values[out] = v;
    stored[out] = r;
    ++out;
  }
  m->colCount[column] = out;
}

extern "C" void AddSparseMatrixProduct(SparseMatrix *A, SparseMatrix *B, SparseMatrix *S) {
  if (A->columns != B->rows || S->rows != A->rows || S->columns != B->columns) {
    qorfprintf(stderr,
               "AddSparseMatrixProduct: a %d x %d matrix times a %d x %d matrix cannot be "
               "added to a %d x %d matrix.\n",
               A->rows, A->columns, B->rows, B->columns, S->rows, S->columns);
    QorExit(1);
  }
  for (int i = 0; i < B->columns; ++i) {
    for (int j = 0; j < A->rows; ++j) {
      double sum = 0.0;
      if (B->kind == 1) {
        for (int p = 0; p < B->colCount[i]; ++p) {
          sum += GetMatValue(A, j, B->colRows[i][p]) * B->colValues[i][p];
        }
      } else {
        for (int k = 0; k < B->rows; ++k) sum += GetMatValue(A, j, k) * DenseAt(B, k, i);
      }
      SetMatValue(S, j, i, GetMatValue(S, j, i) + sum);
    }
  }
}

extern "C" double MatrixNorm(SparseMatrix *m, const double *w) {
  double *rowSums = Scratch().RowSums(static_cast<size_t>(m->rows));
  for (int c = 0; c < m->columns; ++c) {
    if (m->kind == 1) {
      for (int p = 0; p < m->colCount[c]; ++p) {
        rowSums[m->colRows[c][p]] += std::fabs(m->colValues[c][p]) / w[c];
      }
    } else {
      for (int r = 0; r < m->rows; ++r) rowSums[r] += std::fabs(DenseAt(m, r, c)) / w[c];
    }
  }
  double norm = 0.0;
  for (int r = 0; r < m->rows; ++r) norm = std::fmax(norm, w[r] * rowSums[r]);
  return norm;
}
