// Small circuits with known solutions for whole runs of the implicit
// integrator through the host exports (register one with QorRegisterCircuit):
//
//   DecayCircuit      y' = -y, y(0) = 1: y = e^-t.
//   BouncingBall      h' = v, v' = -g from h = 1, v = 0; a checking evaluation
//                     reports the floor crossing (h < 0 while falling) and a
//                     free evaluation there reverses v times e. Impacts at
//                     t1 = sqrt(2 h0 / g), t(k+1) = t(k) + 2 e^k t1.
//   TimeEventCircuit  y' = (u - y)/tau, y(0) = 0, u steps from 0 to 1 at
//                     t = 1, declared through distim_: y = 1 - e^-(t-1)/tau
//                     after the step, 0 before.
//   NoRootCircuit     x' = -x with 0 = z^2 + 1: no consistent start exists.
//                     Variable 3 counts its free evaluations, so a cold start
//                     always sees a changed model and searches.
//
// The runtime integrates a circuit implicitly only when it has an algebraic
// unknown, so each carries one as its last unknown: z = 2 y, z = h, z = u.
// Each circuit copies its unknowns into the variables (so the results file
// holds them): variable 0 is y[0] (h), variable 1 is y[1] (v) or y'[0],
// variable 2 is z; the time-event circuit's variable 3 is u. (The consistent
// restart finds a changed branch through the variables, as in a generated
// circuit where every submodel output is one.)
#ifndef QOR_TEST_DRIVER_CIRCUITS_H
#define QOR_TEST_DRIVER_CIRCUITS_H

#include <cmath>

#include "circuit/circuit_descriptor.h"
#include "runtime/qorutils.h"

namespace qortest {

namespace driver_detail {
// Puts the record's discontinuity flags into the state of this evaluation, as
// a generated circuit does before its submodels run.
inline void EnterEvaluation(double t, int flag) {
  int *oldFlag = nullptr, *newFlag = nullptr;
  GetFlagAddresses(&oldFlag, &newFlag);
  *oldFlag = flag;
  *newFlag = flag;
  SetTimeAtThisStep(t);
}
inline void LeaveEvaluation(GlobalSystem *system) {
  UpFECount(system);
  system->firstCall = 0;
}
}  // namespace driver_detail

struct DecayCircuit {
  static void Initialize(GlobalSystem *system, double *) { system->y[0] = 1.0; }
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    driver_detail::EnterEvaluation(t, *ires);
    system->variables[0] = y[0];
    system->variables[1] = yp[0];
    system->variables[2] = y[1];
    delta[0] = -y[0] - yp[0];
    delta[1] = y[1] - 2.0 * y[0];
    driver_detail::LeaveEvaluation(system);
  }
  static const QorCircuitDescriptor *Descriptor() {
    static const int isConstraint[2] = {0, 1};
    static const QorCircuitDescriptor d = {
        "decay_", 1, 2, 3, 0, 0, 0, nullptr, 0, nullptr, isConstraint, nullptr, nullptr,
        &Initialize, nullptr, &Residual, nullptr, nullptr, nullptr, nullptr};
    return &d;
  }
};

struct BouncingBall {
  static constexpr double kH0 = 1.0;
  static constexpr double kG = 9.81;
  static constexpr double kE = 0.8;
  // Impact k (from 0): t1 = sqrt(2 h0 / g), then each flight lasts 2 e^k t1.
  static double ImpactTime(int k) {
    const double t1 = std::sqrt(2.0 * kH0 / kG);
    double t = t1;
    for (int i = 1; i <= k; ++i) t += 2.0 * std::pow(kE, i) * t1;
    return t;
  }

  static void Initialize(GlobalSystem *system, double *) {
    system->y[0] = kH0;
    system->y[1] = 0.0;
  }
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    driver_detail::EnterEvaluation(t, *ires);
    const bool belowFloorFalling = y[0] < 0.0 && y[1] < 0.0;
    if (*ires == QOR_DISCON_FREE && belowFloorFalling) ChangeState(&y[1], -kE * y[1]);
    if (*ires == QOR_DISCON_CHECKING && belowFloorFalling) *ires = QOR_DISCON_LOCATE;
    system->variables[0] = y[0];
    system->variables[1] = y[1];
    system->variables[2] = y[2];
    delta[0] = y[1] - yp[0];
    delta[1] = -kG - yp[1];
    delta[2] = y[2] - y[0];
    driver_detail::LeaveEvaluation(system);
  }
  static const QorCircuitDescriptor *Descriptor() {
    static const int isConstraint[3] = {0, 0, 1};
    static const QorCircuitDescriptor d = {
        "ball_", 2, 3, 3, 0, 0, 0, nullptr, 0, nullptr, isConstraint, nullptr, nullptr,
        &Initialize, nullptr, &Residual, nullptr, nullptr, nullptr, nullptr};
    return &d;
  }
};

struct TimeEventCircuit {
  static constexpr double kTau = 0.5;
  static constexpr double kEventTime = 1.0;
  static double Exact(double t) {
    return t <= kEventTime ? 0.0 : 1.0 - std::exp(-(t - kEventTime) / kTau);
  }
  // The input's held branch: 0 before the event, 1 after.
  static int &Branch() {
    static int branch = 0;
    return branch;
  }

  static void Initialize(GlobalSystem *system, double *) {
    system->y[0] = 0.0;
    Branch() = 0;
  }
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    driver_detail::EnterEvaluation(t, *ires);
    const int wanted = t > kEventTime ? 1 : 0;
    if (*ires == QOR_DISCON_FREE) Branch() = wanted;
    if (*ires == QOR_DISCON_CHECKING && wanted != Branch()) {
      double event = kEventTime;
      distim_(&event);
      *ires = getnfg_();
    }
    system->variables[0] = y[0];
    system->variables[1] = yp[0];
    system->variables[2] = y[1];
    system->variables[3] = Branch();  // the input, as its submodel's output variable
    delta[0] = (y[1] - y[0]) / kTau - yp[0];
    delta[1] = y[1] - Branch();
    driver_detail::LeaveEvaluation(system);
  }
  static const QorCircuitDescriptor *Descriptor() {
    static const int isConstraint[2] = {0, 1};
    static const QorCircuitDescriptor d = {
        "event_", 1, 2, 4, 0, 0, 0, nullptr, 0, nullptr, isConstraint, nullptr, nullptr,
        &Initialize, nullptr, &Residual, nullptr, nullptr, nullptr, nullptr};
    return &d;
  }
};

struct NoRootCircuit {
  static void Initialize(GlobalSystem *system, double *) {
    system->y[0] = 1.0;
    system->y[1] = 0.5;
  }
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    driver_detail::EnterEvaluation(t, *ires);
    system->variables[0] = y[0];
    system->variables[1] = yp[0];
    system->variables[2] = y[1];
    delta[0] = -y[0] - yp[0];
    if (*ires == QOR_DISCON_FREE) system->variables[3] += 1.0;
    delta[1] = y[1] * y[1] + 1.0;
    driver_detail::LeaveEvaluation(system);
  }
  static const QorCircuitDescriptor *Descriptor() {
    static const int isConstraint[2] = {0, 1};
    static const QorCircuitDescriptor d = {
        "noroot_", 1, 2, 4, 0, 0, 0, nullptr, 0, nullptr, isConstraint, nullptr, nullptr,
        &Initialize, nullptr, &Residual, nullptr, nullptr, nullptr, nullptr};
    return &d;
  }
};

}  // namespace qortest
#endif
