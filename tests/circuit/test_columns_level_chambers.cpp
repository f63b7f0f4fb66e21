// The 16 columns of the steam network's level vessels (seven TPFFS00 and
// TPFSCH00 1) at real states of a run: each equals the full residual at the
// perturbed point bit for bit, leaves every variable as it found it, runs its
// generated list step for step and writes its stated rows in order and
// nothing else.
#include "support/steam_base_states.h"
#include "support/steam_columns.h"

namespace {

class LevelChamberColumns : public qortest::SteamBaseState {};

TEST_P(LevelChamberColumns, EachEqualsTheFullResidualAndWritesItsRowsInOrder) {
  ASSERT_TRUE(Reach()) << err();
  const auto stated = qortest::StatedRows("level_rows.txt");
  ASSERT_EQ(stated.size(), 16u);
  for (const auto &[column, rows] : stated) Check(column, rows);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(BaseStates, LevelChamberColumns, ::testing::ValuesIn(qortest::kBaseStates),
                         qortest::BaseStateName);

}  // namespace
