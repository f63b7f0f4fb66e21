// The explicit-model integrator's shared state and its model evaluation.
#include "solvers/lsoda/lsoda_state.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/messages.h"
#include "runtime/state_writeback.h"

namespace {

// Flags of the discontinuity protocol seen here.
constexpr int kFree = 0;
constexpr int kChecking = 2;
constexpr int kLocate = 3;
constexpr int kPerturbation = 5;

const char kResetMessage[] = "Discontinuity in unknown submodel ";

}  // namespace

namespace qor::lsoda {

State &Lsoda() {
  static State state;
  return state;
}

void ResetLsoda() {
  Lsoda() = State{};
  ResetDriverState();
}

void evalfunc(GlobalSystem *system, double *f, double *y, double t, int *flag) {
  State &s = Lsoda();
  if (s.MINDISHAN == 0 || *flag == kFree || *flag == kPerturbation) {
    system->slots.explicitDerivatives(system, f, y, t, flag);
    return;
  }
  // A free evaluation on a copy: a submodel that resets a state does so in
  // the copy. The copy follows the equation count (at least one real), so a
  // process that integrates a larger system later never writes past it.
  const size_t n = static_cast<size_t>(std::max(s.NEQ, 0));
  if (s.ycopy.size() < std::max<size_t>(n, 1)) {
    try {
      s.ycopy.resize(std::max<size_t>(n, 1));
    } catch (const std::bad_alloc &) {
      MemoryError("evalfunc");
    }
  }
  std::copy(y, y + n, s.ycopy.begin());
  ClearStatesChanged();
  // Free means free: a flag the model raised in an earlier copy evaluation
  // must not lock this one.
  s.zero = kFree;
  system->slots.explicitDerivatives(system, f, s.ycopy.data(), t, &s.zero);
  if (AreStatesChanged() && *flag == kChecking) {
    *flag = kLocate;
    FlushMessage(kResetMessage);
  }
}

}  // namespace qor::lsoda
