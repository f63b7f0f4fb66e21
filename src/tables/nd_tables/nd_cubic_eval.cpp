// The evaluator of the n-D cubic kind (one to three active axes). The cell
// is located and, beyond an end, the end cell is used: extrapolation mode 1
// clamps the coordinate to the end and continues with the end slopes (the
// axis is "linear"), mode 2 evaluates the end cell's polynomial at the point
// itself. Cells are held under the discontinuity protocol only for second
// derivatives: values and slopes of a cubic are continuous across cells, so
// they follow the point at once.
#include "tables/nd_tables/nd_spline_record.h"

namespace qor::tables {

namespace {

struct CubicCell {
  unsigned linear = 0;               // bit p: position p clamped to an end (mode 1)
  double unclamped[3] = {};          // the wrapped coordinate before clamping
};

bool Linear(const CubicCell &cell, int p) { return (cell.linear >> p) & 1u; }

CubicCell PrepareCell(NDSplineSpace &r, const double *point, bool seconds) {
  LocateCells(r, point);
  HoldCells(r, seconds);
  CubicCell cell;
  for (int p = 0; p < r.active; ++p) {
    const size_t k = static_cast<size_t>(p);
    const int n = r.points[k];
    const std::vector<double> &x = r.axes[k];
    int &i = r.current[k];
    cell.unclamped[k] = r.coordinates[k];
    if (i <= -1) {
      i = 0;
      if (r.extrapolationModes[2 * k] == 1) {
        r.coordinates[k] = x[0];
        cell.linear |= 1u << p;
      }
    } else if (i >= n - 1) {
      i = n - 2;
      if (r.extrapolationModes[2 * k + 1] == 1) {
        r.coordinates[k] = x[static_cast<size_t>(n - 1)];
        cell.linear |= 1u << p;
      }
    }
  }
  return cell;
}

// A partial derivative of the cell's polynomial at the current coordinates;
// order[p] is the order along position p (total at most 2).
double Partial(const NDSplineSpace &r, const int *order) {
  const double *c = r.coordinates.data();
  if (r.active == 1) {
    const size_t i = static_cast<size_t>(r.current[0]);
    const double *knots = r.axes[0].data() + i;
    const double *values = r.table.data() + i;
    const double *second = r.construction[3].data() + i;
    switch (order[0]) {
      case 0: return EvalCubic(c[0], knots, values, second);
      case 1: return EvalCubicOverDx(c[0], knots, values, second);
      default: return EvalCubicOverDx2(c[0], knots, second);
    }
  }
  size_t index = 0;
  double corner[3];
  double widths[3];
  for (int p = 0; p < r.active; ++p) {
    const size_t k = static_cast<size_t>(p);
    const size_t i = static_cast<size_t>(r.current[k]);
    index += static_cast<size_t>(r.strides[k]) * i;
    corner[k] = r.axes[k][i];
    widths[k] = r.axes[k][i + 1] - r.axes[k][i];
  }
  const double *patch = r.cells[index].data();
  if (r.active == 2) {
    const int o = order[0] * 3 + order[1];
    switch (o) {
      case 0: return EvalBicubic(c, corner, patch);
      case 3: return EvalBicubicOverDx(c, corner, patch);
      case 1: return EvalBicubicOverDy(c, corner, patch);
      case 6: return EvalBicubicOverDx2(c, corner, patch);
      case 2: return EvalBicubicOverDy2(c, corner, patch);
      default: return EvalBicubicOverDxDy(c, corner, patch);
    }
  }
  const int o = order[0] * 9 + order[1] * 3 + order[2];
  switch (o) {
    case 0: return EvalTricubic(c, widths, corner, patch);
    case 9: return EvalTricubicOverDx(c, widths, corner, patch);
    case 3: return EvalTricubicOverDy(c, widths, corner, patch);
    case 1: return EvalTricubicOverDz(c, widths, corner, patch);
    case 18: return EvalTricubicOverDx2(c, widths, corner, patch);
    case 6: return EvalTricubicOverDy2(c, widths, corner, patch);
    case 2: return EvalTricubicOverDz2(c, widths, corner, patch);
    case 12: return EvalTricubicOverDxDy(c, widths, corner, patch);
    case 10: return EvalTricubicOverDxDz(c, widths, corner, patch);
    default: return EvalTricubicOverDyDz(c, widths, corner, patch);
  }
}

double PartialAlong(const NDSplineSpace &r, int p, int q) {
  int order[3] = {0, 0, 0};
  if (p >= 0) ++order[p];
  if (q >= 0) ++order[q];
  return Partial(r, order);
}

double Offset(const NDSplineSpace &r, const CubicCell &cell, int k) {
  return cell.unclamped[k] - r.coordinates[static_cast<size_t>(k)];
}

double ValueAt(const NDSplineSpace &r, const CubicCell &cell) {
  double value = PartialAlong(r, -1, -1);
  for (int k = 0; k < r.active; ++k) {
    if (Linear(cell, k)) value += Offset(r, cell, k) * PartialAlong(r, k, -1);
  }
  return value;
}

double DerivativeAt(const NDSplineSpace &r, const CubicCell &cell, int p) {
  double slope = PartialAlong(r, p, -1);
  if (Linear(cell, p)) return slope;
  for (int k = 0; k < r.active; ++k) {
    if (k != p && Linear(cell, k)) slope += Offset(r, cell, k) * PartialAlong(r, p, k);
  }
  return slope;
}

double Value(NDSplineSpace &r, const double *point) {
  const CubicCell cell = PrepareCell(r, point, false);
  return ValueAt(r, cell);
}

double Derivative(NDSplineSpace &r, const double *point, int p) {
  const CubicCell cell = PrepareCell(r, point, false);
  return DerivativeAt(r, cell, p);
}

void AllDerivatives(NDSplineSpace &r, const double *point, double *out) {
  const CubicCell cell = PrepareCell(r, point, false);
  for (int p = 0; p < r.active; ++p) out[p] = DerivativeAt(r, cell, p);
}

double Second(NDSplineSpace &r, const double *point, int p, int q) {
  const CubicCell cell = PrepareCell(r, point, true);
  if (Linear(cell, p) && Linear(cell, q)) return 0.0;
  return PartialAlong(r, p, q);
}

void AllSeconds(NDSplineSpace &r, const double *point, double *packed) {
  const CubicCell cell = PrepareCell(r, point, true);
  const int a = r.active;
  for (int p = 0; p < a; ++p) {
    for (int q = p; q < a; ++q) {
      packed[PackedIndex(p, q, a)] = (p == q && Linear(cell, p)) ? 0.0 : PartialAlong(r, p, q);
    }
  }
}

}  // namespace

const NDKindEvaluator &CubicEvaluator() {
  static const NDKindEvaluator evaluator{Value, Derivative, AllDerivatives, Second, AllSeconds};
  return evaluator;
}

}  // namespace qor::tables
