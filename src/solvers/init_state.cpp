/*
 * Keeps one function-local ConsistentInitState for the whole process; ResetInitState overwrites it
 * with the defaults.
 */
#include "solvers/init_state.h"

namespace qor {

ConsistentInitState &InitState() {
  static ConsistentInitState state;
  return state;
}

void ResetInitState() { InitState() = ConsistentInitState{}; }

}  // namespace qor
