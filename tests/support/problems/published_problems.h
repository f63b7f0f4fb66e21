// Further published DAE test problems with reference values, for accuracy
// tests and the integrator benchmark; written like dae_problems.h (residual
// F(t, y, y'), consistent y0 and y'0, algebraic flags) and counting their
// evaluations in the same counter.
//
//   AkzoNobel   the chemical Akzo Nobel problem of the published initial
//               value test set: 6 unknowns, y6 algebraic, to t = 180
//   VanDerPol   the test set's scaled Van der Pol oscillator, eps = 1e-6,
//               y(0) = (2, 0), to t = 2
//   Heat2D      u' = Laplacian(u) on a 10 x 10 grid of the unit square
//               (64 interior ODEs, 36 boundary unknowns held at 0 by
//               algebraic equations), u(0) = 16 x (1 - x) y (1 - y); its
//               exact semi-discrete solution by discrete sine expansion
//   Robertson (dae_problems.h) reference at t = 1e11 from the test set
#ifndef QOR_TEST_PROBLEMS_PUBLISHED_PROBLEMS_H
#define QOR_TEST_PROBLEMS_PUBLISHED_PROBLEMS_H

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dae_problems.h"

namespace qortest::problems {

// Published test set's Robertson solution at t = 1e11.
inline std::vector<double> RobertsonReferenceAt1e11() {
  return {2.083340149701255e-08, 8.333360770334713e-14, 0.9999999791665050};
}

struct AkzoNobel {
  static constexpr double kK1 = 18.7, kK2 = 0.58, kK3 = 0.09, kK4 = 0.42;
  static constexpr double kEquilibrium = 34.4, kKlA = 3.3, kKs = 115.83;
  static constexpr double kPco2 = 0.9, kHenry = 737.0;
  static constexpr double kEnd = 180.0;

  // The differential right-hand sides of y1 ... y5.
  static void Rates(const double *y, double *f) {
    // The square root needs y2 >= 0; a corrector iterate may dip below.
    const double root2 = std::sqrt(std::max(y[1], 0.0));
    const double r1 = kK1 * std::pow(y[0], 4) * root2;
    const double r2 = kK2 * y[2] * y[3];
    const double r3 = kK2 / kEquilibrium * y[0] * y[4];
    const double r4 = kK3 * y[0] * y[3] * y[3];
    const double r5 = kK4 * y[5] * y[5] * root2;
    const double inflow = kKlA * (kPco2 / kHenry - y[1]);
    f[0] = -2.0 * r1 + r2 - r3 - r4;
    f[1] = -0.5 * r1 - r4 - 0.5 * r5 + inflow;
    f[2] = r1 - r2 + r3;
    f[3] = -r2 + r3 - 2.0 * r4;
    f[4] = r2 - r3 + r5;
  }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    double f[5];
    Rates(y, f);
    for (int i = 0; i < 5; ++i) delta[i] = yp[i] - f[i];
    delta[5] = kKs * y[0] * y[3] - y[5];
  }
  static Problem Make() {
    Problem p{6, &Residual, {0.444, 0.00123, 0.0, 0.007, 0.0, 0.0}, std::vector<double>(6, 0.0),
              {0, 0, 0, 0, 0, 1}};
    p.y0[5] = kKs * p.y0[0] * p.y0[3];
    Rates(p.y0.data(), p.yp0.data());
    return p;
  }
  static std::vector<double> ReferenceAtEnd() {
    return {0.1150794920661702,    1.203831471567715e-3, 0.1611562887407974,
            3.656156421249283e-4,  1.708010885264404e-2, 4.873531310307455e-3};
  }
};

struct VanDerPol {
  static constexpr double kEps = 1e-6;
  static constexpr double kEnd = 2.0;
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    delta[0] = yp[0] - y[1];
    delta[1] = yp[1] - ((1.0 - y[0] * y[0]) * y[1] - y[0]) / kEps;
  }
  static Problem Make() { return {2, &Residual, {2.0, 0.0}, {0.0, -2.0 / kEps}, {0, 0}}; }
  static std::vector<double> ReferenceAtEnd() { return {1.706167732170483, -0.8928097010247975}; }
};

struct Heat2D {
  static constexpr int kSide = 10;  // grid points per direction, boundaries included
  static constexpr int kN = kSide * kSide;
  static constexpr double kH = 1.0 / (kSide - 1);

  static bool Boundary(int i, int j) {
    return i == 0 || j == 0 || i == kSide - 1 || j == kSide - 1;
  }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    for (int j = 0; j < kSide; ++j) {
      for (int i = 0; i < kSide; ++i) {
        const int k = i + j * kSide;
        if (Boundary(i, j)) {
          delta[k] = y[k];
          continue;
        }
        const double laplacian =
            (y[k - 1] + y[k + 1] + y[k - kSide] + y[k + kSide] - 4.0 * y[k]) / (kH * kH);
        delta[k] = yp[k] - laplacian;
      }
    }
  }
  static double Initial(int i, int j) {
    const double x = i * kH, z = j * kH;
    return 16.0 * x * (1.0 - x) * z * (1.0 - z);
  }
  static Problem Make() {
    Problem p{kN, &Residual, std::vector<double>(kN, 0.0), std::vector<double>(kN, 0.0),
              std::vector<int>(kN, 0)};
    for (int j = 0; j < kSide; ++j) {
      for (int i = 0; i < kSide; ++i) {
        const int k = i + j * kSide;
        if (Boundary(i, j)) {
          p.algebraic[k] = 1;
          continue;
        }
        p.y0[k] = Initial(i, j);
      }
    }
    // Consistent derivatives: the discrete Laplacian of u0 with the zero boundary.
    std::vector<double> delta(kN);
    std::vector<double> zero(kN, 0.0);
    int ires = 0;
    Residual(nullptr, 0.0, p.y0.data(), zero.data(), delta.data(), &ires);
    --Evaluations();
    for (int k = 0; k < kN; ++k) p.yp0[k] = p.algebraic[k] ? 0.0 : -delta[k];
    return p;
  }
  // Exact solution of the semi-discrete system: the sine modes of the
  // interior grid are the eigenvectors of the discrete Laplacian, with
  // eigenvalues -(4/h^2)(sin^2(p pi h/2) + sin^2(q pi h/2)).
  static std::vector<double> Exact(double t) {
    constexpr int m = kSide - 1;  // intervals per direction
    const double pi = std::numbers::pi;
    std::vector<double> y(kN, 0.0);
    for (int q = 1; q < m; ++q) {
      for (int p = 1; p < m; ++p) {
        double c = 0.0;
        for (int j = 1; j < m; ++j)
          for (int i = 1; i < m; ++i)
            c += Initial(i, j) * std::sin(p * pi * i / m) * std::sin(q * pi * j / m);
        c *= (2.0 / m) * (2.0 / m);
        const double sp = std::sin(p * pi * kH / 2.0), sq = std::sin(q * pi * kH / 2.0);
        const double lambda = 4.0 / (kH * kH) * (sp * sp + sq * sq);
        const double decay = std::exp(-lambda * t);
        for (int j = 1; j < m; ++j)
          for (int i = 1; i < m; ++i)
            y[static_cast<size_t>(i + j * kSide)] +=
                c * decay * std::sin(p * pi * i / m) * std::sin(q * pi * j / m);
      }
    }
    return y;
  }
};

}  // namespace qortest::problems
#endif
