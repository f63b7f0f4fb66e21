// A direct-mapped memo of a pure function of a few arguments, keyed by their
// bits: a hit returns the value stored for the very same arguments, so what
// it serves is bit for bit what the function gives. One entry per hash of the
// key; a new key takes its entry's place. Every entry carries the memo
// generation it was stored in (tpf/memo_generation.h) and answers only in
// that generation, so the end of a run or new saturation curves empty every
// memo at once and a run starts from none of the last run's values.
#ifndef QOR_TPF_EXACT_MEMO_H
#define QOR_TPF_EXACT_MEMO_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "tpf/memo_generation.h"

namespace tpf {

// The key word of an argument: a double by its bits, an integer as itself.
inline uint64_t KeyWord(double x) { return std::bit_cast<uint64_t>(x); }
inline uint64_t KeyWord(int i) { return static_cast<uint32_t>(i); }

template <class Value, size_t Words, int Bits>
class ExactMemo {
 public:
  using Key = std::array<uint64_t, Words>;

  // The value kept for key, or null.
  const Value *Find(const Key &key) const {
    const Entry &e = entries_[Slot(key)];
    return e.generation == MemoGeneration() && e.key == key ? &e.value : nullptr;
  }
  void Store(const Key &key, const Value &value) {
    entries_[Slot(key)] = Entry{key, MemoGeneration(), value};
  }

 private:
  struct Entry {
    Key key{};
    unsigned generation = 0;  // never a generation: an empty entry
    Value value{};
  };
  static size_t Slot(const Key &key) {
    uint64_t h = 0;
    for (uint64_t word : key) h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(h >> (64 - Bits));
  }
  std::array<Entry, size_t{1} << Bits> entries_{};
};

}  // namespace tpf

#endif
