// The SparseMatrix record: creation, release, emptying, element access, the
// checking aids and the process-wide storage choice for iteration matrices.
#include "solvers/sparse/sparse_matrix.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "runtime/global_system.h"
#include "runtime/messages.h"
#include "solvers/sparse/sparse_column_storage.h"

namespace {

constexpr char kCreate[] = "GetSparseMatrixPtr";
// getusesparse_ keeps 50 states dense; 51 or more go column-compressed.
constexpr int kMaxDenseUnknowns = 50;

// -1 until the first getusesparse_ decides; a run never resets it.
int use_sparse = -1;

// Zeroed memory matters here: every pointer field of a half-built record stays null, so
// FreeSparseMatrix can release it whatever step failed. A failed calloc is reported through
// MemoryError under the creator's name.
template <class T>
T *ZeroedOrDie(long count) {
  T *p = static_cast<T *>(std::calloc(static_cast<size_t>(count), sizeof(T)));
  if (p == nullptr) MemoryError(kCreate);
  return p;
}

}  // namespace

namespace qor::sparse {

// The early return keeps capacities from ever shrinking. A column whose arrays are still null gets
// its first storage here, since realloc of a null pointer allocates.
void GrowColumn(SparseMatrix *m, int column, int newCapacity, const char *who) {
  if (newCapacity <= m->colCapacity[column]) return;
  const size_t n = static_cast<size_t>(newCapacity);
  // Each array is stored back as soon as it is reallocated, so a failure of
  // the second leaves nothing leaked.
  auto *values = static_cast<double *>(std::realloc(m->colValues[column], n * sizeof(double)));
  if (values == nullptr) MemoryError(who);
  m->colValues[column] = values;
  auto *rows = static_cast<int *>(std::realloc(m->colRows[column], n * sizeof(int)));
  if (rows == nullptr) MemoryError(who);
  m->colRows[column] = rows;
  m->colCapacity[column] = newCapacity;
}

// A linear scan that relies on strictly increasing rows. For rows {1, 4, 7}, row 5 gives 2 and row
// 8 gives 3, the count.
int LowerBound(const SparseMatrix *m, int column, int row) {
  const int *rows = m->colRows[column];
  const int count = m->colCount[column];
  int p = 0;
  while (p < count && rows[p] < row) ++p;
  return p;
}

// Scans columns first.. and, within each, the rows from first down. Because only a strictly larger
// magnitude wins, a tie keeps the earliest column, then the earliest row. The value keeps its
// sign. When every candidate is zero or absent, the result stays {0, first, first}.
TrailingPivot LargestInTrailingBlock(const SparseMatrix *m, int first) {
  TrailingPivot pivot{0.0, first, first};
  double largest = 0.0;
  for (int c = first; c < m->columns; ++c) {
    const int count = m->colCount[c];
    for (int p = LowerBound(m, c, first); p < count; ++p) {
      const double v = m->colValues[c][p];
      if (std::fabs(v) > largest) {
        largest = std::fabs(v);
        pivot = {v, m->colRows[c][p], c};
      }
    }
  }
  return pivot;
}

// Only the four per-column fields move. diagPos and pivots are left as they are, so the caller
// must update the column order itself.
void SwapStoredColumns(SparseMatrix *m, int a, int b) {
  std::swap(m->colValues[a], m->colValues[b]);
  std::swap(m->colRows[a], m->colRows[b]);
  std::swap(m->colCount[a], m->colCount[b]);
  std::swap(m->colCapacity[a], m->colCapacity[b]);
}

}  // namespace qor::sparse

using qor::sparse::DenseAt;
using qor::sparse::GrowColumn;
using qor::sparse::LowerBound;

// Any kind other than 1 gives dense storage. The dense size is multiplied as a long, so columns *
// rows is not formed in int.
extern "C" SparseMatrix *GetSparseMatrixPtr(int columns, int rows, int kind) {
  if (columns <= 0 || rows <= 0) return nullptr;
  // Owned until complete, so that a failure part-way leaks nothing.
  std::unique_ptr<SparseMatrix, void (*)(SparseMatrix *)> m(ZeroedOrDie<SparseMatrix>(1),
                                                             &FreeSparseMatrix);
  m->kind = kind == 1 ? 1 : 0;
  m->columns = columns;
  m->rows = rows;
  if (m->kind == 1) {
    m->colValues = ZeroedOrDie<double *>(columns);
    m->colRows = ZeroedOrDie<int *>(columns);
    m->diagPos = ZeroedOrDie<int>(columns);
    m->colCount = ZeroedOrDie<int>(columns);
    m->colCapacity = ZeroedOrDie<int>(columns);
  } else {
    m->values = ZeroedOrDie<double>(static_cast<long>(columns) * rows);
  }
  m->pivots = ZeroedOrDie<int>(columns);
  return m.release();
}

// Per-column arrays are freed only when the pointer arrays exist, which is what allows a
// half-built record from GetSparseMatrixPtr to be released. columns is set before those arrays are
// allocated, so the loops never run past them.
extern "C" void FreeSparseMatrix(SparseMatrix *m) {
  if (m == nullptr) return;
  std::free(m->pivots);
  if (m->colValues != nullptr) {
    for (int c = 0; c < m->columns; ++c) std::free(m->colValues[c]);
  }
  if (m->colRows != nullptr) {
    for (int c = 0; c < m->columns; ++c) std::free(m->colRows[c]);
  }
  std::free(m->colValues);
  std::free(m->colRows);
  std::free(m->diagPos);
  std::free(m->colCount);
  std::free(m->colCapacity);
  std::free(m->values);
  std::free(m);
}

// For the column-compressed kind only the counts are cleared; values, row arrays and capacities
// stay allocated for reuse.
extern "C" void ResetSparseMatrix(SparseMatrix *m) {
  if (m == nullptr) return;
  if (m->kind == 1) {
    std::memset(m->colCount, 0, sizeof(int) * static_cast<size_t>(m->columns));
  } else {
    std::memset(m->values, 0, sizeof(double) * static_cast<size_t>(m->columns) * m->rows);
  }
}

// The search stops as soon as a row passes the one wanted, which is correct only while rows stay
// sorted.
extern "C" double GetMatValue(SparseMatrix *m, int row, int column) {
  if (m->kind != 1) return DenseAt(m, row, column);
  const int *rows = m->colRows[column];
  const int count = m->colCount[column];
  for (int p = 0; p < count && rows[p] <= row; ++p) {
    if (rows[p] == row) return m->colValues[column][p];
  }
  return 0.0;
}

extern "C" int SetMatValue(SparseMatrix *m, int row, int column, double v) {
  if (m->kind != 1) {
    DenseAt(m, row, column) = v;
    return 0;
  }
  const int count = m->colCount[column];
  const int p = LowerBound(m, column, row);
  const bool present = p < count && m->colRows[column][p] == row;
  // A NaN fails this test and is stored. A deletion shifts the later entries left by one and keeps
  // the capacity.
  if (v == 0.0) {
    if (!present) return 0;
    double *values = m->colValues[column];
    int *rows = m->colRows[column];
    std::memmove(values + p, values + p + 1, sizeof(double) * (count - p - 1));
    std::memmove(rows + p, rows + p + 1, sizeof(int) * (count - p - 1));
    m->colCount[column] = count - 1;
    return 0;
  }
  if (present) {
    m->colValues[column][p] = v;
    return 0;
  }
  // One entry more; grow to exactly the new count when it does not fit.
  GrowColumn(m, column, count + 1, "SetMatValue");
  double *values = m->colValues[column];
  int *rows = m->colRows[column];
  // Opens slot p by moving the count - p entries from p one place to the right.
  std::memmove(values + p + 1, values + p, sizeof(double) * (count - p));
  std::memmove(rows + p + 1, rows + p, sizeof(int) * (count - p));
  values[p] = v;
  rows[p] = row;
  m->colCount[column] = count + 1;
  return 0;
}

// In the dense branch, a holds the value now at r1 once the swap is done. When neither row is
// stored, nothing changes and 0 is returned.
extern "C" double SparseSwapRowsInColumn(SparseMatrix *m, int column, int r1, int r2) {
  if (m->kind != 1) {
    double &a = DenseAt(m, r1, column);
    double &b = DenseAt(m, r2, column);
    std::swap(a, b);
    return a;
  }
  if (r1 == r2) return GetMatValue(m, r1, column);
  const int low = r1 < r2 ? r1 : r2;
  const int high = r1 < r2 ? r2 : r1;
  double *values = m->colValues[column];
  int *rows = m->colRows[column];
  const int count = m->colCount[column];
  const int pLow = LowerBound(m, column, low);
  const bool hasLow = pLow < count && rows[pLow] == low;
  const int pHigh = LowerBound(m, column, high);
  const bool hasHigh = pHigh < count && rows[pHigh] == high;

  double atLow = 0.0, atHigh = 0.0;
  if (hasLow && hasHigh) {
    std::swap(values[pLow], values[pHigh]);
    atLow = values[pLow];
    atHigh = values[pHigh];
  } else if (hasLow) {
    // The entry moves down to row `high`, after the entries of the rows
    // between the two, which shift up one place.
    atHigh = values[pLow];
    // Example: rows {2, 5, 8}, swap 2 with 9. pLow is 0 and pHigh is 3, so last is 2. Rows 5 and 8
    // shift to positions 0 and 1, and the moved value lands at position 2 as row 9, giving {5, 8,
    // 9}.
    const int last = pHigh - 1;
    std::memmove(values + pLow, values + pLow + 1, sizeof(double) * (last - pLow));
    std::memmove(rows + pLow, rows + pLow + 1, sizeof(int) * (last - pLow));
    values[last] = atHigh;
    rows[last] = high;
  } else if (hasHigh) {
    // The entry moves up to row `low`, before the entries above it.
    atLow = values[pHigh];
    std::memmove(values + pLow + 1, values + pLow, sizeof(double) * (pHigh - pLow));
    std::memmove(rows + pLow + 1, rows + pLow, sizeof(int) * (pHigh - pLow));
    values[pLow] = atLow;
    rows[pLow] = low;
  }
  // Each of r1 and r2 is either low or high, so this picks the value now standing at r1.
  return r1 == low ? atLow : atHigh;
}

// Treats both matrices as columns x columns, with dense stored column-major at dense[i + j * n]. A
// message is printed for each differing element.
extern "C" int sparse_compare(SparseMatrix *m, const double *dense) {
  const int n = m->columns;
  int differences = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (GetMatValue(m, i, j) != dense[i + static_cast<long>(j) * n]) {
        qorfprintf(stderr, "diff in the matrix\n");
        ++differences;
      }
    }
  }
  return differences;
}

extern "C" int sparse_check(SparseMatrix *m) {
  // A dense matrix has no row lists to check and always passes.
  if (m->kind != 1) return 1;
  for (int c = 0; c < m->columns; ++c) {
    const int *rows = m->colRows[c];
    for (int p = 1; p < m->colCount[c]; ++p) {
      if (rows[p] <= rows[p - 1]) return 0;
    }
  }
  return 1;
}

// Any value other than 0 or 1 leaves the choice unchanged, yet it is still returned.
extern "C" int setusesparse_(int *v) {
  if (*v == 0 || *v == 1) use_sparse = *v;
  return *v;
}

void qor::ResetSparseStorageChoice() { use_sparse = -1; }

// The first call decides from the state count. A call to setusesparse_ made earlier with 0 or 1
// takes precedence, because the stored choice is then no longer -1.
extern "C" int getusesparse_(void) {
  if (use_sparse == -1) {
    int choice = GetNumStates() > kMaxDenseUnknowns ? 1 : 0;
    setusesparse_(&choice);
  }
  return use_sparse;
}
