// A remembered formula is the formula's own result bit for bit, whatever came
// before it: arguments an empty entry could be taken for (1 and 1, zeros of
// either sign), non-finite ones, many bases through a memo's few entries, and
// again after the end of a run has emptied every memo. A memo answers only
// for the key it was stored under and in the generation it was stored in.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/memo/exact_memo.h"
#include "runtime/memo/memo_generation.h"

namespace {

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

double Pow(double x, double y) { return std::pow(x, y); }

TEST(RememberedFormula, EveryAnswerIsTheFormulasOwn) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::pair<double, double>> args = {
      {1.0, 1.0}, {0.0, 0.0}, {-0.0, 0.5}, {0.0, -0.16}, {-0.0, -1.0}, {1.0, nan},
      {nan, 0.0}, {nan, 0.24}, {inf, -0.5}, {-inf, 3.0}, {-8.0, 1.0 / 3.0}, {2.0, 0.5}};
  // More bases than entries, so that they meet in the same entries.
  for (int k = 1; k <= 300; ++k) args.emplace_back(1.0 + k * 0.013, k % 2 ? 0.79 : -0.16);
  qor::Remembered<&Pow> memo;
  qor::Remembered<&Pow, 0> last;  // the last key alone
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) qor::ForgetMemos();
    for (const auto &[x, y] : args) {
      EXPECT_TRUE(SameBits(memo(x, y), std::pow(x, y))) << "pow(" << x << ", " << y << ")";
      EXPECT_TRUE(SameBits(last(x, y), std::pow(x, y))) << "pow(" << x << ", " << y << ")";
    }
  }
}

// A value filled in parts under one key: what a key holds is its own, a key
// that takes its entry starts from nothing, and a new generation finds none.
TEST(ExactMemo, AnEntryAnswersOnlyForItsKeyAndGeneration) {
  struct Parts {
    unsigned formed = 0;
    double value[2] = {};
  };
  using Memo = qor::ExactMemo<Parts, 2>;  // one entry: every key meets every other
  Memo memo;
  const Memo::Key a = Memo::KeyOf(1.5, 3), b = Memo::KeyOf(1.5, 4), z = Memo::KeyOf(0.0, 0);
  EXPECT_EQ(memo.Find(z), nullptr);  // an empty entry holds no key, not even zeros
  memo.Claim(a).value[0] = 10.0;
  memo.Claim(a).formed |= 1;
  memo.Claim(a).value[1] = 11.0;
  ASSERT_NE(memo.Find(a), nullptr);
  EXPECT_EQ(memo.Find(a)->value[0], 10.0);
  EXPECT_EQ(memo.Find(a)->value[1], 11.0);
  EXPECT_EQ(memo.Find(b), nullptr);
  EXPECT_EQ(memo.Claim(b).formed, 0u);  // b's entry starts empty
  EXPECT_EQ(memo.Find(a), nullptr);
  memo.Store(a, Parts{1, {20.0, 0.0}});
  EXPECT_EQ(memo.Find(a)->value[0], 20.0);
  qor::ForgetMemos();
  EXPECT_EQ(memo.Find(a), nullptr);
  // Keys by bits: -0 and +0 are two keys, a NaN is the key of its own bits.
  EXPECT_NE(Memo::KeyOf(0.0, 0), Memo::KeyOf(-0.0, 0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Memo::KeyOf(nan, 1), Memo::KeyOf(nan, 1));
}

}  // namespace
