// How finely the run drivers can tell two times apart: the integrators'
// smallest step, below which a start asked to reach a time takes no step.
#ifndef QOR_SOLVERS_TIME_RESOLUTION_H
#define QOR_SOLVERS_TIME_RESOLUTION_H

#include <cmath>

namespace qor {

// The sign of x h (as the product itself where it does not underflow): the
// integrators ask whether a time lies past another in the step's direction
// as the sign of (a - b) h. At times near 1e-300 a difference and a step
// multiply to less than the smallest double; the product rounds to zero, and
// every print time and stop time would count as reached after the first
// step (the solution extrapolated to it) or never as passed (a step run
// beyond the stop time).
inline double SignOfProduct(double x, double h) {
  const double product = x * h;
  if (product != 0.0 || x == 0.0 || h == 0.0) return product;
  return std::copysign(1.0, x) * std::copysign(1.0, h);
}

// The integrators' smallest step between t and target, 4 u max(|t|, |target|):
// a time closer to t than this counts as reached.
double TimeResolution(double t, double target, double uround);

// Whether target lies closer to t than the smallest step there (on either
// side of it): a time the integrators cannot step to, reached as it stands.
inline bool WithinResolution(double t, double target, double uround) {
  return target - t < TimeResolution(t, target, uround);
}

// Print times closer together than the smallest step at the step's end cannot
// be told apart from t: served there, they would be served again at the same
// time, or moved by nothing at all, without end. Such an interval ends the run
// with the illegal-interval message and the time it cannot resolve.
void RefuseUnresolvedPrintInterval(double t, double target, double printInterval,
                                   double uround);

// Likewise a largest step below the smallest step at the step's end: steps
// capped to it leave t where it is, or move it by an ulp, and the step would
// not end. It ends the run with its message and the time it cannot resolve.
void RefuseUnresolvedMaxStep(double t, double target, double maxStep, double uround);

}  // namespace qor

#endif
