// Consistent initial values with the direct linear method: a damped modified
// Newton iteration on F(t, y, y') = 0 for the algebraic unknowns and the
// derivatives of the differential ones (option 1) or for all of y (option 2),
// with the dense or banded iteration matrix of the corrector. Each Newton step
// is shortened by the constraint check and the backtracking line search; the
// matrix is formed again when an iteration converges too slowly, at most
// MXNJ times. The trial values and the constraint check serve the Krylov
// search too.
#include <algorithm>
#include <cmath>

#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_constraints.h"
#include "solvers/daskr/daskr_ic_line_search.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;

constexpr double kRlx = 0.4;               // relative-change limit of a step
constexpr double kViolationCut = 0.6;      // step norm kept after a sign violation
constexpr double kRelativeMargin = 0.9;    // margin below the relative-change limit

// The residual at the current point, counted.
void Residual(GlobalSystem *system, int *iwm, double *t, double *y, double *yprime, double *cj,
              double *delta, int *ires, double *rpar, int *ipar) {
  ++iwm[d::iwork::NRE];
  EvalRes(system, t, y, yprime, cj, delta, ires, rpar, ipar);
}

}  // namespace

extern "C" {

int dyypnw_(int *neq, double *y, double *yprime, double *cj, double *rl, double *p, int *icopt,
            int *id, double *ynew, double *ypnew) {
  const int n = *neq;
  if (*icopt == 1) {
    const double rlcj = *rl * *cj;
    for (int i = 0; i < n; ++i) {
      if (id[i] < 0) {
        ynew[i] = y[i] - *rl * p[i];
        ypnew[i] = yprime[i];
      } else {
        ynew[i] = y[i];
        ypnew[i] = yprime[i] - rlcj * p[i];
      }
    }
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    ynew[i] = y[i] - *rl * p[i];
    ypnew[i] = yprime[i];
  }
  return 0;
}

int dcnstr_(int *neq, double *y, double *ynew, int *icnstr, double *tau, double *rlx, int *iret,
            int *ivar) {
  *iret = 0;
  *ivar = 0;
  double rdymx = 0.0;
  for (int i = 0; i < *neq; ++i) {
    const int code = icnstr[i];
    if (d::LimitsRelativeChange(code)) {
      const double rdy = std::fabs((ynew[i] - y[i]) / y[i]);
      if (rdy > rdymx) {
        rdymx = rdy;
        *ivar = i + 1;
      }
    }
    if (d::ViolatesConstraint(code, ynew[i])) {
      // The first violation decides: later components are not examined.
      *tau *= kViolationCut;
      *ivar = i + 1;
      *iret = 1;
      return 0;
    }
  }
  if (rdymx >= *rlx) {
    *tau = *rlx * *tau * kRelativeMargin / rdymx;
    *iret = 1;
  }
  return 0;
}

int dlinsd_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *cj,
            double *tscale, double *p, double *pnrm, double *wt, int *lsoff, double *stptol,
            int *iret, int *ires, double *wm, int *iwm, double *fnrm, int *icopt, int *id,
            double *r, double *ynew, double *ypnew, int *icnflg, int *icnstr, double *rlx,
            double *rpar, int *ipar) {
  const d::SearchPoint point{neq, y, yprime, cj, icopt, id, ynew, ypnew};
  const d::SearchControls controls{*lsoff, iwm[d::iwork::KPRIN], *stptol, *icnflg, icnstr, *rlx};
  *ires = 0;
  *iret = d::LineSearch(point, controls, p, *pnrm, *fnrm, [&](double &fnrmp) {
    dfnrmd_(system, neq, ynew, t, ypnew, r, cj, tscale, wt, ires, &fnrmp, wm, iwm, rpar, ipar);
    ++iwm[d::iwork::NRE];
    return *ires == 0;
  });
  return 0;
}

int dnsid_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, int *icopt,
           int *id, double *wt, double *rpar, int *ipar, double *delta, double *r, double *yic,
           double *ypic, double *wm, int *iwm, double *cj, double *tscale, double *epcon,
           double *ratemx, int *maxit, double *stptol, int *icnflg, int *icnstr, int *iernew) {
  int lsoff = iwm[d::iwork::LSOFF];
  double rlx = kRlx;
  dslvd_(neq, delta, wm, iwm);
  double delnrm = ddwnrm_(neq, delta, wt, rpar, ipar);
  double fnrm = delnrm;
  if (*tscale > 0.0) fnrm *= *tscale * std::fabs(*cj);
  if (fnrm <= *epcon) return 0;  // already consistent

  double rate = 1.0;
  for (int m = 0;;) {
    ++iwm[d::iwork::NNI];
    const double oldfnm = fnrm;
    int iret = 0;
    int ires = 0;
    dlinsd_(system, neq, y, t, yprime, cj, tscale, delta, &delnrm, wt, &lsoff, stptol, &iret,
            &ires, wm, iwm, &fnrm, icopt, id, r, yic, ypic, icnflg, icnstr, &rlx, rpar, ipar);
    rate = fnrm / oldfnm;
    if (iret != 0) {
      *iernew = ires <= -2 ? -1 : 3;
      return 0;
    }
    if (fnrm <= *epcon) return 0;
    ++m;
    if (m >= *maxit) break;
    // The scaled residual at the new point is the next Newton step.
    for (int i = 0; i < *neq; ++i) delta[i] = r[i];
    delnrm = fnrm;
  }
  *iernew = rate <= *ratemx ? 1 : 2;
  return 0;
}

int ddasid_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, int *icopt,
            int *id, void *jac, void *, double *h, double *tscale, double *wt, int *,
            double *rpar, int *ipar, double *, double *delta, double *r, double *yic,
            double *ypic, double *, double *wm, int *iwm, double *cj, double *uround, double *,
            double *, double *, double *epconi, double *ratemx, double *stptol, int *,
            int *icnflg, int *icnstr, int *iernls) {
  int mxnit = iwm[d::iwork::MXNIT];
  const int mxnj = iwm[d::iwork::MXNJ];
  *iernls = 0;
  int ires = 0;
  Residual(system, iwm, t, y, yprime, cj, delta, &ires, rpar, ipar);
  for (int nj = 1; ires >= 0; ++nj) {
    int ierj = 0;
    int iernew = 0;
    ires = 0;
    ++iwm[d::iwork::NJE];
    dmatd_(system, neq, t, y, yprime, delta, cj, h, &ierj, wt, r, wm, iwm, &ires, uround, jac,
           rpar, ipar);
    if (ires < 0 || ierj != 0) break;
    dnsid_(system, t, y, yprime, neq, icopt, id, wt, rpar, ipar, delta, r, yic, ypic, wm, iwm,
           cj, tscale, epconi, ratemx, &mxnit, stptol, icnflg, icnstr, &iernew);
    if (iernew == 1 && nj < mxnj) {
      // Converging, but too slowly for this matrix: form one at the new point.
      Residual(system, iwm, t, y, yprime, cj, delta, &ires, rpar, ipar);
      continue;
    }
    *iernls = std::min(iernew, 2);
    return 0;
  }
  *iernls = ires <= -2 ? -1 : 2;
  return 0;
}

}  // extern "C"
