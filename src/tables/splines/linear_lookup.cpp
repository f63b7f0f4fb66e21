// Linear look-up in small tables owned by the caller, with a caller-owned
// remembered interval: re-chosen in free evaluations, held otherwise, and a
// would-be change reported through dishan_ (an immediate restart when the
// point is still within a hair of the held interval's end).
#include "runtime/qorutils.h"
#include "tables/spline_services.h"

namespace {

bool NamesInterval(int interval, int n) { return interval >= -1 && interval <= n - 1; }

// Brings the remembered interval up to date for one evaluation at v and
// returns it. In a held evaluation the interval stays and a change is
// reported; `tolerance` (ordinate span / 1e8, negative for falling
// ordinates) turns a report into an immediate restart when v is that close
// to the end of the held interval. With restartAllowed false every report
// asks for a located crossing.
int UpdateInterval(double v, const double *xs, int n, int &remembered, double tolerance,
                   bool restartAllowed) {
  if (getofg_() == 0) {
    remembered = getint_(&v, xs, &n);
    return remembered;
  }
  if (!NamesInterval(remembered, n)) {
    // Nothing held yet: locate afresh; there is no crossing to report.
    remembered = getint_(&v, xs, &n);
    return remembered;
  }
  const int r = remembered;
  int k = r;
  checkint_(&v, xs, &n, &k);
  if (k != r) {
    const int crossed = 1;
    int restart = 0;
    if (restartAllowed) restart = k < r ? tolerance >= xs[r] - v : tolerance >= v - xs[r + 1];
    dishan_(&crossed, &restart);
  }
  return r;
}

double LineThrough(double v, const double *xs, const double *ys, int i) {
  return (ys[i] * (xs[i + 1] - v) + (v - xs[i]) * ys[i + 1]) / (xs[i + 1] - xs[i]);
}

double SegmentSlope(const double *xs, const double *ys, int i) {
  return (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
}

double ValueOnInterval(double v, const double *xs, const double *ys, int n, int k,
                       bool extrapolate) {
  if (k == -1) return extrapolate ? LineThrough(v, xs, ys, 0) : ys[0];
  if (k == n - 1) return extrapolate ? LineThrough(v, xs, ys, n - 2) : ys[n - 1];
  return LineThrough(v, xs, ys, k);
}

}  // namespace

extern "C" double linter_(const double *x, const double *xs, const double *ys, const int *n,
                          int *interval, const int *extrapolate) {
  const int count = *n;
  if (count < 1) return 0.0;  // an empty table has nothing to give
  if (count == 1) return ys[0];
  const double tolerance = (ys[count - 1] - ys[0]) / 1e8;
  const int k = UpdateInterval(*x, xs, count, *interval, tolerance, true);
  return ValueOnInterval(*x, xs, ys, count, k, *extrapolate == 1);
}

extern "C" double lintde_(const double *x, const double *xs, const double *ys, const int *n,
                          int *interval, const int *extrapolate) {
  const int count = *n;
  if (count <= 1) return 0.0;
  const double tolerance = (ys[count - 1] - ys[0]) / 1e8;
  const int k = UpdateInterval(*x, xs, count, *interval, tolerance, true);
  const bool extend = *extrapolate == 1;
  if (k == -1) return extend ? SegmentSlope(xs, ys, 0) : 0.0;
  if (k == count - 1) return extend ? SegmentSlope(xs, ys, count - 2) : 0.0;
  return SegmentSlope(xs, ys, k);
}

extern "C" double linter2_(const double *x1, const double *x2, const int *p, const double *xs1,
                           const int *q, const double *xs2, const double *values, int *interval1,
                           int *interval2, const int *extrapolate) {
  if (*p < 1 || *q < 1) return 0.0;  // an empty grid has nothing to give
  if (*p == 1) return linter_(x2, xs2, values, q, interval2, extrapolate);
  if (*q == 1) return linter_(x1, xs1, values, p, interval1, extrapolate);
  const int rows = *q;
  const int width = *p;
  UpdateInterval(*x1, xs1, width, *interval1, 0.0, false);
  const int j = UpdateInterval(*x2, xs2, rows, *interval2, 0.0, false);

  const bool extend = *extrapolate == 1;
  int lower = j;
  if (j == -1) {
    if (!extend) return linter_(x1, xs1, values, p, interval1, extrapolate);
    lower = 0;
  } else if (j == rows - 1) {
    if (!extend) return linter_(x1, xs1, values + width * (rows - 1), p, interval1, extrapolate);
    lower = rows - 2;
  }
  // Each row's value at x1 comes from linter_, which handles the first input
  // (and, in held evaluations, reports its own crossings).
  const double va = linter_(x1, xs1, values + width * lower, p, interval1, extrapolate);
  const double vb = linter_(x1, xs1, values + width * (lower + 1), p, interval1, extrapolate);
  const double xa = xs2[lower];
  const double xb = xs2[lower + 1];
  return (va * (xb - *x2) + vb * (*x2 - xa)) / (xb - xa);
}
