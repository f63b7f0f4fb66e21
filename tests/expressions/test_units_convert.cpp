// Conversion from one unit to another: within a domain, through unit
// expressions, across bridges, without a units file, and the database's life
// across runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "units_test_support.h"

namespace {

using qortest::UnitsFixture;

struct ConversionCase {
  const char *from;
  const char *to;
  double factor;
  double offset;
  const char *source;
};

class Conversions : public UnitsFixture, public ::testing::WithParamInterface<ConversionCase> {
 protected:
  void SetUp() override {
    UnitsFixture::SetUp();
    WriteUnits(qortest::AcceptanceUnits());
  }
};

TEST_P(Conversions, FactorAndOffset) {
  const ConversionCase &c = GetParam();
  double factor = -1, offset = -1;
  ASSERT_EQ(GetConvFactFromU1toU2(c.from, c.to, &factor, &offset), 1) << err();
  EXPECT_NEAR(factor, c.factor, 1e-12 * std::fabs(c.factor)) << c.source;
  EXPECT_NEAR(offset, c.offset, 1e-12 * std::fmax(1.0, std::fabs(c.offset))) << c.source;
  EXPECT_EQ(err(), "");
}

// SI Brochure (9th ed.): bar = 1e5 Pa, T/K = t/degC + 273.15; NIST SP 811:
// inch = 0.0254 m exactly, conventional metre of water = 9806.65 Pa (standard
// gravity 9.80665 m/s2 times 1000 kg/m3).
INSTANTIATE_TEST_SUITE_P(
    Units, Conversions,
    ::testing::Values(
        ConversionCase{"bar", "Pa", 1e5, 0, "SI: bar"},
        ConversionCase{"Pa", "bar", 1e-5, 0, "SI: bar"},
        ConversionCase{"K", "degC", 1, -273.15, "SI: Celsius"},
        ConversionCase{"degC", "K", 1, 273.15, "SI: Celsius"},
        ConversionCase{"bar", "bar", 1, 0, "identity"},
        ConversionCase{"inch", "m", 0.0254, 0, "NIST SP 811"},
        ConversionCase{"bar", "kPa", 100, 0, "SI: bar"},
        // unit expressions on either side
        ConversionCase{"g/cm**3", "kg/m**3", 1000, 0, "SI: gram, centimetre"},
        ConversionCase{"km/h", "m/s", 1 / 3.6, 0, "SI: kilometre, hour"},
        ConversionCase{"mbar", "bar", 1e-3, 0, "prefix on a database unit"},
        ConversionCase{"degC", "mK", 1e3, 273150, "offset carried through the scale"},
        // bridges: the head domains bridge to pressure
        ConversionCase{"mH2O", "bar", 0.0980665, 0, "NIST SP 811: mH2O"},
        ConversionCase{"mH2O", "Pa", 9806.65, 0, "NIST SP 811: mH2O"},
        ConversionCase{"cmH2O", "Pa", 98.0665, 0, "NIST SP 811: cmH2O"},
        ConversionCase{"mWC", "bar", 0.0980665, 0, "bridge to kPa, not the base unit"},
        ConversionCase{"mWC", "Pa", 9806.65, 0, "bridge to kPa, not the base unit"}),
    [](const auto &info) {
      return qortest::CaseName(info.index, std::string(info.param.from) + "_to_" + info.param.to);
    });

TEST_F(UnitsFixture, ABridgeCarriesOffsetsOfBothEnds) {
  // Base X bridges with an offset to degC, which is not the temperature
  // domain's base unit: degC = 2 X + 10; and X = 4 Y - 4.
  WriteUnits(
      "#Temperature\nK\ndegC -> K +273.15\n"
      "#Scale\nX => degC *2+10\nY -> X *4-4\n");
  double factor = 0, offset = 0;
  ASSERT_EQ(GetConvFactFromU1toU2("Y", "K", &factor, &offset), 1) << err();
  // y in Y: X = 4y - 4, degC = 2X + 10 = 8y + 2, K = 8y + 275.15.
  EXPECT_DOUBLE_EQ(factor, 8);
  EXPECT_DOUBLE_EQ(offset, 275.15);
  ASSERT_EQ(GetConvFactFromU1toU2("Y", "degC", &factor, &offset), 1);
  EXPECT_DOUBLE_EQ(factor, 8);
  EXPECT_DOUBLE_EQ(offset, 2);
}

TEST_F(UnitsFixture, NoBridgeBetweenUnrelatedDomains) {
  WriteUnits(qortest::AcceptanceUnits());
  struct Case {
    const char *from;
    const char *to;
    const char *message;
  } cases[] = {
      {"kg", "m", "No bridge from domains 'Mass' to 'Length'\n"},
      {"g", "inch", "No bridge from domains 'Mass' to 'Length'\n"},
      // bridges lead one way only
      {"bar", "mH2O", "No bridge from domains 'Pressure' to 'Head'\n"},
      {"mH2O", "K", "No bridge from domains 'Head' to 'Temperature'\n"},
  };
  for (const Case &c : cases) {
    capture.clear();
    double factor = -3, offset = -3;
    EXPECT_EQ(GetConvFactFromU1toU2(c.from, c.to, &factor, &offset), 0) << c.from;
    EXPECT_EQ(err(), c.message) << c.from;
    EXPECT_EQ(factor, -3);
  }
}

TEST_F(UnitsFixture, AZeroTargetFactorIsRefused) {
  WriteUnits("#Pressure\nPa\nnull -> Pa *0\n#Head\nmH2O => Pa *9806.65\n");
  double factor = 0, offset = 0;
  EXPECT_EQ(GetConvFactFromU1toU2("Pa", "null", &factor, &offset), 0);
  EXPECT_EQ(GetConvFactFromU1toU2("mH2O", "null", &factor, &offset), 0);
  EXPECT_EQ(err(),
            "\nNull scale factor to convert unit 'null' to SI units.\n"
            "\nNull scale factor to convert unit 'null' to SI units.\n");
}

TEST_F(UnitsFixture, HomogeneousUnitsShareADomain) {
  WriteUnits(qortest::AcceptanceUnits());
  EXPECT_EQ(AreUnitsHomogeneous("bar", "kPa"), 1);
  EXPECT_EQ(AreUnitsHomogeneous("bar", "bar"), 1);
  EXPECT_EQ(AreUnitsHomogeneous("km/h", "km/h"), 1);  // equal texts
  EXPECT_EQ(AreUnitsHomogeneous("bar", "mH2O"), 0);
  EXPECT_EQ(AreUnitsHomogeneous("bar", "km"), 0);
}

// Without a units file: one message, then named units fail while expressions
// of prefixes and the temperature tokens still work.
TEST_F(UnitsFixture, WithoutAUnitsFileNamedUnitsFail) {
  double factor = 0, offset = 0;
  EXPECT_EQ(GetConvFactFromU1toU2("bar", "Pa", &factor, &offset), 0);
  const std::string text = err();
  const std::string envMessage =
      "Cannot interpret path of file $QOR/QOR.units. QOR is not a known environment variable.\n";
  const std::string openMessage = "Can't open file '$QOR/QOR.units'";
  ASSERT_EQ(text.find(envMessage), 0u) << text;
  EXPECT_EQ(text.find(openMessage), envMessage.size()) << text;
  EXPECT_NE(text.find("\nUnable to find conversion factor for token 'bar'"), std::string::npos);
  EXPECT_NE(text.find("\nUnable to convert from unit 'bar' to unit 'Pa'\n"), std::string::npos);

  capture.clear();
  EXPECT_EQ(GetConvFactFromU1toU2("bar", "Pa", &factor, &offset), 0);
  EXPECT_EQ(err().find("Can't open file"), std::string::npos) << "tried once per run";
  EXPECT_EQ(GetConvFact("degC", &factor, &offset), 1);
  EXPECT_EQ(factor, 1.0);
  EXPECT_EQ(offset, 0.0);
}

// The database is freed at the end of the run and read again on the next
// use: a file written in between is seen.
TEST_F(UnitsFixture, TheEndOfTheRunFreesTheDatabase) {
  double factor = 0, offset = 0;
  EXPECT_EQ(GetConvFactFromU1toU2("bar", "Pa", &factor, &offset), 0);
  WriteUnits(qortest::AcceptanceUnits());
  EXPECT_EQ(GetConvFactFromU1toU2("bar", "Pa", &factor, &offset), 0) << "not read again";

  QorCallAtEnd(0);
  capture.clear();
  ASSERT_EQ(GetConvFactFromU1toU2("bar", "Pa", &factor, &offset), 1) << err();
  EXPECT_EQ(factor, 1e5);

  // and a changed file is read after the next end of run
  WriteUnits("#Pressure\nPa\nbar -> Pa *2\n");
  QorCallAtEnd(0);
  ASSERT_EQ(GetConvFactFromU1toU2("bar", "Pa", &factor, &offset), 1);
  EXPECT_EQ(factor, 2.0);
  EXPECT_EQ(err(), "");
}

}  // namespace
