// Interval location, cyclic wrapping and the monotonicity test shared by every
// interpolator of the table services.
#include "tables/splines/interval_kernels.h"

#include <climits>
#include <cmath>

#include "runtime/qorutils.h"

namespace {

// A point equal to an abscissa belongs to the interval starting there; the
// last abscissa belongs to interval n-1.
bool InInterval(double v, const double *x, int n, int k) {
  if (k == -1) return v < x[0];
  if (k == n - 1) return v >= x[n - 1];
  return x[k + 1] > v && v >= x[k];
}

// Clamps a remembered interval into -1 .. n-1; true when it had to move
// (so a remembered -2, "none yet", always counts as changed).
bool ClampInterval(int n, int &k) {
  if (k < -1) {
    k = -1;
    return true;
  }
  if (k >= n) {
    k = n - 1;
    return true;
  }
  return false;
}

struct Wrapped {
  double value;  // the point moved into [x0, xEnd)
  double cycles; // whole periods taken off
};

// Moves v into [x0, xEnd) by whole periods P = xEnd - x0 > 0. The period
// count is kept in double: converting it to int would be undefined for points
// billions of periods away.
Wrapped WrapIntoPeriod(double v, double x0, double xEnd) {
  const double period = xEnd - x0;
  double q = std::trunc((v - x0) / period);
  double w = v - q * period;
  if (std::isfinite(w) && !(w >= x0 - period && w < xEnd + period)) {
    // So far from the period that q * period lost the remainder to rounding:
    // take the exact remainder instead of walking period by period.
    w = std::fmod(v - x0, period);
    if (w < 0) w += period;
    w += x0;
  }
  while (x0 > w) {
    const double next = w + period;
    if (next == w) break;  // cannot move further at this magnitude
    w = next;
    q -= 1;
  }
  while (w >= xEnd) {
    const double next = w - period;
    q += 1;
    if (next == w || x0 > next) {
      // Rounding can never push the result below the first abscissa.
      w = x0;
      break;
    }
    w = next;
  }
  return {w, q};
}

}  // namespace

extern "C" int getintbin_(const double *v, const double *x, const int *n) {
  const int count = *n;
  if (count < 1) return -1;  // no abscissae: every point lies below them
  if (x[0] > *v) return -1;
  if (*v >= x[count - 1]) return count - 1;
  int lo = 0;
  int hi = count - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (*v >= x[mid])
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

extern "C" int getint_(const double *v, const double *x, const int *n) {
  return getintbin_(v, x, n);
}

extern "C" int checkint_(const double *v, const double *x, const int *n, int *interval) {
  const int count = *n;
  if (count < 1) {
    const int changed = *interval != -1;
    *interval = -1;
    return changed;
  }
  int k = *interval;
  const bool clamped = ClampInterval(count, k);
  if (InInterval(*v, x, count, k)) {
    *interval = k;
    return clamped ? 1 : 0;
  }
  // Walk from the remembered interval: a point that moved by a few intervals
  // costs a few comparisons.
  const int from = k;
  if (from == -1 || *v >= x[from]) {
    k = count - 1;
    for (int j = from + 2; j <= count - 1; ++j) {
      if (x[j] > *v) {
        k = j - 1;
        break;
      }
    }
  } else {
    k = -1;
    for (int j = from - 1; j >= 0; --j) {
      if (*v >= x[j]) {
        k = j;
        break;
      }
    }
  }
  *interval = k;
  return 1;
}

extern "C" int checkint2_(const double *v, const double *x, const int *n, int *interval) {
  const int count = *n;
  int k = *interval;
  const bool clamped = ClampInterval(count < 1 ? 0 : count, k);
  if (count >= 1 && InInterval(*v, x, count, k)) {
    *interval = k;
    return clamped ? 1 : 0;
  }
  *interval = getintbin_(v, x, n);
  return 1;
}

extern "C" double cyclicx_(const double *v, const double *x, const int *n) {
  const int count = *n;
  // A zero (or undefined) period has nothing to wrap by.
  if (count < 2 || !(x[count - 1] > x[0])) return *v;
  return WrapIntoPeriod(*v, x[0], x[count - 1]).value;
}

extern "C" int CheckMonotonicity(const double *values, int n, int *increasing, int *pair) {
  *increasing = 0;
  *pair = 0;
  bool decreasing = false;
  for (int i = 0; i + 1 < n; ++i) {
    const double a = values[i];
    const double b = values[i + 1];
    if (std::isnan(a) || std::isnan(b)) {
      // An undefined abscissa orders with nothing: not monotonic.
      *pair = i;
      return 0;
    }
    if (a >= b) decreasing = true;
    if (b >= a) *increasing = 1;
    if (decreasing && *increasing) {
      *pair = i;
      return 0;
    }
  }
  return 1;
}

extern "C" double cyclicx2_(const double *v, const double *x, const int *n, int *cycles) {
  const int count = *n;
  if (count < 2 || !(x[count - 1] > x[0])) return *v;
  const double period = x[count - 1] - x[0];
  const Wrapped wrapped = WrapIntoPeriod(*v, x[0], x[count - 1]);
  if (getofg_() == 0) {
    // The count is kept as an int; a point beyond two billion periods away
    // keeps the nearest count an int can hold.
    const double q = wrapped.cycles;
    *cycles = !(q == q) ? 0 : q >= INT_MAX ? INT_MAX : q <= INT_MIN ? INT_MIN : static_cast<int>(q);
  } else if (wrapped.cycles != static_cast<double>(*cycles)) {
    const int crossed = 1;
    disloc_(&crossed);
  }
  return *v - static_cast<double>(*cycles) * period;
}

namespace qor::tables {

HeldPoint LocateHeld(double v, const double *x, int n, bool cyclic, int objectFlag,
                     int &remembered, bool locateAfresh) {
  if (cyclic) v = cyclicx_(&v, x, &n);
  int found;
  if (locateAfresh || firstc_()) {
    found = getint_(&v, x, &n);
  } else {
    found = remembered;
    checkint_(&v, x, &n, &found);
  }
  if (objectFlag != 1) return {v, found, found};
  const bool nothingHeld = remembered < -1 || remembered > n - 1;
  if (getofg_() == 0 || nothingHeld) {
    remembered = found;
    return {v, found, found};
  }
  if (found != remembered) {
    const int crossed = 1;
    disloc_(&crossed);
  }
  return {v, remembered, found};
}

}  // namespace qor::tables
