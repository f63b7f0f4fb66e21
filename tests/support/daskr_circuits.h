// Test circuits for the whole-run DAE integrator's discontinuity protocol:
// y' = 1 from y(0) = 0 (so y = t exactly for every BDF order), with one
// submodel that speaks only in checking evaluations, the way the circuit's
// submodels do:
//   Crossing     reports a crossing (disloc_) once y passes the threshold
//   TimeEvent    declares a time event at the threshold (distim_) once the
//                evaluation time has reached it
//   RestartNow   answers 4 (restart now) once y passes the threshold
//   Always       reports a crossing in every checking evaluation
// Every checking evaluation is logged with its time.
#ifndef QOR_TEST_DASKR_CIRCUITS_H
#define QOR_TEST_DASKR_CIRCUITS_H

#include <vector>

#include "problems/dae_problems.h"
#include "problems/explicit_problems.h"
#include "runtime/discontinuities/discontinuity.h"

namespace qortest {

struct Ramp {
  enum class Mode { Crossing, TimeEvent, RestartNow, Always };
  struct State {
    Mode mode = Mode::Crossing;
    double threshold = 0.37;
    std::vector<double> checks;  // times of the checking evaluations
  };
  static State &S() {
    static State state;
    return state;
  }
  static void Residual(GlobalSystem *, double t, double *y, double *yp, double *delta,
                       int *ires) {
    ++problems::Evaluations();
    SetTimeAtThisStep(t);  // as the circuit's residual does for every evaluation
    delta[0] = yp[0] - 1.0;
    if (*ires != QOR_DISCON_CHECKING) return;
    State &s = S();
    s.checks.push_back(t);
    const bool passed = y[0] > s.threshold;
    explicit_problems::detail::AsSubmodel("ramp_", t, ires, [&] {
      if (s.mode == Mode::Crossing || s.mode == Mode::Always) {
        const int condition = (s.mode == Mode::Always || passed) ? 1 : 0;
        disloc_(&condition);
      } else if (s.mode == Mode::TimeEvent && t >= s.threshold) {
        distim_(&s.threshold);
      }
    });
    if (s.mode == Mode::RestartNow && passed) *ires = QOR_DISCON_RESTART;
  }
  static problems::Problem Make(Mode mode, double threshold) {
    S() = State{mode, threshold, {}};
    return {1, &Residual, {0.0}, {1.0}, {0}};
  }
};

}  // namespace qortest
#endif
