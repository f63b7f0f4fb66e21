// Dense and banded LU factorisation, solve and condition estimate in the
// LINPACK calling forms (DGEFA, DGESL, DGECO, DGBFA, DGBSL). Dense matrices
// have leading dimension n; pivots are 1-based row numbers.
#include "linalg/linpack.h"

#include "linalg/scalar_functions.h"
#include "linalg/condition_estimate.h"

#include <cmath>

namespace {

constexpr int kOne = 1;

// Column-major element access with leading dimension ld (0-based indices).
inline double &At(double *a, int ld, int r, int c) {
  return a[r + static_cast<long>(c) * ld];
}
inline const double &At(const double *a, int ld, int r, int c) {
  return a[r + static_cast<long>(c) * ld];
}

using qor::linpack::ScaleToUnitNorm;

}  // namespace

extern "C" double d1mach(void) { return GetMachEps(); }

extern "C" void dgefa(double *a, const int *n, int *ipvt, int *info) {
  const int order = *n;
  *info = 0;
  if (order < 1) return;  // nothing to factorise, and no last pivot to write
  for (int k = 0; k < order - 1; ++k) {
    double *column = &At(a, order, 0, k);
    const int below = order - k;
    const int l = idamax(&below, column + k, &kOne) - 1 + k;
    ipvt[k] = l + 1;
    if (column[l] == 0.0) {
      // Zero pivot: this column is already triangular; go on with the next.
      *info = k + 1;
      continue;
    }
    if (l != k) {
      const double t = column[l];
      column[l] = column[k];
      column[k] = t;
    }
    const double t = -1.0 / column[k];
    const int rest = order - k - 1;
    dscal(&rest, &t, column + k + 1, &kOne);
    for (int j = k + 1; j < order; ++j) {
      double *target = &At(a, order, 0, j);
      const double multiplier = target[l];
      if (l != k) {
        target[l] = target[k];
        target[k] = multiplier;
      }
      // ddaxpy skips a zero multiplier, which leaves the column unchanged.
      ddaxpy(&rest, &multiplier, column + k + 1, &kOne, target + k + 1, &kOne);
    }
  }
  ipvt[order - 1] = order;
  if (At(a, order, order - 1, order - 1) == 0.0) *info = order;
}

extern "C" void dgesl(const double *a, const int *n, const int *ipvt, double *b) {
  const int order = *n;
  // Forward: apply the row exchanges and L.
  for (int k = 0; k < order - 1; ++k) {
    const int l = ipvt[k] - 1;
    const double t = b[l];
    if (l != k) {
      b[l] = b[k];
      b[k] = t;
    }
    const int rest = order - k - 1;
    ddaxpy(&rest, &t, &At(a, order, k + 1, k), &kOne, b + k + 1, &kOne);
  }
  // Backward: solve U x = y.
  for (int k = order - 1; k >= 0; --k) {
    b[k] = b[k] / At(a, order, k, k);
    const double t = -b[k];
    ddaxpy(&k, &t, &At(a, order, 0, k), &kOne, b, &kOne);
  }
}

extern "C" void dgeco(double *a, int n, int *ipvt, double *rcond, double *z, int *info) {
  // 1-norm of A, before it is overwritten by its factors.
  double anorm = 0.0;
  for (int j = 0; j < n; ++j) anorm = std::fmax(anorm, dasum(n, &At(a, n, 0, j)));

  dgefa(a, &n, ipvt, info);
  if (*info != 0 || n < 1) {
    *rcond = 0.0;
    return;
  }

  // Solve trans(U) w = e, choosing the signs of e so that w grows.
  qor::linpack::SolveTransposedUpperGrowing(n, z, [a, n](int k, int j) { return At(a, n, k, j); });
  ScaleToUnitNorm(n, z);

  // Solve trans(L) y = w.
  const auto pivot = [ipvt](int k) { return ipvt[k] - 1; };
  qor::linpack::SolveTransposedLower(
      n, z,
      [a, n, z](int k) {
        const int rest = n - k - 1;
        return ddot(&rest, &At(a, n, k + 1, k), &kOne, z + k + 1, &kOne);
      },
      pivot);
  ScaleToUnitNorm(n, z);

  // Solve L v = y.
  double ynorm = qor::linpack::SolveLower(
      n, z,
      [a, n, z](int k, double t) {
        const int rest = n - k - 1;
        ddaxpy(&rest, &t, &At(a, n, k + 1, k), &kOne, z + k + 1, &kOne);
      },
      pivot);
  ynorm = ScaleToUnitNorm(n, z) * ynorm;

  // Solve U z = v.
  ynorm = qor::linpack::SolveUpper(
      n, z, ynorm, [a, n](int k) { return At(a, n, k, k); },
      [a, n, z](int k, double t) { ddaxpy(&k, &t, &At(a, n, 0, k), &kOne, z, &kOne); });
  ynorm = ScaleToUnitNorm(n, z) * ynorm;

  *rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
  // A reciprocal condition below the unit roundoff is singular to working
  // precision: callers that test info alone must see it.
  if (1.0 + *rcond == 1.0) *info = 1;
}

extern "C" void dgbfa(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                      int *ipvt, int *info) {
  const int ld = *lda;
  const int order = *n;
  const int lower = *ml;
  const int upper = *mu;
  // 0-based row of the diagonal within the band storage.
  const int m = lower + upper;
  *info = 0;
  if (order < 1) return;

  // Zero the initial fill-in columns.
  const int j0 = upper + 1;
  const int j1 = (order < m + 1 ? order : m + 1) - 2;
  for (int jz = j0; jz <= j1; ++jz) {
    for (int i = m - jz; i < lower; ++i) At(abd, ld, i, jz) = 0.0;
  }
  int jz = j1;
  int ju = 0;

  for (int k = 0; k < order - 1; ++k) {
    // Zero the next fill-in column.
    ++jz;
    if (jz < order) {
      for (int i = 0; i < lower; ++i) At(abd, ld, i, jz) = 0.0;
    }
    // Pivot among the diagonal and the lm entries below it.
    const int lm = lower < order - k - 1 ? lower : order - k - 1;
    const int candidates = lm + 1;
    int l = idamax(&candidates, &At(abd, ld, m, k), &kOne) - 1 + m;
    ipvt[k] = l + k - m + 1;
    if (At(abd, ld, l, k) == 0.0) {
      *info = k + 1;
      continue;
    }
    if (l != m) {
      const double t = At(abd, ld, l, k);
      At(abd, ld, l, k) = At(abd, ld, m, k);
      At(abd, ld, m, k) = t;
    }
    const double t = -1.0 / At(abd, ld, m, k);
    dscal(&lm, &t, &At(abd, ld, m + 1, k), &kOne);

    // Row elimination with column indexing (ju: last column touched, 0-based).
    const int reach = upper + ipvt[k] - 1;
    ju = ju > reach ? ju : reach;
    if (ju > order - 1) ju = order - 1;
    int mm = m;
    for (int j = k + 1; j <= ju; ++j) {
      --l;
      --mm;
      const double multiplier = At(abd, ld, l, j);
      if (l != mm) {
        At(abd, ld, l, j) = At(abd, ld, mm, j);
        At(abd, ld, mm, j) = multiplier;
      }
      ddaxpy(&lm, &multiplier, &At(abd, ld, m + 1, k), &kOne, &At(abd, ld, mm + 1, j), &kOne);
    }
  }
  ipvt[order - 1] = order;
  if (At(abd, ld, m, order - 1) == 0.0) *info = order;
}

extern "C" void dgbsl(const double *abd, const int *lda, const int *n, const int *ml,
                      const int *mu, const int *ipvt, double *b, const int *job) {
  const int ld = *lda;
  const int order = *n;
  const int lower = *ml;
  const int m = lower + *mu;  // 0-based diagonal row
  if (*job == 0) {
    // L y = b.
    if (lower != 0) {
      for (int k = 0; k < order - 1; ++k) {
        const int lm = lower < order - k - 1 ? lower : order - k - 1;
        const int l = ipvt[k] - 1;
        const double t = b[l];
        if (l != k) {
          b[l] = b[k];
          b[k] = t;
        }
        ddaxpy(&lm, &t, &At(abd, ld, m + 1, k), &kOne, b + k + 1, &kOne);
      }
    }
    // U x = y.
    for (int k = order - 1; k >= 0; --k) {
      b[k] = b[k] / At(abd, ld, m, k);
      const int lm = (k < m ? k : m);
      const double t = -b[k];
      ddaxpy(&lm, &t, &At(abd, ld, m - lm, k), &kOne, b + k - lm, &kOne);
    }
    return;
  }
  // trans(U) y = b.
  for (int k = 0; k < order; ++k) {
    const int lm = (k < m ? k : m);
    const double t = ddot(&lm, &At(abd, ld, m - lm, k), &kOne, b + k - lm, &kOne);
    b[k] = (b[k] - t) / At(abd, ld, m, k);
  }
  // trans(L) x = y.
  if (lower != 0) {
    for (int k = order - 2; k >= 0; --k) {
      const int lm = lower < order - k - 1 ? lower : order - k - 1;
      b[k] = b[k] + ddot(&lm, &At(abd, ld, m + 1, k), &kOne, b + k + 1, &kOne);
      const int l = ipvt[k] - 1;
      if (l != k) {
        const double t = b[l];
        b[l] = b[k];
        b[k] = t;
      }
    }
  }
}
