// The 14 columns of the steam network's two-phase chambers at real states of
// a run: each equals the full residual at the perturbed point bit for bit,
// leaves every variable as it found it, runs its generated list step for step
// and writes its stated rows in order and nothing else; each re-runs exactly
// one chamber, its own.
#include "support/step_notation.h"
#include "support/steam_base_states.h"
#include "support/steam_columns.h"

namespace {

class ChamberColumns : public qortest::SteamBaseState {};

// The chamber whose pressure and density column c is (TPFCH000 instance).
int ChamberOf(int c) {
  const std::pair<int, int> first[] = {{1, 100}, {2, 104}, {3, 107}, {4, 110}, {5, 113}, {6, 116}, {7, 118}};
  for (const auto &[chamber, column] : first)
    if (c == column || c == column + 1) return chamber;
  return -1;
}

TEST_P(ChamberColumns, EachEqualsTheFullResidualAndReRunsOnlyItsOwnChamber) {
  ASSERT_TRUE(Reach()) << err();
  const auto stated = qortest::StatedRows("chamber_rows.txt");
  ASSERT_EQ(stated.size(), 14u);
  for (const auto &[column, rows] : stated) {
    const qortest::ColumnCheck check = Check(column, rows);
    std::vector<std::string> chambers;
    for (const auto &[kind, index] : check.steps) {
      const std::string call = qortest::StepNotation(Tables(), {kind, index});
      if (kind == QOR_NET_STEP_RUN && call.rfind("tpfch000_ ", 0) == 0) chambers.push_back(call);
    }
    EXPECT_EQ(chambers, std::vector<std::string>{"tpfch000_ " + std::to_string(ChamberOf(column))})
        << "column " << column;
  }
  EXPECT_EQ(STDSIMTerminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(BaseStates, ChamberColumns, ::testing::ValuesIn(qortest::kBaseStates),
                         qortest::BaseStateName);

}  // namespace
