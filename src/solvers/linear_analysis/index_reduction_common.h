// What the dense and the column-compressed index reductions share: the
// bookkeeping of a differentiation (the counter, the derivative matrices it
// creates, its limits) and the failure messages.
#ifndef QOR_SOLVERS_INDEX_REDUCTION_COMMON_H
#define QOR_SOLVERS_INDEX_REDUCTION_COMMON_H

#include "solvers/sparse/sparse_matrix.h"

namespace qor::reduction {

struct Sizes {
  int s;   // free unknowns
  int nc;  // controls
  int no;  // observers
};

// The sizes of a reduction of E (s x s) with controls B (may be NULL) and
// observer rows C (may be NULL).
inline Sizes SizesOf(const SparseMatrix *E, const SparseMatrix *B, const SparseMatrix *C) {
  return Sizes{E->columns, B != nullptr ? B->columns : 0, C != nullptr ? C->rows : 0};
}

// The caller's addresses of B1..B3 and D1..D3.
struct DerivativeFamily {
  SparseMatrix **B1, **B2, **B3, **D1, **D2, **D3;
};

// Counts one more differentiation of the rows f..s-1 and creates the
// derivative matrices it needs (of the given kind, zero-filled: B_k when there
// are controls, D_k when there are observers too). Returns false, after the
// messages, when the differentiation may not happen: the seventh, the fourth to
// sixth with controls and observers, and any that would push a non-zero
// coefficient of u''' out of B3 (the model would silently lose it).
bool PrepareDifferentiation(int *counter, const Sizes &sizes, const DerivativeFamily &family,
                            int kind, int f);

// "\n\nUnable to complete linearization.\n" and the "Was not able to reduce
// implicit system.\n" line, with its own leading blank lines when asked.
void ReportIrreducible(bool leadingNewlines);

// Brings E to upper-triangular form by elimination with full pivoting; each
// time the remaining rows f..s-1 vanish they are differentiated once (the
// derivative matrices created of the given kind) and the elimination starts
// again from the first column on the modified E, the pivot vector carrying
// over. On the first call (*counter 0) the pivot vector starts as the
// identity. The storage's own steps at column f:
//  - pivot(f): the pivot brought to (f, f), 0 when the remaining block vanished;
//  - eliminate(f): clears column f below the pivot, false to fail;
//  - differentiate(f): differentiates rows f..s-1, true when it left nothing
//    to reduce with.
// The steps must read B1..B3 through the family's addresses at each call: a
// differentiation may create them. Returns false, after the messages, when a
// differentiation may not happen or leaves nothing to reduce with, or when an
// elimination fails.
template <class Pivot, class Eliminate, class Differentiate>
bool Triangularise(int *counter, SparseMatrix *E, const Sizes &sizes,
                   const DerivativeFamily &family, int kind, Pivot pivot, Eliminate eliminate,
                   Differentiate differentiate) {
  const int s = sizes.s;
  if (*counter == 0) {
    for (int i = 0; i < s; ++i) E->pivots[i] = i;
  }
  for (;;) {
    int f = 0;
    for (; f < s; ++f) {
      if (pivot(f) == 0.0) break;
      if (!eliminate(f)) return false;
    }
    if (f == s) return true;

    if (!PrepareDifferentiation(counter, sizes, family, kind, f)) return false;
    if (differentiate(f)) {
      ReportIrreducible(true);
      return false;
    }
  }
}

}  // namespace qor::reduction

#endif
