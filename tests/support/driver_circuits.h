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

#include <array>
#include <cmath>

#include "model/circuit_descriptor.h"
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
// Each circuit copies its unknowns into the variables; the one-state circuits
// keep y, y' and z in variables 0, 1 and 2.
inline void RecordOneState(GlobalSystem *system, const double *y, const double *yp) {
  system->variables[0] = y[0];
  system->variables[1] = yp[0];
  system->variables[2] = y[1];
}

// The descriptor every circuit here gives: named Circuit::kName, NumExplicit
// differential unknowns and then the one algebraic unknown, NumVariables
// variables, and nothing but its start and its residual.
template <class Circuit, int NumExplicit, int NumVariables>
struct ResidualCircuit {
  static const QorCircuitDescriptor *Descriptor() {
    static const auto isConstraint = [] {
      std::array<int, NumExplicit + 1> flags{};
      flags.back() = 1;
      return flags;
    }();
    static const QorCircuitDescriptor d = {
        Circuit::kName, NumExplicit, NumExplicit + 1, NumVariables, 0, 0, 0, nullptr, 0, nullptr,
        isConstraint.data(), nullptr, nullptr, &Circuit::Initialize, nullptr, &Circuit::Residual,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &d;
  }
};
}  // namespace driver_detail

struct DecayCircuit : driver_detail::ResidualCircuit<DecayCircuit, 1, 3> {
  static constexpr char kName[] = "decay_";
  static void Initialize(GlobalSystem *system, double *) { system->y[0] = 1.0; }
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    driver_detail::EnterEvaluation(t, *ires);
    driver_detail::RecordOneState(system, y, yp);
    delta[0] = -y[0] - yp[0];
    delta[1] = y[1] - 2.0 * y[0];
    driver_detail::LeaveEvaluation(system);
  }
};

struct BouncingBall : driver_detail::ResidualCircuit<BouncingBall, 2, 3> {
  static constexpr char kName[] = "ball_";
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
};

struct TimeEventCircuit : driver_detail::ResidualCircuit<TimeEventCircuit, 1, 4> {
  static constexpr char kName[] = "event_";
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
    driver_detail::RecordOneState(system, y, yp);
    system->variables[3] = Branch();  // the input, as its submodel's output variable
    delta[0] = (y[1] - y[0]) / kTau - yp[0];
    delta[1] = y[1] - Branch();
    driver_detail::LeaveEvaluation(system);
  }
};

struct NoRootCircuit : driver_detail::ResidualCircuit<NoRootCircuit, 1, 4> {
  static constexpr char kName[] = "noroot_";
  static void Initialize(GlobalSystem *system, double *) {
    system->y[0] = 1.0;
    system->y[1] = 0.5;
  }
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    driver_detail::EnterEvaluation(t, *ires);
    driver_detail::RecordOneState(system, y, yp);
    delta[0] = -y[0] - yp[0];
    if (*ires == QOR_DISCON_FREE) system->variables[3] += 1.0;
    delta[1] = y[1] * y[1] + 1.0;
    driver_detail::LeaveEvaluation(system);
  }
};

}  // namespace qortest
#endif
