// The two bridges through which every routine of the whole-run DAE integrator
// evaluates the model: the global system's residual slot, with the
// evaluation's discontinuity flag word.
#include "runtime/discontinuities/discontinuity.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

extern "C" int EvalRes(GlobalSystem *sys, double *t, double *y, double *yprime, double *,
                       double *delta, int *ires, double *, int *ipar) {
  // The caller sets IPAR(20) (1 locked, 2 checking) and reads back what the
  // model leaves there (3 crossing, 4 restart now, 6 time event).
  sys->slots.residual(sys, *t, y, yprime, delta, &ipar[qor::daskr::ipar::kDiscontinuityFlag]);
  *ires = 0;
  return 0;
}

extern "C" int JEvalRes(GlobalSystem *sys, double *t, double *y, double *yprime, double *,
                        double *delta, int *ires, double *, int *) {
  // Difference columns are always locked evaluations. The model writes its
  // merged flag back into the word, so a word kept between calls would hand
  // a flag one column raised to every later column; a fresh word does not.
  int locked = QOR_DISCON_LOCKED;
  sys->slots.residual(sys, *t, y, yprime, delta, &locked);
  *ires = 0;
  return 0;
}
