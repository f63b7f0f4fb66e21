// The non-negativity projection both corrector drivers of the DAE integrator
// apply to a converged solution when the caller asked for non-negative
// unknowns.
#ifndef QOR_SOLVERS_DASKR_NONNEGATIVE_H
#define QOR_SOLVERS_DASKR_NONNEGATIVE_H

#include <algorithm>

#include "solvers/daskr/daskr.h"

namespace qor::daskr {

// Projects the negative parts of y back through the correction e, when the
// projection is small enough to count as a correction at all (its weighted
// norm at most epcon); delta is scratch. False: too large, the corrector
// counts as failed.
inline bool ProjectNonNegative(int *neq, const double *y, double *delta, double *e, double *wt,
                               double *rpar, int *ipar, double epcon) {
  const int n = *neq;
  for (int i = 0; i < n; ++i) delta[i] = std::min(y[i], 0.0);
  if (ddwnrm_(neq, delta, wt, rpar, ipar) > epcon) return false;
  for (int i = 0; i < n; ++i) e[i] -= delta[i];
  return true;
}

}  // namespace qor::daskr

#endif
