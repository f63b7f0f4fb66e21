// Acceleration of a mass of variable size under viscous, quadratic and dry
// (Coulomb) friction. The stick/slip state is a branch like any other: it is
// re-chosen only in free evaluations and held otherwise, with the condition
// for leaving it reported through disloc_.
#include <cmath>

#include "runtime/qorutils.h"
#include "tables/spline_services.h"

namespace {
// A mass of zero turns the balance into a force residual.
double PerMass(double force, double mass) { return mass != 0.0 ? force / mass : force; }
}  // namespace

extern "C" void linert_varmass_(const double *mass, const double *massRate, const double *force,
                                const double *viscous, const double *dryFriction,
                                double *breakaway, const double *quadratic, double *velocity,
                                double *acceleration, int *state) {
  const double m = *mass;
  const double mdot = *massRate;
  const double f = *force;
  const double c = *viscous;
  const double k = *quadratic;

  if (*dryFriction == 0.0 && *breakaway == 0.0) {
    const double v = *velocity;
    *acceleration = PerMass(f - c * v - k * v * std::fabs(v) - mdot * v, m);
    return;
  }

  const bool free = getofg_() == 0;
  if (free && !firstc_()) {
    // A sliding mass whose velocity changed sign has come to rest.
    if ((*state == 1 && *velocity < 0.0) || (*state == -1 && *velocity > 0.0)) {
      *velocity = 0.0;
      if (m == 0.0) {
        if (*state == 1 && *breakaway < f) *breakaway = f;
        if (*state == -1 && *breakaway < -f) *breakaway = -f;
      }
    }
  }

  const double v = *velocity;
  const double fs = *breakaway;
  const bool forward = v > 0.0 || (v == 0.0 && f > fs);
  const bool backward = v < 0.0 || (v == 0.0 && f < -fs);
  if (free) *state = forward ? 1 : backward ? -1 : 0;

  const double fc = *dryFriction;
  int leaves;
  if (*state == 1) {
    *acceleration = PerMass(f - fc - c * v - k * v * v - mdot * v, m);
    leaves = !forward;
  } else if (*state == -1) {
    *acceleration = PerMass(f + fc - c * v + k * v * v - mdot * v, m);
    leaves = !backward;
  } else {
    // Stuck (any state that is not a sliding direction counts as stuck).
    *acceleration = 0.0;
    leaves = forward || backward;
  }
  disloc_(&leaves);
}
