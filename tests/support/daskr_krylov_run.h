// A whole-run DAE integrator run on the Krylov path, set up the way the
// whole-run driver does it: INFO(12) = INFO(13) = INFO(15) = INFO(16) = 1 with
// the ID vector, MAXL = KMP = NEQ, NRMAX 5, EPLI 0.05, and the incomplete-LU
// preconditioner's parameter block at the driver's defaults with its work
// lengths by the preconditioner's own formulas.
//
//   qortest::KrylovRun run(problem);     // defaults; edit ipar/rpar, then
//   run.SizePreconditioner();            // LENWP, LENIWP, LRW, LIW again
#ifndef QOR_TEST_DASKR_KRYLOV_RUN_H
#define QOR_TEST_DASKR_KRYLOV_RUN_H

#include "daskr_run.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace qortest {

// IPAR(1..11) and RPAR(1..2) as the driver fills them for n unknowns.
inline void DriverPreconditionerDefaults(int n, int *ipar, double *rpar) {
  const int defaults[] = {n - 1, n - 1, n, n, 2, n - 1, 1, 1, 1, 0, 1};
  for (int i = 0; i < 11; ++i) ipar[i] = defaults[i];
  rpar[0] = 0.005;  // tolilut
  rpar[1] = 0.05;   // permtol
}

class KrylovRun : public DaskrRun {
 public:
  explicit KrylovRun(const problems::Problem &p) : DaskrRun(p), algebraic_(p.algebraic) {
    namespace d = qor::daskr;
    info[d::info::kKrylov] = 1;
    info[d::info::kKrylovParameters] = 1;
    info[d::info::kJacobianFlag] = 1;
    info[d::info::kExcludeAlgebraic] = 1;
    psol = reinterpret_cast<void *>(&dpsolilu);
    DriverPreconditionerDefaults(n, ipar.data(), rpar.data());
    SizePreconditioner();
  }

  // The preconditioner's minimum work lengths for the current block, then
  // every length that depends on them.
  void SizePreconditioner() {
    namespace d = qor::daskr;
    // Ample WP and no IWP: the check stops at IWP, both minima stored.
    int lwp = 1 << 30, liwp = 0, ierr = 0, lwpMin = 0, liwpMin = 0;
    dspsetup(&n, &lwp, &liwp, rpar.data(), ipar.data(), &ierr, &lwpMin, &liwpMin);
    iwork.assign(static_cast<size_t>(d::iwork::kFixedLength), 0);
    iwork[d::iwork::MAXL] = n;
    iwork[d::iwork::KMP] = n;
    iwork[d::iwork::NRMAX] = 5;
    iwork[d::iwork::LENWP] = lwpMin;
    iwork[d::iwork::LENIWP] = liwpMin;
    Size();
    rwork[d::rwork::EPLI] = 0.05;
    for (int k = 0; k < n; ++k) iwork[d::iwork::kFixedLength + k] = algebraic_[k] ? -1 : 1;
  }

  int Stat(int position) const { return iwork[position]; }

 private:
  std::vector<int> algebraic_;
};

}  // namespace qortest
#endif
