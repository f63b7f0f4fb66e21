// The 48 columns of the steam network's pipes with heat exchange at real
// states of a run: each equals the full residual at the perturbed point bit
// for bit, leaves every variable as it found it, runs its generated list step
// for step and writes its stated rows in order and nothing else.
#include "support/steam_base_states.h"
#include "support/steam_columns.h"

namespace {

class PipeColumns : public qortest::SteamBaseState {};

TEST_P(PipeColumns, EachEqualsTheFullResidualAndWritesItsRowsInOrder) {
  ASSERT_TRUE(Reach()) << err();
  const auto stated = qortest::StatedRows("pipe_rows.txt");
  ASSERT_EQ(stated.size(), 48u);
  for (const auto &[column, rows] : stated) Check(column, rows);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(BaseStates, PipeColumns, ::testing::ValuesIn(qortest::kBaseStates),
                         qortest::BaseStateName);

}  // namespace
