// The demonstration model library registers its circuit when it is loaded.
#include "demo_circuit.h"

namespace {

struct CircuitRegistration {
  CircuitRegistration() { QorRegisterCircuit(qordemo_circuit()); }
  ~CircuitRegistration() { QorRegisterCircuit(nullptr); }
};

const CircuitRegistration registration;

}  // namespace
