// The parameter file read against the model's global parameters: numeric
// lines are expressions over them, text lines expand their references, and a
// hidden state line deciphers before it is evaluated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../support/global_parameters_file.h"
#include "expressions/hidden/hidden_cipher.h"
#include "parameters_fixture.h"

namespace {

// Entries: 0 integer, 1 real, 2 text, 3 state y[0] (variable 1).
struct GlobalParametersFixture : qortest::ParameterTableFixture {
  GlobalParametersFixture()
      : ParameterTableFixture({{QOR_PARAM_INTEGER, 1, 0, -1, 0},
                               {QOR_PARAM_REAL, 1, 0, -1, 0},
                               {QOR_PARAM_TEXT, 1, 0, -1, 0},
                               {QOR_PARAM_STATE, 1, 0, 1, 1}},
                              1, 1, 1, {1, 2, 1}) {}

  void SetUp() override {
    ParameterTableFixture::SetUp();
    std::ofstream(dir / "t_.gp") << qortest::kGlobalParametersFile;
    capture.clear();
  }
  static std::string HiddenLine(const char *expression) {
    unsigned capacity = 0;
    char *envelope = qorhydfets(nullptr, &capacity, expression);
    std::string line = std::string("@#") + (envelope != nullptr ? envelope : "");
    std::free(envelope);
    return line;
  }
};

TEST_F(GlobalParametersFixture, LinesAreExpressionsOverGlobalParameters) {
  // a = 2, b = 7: the integer line 2.9 truncates to 2, the real 7/7 = 1, the
  // state (b*2) = 14.
  WriteData("a+0.9\nb/7\nf\n" + HiddenLine("b*2") + "\n");
  EXPECT_EQ(QORLoadParameters(), 1) << capture.err();
  EXPECT_EQ(table.integers[0], 2);
  EXPECT_DOUBLE_EQ(table.reals[0], 1.0);
  EXPECT_STREQ(table.texts[0], "/data/t.txt");
  EXPECT_DOUBLE_EQ(system->y[0], 14.0);
}

TEST_F(GlobalParametersFixture, UnknownNameFailsWithTheDataFileNamed) {
  WriteData("a+0.9\nzz+1\nf\n" + HiddenLine("b*2") + "\n");
  EXPECT_EQ(QORLoadParameters(), -5);
  EXPECT_TRUE(capture.err().ends_with("\nUnable to interpret the value for expression 'zz+1'.\n"))
      << capture.err();
  char buffer[256];
  ASSERT_EQ(QORGetErrorMsg(-5, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer),
            "Failed to get parameter value from " + (dir / "t_.data").string() + ".");
}

}  // namespace
