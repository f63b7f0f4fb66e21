// Internal helpers on the columns of a column-compressed SparseMatrix, shared
// by the record's operations and the factorisations.
#ifndef QOR_SOLVERS_SPARSE_COLUMN_STORAGE_H
#define QOR_SOLVERS_SPARSE_COLUMN_STORAGE_H

#include "solvers/sparse/sparse_matrix.h"

namespace qor::sparse {

// Grows both arrays of a column to newCapacity (never shrinks); a failed
// reallocation ends the run through MemoryError(who).
void GrowColumn(SparseMatrix *m, int column, int newCapacity, const char *who);

// Position of the first entry of the column whose row is >= row (the entry
// count when there is none).
int LowerBound(const SparseMatrix *m, int column, int row);

// The entry of largest absolute value in the trailing block (rows and
// columns first .. columns-1), searched column by column; a later entry wins
// only when strictly larger. value is 0 (row and column first) when the
// block holds no nonzero entry.
struct TrailingPivot {
  double value = 0.0;
  int row = 0;
  int column = 0;
};
TrailingPivot LargestInTrailingBlock(const SparseMatrix *m, int first);

// Exchanges the stored columns a and b (entries, rows, count, capacity); the
// pivot vector is the caller's to update.
void SwapStoredColumns(SparseMatrix *m, int a, int b);

// Dense element (r, c).
inline double &DenseAt(SparseMatrix *m, int row, int column) {
  return m->values[row + static_cast<long>(column) * m->rows];
}

}  // namespace qor::sparse

#endif
