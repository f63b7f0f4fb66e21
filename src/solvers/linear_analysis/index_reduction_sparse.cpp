// Column-compressed index reduction: the dense algorithm on stored entries
// only, keeping rows sorted and dropping exact zeros during the elimination.
#include "solvers/linear_analysis/index_reduction_sparse.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "runtime/messages.h"
#include "solvers/linear_analysis/index_reduction.h"
#include "solvers/linear_analysis/index_reduction_common.h"
#include "solvers/sparse/sparse_column_storage.h"

namespace {

using qor::sparse::GrowColumn;
using qor::sparse::LowerBound;

// The two dense vectors through which SparseInterchangeRows rebuilds a
// column; process-wide, grown to the largest row count met so far.
class ReorderScratch {
 public:
  // Grows both vectors together and only when rows exceeds the current size, so they never shrink
  // between calls; a failed allocation goes to MemoryError with this routine's name.
  void Reserve(size_t rows) {
    if (original_.size() >= rows) return;
    try {
      original_.resize(rows);
      reordered_.resize(rows);
    } catch (const std::bad_alloc &) {
      MemoryError("SparseInterchangeRows");
    }
  }
  double *original() { return original_.data(); }
  double *reordered() { return reordered_.data(); }
  // Swapping with an empty vector gives back the capacity, which clear() would keep.
  void Reset() {
    std::vector<double>().swap(original_);
    std::vector<double>().swap(reordered_);
  }

 private:
  std::vector<double> original_;
  std::vector<double> reordered_;
};

// A function-local static, built on first use and shared by every call of SparseInterchangeRows.
ReorderScratch &Scratch() {
  static ReorderScratch scratch;
  return scratch;
}

// Null is accepted so absent members of the B family can be passed straight through.
void SwapRowsInAllColumns(SparseMatrix *m, int r1, int r2, int firstColumn) {
  if (m == nullptr) return;
  for (int c = firstColumn; c < m->columns; ++c) SparseSwapRowsInColumn(m, c, r1, r2);
}

}  // namespace

namespace qor {
void ResetSparseReductionScratch() { Scratch().Reset(); }
}  // namespace qor

extern "C" double DoSparseFullPivoting(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                                       SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3,
                                       int f) {
  const int s = E->columns;
  const qor::sparse::TrailingPivot pivot = qor::sparse::LargestInTrailingBlock(E, f);
  if (pivot.value == 0.0) return 0.0;
  const int pivotRow = pivot.row;
  const int pivotColumn = pivot.column;

  if (pivotRow != f) {
    // Columns before f hold nothing below their diagonal any more.
    SwapRowsInAllColumns(E, f, pivotRow, f);
    // Only E's columns follow the unknowns, so A and the B family exchange rows over every column
    // but never exchange columns.
    SwapRowsInAllColumns(A, f, pivotRow, 0);
    for (SparseMatrix *m : {B, B1, B2, B3}) SwapRowsInAllColumns(m, f, pivotRow, 0);
  }
  // The pivot vector follows E's column swap: the two entries GetColumnNumber finds for f and for
  // pivotColumn are rewritten crosswise.
  if (pivotColumn != f) {
    qor::sparse::SwapStoredColumns(E, f, pivotColumn);
    const int atF = GetColumnNumber(E->pivots, s, f);
    const int atPivot = GetColumnNumber(E->pivots, s, pivotColumn);
    E->pivots[atF] = pivotColumn;
    E->pivots[atPivot] = f;
  }
  return pivot.value;
}

// Returning 0 fails the reduction; that happens only when no stored entry sits at (f, f).
extern "C" int DoSparseRowOps(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                              SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3, int f) {
  const int s = E->columns;
  const int count = E->colCount[f];
  const int p = LowerBound(E, f, f);
  if (p >= count || E->colRows[f][p] != f) {
    qorfprintf(stderr, "A pivot has not been found in DoSparseRowOps\n");
    return 0;
  }
  // The pivot is the last stored entry of column f, so there is nothing below it to clear.
  if (p == count - 1) return 1;

  // The multipliers replace the entries below the pivot.
  double *l = E->colValues[f] + p + 1;
  const int *lRows = E->colRows[f] + p + 1;
  const int lCount = count - p - 1;
  // For example, a pivot of 4 with entries 2 and -8 below it gives the multipliers 0.5 and -2.
  const double inverse = 1.0 / E->colValues[f][p];
  for (int k = 0; k < lCount; ++k) l[k] *= inverse;

  // Each later column with a non-zero g in row f loses g times the multipliers in rows f+1 on.
  // Column f itself is never updated here, so l and lRows keep pointing into valid storage.
  for (int j = f + 1; j < s; ++j) {
    const double g = GetMatValue(E, f, j);
    if (g != 0.0) SubtractSparseColumns(l, lRows, lCount, E, j, g, f + 1);
  }
  for (int j = 0; j < A->columns; ++j) {
    const double g = GetMatValue(A, f, j);
    if (g != 0.0) SubtractSparseColumns(l, lRows, lCount, A, j, g, f + 1);
  }
  // Adding -g times the multipliers has the same effect as the subtraction used for E and A.
  for (SparseMatrix *m : {B, B1, B2, B3}) {
    if (m == nullptr) continue;
    for (int j = 0; j < m->columns; ++j) {
      const double g = GetMatValue(m, f, j);
      if (g != 0.0) AddSparseColumns(l, lRows, lCount, m, j, -g, f + 1);
    }
  }
  // Dropping the multipliers leaves the pivot as the last stored entry of column f, which
  // SparseReconstruct relies on.
  E->colCount[f] = p + 1;
  return 1;
}

extern "C" int MoveSparseColumn(SparseMatrix *from, int fromColumn, SparseMatrix *to,
                                int toColumn, int first, double factor) {
  // Every row kept in `to` lies below first and every moved row is at or above it, so the column
  // stays sorted.
  const int keep = LowerBound(to, toColumn, first);
  const int start = LowerBound(from, fromColumn, first);
  const int moved = from->colCount[fromColumn] - start;
  to->colCount[toColumn] = keep;
  if (moved <= 0) return 1;
  GrowColumn(to, toColumn, keep + moved, "MoveSparseColumn");
  int allZero = 1;
  for (int k = 0; k < moved; ++k) {
    const double v = from->colValues[fromColumn][start + k];
    if (v != 0.0) allZero = 0;
    to->colValues[toColumn][keep + k] = factor * v;
    to->colRows[toColumn][keep + k] = from->colRows[fromColumn][start + k];
  }
  // When nothing moves, the tail of `to` is still dropped and 1 is returned.
  to->colCount[toColumn] = keep + moved;
  from->colCount[fromColumn] = start;
  return allZero;
}

extern "C" int DoSparseDifferentiation(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                                       SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3,
                                       int f) {
  int allZero = 1;
  for (int i = 0; i < A->columns; ++i) {
    // A's rows f on become rows of E, negated, in the column that E->pivots[i] names. The &= keeps
    // 1 only while every moved value is 0.
    allZero &= MoveSparseColumn(A, i, E, E->pivots[i], f, -1.0);
  }
  // Highest derivative first, so each coefficient moves up one place.
  const std::pair<SparseMatrix *, SparseMatrix *> shifts[] = {{B2, B3}, {B1, B2}, {B, B1}};
  for (const auto &[source, target] : shifts) {
    // A pair is skipped when either matrix is absent, for example when there are no controls.
    if (source == nullptr || target == nullptr) continue;
    for (int c = 0; c < source->columns; ++c) {
      allZero &= MoveSparseColumn(source, c, target, c, f, 1.0);
    }
  }
  return allZero;
}

extern "C" void SparseReconstruct(SparseMatrix *E, SparseMatrix *M) {
  const int s = E->columns;
  for (int j = 0; j < M->columns; ++j) {
    // For example, with U = [[2,1],[0,4]] and column [3,8]: r=1 gives 2, and row 0 becomes 3-1*2 =
    // 1; r=0 then gives 0.5.
    for (int r = s - 1; r >= 0; --r) {
      const int p = LowerBound(M, j, r);
      // A row with no stored entry holds 0, so it has nothing to divide or pass upward.
      if (p >= M->colCount[j] || M->colRows[j][p] != r) continue;
      const int diagonal = E->colCount[r] - 1;
      const double v = M->colValues[j][p] / E->colValues[r][diagonal];
      M->colValues[j][p] = v;
      if (diagonal > 0) AddSparseColumns(E->colValues[r], E->colRows[r], diagonal, M, j, -v, 0);
    }
  }
}

extern "C" void SparseInterchangeRows(SparseMatrix *m, const int *q) {
  const int rows = m->rows;
  ReorderScratch &scratch = Scratch();
  scratch.Reserve(static_cast<size_t>(rows));
  double *original = scratch.original();
  double *reordered = scratch.reordered();
  for (int c = 0; c < m->columns; ++c) {
    // The column sets only its stored rows, so the rest must be zeroed first.
    std::fill(original, original + rows, 0.0);
    for (int p = 0; p < m->colCount[c]; ++p) original[m->colRows[c][p]] = m->colValues[c][p];
    // For example, with q = {2,0,1} the new row 0 is the old row 2.
    for (int i = 0; i < rows; ++i) reordered[i] = original[q[i]];
    IncludeExpandedColumnToSparseMatrix(m, reordered, c);
  }
}

extern "C" void SparseReorderRowsOfAAndB(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                                         SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3) {
  for (SparseMatrix *m : {A, B, B1, B2, B3}) {
    if (m != nullptr) SparseInterchangeRows(m, E->pivots);
  }
}

extern "C" void SparseReconstructCandD(SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                                       SparseMatrix *B2, SparseMatrix *B3, SparseMatrix *C,
                                       SparseMatrix *D, SparseMatrix *D1, SparseMatrix *D2,
                                       SparseMatrix *D3, SparseMatrix *F) {
  // Without F there is nothing to fold into C and D.
  if (F == nullptr) return;
  const std::pair<SparseMatrix *, SparseMatrix *> products[] = {
      {A, C}, {B, D}, {B1, D1}, {B2, D2}, {B3, D3}};
  for (const auto &[factor, target] : products) {
    if (factor != nullptr && target != nullptr) AddSparseMatrixProduct(F, factor, target);
  }
}

extern "C" int AttemptSparseReduction(int *counter, SparseMatrix *E, SparseMatrix *A,
                                      SparseMatrix *B, SparseMatrix *C, SparseMatrix * /*D*/,
                                      SparseMatrix * /*F*/, SparseMatrix **B1, SparseMatrix **B2,
                                      SparseMatrix **B3, SparseMatrix **D1, SparseMatrix **D2,
                                      SparseMatrix **D3) {
  // D and F are left untouched here; the caller folds F into C and D afterwards.
  const qor::reduction::DerivativeFamily family{B1, B2, B3, D1, D2, D3};
  // The steps read *B1..*B3 at every call because a differentiation may create them; kind 1 makes
  // the new matrices column-compressed.
  const bool triangular = qor::reduction::Triangularise(
      counter, E, qor::reduction::SizesOf(E, B, C), family, 1,
      [&](int f) { return DoSparseFullPivoting(E, A, B, *B1, *B2, *B3, f); },
      // A missing pivot would leave a wrong model: stop instead.
      [&](int f) { return DoSparseRowOps(E, A, B, *B1, *B2, *B3, f) != 0; },
      [&](int f) { return DoSparseDifferentiation(E, A, B, *B1, *B2, *B3, f) != 0; });
  if (!triangular) return 0;
  // The back substitution runs on the rows in elimination order, so it has to come before they are
  // put back into unknown order through E's pivot vector.
  for (SparseMatrix *m : {A, B, *B1, *B2, *B3}) {
    if (m != nullptr) SparseReconstruct(E, m);
  }
  SparseReorderRowsOfAAndB(E, A, B, *B1, *B2, *B3);
  return 1;
}
