// Samples inside a step of the explicit-model integrator: what is due before
// the sample time (linear analyses, print records) is served from the
// history polynomial, the model is evaluated exactly at the sample time, and
// the end of the step is checked again so that the submodels declare their
// next sample. The step itself is not changed.
#include <cstdio>

#include "runtime/discontinuity.h"
#include "runtime/messages.h"
#include "solvers/jacobian_files.h"
#include "solvers/la_request.h"
#include "solvers/lsoda.h"
#include "solvers/lsoda_state.h"

namespace {

constexpr int kLocked = 1;
constexpr int kChecking = 2;
constexpr int kTimeEvent = 6;
// Print times within this relative distance below the sample belong to the
// caller, as the sample time itself does.
constexpr double kBelow = 0.999999999999;

// Discontinuities found after a sample, warned about once per process.
int &CountOverdisc() {
  static int count = 0;
  return count;
}

void Interpolate(int *neq, double t, double *yh, double *yint) {
  int iflag = 0;
  intdy(neq, &t, &qor::lsoda::Lsoda().int_zero, yh, yint, &iflag);
}

}  // namespace

extern "C" void TakeSample(GlobalSystem *sys, int *neq, double *yh, double *yint, double tcur,
                           double *ydot, double *tprint, double dtprint, double tlimit) {
  do {
    set_is_sample_time();
    const double ts = get_sample_time();
    if (ThereIsLA() != 0) {
      for (double tla = CheckForLATime(ts); tla <= ts; tla = CheckForLATime(ts)) {
        Interpolate(neq, tla, yh, yint);
        LDoLinearAnalysis(sys, *neq, tla, yint);
      }
    }
    while (*tprint < kBelow * ts) {
      Interpolate(neq, *tprint, yh, yint);
      int flag = kLocked;
      sys->slots.output(sys, *tprint, yint, ydot, &flag);
      const double next = *tprint + dtprint;
      if (next > tlimit) break;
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
    if (flag != kChecking && !eventAtStepEnd && ++CountOverdisc() == 1) {
      qorfprintf(stderr, "Be careful!\n");
      qorfprintf(stderr, "A discontinuity has been registered too late.\n");
      qorfprintf(stderr, "No discontinuities were registered in the step\n");
      qorfprintf(stderr, "but one was registered after a sample was taken\n");
      qorfprintf(stderr, "at time %g\n", ts);
      qorfprintf(stderr, "This message will only be printed once.\n");
    }
    if (is_sample_in_step(ts, tcur) == 0) return;
  } while (true);
}
