// The one registered circuit. The core holds only a pointer, so it links and
// runs without any circuit; a model library fills it when it loads.
#include <climits>
#include <cstdint>
#include <cstdio>

#include "model/circuit_descriptor.h"
#include "runtime/circuit_binding.h"
#include "runtime/exit.h"
#include "runtime/messages.h"

namespace {
const QorCircuitDescriptor *registeredCircuit = nullptr;
}

extern "C" void QorRegisterCircuit(const QorCircuitDescriptor *circuit) {
  registeredCircuit = circuit;
  if (circuit != nullptr)
    QorBindCircuit(circuit->name, circuit->modelData);
  else
    QorBindCircuit(nullptr, nullptr);
}

extern "C" const QorCircuitDescriptor *QorRegisteredCircuit(void) { return registeredCircuit; }

extern "C" const QorCircuitDescriptor *QorRequireCircuit(const char *caller) {
  if (registeredCircuit == nullptr) {
    qorfprintf(stderr,
               "%s: no circuit is registered; a model library registers its circuit when it "
               "is loaded.\n",
               caller != nullptr ? caller : "?");
    QorExit(1);
  }
  return registeredCircuit;
}

extern "C" int QorCircuitIntWorkLength(const QorCircuitDescriptor *circuit) {
  return circuit != nullptr ? circuit->numUnknowns + 21 : 0;
}

extern "C" int QorCircuitRealWorkLength(const QorCircuitDescriptor *circuit) {
  if (circuit == nullptr) return 0;
  const int64_t n = circuit->numUnknowns;
  const int64_t length = 40 + 9 * n + n * n;
  return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}
