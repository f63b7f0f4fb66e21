// One keeper for every kept block of the instance stores: saved and put back
// together, and put back only when no block was added since the save. The
// blocks belong to one run: its initialisation keeps them and its end forgets
// them, so no later run (another network, or instances whose stores are gone)
// saves from or writes into stores that are no longer the model's.
#include "circuit/submodels/store_memory.h"

#include <algorithm>
#include <new>
#include <vector>

#include "runtime/at_end.h"
#include "runtime/evaluation_memory.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace {

struct Block {
  double *at;
  int count;
  bool operator==(const Block &) const = default;
};

struct Kept {
  std::vector<Block> blocks;
  std::vector<double> saved;
  size_t savedBlocks = 0;  // blocks the saved values cover
  bool hasSave = false;
};

Kept &State() {
  static Kept kept;
  return kept;
}

void SaveBlocks() {
  Kept &k = State();
  k.saved.clear();
  try {
    for (const Block &b : k.blocks) k.saved.insert(k.saved.end(), b.at, b.at + b.count);
  } catch (const std::bad_alloc &) {
    MemoryError("SaveBlocks");
  }
  k.savedBlocks = k.blocks.size();
  k.hasSave = true;
}

void RestoreBlocks() {
  const Kept &k = State();
  if (!k.hasSave || k.savedBlocks != k.blocks.size()) return;
  const double *from = k.saved.data();
  for (const Block &b : k.blocks) {
    std::copy(from, from + b.count, b.at);
    from += b.count;
  }
}

void ForgetAtEnd(int /*status*/, void * /*unused*/) { qorcircuit::ForgetStoreMemories(); }

}  // namespace

namespace qorcircuit {

void ForgetStoreMemories() { State() = Kept{}; }

void KeepStoreMemory(double *block, int count) {
  if (block == nullptr || count <= 0) return;
  Kept &k = State();
  const Block b{block, count};
  if (std::find(k.blocks.begin(), k.blocks.end(), b) != k.blocks.end()) return;
  // The run's first block: the run's end forgets them all.
  if (k.blocks.empty() && GetGlobalSystem() != nullptr) QorInstallAtEndPtr(&ForgetAtEnd, nullptr);
  try {
    k.blocks.push_back(b);
  } catch (const std::bad_alloc &) {
    MemoryError("KeepStoreMemory");
  }
  qor::AddEvaluationMemory(&SaveBlocks, &RestoreBlocks);
}

}  // namespace qorcircuit
