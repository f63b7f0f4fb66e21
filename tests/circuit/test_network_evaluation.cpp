// The residual's evaluation list and the column lists derived from it, on
// the fixture network and on a hand-made network whose lists are worked out
// by hand from the column rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "circuit/netlib/net_error.h"
#include "circuit/netlib/net_eval.h"
#include "net_test_support.h"

namespace {

std::vector<std::string> RuleFiles() {
  return {nettest::TypesFile(), nettest::Source("tests/circuit/support/rule_types.net"),
          nettest::Source("tests/circuit/support/rule.net")};
}

TEST(EvaluationList, FixtureOrderAndColumns) {
  auto n = nettest::Number(nettest::FixtureFiles());
  qornet::EvalList e = qornet::BuildEvalList(n->built);
  // Equations stand after their producers and before their readers (copies
  // as early as they can); the implicit row and reset follow the call that
  // produces the unknown.
  EXPECT_EQ(qornet::EvalOrderText(n->built, e),
            "V3:=V6\nV9:=V6\nV0:=p1\nV1:=p1*V0\ntcap_ 1\ntscr_ 1\nV7:=V2-V9\ntctl_ 1\nrow 2\nV6:=y2\n"
            "tconv_ 1\n");
  // The signal junction's difference stands at its turn or, as here, right
  // before the call that reads it.
  EXPECT_EQ(qornet::ColumnsText(n->built, e),
            "0: V2:=y0; tcap_ 1; row 0; V7:=V2-V9; tctl_ 1; row 2; V6:=y2\n"
            "1: V4:=y1; tscr_ 1; row 1\n"
            "2: V6:=y2; V3:=V6; V9:=V6; tscr_ 1; row 1; V7:=V2-V9; tctl_ 1; row 2; V6:=y2\n");
}

TEST(EvaluationList, HandWorkedColumnRule) {
  auto n = nettest::Number(RuleFiles());
  qornet::EvalList e = qornet::BuildEvalList(n->built);
  EXPECT_EQ(qornet::EvalOrderText(n->built, e),
            "rsrc_ 1\nV6:=V8\nV4:=V8\nV5:=p1\nV9:=V6-V5\nrelm_ 1\nV3:=V1\nrvol_ 1\nrprd_ 1\nrow 2\n"
            "V8:=y2\nV7:=V8\nV12:=V7+V11\n");
  struct Row {
    int column;
    const char *list;
    const char *why;
  };
  const Row rows[] = {
      {0, "V1:=y0; rsrc_ 1; relm_ 1; V3:=V1; rvol_ 1; row 0; rprd_ 1; row 2; V8:=y2; row 1",
       "an in-place-converted input takes its call; after the reset the implicit slot is no "
       "longer changed, so its late copy V7:=V8 is not taken"},
      {1, "V10:=y1; rsrc_ 1; rprd_ 1; row 2; V8:=y2; row 1",
       "the first call in every column; implicit row and reset before the producer's own row"},
      {2,
       "V8:=y2; rsrc_ 1; V6:=V8; V4:=V8; V9:=V6-V5; relm_ 1; rvol_ 1; row 0; rprd_ 1; row 2; "
       "V8:=y2; row 1; V7:=V8; V12:=V7+V11",
       "a never-read position takes relm_; its in-place conversion of V1 takes nothing "
       "downstream (no V3:=V1); the implicit slot stays changed in its own column"},
  };
  for (const Row &row : rows) EXPECT_EQ(qornet::ColumnText(n->built, e, row.column), row.list) << row.why;
  // The constant equation stands in no column.
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(qornet::ColumnText(n->built, e, c).find("p1"), std::string::npos) << c;
}

// The wall fixture's implicit unknown is the output of a conduction whose
// producer reads none of the unknown's copies: its own column still re-runs
// the producer, so the implicit row compares the producer's output with the
// perturbed unknown (-1 on the diagonal) instead of the unknown with itself.
TEST(EvaluationList, ImplicitColumnRunsTheProducerItDoesNotRead) {
  auto n = nettest::Number({nettest::TypesFile(), nettest::Source("tests/circuit/support/qorwall_.net")});
  qornet::EvalList e = qornet::BuildEvalList(n->built);
  EXPECT_EQ(qornet::ColumnText(n->built, e, 3), "V32:=y3; V6:=-V32; thcd3_ 1; row 3; V32:=y3; thc000_ 1; row 0");
}

std::string ReadText(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Refusal(const std::vector<std::string> &files) {
  auto n = nettest::Number(files);
  try {
    qornet::BuildEvalList(n->built);
  } catch (const qornet::NetDataError &err) {
    return err.what();
  }
  return "accepted";
}

TEST(EvaluationList, PlacementBeforeAProducerIsRefused) {
  std::string base = ReadText(nettest::Source("tests/circuit/support/qornetfix_.net"));
  std::string file = nettest::WriteScratch("placed.net", base + "place JUN3M 1 out.x first\n");
  std::vector<std::string> files = nettest::FixtureFiles();
  files.back() = file;
  int line = int(std::count(base.begin(), base.end(), '\n')) + 1;
  EXPECT_EQ(Refusal(files), file + ":" + std::to_string(line) +
                                ": equation V7:=V2-V9 of JUN3M 1 reads slot 9 before its producer V9:=V6");
  EXPECT_EQ(nettest::RunNetgen({"--order", "eval", files[0], files[1], file}).status, 2);
}

TEST(EvaluationList, ReadBeforeWriteAndTwoWritersAreRefused) {
  // The capacity is initialised, hence called, before the conduction that
  // feeds its port 3.
  std::string early = nettest::WriteScratch(
      "early.net", "network early_\ninst 0 THC000 1\ninst 1 THCD00 1\nlink THCD00 1 p1 THC000 1 p3\n");
  EXPECT_EQ(Refusal({nettest::TypesFile(), early}),
            early + ":2: thc000_ 1 reads slot 4 before its producer thcd00_ 1");
  // Two equations on one slot: a constant linked to a sum's output.
  std::string clash = nettest::WriteScratch(
      "clash.net", "network clash_\ninst 0 CONS00 1\ninst 1 JUN3P 1\nlink CONS00 1 out JUN3P 1 out\n");
  std::string message = Refusal({nettest::TypesFile(), clash});
  EXPECT_NE(message.find(": slot 0 (CONS00 1 out.x) is written by two steps: V0:=p1 and V0:=V1+V2"),
            std::string::npos)
      << message;
}

}  // namespace
