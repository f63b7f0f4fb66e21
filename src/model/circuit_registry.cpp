// The one registered circuit. The core holds only a pointer, so it links and
// runs without any circuit; a model library fills it when it loads.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/circuit_descriptor.h"
#include "runtime/circuit_binding.h"
#include "runtime/exit.h"
#include "runtime/messages.h"

namespace {
const QorCircuitDescriptor *registeredCircuit = nullptr;
// The circuit's column row lists once they passed their check, else null.
const QorColumnRows *acceptedColumnRows = nullptr;

// The iteration matrix reads and writes a column's rows by the lists' word,
// so lists a network generator did not lay out (a user's circuit) are checked
// once here. Bad lists are left out: the matrix then compares every row, as
// for a circuit without lists, and the run stays right.
const QorColumnRows *CheckedColumnRows(const QorCircuitDescriptor &circuit) {
  if (circuit.columnRows == nullptr) return nullptr;
  const std::string fault = qor::ColumnRowsFault(*circuit.columnRows, circuit.numUnknowns);
  if (fault.empty()) return circuit.columnRows;
  qorfprintf(stderr,
             "QorRegisterCircuit: the column row lists of circuit %s are refused: %s.\n"
             "Every Jacobian column will be compared over all rows.\n",
             circuit.name != nullptr ? circuit.name : "?", fault.c_str());
  return nullptr;
}
}  // namespace

extern "C" void QorRegisterCircuit(const QorCircuitDescriptor *circuit) {
  registeredCircuit = circuit;
  acceptedColumnRows = circuit != nullptr ? CheckedColumnRows(*circuit) : nullptr;
  if (circuit != nullptr)
    QorBindCircuit(circuit->name, circuit->modelData);
  else
    QorBindCircuit(nullptr, nullptr);
}

extern "C" const QorCircuitDescriptor *QorRegisteredCircuit(void) { return registeredCircuit; }

extern "C" const QorColumnRows *QorRegisteredColumnRows(void) { return acceptedColumnRows; }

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
