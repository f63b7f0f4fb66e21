// Warm-start blocks of instance stores belong to one run: a block kept
// outside the network's run (a submodel called on stores of its own, or a run
// before) is neither saved from nor written into by the next run's Jacobian
// brackets. A stale block once made the memories put back the last values of
// a finished test's stack frame into whatever lived there next.
#include <gtest/gtest.h>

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
