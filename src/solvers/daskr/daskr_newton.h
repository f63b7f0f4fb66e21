// The modified Newton iteration on the corrector equation that both linear
// methods of the DAE integrator run: the direct one solves each linear
// system with the factored iteration matrix, the Krylov one with
// preconditioned GMRES. Everything else (scaling, update of y, y' and the
// accumulated correction, the convergence-rate test) is this one loop, and
// so is the retry with a fresh matrix around it.
#ifndef QOR_SOLVERS_DASKR_NEWTON_H
#define QOR_SOLVERS_DASKR_NEWTON_H

#include <algorithm>

#include "linalg/scalar_functions.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace qor::daskr {

// A rate at or above which the iteration counts as diverging.
inline constexpr double kNewtonMaxRate = 0.9;

// Iterates from the residual in delta until the weighted norm of the
// correction, scaled by the rate estimate s, falls to epcon (or the first
// correction is below tolnew). solve(delta) replaces delta by the Newton
// correction and answers false when the linear solve failed; residual(ires)
// evaluates the corrector residual at the new y, y' into delta. With muldel
// set each residual is first scaled by confac. True: converged. False: the
// solve failed, a correction was not a number, the rate was too large, maxit
// iterations passed, or the residual failed (ires < 0).
template <class Solve, class Residual>
bool NewtonCorrector(int *neq, double *y, double *yprime, double *delta, double *e,
                     double *wt, double *rpar, int *ipar, int *iwm, const double *cj, double *s,
                     double confac, double tolnew, double epcon, int muldel, int maxit,
                     const int *ires, Solve solve, Residual residual) {
  const int n = *neq;
  std::fill(e, e + n, 0.0);
  double oldnrm = 0.0;
  for (int m = 0;;) {
    ++iwm[iwork::NNI];
    if (muldel == 1) {
      for (int i = 0; i < n; ++i) delta[i] *= confac;
    }
    if (!solve(delta)) return false;
    // A correction that is not a number would spread into y, y' and e.
    if (ContainsBadNum(n, delta) != 0 || BadNum(*cj) != 0) return false;
    for (int i = 0; i < n; ++i) {
      y[i] -= delta[i];
      e[i] -= delta[i];
      yprime[i] -= *cj * delta[i];
    }
    const double delnrm = ddwnrm_(neq, delta, wt, rpar, ipar);
    if (m == 0) {
      oldnrm = delnrm;
      if (delnrm <= tolnew) return true;
    } else {
      double ratio = delnrm / oldnrm;
      double exponent = 1.0 / m;
      const double rate = qor_pow_dd(&ratio, &exponent);
      if (rate > kNewtonMaxRate) return false;
      *s = rate / (1.0 - rate);
    }
    if (*s * delnrm <= epcon) return true;
    ++m;
    if (m >= maxit) return false;
    residual();
    if (*ires < 0) return false;
  }
}

// One corrector solve as both nonlinear drivers make it. start() resets the
// attempt's error words, predicts and evaluates the residual at the predicted
// point (false: the residual failed). With a stale matrix (*jcalc == -1)
// form() forms a fresh iteration matrix or preconditioner (false: forming
// failed) and the rate estimate starts again. correct() runs the Newton
// iteration and answers its error word. A failure with an old matrix is
// retried once with a fresh one. True: the solve failed.
template <class Start, class Form, class Correct>
bool CorrectWithFreshMatrixRetry(int *jcalc, int *iwm, const double *cj, double *cjold,
                                 double *s, Start start, Form form, Correct correct) {
  for (;;) {
    if (!start()) return true;
    if (*jcalc == -1) {
      ++iwm[iwork::NJE];
      *jcalc = 0;
      const bool formed = form();
      *cjold = *cj;
      *s = 100.0;
      if (!formed) return true;
    }
    const int iernew = correct();
    if (iernew > 0 && *jcalc != 0) {
      *jcalc = -1;  // the matrix was an old one: form a new one and try again
      continue;
    }
    return iernew != 0;
  }
}

}  // namespace qor::daskr

#endif
