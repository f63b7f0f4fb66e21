// Variable values between steps, and the lists of the model's input and
// output variables.
#include <cstdlib>

#include "model/circuit_descriptor.h"
#include "instance_check.h"
#include "quentorix_.h"
#include "runtime/exit.h"

namespace {

// Written into values for every index outside 0..numVariables-1.
constexpr double kOutOfRange = 1e40;

// Input listings fill getPortNames' first count and label slots, and output listings fill the
// second pair, with nulls passed for the other side. GuardValue is given -1.
int ListPorts(const char *exportName, int *count, char ***labels, bool inputs) {
  return qor::GuardValue(exportName, -1, [&] {
    const QorCircuitDescriptor *circuit = QorRequireCircuit(exportName);
    // A circuit without port names still returns a heap list: one null pointer long, with count 0.
    // This lets QORModelFreeVariableLablesAndUnits free every listing in the same way.
    if (circuit->getPortNames == nullptr) {
      if (count != nullptr) *count = 0;
      if (labels != nullptr) *labels = static_cast<char **>(std::calloc(1, sizeof(char *)));
      return 0;
    }
    if (inputs)
      circuit->getPortNames(count, nullptr, labels, nullptr);
    else
      circuit->getPortNames(nullptr, count, nullptr, labels);
    return 0;
  });
}

// Frees count entries, then the array itself, and nulls the caller's pointer, so a second call
// does nothing.
void FreeList(char ***list, int count) {
  if (list == nullptr || *list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    std::free((*list)[i]);
    (*list)[i] = nullptr;
  }
  std::free(*list);
  *list = nullptr;
}

}  // namespace

extern "C" int QORGetDisplayVariableValues(int count, const int *indices, double *values) {
  return qor::GuardValue("QORGetDisplayVariableValues", -1, [&] {
    // A bad index does not stop the loop. With 5 variables, indices {0, 7} give {variables[0],
    // 1e40} and the result -1000.
    if (count < 1 || indices == nullptr || values == nullptr) return -1;
    const GlobalSystem *system = qor::ExistingInstance("QORGetDisplayVariableValues");
    if (system == nullptr) return -1;
    int result = 0;
    for (int i = 0; i < count; ++i) {
      const int v = indices[i];
      if (v >= 0 && v < system->numVariables) {
        values[i] = system->variables[v];
      } else {
        values[i] = kOutOfRange;
        result = -1000;
      }
    }
    return result;
  });
}

extern "C" int QORModelGetInputVariables(int *count, char ***labels) {
  return ListPorts("QORModelGetInputVariables", count, labels, true);
}

extern "C" int QORModelGetOutputVariables(int *count, char ***labels) {
  return ListPorts("QORModelGetOutputVariables", count, labels, false);
}

extern "C" int QORModelFreeVariableLablesAndUnits(int *count, char ***labels, char ***units) {
  // An empty list is still a heap list: it is freed too, or every listing of
  // a model without inputs would leak it.
  const int n = count != nullptr && *count > 0 ? *count : 0;
  FreeList(labels, n);
  // Units are freed with the labels' count, so both lists must have the same length.
  FreeList(units, n);
  return 0;
}
