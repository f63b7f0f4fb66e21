// Test circuits of the DAE integrator's consistent initial values and root
// finding, as residuals F(t, y, y') for a global system's residual slot, with
// root functions in the integrator's calling form.
//
//   RootDemo     y' = ((2 ln y + 8)/t - 5) y, y(1) = 1 (the first root
//                demonstration problem published with the DASKR package):
//                ln y = 5t - t^2 - 4. Roots: R1 = y' vanishes at the maximum,
//                t = 2.5; R2 = ln y - 2.2491 at t^2 - 5t + 6.2491 = 0, that is
//                t = 2.47 and t = 2.53.
//   Constrained  x' = -x and the algebraic equation z^2 - 4 = 0 with z kept
//                positive: z = 2. Records the smallest z any residual saw.
//   UnitSlope    y' = 1, y(0) = 0: y = t, with root functions of t chosen per test.
#ifndef QOR_TEST_PROBLEMS_DASKR_PROBLEMS_H
#define QOR_TEST_PROBLEMS_DASKR_PROBLEMS_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "dae_problems.h"

namespace qortest::problems {

struct RootDemo {
  static double Slope(double t, double y) { return ((2.0 * std::log(y) + 8.0) / t - 5.0) * y; }
  static void Residual(GlobalSystem *, double t, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    delta[0] = yp[0] - Slope(t, y[0]);
  }
  static int Roots(int *, double *t, double *y, double *, int *, double *rval, double *,
                   int *) {
    rval[0] = Slope(*t, y[0]);
    rval[1] = std::log(y[0]) - 2.2491;
    return 0;
  }
  static Problem Make() { return {1, &Residual, {1.0}, {3.0}, {0}}; }
  static double Exact(double t) { return std::exp(5.0 * t - t * t - 4.0); }
};

struct Constrained {
  static double &SmallestZ() {
    static double z = std::numeric_limits<double>::infinity();
    return z;
  }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Evaluations();
    SmallestZ() = std::min(SmallestZ(), y[1]);
    delta[0] = yp[0] + y[0];
    delta[1] = y[1] * y[1] - 4.0;
  }
  // x(0) = 1 with an inconsistent x'(0) = 0, z(0) = 0.5.
  static Problem Make() {
    SmallestZ() = std::numeric_limits<double>::infinity();
    return {2, &Residual, {1.0, 0.5}, {0.0, 0.0}, {0, 1}};
  }
};

struct UnitSlope {
  // The root function of t that a test chooses.
  static std::function<double(double)> &Root() {
    static std::function<double(double)> r;
    return r;
  }
  static void Residual(GlobalSystem *, double, double *, double *yp, double *delta, int *) {
    ++Evaluations();
    delta[0] = yp[0] - 1.0;
  }
  static int Roots(int *, double *t, double *, double *, int *, double *rval, double *, int *) {
    rval[0] = Root()(*t);
    return 0;
  }
  static Problem Make(std::function<double(double)> root) {
    Root() = std::move(root);
    return {1, &Residual, {0.0}, {1.0}, {0}};
  }
};

}  // namespace qortest::problems
#endif
