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

}  // namespace qor::linpack

#endif
