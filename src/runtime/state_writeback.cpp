// Adjacent doubles and the negligible-change test of the state write-back.
#include "runtime/state_writeback.h"

#include <cmath>
#include <limits>

namespace {

// Process-wide marks of the state write-back. The integrator switches forcing
// and clears the change mark explicitly; a new run does not reset them.
struct StateChangeMarks {
  int forceChanges = 0;
  int statesChanged = 0;
};

StateChangeMarks &Marks() {
  static StateChangeMarks marks;
  return marks;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

namespace qor {
void ResetStateChangeMarks() { Marks() = StateChangeMarks{}; }
}  // namespace qor

extern "C" {

double nextnum(double x, double y) {
  if (std::isnan(x) || std::isinf(x)) return x;
  if (x == 0) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    return y >= 0 ? tiny : -tiny;
  }
  // Magnitude up for x > 0 when y >= x, for x < 0 when y < x; otherwise
  // towards zero (so y == x steps away from zero only for a positive x).
  const bool up = x > 0 ? y >= x : x > y;
  const double away = x > 0 ? kInfinity : -kInfinity;
  return std::nextafter(x, up ? away : 0.0);
}

void ChangeState(double *state, double value) {
  StateChangeMarks &m = Marks();
  if (m.forceChanges == 1) {
    *state = value;
    m.statesChanged = 1;
    return;
  }
  const double old = *state;
  // Negligible when a fifth of the change vanishes against old; a NaN sum is
  // never negligible.
  if (old + (value - old) / 5 == old) return;
  *state = value;
  m.statesChanged = 1;
}

void EnableForce(void) { Marks().forceChanges = 1; }

void DisableForce(void) { Marks().forceChanges = 0; }

void ClearStatesChanged(void) { Marks().statesChanged = 0; }

int AreStatesChanged(void) { return Marks().statesChanged; }

}  // extern "C"
