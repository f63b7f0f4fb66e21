// Consistent initial values on small DAEs with analytic consistent values,
// the stabilising run, the restart fast path, the rank report and the
// failure paths. Each search test runs in its own process (the search keeps
// process-wide settings) and covers dense and column-compressed matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/consistent_init_circuits.h"
#include "runtime/evaluation_memory.h"

namespace {

using qortest::InitModel;
using qortest::SearchResult;

class Storage : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Kinds, Storage, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return info.param == 0 ? std::string("Dense")
                                                  : std::string("ColumnCompressed");
                         });

// x' = -x + z, 0 = z - 2x - cos t at t = 0, x = 1, guess z = 0: z = 2x + 1 = 3
// and x' = -1 + 3 = 2; x is held.
TEST_P(Storage, IndexOneProblem) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::IndexOneCircuit::Sizes(), QOR_RUN_DYNAMIC);
  const SearchResult r = model.Search(GetParam(), {1.0, 0.0});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.y[0], 1.0);
  EXPECT_NEAR(r.y[1], 3.0, 1e-8);
  EXPECT_NEAR(r.yp[0], 2.0, 1e-8);
  EXPECT_GE(r.bdfCount, 1);
  EXPECT_EQ(qor::InitState().MODE, (std::vector<int>{2, 1}));
  EXPECT_EQ(qor::InitState().NEQ, 2);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(isconstartrun_(), 0) << "the consistent-start flag is cleared at the end";
  EXPECT_EQ(qortest::SeenFlags().back(), 0) << "the search ends with a free evaluation";
}

// Robertson's problem with its conservation law as the algebraic row, at
// y = (1, 0) with the guess y3 = 0.5: y3 = 0, y' = (-0.04, 0.04).
TEST_P(Storage, RobertsonAsADae) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::RobertsonCircuit::Sizes(), QOR_RUN_DYNAMIC);
  const SearchResult r = model.Search(GetParam(), {1.0, 0.0, 0.5});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.y[0], 1.0);
  EXPECT_EQ(r.y[1], 0.0);
  EXPECT_NEAR(r.y[2], 0.0, 1e-10);
  EXPECT_NEAR(r.yp[0], -0.04, 1e-10);
  EXPECT_NEAR(r.yp[1], 0.04, 1e-10);
}

// Stabilising run of y1' = -(y1 - 3), y2' = y1 - y2 from (0, 0): both states
// settle at 3 and their derivatives vanish.
TEST_P(Storage, StabilisingRunReachesSteadyState) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::SettlingPair::Sizes(), QOR_RUN_STABILIZING | QOR_RUN_DYNAMIC);
  const SearchResult r = model.Search(GetParam(), {0.0, 0.0});
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.y[0], 3.0, 1e-8);
  EXPECT_NEAR(r.y[1], 3.0, 1e-8);
  EXPECT_NEAR(r.yp[0], 0.0, 1e-8);
  EXPECT_NEAR(r.yp[1], 0.0, 1e-8);
  EXPECT_EQ(qor::InitState().MODE, (std::vector<int>{0, 0}));
  EXPECT_EQ(isstabrun_(), 0) << "the first search of a run clears the stabilising flag";
  EXPECT_GT(r.bdfCount, 1);
}

// With y2 locked (as its lock file line would set it) y1 settles at 3, y2
// keeps its value exactly and its derivative is y1 - y2 = 3.
TEST_P(Storage, StabilisingRunHoldsLockedState) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::SettlingPair::Sizes(), QOR_RUN_STABILIZING | QOR_RUN_DYNAMIC);
  model.system()->lockFlags[1] = 1;
  const SearchResult r = model.Search(GetParam(), {0.0, 0.0});
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.y[0], 3.0, 1e-8);
  EXPECT_EQ(r.y[1], 0.0);
  EXPECT_NEAR(r.yp[1], 3.0, 1e-8);
  EXPECT_EQ(qor::InitState().MODE, (std::vector<int>{0, 2}));
}

// A restart whose free evaluation moves no variable: flags 1, 0, 1 and the
// free evaluation of the end, no Newton iteration, and every explicit state's
// derivative replaced by the computed one.
TEST_P(Storage, RestartFastPath) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::IndexOneCircuit::Sizes(), QOR_RUN_DYNAMIC);
  const SearchResult first = model.Search(GetParam(), {1.0, 0.0});
  ASSERT_EQ(first.status, 0);
  qortest::SeenFlags().clear();
  // The unknowns the first search ended with, so the circuit's variables
  // come out as they were; stale derivatives.
  const SearchResult restart = model.Search(GetParam(), first.y, {7.0, 9.0}, 0, 0);
  EXPECT_EQ(restart.status, 0);
  EXPECT_EQ(qortest::SeenFlags(), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(restart.newtonFailures, 0);
  EXPECT_EQ(restart.bdfCount, 0);
  EXPECT_NEAR(restart.yp[0], -first.y[0] + first.y[1], 1e-14) << "the computed derivative";
  EXPECT_EQ(restart.yp[1], 9.0) << "only explicit states change";
  EXPECT_EQ(restart.y, first.y);
}

// A restart after which the free evaluation does move a variable runs a full
// search, held at the explicit states.
TEST_P(Storage, RestartWithChangedVariablesSearchesAgain) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::IndexOneCircuit::Sizes(), QOR_RUN_DYNAMIC);
  ASSERT_EQ(model.Search(GetParam(), {1.0, 0.0}).status, 0);
  model.system()->variables[0] = 123.0;  // differs from what the evaluations write
  qortest::SeenFlags().clear();
  // The first evaluation with flag 1 writes the variable; the copy taken
  // before it still holds 123.
  const SearchResult r = model.Search(GetParam(), {2.0, 0.0}, {0.0, 0.0}, 0, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.y[0], 2.0);
  EXPECT_NEAR(r.y[1], 5.0, 1e-8);
  EXPECT_NEAR(r.yp[0], 3.0, 1e-8);
  EXPECT_GT(qortest::SeenFlags().size(), 4u);
}

// The rank report on the plain Newton matrix of x' = -x with two algebraic
// unknowns whose rows are multiples of each other.
TEST_P(Storage, RankReportNamesTheCause) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::DependentPair::Sizes(), QOR_RUN_DYNAMIC);
  model.WriteTitles("state x\nalgebraic z1\nalgebraic z2\n");
  model.Search(GetParam(), {1.0, 0.0, 0.0}, {}, 2);
  const std::string err = capture.err();
  const char *expected[] = {"Linearization indicates that the system with",
                            "current locked variables and starting values",
                            "may not be solvable.",
                            "There are 3 states. Rank of Jacobian is 2.",
                            "Cannot solve due to the following state variable(s):\n algebraic z2\n",
                            "   Changing the locked/unlocked status of a single\n"
                            "   state does not help.\n",
                            "Will try to do run anyway!\n"};
  size_t at = 0;
  for (const char *line : expected) {
    const size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << err;
    at = found;
  }
  EXPECT_EQ(err.find("Try unlocking two or more"), std::string::npos) << "a single unlock trial";
}

// Without the diagnostics bit nothing is reported.
TEST(ConsistentInitDiagnostics, SilentWithoutTheOption) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::DependentPair::Sizes(), QOR_RUN_DYNAMIC);
  model.Search(0, {1.0, 0.0, 0.0});
  EXPECT_EQ(capture.err().find("Linearization indicates"), std::string::npos);
}

// 0 = z^2 + 1 has no real root: the two-piece message, status 1, and the
// free evaluation of the end still runs.
TEST_P(Storage, NoSolutionMessage) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::NoRootCircuit::Sizes(), QOR_RUN_DYNAMIC);
  const SearchResult r = model.Search(GetParam(), {0.5});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(capture.err().find(
                "No good solution obtained for stabilizing/consistent starting values run.\n"),
            std::string::npos)
      << capture.err();
  EXPECT_EQ(qortest::SeenFlags().back(), 0);
  EXPECT_EQ(isconstartrun_(), 0);
}

// A stop request ends the search quietly; the end skips its evaluation.
TEST(ConsistentInitStop, StopRequestEndsQuietly) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::NoRootCircuit::Sizes(), QOR_RUN_DYNAMIC);
  model.system()->stopRequest = 1;
  const SearchResult r = model.Search(0, {0.5});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(capture.err(), "");
  EXPECT_NE(qortest::SeenFlags().back(), 0) << "no free evaluation at the end";
}

// y1' = -(y1 - 2e10): the steady state lies beyond 1e10, which is reported.
void FarAwayResidual(GlobalSystem *, double, double *y, double *yp, double *delta, int *ires) {
  qortest::Record(ires);
  delta[0] = -(y[0] - 2e10) - yp[0];
}

TEST(ConsistentInitExtremes, ExtremeValueReport) {
  qortest::CaptureMessages capture;
  InitModel model({1, 1, &FarAwayResidual, {0}}, QOR_RUN_STABILIZING);
  model.WriteTitles("far state\n");
  const SearchResult r = model.Search(0, {0.0});
  EXPECT_EQ(r.status, 2);
  EXPECT_NEAR(r.y[0], 2e10, 1.0);
  EXPECT_EQ(capture.err(),
            "\n\tExtreme value(s) detected in state variables vector.\n"
            "\tConfidence in the results is low.\n"
            "The following state variable has reached: 2.000000e+10 \n far state\n");
}


// The cautious option starts from the pseudo-time matrix at h = 1 with the
// scales of held and algebraic unknowns following the diagonal's sign; the
// consistent values are the same.
TEST_P(Storage, CautiousSearchFindsTheSameValues) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::IndexOneCircuit::Sizes(), QOR_RUN_DYNAMIC);
  const SearchResult r = model.Search(GetParam(), {1.0, 0.0}, {}, 4);
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.y[1], 3.0, 1e-8);
  EXPECT_NEAR(r.yp[0], 2.0, 1e-8);
  EXPECT_EQ(qor::InitSettings().CAUTIOUSBIS, 1);
}

// x' = -x explicit and w an implicit differential unknown, 0 = w' + w - x.
// The search holds w and solves w' = x - w = 1; at the end of the first
// search one implicit Euler step of 0.001 x the run length (h = 0.01) gives
// w' at t + h: x1 = 1/(1 + h), w1' = (x1 - w0)/(1 + h).
void ImplicitPairResidual(GlobalSystem *, double, double *y, double *yp, double *delta,
                          int *ires) {
  qortest::Record(ires);
  delta[0] = -y[0] - yp[0];
  delta[1] = yp[1] + y[1] - y[0];
}

TEST_P(Storage, ImplicitDifferentialUnknownGetsItsDerivativeFromAnEulerStep) {
  qortest::CaptureMessages capture;
  InitModel model({1, 2, &ImplicitPairResidual, {0, 0}}, QOR_RUN_DYNAMIC);
  const SearchResult r = model.Search(GetParam(), {1.0, 0.0});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(qor::InitState().MODE, (std::vector<int>{2, 2}));
  const double h = 0.01, x1 = 1.0 / (1.0 + h);
  EXPECT_NEAR(r.yp[0], -1.0, 1e-10) << "explicit states keep the searched derivative";
  EXPECT_NEAR(r.yp[1], x1 / (1.0 + h), 1e-8);
  EXPECT_EQ(r.y, (std::vector<double>{1.0, 0.0}));
}

// Results records: the first search of a dynamic run writes one at its first
// pseudo-time step; a continuation run and a stabilising run write none.
int &OutputCalls() {
  static int calls = 0;
  return calls;
}
void CountingOutput(GlobalSystem *, double, double *, double *, int *flag) {
  EXPECT_EQ(*flag, 1);
  ++OutputCalls();
}

TEST(ConsistentInitRecords, WrittenOnlyByTheFirstSearchOfAPlainRun) {
  qortest::CaptureMessages capture;
  struct Case {
    int runType;
    int records;
  } cases[] = {{QOR_RUN_DYNAMIC, 1},
               {QOR_RUN_DYNAMIC | QOR_RUN_CONTINUATION, 0},
               {QOR_RUN_STABILIZING | QOR_RUN_DYNAMIC, 0}};
  for (const Case &c : cases) {
    InitModel model(qortest::IndexOneCircuit::Sizes(), c.runType);
    model.system()->slots.output = &CountingOutput;
    OutputCalls() = 0;
    ASSERT_EQ(model.Search(0, {1.0, 0.0}).status, 0);
    EXPECT_EQ(OutputCalls(), c.records) << "run type " << c.runType;
    // A later search of the same run writes nothing.
    OutputCalls() = 0;
    model.system()->variables[0] = -1.0;
    model.Search(0, {2.0, 0.0}, {}, 0, 0);
    EXPECT_EQ(OutputCalls(), 0) << "run type " << c.runType;
  }
}

// y' = -(y - 3) with a submodel branch chosen at y > 1 by free evaluations:
// a checking evaluation that finds the other side reports a crossing, the
// search restarts at the crossing and goes on to the steady state.
int &Branch() {
  static int branch = 0;
  return branch;
}
void BranchResidual(GlobalSystem *system, double, double *y, double *yp, double *delta,
                    int *ires) {
  qortest::Record(ires);
  const int side = y[0] > 1.0 ? 1 : 0;
  if (*ires == 0) Branch() = side;
  if (*ires == 2 && side != Branch()) *ires = 3;
  system->variables[1] = Branch();
  delta[0] = -(y[0] - 3.0) - yp[0];
}

TEST_P(Storage, DiscontinuityInsideTheSearch) {
  qortest::CaptureMessages capture;
  InitModel model({1, 1, &BranchResidual, {0}}, QOR_RUN_STABILIZING);
  Branch() = 0;
  const SearchResult r = model.Search(GetParam(), {0.0});
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.y[0], 3.0, 1e-8);
  EXPECT_EQ(r.discontinuities, 1);
  EXPECT_EQ(Branch(), 1);
}


// Modes come from the lock flags only in the first mode analysis of the
// process; the stabilising flag ends with the first search, so a later search
// of the run is a consistent start holding every state.
TEST_P(Storage, LaterSearchOfAStabilisingRunHoldsEveryState) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::SettlingPair::Sizes(), QOR_RUN_STABILIZING | QOR_RUN_DYNAMIC);
  ASSERT_EQ(model.Search(GetParam(), {0.0, 0.0}).status, 0);
  ASSERT_EQ(qor::InitState().MODE, (std::vector<int>{0, 0}));
  model.system()->variables[0] = 123.0;  // the restart's free evaluation moves it
  const SearchResult r = model.Search(GetParam(), {1.0, 2.0}, {}, 0, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(qor::InitState().MODE, (std::vector<int>{2, 2}));
  EXPECT_EQ(r.y, (std::vector<double>{1.0, 2.0}));
  EXPECT_NEAR(r.yp[0], 2.0, 1e-12);
  EXPECT_NEAR(r.yp[1], -1.0, 1e-12);
}

// 0 = z^2 - c: the roots z = +-2 for c = 4, none for c = -1.
double &RootConstant() {
  static double c = 4.0;
  return c;
}
void SquareRootResidual(GlobalSystem *, double, double *y, double *, double *delta, int *ires) {
  qortest::Record(ires);
  delta[0] = y[0] * y[0] - RootConstant();
}

// A run whose search had to turn cautious (five failures in a row) leaves
// the next run of the process to search as the first run did: not cautious,
// through the same steps to the same bits.
TEST_P(Storage, NextRunSearchesAsTheFirstRunDid) {
  qortest::CaptureMessages capture;
  InitModel model({0, 1, &SquareRootResidual, {1}}, QOR_RUN_DYNAMIC);
  RootConstant() = 4.0;
  const SearchResult first = model.Search(GetParam(), {0.5});
  ASSERT_EQ(first.status, 0);
  ASSERT_NEAR(std::fabs(first.y[0]), 2.0, 1e-8);
  ASSERT_EQ(qor::InitSettings().CAUTIOUSBIS, 0);

  RootConstant() = -1.0;
  ASSERT_EQ(model.Search(GetParam(), {0.5}).status, 1);
  ASSERT_EQ(qor::InitSettings().CAUTIOUSBIS, 1) << "the failing run turned cautious";

  RootConstant() = 4.0;
  const SearchResult again = model.Search(GetParam(), {0.5});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.y, first.y);
  EXPECT_EQ(again.bdfCount, first.bdfCount);
  EXPECT_EQ(again.newtonFailures, first.newtonFailures);
  EXPECT_EQ(qor::InitSettings().CAUTIOUSBIS, 0);
}

// A stabilising run after a run whose restarts held every state takes its
// modes from the lock flags again: its free states settle.
TEST_P(Storage, StabilisingRunAfterARunWithRestartsFreesItsStates) {
  qortest::CaptureMessages capture;
  InitModel model(qortest::SettlingPair::Sizes(), QOR_RUN_STABILIZING | QOR_RUN_DYNAMIC);
  ASSERT_EQ(model.Search(GetParam(), {0.0, 0.0}).status, 0);
  model.system()->variables[0] = 123.0;  // the restart's free evaluation moves it
  ASSERT_EQ(model.Search(GetParam(), {1.0, 2.0}, {}, 0, 0).status, 0);
  ASSERT_EQ(qor::InitState().MODE, (std::vector<int>{2, 2}));

  ValidateRuntype(QOR_RUN_STABILIZING | QOR_RUN_DYNAMIC);
  const SearchResult r = model.Search(GetParam(), {0.0, 0.0});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(qor::InitState().MODE, (std::vector<int>{0, 0}));
  EXPECT_NEAR(r.y[0], 3.0, 1e-8);
  EXPECT_NEAR(r.y[1], 3.0, 1e-8);
}

// x' = -x + z, 0 = z - 2x - cos t as IndexOneCircuit, with two more
// variables of the kinds that made restarts of a real network search in
// full or not:
// - w, published by a solve that starts from its last free answer m (a
//   warm-start memory, kept with the evaluation memories) and, like a
//   stopped iteration, keeps half of its start's error: w = 3x + (m - 3x)/2;
//   only free evaluations move m;
// - b, a branch held in the variables: whether t has reached 1, taken anew
//   only by a free evaluation.
struct WarmStart {
  double m = 0.0, saved = 0.0;
};
WarmStart &Warm() {
  static WarmStart w;
  return w;
}
void SaveWarm() { Warm().saved = Warm().m; }
void RestoreWarm() { Warm().m = Warm().saved; }

void WarmBranchResidual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                        int *ires) {
  qortest::Record(ires);
  const double xDot = -y[0] + y[1];
  const double target = 3.0 * y[0];
  const double w = target + 0.5 * (Warm().m - target);
  if (*ires == 0) {
    Warm().m = w;
    system->variables[2] = t >= 1.0 ? 1.0 : -1.0;
  }
  system->variables[0] = xDot;
  system->variables[1] = w;
  delta[0] = xDot - yp[0];
  delta[1] = y[1] - 2.0 * y[0] - std::cos(t);
}

struct RestartCase {
  const char *name;
  double t;  // the time of the restart (the first search at 0)
  bool fullSearch;
};
void PrintTo(const RestartCase &c, std::ostream *os) { *os << c.name; }

class RestartAfterAFreeEvaluation : public ::testing::TestWithParam<RestartCase> {};

// A restart at the unknowns of the last search, after a locked evaluation
// there (as the integrator's last record leaves the variables). Its free
// evaluation moves the warm start, but the locked one after it meets the
// start the first met: only a branch the free evaluation switched counts as
// a change and brings the full search.
TEST_P(RestartAfterAFreeEvaluation, SearchesInFullOnlyWhenABranchSwitched) {
  qortest::CaptureMessages capture;
  qor::ResetEvaluationMemories();
  qor::AddEvaluationMemory(&SaveWarm, &RestoreWarm);
  Warm() = {};
  InitModel model({1, 2, &WarmBranchResidual, {0, 1}}, QOR_RUN_DYNAMIC);
  SearchResult first = model.Search(0, {1.0, 0.0});
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(model.system()->variables[2], -1.0);
  // The search's free evaluations left the start well away from 3x, so a
  // free evaluation moves it by more than rounding.
  ASSERT_GT(std::fabs(Warm().m - 3.0), 1e-6);
  const double t = GetParam().t;
  std::vector<double> delta(2);
  int locked = 1;
  WarmBranchResidual(model.system(), t, first.y.data(), first.yp.data(), delta.data(), &locked);
  qortest::SeenFlags().clear();
  const double start = Warm().m;
  const SearchResult r = model.Search(0, first.y, first.yp, 0, 0, t);
  EXPECT_EQ(r.status, 0);
  if (GetParam().fullSearch) {
    EXPECT_GT(qortest::SeenFlags().size(), 4u);
    EXPECT_EQ(model.system()->variables[2], 1.0) << "the switched branch stays";
  } else {
    EXPECT_EQ(qortest::SeenFlags(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(r.y, first.y);
    // Only the free evaluation that ends the search moves the start.
    EXPECT_EQ(Warm().m, 3.0 + 0.5 * (start - 3.0));
  }
  qor::ResetEvaluationMemories();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestartAfterAFreeEvaluation,
    ::testing::Values(RestartCase{"MovedWarmStart", 0.0, false},
                      RestartCase{"SwitchedBranch", 1.0, true}),
    [](const ::testing::TestParamInfo<RestartCase> &info) { return std::string(info.param.name); });

}  // namespace
