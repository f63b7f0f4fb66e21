// Stand-in index reductions for the automatic linear analysis until the real
// ones land (src/solvers/index_reduction.cpp, index_reduction_sparse.cpp).
// They handle a non-singular E only: A := E^-1 A; no controls, no observers.
#include <cstddef>
#include <vector>

#include "solvers/linpack.h"
#include "solvers/sparse_matrix.h"

namespace {

// Copies E and A into dense column-major arrays, with entry (r, c) at r + c*n. It LU-factors E
// with partial pivoting and solves one system per column of A, so A ends up holding E^-1 A. It
// returns 0 and leaves A untouched when E is singular, and 1 otherwise.
int ReduceNonSingular(SparseMatrix *E, SparseMatrix *A) {
  const int n = E->columns;
  std::vector<double> e(static_cast<size_t>(n) * n), a(static_cast<size_t>(n) * n);
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) {
      e[r + static_cast<size_t>(c) * n] = GetMatValue(E, r, c);
      a[r + static_cast<size_t>(c) * n] = GetMatValue(A, r, c);
    }
  std::vector<int> pivots(static_cast<size_t>(n));
  int info = 0;
  dgefa(e.data(), &n, pivots.data(), &info);
  // dgefa sets info to the index of a zero pivot, so any nonzero value means E is singular.
  if (info != 0) return 0;
  for (int c = 0; c < n; ++c)
    dgesl(e.data(), &n, pivots.data(), a.data() + static_cast<size_t>(c) * n);
  if (A->kind == 1) ResetSparseMatrix(A);
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) SetMatValue(A, r, c, a[r + static_cast<size_t>(c) * n]);
  return 1;
}

}  // namespace

// Only E and A are used. The other arguments and output pointers are left as they are, and the
// result is ReduceNonSingular's.
extern "C" int AttemptReduction(int *, SparseMatrix *E, SparseMatrix *A, SparseMatrix *,
                                SparseMatrix *, SparseMatrix *, SparseMatrix *, SparseMatrix **,
                                SparseMatrix **, SparseMatrix **, SparseMatrix **,
                                SparseMatrix **, SparseMatrix **) {
  return ReduceNonSingular(E, A);
}

// The sparse entry takes the same dense path as AttemptReduction.
extern "C" int AttemptSparseReduction(int *, SparseMatrix *E, SparseMatrix *A, SparseMatrix *,
                                      SparseMatrix *, SparseMatrix *, SparseMatrix *,
                                      SparseMatrix **, SparseMatrix **, SparseMatrix **,
                                      SparseMatrix **, SparseMatrix **, SparseMatrix **) {
  return ReduceNonSingular(E, A);
}
