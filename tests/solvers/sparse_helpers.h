// Helpers for building and inspecting column-compressed test matrices.
#ifndef QOR_TEST_SPARSE_HELPERS_H
#define QOR_TEST_SPARSE_HELPERS_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "solvers/sparse/sparse_matrix.h"

namespace qortest {

struct MatrixDeleter {
  void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
};
using MatrixPtr = std::unique_ptr<SparseMatrix, MatrixDeleter>;

// One stored entry of a column.
struct Entry {
  int row;
  double value;
  bool operator==(const Entry &o) const { return row == o.row && value == o.value; }
};
using Column = std::vector<Entry>;

inline void PrintTo(const Entry &e, std::ostream *os) { *os << "{" << e.row << ": " << e.value << "}"; }

// A column-compressed rows x columns matrix from column-major values (only the
// non-zeros are stored).
inline MatrixPtr SparseFromDense(const std::vector<double> &dense, int rows, int columns) {
  MatrixPtr m(GetSparseMatrixPtr(columns, rows, 1));
  for (int c = 0; c < columns; ++c) IncludeExpandedColumnToSparseMatrix(m.get(), &dense[c * rows], c);
  return m;
}

inline Column ColumnOf(const SparseMatrix *m, int c) {
  Column col;
  for (int p = 0; p < m->colCount[c]; ++p) col.push_back({m->colRows[c][p], m->colValues[c][p]});
  return col;
}

// Replaces a column by the given entries (rows strictly increasing), with
// exactly their number as capacity when it must grow.
inline void SetColumn(SparseMatrix *m, int c, const Column &entries) {
  m->colCount[c] = 0;
  for (const Entry &e : entries) {
    // SetMatValue never stores a zero; write stored zeros directly.
    SetMatValue(m, e.row, c, e.value == 0.0 ? 1.0 : e.value);
    if (e.value == 0.0) {
      for (int p = 0; p < m->colCount[c]; ++p) {
        if (m->colRows[c][p] == e.row) m->colValues[c][p] = e.value;  // keeps a -0
      }
    }
  }
}

// The column invariants: count <= capacity, rows strictly increasing and
// within the matrix.
inline ::testing::AssertionResult ColumnsAreValid(const SparseMatrix *m) {
  for (int c = 0; c < m->columns; ++c) {
    if (m->colCount[c] > m->colCapacity[c]) {
      return ::testing::AssertionFailure() << "column " << c << " count above capacity";
    }
    for (int p = 0; p < m->colCount[c]; ++p) {
      const int r = m->colRows[c][p];
      if (r < 0 || r >= m->rows || (p > 0 && r <= m->colRows[c][p - 1])) {
        return ::testing::AssertionFailure() << "column " << c << " rows not strictly increasing";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qortest
#endif
