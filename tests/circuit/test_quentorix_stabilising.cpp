// The steam network's stabilising run (run type 4) on its committed steady
// start, as the example's README makes it before writing a steady start: it
// ends well and finds the point it started from again.
//
// Its search for the steady point takes Newton steps on the steady equations
// with a near-singular matrix, and one trial step puts a cladding's
// temperature far below absolute zero; the gas library names the moist air's
// gases there (a heat capacity at or below zero) and asks for a smaller step,
// and the search takes a shorter one. Those notes on the error stream belong
// to a rejected trial: the run's status and its result must not suffer.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/steam_network.h"
#include "support/steam_wiring.h"

namespace {

using Row = std::vector<double>;  // the time, then the variables

class SteamStabilising : public qortest::SteamNetwork {
 protected:
  // One run of the load from the start-up to `end` in one host step, or the
  // start-up alone when end is 0; the rows of its results file.
  std::vector<Row> Run(int runType, double end) {
    const int init = Init(runType);
    const int step = init == 0 && end > 0.0 ? Step(end) : 0;
    const int done = STDSIMTerminate();
    EXPECT_EQ(init, 0) << err();
    EXPECT_EQ(step, 0) << err();
    EXPECT_EQ(done, 0) << err();
    return qortest::ReadResults(circuit + ".results").rows;
  }
};

TEST_F(SteamStabilising, EndsWellOnTheCommittedSteadyStart) {
  // The whole example folder, as the README's run has it: the lock file
  // (every state free) and the empty global-parameter file as well.
  for (const char *suffix : {".lock", ".gp"})
    std::filesystem::copy_file(std::string(qortest::kSteamInputs) + "/quentorix_" + suffix,
                               circuit + suffix);
  ASSERT_NE(Create(), nullptr);
  const std::vector<Row> stabilised = Run(4, 0.1);
  EXPECT_EQ(err().find("No good solution"), std::string::npos) << err();
  EXPECT_EQ(err().find("Extreme value"), std::string::npos) << err();
  // The run writes its one result, at the start time.
  ASSERT_EQ(stabilised.size(), 1u);
  EXPECT_EQ(stabilised[0][0], 0.0);

  // Where a dynamic run from the same inputs starts (the last record of its
  // start-up, in a second run of the load).
  const std::vector<Row> dynamic = Run(8, 0.0);
  ASSERT_FALSE(dynamic.empty());
  const Row &found = stabilised[0];
  const Row &start = dynamic.back();

  // Every state where the steady start put it, within the bands a 20 s run
  // from it keeps to: 0.1 % of the value, 0.01 K for the walls' temperatures,
  // and for a derivative filter (a filtered error) 1 % of its setpoint.
  const std::vector<qortest::SteamWiring::State> states =
      qortest::SteamWiring::Get().States();
  ASSERT_EQ(states.size(), 168u);
  for (const qortest::SteamWiring::State &s : states) {
    const double from = start[size_t(s.slot) + 1];
    const double to = found[size_t(s.slot) + 1];
    const double allowed =
        s.temperature                 ? 0.01
        : s.filteredErrorSetpoint >= 0 ? 0.01 * std::fabs(start[size_t(s.filteredErrorSetpoint) + 1])
                                       : std::max(1e-3 * std::fabs(from), 1e-9);
    EXPECT_LE(std::fabs(to - from), allowed) << s.name << ": " << from << " -> " << to;
  }
}

}  // namespace
