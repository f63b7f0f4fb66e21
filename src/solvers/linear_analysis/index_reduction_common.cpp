// Differentiation bookkeeping shared by the two index reductions.
#include "solvers/linear_analysis/index_reduction_common.h"

#include <cstdio>

#include "runtime/messages.h"

namespace qor::reduction {

namespace {

// Beyond this many differentiations no model of ours is reducible.
constexpr int kMaxDifferentiations = 6;
// The derivative matrices stop at u'''.
constexpr int kDerivativeMatrices = 3;

bool HasEntryFromRow(SparseMatrix *m, int first) {
  for (int c = 0; c < m->columns; ++c) {
    for (int r = first; r < m->rows; ++r) {
      if (GetMatValue(m, r, c) != 0.0) return true;
    }
  }
  return false;
}

}  // namespace

void ReportIrreducible(bool leadingNewlines) {
  qorfprintf(stderr, "\n\nUnable to complete linearization.\n");
  qorfprintf(stderr, leadingNewlines ? "\n\nWas not able to reduce implicit system.\n"
                                     : "Was not able to reduce implicit system.\n");
}

bool PrepareDifferentiation(int *counter, const Sizes &sizes, const DerivativeFamily &family,
                            int kind, int f) {
  const int k = ++*counter;
  if (k > kMaxDifferentiations ||
      (k > kDerivativeMatrices && sizes.nc > 0 && sizes.no > 0)) {
    ReportIrreducible(false);
    return false;
  }
  if (k <= kDerivativeMatrices && sizes.nc > 0) {
    SparseMatrix **b[] = {family.B1, family.B2, family.B3};
    SparseMatrix **d[] = {family.D1, family.D2, family.D3};
    *b[k - 1] = GetSparseMatrixPtr(sizes.nc, sizes.s, kind);
    if (sizes.no > 0) *d[k - 1] = GetSparseMatrixPtr(sizes.nc, sizes.no, kind);
  }
  // The shift moves B2 into B3; what B3 held in these rows has nowhere to go.
  if (*family.B3 != nullptr && HasEntryFromRow(*family.B3, f)) {
    ReportIrreducible(false);
    return false;
  }
  return true;
}

}  // namespace qor::reduction
