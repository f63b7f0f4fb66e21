// Interpolating cubic splines of one variable, in moment form (second
// derivatives at the knots), kept in one process-wide store named by id.
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "tables/splines/cubic_moments.h"
#include "tables/splines/run_scoped_store.h"
#include "runtime/qorutils.h"
#include "tables/spline_services.h"

namespace {

struct CubicSplineSpace {
  int n = 0;
  std::vector<double> x;  // strictly increasing
  std::vector<double> y;
  std::vector<double> m;  // second derivative at each knot
  int leftRangeMode = 0;
  int rightRangeMode = 0;
  int cyclic = 0;
  int freed = 0;
  // The interval of the last look-up: successive look-ups mostly fall in
  // the same one, tested first before a bisection (-2: none yet).
  mutable int lastInterval = -2;
};

// The store of every 1-D cubic spline of the run; a spline's id is its index.
using CubicSplineStore = qor::tables::RunScopedStore<CubicSplineSpace, &FreeAllCubicSplines>;

CubicSplineStore csplines;

// Ends the run for an evaluation with an id that names no usable spline.
const CubicSplineSpace &UsableSpline(const char *caller, int id) {
  if (id < 0 || id >= csplines.count()) {
    qorfprintf(stderr, "\n\nCall to %s with invalid index %d\n", caller, id);
    qorfprintf(stderr, "No cubic spline with this index has been created.\n");
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
  }
  const CubicSplineSpace &s = csplines.splines[static_cast<size_t>(id)];
  if (s.freed) {
    qorfprintf(stderr, "\n\nCall to %s with invalid index %d\n", caller, id);
    qorfprintf(stderr, "This cubic spline has been freed.\n");
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
  }
  return s;
}

// The cubic of interval i (knots i, i+1) at v; used unchanged outside the
// interval when an end cubic is continued.
double CellValue(const CubicSplineSpace &s, int i, double v) {
  const double h = s.x[i + 1] - s.x[i];
  const double a = (s.x[i + 1] - v) / h;
  const double b = (v - s.x[i]) / h;
  return ((a * s.y[i] + b * s.y[i + 1]) + h * h * a * (a * a - 1.0) / 6.0 * s.m[i]) +
         h * h * b * (b * b - 1.0) / 6.0 * s.m[i + 1];
}

double CellSlope(const CubicSplineSpace &s, int i, double v) {
  const double h = s.x[i + 1] - s.x[i];
  const double a = (s.x[i + 1] - v) / h;
  const double b = (v - s.x[i]) / h;
  return (s.y[i + 1] - s.y[i]) / h - h * (3.0 * a * a - 1.0) / 6.0 * s.m[i] +
         h * (3.0 * b * b - 1.0) / 6.0 * s.m[i + 1];
}

double CellSecond(const CubicSplineSpace &s, int i, double v) {
  const double h = s.x[i + 1] - s.x[i];
  return (s.m[i] * (s.x[i + 1] - v) + s.m[i + 1] * (v - s.x[i])) / h;
}

// Locates v (wrapped first on a cyclic spline); -1 and n-1 outside the data.
int LocateFreely(const CubicSplineSpace &s, double &v) {
  if (s.cyclic) v = cyclicx_(&v, s.x.data(), &s.n);
  // The interval is unique under the shared convention, so starting from the
  // last one finds the one bisection would.
  checkint2_(&v, s.x.data(), &s.n, &s.lastInterval);
  return s.lastInterval;
}

}  // namespace

extern "C" int splinit_(const int *n, const double *x, const double *y, const int *leftEnd,
                        const double *leftSlope, const int *rightEnd, const double *rightSlope,
                        const int *leftRangeMode, const int *rightRangeMode) {
  const int count = *n;
  if (count < 3) {
    qorfprintf(stderr, "\n\nFor cubic splines there must be at least 3 data points.\n\n");
    return -1;
  }
  int increasing = 0;
  int pair = 0;
  if (!CheckMonotonicity(x, count, &increasing, &pair)) {
    qorfprintf(stderr,
               "\n\nFor cubic splines the x-values must be strictly monotonic (see items %d and "
               "%d which values are %g and %g).\n\n",
               pair + 1, pair + 2, x[pair], x[pair + 1]);
    return -1;
  }
  if (*leftEnd < 1 || *leftEnd > 3) {
    qorfprintf(stderr,
               "\n\nFor cubic splines the left-hand data out of range indicator must be 1, 2 or "
               "3.\n\n");
    return -1;
  }
  if (*leftEnd == 3) {
    if (!(y[0] == y[count - 1])) {
      qorfprintf(stderr,
                 "\n\nFor cyclic cubic splines the first and last y-values must be the same.\n\n");
      return -1;
    }
  } else if (*rightEnd < 1 || *rightEnd > 2) {
    qorfprintf(stderr,
               "\n\nFor cubic splines the right-hand data is inconsistent with the left-hand "
               "indicator.\n\n");
    return -1;
  }

  csplines.RegisterAtEndOnce();
  CubicSplineSpace s;
  try {
    s.n = count;
    s.x.resize(count);
    s.y.resize(count);
    s.m.assign(count, 0.0);
    // Store with increasing x; end conditions and slopes stay with the
    // smallest and largest x whatever the order given.
    for (int i = 0; i < count; ++i) {
      const int from = increasing ? i : count - 1 - i;
      s.x[i] = x[from];
      s.y[i] = y[from];
    }
    s.leftRangeMode = *leftRangeMode;
    s.rightRangeMode = *rightRangeMode;
    s.cyclic = *leftEnd == 3 ? 1 : 0;
    const double endSlopes[2] = {*leftSlope, *rightSlope};
    qor::tables::SolveCubicMoments(count, s.x.data(), s.y.data(), *leftEnd, *rightEnd, endSlopes,
                                   s.m.data());
  } catch (const std::bad_alloc &) {
    MemoryError("splinit_");
  }
  try {
    csplines.splines.push_back(std::move(s));
  } catch (const std::bad_alloc &) {
    MemoryError("CreateSplineSpace");
  }
  return csplines.count() - 1;
}

extern "C" double getspl_(const int *id, const double *x) {
  const CubicSplineSpace &s = UsableSpline("getspl", *id);
  double v = *x;
  const int i = LocateFreely(s, v);
  const int last = s.n - 1;
  if (i == -1) {
    if (s.leftRangeMode == 1) return s.y[0] + (v - s.x[0]) * CellSlope(s, 0, s.x[0]);
    return CellValue(s, 0, v);
  }
  if (i == last) {
    if (s.rightRangeMode == 1)
      return s.y[last] + (v - s.x[last]) * CellSlope(s, last - 1, s.x[last]);
    return CellValue(s, last - 1, v);
  }
  return CellValue(s, i, v);
}

extern "C" double getspd_(const int *id, const double *x) {
  const CubicSplineSpace &s = UsableSpline("getspd", *id);
  double v = *x;
  const int i = LocateFreely(s, v);
  const int last = s.n - 1;
  if (i == -1) return CellSlope(s, 0, s.leftRangeMode == 1 ? s.x[0] : v);
  if (i == last) return CellSlope(s, last - 1, s.rightRangeMode == 1 ? s.x[last] : v);
  return CellSlope(s, i, v);
}

extern "C" double getsp2_(const int *id, const double *x, int *branch) {
  const CubicSplineSpace &s = UsableSpline("getsp2", *id);
  if (s.cyclic) {
    qorfprintf(stderr, "\n\nCall to getsp2 for cyclic data.\n");
    qorfprintf(stderr, "This is not supported.\n");
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
  }
  const double v = *x;
  const int i = getint_(&v, s.x.data(), &s.n);
  const int last = s.n - 1;
  const int flag = getofg_();
  if (*branch < -1 || *branch > last) {
    // Nothing held yet (or a value that names no interval): take the
    // interval of this point; there is no crossing to report.
    *branch = i;
  } else if (flag == 0) {
    *branch = i;
  } else if (flag == 2) {
    const int crossed = i != *branch ? 1 : 0;
    disloc_(&crossed);
  }
  const int k = *branch;
  if (k == -1) return s.leftRangeMode == 1 ? 0.0 : CellSecond(s, 0, v);
  if (k == last) return s.rightRangeMode == 1 ? 0.0 : CellSecond(s, last - 1, v);
  return CellSecond(s, k, v);
}

extern "C" double freespl_(const int *id) {
  csplines.Free(*id, "freespl", "cubic spline", [](CubicSplineSpace &s) {
    std::vector<double>().swap(s.x);
    std::vector<double>().swap(s.y);
    std::vector<double>().swap(s.m);
  });
  return 0.0;
}

extern "C" void FreeAllCubicSplines(void) { csplines.Reset(); }
