#include "solvers/time_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"

namespace qor {

double TimeResolution(double t, double target, double uround) {
  return 4.0 * uround * std::max(std::fabs(t), std::fabs(target));
}

void RefuseUnresolvedPrintInterval(double t, double target, double printInterval,
                                   double uround) {
  if (printInterval >= TimeResolution(t, target, uround)) return;
  qorfprintf(stderr, "\nIllegal communication interval detected (%g).\n", printInterval);
  qorfprintf(stderr, "Value is below the resolution of the time %g.\n", target);
  QorExit(1);
}

void RefuseUnresolvedMaxStep(double t, double target, double maxStep, double uround) {
  if (!(maxStep < TimeResolution(t, target, uround))) return;
  qorfprintf(stderr, "\nIllegal maximum step detected (%g).\n", maxStep);
  qorfprintf(stderr, "Value is below the resolution of the time %g.\n", target);
  QorExit(1);
}

}  // namespace qor
