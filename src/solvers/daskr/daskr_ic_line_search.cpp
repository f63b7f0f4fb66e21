// The initial-condition line search: constraint cuts first, then halving of
// the step length until the half-squared norm f = fnrm^2 / 2 has decreased
// sufficiently (Armijo's test with alpha = 1e-4 on the slope -2 f of the
// scaled Newton step), with print-outs of its progress by print level.
#include "solvers/daskr/daskr_ic_line_search.h"

#include <cstdio>

#include "runtime/messages.h"
#include "linalg/blas_level1.h"
#include "solvers/daskr/daskr.h"

namespace qor::daskr {
namespace {

constexpr double kAlpha = 1.0e-4;  // sufficient-decrease factor

void Header() { qorfprintf(stderr, "\n\nIn Linesearch algorithm for IC calculation\n\n"); }

void Trial(const SearchPoint &s, double rl, double *p) {
  dyypnw_(s.neq, s.y, s.yprime, s.cj, &rl, p, s.icopt, s.id, s.ynew, s.ypnew);
}

// Shortens p until the trial of the full step respects the constraints;
// ratio accumulates the cuts. False when the step became too short.
bool CutToConstraints(const SearchPoint &s, const SearchControls &c, double *p, double &pnrm,
                      double &ratio) {
  double tau = pnrm;
  for (;;) {
    Trial(s, 1.0, p);
    int iret = 0;
    int ivar = 0;
    double rlx = c.rlx;
    dcnstr_(s.neq, s.y, s.ynew, c.icnstr, &tau, &rlx, &iret, &ivar);
    if (iret != 1) return true;
    const double ratio1 = tau / pnrm;
    ratio *= ratio1;
    qor::blas::Scale(*s.neq, ratio1, p);
    pnrm = tau;
    if (c.kprin >= 2) {
      qorfprintf(stderr,
                 "\n\nConstraint violation In Linesearch algorithm for IC calculation\n\n");
      qorfprintf(stderr, "PNRM= %g, Index=%d.\n\n", pnrm, ivar);
    }
    if (pnrm <= c.stptol) return false;
  }
}

}  // namespace

int LineSearch(const SearchPoint &s, const SearchControls &c, double *p, double &pnrm,
               double &fnrm, const TrialNorm &trial) {
  const double f1nrm = fnrm * fnrm / 2.0;
  double ratio = 1.0;
  if (c.kprin >= 2) {
    Header();
    qorfprintf(stderr, "PNRM= %g.\n\n", pnrm);
  }
  if (c.icnflg != 0 && !CutToConstraints(s, c, p, pnrm, ratio)) return 1;

  const double slpi = -2.0 * f1nrm * ratio;
  const double rlmin = c.stptol / pnrm;
  if (c.lsoff == 0 && c.kprin >= 2) {
    Header();
    qorfprintf(stderr, "Min. Lambda= %g.\n\n", rlmin);
  }
  double fnrmp = 0.0;
  for (double rl = 1.0;; rl /= 2.0) {
    Trial(s, rl, p);
    if (!trial(fnrmp)) return 2;
    if (c.lsoff == 1) break;
    const double f1nrmp = fnrmp * fnrmp / 2.0;
    if (c.kprin >= 2) {
      Header();
      qorfprintf(stderr, "Lambda= %g.\n\n", rl);
      Header();
      qorfprintf(stderr, "||F1||= %g,\t ||F1new||=%g.\n\n", f1nrm, f1nrmp);
    }
    if (f1nrmp <= f1nrm + kAlpha * slpi * rl) break;
    if (rl < rlmin) return 1;
  }
  qor::blas::Copy(*s.neq, s.ynew, s.y);
  qor::blas::Copy(*s.neq, s.ypnew, s.yprime);
  fnrm = fnrmp;
  if (c.kprin >= 1) {
    qorfprintf(stderr, "\n\nLeaving Linesearch algorithm \n\n");
    qorfprintf(stderr, "with FNRM=%g.\n\n", fnrm);
  }
  return 0;
}

}  // namespace qor::daskr
