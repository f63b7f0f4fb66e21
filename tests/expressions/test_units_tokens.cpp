// Unit expressions: tokens, SI prefixes, products of units, and the factor of
// a unit text that the units file does not list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "units_test_support.h"

namespace {

using qortest::UnitsFixture;

// A database of base units and a few others, so that prefixes and products
// have something to stand on.
const char *const kSiUnits =
    "#Mass\nkg\ng -> kg *1e-3\nt -> kg *1e3\n"
    "#Length\nm\ninch -> m *0.0254\n"
    "#Time\ns\nh -> s *3600\nmin -> s *60\n"
    "#Pressure\nPa\nbar -> Pa *1e5\n"
    "#Temperature\nK\ndegC -> K +273.15\n"
    "#Energy\nJ\nW -> J *1\n"
    "#Amount\nmol\n";

// One row of the token table: the token given to GetConvFactForToken, the return value expected (1
// found, 0 refused), the factor expected when found, and a note printed with any failure.
struct TokenCase {
  const char *token;
  int found;
  // Compared only when found is 1; refused rows carry 0 here and it is never read.
  double factor;
  const char *source;
};

class TokenFactors : public UnitsFixture, public ::testing::WithParamInterface<TokenCase> {
 protected:
  // The base SetUp runs first because it frees any database an earlier test left and makes the
  // scratch directory current, so QOR.units is written into this test's own folder.
  void SetUp() override {
    UnitsFixture::SetUp();
    WriteUnits(kSiUnits);
  }
};

TEST_P(TokenFactors, PrefixesAndProducts) {
  const TokenCase &c = GetParam();
  // Starting at -1 means a found token whose factor is never written fails the check below, since
  // no expected factor is -1.
  double factor = -1;
  EXPECT_EQ(GetConvFactForToken(c.token, &factor), c.found) << c.source;
  if (c.found) {
    // The tolerance is relative, 1e-12 of the expected value: for kWh (3.6e6) that allows 3.6e-6,
    // and for a factor of 1 it allows 1e-12.
    EXPECT_NEAR(factor, c.factor, 1e-12 * std::fabs(c.factor)) << c.source;
  }
  // Every row, found or refused, must leave the captured error text empty, so refusing a token
  // reports nothing by itself.
  EXPECT_EQ(err(), "");
}

// Factors from the SI prefixes (SI Brochure, 9th edition, table 7) and the
// definitions of the units in kSiUnits.
INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenFactors,
    ::testing::Values(
        TokenCase{"bar", 1, 1e5, "database"}, TokenCase{"degC", 1, 1, "database (offset dropped)"},
        TokenCase{"km", 1, 1e3, "k = 1e3"}, TokenCase{"mm", 1, 1e-3, "m = 1e-3"},
        TokenCase{"cm", 1, 1e-2, "c = 1e-2"}, TokenCase{"dm", 1, 0.1, "d = 1e-1"},
        TokenCase{"dam", 1, 10, "da = 1e1"}, TokenCase{"hPa", 1, 100, "h = 1e2"},
        TokenCase{"mum", 1, 1e-6, "mu = 1e-6 (micro)"}, TokenCase{"Tm", 1, 1e12, "T = 1e12"},
        TokenCase{"GW", 1, 1e9, "G = 1e9"}, TokenCase{"MPa", 1, 1e6, "M = 1e6"},
        TokenCase{"pm", 1, 1e-12, "p = 1e-12"}, TokenCase{"nm", 1, 1e-9, "n = 1e-9"},
        TokenCase{"mbar", 1, 100, "1e-3 * 1e5"}, TokenCase{"kmol", 1, 1e3, "k = 1e3"},
        TokenCase{"kJ", 1, 1e3, "k = 1e3"},
        // products of two parts: W*h = 3600 J, kW*h = 3.6e6 J, N.m style
        TokenCase{"Wh", 1, 3600, "W * h"}, TokenCase{"kWh", 1, 3.6e6, "kW * h"},
        TokenCase{"Pas", 1, 1, "Pa * s"}, TokenCase{"kgm", 1, 1, "kg * m"},
        // h is not hecto- before r; hr is no unit here
        TokenCase{"hr", 0, 0, "not hecto-r"}, TokenCase{"x", 0, 0, "one character"},
        TokenCase{"", 0, 0, "empty"}, TokenCase{"degF", 0, 0, "d-words end at the prefix"},
        TokenCase{"furlong", 0, 0, "unknown"}),
    [](const auto &info) { return qortest::CaseName(info.index, info.param.token); });

// No QOR.units is written here, so the units manager has no domains; degC and degK are still found
// with factor 1, while degR is refused.
TEST_F(UnitsFixture, TemperatureTokensKeepFactorOneWithoutADatabase) {
  EXPECT_EQ(InitUnitsManager("$QOR")->domains, nullptr);
  double factor = 0;
  EXPECT_EQ(GetConvFactForToken("degC", &factor), 1);
  EXPECT_EQ(factor, 1.0);
  // The factor is not reset before this call, so only the return value is checked for degK.
  EXPECT_EQ(GetConvFactForToken("degK", &factor), 1);
  EXPECT_EQ(GetConvFactForToken("degR", &factor), 0);
}

// A long token of letters that matches nothing is refused quickly: every part
// is looked up once.
TEST_F(UnitsFixture, LongUnknownTokensAreRefusedQuickly) {
  // TEST_F on the plain fixture writes no database in SetUp, so the test writes kSiUnits itself.
  WriteUnits(kSiUnits);
  double factor = 0;
  EXPECT_EQ(GetConvFactForToken(std::string(200, 'q').c_str(), &factor), 0);
  EXPECT_EQ(GetConvFactForToken(std::string(2000, 'q').c_str(), &factor), 0);
  // a long product of known units is still found: (W*h)^20 = 3600^20 J^20
  std::string wattHours;
  // Twenty repetitions make a 40-character token that must split into twenty W*h pairs.
  for (int i = 0; i < 20; ++i) wattHours += "Wh";
  EXPECT_EQ(GetConvFactForToken(wattHours.c_str(), &factor), 1);
  // 3600^20 is about 1.3e71, so the tolerance is taken relative to it, as in the table.
  EXPECT_NEAR(factor, std::pow(3600.0, 20), 1e-12 * std::pow(3600.0, 20));
}

TEST(UnitsTokens, NameTokensLeaveOutConstantsEmptyPiecesAndRepeats) {
  struct Case {
    const char *text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"kg/m**3", {"kg", "m"}},
      {"g/cm**3", {"g", "cm"}},
      {"W/(m**2*K)", {"W", "m", "K"}},
      {"m/s/s", {"m", "s"}},
      {"1/s", {"s"}},
      {"m**-3", {"m"}},
      {"m**+2", {"m"}},
      {"3*2", {}},
      {"", {}},
      {"m2/s", {"m2", "s"}},  // invalid, but a token
  };
  for (const Case &c : cases) {
    int count = -1;
    char **tokens = GetNameTokens(c.text, &count);
    // When no tokens are expected, count must be 0, so this range is empty even if the array
    // pointer is null.
    std::vector<std::string> got(tokens, tokens + count);
    EXPECT_EQ(got, c.tokens) << c.text;
    // The array is null exactly when no token is left, for example for "3*2" or "".
    EXPECT_EQ(tokens == nullptr, c.tokens.empty()) << c.text;
    // Freed on every case with the count it came with, including the null, empty case.
    FreeTokenStorage(tokens, count);
  }
}

TEST(UnitsTokens, IntegerConstantsAndAlphabeticTokens) {
  // Accepts an optional sign followed by digits, leading zeros included, and rejects a lone sign,
  // a decimal point, an exponent or a trailing letter.
  for (const char *yes : {"3", "+3", "-12", "007"}) EXPECT_EQ(IsIntegerConstant(yes), 1) << yes;
  for (const char *no : {"", "-", "+", "3.0", "1e3", "3a"}) EXPECT_EQ(IsIntegerConstant(no), 0) << no;
  for (const char *yes : {"m", "kg", "degC"}) EXPECT_EQ(CheckTokenIsAlphabetic(yes), 1) << yes;
  for (const char *no : {"", "m2", "m_s", "m.s", "m s"})
    EXPECT_EQ(CheckTokenIsAlphabetic(no), 0) << no;
  char a[] = "a", b[] = "b";
  char *list[] = {a, b};
  EXPECT_EQ(AlreadyThere("b", list, 2), 1);
  // The third argument bounds the search: with 1, only "a" is compared, so "b" is not found.
  EXPECT_EQ(AlreadyThere("b", list, 1), 0);
  EXPECT_EQ(GetFirstDelimiterPosition("kg/m", "*/()"), 2);
  // With no delimiter present, the result is the string's length, 2 for "kg".
  EXPECT_EQ(GetFirstDelimiterPosition("kg", "*/()"), 2);
}

// ---------------------------------------------------------------- GetConvFact

struct ExpressionCase {
  const char *unit;
  double factor;
  const char *source;
};

// No SetUp override; each test writes the acceptance units file itself after the fixture's SetUp.
class UnitExpressions : public UnitsFixture,
                        public ::testing::WithParamInterface<ExpressionCase> {};

TEST_P(UnitExpressions, FactorToBaseUnits) {
  const ExpressionCase &c = GetParam();
  WriteUnits(qortest::AcceptanceUnits());
  // Both start at -1, so an output left unwritten fails the checks below.
  double factor = -1, offset = -1;
  // ASSERT stops the row and prints the captured error text when the expression is refused.
  ASSERT_EQ(GetConvFact(c.unit, &factor, &offset), 1) << err();
  EXPECT_NEAR(factor, c.factor, 1e-12 * std::fabs(c.factor)) << c.source;
  EXPECT_EQ(offset, 0.0);
}

// Worked factors: km/h = 1e3/3600 = 0.2777...; cm**-3 = (1e-2)^-3 = 1e6; inch**2 = 0.0254^2 =
// 6.4516e-4; mbar/h = 1e-3·1e5/3600 = 100/3600.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnitExpressions,
    ::testing::Values(
        ExpressionCase{"g/cm**3", 1000, "1 g/cm3 = 1000 kg/m3 (SI)"},
        ExpressionCase{"kg/m**3", 1, "base units"},
        ExpressionCase{"km/h", 0.2777777777777778, "1 km/h = 1/3.6 m/s"},
        ExpressionCase{"mm", 0.001, "milli"},
        ExpressionCase{"m**-3", 1, "negative power"},
        ExpressionCase{"cm**-3", 1e6, "1 cm-3 = 1e6 m-3"},
        ExpressionCase{"inch**2", 6.4516e-4, "1 in = 0.0254 m exactly (NIST SP 811)"},
        ExpressionCase{"1/h", 1.0 / 3600, "per hour"},
        ExpressionCase{"kg/(m*s)", 1, "brackets"},
        ExpressionCase{"mbar/h", 100.0 / 3600, "1 mbar = 100 Pa"},
        // tokens differing only by case keep their own factors
        ExpressionCase{"Mm/mm", 1e9, "1e6 / 1e-3"},
        ExpressionCase{"bar", 1e5, "database"}),
    [](const auto &info) { return qortest::CaseName(info.index, info.param.unit); });

TEST_F(UnitsFixture, DatabaseUnitsKeepTheirOffset) {
  WriteUnits(qortest::AcceptanceUnits());
  double factor = 0, offset = 0;
  ASSERT_EQ(GetConvFact("degC", &factor, &offset), 1);
  EXPECT_EQ(factor, 1.0);
  // Unlike GetConvFactForToken, which dropped the offset for degC in the token table, GetConvFact
  // passes the database's offset through.
  EXPECT_EQ(offset, 273.15);  // T/K = t/degC + 273.15 (SI Brochure)
}

// Each failure returns 0, writes one message starting with a newline, and leaves the factor as it
// was.
TEST_F(UnitsFixture, UnitExpressionFailuresNameTheirCause) {
  WriteUnits(qortest::AcceptanceUnits());
  struct Case {
    const char *unit;
    const char *message;
  } cases[] = {
      {"3*2", "\nUnable to extract any token from '3*2'"},
      {"**", "\nUnable to extract any token from '**'"},
      {"m2/s", "\nToken 'm2' is invalid in expression: 'm2/s'"},
      {"m^3", "\nToken 'm^3' is invalid in expression: 'm^3'"},
      {"kg/furlong", "\nUnable to find conversion factor for token 'furlong'"},
      {"kg/(m", "\nUnable to evaluate expression 'kg/(m'"},
      {"kg//m", "\nUnable to evaluate expression 'kg//m'"},
  };
  for (const Case &c : cases) {
    // Cleared per case so that err() holds only this case's message, compared whole below.
    capture.clear();
    double factor = -7, offset = -7;
    EXPECT_EQ(GetConvFact(c.unit, &factor, &offset), 0) << c.unit;
    EXPECT_EQ(err(), c.message) << c.unit;
    // Only the factor is checked as untouched; the offset is not.
    EXPECT_EQ(factor, -7) << c.unit;
  }
}

}  // namespace
