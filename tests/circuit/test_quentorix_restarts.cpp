// The consistent starts of the steam network's runs: every host step and every
// restart of the integrator begins with one. A restart at which nothing
// changed returns after three residuals (locked, free, locked) when the
// locked ones agree to rounding; the free one must then not leave the
// libraries' warm starts where it moved them, or solves restarted from there
// come out some ulps apart and the test sees a change the model did not make.
// A restart whose free evaluation switches a branch searches in full.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/evaluation_memory.h"
#include "runtime/settings/run_type_flags.h"
#include "support/steam_base_states.h"
#include "support/steam_network.h"

namespace {

// One consistent-start search: the time it ran at and the residuals it made.
// A search is a stretch of residuals made with the consistent-start flag set
// (its closing free evaluation runs after the flag is cleared).
struct Search {
  double t;
  int residuals;
};

struct SearchLog {
  std::vector<Search> searches;
  bool searching = false;
};
SearchLog log;

void LoggedResidual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                    int *ires) {
  const bool searching = isconstartrun_() != 0;
  if (searching && !log.searching) log.searches.push_back({t, 0});
  if (searching) ++log.searches.back().residuals;
  log.searching = searching;
  quentorix_circuit()->res(system, t, y, yp, delta, ires);
}

const QorCircuitDescriptor *LoggedNetwork() {
  static const QorCircuitDescriptor logged = [] {
    QorCircuitDescriptor c = *quentorix_circuit();
    c.res = &LoggedResidual;
    return c;
  }();
  return &logged;
}

// The three residuals of a restart that takes the quick exit.
constexpr int kQuickPath = 3;

class SteamRestarts : public qortest::SteamNetwork {
 protected:
  const QorCircuitDescriptor *Circuit() const override { return LoggedNetwork(); }
  void SetUp() override {
    log = {};
    SteamNetwork::SetUp();
  }

  // Starts the run (records every 0.1 s), optionally with the collector's
  // setpoint step, and takes host steps of 0.1 s to tEnd; false on a failed
  // export. The start-up's own search is left out of the log.
  bool Run(double tEnd, bool setpointStep) {
    setfinaltime_(tEnd);
    if (Create() == nullptr) return false;
    if (setpointStep && QORSetParam_double(qortest::RealEntry("CONS00", 16, 0),
                                           qortest::kCollectorSetpointStep) != 1)
      return false;
    if (Init() != 0) return false;
    log.searches.clear();
    const int steps = int(std::lround(tEnd / kHostStep));
    for (int k = 1; k <= steps; ++k)
      if (Step(k * kHostStep) != 0) return false;
    return STDSIMTerminate() == 0;
  }
  static bool AtHostStep(double t) {
    return std::fabs(t / kHostStep - std::round(t / kHostStep)) < 1e-9;
  }

  static constexpr double kHostStep = 0.1;
};

// The 20 s of ./run.sh from the steady start: no discontinuity, and every
// host step's search is the quick one.
TEST_F(SteamRestarts, EverySteadyHostStepTakesTheQuickExit) {
  ASSERT_TRUE(Run(20.0, false)) << err();
  ASSERT_EQ(log.searches.size(), 200u);
  int full = 0;
  for (const Search &s : log.searches) {
    EXPECT_TRUE(AtHostStep(s.t)) << "a search at t = " << s.t;
    if (s.residuals != kQuickPath && ++full <= 5)
      ADD_FAILURE() << "the search at t = " << s.t << " made " << s.residuals << " residuals";
  }
  EXPECT_EQ(full, 0) << "full searches at host steps";
}

// The collector's setpoint step to 5 s: the controller leaves its lower
// limit at about 0.1285 s, where the integrator locates the switch and
// restarts. That restart's free evaluation takes the new branch and its
// search runs in full; the search of every host step is the quick one.
TEST_F(SteamRestarts, SetpointStepSearchesInFullOnlyAtTheLocatedSwitch) {
  ASSERT_TRUE(Run(5.0, true)) << err();
  std::vector<Search> full;
  int hostSteps = 0;
  for (const Search &s : log.searches) {
    if (AtHostStep(s.t)) ++hostSteps;
    if (s.residuals != kQuickPath) full.push_back(s);
  }
  EXPECT_EQ(hostSteps, 50);
  ASSERT_EQ(full.size(), 1u) << "the first full search at t = " << (full.empty() ? -1.0 : full[0].t);
  EXPECT_FALSE(AtHostStep(full[0].t));
  EXPECT_NEAR(full[0].t, 0.1285, 5e-4);
  EXPECT_GT(full[0].residuals, kQuickPath);
}

}  // namespace

namespace {

// Stricter than the change test: at a state where the free evaluation
// switches nothing, the locked evaluation after it reproduces the one before
// it bit for bit, in every variable and residual row, once the memories are
// put back. A warm start that no keeper saves shows here as ulps.
class FreeEvaluationBracket : public qortest::SteamBaseState {
 protected:
  struct Outcome {
    std::vector<double> variables, rows;
  };
  Outcome Locked() {
    std::vector<double> y = y_, yp = yp_, rows(y.size());
    int ires = 1;
    descriptor->res(GetGlobalSystem(), t_, y.data(), yp.data(), rows.data(), &ires);
    const GlobalSystem *s = GetGlobalSystem();
    return {std::vector<double>(s->variables, s->variables + s->numVariables), rows};
  }
  void Free() {
    std::vector<double> y = y_, yp = yp_, rows(y.size());
    int ires = 0;
    descriptor->res(GetGlobalSystem(), t_, y.data(), yp.data(), rows.data(), &ires);
  }
};

TEST_P(FreeEvaluationBracket, LockedEvaluationsAroundItAgreeBitForBit) {
  ASSERT_TRUE(Reach()) << err();
  const Outcome before = Locked();
  qor::SaveEvaluationMemories();
  Free();
  qor::RestoreEvaluationMemories();
  const Outcome after = Locked();
  int differ = 0;
  for (size_t i = 0; i < before.variables.size(); ++i)
    if (before.variables[i] != after.variables[i] && ++differ <= 5)
      ADD_FAILURE() << "variable " << i << ": " << before.variables[i] << " then "
                    << after.variables[i];
  EXPECT_EQ(differ, 0) << "variables that differ";
  EXPECT_EQ(before.rows, after.rows);
  EXPECT_EQ(STDSIMTerminate(), 0);  // the end of the run frees what its start made
}

INSTANTIATE_TEST_SUITE_P(SetpointStep, FreeEvaluationBracket,
                         ::testing::ValuesIn(qortest::kBaseStates), qortest::BaseStateName);

}  // namespace
