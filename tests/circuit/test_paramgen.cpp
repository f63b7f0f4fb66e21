// The parameter generator: values resolved per entry in table order from the
// type's default, the role and the instance's exception, and bad parameter
// source refused with its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "circuit/netlib/net_error.h"
#include "net_test_support.h"
#include "param_source.h"
#include "param_table.h"

namespace {

// Two valve references, a heater and the wall it heats, and a heat path whose
// text parameter holds blanks.
const char kNet[] =
    "network parnet_\n"
    "inst 0 CONS00 1  # reference of valve A\n"
    "inst 1 THHF0 1   # heater of the drum\n"
    "inst 2 CONS00 2  # reference of valve B\n"
    "inst 3 THC000 1  # drum wall\n"
    "inst 4 THCD3 1   # heat path\n"
    "init CONS00 1-2\n"
    "init THHF0 1\n"
    "init THC000 1\n"
    "init THCD3 1\n"
    "link THHF0 1 p1 THC000 1 p1\n"
    "first none\n";

// The parameter source in named parts, so that a case can replace one.
std::map<std::string, std::string> GoodParts() {
  return {
      {"cons", "type CONS00\n  real value - 0.8   # default opening\nend\n"},
      {"heater", "type THHF0\n  fixed p1.Q W 0   # no heat\nend\n"},
      {"wall",
       "type THC000\n"
       "  real mass kg 10        # the wall's mass\n"
       "  real volume m3 0.001   # informative\n"
       "  int solid - 1          # steel\n"
       "  int energy - 1         # no energy state\n"
       "  int basis - 1          # the mass parameter\n"
       "  state p1.T degC 20     # room temperature\n"
       "end\n"},
      {"path",
       "type THCD3\n"
       "  real Qg - 1   # gain\n  real Tg - 1   # gain\n"
       "  real lo - 0   # limit\n  real hi - 1   # limit\n"
       "  int disc - 1  # flag\n  int range - 1 # mode\n"
       "  text Q W \"x * dT * 2\"  # 2 W/K at full command\n"
       "end\n"},
      {"roles", "role CONS00 \"valve B\"\n  value = 0.3   # valve B throttles more\nend\n"},
      {"exceptions", "inst THHF0 1\n  p1.Q = 250   # W: the drum's heater\nend\n"},
  };
}

std::string Join(const std::map<std::string, std::string> &parts) {
  std::string text;
  for (const auto &[name, part] : parts) text += part;
  return text;
}

struct Generated {
  std::unique_ptr<nettest::Numbered> numbered;
  qorparam::ParamSource source;
  qorparam::ParamTable table;
};

std::unique_ptr<Generated> Generate(const std::string &params) {
  auto g = std::make_unique<Generated>();
  g->numbered = nettest::Number({nettest::TypesFile(), nettest::WriteScratch("parnet_.net", kNet)});
  g->source = qorparam::ReadParamSource({nettest::WriteScratch("parnet_.par", params)});
  g->table = qorparam::ResolveParams(g->numbered->built, g->source);
  return g;
}

// Table order: per instance the integers, reals and texts, then its fixed
// variables and states. The heater's exception and valve B's role replace the
// type defaults; the text keeps its blanks and loses its quotes.
TEST(Paramgen, DataFileHoldsOneValuePerEntryInTableOrder) {
  auto g = Generate(Join(GoodParts()));
  EXPECT_EQ(qorparam::DataText(g->table),
            "0.8\n250\n0.3\n1\n1\n1\n10\n0.001\n20\n1\n1\n1\n1\n0\n1\nx * dT * 2\n");
}

// A table resolved from temporaries, the numbering and the source made inside
// the call, gives the same file and listing: it owns what its entries point
// into (under the sanitizer build a dangling table shows as a use after free).
TEST(Paramgen, TableOwnsTheNumberingAndSourceItWasResolvedFrom) {
  const qorparam::ParamTable table = qorparam::ResolveParams(
      qornet::BuildNetwork(qornet::ReadNetwork(
          {nettest::TypesFile(), nettest::WriteScratch("ownnet_.net", kNet)})),
      qorparam::ReadParamSource({nettest::WriteScratch("ownnet_.par", Join(GoodParts()))}));
  auto g = Generate(Join(GoodParts()));
  EXPECT_EQ(qorparam::DataText(table), qorparam::DataText(g->table));
  EXPECT_EQ(qorparam::ListText(table), qorparam::ListText(g->table));
}

TEST(Paramgen, InstanceExceptionOverridesTheRole) {
  auto parts = GoodParts();
  parts["exceptions"] += "inst CONS00 2\n  value = 0.25   # valve B during commissioning\nend\n";
  auto g = Generate(Join(parts));
  EXPECT_EQ(g->table.entries[2].value->text, "0.25");
}

// The line of the source that holds text (from 1).
int LineOf(const std::string &source, const std::string &text) {
  const size_t at = source.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return 1 + static_cast<int>(std::count(source.begin(), source.begin() + at, '\n'));
}

// A steady block wins over a role's value and over a type's default, and each
// value it replaced is named with both places: an edit there would change
// nothing. Valve A, which no steady block sets, is not named.
TEST(Paramgen, SteadyOverridesNameBothPlaces) {
  auto parts = GoodParts();
  parts["steady"] =
      "steady CONS00 2\n  value = 0.35   # steady opening\nend\n"
      "steady THC000 1\n  p1.T = 25   # steady wall\nend\n";
  const std::string source = Join(parts);
  auto g = Generate(source);
  EXPECT_EQ(g->table.entries[2].value->text, "0.35");
  const std::string file = g->table.entries[0].value->pos.file;
  auto at = [&](const char *text) { return file + ":" + std::to_string(LineOf(source, text)); };
  const std::vector<std::string> expected = {
      at("value = 0.3 ") + ": CONS00 2 value = 0.3 is overridden by the steady value 0.35 at " +
          at("value = 0.35"),
      at("state p1.T") + ": THC000 1 p1.T = 20 is overridden by the steady value 25 at " +
          at("p1.T = 25"),
  };
  EXPECT_EQ(qorparam::SteadyOverrides(g->table), expected);
  EXPECT_TRUE(qorparam::SteadyOverrides(Generate(Join(GoodParts()))->table).empty());
}

TEST(Paramgen, ListingNamesEveryEntry) {
  auto g = Generate(Join(GoodParts()));
  const std::string list = qorparam::ListText(g->table);
  EXPECT_NE(list.find("0 real CONS00 1 value - 0.8\n"), std::string::npos) << list;
  EXPECT_NE(list.find("1 fixed THHF0 1 p1.Q W 250\n"), std::string::npos) << list;
  EXPECT_NE(list.find("8 state THC000 1 p1.T degC 20\n"), std::string::npos) << list;
  EXPECT_NE(list.find("15 text THCD3 1 Q W x * dT * 2\n"), std::string::npos) << list;
}

TEST(Paramgen, RunSettingsWriteRealsThenIntegers) {
  qorparam::ParamSource s = qorparam::ReadParamSource({nettest::WriteScratch(
      "run.par", "sim\n  real a s 0   # start\n  int b - 8   # run type\n"
                 "  real c s 0.1   # interval\nend\n")});
  EXPECT_EQ(qorparam::SimText(s.sim), "0 0.1\n8\n");
}

// A run-settings block of eight reals and ten integers, the automatic linear
// analysis period as its 8th real (line 9) and its mode as its 10th integer
// (line 19), as the model's start-up reads them.
std::string RunSettings(const std::string &period, const std::string &mode,
                        int integers = 10) {
  std::string text = "sim\n";
  for (int i = 1; i <= 7; ++i) text += "  real r" + std::to_string(i) + " - 0   # unused\n";
  text += "  real la_period s " + period + "   # analysis period\n";
  for (int i = 1; i < integers; ++i) text += "  int i" + std::to_string(i) + " - 0   # unused\n";
  if (integers == 10) text += "  int la_mode - " + mode + "   # analysis mode\n";
  return text + "end\n";
}

struct RunSettingsCase {
  const char *name;
  const char *period;
  const char *mode;
  int integers;
  const char *message;  // nullptr: accepted
};

// Mode 0 or 1 and a period of 0 (an analysis at every Jacobian) or above pass;
// any other mode ends the model's start-up ("Invalid value for Automatic
// Linear analysis mode"), and the model takes a negative period for 0.
const RunSettingsCase kRunSettings[] = {
    {"analysis off", "0", "0", 10, nullptr},
    {"analysis at every Jacobian", "0", "1", 10, nullptr},
    {"analysis every 0.1 s", "0.1", "1", 10, nullptr},
    {"mode 2", "0.1", "2", 10,
     "run.par:19: la_mode = 2: the automatic linear analysis mode (10th integer of the run "
     "settings) must be 0 (off) or 1 (on)"},
    {"mode -1", "0.1", "-1", 10, "run.par:19: la_mode = -1: the automatic linear analysis mode"},
    {"negative period", "-0.1", "1", 10,
     "run.par:9: la_period = -0.1: the automatic linear analysis period (8th real of the run "
     "settings) must be 0 (an analysis at every Jacobian) or positive"},
    {"negative period with the analysis off", "-1", "0", 10, "run.par:9: la_period = -1"},
    {"nine integers", "0", "0", 9, "run.par:1: the run settings need 8 reals and 10 integers"},
};

class ParamgenRunSettings : public ::testing::TestWithParam<RunSettingsCase> {};

TEST_P(ParamgenRunSettings, AreCheckedAsTheModelReadsThem) {
  const RunSettingsCase &c = GetParam();
  const qorparam::ParamSource s = qorparam::ReadParamSource(
      {nettest::WriteScratch("run.par", RunSettings(c.period, c.mode, c.integers))});
  if (c.message == nullptr) {
    EXPECT_NO_THROW(qorparam::CheckRunSettings(s.sim));
    EXPECT_EQ(qorparam::SimText(s.sim),
              std::string("0 0 0 0 0 0 0 ") + c.period + "\n0 0 0 0 0 0 0 0 0 " + c.mode + "\n");
    return;
  }
  try {
    qorparam::CheckRunSettings(s.sim);
    FAIL() << "accepted";
  } catch (const qornet::NetDataError &e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamgenRunSettings, ::testing::ValuesIn(kRunSettings),
                         [](const auto &info) {
                           std::string name = info.param.name;
                           for (char &c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The steam network's example source gives every one of its 3594 entries a
// value: 881 integers, 2154 reals, 107 texts, 284 fixed variables and 168
// state initial values, as the committed parameter file holds them.
TEST(Paramgen, SteamExampleHasOneValuePerEntryByKind) {
  auto numbered = nettest::Number({nettest::TypesFile(), nettest::SteamFile()});
  std::vector<std::string> files;
  for (const auto &f :
       std::filesystem::directory_iterator(nettest::Source("examples/quentorix/params")))
    if (f.path().extension() == ".par") files.push_back(f.path().string());
  const qorparam::ParamSource source = qorparam::ReadParamSource(files);
  const qorparam::ParamTable table = qorparam::ResolveParams(numbered->built, source);
  std::map<qorparam::Kind, int> counts;
  for (const qorparam::ResolvedEntry &e : table.entries) ++counts[e.kind];
  EXPECT_EQ(table.entries.size(), 3594u);
  EXPECT_EQ(counts[qorparam::Kind::Integer], 881);
  EXPECT_EQ(counts[qorparam::Kind::Real], 2154);
  EXPECT_EQ(counts[qorparam::Kind::Text], 107);
  EXPECT_EQ(counts[qorparam::Kind::Fixed], 284);
  EXPECT_EQ(counts[qorparam::Kind::State], 168);
}

struct BadCase {
  const char *name;
  const char *part;     // the part replaced (or added)
  const char *text;
  const char *message;  // what the complaint says
};

const BadCase kBad[] = {
    {"value without a reason", "cons", "type CONS00\n  real value - 0.8\nend\n",
     "parnet_.par:2: the value of \"value\" needs its unit and reason after '#'"},
    {"integer written as a fraction", "exceptions", "inst THC000 1\n  solid = 1.5   # x\nend\n",
     "\"1.5\" is not an integer"},
    {"two roles give one entry", "roles",
     "role CONS00 \"valve\"\n  value = 0.3  # a\nend\nrole CONS00 \"valve B\"\n  value = 0.4  # b\nend\n",
     "\"value\" of CONS00 2 already set by the role at"},
    {"role that matches nothing", "roles", "role CONS00 \"valve C\"\n  value = 0.3  # a\nend\n",
     "no CONS00 has a role containing \"valve C\""},
    {"name the type does not declare", "roles", "role CONS00 \"valve\"\n  gain = 2  # a\nend\n",
     "CONS00 declares no \"gain\""},
    {"state left out", "wall",
     "type THC000\n  real mass kg 10 # a\n  real volume m3 0.001 # a\n  int solid - 1 # a\n"
     "  int energy - 1 # a\n  int basis - 1 # a\nend\n",
     "THC000 lacks its state p1.T"},
    {"too few reals", "cons", "type CONS00\nend\n",
     "CONS00 has 1 real parameters, the source declares 0"},
    {"type without a block", "heater", "", "no block for type THHF0"},
    {"instance the network lacks", "exceptions", "inst CONS00 9\n  value = 1  # a\nend\n",
     "no CONS00 9"},
    {"variable the type lacks", "heater", "type THHF0\n  fixed p1.T degC 0  # a\nend\n",
     "THHF0 has no fixed p1.T"},
    {"two steady values for one entry", "steady",
     "steady CONS00 1\n  value = 1  # a\nend\nsteady CONS00 1-2\n  value = 2  # b\nend\n",
     "\"value\" of CONS00 1 already set by the steady value at"},
    {"block left open", "zz_last", "inst CONS00 1\n  value = 1  # a\n",
     "block not closed by \"end\""},
};

class ParamgenBadSource : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParamgenBadSource, IsRefusedWithItsReason) {
  auto parts = GoodParts();
  parts[GetParam().part] = GetParam().text;
  try {
    Generate(Join(parts));
    FAIL() << "accepted";
  } catch (const qornet::NetDataError &e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamgenBadSource, ::testing::ValuesIn(kBad),
                         [](const auto &info) {
                           std::string name = info.param.name;
                           for (char &c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
