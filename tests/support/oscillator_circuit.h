// A damped oscillator as a circuit for whole runs through the exports:
//   x'' = -w^2 x - 2 zeta w x',  w = 2 pi 3, zeta = 0.1,
// as the explicit states x1 = x, x2 = x', started at x = 1, x' = 0, and
// optionally padded with decoupled slow states x' = -0.01 x (started at 1) so
// that the linearisation takes the column-compressed path. A last, algebraic
// unknown z = x makes it an implicit model (the BDF integrator runs it and the
// analysis reduces the descriptor system before its eigenvalues). Its eigenvalues
// -zeta w +- i w sqrt(1 - zeta^2) have magnitude w: the fastest mode has the
// frequency 3 Hz and the damping ratio 0.1; the padding adds -0.01.
//
// The circuit reads only its run-settings file "<dir>/qorosc_.sim" (no
// parameter file) and passes its automatic-linear-analysis mode and period on,
// as a generated circuit's input step does.
#ifndef QOR_TEST_OSCILLATOR_CIRCUIT_H
#define QOR_TEST_OSCILLATOR_CIRCUIT_H

#include <vector>

#include "model/circuit_descriptor.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_automatic.h"

namespace qortest {

class OscillatorCircuit {
 public:
  static constexpr double kPi = 3.14159265358979323846;
  static constexpr double kOmega = 2.0 * kPi * 3.0;
  static constexpr double kZeta = 0.1;
  static constexpr double kFrequency = 3.0;
  static constexpr double kSlowRate = 0.01;

  // The descriptor for 2 + padding states and the algebraic z (the object
  // keeps it alive).
  explicit OscillatorCircuit(int padding = 0)
      : constraints_(static_cast<size_t>(3 + padding), 0) {
    Padding() = padding;
    const int states = 2 + padding;
    constraints_.back() = 1;
    descriptor_ = QorCircuitDescriptor{
        "qorosc_", states, states + 1, states + 1, 0, 0, 0, nullptr, 0, nullptr,
        constraints_.data(), &Input,
        &PreInitialize, &Nothing, nullptr, &Residual, nullptr, &EndOfSimulation, &PortNames,
        &ResetStores, nullptr, nullptr, nullptr};
  }
  const QorCircuitDescriptor *descriptor() const { return &descriptor_; }

 private:
  static int &Padding() {
    static int padding = 0;
    return padding;
  }
  static void Input(GlobalSystem *system, double *) {
    SimOptions scratch{};
    char message[QOR_SIM_MESSAGE_SIZE];
    if (readsimfile(&scratch, GetSimFileName(), message) == 0) return;
    system->options->printBits = scratch.printBits;
    ALA_Setparam(scratch.laMode, 0, scratch.laPeriod);
  }
  static void PreInitialize(GlobalSystem *system, double *) {
    system->y[0] = 1.0;
    system->y[1] = 0.0;
    for (int i = 0; i < Padding(); ++i) system->y[2 + i] = 1.0;
    system->y[2 + Padding()] = 1.0;
  }
  static void Nothing(GlobalSystem *, double *) {}
  static void EndOfSimulation(GlobalSystem *) {}
  static void ResetStores() {}
  static void PortNames(int *inputCount, int *outputCount, char ***inputNames,
                        char ***outputNames) {
    if (inputCount != nullptr) *inputCount = 0;
    if (outputCount != nullptr) *outputCount = 0;
    if (inputNames != nullptr) *inputNames = nullptr;
    if (outputNames != nullptr) *outputNames = nullptr;
  }
  static void Residual(GlobalSystem *system, double, double *y, double *yp, double *delta,
                       int *) {
    const int n = 3 + Padding();
    for (int i = 0; i < n && i < system->numVariables; ++i) system->variables[i] = y[i];
    delta[0] = y[1] - yp[0];
    delta[1] = -kOmega * kOmega * y[0] - 2.0 * kZeta * kOmega * y[1] - yp[1];
    for (int i = 0; i < Padding(); ++i) delta[2 + i] = -kSlowRate * y[2 + i] - yp[2 + i];
    delta[2 + Padding()] = y[2 + Padding()] - y[0];
    UpFECount(system);
  }

  std::vector<int> constraints_;
  QorCircuitDescriptor descriptor_{};
};

}  // namespace qortest
#endif
