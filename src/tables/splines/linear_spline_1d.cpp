// Piecewise-linear splines of one variable, kept in one process-wide store
// named by id. A break point is a discontinuity of the slope, so while the
// integrator holds branches an evaluation keeps the segment of the last free
// evaluation, extends its line, and reports the crossing instead of
// switching: as a located condition (disloc_), as a time event for a spline
// of time (distim_), or as a request for a smaller step when a cyclic
// argument jumps across the seam by more than one segment (stepdn_).
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "tables/splines/collinear_points.h"
#include "tables/splines/run_scoped_store.h"
#include "runtime/qorutils.h"
#include "tables/spline_services.h"

namespace {

struct LinearSplineSpace {
  int n = 0;  // points kept after dropping
  std::vector<double> x;  // increasing
  std::vector<double> y;
  double period = 0.0;
  std::vector<double> slopes;        // n-1, built on first use
  std::vector<double> integrals;     // n, integral from x = 0 to each point
  std::vector<double> invIntegrals;  // n-1, integral of 1/y from x(0) to each segment end
  int leftMode = 0;
  int rightMode = 0;
  int valueInterval = -2;
  int slopeInterval = -2;
  int integralInterval = -2;
  int freed = 0;
  int timeSpline = 0;
};

// The store of every 1-D linear spline of the run; a spline's id is its index.
using LinearSplineStore = qor::tables::RunScopedStore<LinearSplineSpace, &FreeAllLinearSplines>;

LinearSplineStore lsplines;

LinearSplineSpace &UsableSpline(int id) {
  if (id < 0 || id >= lsplines.count()) {
    qorfprintf(stderr, "\n\nCall to linear spline function with invalid index %d\n", id);
    qorfprintf(stderr, "No linear spline with this index has been created.\n");
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
  }
  LinearSplineSpace &s = lsplines.splines[static_cast<size_t>(id)];
  if (s.freed) {
    qorfprintf(stderr, "\n\nCall to linear spline function with invalid index %d\n", id);
    qorfprintf(stderr, "This linear spline has been freed.\n");
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
  }
  return s;
}

// The value on segment i at v; segments -1 and n-1 hold the end values, and an
// inner segment's line continues beyond its ends.
double SegmentValue(const LinearSplineSpace &s, int i, double v) {
  if (i <= -1) return s.y[0];
  if (i >= s.n - 1) return s.y[s.n - 1];
  if (s.y[i] == s.y[i + 1]) return s.y[i];
  return (s.y[i] * (s.x[i + 1] - v) + s.y[i + 1] * (v - s.x[i])) / (s.x[i + 1] - s.x[i]);
}

// End segments extended by mode 1.
int ApplyEndModes(const LinearSplineSpace &s, int i) {
  if (s.rightMode == 1 && i == s.n - 1) i = s.n - 2;
  if (s.leftMode == 1 && i == -1) i = 0;
  return i;
}

// Steps v by the period until it passes the limit, guarding against a period
// too small to move v at its magnitude.
double ShiftBelowOrAt(double v, double limit, double period) {
  while (v > limit) {
    const double next = v - period;
    if (next == v) break;
    v = next;
  }
  return v;
}
double ShiftAboveOrAt(double v, double limit, double period) {
  while (v < limit) {
    const double next = v + period;
    if (next == v) break;
    v = next;
  }
  return v;
}

// A held cyclic segment m while the argument moved to segment i: move the
// argument by a period so that m's line is evaluated on the side of the seam
// the argument crossed, or ask for a smaller step when it jumped further.
double ReconcileWrap(const LinearSplineSpace &s, int m, int i, double v) {
  const int n = s.n;
  if ((m == 0 && i != 1 && i != n - 2) || (m == n - 2 && i != 0 && i != n - 3)) {
    stepdn_();
    return v;
  }
  if (m == 0 && i == n - 2) return ShiftBelowOrAt(v, s.x[0], s.period);
  if (m == n - 2 && i == 0) return ShiftAboveOrAt(v, s.x[n - 1], s.period);
  return v;
}

struct Choice {
  int segment;
  double at;  // the argument, wrapped or shifted for the segment
};

// The segment of one evaluation with hold flag `hold` and remembered segment
// m (the record's or the caller's).
Choice ChooseSegment(const LinearSplineSpace &s, double v, int hold, int &m) {
  const int n = s.n;
  if (s.leftMode == 3) v = cyclicx_(&v, s.x.data(), &n);
  int i;
  if (firstc_()) {
    i = getint_(&v, s.x.data(), &n);
  } else {
    i = m;
    checkint_(&v, s.x.data(), &n, &i);
  }
  i = ApplyEndModes(s, i);
  // A remembered value outside -1 .. n-1 (-2, "none yet") holds nothing.
  const bool nothingHeld = m < -1 || m > n - 1;
  if (hold != 1 || getofg_() == 0 || nothingHeld) {
    m = i;
    return {i, v};
  }
  if (i != m) {
    if (s.timeSpline) {
      if (i != -1 && s.x[i] <= v) distim_(&s.x[i]);
    } else {
      const int crossed = 1;
      disloc_(&crossed);
    }
    if (s.leftMode == 3) v = ReconcileWrap(s, m, i, v);
  }
  return {m, v};
}

// The value at v chosen afresh, touching no remembered segment.
double FreeValue(const LinearSplineSpace &s, double v) {
  if (s.n == 1) return s.y[0];
  if (s.leftMode == 3) v = cyclicx_(&v, s.x.data(), &s.n);
  return SegmentValue(s, ApplyEndModes(s, getint_(&v, s.x.data(), &s.n)), v);
}

void EnsureSlopes(LinearSplineSpace &s) {
  if (!s.slopes.empty() || s.n < 2) return;
  try {
    s.slopes.resize(s.n - 1);
  } catch (const std::bad_alloc &) {
    MemoryError("ComputeSlopes");
  }
  for (int i = 0; i + 1 < s.n; ++i) s.slopes[i] = (s.y[i + 1] - s.y[i]) / (s.x[i + 1] - s.x[i]);
}

// Integrals from x = 0 to every point, by trapezoids (exact on lines).
void EnsureIntegrals(LinearSplineSpace &s) {
  if (!s.integrals.empty() || s.n < 2) return;
  try {
    s.integrals.resize(s.n);
  } catch (const std::bad_alloc &) {
    MemoryError("ComputeIntegrals");
  }
  const std::vector<double> &x = s.x;
  const std::vector<double> &y = s.y;
  const double zero = 0.0;
  const int k = getint_(&zero, x.data(), &s.n);
  const double v0 = FreeValue(s, 0.0);
  double first;
  if (k == -1 || k == 0) {
    first = (v0 + y[0]) * x[0] / 2.0;
  } else {
    first = 0.0;
    for (int j = 0; j < k; ++j) first -= (y[j + 1] + y[j]) * (x[j + 1] - x[j]) / 2.0;
    first += (y[k] + v0) * x[k] / 2.0;
  }
  s.integrals[0] = first;
  for (int j = 1; j < s.n; ++j)
    s.integrals[j] = s.integrals[j - 1] + (y[j] + y[j - 1]) * (x[j] - x[j - 1]) / 2.0;
}

void EnsureInverseIntegrals(LinearSplineSpace &s) {
  if (!s.invIntegrals.empty() || s.n < 2) return;
  EnsureSlopes(s);
  try {
    s.invIntegrals.resize(s.n - 1);
  } catch (const std::bad_alloc &) {
    MemoryError("ComputeBMIntegrals");
  }
  double sum = 0.0;
  for (int j = 0; j + 1 < s.n; ++j) {
    const double d = s.slopes[j] != 0.0 ? std::log(s.y[j + 1] / s.y[j]) / s.slopes[j]
                                        : (s.x[j + 1] - s.x[j]) / s.y[j];
    sum += d;
    s.invIntegrals[j] = sum;
  }
}

double Value(LinearSplineSpace &s, double v, int hold, int &m) {
  // A constant has no break point: nothing to wrap, hold or report.
  if (s.n == 1) return s.y[0];
  const Choice c = ChooseSegment(s, v, hold, m);
  return SegmentValue(s, c.segment, c.at);
}

double Slope(LinearSplineSpace &s, double v, int hold, int &m) {
  if (s.n == 1) return 0.0;
  EnsureSlopes(s);
  const Choice c = ChooseSegment(s, v, hold, m);
  if (c.segment <= -1 || c.segment >= s.n - 1) return 0.0;
  return s.slopes[c.segment];
}

double Integral(LinearSplineSpace &s, double v, int hold, int &m) {
  if (s.n == 1) return s.y[0] * v;
  EnsureIntegrals(s);
  const Choice c = ChooseSegment(s, v, hold, m);
  const int last = s.n - 1;
  if (c.segment <= -1) return s.integrals[0] + s.y[0] * (c.at - s.x[0]);
  if (c.segment >= last) return s.integrals[last] + s.y[last] * (c.at - s.x[last]);
  // The trapezoid up to the end point of the segment's own line, so the
  // integral stays the antiderivative of the value also while a segment is
  // held beyond its ends.
  const int i = c.segment;
  return s.integrals[i] + (s.y[i] + SegmentValue(s, i, c.at)) / 2.0 * (c.at - s.x[i]);
}

// Copies the points in increasing order, dropping interior points equal to
// both neighbours and middle points of exactly collinear triples.
void KeepPoints(LinearSplineSpace &s, int count, const double *x, const double *y,
                bool increasing) {
  std::vector<double> &xs = s.x;
  std::vector<double> &ys = s.y;
  xs.reserve(count);
  ys.reserve(count);
  for (int k = 0; k < count; ++k) {
    const int from = increasing ? k : count - 1 - k;
    const bool interior = k > 0 && k < count - 1;
    if (interior && y[from] == y[from - 1] && y[from] == y[from + 1]) continue;
    xs.push_back(x[from]);
    ys.push_back(y[from]);
  }
  qor::tables::DropCollinearPoints(xs, ys);
  xs.shrink_to_fit();
  ys.shrink_to_fit();
  s.n = static_cast<int>(xs.size());
}

}  // namespace

extern "C" int lsplinit_(const int *n, const double *x, const double *y, const int *leftMode,
                         const int *rightMode) {
  const int count = *n;
  if (count < 1) {
    qorfprintf(stderr, "\n\nFor linear splines there must be");
    qorfprintf(stderr, " at least 1 data points.\n\n");
    return -1;
  }
  int increasing = 1;
  if (count > 1) {
    int pair = 0;
    if (!CheckMonotonicity(x, count, &increasing, &pair)) {
      qorfprintf(stderr, "\n\nFor linear splines the x-values");
      qorfprintf(stderr,
                 " must be strictly monotonic (see items %d and %d which values are %g and "
                 "%g).\n\n",
                 pair + 1, pair + 2, x[pair], x[pair + 1]);
      return -1;
    }
    if (*leftMode < 1 || *leftMode > 3) {
      qorfprintf(stderr, "\n\nFor linear splines the left-hand data out of range");
      qorfprintf(stderr, " indicator must be 1, 2 or 3.\n\n");
      return -1;
    }
    if (*rightMode < 1 || *rightMode > 3) {
      qorfprintf(stderr, "\n\nFor linear splines the right-hand data out of range");
      qorfprintf(stderr, " indicator must be 1, 2 or 3.\n\n");
      return -1;
    }
    if (*leftMode == 3 && !(y[0] == y[count - 1])) {
      qorfprintf(stderr, "\n\nFor cyclic linear splines the first and ");
      qorfprintf(stderr, "last y-values must be the same.\n\n");
      qorfprintf(stderr, "Terminating program\n");
      return -1;
    }
  }

  lsplines.RegisterAtEndOnce();
  LinearSplineSpace s;
  try {
    KeepPoints(s, count, x, y, increasing != 0);
    lsplines.splines.push_back(std::move(s));
  } catch (const std::bad_alloc &) {
    MemoryError("CreateLinearSplineSpace");
  }
  LinearSplineSpace &created = lsplines.splines.back();
  created.leftMode = *leftMode;
  created.rightMode = *rightMode;
  if (count > 1) created.period = std::fabs(x[count - 1] - x[0]);
  return lsplines.count() - 1;
}

extern "C" double getlspl_(const int *id, const double *x, const int *holdFlag) {
  LinearSplineSpace &s = UsableSpline(*id);
  return Value(s, *x, *holdFlag, s.valueInterval);
}

extern "C" double getlspd_(const int *id, const double *x, const int *holdFlag) {
  LinearSplineSpace &s = UsableSpline(*id);
  return Slope(s, *x, *holdFlag, s.slopeInterval);
}

extern "C" double getlspi_(const int *id, const double *x, const int *holdFlag) {
  LinearSplineSpace &s = UsableSpline(*id);
  return Integral(s, *x, *holdFlag, s.integralInterval);
}

extern "C" double getlspla_(const int *id, const double *x, const int *holdFlag, int *interval) {
  return Value(UsableSpline(*id), *x, *holdFlag, *interval);
}

extern "C" double getlspda_(const int *id, const double *x, const int *holdFlag, int *interval) {
  return Slope(UsableSpline(*id), *x, *holdFlag, *interval);
}

extern "C" double getlspia_(const int *id, const double *x, const int *holdFlag, int *interval) {
  return Integral(UsableSpline(*id), *x, *holdFlag, *interval);
}

extern "C" double intinvbm_(const int *id, const double *x) {
  LinearSplineSpace &s = UsableSpline(*id);
  if (s.n == 1) {
    qorfprintf(stderr, "\n\nCall to intinvbm with invalid index %d\n", *id);
    qorfprintf(stderr, "This linear spline has only one data point.\n");
    qorfprintf(stderr, "The function intinvbm does not support linear splines\n");
    qorfprintf(stderr, "with 1 data point.\n");
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
  }
  EnsureInverseIntegrals(s);
  const double v = *x;
  const int last = s.n - 1;
  const int i = getint_(&v, s.x.data(), &s.n);
  if (i == -1) return (v - s.x[0]) / s.y[0];
  if (i == last) return s.invIntegrals[last - 1] + (v - s.x[last]) / s.y[last];
  const double here = s.slopes[i] != 0.0 ? std::log(SegmentValue(s, i, v) / s.y[i]) / s.slopes[i]
                                         : (v - s.x[i]) / s.y[i];
  return i >= 1 ? s.invIntegrals[i - 1] + here : here;
}

extern "C" void lsplxtime_(const int *id, const int *flag) {
  if (*id < 0 || *id >= lsplines.count()) return;
  LinearSplineSpace &s = lsplines.splines[static_cast<size_t>(*id)];
  // A cyclic spline is never a spline of time.
  if (*flag != 0 && (s.leftMode == 3 || s.rightMode == 3)) return;
  s.timeSpline = *flag;
}

extern "C" double freelsp_(const int *id) {
  lsplines.Free(*id, "freelsp", "linear spline", [](LinearSplineSpace &s) {
    std::vector<double>().swap(s.x);
    std::vector<double>().swap(s.y);
    std::vector<double>().swap(s.slopes);
    std::vector<double>().swap(s.integrals);
    std::vector<double>().swap(s.invIntegrals);
  });
  return 0.0;
}

extern "C" void FreeAllLinearSplines(void) { lsplines.Reset(); }
