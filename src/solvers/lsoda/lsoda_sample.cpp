// Samples inside a step of the explicit-model integrator: what is due before
// the sample time (linear analyses, print records) is served from the
// history polynomial, the model is evaluated exactly at the sample time, and
// the end of the step is checked again so that the submodels declare their
// next sample. The step itself is not changed.
#include "runtime/discontinuities/discontinuity.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"
#include "solvers/sample_in_step.h"

namespace {

constexpr int kLocked = 1;
constexpr int kChecking = 2;
constexpr int kTimeEvent = 6;
// Print times within this relative distance below the sample belong to the
// caller, as the sample time itself does.
constexpr double kBelow = 0.999999999999;

void Interpolate(int *neq, double t, double *yh, double *yint) {
  int iflag = 0;
  intdy(neq, &t, &qor::lsoda::Lsoda().int_zero, yh, yint, &iflag);
}

}  // namespace

extern "C" void TakeSample(GlobalSystem *sys, int *neq, double *yh, double *yint, double tcur,
                           double *ydot, double *tprint, double dtprint, double tlimit) {
  qor::lsoda::State &state = qor::lsoda::Lsoda();
  do {
    set_is_sample_time();
    const double ts = get_sample_time();
    if (ThereIsLA() != 0) {
      for (double tla = CheckForLATime(ts); tla <= ts; tla = CheckForLATime(ts)) {
        Interpolate(neq, tla, yh, yint);
        LDoLinearAnalysis(sys, *neq, tla, yint);
      }
    }
    while (*tprint < kBelow * ts && *tprint != state.printedTout && *tprint != state.hostTime) {
      Interpolate(neq, *tprint, yh, yint);
      int flag = kLocked;
      sys->slots.output(sys, *tprint, yint, ydot, &flag);
      const double next = *tprint + dtprint;
      if (next > tlimit) {
        // tprint keeps the time just written: mark it as written.
        state.printedTout = *tprint;
        break;
      }
      *tprint = next;
    }

    Interpolate(neq, ts, yh, yint);
    int flag = kLocked;
    qor::lsoda::evalfunc(sys, ydot, yint, ts, &flag);
    clear_is_sample_time();

    Interpolate(neq, tcur, yh, yint);
    flag = kChecking;
    qor::lsoda::evalfunc(sys, ydot, yint, tcur, &flag);
    const bool eventAtStepEnd = flag == kTimeEvent && GetTimeDiscon() == tcur;
    if (flag != kChecking && !eventAtStepEnd) qor::WarnLateDiscontinuity(&state.count_overdisc, ts);
    if (is_sample_in_step(ts, tcur) == 0) return;
  } while (true);
}
