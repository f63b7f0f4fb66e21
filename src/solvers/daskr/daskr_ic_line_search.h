// The backtracking line search that both initial-condition searches of the
// DAE integrator take along each Newton step. Only the norm of a trial point
// differs between them (the direct method solves with its factors, the
// Krylov method applies the preconditioner), so that is handed in.
#ifndef QOR_SOLVERS_DASKR_IC_LINE_SEARCH_H
#define QOR_SOLVERS_DASKR_IC_LINE_SEARCH_H

#include <functional>

namespace qor::daskr {

// The point the search starts from and where it forms its trial values.
struct SearchPoint {
  int *neq;
  double *y;
  double *yprime;
  double *cj;
  int *icopt;
  int *id;
  double *ynew;  // trial values, taken over on acceptance
  double *ypnew;
};

// How the search runs: the caller's controls and constraints.
struct SearchControls {
  int lsoff;    // 1: the full step is taken
  int kprin;    // print level of the search
  double stptol;
  int icnflg;   // constraints imposed
  int *icnstr;
  double rlx;   // relative-change limit of codes 2 and -2
};

// Evaluates the norm at (ynew, ypnew) into fnrmp; false when the residual or
// the preconditioner failed there.
using TrialNorm = std::function<bool(double &fnrmp)>;

// One line search along p (norm pnrm, both shortened in place by constraint
// cuts) from a point of norm fnrm. Returns iret: 0 accepted (y, yprime and
// fnrm describe the new point), 1 no acceptable step, 2 a failed trial.
int LineSearch(const SearchPoint &point, const SearchControls &controls, double *p,
               double &pnrm, double &fnrm, const TrialNorm &trial);

}  // namespace qor::daskr

#endif
