// Steps of the LINPACK-style reciprocal condition estimate that read the
// factors only element by element, shared by the dense and the
// column-compressed factorisations so that both give the same estimate.
#ifndef QOR_LINALG_CONDITION_ESTIMATE_H
#define QOR_LINALG_CONDITION_ESTIMATE_H

#include <cmath>

#include "linalg/linpack.h"

namespace qor::linpack {

// z := z / sum|z|, the rescaling the estimate applies between its triangular
// solves; returns the factor used.
inline double ScaleToUnitNorm(int n, double *z) {
  const int one = 1;
  const double s = 1.0 / dasum(n, z);
  dscal(&n, &s, z, &one);
  return s;
}

// The estimate's first solve, trans(U) w = e, with the signs of e chosen so
// that w grows (z is rescaled on the way to avoid overflow); z (n entries)
// ends holding w. upper(k, j) is the element of U in row k, column j >= k.
template <class Upper>
void SolveTransposedUpperGrowing(int n, double *z, Upper upper) {
  const int one = 1;
  double ek = 1.0;
  for (int j = 0; j < n; ++j) z[j] = 0.0;
  for (int k = 0; k < n; ++k) {
    const double ukk = upper(k, k);
    if (z[k] != 0.0) ek = std::copysign(ek, -z[k]);
    if (std::fabs(ek - z[k]) > std::fabs(ukk)) {
      const double s = std::fabs(ukk) / std::fabs(ek - z[k]);
      dscal(&n, &s, z, &one);
      ek = s * ek;
    }
    double wk = ek - z[k];
    double wkm = -ek - z[k];
    double s = std::fabs(wk);
    double sm = std::fabs(wkm);
    if (ukk != 0.0) {
      wk = wk / ukk;
      wkm = wkm / ukk;
    } else {
      wk = 1.0;
      wkm = 1.0;
    }
    if (k + 1 < n) {
      for (int j = k + 1; j < n; ++j) {
        const double ukj = upper(k, j);
        sm = sm + std::fabs(z[j] + wkm * ukj);
        z[j] = z[j] + wk * ukj;
        s = s + std::fabs(z[j]);
      }
      if (s < sm) {
        const double t = wkm - wk;
        wk = wkm;
        for (int j = k + 1; j < n; ++j) z[j] = z[j] + t * upper(k, j);
      }
    }
    z[k] = wk;
  }
}

// The estimate's second solve, trans(L) y = w, in place (z is rescaled on the
// way to avoid overflow). dotBelow(k) is the sum of L(i, k) z[i] over the rows
// i below k; pivot(k) the 0-based row the factorisation exchanged with row k.
template <class DotBelow, class Pivot>
void SolveTransposedLower(int n, double *z, DotBelow dotBelow, Pivot pivot) {
  const int one = 1;
  for (int k = n - 1; k >= 0; --k) {
    if (k < n - 1) z[k] = z[k] + dotBelow(k);
    if (std::fabs(z[k]) > 1.0) {
      const double s = 1.0 / std::fabs(z[k]);
      dscal(&n, &s, z, &one);
    }
    const int l = pivot(k);
    const double t = z[l];
    z[l] = z[k];
    z[k] = t;
  }
}

// The third solve, L v = y, in place; axpyBelow(k, t) adds t L(i, k) to z[i]
// for the rows i below k. Returns the product of the rescalings applied.
template <class AxpyBelow, class Pivot>
double SolveLower(int n, double *z, AxpyBelow axpyBelow, Pivot pivot) {
  const int one = 1;
  double ynorm = 1.0;
  for (int k = 0; k < n; ++k) {
    const int l = pivot(k);
    const double t = z[l];
    z[l] = z[k];
    z[k] = t;
    if (k < n - 1) axpyBelow(k, t);
    if (std::fabs(z[k]) > 1.0) {
      const double s = 1.0 / std::fabs(z[k]);
      dscal(&n, &s, z, &one);
      ynorm = s * ynorm;
    }
  }
  return ynorm;
}

// The last solve, U z = v, in place; diagonal(k) is U(k, k) and axpyAbove(k, t)
// adds t U(i, k) to z[i] for the rows i above k. Returns ynorm times the
// rescalings applied.
template <class Diagonal, class AxpyAbove>
double SolveUpper(int n, double *z, double ynorm, Diagonal diagonal, AxpyAbove axpyAbove) {
  const int one = 1;
  for (int k = n - 1; k >= 0; --k) {
    const double ukk = diagonal(k);
    if (std::fabs(z[k]) > std::fabs(ukk)) {
      const double s = std::fabs(ukk) / std::fabs(z[k]);
      dscal(&n, &s, z, &one);
      ynorm = s * ynorm;
    }
    if (ukk != 0.0) z[k] = z[k] / ukk;
    if (ukk == 0.0) z[k] = 1.0;
    axpyAbove(k, -z[k]);
  }
  return ynorm;
}

}  // namespace qor::linpack

#endif
