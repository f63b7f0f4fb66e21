// Bad network data gets one message naming the file and line of the record,
// netgen exits with 2 and writes no table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "circuit/netlib/net_check.h"
#include "circuit/netlib/net_error.h"
#include "circuit/netlib/net_eval.h"
#include "net_test_support.h"

namespace {

// A small valid network over the steam network's types: a capacity between a
// fixed heat flow and a conduction, and a pipe with its two nodes.
const char kGood[] =
    "network badnet_\n"
    "inst 0 THHF0 1\n"
    "inst 1 THC000 1\n"
    "inst 2 THCD00 1\n"
    "inst 3 CONS00 1\n"
    "inst 4 TPFMGR00 1\n"
    "link THHF0 1 p1 THC000 1 p2\n"
    "link THCD00 1 p1 THC000 1 p3\n"
    "link CONS00 1 out TPFMGR00 1 p1\n";

struct BadCase {
  const char *name;
  const char *extra;     // appended to kGood, from line 10 on
  const char *message;   // what the message says after "<file>:<line>: "
  int line;
};

const BadCase kCases[] = {
    {"unknown type", "inst 5 THC999 1\n", "unknown type \"THC999\"", 10},
    {"port linked twice", "link THHF0 1 p1 THC000 1 p4\n", "port THHF0 1 p1 linked twice", 10},
    {"ports of different kinds", "link THCD00 1 p2 TPFMGR00 1 p2\n",
     "link between ports of different kinds: THCD00 1 p2 is thermal, TPFMGR00 1 p2 is twophase", 10},
    {"global number out of sequence", "inst 6 THHF0 2\n",
     "instance number out of sequence: expected global number 5, found 6", 10},
    {"per-type number out of sequence", "inst 5 THHF0 3\n",
     "instance number out of sequence: THHF0 3 where THHF0 2 comes next", 10},
    {"line cut short", "link THHF0 1 p1 THC000 1\n",
     "line cut short: expected \"link TYPE NUMBER PORT TYPE NUMBER PORT\"", 10},
    {"port the type lacks", "link TPFMGR00 1 p9 THC000 1 p4\n", "TPFMGR00 has no port \"p9\"", 10},
    {"instance the network lacks", "implicit PID001 1 out.x\n", "no instance PID001 1", 10},
    {"unknown record", "wire THHF0 1\n", "unknown record \"wire\"", 10},
    // A negated value joins two signal ports, the receiving one unlinked.
    {"negated value into a linked port", "inst 5 CONS00 2\nnegate CONS00 2 out TPFMGR00 1 p1\n",
     "port TPFMGR00 1 p1 receives a negated value and is linked", 11},
    {"negated value between thermal ports", "negate THHF0 1 p1 THC000 1 p4\n",
     "a negated value joins two signal ports; THHF0 1 p1 is not one", 10},
    // A range is not expanded beyond the instances that exist.
    {"initialisation range beyond the instances", "init THHF0 1-999999999\n",
     "no instance THHF0 999999999", 10},
};

// Runs NamesFileAndLine once per entry of kCases.
class BadData : public ::testing::TestWithParam<BadCase> {};

// Each case is numbered together with the shared types file and must throw NetDataError; reaching
// FAIL means the data was accepted.
TEST_P(BadData, NamesFileAndLine) {
  const BadCase &c = GetParam();
  std::string file = nettest::WriteScratch("bad.net", std::string(kGood) + c.extra);
  try {
    nettest::Number({nettest::TypesFile(), file});
    FAIL() << "accepted: " << c.name;
  } catch (const qornet::NetDataError &e) {
    std::string expected = file + ":" + std::to_string(c.line) + ": " + c.message;
    // Only a prefix is compared, so the message may carry more text after the expected part. A
    // shorter message makes substr return all of it, and the comparison then fails.
    EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
  }
}

// Test names may hold only letters, digits and underscores. Every other character becomes '_', so
// "per-type number out of sequence" becomes "per_type_number_out_of_sequence".
INSTANTIATE_TEST_SUITE_P(Network, BadData, ::testing::ValuesIn(kCases),
                         [](const auto &info) {
                           std::string name = info.param.name;
                           // The cast to unsigned char keeps a negative char value out of
                           // std::isalnum.
                           for (char &ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Faults in a type record: each names the record's line in the types file.
TEST(BadTypes, ArgumentNamingAVariableTheTypeLacks) {
  std::string file = nettest::WriteScratch(
      "types.net", "type TX\nport p1 signal x:out\nparams - - -\nstores - -\ninit n v:p2.x\nend\n");
  try {
    qornet::ReadNetwork({file});
    FAIL() << "accepted";
  } catch (const qornet::NetDataError &e) {
    EXPECT_EQ(std::string(e.what()), file + ":5: TX has no variable \"p2.x\"");
  }
}

// Each row is a whole types file read on its own. The expected text starts at ":LINE:" and is
// appended to the file path, then compared in full rather than as a prefix.
TEST(BadTypes, RecordsThatCannotStand) {
  struct Row {
    const char *text, *message;
  };
  const Row rows[] = {
      {"type TX\nport p1 signal x:out\n", ":1: type TX is not closed by \"end\""},
      {"type TX\nport p1 signal x\nend\n", ":2: variable \"x\" needs a direction (NAME:in or NAME:out)"},
      {"type TX\nport p1 signal x:in?\nend\n",
       ":2: only a two-phase port variable can exist on some links only (\"x:in?\")"},
      {"type TX\nport p1 signal x:out\nrun n v:p1.x\nend\n",
       ":3: run argument \"v:p1.x\" needs a role (v:VAR=ROLE)"},
      {"type TX\nport p1 signal x:out\ninit n d:p1.x\nend\n", ":3: \"p1.x\" is not a state of TX"},
      {"type TX\nport p1 signal x:out\nparams - - -\ninit n RP\nend\n",
       ":1: an argument list of TX passes a parameter or store record the type does not have"},
      {"type TX\nport p1 signal x:out\neq p1.x gain p1.x\nend\n",
       ":3: wrong operands for equation form \"gain\""},
      {"type TX\nparams 1\nend\n", ":2: line cut short: expected \"params REALS INTEGERS TEXTS\""},
      {"type TX\nparams 20000 - -\nend\n", ":2: count 20000 exceeds 10000"},
  };
  // ADD_FAILURE rather than FAIL, so the rows after an accepted one still run.
  for (const Row &row : rows) {
    std::string file = nettest::WriteScratch("types.net", row.text);
    try {
      qornet::ReadNetwork({file});
      ADD_FAILURE() << "accepted: " << row.text;
    } catch (const qornet::NetDataError &e) {
      EXPECT_EQ(std::string(e.what()), file + row.message) << row.text;
    }
  }
}

TEST(BadData, TwoFixedVariablesInOneSlot) {
  std::string file = nettest::WriteScratch(
      "fixed.net", "network fixednet_\ninst 0 THHF0 1\ninst 1 THHF0 2\nlink THHF0 1 p1 THHF0 2 p1\n");
  try {
    nettest::Number({nettest::TypesFile(), file});
    FAIL() << "accepted";
  } catch (const qornet::NetDataError &e) {
    EXPECT_EQ(std::string(e.what()), file + ":3: slot 1 is a fixed variable of both THHF0 1 and THHF0 2");
  }
}

// The emit directory is removed first, so its absence afterwards shows this run wrote nothing.
TEST(BadData, NetgenExitsWithTwoAndWritesNoTable) {
  std::string file = nettest::WriteScratch("bad.net", std::string(kGood) + "inst 5 THC999 1\n");
  std::filesystem::path out = nettest::ScratchDir() / "emitted";
  std::filesystem::remove_all(out);
  nettest::ProgramResult r = nettest::RunNetgen({"--emit", out.string(), nettest::TypesFile(), file});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(std::filesystem::exists(out));
  // A query naming no instance is a bad query, with the same exit status.
  std::string good = nettest::WriteScratch("good.net", kGood);
  // kGood has only THC000 1, so instance 7 is unknown and the "(macro)" form is refused. The last
  // query, on the same file, must succeed, which shows the status 2 comes from the query and not
  // from the data.
  EXPECT_EQ(nettest::RunNetgen({"--call", "THC000 7", nettest::TypesFile(), good}).status, 2);
  EXPECT_EQ(nettest::RunNetgen({"--call", "THC000(macro) 1", nettest::TypesFile(), good}).status, 2);
  EXPECT_EQ(nettest::RunNetgen({"--call", "THC000 1", nettest::TypesFile(), good}).status, 0);
}

// A stated slot naming a variable or an instance the network lacks is a
// fault of the fact file, named with its line; netgen exits with 2.
TEST(BadData, StatedSlotOfAnUnknownVariableIsRefused) {
  // The network is built once; each row then becomes the only line of the fact file.
  std::unique_ptr<nettest::Numbered> n = nettest::Number(nettest::FixtureFiles());
  qornet::EvalList eval = qornet::BuildEvalList(n->built);
  std::filesystem::path dir = nettest::ScratchDir() / "slotfacts";
  std::filesystem::create_directories(dir);
  const std::string facts = (dir / "slots.txt").string();
  struct Row {
    const char *line, *message;
  };
  const Row rows[] = {
      {"GA00 1 in.T 5\n", ":1: GA00 has no variable in.T"},
      {"GA00 9 in.x 5\n", ":1: no instance GA00 9"},
      {"GA00 1 in.x\n", ":1: expected \"TYPE K VAR SLOT\""},
      {"GA00 1 in.x x5\n", ":1: expected a number, found \"x5\""},
  };
  for (const Row &row : rows) {
    // The temporary stream truncates slots.txt and closes at the end of this statement, before
    // CheckFacts reads it.
    std::ofstream(facts) << row.line;
    std::ostringstream out;
    try {
      qornet::CheckFacts(n->built, eval, dir.string(), -1, out);
      ADD_FAILURE() << "accepted " << row.line;
    } catch (const qornet::NetDataError &e) {
      EXPECT_EQ(std::string(e.what()), facts + row.message);
    }
    // The same fact directory is then checked by netgen itself, which must refuse it with exit
    // status 2.
    std::vector<std::string> args = {"--check", dir.string()};
    for (const std::string &f : nettest::FixtureFiles()) args.push_back(f);
    EXPECT_EQ(nettest::RunNetgen(args).status, 2);
  }
}

}  // namespace
