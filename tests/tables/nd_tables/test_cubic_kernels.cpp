// Kernels of the n-D cubic kinds: slopes, solvers, patches and the tricubic
// matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tables/nd_tables/nd_cubic_kernels.h"
#include "tables/spline_services.h"

namespace {

// Rebuilds B (coefficients -> corner data of the unit cube) from the
// monomials and checks the committed A is its exact inverse.
TEST(TricubicMatrix, IsTheExactInverseOfTheCornerDataMap) {
  static constexpr int kBits[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                      {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  auto monomial = [](int p, int order, int s) -> double {
    if (order > p) return 0.0;
    double f = 1.0;
    for (int k = 0; k < order; ++k) f *= p - k;
    return (p - order == 0 || s == 1) ? f : 0.0;
  };
  std::vector<double> a(64 * 64);
  int nonZero = 0;
  for (int col = 0; col < 64; ++col) {
    double e[64] = {};
    e[col] = 1.0;
    double out[64];
    matmul64(out, e);
    for (int row = 0; row < 64; ++row) {
      a[row * 64 + col] = out[row];
      if (out[row] != 0.0) ++nonZero;
      EXPECT_LE(std::fabs(out[row]), 27.0);
    }
  }
  EXPECT_EQ(nonZero, 1000);
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 64; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 64; ++k) {
        const int block = k / 8, corner = k % 8;
        double b = 1.0;
        const int p[3] = {j % 4, (j / 4) % 4, j / 16};
        for (int axis = 0; axis < 3; ++axis) {
          b *= monomial(p[axis], kBits[block][axis], (corner >> axis) & 1);
        }
        sum += a[i * 64 + k] * b;
      }
      EXPECT_EQ(sum, i == j ? 1.0 : 0.0) << i << "," << j;
    }
  }
  // Rows 0 .. 2: the value, the t-slope and the Hermite row at corner 0.
  EXPECT_EQ(a[0 * 64 + 0], 1.0);
  EXPECT_EQ(a[1 * 64 + 8], 1.0);
  EXPECT_EQ(a[2 * 64 + 0], -3.0);
  EXPECT_EQ(a[2 * 64 + 1], 3.0);
  EXPECT_EQ(a[2 * 64 + 8], -2.0);
  EXPECT_EQ(a[2 * 64 + 9], -1.0);
}

// f = x y z on a cell of widths (2, 3, 4) at the origin: the coefficients
// of t v w with x = 2t, y = 3v, z = 4w are 24 t v w.
TEST(CubicKernels, TricubicPatchOfProduct) {
  const double h[3] = {2, 3, 4};
  double data[64] = {};
  // Corner data: value, t, v, w, tv, tw, vw, tvw blocks, scaled by widths.
  for (int corner = 0; corner < 8; ++corner) {
    const double x = h[0] * (corner & 1), y = h[1] * ((corner >> 1) & 1),
                 z = h[2] * ((corner >> 2) & 1);
    const double block[8] = {x * y * z,        y * z * h[0],        x * z * h[1],
                             x * y * h[2],     z * h[0] * h[1],     y * h[0] * h[2],
                             x * h[1] * h[2],  h[0] * h[1] * h[2]};
    for (int b = 0; b < 8; ++b) data[8 * b + corner] = block[b];
  }
  double patch[64];
  matmul64(patch, data);
  const double corner[3] = {0, 0, 0};
  const double at[3] = {1, 1.5, 2};
  EXPECT_NEAR(EvalTricubic(at, h, corner, patch), 3.0, 1e-13);
  EXPECT_NEAR(EvalTricubicOverDz(at, h, corner, patch), 1.5, 1e-13);
  EXPECT_NEAR(TricubicFromBicubic(at, h, corner, patch, EvalBicubic), 3.0, 1e-13);
  // The layer rule's z derivative is in the unit coordinate w = z / 4, not
  // yet divided by the width: 4 x y.
  EXPECT_NEAR(TricubicOverDzFromBicubic(at, h, corner, patch, EvalBicubic), 6.0, 1e-13);
}

// A patch that is a cubic in w alone, 1 + 2 w + 3 w^2 + 4 w^3 (each layer a
// constant): at w = 0.5 the layers give the value 3.25 and the derivative
// 2 + 6 w + 12 w^2 = 8 in the unit coordinate.
TEST(CubicKernels, TricubicLayersOfACubicInW) {
  const double h[3] = {2, 3, 4};
  double patch[64] = {};
  for (int r = 0; r < 4; ++r) patch[16 * r] = r + 1.0;
  const double corner[3] = {0, 0, 0};
  const double at[3] = {1, 1.5, 2};
  EXPECT_NEAR(TricubicFromBicubic(at, h, corner, patch, EvalBicubic), 3.25, 1e-14);
  EXPECT_NEAR(TricubicOverDzFromBicubic(at, h, corner, patch, EvalBicubic), 8.0, 1e-14);
  EXPECT_NEAR(EvalTricubicOverDz(at, h, corner, patch), 8.0 / 4.0, 1e-14);
}

TEST(CubicKernels, BicubicCoefficientsOfProduct) {
  const double x[2] = {0.5, 2.0}, y[2] = {-1.0, 3.0};
  double u[4], ux[4], uy[4], uxy[4];
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      u[i + 2 * j] = x[i] * y[j];
      ux[i + 2 * j] = y[j];
      uy[i + 2 * j] = x[i];
      uxy[i + 2 * j] = 1.0;
    }
  }
  std::vector<double> cells[4];
  coef_bicubic(u, ux, uy, uxy, x, y, 2, 2, cells);
  const std::vector<double> &c = cells[0];
  ASSERT_EQ(c.size(), 16u);
  for (int k = 0; k < 16; ++k) {
    const double expected = k == 0 ? x[0] * y[0] : k == 1 ? y[0] : k == 4 ? x[0] : k == 5 ? 1.0 : 0.0;
    EXPECT_NEAR(c[k], expected, 1e-14) << k;
  }
}

// Clamped slopes of a quadratic are exact at the interior knots; periodic
// slopes agree at the seam and match a periodic three-point solve.
TEST(CubicKernels, SplineSlopes) {
  const double x[5] = {0.0, 0.5, 1.5, 2.0, 3.5};
  double y[5], dy[5], d[5], e[5], q[5], c[5];
  for (int i = 0; i < 5; ++i) y[i] = x[i] * x[i] - x[i];
  dy[0] = -1.0;
  dy[4] = 6.0;
  SplineCub(x, y, dy, 5, 2, 2, d, e, q, c, 1);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(dy[i], 2 * x[i] - 1, 1e-13);
  const double xp[4] = {0.0, 1.0, 2.5, 4.0};
  const double yp[4] = {1.0, 3.0, -2.0, 1.0};
  SplineCub(xp, yp, dy, 4, 3, 3, d, e, q, c, 1);
  EXPECT_EQ(dy[0], dy[3]);
  // Three points periodic: unknowns s0, s1 with both couplings in c0.
  const double x3[3] = {0.0, 1.0, 3.0};
  const double y3[3] = {2.0, 5.0, 2.0};
  SplineCub(x3, y3, dy, 3, 3, 3, d, e, q, c, 1);
  // Dense: rows i of e_{i-1} s_{i-1} + 2(e_{i-1}+e_i) s_i + e_i s_{i+1} with
  // e = (1, 1/2), b = (3, -3/4); s2 = s0.
  const double e0 = 1.0, e1 = 0.5, b0 = 3.0, b1 = -0.75;
  const double a11 = 2 * (e0 + e1), a12 = e0 + e1, r1 = 3 * (b0 + b1);
  const double a22 = 2 * (e0 + e1), r2 = 3 * (b0 + b1);
  const double det = a11 * a22 - a12 * a12;
  EXPECT_NEAR(dy[0], (r1 * a22 - a12 * r2) / det, 1e-13);
  EXPECT_NEAR(dy[1], (a11 * r2 - a12 * r1) / det, 1e-13);
  EXPECT_EQ(dy[2], dy[0]);
}

TEST(CubicKernels, OneAxisPieces) {
  const double knots[2] = {1.0, 3.0}, values[2] = {2.0, -1.0}, m[2] = {0.0, 0.0};
  EXPECT_EQ(EvalCubic(1.0, knots, values, m), 2.0);
  EXPECT_NEAR(EvalCubic(3.0, knots, values, m), -1.0, 1e-15);
  EXPECT_NEAR(EvalCubic(2.0, knots, values, m), 0.5, 1e-15);
  EXPECT_NEAR(EvalCubicOverDx(5.0, knots, values, m), -1.5, 1e-15);
}

}  // namespace
