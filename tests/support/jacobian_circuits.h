// Small linear circuits whose linear models are known by hand, for the
// Jacobian files. Each is a residual for qortest::TestModel
// (linearisation_circuits.h); a control is a fixed variable that the residual
// reads after DPerturbIfNecessary, an observer a variable it writes.
//
// MassSpringDamper (m = 2, c = 0.4, k = 8): unknowns x, v;
//   variables 0 x, 1 v, 2 force F (control), 3 position (observer);
//   x' = v, v' = (F - c v - k x) / m, so A = [[0, 1], [-4, -0.2]],
//   B = [0, 0.5], C = [1, 0], D = [0].
//
// RCNetwork (R1 = 1, R2 = 2, C = 0.5): unknowns vc (capacitor), vn (node),
// then `padding` decoupled states y' = -y;
//   variables 0 vc, 1 vn, 2 source u (control), 3 capacitor current C vc',
//   4 source current (u - vn) / R1 (observers);
//   C vc' = (vn - vc) / R2 and 0 = (u - vn) / R1 - (vn - vc) / R2.
//   Differentiating the node row once: vn' = (u' + (vn - vc) / 2) / 1.5, so
//   A = [[-1, 1], [-1/3, 1/3]], B = 0, B1 = [0, 2/3]; the observers give
//   C = [[-0.5, 0.5], [0, -1]] (C vc' folded in), D = [0, 1], D1 = 0.
//
// ControlOnlyRow: unknowns x, z; variable 2 the control u;
//   x' = -x + z, 0 = u - 1 (the algebraic row involves the control only).
//
// Decay: y' = -y, one unknown, no variables of its own.
#ifndef QOR_TEST_JACOBIAN_CIRCUITS_H
#define QOR_TEST_JACOBIAN_CIRCUITS_H

#include "linearisation_circuits.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_linearise.h"

namespace qortest {

// The residual side of the control perturbation, once after the scatter.
inline void PerturbAfterScatter(int *flag) {
  if (*flag == 5) DPerturbIfNecessary(flag);
}

struct MassSpringDamper {
  static constexpr int kForce = 2, kPosition = 3;
  static ModelSizes Sizes() { return {2, 4, 2, &Residual}; }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *ires) {
    int flag = *ires;
    SetVar(0, y[0]);
    SetVar(1, y[1]);
    PerturbAfterScatter(&flag);
    const double m = 2.0, c = 0.4, k = 8.0;
    SetVar(kPosition, GetVar(0));
    delta[0] = y[1] - yp[0];
    delta[1] = (GetVar(kForce) - c * y[1] - k * y[0]) / m - yp[1];
  }
};

template <int padding>
struct RCNetwork {
  static constexpr int kSource = 2, kCapacitorCurrent = 3, kSourceCurrent = 4;
  static ModelSizes Sizes() { return {1 + padding, 5, 2 + padding, &Residual}; }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *ires) {
    int flag = *ires;
    SetVar(0, y[0]);
    SetVar(1, y[1]);
    PerturbAfterScatter(&flag);
    const double r1 = 1.0, r2 = 2.0, c = 0.5;
    const double u = GetVar(kSource);
    SetVar(kCapacitorCurrent, c * yp[0]);
    SetVar(kSourceCurrent, (u - y[1]) / r1);
    delta[0] = (y[1] - y[0]) / (r2 * c) - yp[0];
    delta[1] = (u - y[1]) / r1 - (y[1] - y[0]) / r2;
    for (int k = 2; k < 2 + padding; ++k) delta[k] = -y[k] - yp[k];
  }
};

struct ControlOnlyRow {
  static constexpr int kControl = 2;
  static ModelSizes Sizes() { return {1, 3, 2, &Residual}; }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *ires) {
    int flag = *ires;
    SetVar(0, y[0]);
    SetVar(1, y[1]);
    PerturbAfterScatter(&flag);
    delta[0] = -y[0] + y[1] - yp[0];
    delta[1] = GetVar(kControl) - 1.0;
  }
};

struct Decay {
  static ModelSizes Sizes() { return {1, 1, 1, &Residual}; }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    delta[0] = -y[0] - yp[0];
  }
};

}  // namespace qortest
#endif
