// A library's warm-start memory in miniature, for the Jacobian drivers'
// tests: one value that every evaluation logs on entry and then moves (as an
// inversion leaves its last temperature for the next), kept across Jacobians
// by a registered keeper.
#ifndef QOR_TEST_WARM_START_MEMORY_H
#define QOR_TEST_WARM_START_MEMORY_H

#include <vector>

#include "runtime/evaluation_memory.h"

namespace qortest {

class WarmStartMemory {
 public:
  static double &Value() {
    static double value = 0.0;
    return value;
  }
  // The values the evaluations started from, in order.
  static std::vector<double> &Seen() {
    static std::vector<double> seen;
    return seen;
  }
  static void Register() { qor::AddEvaluationMemory(&Save, &Restore); }
  // Back to the state at load: value 0, nothing seen, nothing saved.
  static void Reset() {
    Value() = 0.0;
    Seen().clear();
    Saved() = 0.0;
  }
  static void Use() {
    Seen().push_back(Value());
    Value() += 1.0;
  }

 private:
  static double &Saved() {
    static double saved = 0.0;
    return saved;
  }
  static void Save() { Saved() = Value(); }
  static void Restore() { Value() = Saved(); }
};

}  // namespace qortest

#endif
