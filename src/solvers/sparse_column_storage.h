// Internal helpers on the columns of a column-compressed SparseMatrix, shared
// by the record's operations and the factorisations.
#ifndef QOR_SOLVERS_SPARSE_COLUMN_STORAGE_H
#define QOR_SOLVERS_SPARSE_COLUMN_STORAGE_H

#include "solvers/sparse_matrix.h"

namespace qor::sparse {

// Grows both arrays of a column to newCapacity (never shrinks); a failed
// reallocation ends the run through MemoryError(who).
void GrowColumn(SparseMatrix *m, int column, int newCapacity, const char *who);

// Position of the first entry of the column whose row is >= row (the entry
// count when there is none).
int LowerBound(const SparseMatrix *m, int column, int row);

// Dense element (r, c).
inline double &DenseAt(SparseMatrix *m, int row, int column) {
  return m->values[row + static_cast<long>(column) * m->rows];
}

}  // namespace qor::sparse

#endif
