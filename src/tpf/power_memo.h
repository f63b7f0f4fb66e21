// pow(x, y) of one call site, remembered for the last arguments it was asked
// for. A Jacobian column re-runs every submodel its unknown reaches, and most
// of their powers take properties of volumes the column leaves alone (the
// saturated phases' transport properties, a pipe's upstream state): over
// ./run.sh's run eight in ten of the powers these memos serve were formed at
// the very same arguments shortly before. Entries are keyed by the bits of
// both arguments, so a hit returns what pow gives, bit for bit. Every memo
// empties itself when the library's memo generation moves on (at the end of
// each run), so a run starts from none of the last run's values.
#ifndef QOR_TPF_POWER_MEMO_H
#define QOR_TPF_POWER_MEMO_H

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tpf/memo_generation.h"

namespace tpf {

class PowerMemo {
 public:
  constexpr PowerMemo() = default;
  // The hit inline, the rest out of line: most calls end at the first test.
  double operator()(double x, double y) {
    const uint64_t bx = std::bit_cast<uint64_t>(x), by = std::bit_cast<uint64_t>(y);
    const Entry &e = entries_[Slot(bx, by)];
    if (e.x == bx && e.y == by && generation_ == MemoGeneration()) return e.value;
    return Form(x, y);
  }

 private:
  static constexpr int kBits = 6;  // 64 entries, 1.5 kB
  // An empty entry holds pow(1, 1) = 1, exact like every other entry.
  static constexpr uint64_t kOne = 0x3FF0000000000000ULL;
  struct Entry {
    uint64_t x = kOne, y = kOne;
    double value = 1.0;
  };
  static size_t Slot(uint64_t bx, uint64_t by) {
    return static_cast<size_t>(((bx ^ (by * 0xC2B2AE3D27D4EB4FULL)) * 0x9E3779B97F4A7C15ULL) >>
                               (64 - kBits));
  }
  [[gnu::noinline]] double Form(double x, double y) {
    if (generation_ != MemoGeneration()) {
      entries_.fill(Entry{});
      generation_ = MemoGeneration();
    }
    const uint64_t bx = std::bit_cast<uint64_t>(x), by = std::bit_cast<uint64_t>(y);
    Entry &e = entries_[Slot(bx, by)];
    e.value = std::pow(x, y);
    e.x = bx;
    e.y = by;
    return e.value;
  }
  unsigned generation_ = 0;  // no generation: the first use empties
  std::array<Entry, size_t{1} << kBits> entries_{};
};

}  // namespace tpf

#endif
