// Bicubic patches of a two-axis n-D cubic spline: knot slopes along every
// grid line, mixed derivatives from splines of those slopes, then per cell
// the 16 Hermite coefficients in offsets from the cell's lower corner.
#include <algorithm>
#include <vector>

#include "runtime/qorutils.h"
#include "tables/nd_tables/nd_cubic_kernels.h"
#include "tables/nd_tables/nd_spline_record.h"

namespace {

// Cubic Hermite basis on a cell of width h: coefficient k of the offset
// power from (f0, f1, d0, d1).
void HermiteRows(double h, double rows[4][4]) {
  const double h2 = h * h;
  const double h3 = h2 * h;
  const double table[4][4] = {{1, 0, 0, 0},
                              {0, 0, 1, 0},
                              {-3 / h2, 3 / h2, -2 / h, -1 / h},
                              {2 / h3, -2 / h3, 1 / h2, 1 / h2}};
  std::copy(&table[0][0], &table[0][0] + 16, &rows[0][0]);
}

}  // namespace

extern "C" {

void coef_bicubic(const double *u, const double *ux, const double *uy, const double *uxy,
                  const double *x, const double *y, int nx, int ny,
                  std::vector<double> *cells) {
  for (int j = 0; j + 1 < ny; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      double hx[4][4];
      double hy[4][4];
      HermiteRows(x[i + 1] - x[i], hx);
      HermiteRows(y[j + 1] - y[j], hy);
      // f[r][s]: r, s = corner 0, corner 1, derivative at 0, derivative at 1
      // along x and along y.
      double f[4][4];
      for (int r = 0; r < 4; ++r) {
        for (int s = 0; s < 4; ++s) {
          const int index = (i + (r & 1)) + nx * (j + (s & 1));
          const double *field = r < 2 ? (s < 2 ? u : uy) : (s < 2 ? ux : uxy);
          f[r][s] = field[index];
        }
      }
      std::vector<double> &c = cells[i + nx * j];
      c.assign(16, 0.0);
      for (int p = 0; p < 4; ++p) {
        for (int q = 0; q < 4; ++q) {
          double sum = 0.0;
          for (int r = 0; r < 4; ++r) {
            if (hx[p][r] == 0.0) continue;
            for (int s = 0; s < 4; ++s) sum += hx[p][r] * f[r][s] * hy[q][s];
          }
          c[p + 4 * q] = sum;
        }
      }
    }
  }
}

void BiCubicSpline(const double *x, const double *y, const double *u, int nx, int ny,
                   std::vector<double> *cells, double *ux, double *uy, double *uxy,
                   const int *codes, const double *slopes) {
  qor::tables::SplineCubWork work(static_cast<size_t>(std::max(nx, ny)), "BiCubicSpline");
  for (int j = 0; j < ny; ++j) {
    double *line = ux + nx * j;
    if (codes[0] == 2) line[0] = slopes[0];
    if (codes[1] == 2) line[nx - 1] = slopes[1];
    work.Slopes(x, u + nx * j, line, nx, codes[0], codes[1], 1);
  }
  for (int i = 0; i < nx; ++i) {
    if (codes[2] == 2) uy[i] = slopes[2];
    if (codes[3] == 2) uy[i + nx * (ny - 1)] = slopes[3];
    work.Slopes(y, u + i, uy + i, ny, codes[2], codes[3], nx);
  }
  // Mixed derivatives: d/dx of the y-slopes on the edge lines, then d/dy of
  // the x-slopes along every column, clamped to those edge values.
  for (int j : {0, ny - 1}) work.Slopes(x, uy + nx * j, uxy + nx * j, nx, 1, 1, 1);
  for (int i = 0; i < nx; ++i) work.Slopes(y, ux + i, uxy + i, ny, 2, 2, nx);
  coef_bicubic(u, ux, uy, uxy, x, y, nx, ny, cells);
}

void RecursiveCubic(NDSplineSpace *spline, int lastAxis, int offset, const double *endSlopes) {
  (void)lastAxis;
  NDSplineSpace &r = *spline;
  const int nx = r.points[0];
  const int ny = r.points[1];
  const size_t size = static_cast<size_t>(nx) * static_cast<size_t>(ny);
  // Allocation failures here reach the creator, which frees the record.
  for (int k : {0, 1, 3}) r.construction[static_cast<size_t>(k)].assign(size, 0.0);
  r.cells.assign(size, std::vector<double>());
  const int codes[4] = {r.indicators[0], r.indicators[1], r.indicators[2], r.indicators[3]};
  BiCubicSpline(r.axes[0].data(), r.axes[1].data(), r.table.data() + offset, nx, ny,
                r.cells.data() + offset, r.construction[0].data(), r.construction[1].data(),
                r.construction[3].data(), codes, endSlopes);
}

}  // extern "C"
