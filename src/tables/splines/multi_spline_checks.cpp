/*
 * Checks the settings a multi-spline is created with and reports the first problem found on the
 * error stream, returning false. One check covers the spline type and the four out-of-range modes.
 * The other refuses an extrapolating end whose two outermost ordinates are equal.
 */
#include "tables/splines/multi_spline_checks.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "runtime/qorutils.h"

namespace qor::tables {

namespace {

bool ModeValid(int mode, const char *side) {
  if (mode >= 1 && mode <= 3) return true;
  qorfprintf(stderr, "\n\nFor multiple splines the %s data out of range", side);
  qorfprintf(stderr, " indicator must be 1, 2 or 3.\n\n");
  return false;
}

}  // namespace

bool MultiSplineTypeAndModesValid(int splineType, int leftMode, int rightMode, int topMode,
                                  int bottomMode) {
  if (splineType != 0 && splineType != 1) {
    qorfprintf(stderr, "\n\nFor multiple splines, the spline type");
    qorfprintf(stderr, " indicator must be 0 or 1.\n\n");
    return false;
  }
  // The && chain stops at the first bad mode, so only that mode's message is printed.
  return ModeValid(leftMode, "left-hand") && ModeValid(rightMode, "right-hand") &&
         ModeValid(topMode, "top") && ModeValid(bottomMode, "bottom");
}

bool MultiSplineEndOrdinatesDistinct(const double *ordinates, int n, int topMode, int bottomMode,
                                     const char *axisName) {
  // With fewer than two ordinates there is no pair to compare, so the family is accepted.
  if (n < 2) return true;
  // Works on a sorted copy because the caller's ordinates may be in any order. For example, {3, 1,
  // 1} sorts to {1, 1, 3}, which is refused when bottomMode is 1.
  std::vector<double> sorted(ordinates, ordinates + n);
  std::sort(sorted.begin(), sorted.end());
  if (bottomMode == 1 && sorted[0] == sorted[1]) {
    qorfprintf(stderr, "\n\nError in multiple splines: the two lowest %s are both %g,\n", axisName,
               sorted[0]);
    qorfprintf(stderr, "so the bottom data cannot be extrapolated from them.\n\n");
    return false;
  }
  if (topMode == 1 && sorted[n - 2] == sorted[n - 1]) {
    qorfprintf(stderr, "\n\nError in multiple splines: the two highest %s are both %g,\n", axisName,
               sorted[n - 1]);
    qorfprintf(stderr, "so the top data cannot be extrapolated from them.\n\n");
    return false;
  }
  return true;
}

}  // namespace qor::tables
