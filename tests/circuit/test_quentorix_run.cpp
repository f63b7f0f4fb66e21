// The steam network's dynamic run from its example inputs, checked over the
// records of its results file: the fluid keeps its volume, its mass changes
// only by what flows through the plant's boundary, the walls stay between
// the room's air and the hottest fluid, and a steady start stays steady.
//
// Each check runs over two spans:
// - half a second with records 0.01 s apart;
// - the 20 s of ./run.sh with records 0.1 s apart.
// Both run in one host step (a second or two of CPU from the steady start).
// The mass balance's trapezoidal rule needs flows that change slowly against
// the records' spacing: from the steady start they barely change at all
// (from a start that is not steady, flows swing within milliseconds and the
// rule misses by up to 3e-4 of the fluid's mass over records 0.1 s apart).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/steam_network.h"
#include "support/steam_wiring.h"


namespace {

struct Span {
  const char *name;
  double end;
  double printInterval;
};
void PrintTo(const Span &span, std::ostream *os) { *os << span.name; }
const Span kShort{"HalfSecond", 0.5, 0.01};
const Span kRunSh{"TwentySeconds", 20.0, 0.1};

using Row = std::vector<double>;  // the time, then the variables

class SteamRunRecords : public qortest::SteamNetwork, public ::testing::WithParamInterface<Span> {
 protected:
  // The records of the example run over the span, from a start-up through
  // the exports and one host step to its end (a host step begins with a
  // consistent start, which the records do not need more of). One run per
  // span and process.
  const std::vector<Row> &Records() {
    static std::map<std::string, std::vector<Row>> runs;
    const Span &span = GetParam();
    auto done = runs.find(span.name);
    if (done != runs.end()) return done->second;
    setfinaltime_(span.end);
    std::vector<Row> &rows = runs[span.name];
    if (Create() == nullptr) return rows;
    const int init = STDSIMInitModel(0.0, span.printInterval, span.printInterval, 1e-6, 0, 0, 0, 0, 8, 0,
                                     0, 0, nullptr, nullptr);
    const int step = init == 0 ? Step(span.end) : -1;
    const int end = STDSIMTerminate();
    EXPECT_EQ(init, 0) << err();
    EXPECT_EQ(step, 0) << err();
    EXPECT_EQ(end, 0) << err();
    if (init == 0 && step == 0 && end == 0) rows = qortest::ReadResults(circuit + ".results").rows;
    return rows;
  }

  static const qortest::SteamWiring &Wiring() { return qortest::SteamWiring::Get(); }
  static double At(const Row &row, int slot) { return row[size_t(slot) + 1]; }
};

// Every record, from the first to the span's end, holds all the variables.
::testing::AssertionResult Complete(const std::vector<Row> &rows, const Span &span) {
  if (rows.size() < 2) return ::testing::AssertionFailure() << rows.size() << " records";
  if (rows.front()[0] != 0.0 || std::fabs(rows.back()[0] - span.end) > 1e-9)
    return ::testing::AssertionFailure() << "records from " << rows.front()[0] << " to " << rows.back()[0];
  return ::testing::AssertionSuccess();
}

// The fluid's volumes are rigid: the total volume its definition publishes
// is the same number in every record.
TEST_P(SteamRunRecords, FluidVolumeIsTheSameInEveryRecord) {
  const std::vector<Row> &rows = Records();
  ASSERT_TRUE(Complete(rows, GetParam()));
  const int volume = Wiring().Slot("TPF_FP01", 1, "volume");
  ASSERT_EQ(volume, 2581);
  EXPECT_GT(At(rows.front(), volume), 0.0);
  for (const Row &row : rows) ASSERT_EQ(At(row, volume), At(rows.front(), volume)) << "t = " << row[0];
}

// The fluid's total mass changes by the time integral of the flows through
// the boundary: the restrictions next to the constant-state sources and the
// two flow sources, by the trapezoidal rule over the records. The totals are
// sums over 39 volumes and the flows those of 38 elements, so a volume whose
// derivative does not match its port flows, or a flow counted once in the
// network and twice in a volume, shows here.
TEST_P(SteamRunRecords, FluidMassChangesByTheBoundaryFlows) {
  const std::vector<Row> &rows = Records();
  ASSERT_TRUE(Complete(rows, GetParam()));
  const qortest::SteamWiring::Boundary boundary = Wiring().BoundaryFlows();
  EXPECT_TRUE(boundary.unresolved.empty()) << boundary.unresolved.front();
  // 7 chamber restrictions, the bank's 20, the 9 into the drain sink and
  // the 2 flow sources.
  ASSERT_EQ(boundary.flows.size(), 38u);
  auto inflow = [&](const Row &row) {
    double sum = 0.0;
    for (const qortest::SteamWiring::BoundaryFlow &f : boundary.flows) sum += At(row, f.slot);
    return sum;
  };
  const int mass = Wiring().Slot("TPF_FP01", 1, "mass");
  double integral = 0.0, largest = 0.0;
  for (size_t r = 1; r < rows.size(); ++r) {
    integral += 0.5 * (rows[r][0] - rows[r - 1][0]) * (inflow(rows[r - 1]) + inflow(rows[r]));
    largest = std::max(largest, std::fabs(inflow(rows[r])));
  }
  EXPECT_GT(largest, 0.0);  // something flows
  const double change = At(rows.back(), mass) - At(rows.front(), mass);
  EXPECT_NEAR(change, integral, 1e-4 * At(rows.back(), mass))
      << "from " << At(rows.front(), mass) << " kg; largest net inflow " << largest << " kg/s";
}

// The walls lie between the room's air (the temperature the convections of
// the claddings see) and the hottest fluid of the plant over the run.
TEST_P(SteamRunRecords, WallTemperaturesLieBetweenAirAndHottestFluid) {
  const std::vector<Row> &rows = Records();
  ASSERT_TRUE(Complete(rows, GetParam()));
  const std::vector<int> air = Wiring().Slots("THGCV2", "fluid.T");
  const std::vector<int> fluid = Wiring().FluidTemperatures();
  const std::vector<int> walls = Wiring().Slots("THC000", "p1.T");
  ASSERT_EQ(air.size(), 24u);
  ASSERT_EQ(walls.size(), 72u);
  ASSERT_FALSE(fluid.empty());
  double coldest = At(rows.front(), air.front()), hottest = At(rows.front(), fluid.front());
  for (const Row &row : rows) {
    for (int slot : air) coldest = std::min(coldest, At(row, slot));
    for (int slot : fluid) hottest = std::max(hottest, At(row, slot));
  }
  EXPECT_EQ(coldest, 20.0);  // the plant room's air
  for (const Row &row : rows)
    for (size_t k = 0; k < walls.size(); ++k) {
      const double t = At(row, walls[k]);
      ASSERT_TRUE(t >= coldest && t <= hottest)
          << "THC000 " << k + 1 << " at " << t << " degC, t = " << row[0] << " (air " << coldest
          << ", hottest fluid " << hottest << ")";
    }
}

// A steady start stays steady: every state within 0.1 % of its start value
// (0.01 K for the walls' temperatures), every controller's error within 1 %
// of its setpoint. The derivative filter's state is a filtered error, held
// to the errors' band (0.1 % of a start near zero would mean nothing).
TEST_P(SteamRunRecords, SteadyStartStaysSteady) {
  const std::vector<Row> &rows = Records();
  ASSERT_TRUE(Complete(rows, GetParam()));
  const std::vector<qortest::SteamWiring::State> states = Wiring().States();
  ASSERT_EQ(states.size(), 168u);
  int moved = 0;
  for (const qortest::SteamWiring::State &s : states) {
    const double start = At(rows.front(), s.slot);
    const bool filter = s.filteredErrorSetpoint >= 0;
    for (const Row &row : rows) {
      const double off = std::fabs(At(row, s.slot) - (filter ? 0.0 : start));
      // A state that starts at zero (a shut spray's integral) is held to
      // rounding noise: 0.1 % of nothing would forbid even that.
      const double allowed = s.temperature ? 0.01
                             : filter      ? 0.01 * std::fabs(At(row, s.filteredErrorSetpoint))
                                           : std::max(1e-3 * std::fabs(start), 1e-9);
      if (off > allowed) {
        if (++moved <= 20)
          ADD_FAILURE() << s.name << " moves from " << start << " to " << At(row, s.slot)
                        << " at t = " << row[0];
        break;
      }
    }
  }
  EXPECT_EQ(moved, 0) << "states that leave their start";

  const std::vector<qortest::SteamWiring::Controller> controllers = Wiring().Controllers();
  ASSERT_EQ(controllers.size(), 17u);
  for (const qortest::SteamWiring::Controller &c : controllers) {
    ASSERT_GE(c.setpoint, 0) << c.name << " has no constant setpoint";
    for (const Row &row : rows)
      if (std::fabs(At(row, c.error)) > 0.01 * std::fabs(At(row, c.setpoint))) {
        ADD_FAILURE() << c.name << ": error " << At(row, c.error) << " on setpoint "
                      << At(row, c.setpoint) << " at t = " << row[0];
        break;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Spans, SteamRunRecords, ::testing::Values(kShort, kRunSh),
                         [](const ::testing::TestParamInfo<Span> &info) { return info.param.name; });

}  // namespace
