// The evaluator of the piecewise-constant and multilinear kinds: the cell of
// a point (ends extended or held by the boundary indicators, cells held under
// the discontinuity protocol), its value, first and second derivatives, and
// the integral of a one-axis table.
#include <new>

#include "runtime/qorutils.h"
#include "tables/nd_tables/nd_spline_record.h"

namespace qor::tables {

namespace {

struct PreparedCell {
  unsigned heldLow = 0;   // bit p: position p was below its table and held there
  unsigned heldHigh = 0;  // bit p: position p was above its table and held there
  double unclamped[kNDMaxAxes] = {};  // the coordinates before the held ends
};

bool Held(const PreparedCell &cell, int p) { return ((cell.heldLow | cell.heldHigh) >> p) & 1u; }

// Locates the point and settles the cell every result of this evaluation
// uses. Stored indicators: 2 holds the end; any other code extends the end
// cell (the constant kind's 3 continues its last interval).
PreparedCell PrepareCell(NDSplineSpace &r, const double *point) {
  LocateCells(r, point);
  for (int p = 0; p < r.active; ++p) {
    const size_t k = static_cast<size_t>(p);
    const int n = r.points[k];
    int &i = r.current[k];
    if (i == -1 && r.indicators[2 * k] != 2) i = 0;
    if (i == n - 1 && r.indicators[2 * k + 1] != 2) i = n >= 2 ? n - 2 : 0;
  }
  HoldCells(r, true);
  PreparedCell cell;
  for (int p = 0; p < r.active; ++p) {
    const size_t k = static_cast<size_t>(p);
    const int n = r.points[k];
    const std::vector<double> &x = r.axes[k];
    int &i = r.current[k];
    cell.unclamped[k] = r.coordinates[k];
    if (i == -1) {
      i = 0;
      r.coordinates[k] = x[0];
      cell.heldLow |= 1u << p;
    } else if (i == n - 1 && r.kind == kNDLinear) {
      i = n >= 2 ? n - 2 : 0;
      r.coordinates[k] = x[static_cast<size_t>(n - 1)];
      cell.heldHigh |= 1u << p;
    }
  }
  return cell;
}

double ConstantValue(const NDSplineSpace &r) {
  int index = 0;
  for (int p = 0; p < r.active; ++p) index += r.strides[static_cast<size_t>(p)] * r.current[static_cast<size_t>(p)];
  return r.table[static_cast<size_t>(index)];
}

// Interpolates the corner values of the gathered cell linearly along the
// positions order[0 .. levels-1], halving the corners at each level; the
// remaining corners stay at the front.
void ReduceAlong(NDSplineSpace &r, const int *order, int levels, int corners) {
  double *v = r.cornerValues.data();
  for (int level = 0; level < levels; ++level) {
    const size_t p = static_cast<size_t>(order[level]);
    const double *x = r.axes[p].data();
    const int i = r.current[p];
    const double at = r.coordinates[p];
    corners /= 2;
    for (int c = 0; c < corners; ++c) v[c] = lininterp(at, x[i], x[i + 1], v[2 * c], v[2 * c + 1]);
  }
}

// Gathers the cell's corners with the given positions last, so that the
// reductions leave the corners along them.
int GatherWithLast(NDSplineSpace &r, const int *last, int lastCount, int *order) {
  int k = 0;
  for (int p = 0; p < r.active; ++p) {
    bool isLast = false;
    for (int j = 0; j < lastCount; ++j) isLast = isLast || last[j] == p;
    if (!isLast) order[k++] = p;
  }
  for (int j = 0; j < lastCount; ++j) order[k++] = last[j];
  const int lastLevel = r.active - 1;
  const int base = 0;
  fill_array2_(&lastLevel, order, r.strides.data(), r.current.data(), &base, r.table.data(),
               r.cornerValues.data());
  return 1 << r.active;
}

double LinearValue(NDSplineSpace &r) {
  const int corners = 1 << r.active;
  fill_array3_(&r.active, &corners, r.strides.data(), r.current.data(), r.table.data(),
               r.cornerValues.data());
  int order[kNDMaxAxes];
  for (int p = 0; p < r.active; ++p) order[p] = p;
  ReduceAlong(r, order, r.active, corners);
  return r.cornerValues[0];
}

double Difference(const NDSplineSpace &r, int p, double low, double high) {
  const std::vector<double> &x = r.axes[static_cast<size_t>(p)];
  const int i = r.current[static_cast<size_t>(p)];
  return lindiffer(x[static_cast<size_t>(i)], x[static_cast<size_t>(i + 1)], low, high);
}

// Along a held end the value does not change.
double DerivativeAt(NDSplineSpace &r, const PreparedCell &cell, int p) {
  if (Held(cell, p)) return 0.0;
  int order[kNDMaxAxes];
  const int corners = GatherWithLast(r, &p, 1, order);
  ReduceAlong(r, order, r.active - 1, corners);
  const double d = Difference(r, p, r.cornerValues[0], r.cornerValues[1]);
  r.cornerValues[0] = d;
  return d;
}

double MixedAt(NDSplineSpace &r, int p, int q) {
  int order[kNDMaxAxes];
  const int last[2] = {p, q};
  const int corners = GatherWithLast(r, last, 2, order);
  ReduceAlong(r, order, r.active - 2, corners);
  const double *v = r.cornerValues.data();
  const double lowQ = Difference(r, p, v[0], v[1]);
  const double highQ = Difference(r, p, v[2], v[3]);
  const double d = Difference(r, q, lowQ, highQ);
  r.cornerValues[0] = d;
  return d;
}

double Value(NDSplineSpace &r, const double *point) {
  PrepareCell(r, point);
  const double v = r.kind == kNDConstant ? ConstantValue(r) : LinearValue(r);
  r.cornerValues[0] = v;
  return v;
}

double Derivative(NDSplineSpace &r, const double *point, int p) {
  if (r.kind == kNDConstant || p >= r.active) return 0.0;
  const PreparedCell cell = PrepareCell(r, point);
  return DerivativeAt(r, cell, p);
}

void AllDerivatives(NDSplineSpace &r, const double *point, double *out) {
  if (r.kind == kNDConstant) {
    for (int p = 0; p < r.active; ++p) out[p] = 0.0;
    return;
  }
  const PreparedCell cell = PrepareCell(r, point);
  for (int p = 0; p < r.active; ++p) out[p] = DerivativeAt(r, cell, p);
}

// Held axes are not special here: the cell's own cross slope.
double Second(NDSplineSpace &r, const double *point, int p, int q) {
  if (r.kind == kNDConstant || p == q || p >= r.active || q >= r.active) return 0.0;
  PrepareCell(r, point);
  return MixedAt(r, p, q);
}

void AllSeconds(NDSplineSpace &r, const double *point, double *packed) {
  const int a = r.active;
  for (int k = 0; k < a * (a + 1) / 2; ++k) packed[k] = 0.0;
  if (r.kind == kNDConstant || a < 2) return;
  PrepareCell(r, point);
  for (int p = 0; p < a; ++p)
    for (int q = p + 1; q < a; ++q) packed[PackedIndex(p, q, a)] = MixedAt(r, p, q);
}

// ---- Integrals of one-axis tables ------------------------------------------

// The value at 0 as a free evaluation gives it (no wrap, no memory, end rules
// of the indicators), independent of the evaluation in progress.
double FreeLinearValueAtZero(const NDSplineSpace &r) {
  const std::vector<double> &x = r.axes[0];
  const std::vector<double> &y = r.table;
  const int n = r.points[0];
  const double zero = 0.0;
  int i = getintbin_(&zero, x.data(), &n);
  if (i == -1) {
    if (r.indicators[0] == 2) return y[0];
    i = 0;
  } else if (i == n - 1) {
    if (r.indicators[1] == 2) return y[static_cast<size_t>(n - 1)];
    i = n - 2;
  }
  const size_t k = static_cast<size_t>(i);
  return lininterp(0.0, x[k], x[k + 1], y[k], y[k + 1]);
}

// Integrals from 0 to every point: trapezoids for the linear kind, steps of
// the lower corner's value for the constant kind; the piece that contains 0
// follows the end rules a free evaluation applies there.
void BuildIntegrals(NDSplineSpace &r) {
  const std::vector<double> &x = r.axes[0];
  const std::vector<double> &y = r.table;
  const int n = r.points[0];
  try {
    r.integrals.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc &) {
    MemoryError("ComputeIntegrals");
  }
  std::vector<double> &integral = r.integrals;
  const double zero = 0.0;
  const int k = getintbin_(&zero, x.data(), &n);
  if (r.kind == kNDLinear) {
    const double v0 = FreeLinearValueAtZero(r);
    double first;
    if (k == -1 || k == 0) {
      first = (v0 + y[0]) * x[0] / 2.0;
    } else {
      first = 0.0;
      for (int j = 0; j < k; ++j)
        first -= (y[static_cast<size_t>(j + 1)] + y[static_cast<size_t>(j)]) *
                 (x[static_cast<size_t>(j + 1)] - x[static_cast<size_t>(j)]) / 2.0;
      first += (y[static_cast<size_t>(k)] + v0) * x[static_cast<size_t>(k)] / 2.0;
    }
    integral[0] = first;
    for (size_t j = 1; j < static_cast<size_t>(n); ++j)
      integral[j] = integral[j - 1] + (y[j] + y[j - 1]) * (x[j] - x[j - 1]) / 2.0;
    return;
  }
  // Constant kind: G(j), the integral from x(0), then shifted to start at 0.
  for (size_t j = 1; j < static_cast<size_t>(n); ++j)
    integral[j] = integral[j - 1] + y[j - 1] * (x[j] - x[j - 1]);
  double atZero;
  if (k == -1) {
    atZero = y[0] * (0.0 - x[0]);
  } else {
    int c = k;
    if (k == n - 1 && r.indicators[1] != 2 && n >= 2) c = n - 2;  // last interval continues
    const size_t s = static_cast<size_t>(c);
    atZero = integral[s] + y[s] * (0.0 - x[s]);
  }
  for (double &value : integral) value -= atZero;
}

const NDKindEvaluator kMultilinear = {&Value, &Derivative, &AllDerivatives, &Second,
                                      &AllSeconds};

}  // namespace

const NDKindEvaluator &MultilinearEvaluator() { return kMultilinear; }

double MultilinearIntegral(NDSplineSpace &r, const double *point) {
  const PreparedCell cell = PrepareCell(r, point);
  if (r.integrals.empty()) BuildIntegrals(r);
  const std::vector<double> &x = r.axes[0];
  const std::vector<double> &y = r.table;
  const std::vector<double> &integral = r.integrals;
  const int n = r.points[0];
  const double u = cell.unclamped[0];  // wrapped on a cyclic axis, never clamped
  const size_t last = static_cast<size_t>(n - 1);
  double result;
  // Beyond a held end the value stays the end value, so the integral keeps
  // growing with it.
  if (cell.heldLow & 1u) {
    result = integral[0] + y[0] * (u - x[0]);
  } else if (cell.heldHigh & 1u) {
    result = integral[last] + y[last] * (u - x[last]);
  } else {
    const size_t i = static_cast<size_t>(r.current[0]);
    if (r.kind == kNDConstant) {
      result = integral[i] + y[i] * (u - x[i]);
    } else if (u == x[i]) {
      result = integral[i];
    } else {
      // The trapezoid under the cell's own line, also where a held or
      // extended cell is continued beyond its ends.
      const double v = lininterp(u, x[i], x[i + 1], y[i], y[i + 1]);
      result = integral[i] + (v + y[i]) / 2.0 * (u - x[i]);
    }
  }
  r.cornerValues[0] = result;
  return result;
}

}  // namespace qor::tables
