// The residual of the fixture network qornetfix_ on its shipped data
// (constant 2, gain 3, C 4, T(0) 1, x(0) 0, controller gain 1, p 1.5):
// T' = 6 / 4, z = T - z so z = T / 2, x' = z, TCONV's output 1500.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "circuit/engine/evaluator.h"
#include "solvers/linear_analysis/la_linearise.h"
#include "support/fixture_network.h"
#include "support/fixture_types.h"

namespace {

using qortest::FixtureNetwork;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Integrated through the exports: every record against the closed form.
TEST_F(FixtureNetwork, RunThroughTheExportsFollowsTheClosedForm) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  const qortest::ResultsFile results = RunToOne(1e-10);
  ASSERT_EQ(results.n, 10);
  ASSERT_GT(results.rows.size(), 10u);
  for (const std::vector<double> &row : results.rows) {
    ASSERT_EQ(row.size(), 11u);
    const double t = row[0];
    const double *slot = &row[1];
    const double T = 1.0 + 1.5 * t;
    EXPECT_NEAR(slot[2], T, 1e-6 * T) << t;
    EXPECT_NEAR(slot[6], T / 2, 1e-6 * T) << t;
    EXPECT_EQ(slot[3], slot[6]) << t;
    EXPECT_EQ(slot[9], slot[6]) << t;
    const double x = 0.5 * t + 0.375 * t * t;
    EXPECT_NEAR(slot[4], x, 1e-6 * x) << t;
    EXPECT_EQ(slot[1], 6.0) << t;
    EXPECT_EQ(slot[8], 1500.0) << t;
  }
}

class FixturePoint : public FixtureNetwork {
 protected:
  void SetUp() override {
    FixtureNetwork::SetUp();
    ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
    ASSERT_EQ(Init(), 0);
  }
  void Script(int bits, int v, int reset) {
    Integers()[0] = bits;
    Integers()[1] = v;
    Integers()[2] = 0;
    Integers()[3] = reset;
  }
  double y[3] = {1.0, 0.0, 0.5};
  double yp[3] = {0.25, 0.125, 9.0};
  double delta[3] = {0, 0, 0};
};

TEST_F(FixturePoint, OneEvaluationGivesExactRowsAndSlots) {
  const int64_t before = GetNumFE(GetGlobalSystem());
  int ires = 0;
  Res(0.4, y, yp, delta, &ires);
  EXPECT_EQ(delta[0], 1.25);
  EXPECT_EQ(delta[1], 0.375);
  EXPECT_EQ(delta[2], 0.0);
  EXPECT_EQ(ires, 0);
  for (int slot : {6, 3, 9}) EXPECT_EQ(Var(slot), 0.5) << slot;  // y[2], reset after TCTL
  EXPECT_EQ(Var(7), 0.5);
  EXPECT_EQ(Var(5), 0.4);
  EXPECT_EQ(GetNumFE(GetGlobalSystem()), before + 1);
  EXPECT_EQ(GetGlobalSystem()->firstCall, 0);
}

// The observer sees the evaluation list in order, the implicit row and reset
// right after the controller, then the derivative rows.
TEST_F(FixturePoint, ObserverSeesTheStepsInListOrder) {
  struct Recorder : qorcircuit::StepObserver {
    std::vector<std::pair<int, int>> steps;
    void OnStep(int kind, int index) override { steps.emplace_back(kind, index); }
  } recorder;
  qorcircuit::SetStepObserver(&recorder);
  int ires = 1;
  Res(0.4, y, yp, delta, &ires);
  qorcircuit::SetStepObserver(nullptr);
  const QorNetworkTables &net = *qor_network_qornetfix_();
  std::vector<std::pair<int, int>> expected;
  for (int s = 0; s < net.numEvalSteps; ++s) expected.emplace_back(net.evalSteps[s].kind, net.evalSteps[s].index);
  expected.emplace_back(QOR_NET_STEP_ROW, 0);
  expected.emplace_back(QOR_NET_STEP_ROW, 1);
  EXPECT_EQ(recorder.steps, expected);
  // TCTL (run call 2) is followed by the implicit row and reset of unknown 2.
  const auto at = std::find(expected.begin(), expected.end(), std::make_pair(int(QOR_NET_STEP_RUN), 2));
  ASSERT_NE(at, expected.end());
  EXPECT_EQ(*(at + 1), std::make_pair(int(QOR_NET_STEP_IMPLICIT_ROW), 2));
  EXPECT_EQ(*(at + 2), std::make_pair(int(QOR_NET_STEP_IMPLICIT_RESET), 2));
}

struct FlagCase {
  const char *what;
  int bits, v, reset, entry;
  int ires;     // merged flag
  double y1;    // state x afterwards
};

// The scripted type's actions against the discontinuity protocol.
TEST_F(FixturePoint, SubmodelFlagsMergeUnderTheProtocol) {
  const FlagCase cases[] = {
      {"reset in a free evaluation", TSCR_RESET, 0, 7, 0, 0, 7.0},
      {"reset and a crossing", TSCR_RESET | TSCR_WRITE_FLAG, 3, 7, 0, 3, 0.0},
      {"no reset in a locked evaluation", TSCR_RESET, 0, 7, 1, 1, 0.0},
      {"restart while checking", TSCR_WRITE_FLAG, 4, 0, 2, 4, 0.0},
      {"disloc_ while checking", TSCR_CROSSING, 0, 0, 2, 3, 0.0},
      {"disloc_ only acts when checking", TSCR_CROSSING, 0, 0, 0, 0, 0.0},
      {"a panic request stops the merges", TSCR_PANIC | TSCR_WRITE_FLAG, 3, 0, 0, 0, 0.0},
      {"a written 0 becomes the record's flag", TSCR_WRITE_FLAG, 0, 0, 1, 1, 0.0},
  };
  for (const FlagCase &c : cases) {
    Script(c.bits, c.v, c.reset);
    double state[3] = {1.0, 0.0, 0.5};
    int ires = c.entry;
    (void)getredstep();
    Res(0.4, state, yp, delta, &ires);
    EXPECT_EQ(ires, c.ires) << c.what;
    EXPECT_EQ(state[1], c.y1) << c.what;
    EXPECT_EQ(delta[0], 1.25) << c.what;
    if (c.entry == 1) {
      EXPECT_EQ(Var(4), state[1]) << c.what;
    }
    if (c.entry == 2) {
      EXPECT_EQ(GetSimTime(), 0.4) << c.what;
    }
    if (c.bits & TSCR_PANIC) {
      EXPECT_EQ(getredstep(), 1) << c.what;
    }
  }
}

TEST_F(FixturePoint, FlagAboveEightEndsTheRun) {
  Script(TSCR_WRITE_FLAG, 9, 0);
  int ires = 0;
  int status = -1;
  try {
    Res(0.4, y, yp, delta, &ires);
  } catch (const qor::ExitSignal &signal) {
    status = signal.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_NE(err().find("Submodel has set discontinuity flag to incorrect value 9"), std::string::npos)
      << err();
}

// A pending perturbation applies at the first check after which its slot no
// longer holds the marker: right after the equation computing it, or right
// after the scatter for a state. No merge happens in such an evaluation.
TEST_F(FixturePoint, PerturbationAppliesRightAfterItsProducer) {
  struct Case {
    int slot;
    int bits, v;
    int row;
    double expected;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 6.25 / 4 - 0.25},                    // the gain's output
      {2, 0, 0, 2, (1.25 - 0.5) - 0.5},                  // T, a state
      {1, TSCR_WRITE_FLAG, 3, 0, 6.25 / 4 - 0.25},       // resdis never runs
  };
  for (const Case &c : cases) {
    Script(c.bits, c.v, 0);
    qor::ControlPerturbation &p = qor::LinearisationPerturbation();
    p.PINDEX = c.slot;
    p.PERTURB = 0.25;
    p.PERTURB_SIGN = 1.0;
    GetGlobalSystem()->variables[c.slot] = qor::kPerturbationMarker;
    double state[3] = {1.0, 0.0, 0.5};
    int ires = QOR_DISCON_PERTURB;
    Res(0.4, state, yp, delta, &ires);
    EXPECT_EQ(delta[c.row], c.expected) << c.slot;
    EXPECT_EQ(ires, 1) << c.slot;
    qor::ResetLinearisationPerturbation();
  }
}

TEST_F(FixturePoint, DisabledStateRowIsZeroAndTheImplicitRowIsNot) {
  const int off = 0;
  enableState_(&GetGlobalSystem()->y[0], &off);
  double state[3] = {1.0, 0.0, 0.25};
  int ires = 1;
  Res(0.4, state, yp, delta, &ires);
  EXPECT_EQ(delta[0], 0.0);
  EXPECT_EQ(delta[2], 0.5);
}

TEST_F(FixturePoint, UnwrittenDerivativeLeavesAZeroRow) {
  Script(TSCR_NO_DERIVATIVE, 0, 0);
  double rates[3] = {0.25, 0.3, 9.0};
  int ires = 1;
  Res(0.4, y, rates, delta, &ires);
  EXPECT_TRUE(SameBits(delta[1], 0.0));
}

// The submodels see the stabilising start time during a stabilising run, t
// otherwise, hold inputs or not; only a checking evaluation outside a
// stabilising run records its time as the checking time.
TEST_F(FixtureNetwork, EvaluationTimeFollowsTheRunType) {
  struct Case {
    int runType;
    double seen;
    bool checks;
  };
  for (const Case c : {Case{4, 0.25, false}, Case{8, 5.0, true}, Case{8 + 16, 5.0, true}}) {
    ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
    ASSERT_EQ(Init(c.runType, 0.25), 0) << c.runType;
    // The stabilising phase of a run of type 4, as the integrator marks it.
    if (c.runType == 4) SetStabilizingRun();
    SetSimTime(0.125);
    double y[3] = {1.0, 0.0, 0.5}, yp[3] = {0.25, 0.125, 9.0}, delta[3];
    int ires = QOR_DISCON_CHECKING;
    Res(5.0, y, yp, delta, &ires);
    EXPECT_EQ(Var(5), c.seen) << c.runType;
    EXPECT_EQ(qortim_(), c.seen) << c.runType;
    EXPECT_EQ(GetSimTime(), c.checks ? 5.0 : 0.125) << c.runType;
    ClearStabilizingRun();
    EXPECT_EQ(STDSIMTerminate(), 0);
  }
}

// Runs in one process start alike, the scripted reset at the third call
// included; values the host set hold in every run.
TEST_F(FixtureNetwork, SecondRunRepeatsTheFirstBitForBit) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(QORSetParam_int(qortest::kEntryBits, TSCR_RESET), 1);
  ASSERT_EQ(QORSetParam_int(qortest::kEntryTrigger, 3), 1);
  ASSERT_EQ(QORSetParam_int(qortest::kEntryReset, 2), 1);
  ASSERT_EQ(QORSetParam_double(qortest::kEntryConstant, 3.5), 1);
  ASSERT_EQ(QORSetParam_double(qortest::kEntryConverted, 2.0), 1);
  const qortest::ResultsFile first = RunToOne();
  const qortest::ResultsFile second = RunToOne();
  ASSERT_FALSE(first.rows.empty());
  ASSERT_EQ(first.rows.size(), second.rows.size());
  for (size_t r = 0; r < first.rows.size(); ++r) {
    EXPECT_EQ(std::memcmp(first.rows[r].data(), second.rows[r].data(), first.rows[r].size() * 8), 0) << r;
    EXPECT_EQ(first.rows[r][1 + 1], 10.5) << r;
    EXPECT_EQ(first.rows[r][1 + 8], 2000.0) << r;
  }
}

}  // namespace
