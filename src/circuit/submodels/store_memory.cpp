// One keeper for every kept block of the instance stores: saved and put back
// together, and put back only when no block was added since the save.
#include "circuit/submodels/store_memory.h"

#include <algorithm>
#include <new>
#include <vector>

#include "runtime/evaluation_memory.h"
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

}  // namespace

namespace qorcircuit {

void KeepStoreMemory(double *block, int count) {
  if (block == nullptr || count <= 0) return;
  Kept &k = State();
  const Block b{block, count};
  if (std::find(k.blocks.begin(), k.blocks.end(), b) != k.blocks.end()) return;
  try {
    k.blocks.push_back(b);
  } catch (const std::bad_alloc &) {
    MemoryError("KeepStoreMemory");
  }
  qor::AddEvaluationMemory(&SaveBlocks, &RestoreBlocks);
}

}  // namespace qorcircuit
