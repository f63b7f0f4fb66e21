// Opening table files by name, detecting their format and converting their
// values into the units a caller expects.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../table_files_fixture.h"

namespace {

using qortest::TableFilesTest;

// Reads the first line of a stream opened by CommonFopen, or "<none>".
std::string FirstLine(FILE *f) {
  if (f == nullptr) return "<none>";
  char line[256] = "";
  if (std::fgets(line, sizeof line, f) == nullptr) line[0] = '\0';
  std::fclose(f);
  std::string text(line);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

struct CircuitTest : TableFilesTest {
  std::filesystem::path elsewhere;
  void SetUp() override {
    TableFilesTest::SetUp();
    ConstructFileNames(system, (scratch / "m_").c_str(), nullptr);
    Write("m.tab", "circuit table\n");
    Write("sub/x.tab", "sub table\n");
    elsewhere = scratch / "elsewhere";
    std::filesystem::create_directories(elsewhere);
  }
};

TEST_F(CircuitTest, NamesWithCircuitTokensAndBackslashes) {
  EXPECT_EQ(FirstLine(CommonFopen("${full_circuit_name}.tab", "r")), "circuit table");
  EXPECT_EQ(FirstLine(CommonFopen("${circuit_name}.tab", "r")), "circuit table");
  EXPECT_EQ(FirstLine(CommonFopen("sub\\x.tab", "r")), "sub table");

  std::filesystem::current_path(elsewhere);
  // The full name holds the circuit's directory.
  EXPECT_EQ(FirstLine(CommonFopen("${full_circuit_name}.tab", "r")), "circuit table");
  // An expanded name is not tried again in the circuit's directory.
  EXPECT_EQ(FirstLine(CommonFopen("${circuit_name}.tab", "r")), "<none>");
  // A plain name is: sub/x.tab from the circuit's directory.
  EXPECT_EQ(FirstLine(CommonFopen("sub\\x.tab", "r")), "sub table");
  EXPECT_EQ(FirstLine(CommonFopen("missing.tab", "r")), "<none>");
  // A directory names no table, here or in the circuit's directory.
  EXPECT_EQ(FirstLine(CommonFopen("sub", "r")), "<none>");
  EXPECT_EQ(err(), "");
}

TEST_F(CircuitTest, LeadingEnvironmentVariable) {
  setenv("QOR_TABLE_TEST_DIR", scratch.c_str(), 1);
  std::filesystem::current_path(elsewhere);
  EXPECT_EQ(FirstLine(CommonFopen("$QOR_TABLE_TEST_DIR/sub/x.tab", "r")), "sub table");
  EXPECT_EQ(FirstLine(CommonFopen("$QOR_TABLE_TEST_DIR\\m.tab", "r")), "circuit table");
  unsetenv("QOR_TABLE_TEST_DIR");
}

TEST_F(TableFilesTest, NameLengthLimit) {
  // A relative name of exactly 512 characters, through directories of 100.
  std::string name;
  for (int i = 0; i < 4; ++i) name += std::string(99, static_cast<char>('a' + i)) + "/";
  name += std::string(512 - name.size(), 'f');
  ASSERT_EQ(name.size(), 512u);
  Write(name, "long name\n");
  EXPECT_EQ(FirstLine(CommonFopen(name.c_str(), "r")), "long name");

  const std::string tooLong = name + "g";
  EXPECT_EQ(CommonFopen(tooLong.c_str(), "r"), nullptr);
  EXPECT_EQ(err(), "\nFilename '" + tooLong + "' is too long\n(exceeds 512 characters).\n");
}

TEST_F(TableFilesTest, GetTableFormatFromHeaderContentsOrMemory) {
  Write("grid.tab", "# Table format: 2D\n2 2\n");
  Write("odd.tab", "# Table format: 9D\n1\n");
  Write("plain.tab", "1 2\n");
  std::string rsm = "Response surface\n\nType of RSM: Second Order Response Surface\n";
  Write("rsm.txt", rsm);
  std::string late;
  for (int i = 0; i < 10; ++i) late += "line\n";
  Write("late.txt", late + "Type of RSM: Second Order Response Surface\n");
  EXPECT_EQ(GetTableFormat("grid.tab"), TABLE_FORMAT_1D + 1);
  EXPECT_EQ(GetTableFormat("odd.tab"), -1);
  EXPECT_EQ(GetTableFormat("plain.tab"), -1);
  EXPECT_EQ(GetTableFormat("rsm.txt"), TABLE_FORMAT_RSM);
  EXPECT_EQ(GetTableFormat("late.txt"), -1);
  EXPECT_EQ(err(), "");

  EXPECT_EQ(GetTableFormat("missing.tab"), -2);
  EXPECT_EQ(err(), "\nImpossible to open file 'missing.tab'.\n");

  // Tables given in memory stand for files that do not open.
  capture.clear();
  double v[6] = {1, 2, 3, 4, 5, 6};
  int counts[2] = {1, 2};
  int points3[3] = {1, 1, 1};
  rtablemd_add("mem.t1d", 2, counts, v, v, v, nullptr);
  int oneSlice[1] = {1};
  int onePart[1] = {1};
  rtablem3d_add("mem.t3d", 1, 1, oneSlice, onePart, v, v, v, v, nullptr);
  rtable0d_add("mem.0d", 3, v);
  rtablexy_add("mem.xy", 2, 3, v, nullptr);
  rtablend_add("mem.3d", 3, points3, v, v, nullptr);
  EXPECT_EQ(GetTableFormat("mem.t1d"), TABLE_FORMAT_T1D);
  EXPECT_EQ(GetTableFormat("mem.t3d"), TABLE_FORMAT_T3D);
  EXPECT_EQ(GetTableFormat("mem.0d"), TABLE_FORMAT_0D);
  EXPECT_EQ(GetTableFormat("mem.xy"), TABLE_FORMAT_XY);
  EXPECT_EQ(GetTableFormat("mem.3d"), 2);
  EXPECT_EQ(err(), "");
  // A cached copy of a file read is no given table.
  rtable0d_add2("cached.0d", 3, v, nullptr, TABLE_ORIGIN_FILE);
  EXPECT_EQ(GetTableFormat("cached.0d"), -2);
}

struct ConversionCase {
  const char *fileUnit;
  const char *expectedUnit;
  double value;
  int result;
  double converted;  // expected value after the call
  const char *out;   // standard output
  const char *err;   // error stream
};

void PrintTo(const ConversionCase &c, std::ostream *os) {
  *os << qortest::CaseLabel(c.fileUnit) << "_to_"
      << qortest::CaseLabel(c.expectedUnit);
}

class ConvertTableValuesTest : public TableFilesTest,
                               public ::testing::WithParamInterface<ConversionCase> {};

// Factors and offsets from the units file of the tests (bar = 1e5 Pa,
// degC = K - 273.15, degF = 5/9 K + 255.3722...).
TEST_P(ConvertTableValuesTest, ConvertsOrReports) {
  const ConversionCase &c = GetParam();
  double values[2] = {c.value, c.value};
  EXPECT_EQ(ConvertTableValues(c.fileUnit, c.expectedUnit, values, 2, "axis 2"), c.result);
  EXPECT_NEAR(values[0], c.converted, 1e-9 * std::abs(c.converted));
  EXPECT_EQ(values[1], values[0]);
  EXPECT_EQ(out(), c.out);
  // A failed conversion also carries the units service's own reason.
  const std::string e = err();
  EXPECT_TRUE(e.ends_with(c.err)) << e;
  if (c.err[0] == '\0') {
    EXPECT_EQ(e, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Units, ConvertTableValuesTest,
    ::testing::Values(
        ConversionCase{"bar", "Pa", 2.5, 1, 2.5e5,
                       "\nConverted axis 2 values from 'bar' to 'Pa'\n", ""},
        ConversionCase{"degC", "K", 20, 1, 293.15,
                       "\nConverted axis 2 values from 'degC' to 'K'\n", ""},
        // Differences take the factor only: 18 degF of difference are 10 degC.
        ConversionCase{"degF", "degC is_difference", 18, 1, 10,
                       "\nConverted axis 2 values from 'degF' to 'degC is_difference'\n", ""},
        ConversionCase{"degF", "degC", 212, 1, 100,
                       "\nConverted axis 2 values from 'degF' to 'degC'\n", ""},
        ConversionCase{"null", "Pa", 3, 0, 3, "", ""},
        ConversionCase{"bar", "null", 3, 0, 3, "", ""},
        ConversionCase{"bar", "bar", 3, 0, 3, "", ""},
        ConversionCase{"bar", "bar is_difference", 3, 0, 3, "", ""},
        ConversionCase{"", "Pa", 3, 0, 3, "", ""},
        ConversionCase{"bar", "K", 3, -1, 3, "",
                       "\nUnable to convert axis 2 values from 'bar' to 'K'\n"}));

TEST_F(TableFilesTest, ConvertTableValuesEdgeArguments) {
  double v[1] = {1};
  EXPECT_EQ(ConvertTableValues(nullptr, "Pa", v, 1, nullptr), 0);
  EXPECT_EQ(ConvertTableValues("bar", nullptr, v, 1, nullptr), 0);
  EXPECT_EQ(ConvertTableValues("bar", "Pa", v, 0, nullptr), 0);
  EXPECT_EQ(ConvertTableValues("bar", "Pa", v, -1, nullptr), -1);
  EXPECT_EQ(err(), "\nNegative array size.\n");
  EXPECT_EQ(ConvertTableValues("bar", "Pa", v, 1, nullptr), 1);
  EXPECT_EQ(v[0], 1e5);
  EXPECT_EQ(out(), "\nConverted values from 'bar' to 'Pa'\n");
  capture.clear();
  EXPECT_EQ(ConvertTableValues("bar", "K", v, 1, nullptr), -1);
  EXPECT_TRUE(err().ends_with("\nUnable to convert values from 'bar' to 'K'\n")) << err();
}

}  // namespace
