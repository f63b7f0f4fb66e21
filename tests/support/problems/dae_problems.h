// Published and analytic test problems for the BDF integrator, written as
// residuals F(t, y, y') for a global system's residual slot, each with its
// exact (or published reference) solution and consistent initial values.
//
//   QuickCheck1   x1' + 10 x1 = 0, x1 + x2 = 1             (DASSL quick check,
//                 problem 1): x1 = exp(-10 t), x2 = 1 - x1
//   QuickCheck2   25 unknowns on a 5 x 5 grid,             (DASSL quick check,
//                 y_k' = -2 y_k + y_(k-1) [i > 1] + y_(k-5) [j > 1], y_1(0) = 1:
//                 y_k = t^(i+j-2) exp(-2t) / ((i-1)! (j-1)!)      problem 2)
//   Robertson     the Robertson kinetics with the third unknown algebraic
//                 (y1 + y2 + y3 = 1); reference values at t = 4e10 from the
//                 SUNDIALS IDA Robertson example's published output
//   Decay         y' = -k y, y = exp(-k t)
//   Oscillator    y1' = y2, y2' = -y1: y = (cos t, -sin t)
//   Index1        y1' = -y1 + y2, 0 = y2 - sin t: y1 = (sin t - cos t + exp(-t))/2
//   Heat1D        u' = (u_(i-1) - 2 u_i + u_(i+1)) / dx^2 on 50 points of [0, 1],
//                 the end points held at 0 by algebraic rows; u(0) = sin(pi x)
#ifndef QOR_TEST_PROBLEMS_DAE_PROBLEMS_H
#define QOR_TEST_PROBLEMS_DAE_PROBLEMS_H

#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/global_system.h"

namespace qortest::problems {

struct Problem {
  int n;
  QorResidualFn residual;
  std::vector<double> y0;
  std::vector<double> yp0;
  std::vector<int> algebraic;  // 1 for an algebraic unknown
};

// Residual evaluations since the counter was last cleared, by any problem.
inline long &Evaluations() {
  static long count = 0;
  return count;
}

namespace detail {

inline double Factorial(int m) {
  double f = 1.0;
  for (int i = 2; i <= m; ++i) f *= i;
  return f;
}

}  // namespace detail

struct QuickCheck1 {
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    delta[0] = yp[0] + 10.0 * y[0];
    delta[1] = y[1] + y[0] - 1.0;
  }
  static Problem Make(bool secondAlgebraic) {
    return {2, &Residual, {1.0, 0.0}, {-10.0, 10.0}, {0, secondAlgebraic ? 1 : 0}};
  }
  static std::vector<double> Exact(double t) {
    const double x1 = std::exp(-10.0 * t);
    return {x1, 1.0 - x1};
  }
};

struct QuickCheck2 {
  static constexpr int kSide = 5;
  static constexpr int kN = kSide * kSide;
  static void Derivative(const double *y, double *f) {
    for (int j = 0; j < kSide; ++j) {
      for (int i = 0; i < kSide; ++i) {
        const int k = i + j * kSide;
        double v = -2.0 * y[k];
        if (i > 0) v += y[k - 1];
        if (j > 0) v += y[k - kSide];
        f[k] = v;
      }
    }
  }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    double f[kN];
    Derivative(y, f);
    for (int k = 0; k < kN; ++k) delta[k] = yp[k] - f[k];
  }
  static Problem Make() {
    Problem p{kN, &Residual, std::vector<double>(kN, 0.0), std::vector<double>(kN, 0.0),
              std::vector<int>(kN, 0)};
    p.y0[0] = 1.0;
    Derivative(p.y0.data(), p.yp0.data());
    return p;
  }
  static std::vector<double> Exact(double t) {
    std::vector<double> y(kN);
    for (int j = 0; j < kSide; ++j) {
      for (int i = 0; i < kSide; ++i) {
        y[static_cast<size_t>(i + j * kSide)] = std::pow(t, i + j) * std::exp(-2.0 * t) /
                                                (detail::Factorial(i) * detail::Factorial(j));
      }
    }
    return y;
  }
};

struct Robertson {
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    delta[0] = yp[0] - (-0.04 * y[0] + 1e4 * y[1] * y[2]);
    delta[1] = yp[1] - (0.04 * y[0] - 1e4 * y[1] * y[2] - 3e7 * y[1] * y[1]);
    delta[2] = y[0] + y[1] + y[2] - 1.0;
  }
  static Problem Make() { return {3, &Residual, {1.0, 0.0, 0.0}, {-0.04, 0.04, 0.0}, {0, 0, 1}}; }
  // SUNDIALS IDA Robertson example, published solution at t = 4e10.
  static std::vector<double> ReferenceAt4e10() {
    return {5.2083474251394888e-08, 2.0833390772616859e-13, 9.9999994791631752e-01};
  }
};

struct Decay {
  static double &Rate() {
    static double k = 1.0;
    return k;
  }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    delta[0] = yp[0] + Rate() * y[0];
  }
  static Problem Make(double k) {
    Rate() = k;
    return {1, &Residual, {1.0}, {-k}, {0}};
  }
  static double Exact(double t) { return std::exp(-Rate() * t); }
};

struct Oscillator {
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    delta[0] = yp[0] - y[1];
    delta[1] = yp[1] + y[0];
  }
  static Problem Make() { return {2, &Residual, {1.0, 0.0}, {0.0, -1.0}, {0, 0}}; }
  static std::vector<double> Exact(double t) { return {std::cos(t), -std::sin(t)}; }
};

struct Index1 {
  static void Residual(GlobalSystem *, double t, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    delta[0] = yp[0] + y[0] - y[1];
    delta[1] = y[1] - std::sin(t);
  }
  static Problem Make() { return {2, &Residual, {0.0, 0.0}, {0.0, 1.0}, {0, 1}}; }
  static std::vector<double> Exact(double t) {
    return {0.5 * (std::sin(t) - std::cos(t) + std::exp(-t)), std::sin(t)};
  }
};

struct Heat1D {
  static constexpr int kN = 50;
  static constexpr double kDx = 1.0 / (kN - 1);
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    delta[0] = y[0];
    delta[kN - 1] = y[kN - 1];
    for (int i = 1; i < kN - 1; ++i) {
      delta[i] = yp[i] - (y[i - 1] - 2.0 * y[i] + y[i + 1]) / (kDx * kDx);
    }
  }
  static Problem Make() {
    Problem p{kN, &Residual, std::vector<double>(kN, 0.0), std::vector<double>(kN, 0.0),
              std::vector<int>(kN, 0)};
    p.algebraic[0] = p.algebraic[kN - 1] = 1;
    for (int i = 1; i < kN - 1; ++i) p.y0[i] = std::sin(std::numbers::pi * i * kDx);
    // Consistent derivatives: the discrete second difference of u0.
    for (int i = 1; i < kN - 1; ++i) {
      p.yp0[i] = (p.y0[i - 1] - 2.0 * p.y0[i] + p.y0[i + 1]) / (kDx * kDx);
    }
    return p;
  }
};

}  // namespace qortest::problems
#endif
