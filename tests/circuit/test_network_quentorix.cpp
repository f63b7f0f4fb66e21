// The steam network's data against the stated facts: the pilot, the first
// region and the whole wiring pass the validator, facts beyond a wired mark
// are out of range, and a wrong declared order or a re-attached link is
// caught and named.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "circuit/netlib/net_check.h"
#include "circuit/netlib/net_eval.h"
#include "circuit/netlib/net_queries.h"
#include "net_test_support.h"

namespace {

const nettest::Numbered &Steam() {
  static std::unique_ptr<nettest::Numbered> steam =
      nettest::Number({nettest::TypesFile(), nettest::SteamFile()});
  return *steam;
}

const qornet::EvalList &SteamEval() {
  static const qornet::EvalList eval = qornet::BuildEvalList(Steam().built);
  return eval;
}

TEST(SteamNetwork, PilotRegionPassesTheValidator) {
  std::ostringstream out;
  qornet::CheckSummary s = qornet::CheckFacts(Steam().built, SteamEval(), nettest::SteamFacts(), 60, out);
  EXPECT_EQ(s.failed, 0) << out.str();
  EXPECT_EQ(s.outOfRange, 0) << out.str();
  EXPECT_GT(s.passed, 100);
}

TEST(SteamNetwork, FirstRegionPassesTheValidator) {
  std::ostringstream out;
  qornet::CheckSummary s = qornet::CheckFacts(Steam().built, SteamEval(), nettest::SteamFacts(), 273, out);
  EXPECT_EQ(s.failed, 0) << out.str();
  EXPECT_EQ(s.outOfRange, 0) << out.str();
  EXPECT_GT(s.passed, 500);
}

// Every fact owned by an instance passes; of the facts that belong to the
// whole network (owned by the last instance), the sizes, the equation counts
// and the column signatures pass too.
TEST(SteamNetwork, WholeWiringPassesTheValidator) {
  std::ostringstream out;
  qornet::CheckSummary s = qornet::CheckFacts(Steam().built, SteamEval(), nettest::SteamFacts(), 573, out);
  EXPECT_EQ(s.failed, 0) << out.str();
  EXPECT_EQ(s.outOfRange, 0) << out.str();
  std::ostringstream all;
  qornet::CheckFacts(Steam().built, SteamEval(), nettest::SteamFacts(), -1, all);
  for (const char *fact : {"FAIL size ", "FAIL equations of ", "FAIL calls per column", "FAIL column calls of ",
                           "FAIL column 142:", "FAIL column 46:", "FAIL column 95:", "FAIL StateMap ", "FAIL slot "})
    EXPECT_EQ(all.str().find(fact), std::string::npos) << fact << "\n" << all.str();
  EXPECT_EQ(qornet::StateMapLine(Steam().built).substr(qornet::StateMapLine(Steam().built).rfind(' ') + 1),
            "168:2566");
}

// Over the whole network every stated fact holds, the evaluation list's
// placement of some macro pieces being the one waived fact; the stated
// columns come out step for step.
TEST(SteamNetwork, WholeNetworkPassesWithItsOneWaiver) {
  std::ostringstream out;
  qornet::CheckSummary s = qornet::CheckFacts(Steam().built, SteamEval(), nettest::SteamFacts(), -1, out);
  EXPECT_EQ(s.failed, 0) << out.str();
  EXPECT_EQ(s.outOfRange, 0) << out.str();
  EXPECT_EQ(s.waived, 1) << out.str();
  EXPECT_NE(out.str().find("waived order of evaluation, step "), std::string::npos) << out.str();
  EXPECT_EQ(qornet::ColumnText(Steam().built, SteamEval(), 142),
            "V2673:=y142; tpf_fp01_ 1; pid001_ 7; row 168; V2566:=y168; row 142");
  EXPECT_EQ(qornet::ColumnText(Steam().built, SteamEval(), 168)
                .rfind("V2566:=y168; tpf_fp01_ 1; V2563:=V2566; V2564:=V2566; V2565:=V2566; ", 0),
            0u);
}

// With the links declared complete only up to a global number, the facts
// owned beyond it are reported as out of range, never as passed.
TEST(SteamNetwork, FactsBeyondTheWiredMarkAreOutOfRangeNeverPassed) {
  std::ifstream in(nettest::SteamFile());
  std::stringstream text;
  text << in.rdbuf();
  std::string net = text.str();
  size_t at = net.find("\nwaivers waivers.txt\n");
  ASSERT_NE(at, std::string::npos);
  net.insert(at + 1, "wired 273\n");
  std::string partial = nettest::WriteScratch("quentorix_.net", net);
  std::ofstream(nettest::ScratchDir() / "waivers.txt").flush();
  std::unique_ptr<nettest::Numbered> n = nettest::Number({nettest::TypesFile(), partial});
  qornet::EvalList eval = qornet::BuildEvalList(n->built);
  std::ostringstream out;
  qornet::CheckSummary s = qornet::CheckFacts(n->built, eval, nettest::SteamFacts(), -1, out);
  EXPECT_EQ(s.failed, 0) << out.str();  // every instance-level fact holds
  EXPECT_GT(s.outOfRange, 100);
  EXPECT_NE(out.str().find("out of range StateMap 120 "), std::string::npos);
  EXPECT_EQ(out.str().find("out of range StateMap 119 "), std::string::npos);
  EXPECT_NE(out.str().find("out of range size variables "), std::string::npos);
  // The evaluation list and the columns depend on the whole wiring.
  EXPECT_NE(out.str().find("out of range size equations "), std::string::npos);
  EXPECT_NE(out.str().find("out of range order of evaluation"), std::string::npos);
  EXPECT_NE(out.str().find("out of range column 142 "), std::string::npos);
  EXPECT_NE(out.str().find("out of range slot TPFCH000 7 p1.P"), std::string::npos);
  EXPECT_EQ(out.str().find("slot TPFCH000 6 p1.P"), std::string::npos);
  EXPECT_EQ(nettest::RunNetgen({"--check", nettest::SteamFacts(), nettest::TypesFile(), partial}).status, 1);
}

TEST(SteamNetwork, StatedQueriesOfThePilot) {
  const qornet::BuiltNetwork &b = Steam().built;
  EXPECT_EQ(qornet::StateMapLine(b).substr(0, 162),
            "0:5 1:15 2:27 3:28 4:76 5:86 6:96 7:97 8:110 9:120 10:130 11:131 12:186 13:196 "
            "14:208 15:209 16:236 17:246 18:258 19:259 20:286 21:296 22:308 23:309 24:336 25:346");
  struct Row {
    const char *instance, *run, *init;
  };
  const Row rows[] = {
      {"THC000 1", "5, d0, 4, 6, 8, 3, 0, 0, 0, 0, 10, 0, 0, 11", "y0, 0, 0, 0"},
      {"THC000 2", "15, d1, 14, 13, 16, 1, 0, 0, 0, 0, 18, 0, 0, 19", "y1, 0, 0, 0"},
      {"THCD00 1", "8, 9, 15, 20, 21, 22", ""},
      {"TPFPHE0001 1", "27, d2, 28, d3, 23, 24, 4, 5, 33, 34, 30, 31, 32, 37, 38, 39, 40, 41, 42",
       "y2, y3, 29"},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(qornet::CallQuery(b, row.instance), row.run) << row.instance;
    EXPECT_EQ(qornet::InitQuery(b, row.instance), row.init) << row.instance;
  }
  // Macro pieces: the level vessel's port pieces and a chamber sensor's piece.
  EXPECT_EQ(qornet::CallQuery(b, "TPFFS00(macro1) 1"), "1245, 1248 -> 1188");
  EXPECT_EQ(qornet::CallQuery(b, "TPFGS010(macro0) 3"), "1320, 1321, 1322 -> 1319");
  EXPECT_EQ(qornet::InitQuery(b, "THHF0 1"), "1");
  EXPECT_EQ(qornet::InitQuery(b, "THHF0 5"), "72");
  for (int s = 43; s <= 70; ++s) EXPECT_TRUE(b.slotOwner[s] == 8 || b.slotOwner[s] == 9) << s;
  EXPECT_EQ(b.slotOwner[42], 7);
  EXPECT_EQ(b.slotOwner[71], 10);
}

TEST(SteamNetwork, SwappedCapacityPortRecordIsNamedByTheFirstDivergingFact) {
  std::ifstream in(nettest::TypesFile());
  std::stringstream text;
  text << in.rdbuf();
  std::string types = text.str();
  const std::string record = "type THC000\n";
  size_t at = types.find("port p1 thermal Q:in T:out", types.find(record));
  ASSERT_NE(at, std::string::npos);
  types.replace(at, 26, "port p1 thermal T:out Q:in");
  std::string swapped = nettest::WriteScratch("types.net", types);
  nettest::ProgramResult r = nettest::RunNetgen(
      {"--check", nettest::SteamFacts(), "--upto", "60", swapped, nettest::SteamFile()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "FAIL StateMap 0: expected slot 5, generated slot 4 (THC000 1, n=2)");
}

// The steam network's data with the partner ports (the last words) of two
// link records exchanged.
std::string ExchangePartners(const std::string &linkA, const std::string &linkB) {
  std::ifstream in(nettest::SteamFile());
  std::stringstream text;
  text << in.rdbuf();
  std::string net = text.str();
  size_t a = net.find(linkA), b = net.find(linkB);
  EXPECT_NE(a, std::string::npos) << linkA;
  EXPECT_NE(b, std::string::npos) << linkB;
  if (a == std::string::npos || b == std::string::npos) return net;
  const size_t cutA = linkA.rfind("  "), cutB = linkB.rfind("  ");
  net.replace(b, linkB.size(), linkB.substr(0, cutB) + linkA.substr(cutA));
  net.replace(a, linkA.size(), linkA.substr(0, cutA) + linkB.substr(cutB));
  return net;
}

struct Reattachment {
  const char *linkA, *linkB, *firstFailure;
};

// netgen --check on the network with one exchange; the first failing fact,
// up to its owner.
void ExpectFirstFailure(const Reattachment &c, const std::vector<std::string> &limit) {
  std::string changed = nettest::WriteScratch("reattached.net", ExchangePartners(c.linkA, c.linkB));
  // The waivers stay the network's own.
  std::ifstream waivers(nettest::Source("src/circuit/network/waivers.txt"));
  std::stringstream waived;
  waived << waivers.rdbuf();
  nettest::WriteScratch("waivers.txt", waived.str());
  std::vector<std::string> args = {"--check", nettest::SteamFacts()};
  args.insert(args.end(), limit.begin(), limit.end());
  args.insert(args.end(), {nettest::TypesFile(), changed});
  nettest::ProgramResult r = nettest::RunNetgen(args);
  EXPECT_EQ(r.status, 1) << c.linkA;
  size_t fail = r.out.find("FAIL ");
  ASSERT_NE(fail, std::string::npos) << r.out.substr(0, 300);
  std::string first = r.out.substr(fail, r.out.find('\n', fail) - fail);
  EXPECT_EQ(first.substr(0, std::string(c.firstFailure).size()), c.firstFailure) << first.substr(0, 300);
}

// Two pipes' far ends exchanged between two nodes of the tree in front of
// TPFFS00 3: with different numbers of fresh slots the first diverging
// StateMap entry is named; between two branches of one node, the stated slot
// of a far-end flow.
TEST(SteamNetwork, ReattachedFarEndIsNamedByTheFirstDivergingFact) {
  const Reattachment cases[] = {
      {"link TPFPHE0001 16 p2  TPFND14 6 b2", "link TPFPHE0001 17 p2  TPFND14 4 b1",
       "FAIL StateMap 64: expected slot 820, generated slot 813 ("},
      {"link TPFPHE0001 8 p2  TPFND14 3 b3", "link TPFPHE0001 10 p2  TPFND14 3 b2",
       "FAIL slot TPFPHE0001 10 p2.H: expected slot 372, generated slot 379 ("},
  };
  for (const Reattachment &c : cases) ExpectFirstFailure(c, {"--upto", "273"});
}

// Two restrictions of the bank exchanged between nodes of the collector: the
// slots stay, the flows meet the chain of sums elsewhere, and the first
// listed column that the collector reaches is named.
TEST(SteamNetwork, ReattachedBankRestrictionIsNamedByTheFirstColumnItChanges) {
  const Reattachment cases[] = {
      {"link TPFND14 12 b1  TPFMGR00 20 p2", "link TPFND14 13 b1  TPFMGR00 25 p2", "FAIL column 168: expected"},
      {"link TPFND14 8 b1  TPFMGR00 30 p2", "link TPFND13 1 b1  TPFMGR00 27 p2", "FAIL column 2: expected"},
  };
  for (const Reattachment &c : cases) ExpectFirstFailure(c, {});
}

TEST(SteamNetwork, ReportFollowsPipeOneFromItsInletNodeToItsWall) {
  std::string report = qornet::ReportText(Steam().built);
  size_t pipe = report.find("\nTPFPHE0001 1  n=7  -- heated pipe 1\n");
  ASSERT_NE(pipe, std::string::npos);
  std::string block = report.substr(pipe, report.find("\n\n", pipe + 1) - pipe);
  EXPECT_NE(block.find("port p1 (twophase) H=23 M=24 V=25 R=26 P=27(unknown 2) D=28(unknown 3) C=29"
                       "  <-> TPFND03 1 side (n=8)"),
            std::string::npos)
      << block;
  EXPECT_NE(block.find("port wall (thermal) Q=4 T=5(unknown 0)  <-> THC000 1 p1 (n=2)"),
            std::string::npos)
      << block;
  EXPECT_NE(report.find("\nTHC000 1  n=2  -- inner wall layer of pipe 1 (TPFPHE0001 1)\n"),
            std::string::npos);
}

}  // namespace
