/*
 * Computes the smallest time step the integrators can resolve around t, and ends the run when a
 * print interval or maximum step falls below it.
 */
#include "solvers/time_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"

namespace qor {

double TimeResolution(double t, double target, double uround) {
  // For example, with uround 2.2e-16, t 0 and target 100, the resolution is 4 x 2.2e-16 x 100 =
  // 8.8e-14.
  return 4.0 * uround * std::max(std::fabs(t), std::fabs(target));
}

namespace {

// Ends the run: the value named `what` cannot be told apart from the time.
void RefuseBelowResolution(const char *what, double value, double target) {
  qorfprintf(stderr, "\nIllegal %s detected (%g).\n", what, value);
  qorfprintf(stderr, "Value is below the resolution of the time %g.\n", target);
  QorExit(1);
}

}  // namespace

void RefuseUnresolvedPrintInterval(double t, double target, double printInterval,
                                   double uround) {
  if (printInterval >= TimeResolution(t, target, uround)) return;
  RefuseBelowResolution("communication interval", printInterval, target);
}

void RefuseUnresolvedMaxStep(double t, double target, double maxStep, double uround) {
  // The test is written as a negated less-than, so a NaN maximum step returns here and is not
  // refused.
  if (!(maxStep < TimeResolution(t, target, uround))) return;
  RefuseBelowResolution("maximum step", maxStep, target);
}

}  // namespace qor
