// A state crossing for the discontinuity protocol of whole runs:
//
//   Relay   x1' = 1, x2' = r, 0 = z - r, from x = (0, 0), z = 0, where the
//           relay r switches from 0 to 1 when x1 passes Switch() (0.37
//           unless a test sets another time). A checking
//           evaluation that finds x1 past the switch with the relay still
//           off reports a crossing to locate (and logs a discontinuity
//           message); the next free evaluation switches it. So x1 = t,
//           x2 = z = 0 before the switch and x2 = t - Switch(), z = 1 after.
//
// The relay is also copied into variable 0, as a generated circuit keeps a
// submodel's output, so a consistent restart sees the model changed.
#ifndef QOR_TEST_PROBLEMS_RELAY_PROBLEM_H
#define QOR_TEST_PROBLEMS_RELAY_PROBLEM_H

#include <vector>

#include "dae_problems.h"
#include "runtime/discontinuities/discontinuity.h"

namespace qortest::problems {

struct Relay {
  static constexpr double kSwitch = 0.37;
  static double &Switch() {
    static double t = kSwitch;
    return t;
  }
  static constexpr char kMessage[] = "relay_ instance 1 switched on";

  static int &State() {
    static int on = 0;
    return on;
  }
  static void Residual(GlobalSystem *system, double, double *y, double *yp, double *delta,
                       int *ires) {
    ++Evaluations();
    const bool past = y[0] > Switch();
    if (*ires == QOR_DISCON_FREE) State() = past ? 1 : 0;
    if (*ires == QOR_DISCON_CHECKING && past != (State() == 1)) {
      FlushMessage(kMessage);
      *ires = QOR_DISCON_LOCATE;
    }
    const double r = State();
    system->variables[0] = r;
    system->firstCall = 0;
    delta[0] = yp[0] - 1.0;
    delta[1] = yp[1] - r;
    delta[2] = y[2] - r;
  }
  static Problem Make() {
    State() = 0;
    return {3, &Residual, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0, 0, 1}};
  }
  static std::vector<double> Exact(double t) {
    return t <= Switch() ? std::vector<double>{t, 0.0, 0.0}
                         : std::vector<double>{t, t - Switch(), 1.0};
  }
};

}  // namespace qortest::problems
#endif
