/*
 * Holds one process-wide circuit binding in a function-local static, created on first use;
 * QorBindCircuit replaces name and table together, and the getters read them back.
 */
#include "runtime/circuit_binding.h"

#include <optional>
#include <string>

namespace {

struct CircuitBinding {
  std::optional<std::string> name;
  ModelData *data = nullptr;
};

CircuitBinding &Binding() {
  static CircuitBinding binding;
  return binding;
}

}  // namespace

extern "C" void QorBindCircuit(const char *circuitName, ModelData *data) {
  CircuitBinding &binding = Binding();
  // Copying into a std::string lets the caller free its buffer; NULL clears the name.
  binding.name = circuitName != nullptr ? std::optional<std::string>(circuitName) : std::nullopt;
  binding.data = data;
}

extern "C" const char *QorBoundCircuitName(void) {
  const CircuitBinding &binding = Binding();
  return binding.name ? binding.name->c_str() : nullptr;
}

extern "C" ModelData *QorBoundModelData(void) { return Binding().data; }
