// What the dense and the column-compressed index reductions share: the
// bookkeeping of a differentiation (the counter, the derivative matrices it
// creates, its limits) and the failure messages.
#ifndef QOR_SOLVERS_INDEX_REDUCTION_COMMON_H
#define QOR_SOLVERS_INDEX_REDUCTION_COMMON_H

#include "solvers/sparse_matrix.h"

namespace qor::reduction {

struct Sizes {
  int s;   // free unknowns
  int nc;  // controls
  int no;  // observers
};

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

}  // namespace qor::reduction

#endif
