// The liquid transfer file between a co-simulation master and its slaves:
// round trips of the records through the file, the liquids left out, the
// write-once rule, and the reader's refusals of malformed files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/settings/file_names.h"
#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

// Water with narrow limits, so that the slave's spline builds stay small.
std::array<double, 71> NarrowWater() {
  auto c = qortest::WaterCharacteristic();
  c[9] = 1e6;    // pmax
  c[10] = 10.0;  // Tmin
  c[11] = 30.0;  // Tmax
  return c;
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string> &lines) {
  std::string text;
  for (const auto &l : lines) text += l + "\n";
  return text;
}

double RhoUser(double *, double *, int *, int *) { return 1000.0; }

// What the master writes for its fluids, registered by `define`.
template <class Define>
std::string MasterFile(Define define) {
  ThhRun master;
  define();
  EXPECT_EQ(ThhRun::Status([] { masterwritethhdp(); }), 0);
  return ReadAll(std::string(GetCircuitName()) + ".thhdp");
}

// A slave run that reads `text` as its transfer file; status of the read.
struct Slave {
  ThhRun run;
  std::string circuit = (run.run.directory() / "slave").string();
  std::string file = circuit + ".thhdp";
  int Read(const std::string &text) {
    std::ofstream(file) << text;
    return ThhRun::Status([&] { slavereadthhdp(circuit.c_str(), 0, ""); });
  }
};

int RegisterTaitViscosityLaw(int n, const char *law) {
  double ref[6] = {1e5, 20.0, 0.0, 1e6, 10.0, 30.0};
  double tait[7] = {1100.0, 6.5e-4, 0.0894, 2e9, -4e6, 0.0, 0.0};
  double heat[3] = {2000.0, 4.0, 0.0};
  int kind = 1, unit = 2, muKind = 2, lamKind = 0, model = 2;
  return RegisterThFluidBdProp_(&n, "tait", ref, tait, heat, &kind, &unit, &muKind, law, &lamKind,
                                "", &model);
}

TEST(TransferFile, RecordsCrossToTheSlave) {
  std::vector<ThFluidProp> masters;
  const std::string text = MasterFile([&] {
    ASSERT_EQ(ThhRun::Register(NarrowWater(), 1, "water one"), 0);
    auto c = NarrowWater();
    c[1] = 200.0;
    ASSERT_EQ(ThhRun::Register(c, 3, "tait three"), 0);
    ASSERT_EQ(RegisterTaitViscosityLaw(3, "10+0.1*T"), 0);
    ThhRun::Fluid(1).gasCp = 1004.123456789012345;  // more digits than cross
    thhpuserd2_(4, RhoUser, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    masters = {ThhRun::Fluid(1), ThhRun::Fluid(3)};
  });
  const auto lines = Lines(text);
  ASSERT_GT(lines.size(), 2u + 116u);
  EXPECT_EQ(lines[0], "# Number of THH general properties.");
  EXPECT_EQ(lines[1], "2");
  EXPECT_EQ(lines[2], "# THH fluid index 1.");
  EXPECT_EQ(lines[4], "water one");
  // 116 lines for fluid 1, then fluid 3 with its viscosity law.
  EXPECT_EQ(lines[2 + 116], "# THH fluid index 3.");
  EXPECT_EQ(lines.back(), "10+0.1*T");

  Slave slave;
  ASSERT_EQ(slave.Read(text), 0);
  for (const ThFluidProp &m : masters) {
    int n = m.name[0] == 'w' ? 1 : 3;
    const ThFluidProp &s = ThhRun::Fluid(n);
    EXPECT_STREQ(s.name, m.name);
    auto same = [&](double a, double b, const char *what) {
      EXPECT_NEAR(a, b, 1e-14 * std::fabs(b)) << what << " of fluid " << n;
    };
    same(s.rhoRef, m.rhoRef, "rhoRef");
    same(s.gasCp, m.gasCp, "gasCp");
    same(s.pvaph, m.pvaph, "pvaph");
    same(s.format, m.format, "format");
    same(s.xgDefault, m.xgDefault, "xgDefault");
    for (int k = 0; k < 11; ++k) same(s.vCoeff[k], m.vCoeff[k], "vCoeff");
    for (int k = 0; k < 15; ++k) same(s.hCoeff[k], m.hCoeff[k], "hCoeff");
    for (int k = 0; k < 15; ++k) same(s.muCoeff[k], m.muCoeff[k], "muCoeff");
    for (int k = 0; k < 7; ++k) same(s.taitCoeff[k], m.taitCoeff[k], "taitCoeff");
    same(s.pmax, m.pmax, "pmax");
    EXPECT_EQ(s.taitModel, m.taitModel);
    EXPECT_EQ(s.muLawKind, m.muLawKind);
    EXPECT_EQ(s.psat, 250000000.0);
    EXPECT_NE(s.gammaSplineId, -1) << n;
    EXPECT_NE(s.isentropicSplineId, -1) << n;
  }
  EXPECT_EQ(ThhRun::Fluid(1).gasCp, 1.00412345678901e3);  // 15 significant digits
  EXPECT_STREQ(ThhRun::Fluid(3).muLawText, "10+0.1*T");
  EXPECT_NE(ThhRun::Fluid(3).muLawId, -1);
  int four = 4, two = 2;
  EXPECT_EQ(tfgetfluid_(&four), nullptr);
  EXPECT_EQ(tfgetfluid_(&two), nullptr);
  // The cSt law of the slave gives the master's viscosity.
  double p = 5e5, T = 20.0;
  int three = 3;
  EXPECT_NEAR(tfmupti_(&p, &T, &three), 12.0 * tfrhopti_(&p, &T, &three) * 1e-6, 1e-15);
}

TEST(TransferFile, CallbackFluidsAreLeftOutAndTheFileIsWrittenOnce) {
  ThhRun master;
  ASSERT_EQ(ThhRun::Register(NarrowWater(), 1), 0);
  thhpuserd2_(2, RhoUser, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(ThhRun::Status([] { masterwritethhdp(); }), 0);
  EXPECT_EQ(master.capture.err(),
            "The Thermal-Hydraulic fluid 2 uses user-defined functions.\n"
            "This property CANNOT be transferred to a slave automatically.\n"
            "If you want to use these fluid properties, copy/paste it from\n"
            "the master to the slave.\n");
  const std::string path = std::string(GetCircuitName()) + ".thhdp";
  const auto lines = Lines(ReadAll(path));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "1");
  std::remove(path.c_str());
  EXPECT_EQ(ThhRun::Status([] { masterwritethhdp(); }), 0);
  EXPECT_FALSE(std::ifstream(path).good());
}

TEST(TransferFile, VapourPressureLawsCrossAfterTheBlock) {
  const std::string text = MasterFile([] {
    ASSERT_EQ(ThhRun::Register(NarrowWater(), 2, "water", 3), 0);
    int n = 2;
    ASSERT_EQ(thh_set_pvap_laws_("0.05+0.001*T", "0.04+0.001*T", &n), 0);
  });
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 2u + 116u + 2u);
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[2 + 116], "0.05+0.001*T");
  EXPECT_EQ(lines[2 + 117], "0.04+0.001*T");

  Slave slave;
  ASSERT_EQ(slave.Read(text), 0);
  const ThFluidProp &f = ThhRun::Fluid(2);
  EXPECT_STREQ(f.pvaphLawText, "0.05+0.001*T");
  EXPECT_STREQ(f.pvaplLawText, "0.04+0.001*T");
  EXPECT_EQ(f.cavModel, 3);
  // The builds left the vapour pressures of their last temperature.
  int two = 2;
  double T0 = 0.0;
  (void)thh_reset_pvap_(&T0, &two);
  EXPECT_NEAR(f.pvaph, 5000.0, 1e-9);
  EXPECT_NEAR(f.pvapl, 4000.0, 1e-9);
  EXPECT_NEAR(f.vapourDensity, 5000.0 * 0.2 / (8.3145107 * 273.15), 1e-15);
  EXPECT_NE(f.gammaSplineId, -1);
  EXPECT_NE(f.isentropicSplineId, -1);
}

// A slave given a low vapour-pressure law that swings below zero inside the
// fluid's 10 to 30 degC refuses it with the message a master gets when it sets
// it, before any spline is built, and ends the run; the table that rises
// instead gives a liquid whose splines build. The high law stays above both
// tables wherever the builders evaluate them.
TEST(TransferFile, VapourPressureTableLawGivesAUsableLiquidOrEndsTheSlaveNamingIt) {
  const std::string text = MasterFile([] {
    ASSERT_EQ(ThhRun::Register(NarrowWater(), 2, "water", 3), 0);
    int n = 2;
    ASSERT_EQ(thh_set_pvap_laws_("2+0.01*T", "0.04+0.001*T", &n), 0);
  });
  const auto valid = Lines(text);
  ASSERT_EQ(valid.size(), 2u + 116u + 2u);
  for (const char *table : {"pvapl_rising.tab", "pvapl_swinging.tab"}) {
    auto lines = valid;
    const std::string law = std::string(QOR_TEST_DATA_DIR "/") + table;
    lines[2 + 117] = law;
    Slave slave;
    const int status = slave.Read(Join(lines));
    const std::string err = slave.run.capture.err();
    if (std::string(table) == "pvapl_rising.tab") {
      EXPECT_EQ(status, 0) << err;
      EXPECT_NE(ThhRun::Fluid(2).gammaSplineId, -1);
      EXPECT_NE(ThhRun::Fluid(2).isentropicSplineId, -1);
      continue;
    }
    // The first sample below zero: S(13.4) = -0.0000815 barA.
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("Error in vapor pressure definition for fluid with thermal hydraulic "
                       "index 2\nThe pvapl2T law \"" + law + "\" gives -0.000082 barA at T = "
                       "13.400000 degC; a vapor pressure must be positive at 0.000000 degC and "
                       "from 10.000000 to 30.000000 degC, the fluid's temperature range.\n"
                       "\nCannot create pvaph / pvaph laws for fluid 2.\n"
                       "Terminating the program.\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("gamma"), std::string::npos) << err;
  }
}

struct MalformedTransferFile : ::testing::Test {
  // A valid file of one plain water block, as lines.
  static std::vector<std::string> ValidLines() {
    static const std::vector<std::string> lines =
        Lines(MasterFile([] { ASSERT_EQ(ThhRun::Register(NarrowWater(), 1, "water"), 0); }));
    return lines;
  }
  // The cases write into its block's lines: the block must be there.
  void SetUp() override { ASSERT_EQ(ValidLines().size(), 2u + 116u); }
};

TEST_F(MalformedTransferFile, OutOfRangeNumbersAndOverlongTextsAreRefused) {
  const struct {
    const char *why;
    size_t line;
    std::string value;
  } rows[] = {
      {"count of 101", 1, "101"},
      {"fluid number 0", 3, "0"},
      {"fluid number 101", 3, "101"},
      {"a 5000-character name", 4, std::string(5000, 'n')},
      {"a real that is no number", 10, "pressure"},
      {"cavitation model 4", 20, "4"},
  };
  for (const auto &r : rows) {
    auto lines = ValidLines();
    lines[r.line] = r.value;
    Slave slave;
    EXPECT_EQ(slave.Read(Join(lines)), 1) << r.why;
    EXPECT_EQ(slave.run.capture.err(), "Invalid data in file " + slave.file + ".\n") << r.why;
  }
}

TEST_F(MalformedTransferFile, MissingViscosityTableEndsTheRun) {
  auto lines = ValidLines();
  lines[2 + 114] = "2";  // muLawKind, block line 115
  lines.push_back("no_such_viscosity_table.txt");
  {
    Slave slave;
    EXPECT_EQ(slave.Read(Join(lines)), 1);
    const std::string err = slave.run.capture.err();
    EXPECT_NE(err.find("Error while interpreting expression or table no_such_viscosity_table.txt\n"
                       "\nCannot create viscosity file/expression for fluid 1.\n"
                       "Terminating the program.\n"),
              std::string::npos)
        << err;
  }  // one run at a time: each ends and releases its own stores
  // And a law line that is missing altogether.
  lines.pop_back();
  Slave again;
  EXPECT_EQ(again.Read(Join(lines)), 1);
  EXPECT_EQ(again.run.capture.err(),
            "\nCannot read viscosity file or expression for fluid 1.\nTerminating the program.\n");
}

TEST_F(MalformedTransferFile, SlaveWithALiquidOfItsOwnIsTooLate) {
  const auto lines = ValidLines();
  Slave slave;
  ThhRun::Water(5);
  EXPECT_EQ(slave.Read(Join(lines)), 1);
  EXPECT_EQ(slave.run.capture.err(), "Slave is trying to install THH fluid properties too late.\n");
  EXPECT_NE(slave.run.capture.out().find("Slave is trying to install THH fluid properties too late.\n"),
            std::string::npos);
}

TEST(TransferFileMissing, SlaveWithoutAFileGoesOn) {
  ThhRun slave;
  const std::string circuit = (slave.run.directory() / "nofile").string();
  EXPECT_EQ(ThhRun::Status([&] { slavereadthhdp(circuit.c_str(), 1, "7"); }), 0);
  EXPECT_NE(slave.capture.out().find("File " + circuit + ".thhdp.7 does not exist.\n"
                                     "Assuming there are no THH fluid properties.\n"),
            std::string::npos);
  EXPECT_EQ(slave.capture.err(), "");
}

}  // namespace
