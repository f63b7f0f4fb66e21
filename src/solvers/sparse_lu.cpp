// LU factorisation, solve and condition estimate of a square column-compressed
// matrix, step for step in the order of LINPACK DGEFA, DGESL and DGECO, so
// that both storages give the same pivots, solutions and estimates. Fill-in
// is created by the column merges; no reordering limits it.
#include "solvers/sparse_lu.h"

#include <cmath>

#include "solvers/condition_estimate.h"
#include "solvers/linpack.h"
#include "solvers/sparse_column_storage.h"

namespace {

constexpr int kOne = 1;

using qor::linpack::ScaleToUnitNorm;

double Diagonal(const SparseMatrix *m, int k) { return m->colValues[k][m->diagPos[k]]; }

}  // namespace

extern "C" void SparseLU(SparseMatrix *m, int *info) {
  const int n = m->columns;
  *info = 0;
  for (int k = 0; k < n - 1; ++k) {
    const int count = m->colCount[k];
    if (count == 0) {
      *info = k + 1;
      return;
    }
    // The diagonal position: row k, or the first row below it.
    const int p = qor::sparse::LowerBound(m, k, k);
    if (p == count) {
      *info = k + 1;
      return;
    }
    m->diagPos[k] = p;

    double *values = m->colValues[k];
    int best = p;
    double largest = std::fabs(values[p]);
    for (int q = p + 1; q < count; ++q) {
      if (std::fabs(values[q]) > largest) {
        best = q;
        largest = std::fabs(values[q]);
      }
    }
    if (largest == 0.0) {
      *info = k + 1;
      return;
    }
    const int l = m->colRows[k][best];
    m->pivots[k] = l;
    if (l != k) {
      if (m->colRows[k][p] == k) {
        const double t = values[p];
        values[p] = values[best];
        values[best] = t;
      } else {
        // No entry in row k: the pivot entry moves to row k, which leaves it
        // at the diagonal position.
        SparseSwapRowsInColumn(m, k, k, l);
      }
    }

    const double t = -1.0 / values[p];
    const int below = count - p - 1;
    dscal(&below, &t, values + p + 1, &kOne);

    for (int j = k + 1; j < n; ++j) {
      const double multiplier = l != k ? SparseSwapRowsInColumn(m, j, k, l) : GetMatValue(m, k, j);
      if (multiplier != 0.0) {
        AddSparseColumns(m->colValues[k], m->colRows[k], m->colCount[k], m, j, multiplier, k + 1);
      }
    }
  }
  if (n < 1) return;
  if (GetMatValue(m, n - 1, n - 1) == 0.0) {
    *info = n;
    return;
  }
  m->pivots[n - 1] = n - 1;
  m->diagPos[n - 1] = m->colCount[n - 1] - 1;
}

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
  for (int k = n - 1; k >= 0; --k) {
    if (k < n - 1) {
      double dot = 0.0;
      const double *values = m->colValues[k];
      const int *rows = m->colRows[k];
      for (int q = m->diagPos[k] + 1; q < m->colCount[k]; ++q) dot = dot + values[q] * z[rows[q]];
      z[k] = z[k] + dot;
    }
    if (std::fabs(z[k]) > 1.0) {
      const double s = 1.0 / std::fabs(z[k]);
      dscal(&n, &s, z, &kOne);
    }
    const int l = m->pivots[k];
    const double t = z[l];
    z[l] = z[k];
    z[k] = t;
  }
  ScaleToUnitNorm(n, z);

  // Solve L v = y.
  double ynorm = 1.0;
  for (int k = 0; k < n; ++k) {
    const int l = m->pivots[k];
    const double t = z[l];
    z[l] = z[k];
    z[k] = t;
    if (k < n - 1) {
      const double *values = m->colValues[k];
      const int *rows = m->colRows[k];
      for (int q = m->diagPos[k] + 1; q < m->colCount[k]; ++q) {
        z[rows[q]] = z[rows[q]] + t * values[q];
      }
    }
    if (std::fabs(z[k]) > 1.0) {
      const double s = 1.0 / std::fabs(z[k]);
      dscal(&n, &s, z, &kOne);
      ynorm = s * ynorm;
    }
  }
  ynorm = ScaleToUnitNorm(n, z) * ynorm;

  // Solve U z = v.
  for (int k = n - 1; k >= 0; --k) {
    const double ukk = Diagonal(m, k);
    if (std::fabs(z[k]) > std::fabs(ukk)) {
      const double s = std::fabs(ukk) / std::fabs(z[k]);
      dscal(&n, &s, z, &kOne);
      ynorm = s * ynorm;
    }
    if (ukk != 0.0) z[k] = z[k] / ukk;
    if (ukk == 0.0) z[k] = 1.0;
    const double t = -z[k];
    const double *values = m->colValues[k];
    const int *rows = m->colRows[k];
    for (int q = 0; q < m->diagPos[k]; ++q) z[rows[q]] = z[rows[q]] + t * values[q];
  }
  ynorm = ScaleToUnitNorm(n, z) * ynorm;

  *rcond = ynorm / anorm;
}
