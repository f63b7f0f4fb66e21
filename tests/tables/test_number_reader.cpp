// The strict number reader: the longest prefix of the decimal form is taken,
// "inf", "nan" and hexadecimal floats are not numbers.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "case_label.h"
#include "runtime/text/number_reader.h"

namespace {

struct RealCase {
  const char *text;
  int result;        // of QorParseReal
  double value;      // when result is 1
  const char *rest;  // what is left after the reading
};

void PrintTo(const RealCase &c, std::ostream *os) {
  *os << qortest::CaseLabel(c.text);
}

// Values are the exact decimal texts; the rest shows where the reading ends.
const RealCase kRealCases[] = {
    {"1.5", 1, 1.5, ""},
    {"  -2.25e3 x", 1, -2250.0, " x"},
    {"+.5", 1, 0.5, ""},
    {"-7.", 1, -7.0, ""},            // a trailing point belongs to the number
    {"1E-2", 1, 0.01, ""},
    {"1e+", 1, 1.0, "e+"},           // an exponent needs a digit
    {"1e", 1, 1.0, "e"},
    {"2e+x", 1, 2.0, "e+x"},
    {"0x1p3", 1, 0.0, "x1p3"},       // hexadecimal floats stop after the 0
    {"0x10", 1, 0.0, "x10"},
    {"1.2.3", 1, 1.2, ".3"},
    {"\t\n 42", 1, 42.0, ""},
    {"1e400", 1, HUGE_VAL, ""},      // beyond the double range: infinity
    {"-1e400", 1, -HUGE_VAL, ""},
    {"1e-400", 1, 0.0, ""},          // below the subnormals: zero
    {"4.9406564584124654e-324", 1, 4.9406564584124654e-324, ""},  // smallest subnormal
    {"0.1", 1, 0.1, ""},
    {"inf", 0, 0, "inf"},
    {"-inf", 0, 0, "-inf"},
    {"Infinity", 0, 0, "Infinity"},
    {"nan", 0, 0, "nan"},
    {"NAN(123)", 0, 0, "NAN(123)"},
    {"-", 0, 0, "-"},
    {".", 0, 0, "."},
    {"-.e1", 0, 0, "-.e1"},
    {"abc", 0, 0, "abc"},
    {"", 0, 0, ""},
};

class RealText : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealText, ParsesTheLongestDecimalPrefix) {
  const RealCase &c = GetParam();
  double value = -99.0;
  const char *end = nullptr;
  ASSERT_EQ(QorParseReal(c.text, &value, &end), c.result) << c.text;
  if (c.result == 1) {
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_STREQ(end, c.rest) << c.text;
  } else {
    EXPECT_EQ(end, c.text) << c.text;
  }
}

// The stream reader takes the same prefix and leaves the stream at the rest.
TEST_P(RealText, StreamReadingLeavesTheRest) {
  const RealCase &c = GetParam();
  FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs(c.text, f);
  std::rewind(f);
  double value = -99.0;
  const int result = QorReadReal(f, &value);
  if (c.result == 1) {
    EXPECT_EQ(result, 1) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  } else {
    // Blank or empty text: end of file; otherwise not a number.
    const bool blank = std::string(c.text).find_first_not_of(" \t\n") == std::string::npos;
    EXPECT_EQ(result, blank ? EOF : 0) << c.text;
  }
  std::string rest;
  for (int ch; (ch = std::getc(f)) != EOF;) rest.push_back(static_cast<char>(ch));
  EXPECT_EQ(rest, c.rest) << c.text;
  std::fclose(f);
}

INSTANTIATE_TEST_SUITE_P(Tokens, RealText, ::testing::ValuesIn(kRealCases));

TEST(NumberReader, IntegersKeepTheIntegerForm) {
  struct IntCase {
    const char *text;
    int result;
    int value;
    const char *rest;
  };
  const IntCase cases[] = {
      {" 12 ", 1, 12, " "},       {"-3x", 1, -3, "x"},        {"+7", 1, 7, ""},
      {"2.9", 1, 2, ".9"},        {"1e3", 1, 1, "e3"},        {"x", 0, 0, "x"},
      {"99999999999", 1, INT_MAX, ""},                         // clamped, refused by range checks
      {"-99999999999", 1, INT_MIN, ""},
  };
  for (const IntCase &c : cases) {
    int value = -1;
    const char *end = nullptr;
    ASSERT_EQ(QorParseInt(c.text, &value, &end), c.result) << c.text;
    if (c.result == 1) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_STREQ(end, c.result == 1 ? c.rest : c.text) << c.text;
  }
}

// A file of several numbers is read to the first token that is not one.
TEST(NumberReader, SuccessiveReadsStopAtTheFirstNonNumber) {
  FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("3 1.5\n-2e1 7 nan 9\n", f);
  std::rewind(f);
  int n = 0;
  double a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(QorReadInt(f, &n), 1);
  ASSERT_EQ(QorReadReal(f, &a), 1);
  ASSERT_EQ(QorReadReal(f, &b), 1);
  ASSERT_EQ(QorReadReal(f, &c), 1);
  EXPECT_EQ(QorReadReal(f, &d), 0);
  EXPECT_EQ(QorReadReal(f, &d), 0);  // still at "nan"
  EXPECT_EQ(n, 3);
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, -20.0);
  EXPECT_EQ(c, 7.0);
  std::fclose(f);
}

}  // namespace
