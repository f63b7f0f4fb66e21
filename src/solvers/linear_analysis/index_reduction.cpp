// Dense index reduction: Gaussian elimination of E with full pivoting, with
// the vanished algebraic rows differentiated and the elimination restarted,
// then back substitution and the rows put back into unknown order.
#include "solvers/linear_analysis/index_reduction.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "runtime/messages.h"
#include "solvers/linear_analysis/index_reduction_common.h"
#include "solvers/sparse/sparse_column_storage.h"
#include "solvers/sparse/sparse_rank.h"

namespace {

using qor::sparse::DenseAt;

// The B family takes part in every row operation; absent members are skipped.
struct ControlFamily {
  // Members in the order B, B1, B2, B3; any null member is skipped by ForEach.
  SparseMatrix *members[4];
  template <class Fn>
  void ForEach(Fn fn) const {
    for (SparseMatrix *m : members) {
      if (m != nullptr) fn(m);
    }
  }
};

// Does nothing for an absent matrix or when both rows are the same.
void SwapRows(SparseMatrix *m, int r1, int r2) {
  if (m == nullptr || r1 == r2) return;
  for (int c = 0; c < m->columns; ++c) std::swap(DenseAt(m, r1, c), DenseAt(m, r2, c));
}

// row `target` -= g * row `source`, plain arithmetic.
void SubtractRow(SparseMatrix *m, int target, int source, double g) {
  for (int c = 0; c < m->columns; ++c) DenseAt(m, target, c) -= g * DenseAt(m, source, c);
}

void ScaleRow(SparseMatrix *m, int row, double divisor) {
  for (int c = 0; c < m->columns; ++c) DenseAt(m, row, c) /= divisor;
}

}  // namespace

// Linear search; the first match wins.
extern "C" int GetColumnNumber(const int *pivots, int n, int value) {
  for (int i = 0; i < n; ++i) {
    if (pivots[i] == value) return i;
  }
  return -1;
}

// Scans column by column, and the strict comparison keeps the first maximum found. Ties therefore
// go to the leftmost column, then the topmost row.
extern "C" double DoFullPivoting(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                                 SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3, int f) {
  const int s = E->columns;
  // Starting below any magnitude makes the first entry win a vanished block,
  // whose value, 0, then reports the vanishing.
  double largest = -1.0;
  int pivotRow = f;
  int pivotColumn = f;
  for (int c = f; c < s; ++c) {
    for (int r = f; r < s; ++r) {
      const double magnitude = std::fabs(DenseAt(E, r, c));
      if (magnitude > largest) {
        largest = magnitude;
        pivotRow = r;
        pivotColumn = c;
      }
    }
  }
  const double pivot = DenseAt(E, pivotRow, pivotColumn);
  // In a vanished block nothing is exchanged, and the 0 tells the caller to differentiate.
  if (pivot == 0.0) return 0.0;

  if (pivotRow != f) {
    SwapRows(E, f, pivotRow);
    SwapRows(A, f, pivotRow);
    ControlFamily{{B, B1, B2, B3}}.ForEach([&](SparseMatrix *m) { SwapRows(m, f, pivotRow); });
  }
  if (pivotColumn != f) {
    // Whole columns of E change places; A keeps its columns, so the pivot
    // vector records which column of E each unknown now stands in.
    for (int r = 0; r < s; ++r) std::swap(DenseAt(E, r, f), DenseAt(E, r, pivotColumn));
    // Since the pivot vector is a permutation of 0..s-1, both lookups find an entry. Their targets
    // are swapped. For example, pivots {0, 1, 2} with f = 0 and pivotColumn 2 become {2, 1, 0}.
    const int atF = GetColumnNumber(E->pivots, s, f);
    const int atPivot = GetColumnNumber(E->pivots, s, pivotColumn);
    E->pivots[atF] = pivotColumn;
    E->pivots[atPivot] = f;
  }
  return pivot;
}

extern "C" void DoRowOps(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                         SparseMatrix *B2, SparseMatrix *B3, int f) {
  const int s = E->columns;
  // The reciprocal is taken once. DoFullPivoting has already made (f, f) non-zero.
  const double p = 1.0 / DenseAt(E, f, f);
  const ControlFamily controls{{B, B1, B2, B3}};
  for (int i = f + 1; i < s; ++i) {
    const double m = DenseAt(E, i, f) * p;
    // A row already zero in column f needs no operation.
    if (m == 0.0) continue;
    for (int j = 0; j < s; ++j) {
      DenseAt(A, i, j) = DoSubtraction(DenseAt(A, i, j), m * DenseAt(A, f, j));
      // E's columns up to f are written as 0 rather than computed. Earlier columns are already
      // zero below the diagonal, and column f is the one being eliminated, so no rounding residue
      // remains there.
      DenseAt(E, i, j) = j > f ? DoSubtraction(DenseAt(E, i, j), m * DenseAt(E, f, j)) : 0.0;
    }
    // The B family gets the same multiplier over all of its columns.
    controls.ForEach([&](SparseMatrix *c) { SubtractRow(c, i, f, m); });
  }
}

// A's columns stay in unknown order, so column i of A goes into E's column pivots[i], where
// unknown i now stands.
extern "C" int DoDifferentiation(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                                 SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3, int f) {
  const int s = E->columns;
  int allZero = 1;
  // 0 = a x + b u differentiated is 0 = a x' + b u': -a joins E (in the
  // column where each unknown stands), b becomes the coefficient of u'.
  for (int i = 0; i < s; ++i) {
    const int column = E->pivots[i];
    for (int j = f; j < s; ++j) {
      const double a = DenseAt(A, j, i);
      // allZero stays 1 only when no moved A entry in rows f..s-1 was non-zero.
      if (a != 0.0) allZero = 0;
      DenseAt(E, j, column) = -a;
      DenseAt(A, j, i) = 0.0;
    }
  }
  SparseMatrix *chain[4] = {B, B1, B2, B3};
  // Runs from B3 down so each member is copied up before it is overwritten: B3 gets B2, B2 gets
  // B1, B1 gets B, and B gets zeros. An absent lower member also gives zeros.
  for (int k = 3; k >= 0; --k) {
    SparseMatrix *target = chain[k];
    if (target == nullptr) continue;
    SparseMatrix *source = k > 0 ? chain[k - 1] : nullptr;
    for (int j = f; j < s; ++j) {
      for (int c = 0; c < target->columns; ++c) {
        DenseAt(target, j, c) = source != nullptr ? DenseAt(source, j, c) : 0.0;
      }
    }
  }
  return allZero;
}

// Columns run from last to first. By the time column c is handled, row c of E holds only its
// diagonal, because later columns cleared it. So only A and the B family need the row operation,
// and E's entry is just set to 0.
extern "C" void RecontructAandB(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                                SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3) {
  const int s = E->columns;
  const ControlFamily controls{{B, B1, B2, B3}};
  for (int c = s - 1; c >= 0; --c) {
    const double e = DenseAt(E, c, c);
    for (int i = 0; i < c; ++i) {
      const double g = DenseAt(E, i, c) / e;
      DenseAt(E, i, c) = 0.0;
      SubtractRow(A, i, c, g);
      controls.ForEach([&](SparseMatrix *m) { SubtractRow(m, i, c, g); });
    }
    // Row c is divided only after every row above has used it unscaled. For example, e = 2 and
    // E(0, c) = 4 give g = 2, which is applied to row c before the division.
    ScaleRow(A, c, e);
    controls.ForEach([&](SparseMatrix *m) { ScaleRow(m, c, e); });
    DenseAt(E, c, c) = 1.0;
  }
}

// Every row is read from the full copy, so a row overwritten earlier still supplies its old
// values. For example, q = {1, 0} swaps the two rows. Entry (r, c) sits at r + c * rows.
extern "C" void InterchangeRows(SparseMatrix *m, double *scratch, const int *q) {
  const long size = static_cast<long>(m->rows) * m->columns;
  for (long k = 0; k < size; ++k) scratch[k] = m->values[k];
  for (int i = 0; i < m->rows; ++i) {
    if (q[i] == i) continue;
    for (int c = 0; c < m->columns; ++c) {
      DenseAt(m, i, c) = scratch[q[i] + static_cast<long>(c) * m->rows];
    }
  }
}

extern "C" int ReorderRowsOfAAndB(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                                  SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3) {
  const int *q = E->pivots;
  // E (s x s) is no longer needed: its values hold the copy of A.
  InterchangeRows(A, E->values, q);
  const ControlFamily controls{{B, B1, B2, B3}};
  bool any = false;
  controls.ForEach([&](SparseMatrix *) { any = true; });
  if (!any) return 1;
  // The B family members all have the same shape, so the first present one sizes a single scratch
  // that each of them reuses.
  const SparseMatrix *first = B != nullptr ? B : (B1 != nullptr ? B1 : (B2 != nullptr ? B2 : B3));
  const size_t size = static_cast<size_t>(first->rows) * static_cast<size_t>(first->columns);
  std::unique_ptr<double[]> scratch(new (std::nothrow) double[size]);
  // On this failure A has already been reordered while the B family has not.
  if (!scratch) return 0;
  controls.ForEach([&](SparseMatrix *m) { InterchangeRows(m, scratch.get(), q); });
  return 1;
}

// Each product is summed into a local before being added, so the target's existing contents are
// kept and added to once. A's product goes to C, and B's and B1..B3's go to D and D1..D3.
extern "C" void ReconstructCandD(SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                                 SparseMatrix *B2, SparseMatrix *B3, SparseMatrix *C,
                                 SparseMatrix *D, SparseMatrix *D1, SparseMatrix *D2,
                                 SparseMatrix *D3, SparseMatrix *F) {
  // Without observers there is nothing to fold.
  if (F == nullptr) return;
  const int s = F->columns;
  const int no = F->rows;
  // target(i, j) += sum_k F(i, k) M(k, j), the sum accumulated from 0 first.
  auto fold = [&](SparseMatrix *M, SparseMatrix *target) {
    if (M == nullptr || target == nullptr) return;
    for (int i = 0; i < no; ++i) {
      for (int j = 0; j < M->columns; ++j) {
        double sum = 0.0;
        for (int k = 0; k < s; ++k) sum += DenseAt(F, i, k) * DenseAt(M, k, j);
        DenseAt(target, i, j) += sum;
      }
    }
  };
  fold(A, C);
  fold(B, D);
  fold(B1, D1);
  fold(B2, D2);
  fold(B3, D3);
}

// Triangularise drives three callbacks: pivoting, elimination and differentiation. D and F are not
// read here.
extern "C" int AttemptReduction(int *counter, SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                                SparseMatrix *C, SparseMatrix * /*D*/, SparseMatrix * /*F*/,
                                SparseMatrix **B1, SparseMatrix **B2, SparseMatrix **B3,
                                SparseMatrix **D1, SparseMatrix **D2, SparseMatrix **D3) {
  const qor::reduction::DerivativeFamily family{B1, B2, B3, D1, D2, D3};
  const bool triangular = qor::reduction::Triangularise(
      counter, E, qor::reduction::SizesOf(E, B, C), family, 0,
      [&](int f) { return DoFullPivoting(E, A, B, *B1, *B2, *B3, f); },
      [&](int f) {
        DoRowOps(E, A, B, *B1, *B2, *B3, f);
        // The dense elimination has no failure case, so it always reports success.
        return true;
      },
      [&](int f) { return DoDifferentiation(E, A, B, *B1, *B2, *B3, f) != 0; });
  // On failure E and A are left partly eliminated. Any B1..B3 and D1..D3 created so far remain the
  // caller's to free.
  if (!triangular) return 0;
  RecontructAandB(E, A, B, *B1, *B2, *B3);
  return ReorderRowsOfAAndB(E, A, B, *B1, *B2, *B3);
}

// The caller's pointer is set to null, so a second call frees nothing.
extern "C" void FreeMat(double **p) {
  if (p == nullptr) return;
  std::free(*p);
  *p = nullptr;
}

extern "C" void FreePermVectors(int **p) {
  if (p == nullptr) return;
  std::free(*p);
  *p = nullptr;
}

// calloc zero-fills the block; a non-positive n returns null without a message.
extern "C" double *CreateSingleMatrixStorage(int n) {
  if (n <= 0) return nullptr;
  auto *p = static_cast<double *>(std::calloc(static_cast<size_t>(n), sizeof(double)));
  if (p == nullptr) qorfprintf(stderr, "\n\nCan't malloc storage for linear analysis array\n\n");
  return p;
}
