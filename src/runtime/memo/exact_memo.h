// A direct-mapped memo keyed by the bits of everything its answer reads: a
// hit returns the value stored for the very same key, so what it serves is
// bit for bit what forming the value again would give. One entry per hash of
// the key; a new key takes its entry's place.
//
// The key holds the arguments and every other value the answer reads that
// may change while the memo lives, such as a cell of the property table (the
// library's memory, which any caller may rewrite). What changes only where
// the memo generation is moved on (memo_generation.h: the end of a run, new
// saturation curves, a test hook that redirects a rank's terms) stays out of
// the key, since every entry answers only in the generation it was stored
// in. A memo of a pure function of its arguments keys on the arguments.
//
// Remembered<&Formula, Bits> is the memo of one formula of a few doubles or
// ints: it is called as the formula is, and keys on its arguments.
#ifndef QOR_RUNTIME_EXACT_MEMO_H
#define QOR_RUNTIME_EXACT_MEMO_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "runtime/memo/memo_generation.h"

namespace qor {

// The key word of a value: a double by its bits, an integer as itself, an
// address as its number.
inline uint64_t KeyWord(double x) { return std::bit_cast<uint64_t>(x); }
inline uint64_t KeyWord(int i) { return static_cast<uint32_t>(i); }
inline uint64_t KeyWord(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// Words: the key's length; Bits: 2^Bits entries (0: the last key alone).
template <class Value, size_t Words, int Bits = 0>
class ExactMemo {
 public:
  using Key = std::array<uint64_t, Words>;

  template <class... Parts>
  static Key KeyOf(Parts... parts) {
    static_assert(sizeof...(Parts) == Words, "one key word per part");
    return Key{KeyWord(parts)...};
  }

  // The value kept for key, or null.
  const Value *Find(const Key &key) const {
    const Entry &e = entries_[Slot(key)];
    return Holds(e, key) ? &e.value : nullptr;
  }
  Value *Find(const Key &key) {
    Entry &e = entries_[Slot(key)];
    return Holds(e, key) ? &e.value : nullptr;
  }
  void Store(const Key &key, const Value &value) {
    entries_[Slot(key)] = Entry{key, MemoGeneration(), value};
  }
  // The value kept for key, or a value-initialised one now kept for it in
  // place of whatever its entry held: for a value filled in parts.
  Value &Claim(const Key &key) {
    Entry &e = entries_[Slot(key)];
    if (!Holds(e, key)) e = Entry{key, MemoGeneration(), Value{}};
    return e.value;
  }

 private:
  struct Entry {
    Key key{};
    unsigned generation = 0;  // never a generation: an empty entry
    Value value{};
  };
  // Every word compared, without a branch per word.
  static bool Holds(const Entry &e, const Key &key) {
    return e.generation == MemoGeneration() &&
           [&]<size_t... I>(std::index_sequence<I...>) {
             return ((e.key[I] ^ key[I]) | ...) == 0;
           }(std::make_index_sequence<Words>());
  }
  // Each word times its own odd constant, folded and mixed once: the words'
  // products are independent of one another.
  static size_t Slot(const Key &key) {
    if constexpr (Bits == 0) {
      return 0;
    } else {
      const uint64_t h = [&]<size_t... I>(std::index_sequence<I...>) {
        return ((key[I] * (0x9E3779B97F4A7C15ULL + 2 * I * 0x632BE59BD9B4E019ULL)) ^ ...);
      }(std::make_index_sequence<Words>());
      return static_cast<size_t>((h * 0xBF58476D1CE4E5B9ULL) >> (64 - Bits));
    }
  }
  std::array<Entry, size_t{1} << Bits> entries_{};
};

// A formula of its arguments alone, remembered for the last keys it was
// asked for (64 entries by default). The hit is taken inline, the formula
// and the store out of line: most calls end at the first test.
template <auto Formula, int Bits = 6>
class Remembered;

template <class Value, class... Args, Value (*Formula)(Args...), int Bits>
class Remembered<Formula, Bits> {
  using Memo = ExactMemo<Value, sizeof...(Args), Bits>;

 public:
  Value operator()(Args... args) {
    const typename Memo::Key key = Memo::KeyOf(args...);
    if (const Value *value = memo_.Find(key)) return *value;
    return Form(key, args...);
  }

 private:
  [[gnu::noinline]] Value Form(const typename Memo::Key &key, Args... args) {
    const Value value = Formula(args...);
    memo_.Store(key, value);
    return value;
  }
  Memo memo_;
};

}  // namespace qor

#endif
