// A remembered power is pow's own result bit for bit, whatever came before
// it: arguments an empty entry could be taken for (1 and 1, zeros of either
// sign), non-finite ones, many bases through one site's few entries, and
// again after the end of a run has emptied every memo.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tpf/memo_generation.h"
#include "tpf/power_memo.h"

namespace {

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST(PowerMemo, EveryAnswerIsPowsOwn) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::pair<double, double>> args = {
      {1.0, 1.0}, {0.0, 0.0}, {-0.0, 0.5}, {0.0, -0.16}, {-0.0, -1.0}, {1.0, nan},
      {nan, 0.0}, {nan, 0.24}, {inf, -0.5}, {-inf, 3.0}, {-8.0, 1.0 / 3.0}, {2.0, 0.5}};
  // More bases than entries, so that they meet in the same entries.
  for (int k = 1; k <= 300; ++k) args.emplace_back(1.0 + k * 0.013, k % 2 ? 0.79 : -0.16);
  tpf::PowerMemo memo;
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) tpf::ForgetMemos();
    for (const auto &[x, y] : args)
      EXPECT_TRUE(SameBits(memo(x, y), std::pow(x, y))) << "pow(" << x << ", " << y << ")";
  }
}

}  // namespace
