// Solve and condition estimate with the factors of a square column-compressed
// matrix, step for step in the order of LINPACK DGESL and DGECO, so that both
// storages give the same solutions and estimates (the factorisation itself is
// in sparse_lu_factor.cpp).
#include "solvers/sparse/sparse_lu.h"

#include <cmath>

#include "linalg/condition_estimate.h"
#include "linalg/linpack.h"
#include "solvers/sparse/sparse_column_storage.h"

namespace {

using qor::linpack::ScaleToUnitNorm;

double Diagonal(const SparseMatrix *m, int k) { return m->colValues[k][m->diagPos[k]]; }

}  // namespace

extern "C" void SparseSolve(SparseMatrix *m, double *b) {
  const int n = m->columns;
  // Forward: the row exchanges and L.
  for (int k = 0; k < n - 1; ++k) {
    const int l = m->pivots[k];
    const double t = b[l];
    if (l != k) {
      b[l] = b[k];
      b[k] = t;
    }
    const double *values = m->colValues[k];
    const int *rows = m->colRows[k];
    for (int q = m->diagPos[k] + 1; q < m->colCount[k]; ++q) b[rows[q]] = b[rows[q]] + values[q] * t;
  }
  // Backward: U x = y.
  for (int k = n - 1; k >= 0; --k) {
    b[k] = b[k] / Diagonal(m, k);
    const double t = -b[k];
    const double *values = m->colValues[k];
    const int *rows = m->colRows[k];
    for (int q = 0; q < m->diagPos[k]; ++q) b[rows[q]] = b[rows[q]] + values[q] * t;
  }
}

extern "C" void SparseLUCond(SparseMatrix *m, double *rcond, double *z, int *info) {
  const int n = m->columns;
  double anorm = 0.0;
  for (int j = 0; j < n; ++j) anorm = std::fmax(anorm, dasum(m->colCount[j], m->colValues[j]));

  SparseLU(m, info);
  if (anorm == 0.0 || *info != 0) {
    *rcond = 0.0;
    return;
  }

  // Solve trans(U) w = e, choosing the signs of e so that w grows. The
  // diagonal is read at its known position; the rest of U by search.
  qor::linpack::SolveTransposedUpperGrowing(n, z, [m](int k, int j) {
    return j == k ? Diagonal(m, k) : GetMatValue(m, k, j);
  });
  ScaleToUnitNorm(n, z);

  // Solve trans(L) y = w.
  const auto pivot = [m](int k) { return m->pivots[k]; };
  qor::linpack::SolveTransposedLower(
      n, z,
      [m, z](int k) {
        double dot = 0.0;
        const double *values = m->colValues[k];
        const int *rows = m->colRows[k];
        for (int q = m->diagPos[k] + 1; q < m->colCount[k]; ++q) dot = dot + values[q] * z[rows[q]];
        return dot;
      },
      pivot);
  ScaleToUnitNorm(n, z);

  // Solve L v = y.
  double ynorm = qor::linpack::SolveLower(
      n, z,
      [m, z](int k, double t) {
        const double *values = m->colValues[k];
        const int *rows = m->colRows[k];
        for (int q = m->diagPos[k] + 1; q < m->colCount[k]; ++q) {
          z[rows[q]] = z[rows[q]] + t * values[q];
        }
      },
      pivot);
  ynorm = ScaleToUnitNorm(n, z) * ynorm;

  // Solve U z = v.
  ynorm = qor::linpack::SolveUpper(
      n, z, ynorm, [m](int k) { return Diagonal(m, k); },
      [m, z](int k, double t) {
        const double *values = m->colValues[k];
        const int *rows = m->colRows[k];
        for (int q = 0; q < m->diagPos[k]; ++q) z[rows[q]] = z[rows[q]] + t * values[q];
      });
  ynorm = ScaleToUnitNorm(n, z) * ynorm;

  *rcond = ynorm / anorm;
}
