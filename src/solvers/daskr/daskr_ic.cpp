// Driver of the DAE integrator's consistent initial values: hands the
// nonlinear problem to the linear method's search routine with an artificial
// step h, and after a recoverable failure tries again with h cut by ten, up
// to MXNH step sizes, from the values the search left or from the saved ones
// as the search asks. Option 2 (y from a given y') gets a single attempt.
#include "linalg/blas_level1.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;

constexpr double kStepCut = 0.1;          // h of the next attempt
constexpr double kRateLimit = 0.8;        // largest convergence rate that counts as converging

// Search results.
constexpr int kConverged = 0;
constexpr int kKeepValues = 1;            // retry from the values left
constexpr int kUnrecoverable = -1;

}  // namespace

extern "C" int ddasic_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq,
                       int *icopt, int *id, void *jac, void *psol, double *h, double *tscale,
                       double *wt, int *nic, int *idid, double *rpar, int *ipar, double *phi,
                       double *savr, double *delta, double *e, double *yic, double *ypic,
                       double *pwk, double *wm, int *iwm, double *uround, double *epli,
                       double *sqrtn, double *rsqrtn, double *epconi, double *stptol, int *jflg,
                       int *icnflg, int *icnstr, DaskrInitialSearch nlsic) {
  const int n = *neq;
  const int mxnh = iwm[d::iwork::MXNH];
  double ratemx = kRateLimit;
  *idid = 1;
  // The second pass may reuse the preconditioner the first one left.
  int jskip = *nic == 2 ? 1 : 0;
  double *ysave = phi;
  double *ypsave = phi + n;
  qor::blas::Copy(n, y, ysave);
  qor::blas::Copy(n, yprime, ypsave);
  double cj = *icopt == 2 ? 0.0 : 1.0 / *h;

  for (int nh = 1;; ++nh) {
    int iernls = kConverged;
    nlsic(system, t, y, yprime, neq, icopt, id, jac, psol, h, tscale, wt, &jskip, rpar, ipar,
          savr, delta, e, yic, ypic, pwk, wm, iwm, &cj, uround, epli, sqrtn, rsqrtn, epconi,
          &ratemx, stptol, jflg, icnflg, icnstr, &iernls);
    if (iernls == kConverged) return 0;
    ++iwm[d::iwork::NCFN];
    jskip = 0;
    if (iernls == kUnrecoverable || *icopt == 2 || nh >= mxnh) {
      // y and y' stay as the last attempt left them.
      *idid = -12;
      return 0;
    }
    *h *= kStepCut;
    cj = 1.0 / *h;
    if (iernls != kKeepValues) {
      qor::blas::Copy(n, ysave, y);
      qor::blas::Copy(n, ypsave, yprime);
    }
  }
}
