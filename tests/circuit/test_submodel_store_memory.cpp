// Warm-start blocks of instance stores belong to one run: a block kept
// outside the network's run (a submodel called on stores of its own, or a run
// before) is neither saved from nor written into by the next run's Jacobian
// brackets. A stale block once made the memories put back the last values of
// a finished test's stack frame into whatever lived there next. What a run
// keeps comes back whole: every value of every block, a block of one value
// included.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "circuit/submodels/store_memory.h"
#include "runtime/evaluation_memory.h"
#include "support/steam_network.h"

namespace {

using StoreMemory = qortest::SteamNetwork;

// Puts back the memories after writing `after` into the block: the block's
// value afterwards (`after` when the keeper no longer holds it).
double RestoredInto(std::vector<double> &block, double after) {
  qor::SaveEvaluationMemories();
  block.assign(block.size(), after);
  qor::RestoreEvaluationMemories();
  return block.front();
}

// The bits of every value of a block, so that -0 and NaN compare as stored.
std::vector<uint64_t> Bits(const std::vector<double> &block) {
  std::vector<uint64_t> bits;
  for (double v : block) bits.push_back(std::bit_cast<uint64_t>(v));
  return bits;
}

// Blocks kept outside a run (no global system): each test forgets them at its
// start and end, so the next test in the process starts with none.
struct StoreBlocks : ::testing::Test {
  void SetUp() override { qorcircuit::ForgetStoreMemories(); }
  void TearDown() override { qorcircuit::ForgetStoreMemories(); }
};

// Several blocks side by side, one of them a single value: a save, every
// value of every block overwritten, a restore; each block comes back whole,
// bit for bit, and a second save takes the values as they stand then (the
// inversion memories of the gas turbine are blocks of four, the smallest a
// block can be is one).
TEST_F(StoreBlocks, EveryValueOfEveryBlockIsPutBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::vector<double>> blocks = {
      {1.5, -0.0, 3.25},                 // three values
      {7.0},                             // one value
      {0.1, nan, -2.0e-300, 4.0e300},    // four values, as the inversion memories
      {-9.5, 11.0}};                     // two values
  for (std::vector<double> &b : blocks) qorcircuit::KeepStoreMemory(b.data(), int(b.size()));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<uint64_t>> saved;
    for (const std::vector<double> &b : blocks) saved.push_back(Bits(b));
    qor::SaveEvaluationMemories();
    for (int pass = 0; pass < 2; ++pass) {  // a restore serves every later one too
      for (size_t k = 0; k < blocks.size(); ++k)
        for (size_t i = 0; i < blocks[k].size(); ++i) blocks[k][i] = 100.0 * double(k + 1) + double(i) + 0.5;
      qor::RestoreEvaluationMemories();
      for (size_t k = 0; k < blocks.size(); ++k) EXPECT_EQ(Bits(blocks[k]), saved[k]) << "block " << k;
    }
    // New values since: the next save holds them.
    for (std::vector<double> &b : blocks)
      for (double &v : b) v = -v - 1.0;
  }
}

// A block added after the save leaves every block alone at the restore: the
// saved values no longer line up with the blocks.
TEST_F(StoreBlocks, ABlockAddedSinceTheSaveStopsTheRestore) {
  std::vector<double> a = {1.0, 2.0}, later = {8.0};
  qorcircuit::KeepStoreMemory(a.data(), 2);
  qor::SaveEvaluationMemories();
  a[0] = 5.0;
  a[1] = 6.0;
  qorcircuit::KeepStoreMemory(later.data(), 1);
  later[0] = 9.0;
  qor::RestoreEvaluationMemories();
  EXPECT_EQ(a, (std::vector<double>{5.0, 6.0}));
  EXPECT_EQ(later, (std::vector<double>{9.0}));
}

TEST_F(StoreMemory, ABlockKeptBeforeARunIsForgottenByItsStart) {
  std::vector<double> elsewhere(4, 1.0);
  qorcircuit::KeepStoreMemory(elsewhere.data(), 4);
  ASSERT_NE(Create(), nullptr);
  ASSERT_EQ(Init(), 0) << err();
  EXPECT_EQ(RestoredInto(elsewhere, 2.0), 2.0);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

TEST_F(StoreMemory, ABlockKeptDuringARunIsForgottenAtItsEnd) {
  ASSERT_NE(Create(), nullptr);
  ASSERT_EQ(Init(), 0) << err();
  std::vector<double> during(3, 1.0);
  qorcircuit::KeepStoreMemory(during.data(), 3);
  EXPECT_EQ(RestoredInto(during, 2.0), 1.0);  // kept while the run lasts
  EXPECT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(RestoredInto(during, 3.0), 3.0);
}

}  // namespace
