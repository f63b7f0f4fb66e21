// Conversion texts of the units file, and the text helpers beside them.
#include <gtest/gtest.h>

#include <string>

#include "units_test_support.h"

namespace {

using qortest::UnitsFixture;

// One conversion text and what ExtractConvFact must return: 1 for a factor and offset that change
// the value, 0 for an identity such as *1 or +0, and -1 for a refused text.
struct TextCase {
  const char *text;
  int result;
  double factor;
  double offset;
  const char *message;  // the whole error stream
};

class ConversionTexts : public UnitsFixture, public ::testing::WithParamInterface<TextCase> {};

// The -99 sentinels show that a refused text writes nothing. An accepted text is an optional
// multiplicative part followed by additive terms summed into the offset. /2*3 gives 0.5 * 3 = 1.5,
// and *2-3+4 gives factor 2 and offset -3 + 4 = 1. A plain number such as 1e5, or a + before a *,
// is refused.
TEST_P(ConversionTexts, GiveFactorAndOffset) {
  const TextCase &c = GetParam();
  double factor = -99, offset = -99;
  EXPECT_EQ(ExtractConvFact(c.text, &factor, &offset), c.result);
  EXPECT_EQ(err(), c.message);
  if (c.result < 0) {
    EXPECT_EQ(factor, -99) << "nothing written on failure";
    return;
  }
  EXPECT_DOUBLE_EQ(factor, c.factor);
  EXPECT_DOUBLE_EQ(offset, c.offset);
}

// Expected values: the arithmetic of each text (pi/180 is the radian per
// degree, 0.017453292519943295 to double precision).
INSTANTIATE_TEST_SUITE_P(
    Forms, ConversionTexts,
    ::testing::Values(
        TextCase{"*1e5", 1, 1e5, 0, ""}, TextCase{"*1e-3", 1, 0.001, 0, ""},
        TextCase{"/4", 1, 0.25, 0, ""}, TextCase{"+273.15", 1, 1, 273.15, ""},
        TextCase{"-273.15", 1, 1, -273.15, ""}, TextCase{"*1e+3-5", 1, 1000, -5, ""},
        TextCase{"*1e-3+5", 1, 0.001, 5, ""}, TextCase{"/ 2 + 1", 1, 0.5, 1, ""},
        TextCase{"/2-1", 1, 0.5, -1, ""},
        TextCase{"*M_PI/180", 1, 0.017453292519943295, 0, ""},
        TextCase{"*1", 0, 1, 0, ""}, TextCase{"+0", 0, 1, 0, ""},
        TextCase{"/2*3", 1, 1.5, 0, ""},
        // further additive terms belong to the offset, sign and all
        TextCase{"*2+3+4", 1, 2, 7, ""}, TextCase{"*2-3+4", 1, 2, 1, ""},
        TextCase{"*1e-3-1e-2", 1, 0.001, -0.01, ""},
        TextCase{"1e5", -1, 0, 0,
                 "'1e5' is not a valid unit convertion factor. Check your units file."},
        TextCase{"*(2)", -1, 0, 0,
                 "Sorry, parenthesis are not supported in unit conversion expression."},
        TextCase{"", -1, 0, 0, "'' is not a valid unit convertion factor. Check your units file."},
        // additive before multiplicative, or an operator alone not at the start
        TextCase{"+5*2", -1, 0, 0,
                 "'+5*2' is not a valid unit convertion factor. Check your units file."},
        TextCase{"2*3", -1, 0, 0,
                 "'2*3' is not a valid unit convertion factor. Check your units file."},
        TextCase{"2+3", -1, 0, 0,
                 "'2+3' is not a valid unit convertion factor. Check your units file."},
        TextCase{"*", -1, 0, 0, "\nUnable to evaluate expression ''"},
        TextCase{"*2+", -1, 0, 0, "\nUnable to evaluate expression ''"},
        TextCase{"*abc", -1, 0, 0, "\nUnable to evaluate expression 'abc'"},
        // only a lower-case e marks an exponent sign
        TextCase{"*1E-3", -1, 0, 0, "\nUnable to evaluate expression '1E'"}),
    [](const auto &info) { return qortest::CaseName(info.index, info.param.text); });

// A null text and a null factor pointer are each refused with the same line, printed without a
// newline, so the two calls join into one string.
TEST_F(UnitsFixture, ConversionTextWithoutArgumentsIsRefused) {
  double factor = 0, offset = 0;
  EXPECT_EQ(ExtractConvFact(nullptr, &factor, &offset), -1);
  EXPECT_EQ(ExtractConvFact("*2", nullptr, &offset), -1);
  EXPECT_EQ(err(),
            "Cannot extract conversion factor and offset, bad arguments."
            "Cannot extract conversion factor and offset, bad arguments.");
}

// GetNextToken returns the length of the token at the start and also writes it through length. It
// stops at an operator, but not at the sign after an exponent e (1e-3 is 4 long) or at the - of ->
// (a->b is 4 long). A leading - or an empty text gives 0.
TEST(UnitsTextHelpers, NextTokenStopsAtOperatorsButNotAtArrowsOrExponents) {
  struct Case {
    const char *text;
    int length;
  } cases[] = {{"kg*m", 2},   {"1e-3+5", 4}, {"a->b/c", 4}, {"-x", 0},
               {"abc", 3},    {"", 0},       {"x-y", 1},    {"Pa+1", 2}};
  for (const Case &c : cases) {
    int length = -1;
    EXPECT_EQ(GetNextToken(c.text, &length), c.length) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
}

// ExtractSeedFromExpression splits the pattern at # into a prefix and a suffix, then copies out
// the text between the prefix and the last place of the suffix. A pattern without #, a text with
// another prefix, or a suffix missing after the prefix gives 0.
TEST(UnitsTextHelpers, SeedIsTheTextBetweenPrefixAndLastSuffix) {
  struct Case {
    const char *text;
    const char *pattern;
    int result;
    const char *seed;
  } cases[] = {
      {"seed_42.dat", "seed_#.dat", 1, "42"},
      {"seed_4.2.dat.dat", "seed_#.dat", 1, "4.2.dat"},  // the last suffix
      {"seed_42", "seed_#", 1, "42"},                    // empty suffix: the end
      {"seed_42", "#", 1, "seed_42"},
      {"seed_42", "seed_#.dat", 0, ""},
      {"rnd_42.dat", "seed_#.dat", 0, ""},
      {"ab", "ab#b", 0, ""},  // the suffix must follow the prefix
      {"seed_42", "seed_", 0, ""},
  };
  for (const Case &c : cases) {
    // A seed is never longer than its text, so the text's length plus one terminator is enough.
    std::string out(std::string(c.text).size() + 1, '\0');
    EXPECT_EQ(ExtractSeedFromExpression(c.text, c.pattern, out.data()), c.result) << c.text;
    if (c.result == 1) {
      EXPECT_STREQ(out.c_str(), c.seed) << c.text;
    }
  }
}

}  // namespace
