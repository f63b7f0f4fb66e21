// Consistent initial values with the Krylov linear method: the damped Newton
// iteration of the direct search, with each step solved by preconditioned
// GMRES and every norm taken of the preconditioned residual, so that the
// iteration matrix is never formed. The incomplete-LU preconditioner is
// rebuilt when an iteration converges too slowly, at most MXNJ times.
#include <algorithm>
#include <cmath>

#include "linalg/blas_level1.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_ic_line_search.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;
namespace blas = qor::blas;

constexpr double kRlx = 0.4;             // relative-change limit of a step
constexpr double kConvergingShare = 0.1; // norm reduction that counts as converging


}  // namespace

extern "C" {

// Puts the preconditioner solve of the residual into r and that vector's weighted norm into fnorm.
// With irin 0 the residual is first evaluated into savr; otherwise savr must already hold it. On a
// failed residual or solve it returns with fnorm unchanged.
int dfnrmk_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *savr,
            double *r, double *cj, double *tscale, double *wt, double *sqrtn, double *rsqrtn,
            int *ires, void *psol, int *irin, int *ier, double *fnorm, double *eplin,
            double *wp, int *iwp, double *pwk, double *rpar, int *ipar) {
  const int n = *neq;
  if (*irin == 0) {
    *ires = 0;
    EvalRes(system, t, y, yprime, cj, savr, ires, rpar, ipar);
    if (*ires < 0) return 0;
  }
  blas::Copy(n, savr, r);
  // The preconditioner sees the weights over sqrt(n), as inside the linear solve.
  blas::Scale(n, *rsqrtn, wt);
  *ier = 0;
  // r is both the right-hand side and the result, so the copy of the residual is overwritten by
  // the solve.
  reinterpret_cast<DaskrPreconditionerSolve>(psol)(neq, t, y, yprime, savr, pwk, cj, wt, wp,
                                                   iwp, r, eplin, ier, rpar, ipar);
  // wt is restored before the failure check, so the caller gets its weights back unscaled either
  // way.
  blas::Scale(n, *sqrtn, wt);
  if (*ier != 0) return 0;
  *fnorm = ddwnrm_(neq, r, wt, rpar, ipar);
  if (*tscale > 0.0) *fnorm *= *tscale * std::fabs(*cj);
  return 0;
}

// Each trial evaluates the residual afresh (irin 0), so after an accepted step savr and r belong
// to the new y and y'.
int dlinsk_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *savr,
            double *cj, double *tscale, double *p, double *pnrm, double *wt, double *sqrtn,
            double *rsqrtn, int *lsoff, double *stptol, int *iret, int *ires, void *psol,
            double *, int *iwm, double *, double *fnrm, int *icopt, int *id, double *wp,
            int *iwp, double *r, double *eplin, double *ynew, double *ypnew, double *pwk,
            int *icnflg, int *icnstr, double *rlx, double *rpar, int *ipar) {
  const d::SearchPoint point{neq, y, yprime, cj, icopt, id, ynew, ypnew};
  const d::SearchControls controls{*lsoff, iwm[d::iwork::KPRIN], *stptol, *icnflg, icnstr, *rlx};
  *ires = 0;
  *iret = d::LineSearch(point, controls, p, *pnrm, *fnrm, [&](double &fnrmp) {
    int irin = 0;
    int ier = 0;
    dfnrmk_(system, neq, ynew, t, ypnew, savr, r, cj, tscale, wt, sqrtn, rsqrtn, ires, psol,
            &irin, &ier, &fnrmp, eplin, wp, iwp, pwk, rpar, ipar);
    ++iwm[d::iwork::NRE];
    // The solve is counted only when the residual succeeded, since only then is it reached.
    if (*ires >= 0) ++iwm[d::iwork::NPS];
    return *ires == 0 && ier == 0;
  });
  return 0;
}

// Leaves iernew untouched on convergence. Otherwise it is 1 when converging too slowly, 2 when not
// converging, 3 when a linear solve, preconditioner or step failed, and -1 when unrecoverable.
int dnsik_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, int *icopt,
           int *id, void *psol, double *wt, double *rpar, int *ipar, double *savr,
           double *delta, double *r, double *yic, double *ypic, double *pwk, double *wm,
           int *iwm, double *cj, double *tscale, double *sqrtn, double *rsqrtn, double *eplin,
           double *epcon, double *ratemx, int *maxit, double *stptol, int *icnflg, int *icnstr,
           int *iernew) {
  const int n = *neq;
  int lsoff = iwm[d::iwork::LSOFF];
  double rlx = kRlx;
  double *wp = d::PreconditionerReal(wm, iwm);
  int *iwp = d::PreconditionerInteger(iwm);
  // delta holds the residual at y on entry; savr keeps it because dslvk_ overwrites delta with the
  // Newton step.
  blas::Copy(n, delta, savr);

  int ires = 0;
  int ier = 0;
  int irin = 1;
  double fnrm = 0.0;
  dfnrmk_(system, neq, y, t, yprime, savr, r, cj, tscale, wt, sqrtn, rsqrtn, &ires, psol, &irin,
          &ier, &fnrm, eplin, wp, iwp, pwk, rpar, ipar);
  ++iwm[d::iwork::NPS];
  if (ier != 0) {
    *iernew = 3;
    return 0;
  }
  if (fnrm <= *epcon) return 0;  // already consistent
  const double fnrm0 = fnrm;

  double rate = 1.0;
  int iersl = 0;
  int m = 0;
  for (;;) {
    ++iwm[d::iwork::NNI];
    double rhok = 0.0;
    dslvk_(system, neq, y, t, yprime, savr, delta, wt, wm, iwm, &ires, psol, &iersl, cj, eplin,
           sqrtn, rsqrtn, &rhok, rpar, ipar);
    if (ires != 0 || iersl != 0) break;
    double delnrm = ddwnrm_(neq, delta, wt, rpar, ipar);
    // A zero step cannot move the point, so the current values count as converged.
    if (delnrm == 0.0) return 0;  // nothing left to correct
    const double oldfnm = fnrm;
    int iret = 0;
    dlinsk_(system, neq, y, t, yprime, savr, cj, tscale, delta, &delnrm, wt, sqrtn, rsqrtn,
            &lsoff, stptol, &iret, &ires, psol, wm, iwm, &rhok, &fnrm, icopt, id, wp, iwp, r,
            eplin, yic, ypic, pwk, icnflg, icnstr, &rlx, rpar, ipar);
    rate = fnrm / oldfnm;
    if (iret != 0) break;
    if (fnrm <= *epcon) return 0;
    ++m;
    // Example: with fnrm0 = 1 and fnrm = 0.05 after maxit iterations, a last rate of 0.9 above
    // ratemx still gives 1, since 0.05 is below 0.1 fnrm0.
    if (m >= *maxit) {
      *iernew = (rate <= *ratemx || fnrm <= kConvergingShare * fnrm0) ? 1 : 2;
      return 0;
    }
    blas::Copy(n, savr, delta);  // the residual at the new point
  }
  // After a failed line search iersl is still 0, so the converging exception below applies only to
  // a stopped linear solve.
  if (ires <= -2 || iersl < 0) {
    *iernew = -1;
  } else {
    // A linear solve that stopped short late in an iteration that was
    // converging still counts as converging.
    *iernew = (ires == 0 && iersl == 1 && m >= 2 && rate < 1.0) ? 1 : 3;
  }
  return 0;
}

// Sets iernls to 0 on success, 1 when still converging (ddasic_ retries from the values left), 2
// to restore the saved values, and -1 when unrecoverable.
int ddasik_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, int *icopt,
            int *id, void *, void *psol, double *h, double *tscale, double *wt, int *jskip,
            double *rpar, int *ipar, double *savr, double *delta, double *r, double *yic,
            double *ypic, double *pwk, double *wm, int *iwm, double *cj, double *, double *epli,
            double *sqrtn, double *rsqrtn, double *epconi, double *ratemx, double *stptol,
            int *jflg, int *icnflg, int *icnstr, int *iernls) {
  double *wp = d::PreconditionerReal(wm, iwm);
  int *iwp = d::PreconditionerInteger(iwm);
  int mxnit = iwm[d::iwork::MXNIT];
  const int mxnj = iwm[d::iwork::MXNJ];
  *iernls = 0;
  int nj = 0;
  double eplin = *epli * *epconi;

  int ires = 0;
  ++iwm[d::iwork::NRE];
  EvalRes(system, t, y, yprime, cj, delta, &ires, rpar, ipar);
  // A failed initial residual or set-up falls through to the end, where ires of -2 or less is
  // unrecoverable.
  while (ires >= 0) {
    int ierpj = 0;
    int iernew = 0;
    ires = 0;
    // jskip 1 reuses the preconditioner already in WP and IWP for the first pass only. Without
    // jflg 1 nothing is built and no rebuild is tried.
    if (*jflg == 1 && *jskip == 0) {
      ++nj;
      ++iwm[d::iwork::NJE];
      djacilu(system, &ires, neq, t, y, yprime, wt, delta, r, h, cj, wp, iwp, &ierpj, rpar,
              ipar);
      if (ires < 0 || ierpj != 0) break;
    }
    *jskip = 0;
    dnsik_(system, t, y, yprime, neq, icopt, id, psol, wt, rpar, ipar, savr, delta, r, yic, ypic,
           pwk, wm, iwm, cj, tscale, sqrtn, rsqrtn, &eplin, epconi, ratemx, &mxnit, stptol,
           icnflg, icnstr, &iernew);
    // nj counts only built preconditioners, so a skipped first build does not use up one of MXNJ.
    // savr holds the current residual, so delta gets it back without another evaluation.
    if (iernew == 1 && nj < mxnj && *jflg == 1) {
      // Converging too slowly: a preconditioner at the current point.
      blas::Copy(*neq, savr, delta);
      continue;
    }
    *iernls = std::min(iernew, 2);
    // The minimum maps a failed solve (3) to 2, so ddasic_ restores its saved values.
    return 0;
  }
  *iernls = ires <= -2 ? -1 : 2;
  return 0;
}

}  // extern "C"
