// What happens inside an accepted BDF step besides the step itself: serving
// the samples and linear analyses that fell due in it, and, when its checking
// evaluation reported a discontinuity, locating it in time so that the caller
// gets the solution on both sides and can restart from the right one.
#include <limits>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/state_writeback.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/bdf_integrator.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/init_state.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/sample_in_step.h"

namespace qor {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

void InterpolateAt(const AcceptedStep &step, double t, double *y, double *yp) {
  double x = step.x;
  int n = step.n;
  int kold = step.kold;
  ddatrp(&x, &t, y, yp, &n, &kold, step.phi, step.psi);
}

int Evaluate(const AcceptedStep &step, double t, double *y, double *yp, int flag) {
  step.system->slots.residual(step.system, t, y, yp, step.delta, &flag);
  return flag;
}

// Results of a checking evaluation that mean "something happens inside the
// interval": a crossing, a time event or a smooth time event.
bool NeedsLocating(int code) {
  return code == QOR_DISCON_LOCATE || code == QOR_DISCON_TIME_EVENT ||
         code == QOR_DISCON_SMOOTH_EVENT;
}

// Bisection in time between l and r until they are neighbouring doubles or an
// evaluation asks for an immediate restart. The point lies just right of the
// middle, so the two ends never tie.
void Bisect(const AcceptedStep &step, double &l, double &r) {
  for (;;) {
    const double mid = l + (r - l) / 1.99999;
    if (mid <= l || mid >= r) return;
    InterpolateAt(step, mid, step.y, step.yp);
    const int code = Evaluate(step, mid, step.y, step.yp, QOR_DISCON_CHECKING);
    if (code == QOR_DISCON_CHECKING) {
      l = mid;
      // Nothing happens up to mid: the message logged for it is taken back.
      CorrectMessageCount();
    } else {
      r = mid;
      if (code == QOR_DISCON_RESTART) return;
    }
  }
}

}  // namespace

bool ServeDueInStep(const AcceptedStep &step, double limit, double *yw, double *ypw) {
  bool moved = false;
  if (is_sample_in_step(step.xold, limit)) {
    DTakeSample(step.system, step.x, limit, step.n, step.kold, yw, ypw, step.delta, step.phi,
                step.psi, step.tout);
  }
  if (ThereIsLA()) {
    LACheckLoop(step.system, step.x, limit, step.y, step.yp, step.n, step.kold, step.phi,
                step.psi);
    moved = true;
  }
  if (ALA_IsActive() && ALA_IsSamplingLinearization(step.x)) {
    double previous = -kInfinity;
    for (;;) {
      const double tla = ALA_GetNextLATime();
      // A sampling time that does not advance would never end the loop.
      if (!(tla < limit) || tla > ALA_GetFinalTime() || !(tla > previous)) break;
      previous = tla;
      InterpolateAt(step, tla, step.y, step.yp);
      ALA_TriggerALinearAnalysis(1, step.system, step.n, tla, step.y, step.yp);
      ALA_SetNextLATime();
      moved = true;
    }
  }
  return moved;
}

double RestartAtDiscontinuity(const AcceptedStep &step, int code, double *tleft, double *yleft,
                              double *ypleft) {
  if (InitState().MINDISHAN != 0) {
    // Let the submodels choose their branches at the start of the step first.
    InterpolateAt(step, step.xold, step.y, step.yp);
    Evaluate(step, step.xold, step.y, step.yp, QOR_DISCON_FREE);
  }

  double l = step.xold;
  double r = step.x;
  bool bisect = false;
  if (code == QOR_DISCON_TIME_EVENT) {
    // The event time is known: look just below it whether anything happens
    // earlier. The neighbours are those of the event time itself, whatever the
    // sign of the times.
    const double td = GetTimeDiscon();
    InterpolateAt(step, td, step.y, step.yp);
    const double below = nextnum(td, -kInfinity);
    SetTimeAtThisStep(below);
    const int earlier = Evaluate(step, below, step.y, step.yp, QOR_DISCON_CHECKING);
    if (earlier == QOR_DISCON_RESTART) {
      l = r = step.x;
    } else if (NeedsLocating(earlier)) {
      bisect = true;
    } else {
      l = td;
      r = nextnum(td, kInfinity);
    }
  } else if (code == QOR_DISCON_RESTART) {
    l = r = step.x;
  } else {
    bisect = true;
  }
  if (bisect) Bisect(step, l, r);

  *tleft = l;
  InterpolateAt(step, l, yleft, ypleft);
  // y, y' serve as work here; they are set at r below. The sample service
  // uses the left-state vectors as work, so they are set at l again after it.
  ServeDueInStep(step, l, yleft, ypleft);
  InterpolateAt(step, l, yleft, ypleft);

  InterpolateAt(step, r, step.y, step.yp);
  if (ALA_IsActive()) ALA_ClearJob_After_Time(r);
  return r;
}

}  // namespace qor
