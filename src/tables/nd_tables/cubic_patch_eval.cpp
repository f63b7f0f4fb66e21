// Polynomial pieces of the n-D cubic kinds inside one cell: the moment-form
// cubic of one axis, the bicubic patch in offsets from the lower corner, and
// the tricubic patch on the unit cell read as four bicubic layers in w. The
// cell was chosen by the caller; outside it the formulas simply continue.
#include "tables/spline_services.h"

namespace {

// Σ_p k(p, o) c[p·step] d^(p-o), the o-th derivative of a cubic in d with
// coefficients c[0], c[step], c[2 step], c[3 step], by Horner's rule.
double CubicDerivative(const double *c, int step, int order, double d) {
  // Row o holds k(p, o), the factor that the o-th derivative puts on c_p d^p: 1 for the value, p
  // for the slope, p(p-1) for the curvature; only orders 0 to 2 have a row.
  static constexpr double kFactor[3][4] = {{1, 1, 1, 1}, {0, 1, 2, 3}, {0, 0, 2, 6}};
  double sum = 0.0;
  // Terms with p < order vanish, so Horner stops at p = order. For order 1 and coefficients c0..c3
  // the sum goes 3c3, then 3c3 d + 2c2, then (3c3 d + 2c2) d + c1 = c1 + 2c2 d + 3c3 d².
  for (int p = 3; p >= order; --p) sum = sum * d + kFactor[order][p] * c[p * step];
  return sum;
}

// ∂^(ox+oy) of the bicubic patch at the point: the inner polynomials in dy.
double Bicubic(const double *point, const double *corner, const double *patch, int ox, int oy) {
  const double dx = point[0] - corner[0];
  const double dy = point[1] - corner[1];
  double inner[4];
  // patch + p with step 4 picks c[p], c[p+4], c[p+8], c[p+12], the coefficients of dy^0..dy^3 that
  // multiply dx^p, so inner[p] is the oy-th dy-derivative of that column.
  for (int p = 0; p < 4; ++p) inner[p] = CubicDerivative(patch + p, 4, oy, dy);
  // The four column results are in turn the coefficients of a cubic in dx, which is differentiated
  // ox times.
  return CubicDerivative(inner, 1, ox, dx);
}

// A point of a tricubic cell in the cell's normalised coordinates: the first
// two as a point whose offsets from the corner are t and v (the form the
// bicubic layers read), and w.
struct UnitCellPoint {
  double local[2];
  double w;
};

UnitCellPoint ToUnitCell(const double *point, const double *widths, const double *corner) {
  const double t = (point[0] - corner[0]) / widths[0];
  const double v = (point[1] - corner[1]) / widths[1];
  const double w = (point[2] - corner[2]) / widths[2];
  // local adds t and v back onto the corner so that Bicubic, which subtracts the corner, sees dx =
  // t and dy = v: corner 2, width 0.5 and point 2.25 give t = 0.5, local 2.5, dx 0.5.
  return {{corner[0] + t, corner[1] + v}, w};
}

// ∂^(ox+oy+oz) of the tricubic patch, in the cell's normalised coordinates
// and divided by the matching widths.
double Tricubic(const double *point, const double *widths, const double *corner,
                const double *patch, int ox, int oy, int oz) {
  const UnitCellPoint cell = ToUnitCell(point, widths, corner);
  const double w = cell.w;
  double layers[4];
  // Each layer is a 16-coefficient bicubic block, and block r (offset 16 r) multiplies w^r; its x
  // and y derivatives are taken in t and v.
  for (int r = 0; r < 4; ++r) layers[r] = Bicubic(cell.local, corner, patch + 16 * r, ox, oy);
  // By the chain rule d/dx = (1/width) d/dt, so each derivative order along an axis divides once
  // more by that width: width 0.5 and ox = 1 give scale 0.5, which doubles the unit-cell slope.
  double scale = 1.0;
  for (int k = 0; k < ox; ++k) scale *= widths[0];
  for (int k = 0; k < oy; ++k) scale *= widths[1];
  for (int k = 0; k < oz; ++k) scale *= widths[2];
  // The four layer results are the coefficients of a cubic in w, which is differentiated oz times.
  return CubicDerivative(layers, 1, oz, w) / scale;
}

}  // namespace

extern "C" {

// knots, values and second point at the cell's lower knot, and second holds the curvatures at the
// two knots. a runs from 1 to 0 and b from 0 to 1 across the cell, and a(a² - 1) and b(b² - 1)
// vanish at both knots, so x = knots[0] gives values[0] exactly. knots[1] must differ from
// knots[0].
double EvalCubic(double x, const double *knots, const double *values, const double *second) {
  const double h = knots[1] - knots[0];
  const double a = (knots[1] - x) / h;
  const double b = (x - knots[0]) / h;
  return ((a * values[0] + b * values[1]) + h * h * a * (a * a - 1.0) / 6.0 * second[0]) +
         h * h * b * (b * b - 1.0) / 6.0 * second[1];
}

// This is the x-derivative of EvalCubic: da/dx = -1/h and db/dx = 1/h turn the term h² a(a² - 1)/6
// into -h(3a² - 1)/6 and the b term into +h(3b² - 1)/6. The values enter only through their chord
// slope.
double EvalCubicOverDx(double x, const double *knots, const double *values,
                       const double *second) {
  const double h = knots[1] - knots[0];
  const double a = (knots[1] - x) / h;
  const double b = (x - knots[0]) / h;
  return (values[1] - values[0]) / h - h * (3.0 * a * a - 1.0) / 6.0 * second[0] +
         h * (3.0 * b * b - 1.0) / 6.0 * second[1];
}

// The curvature is linear between the knot curvatures: it is second[0] at knots[0] and second[1]
// at knots[1].
double EvalCubicOverDx2(double x, const double *knots, const double *second) {
  const double h = knots[1] - knots[0];
  return (second[0] * (knots[1] - x) + second[1] * (x - knots[0])) / h;
}

// Kept for the library's completeness; nothing evaluates a monotone cubic.
double EvalMonoCubic(void) { return 0.0; }

double EvalBicubic(const double *point, const double *corner, const double *patch) {
  return Bicubic(point, corner, patch, 0, 0);
}
double EvalBicubicOverDx(const double *point, const double *corner, const double *patch) {
  return Bicubic(point, corner, patch, 1, 0);
}
double EvalBicubicOverDy(const double *point, const double *corner, const double *patch) {
  return Bicubic(point, corner, patch, 0, 1);
}
double EvalBicubicOverDx2(const double *point, const double *corner, const double *patch) {
  return Bicubic(point, corner, patch, 2, 0);
}
double EvalBicubicOverDy2(const double *point, const double *corner, const double *patch) {
  return Bicubic(point, corner, patch, 0, 2);
}
double EvalBicubicOverDxDy(const double *point, const double *corner, const double *patch) {
  return Bicubic(point, corner, patch, 1, 1);
}
// derivatives receives the gradient, x first and then y.
void EvalBicubicOverAllDx(const double *point, const double *corner, const double *patch,
                          double *derivatives) {
  derivatives[0] = Bicubic(point, corner, patch, 1, 0);
  derivatives[1] = Bicubic(point, corner, patch, 0, 1);
}
// The three second derivatives are written in the upper-triangle order xx, xy, yy.
void EvalBicubicOverAllDx2(const double *point, const double *corner, const double *patch,
                           double *derivatives) {
  derivatives[0] = Bicubic(point, corner, patch, 2, 0);
  derivatives[1] = Bicubic(point, corner, patch, 1, 1);
  derivatives[2] = Bicubic(point, corner, patch, 0, 2);
}

// evaluator is one of the bicubic entry points and is applied to each layer at the normalised
// offsets; the layers are then summed in w by Horner as b0 + w(b1 + w(b2 + w b3)). No width
// scaling is applied, so results are per unit of t, v and w.
double TricubicFromBicubic(const double *point, const double *widths, const double *corner,
                           const double *patch,
                           double (*evaluator)(const double *, const double *, const double *)) {
  const UnitCellPoint cell = ToUnitCell(point, widths, corner);
  const double w = cell.w;
  double b[4];
  for (int r = 0; r < 4; ++r) b[r] = evaluator(cell.local, corner, patch + 16 * r);
  return b[0] + w * (b[1] + w * (b[2] + w * b[3]));
}

double TricubicOverDzFromBicubic(const double *point, const double *widths,
                                 const double *corner, const double *patch,
                                 double (*evaluator)(const double *, const double *,
                                                     const double *)) {
  const UnitCellPoint cell = ToUnitCell(point, widths, corner);
  const double w = cell.w;
  double b[4];
  // b[0] is the w^0 layer, which the w-derivative drops, so it is neither computed nor read.
  for (int r = 1; r < 4; ++r) b[r] = evaluator(cell.local, corner, patch + 16 * r);
  // This is d/dw of the layer sum: b1 + 2 b2 w + 3 b3 w².
  return b[1] + w * (2.0 * b[2] + 3.0 * w * b[3]);
}

double EvalTricubic(const double *point, const double *widths, const double *corner,
                    const double *patch) {
  return Tricubic(point, widths, corner, patch, 0, 0, 0);
}
double EvalTricubicOverDx(const double *point, const double *widths, const double *corner,
                          const double *patch) {
  return Tricubic(point, widths, corner, patch, 1, 0, 0);
}
double EvalTricubicOverDy(const double *point, const double *widths, const double *corner,
                          const double *patch) {
  return Tricubic(point, widths, corner, patch, 0, 1, 0);
}
double EvalTricubicOverDz(const double *point, const double *widths, const double *corner,
                          const double *patch) {
  return Tricubic(point, widths, corner, patch, 0, 0, 1);
}
double EvalTricubicOverDx2(const double *point, const double *widths, const double *corner,
                           const double *patch) {
  return Tricubic(point, widths, corner, patch, 2, 0, 0);
}
double EvalTricubicOverDy2(const double *point, const double *widths, const double *corner,
                           const double *patch) {
  return Tricubic(point, widths, corner, patch, 0, 2, 0);
}
double EvalTricubicOverDz2(const double *point, const double *widths, const double *corner,
                           const double *patch) {
  return Tricubic(point, widths, corner, patch, 0, 0, 2);
}
double EvalTricubicOverDxDy(const double *point, const double *widths, const double *corner,
                            const double *patch) {
  return Tricubic(point, widths, corner, patch, 1, 1, 0);
}
double EvalTricubicOverDxDz(const double *point, const double *widths, const double *corner,
                            const double *patch) {
  return Tricubic(point, widths, corner, patch, 1, 0, 1);
}
double EvalTricubicOverDyDz(const double *point, const double *widths, const double *corner,
                            const double *patch) {
  return Tricubic(point, widths, corner, patch, 0, 1, 1);
}
void EvalTricubicOverAllDx(const double *point, const double *widths, const double *corner,
                           const double *patch, double *derivatives) {
  derivatives[0] = Tricubic(point, widths, corner, patch, 1, 0, 0);
  derivatives[1] = Tricubic(point, widths, corner, patch, 0, 1, 0);
  derivatives[2] = Tricubic(point, widths, corner, patch, 0, 0, 1);
}
// The six second derivatives are written in the upper-triangle row order xx, xy, xz, yy, yz, zz.
void EvalTricubicOverAllDx2(const double *point, const double *widths, const double *corner,
                            const double *patch, double *derivatives) {
  derivatives[0] = Tricubic(point, widths, corner, patch, 2, 0, 0);
  derivatives[1] = Tricubic(point, widths, corner, patch, 1, 1, 0);
  derivatives[2] = Tricubic(point, widths, corner, patch, 1, 0, 1);
  derivatives[3] = Tricubic(point, widths, corner, patch, 0, 2, 0);
  derivatives[4] = Tricubic(point, widths, corner, patch, 0, 1, 1);
  derivatives[5] = Tricubic(point, widths, corner, patch, 0, 0, 2);
}

}  // extern "C"
