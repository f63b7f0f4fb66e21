// Linearisations of the implicit model for the Jacobian files and for the
// consistent initialisation's stabilising matrix.
#include "solvers/jacobian_files.h"

#include "solvers/jacobian_structure.h"
#include "solvers/linearize.h"

namespace {

void NegateEntries(SparseMatrix *m) {
  if (m->kind == 1) {
    for (int c = 0; c < m->columns; ++c) {
      for (int k = 0; k < m->colCount[c]; ++k) m->colValues[c][k] = -m->colValues[c][k];
    }
  } else {
    const long count = static_cast<long>(m->columns) * m->rows;
    for (long k = 0; k < count; ++k) m->values[k] = -m->values[k];
  }
}

}  // namespace

extern "C" int NewDDoLinearAnalysis(GlobalSystem *system, int n, double t, double *y, double *yp,
                                    int *modes, double h, SparseMatrix *J, double *scale,
                                    SparseMatrix *E, SparseMatrix *A) {
  if (n < 1) return 0;
  const bool ok = DComputeE(system, n, n, t, y, yp, 1, E) != 0 &&
                  DComputeA(system, n, n, t, y, yp, 1, A) != 0;
  if (!ok) {
    FreeSparseMatrix(E);
    FreeSparseMatrix(A);
    return -1;
  }
  // The linearisation gives dF/dy; the stabilising matrix takes -dF/dy.
  NegateEntries(A);
  AssembleStabilizingMatrix(n, modes, h, scale, J, E, A);
  return 0;
}
