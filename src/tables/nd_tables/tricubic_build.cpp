// Tricubic patches of a three-axis n-D cubic spline: the three first
// derivatives, the three mixed second derivatives and the mixed third
// derivative at every grid point from splines along grid lines, then per
// cell the 64 coefficients on the unit cell as the tricubic interpolation
// matrix times the width-scaled corner data.
#include <algorithm>
#include <vector>

#include "runtime/qorutils.h"
#include "tables/nd_tables/nd_cubic_kernels.h"
#include "tables/nd_tables/nd_spline_record.h"

namespace {

constexpr int kA[64 * 64] = {
#include "tables/nd_tables/tricubic_matrix.inc"
};

using Work = qor::tables::SplineCubWork;

// Slopes of src along one grid line (n points of axis x from base, step
// stride) into dst, with the given end codes.
void Line(Work &w, const double *x, const double *src, double *dst, int n, int base, int stride,
          int low, int high) {
  w.Slopes(x, src + base, dst + base, n, low, high, stride);
}

}  // namespace

extern "C" {

void matmul64(double *out, const double *in) {
  for (int i = 0; i < 64; ++i) {
    double sum = 0.0;
    const int *row = kA + 64 * i;
    for (int j = 0; j < 64; ++j) {
      if (row[j] != 0) sum += row[j] * in[j];
    }
    out[i] = sum;
  }
}

void coef_tricubic(NDSplineSpace *spline) {
  NDSplineSpace &r = *spline;
  const int nx = r.points[0];
  const int ny = r.points[1];
  const int nz = r.points[2];
  const std::vector<double> &x = r.axes[0];
  const std::vector<double> &y = r.axes[1];
  const std::vector<double> &z = r.axes[2];
  // The data blocks in the matrix's order: value, t, v, w, tv, tw, vw, tvw.
  const double *fields[8] = {r.table.data(),           r.construction[0].data(),
                             r.construction[1].data(), r.construction[2].data(),
                             r.construction[3].data(), r.construction[4].data(),
                             r.construction[5].data(), r.construction[6].data()};
  constexpr int kBits[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                               {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  double data[64];
  for (int k = 0; k + 1 < nz; ++k) {
    for (int j = 0; j + 1 < ny; ++j) {
      for (int i = 0; i + 1 < nx; ++i) {
        const double h[3] = {x[i + 1] - x[i], y[j + 1] - y[j], z[k + 1] - z[k]};
        for (int block = 0; block < 8; ++block) {
          double scale = 1.0;
          for (int axis = 0; axis < 3; ++axis) {
            if (kBits[block][axis]) scale *= h[axis];
          }
          for (int corner = 0; corner < 8; ++corner) {
            const int index = (i + (corner & 1)) + nx * (j + ((corner >> 1) & 1)) +
                              nx * ny * (k + ((corner >> 2) & 1));
            data[8 * block + corner] = fields[block][index] * scale;
          }
        }
        std::vector<double> &cell = r.cells[static_cast<size_t>(i + nx * j + nx * ny * k)];
        cell.resize(64);
        matmul64(cell.data(), data);
      }
    }
  }
}

void TriCubicSpline(NDSplineSpace *spline, const double *endSlopes) {
  NDSplineSpace &r = *spline;
  const int nx = r.points[0];
  const int ny = r.points[1];
  const int nz = r.points[2];
  const int sy = nx;
  const int sz = nx * ny;
  const size_t size = static_cast<size_t>(sz) * static_cast<size_t>(nz);
  // Allocation failures of the fields reach the creator, which frees the
  // record; the work arrays name this kernel.
  for (std::vector<double> &field : r.construction) field.assign(size, 0.0);
  r.cells.assign(size, std::vector<double>());
  Work w(static_cast<size_t>(std::max({nx, ny, nz})), "TriCubicSpline");
  const double *x = r.axes[0].data();
  const double *y = r.axes[1].data();
  const double *z = r.axes[2].data();
  const double *u = r.table.data();
  double *ux = r.construction[0].data();
  double *uy = r.construction[1].data();
  double *uz = r.construction[2].data();
  double *uxy = r.construction[3].data();
  double *uxz = r.construction[4].data();
  double *uyz = r.construction[5].data();
  double *uxyz = r.construction[6].data();
  const int *code = r.indicators.data();
  auto Clamp = [&](double *field, int base, int last, int axis) {
    if (code[2 * axis] == 2) field[base] = endSlopes[2 * axis];
    if (code[2 * axis + 1] == 2) field[last] = endSlopes[2 * axis + 1];
  };
  for (int k = 0; k < nz; ++k) {
    for (int j = 0; j < ny; ++j) {
      const int base = sy * j + sz * k;
      Clamp(ux, base, base + nx - 1, 0);
      Line(w, x, u, ux, nx, base, 1, code[0], code[1]);
    }
  }
  for (int k = 0; k < nz; ++k) {
    for (int i = 0; i < nx; ++i) {
      const int base = i + sz * k;
      Clamp(uy, base, base + sy * (ny - 1), 1);
      Line(w, y, u, uy, ny, base, sy, code[2], code[3]);
    }
  }
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const int base = i + sy * j;
      Clamp(uz, base, base + sz * (nz - 1), 2);
      Line(w, z, u, uz, nz, base, sz, code[4], code[5]);
    }
  }
  // Each mixed derivative: natural splines across the first and last lines
  // of the second axis, then splines along that axis clamped to them.
  for (int k = 0; k < nz; ++k) {
    for (int j : {0, ny - 1}) Line(w, x, uy, uxy, nx, sy * j + sz * k, 1, 1, 1);
    for (int i = 0; i < nx; ++i) Line(w, y, ux, uxy, ny, i + sz * k, sy, 2, 2);
  }
  for (int j = 0; j < ny; ++j) {
    for (int k : {0, nz - 1}) Line(w, x, uz, uxz, nx, sy * j + sz * k, 1, 1, 1);
    for (int i = 0; i < nx; ++i) Line(w, z, ux, uxz, nz, i + sy * j, sz, 2, 2);
  }
  for (int i = 0; i < nx; ++i) {
    for (int k : {0, nz - 1}) Line(w, y, uz, uyz, ny, i + sz * k, sy, 1, 1);
    for (int j = 0; j < ny; ++j) Line(w, z, uy, uyz, nz, i + sy * j, sz, 2, 2);
  }
  for (int i = 0; i < nx; ++i) {
    for (int k : {0, nz - 1}) Line(w, y, uxz, uxyz, ny, i + sz * k, sy, 1, 1);
    for (int j = 0; j < ny; ++j) Line(w, z, uxy, uxyz, nz, i + sy * j, sz, 2, 2);
  }
  w.Release();
  coef_tricubic(&r);
}

}  // extern "C"
