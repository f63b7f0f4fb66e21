// The keepers of the warm-start memories, in registration order.
#include "runtime/evaluation_memory.h"

#include <algorithm>
#include <vector>

namespace qor {

namespace {

struct Keeper {
  MemoryFn save;
  MemoryFn restore;
  // The defaulted comparison needs both pointers to match, so a pair with the same save and a
  // different restore is still added.
  bool operator==(const Keeper &) const = default;
};

std::vector<Keeper> &Keepers() {
  // A function-local static is built on first use, so a registration made during another file's
  // static initialisation finds the list ready.
  static std::vector<Keeper> keepers;
  return keepers;
}

}  // namespace

void AddEvaluationMemory(MemoryFn save, MemoryFn restore) {
  std::vector<Keeper> &keepers = Keepers();
  const Keeper keeper{save, restore};
  if (std::find(keepers.begin(), keepers.end(), keeper) == keepers.end())
    keepers.push_back(keeper);
}

void SaveEvaluationMemories() {
  for (const Keeper &k : Keepers()) k.save();
}

void RestoreEvaluationMemories() {
  for (const Keeper &k : Keepers()) k.restore();
}

void ResetEvaluationMemories() { Keepers().clear(); }

}  // namespace qor
