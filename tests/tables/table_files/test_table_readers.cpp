// Readers of value lists (0D), curves (1D) and grids (n-D): reading order,
// messages, cached copies and unit conversion.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../table_files_fixture.h"

namespace {

using qortest::FreeAll;
using qortest::TableFilesTest;
using qortest::Values;
using V = std::vector<double>;

TEST_F(TableFilesTest, CurveInFileUnitsIsConvertedToExpectedUnits) {
  Write("p.tab", "# Table format: 1D\n# axis1_unit = bar\n# table_unit = degC\n1 20\n2 30\n");
  // Expected units: index 0 for the table values, index 1 for the axis. 1 and 2 bar become 1e5 and
  // 2e5 Pa, and 20 and 30 degC become 293.15 and 303.15 K.
  char *expected[] = {const_cast<char *>("K"), const_cast<char *>("Pa")};
  int n = 0;
  double *x = nullptr, *y = nullptr;
  // n receives the pair count; the reader allocates x and y, and FreeAll releases them after each
  // read.
  rtable1du_("p.tab", &n, &x, &y, expected);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Values(x, n), V({1e5, 2e5}));
  EXPECT_NEAR(y[0], 293.15, 1e-12);
  EXPECT_NEAR(y[1], 303.15, 1e-12);
  EXPECT_EQ(out(),
            "\nNumber of x-y pairs read from file p.tab : 2\n\n"
            "\nConverted axis values from 'bar' to 'Pa'\n"
            "\nConverted table values from 'degC' to 'K'\n");
  FreeAll(x, y);

  // The second read takes the cached copy, which holds the file's units:
  // no file, no summary, the same converted values.
  std::filesystem::remove("p.tab");
  capture.clear();
  rtable1du_("p.tab", &n, &x, &y, expected);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Values(x, n), V({1e5, 2e5}));
  EXPECT_NEAR(y[1], 303.15, 1e-12);
  // The summary belongs to the file read only, but the conversion messages repeat because the
  // copy, still in file units, is converted again.
  EXPECT_EQ(out(),
            "\nConverted axis values from 'bar' to 'Pa'\n"
            "\nConverted table values from 'degC' to 'K'\n");
  FreeAll(x, y);
  // The n-D store holds the copy as a table of one axis.
  int dim = 0, *points = nullptr;
  double *axes = nullptr, *values = nullptr;
  // Looks the copy up in the n-D store by name, limited to copies that came from files.
  EXPECT_EQ(rtablend_from_memory("p.tab", &dim, &points, &axes, &values, nullptr,
                                 TABLE_ORIGIN_FILE),
            2);
  EXPECT_EQ(dim, 1);
  FreeAll(points, axes, values);
}

// One curve input: count is the expected pair count, or -1 for a refusal, and x and y are the
// expected pairs.
struct CurveCase {
  const char *text;  // nullptr: no file
  int count;
  V x, y;
  const char *err;   // with %s for the name
};

void PrintTo(const CurveCase &c, std::ostream *os) {
  *os << qortest::CaseLabel(c.text);
}

// Replaces every '%s' in format with name to build the exact expected message.
std::string Named(const char *format, const std::string &name) {
  std::string text = format;
  for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, name);
  return text;
}

class CurveFiles : public TableFilesTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(CurveFiles, ReadOrRefused) {
  const CurveCase &c = GetParam();
  if (c.text != nullptr) Write("c.tab", c.text);
  int n = 0;
  double *x = nullptr, *y = nullptr;
  rtable1d_("c.tab", &n, &x, &y);
  EXPECT_EQ(n, c.count);
  EXPECT_EQ(Values(x, n), c.x);
  EXPECT_EQ(Values(y, n), c.y);
  // A refused read must leave both arrays null as well as n at -1.
  if (c.count < 0) {
    EXPECT_TRUE(x == nullptr && y == nullptr);
  }
  EXPECT_EQ(err(), Named(c.err, "c.tab"));
  FreeAll(x, y);
}

// A trailing lone number is dropped, a '# 2 columns' line passes, an unknown format word skips the
// format check, and inf ends the data after the pairs before it. A columns line of 3 or of 1 gets
// the same 'more than 2 columns' message. A header with no data, or data starting with '0x10', is
// 'no data', while an empty file is 'empty'.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveFiles,
    ::testing::Values(
        CurveCase{"0 1\n1 4\n", 2, {0, 1}, {1, 4}, ""},
        CurveCase{"0 1 1 4 2", 2, {0, 1}, {1, 4}, ""},  // an odd count: complete pairs
        CurveCase{"# 2 columns\n0 1\n", 1, {0}, {1}, ""},
        CurveCase{"# Table format: 9D\n5 6\n", 1, {5}, {6}, ""},  // unknown word: no check
        CurveCase{"0 1\n2 inf\n4 5\n", 1, {0}, {1}, ""},          // inf ends the data
        CurveCase{
            "# 3 columns\n0 1 2\n", -1, {}, {}, "\nFile '%s' contains more than 2 columns.\n"},
        CurveCase{"# 1 columns\n0\n", -1, {}, {}, "\nFile '%s' contains more than 2 columns.\n"},
        CurveCase{"# Table format: T1D\n0 1\n",
                  -1,
                  {},
                  {},
                  "\nThe file '%s' seems to be a 'T1D' table whereas '1D' is expected.\n"},
        CurveCase{"", -1, {}, {}, "\nFile '%s' is empty?\n"},
        CurveCase{"# Table format: 1D\n", -1, {}, {}, "\nFile '%s' contains no data.\n"},
        CurveCase{"0x10 5\n1 2\n", -1, {}, {}, "\nFile '%s' contains no data.\n"},
        CurveCase{"# table_unit = K\n0 1\n",
                  -1,
                  {},
                  {},
                  "\nTrying to extract unit data with undefined table format.\n"
                  "\nCheck header of file '%s'.\n"},
        CurveCase{nullptr, -1, {}, {}, "\nImpossible to open file '%s'.\n"}));

TEST_F(TableFilesTest, GivenCurveStandsForAMissingFile) {
  double x[2] = {1, 2}, y[2] = {3, 4};
  // rtable1d_add registers the curve under a name with no file, and rtable1d_ returns it as if it
  // had been read.
  rtable1d_add("given.tab", 2, x, y);
  int n = 0;
  double *rx = nullptr, *ry = nullptr;
  rtable1d_("given.tab", &n, &rx, &ry);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Values(rx, n), V({1, 2}));
  EXPECT_EQ(Values(ry, n), V({3, 4}));
  EXPECT_EQ(err(), "");
  FreeAll(rx, ry);
}

TEST_F(TableFilesTest, ValueListReading) {
  struct Case {
    const char *text;
    int count;
    V values;
  };
  // Each line gives one value, and words after it are ignored, as in '7 kg'. Reading stops at the
  // first line without a number, nan included. A header with no data gives -1 without any message,
  // and a declared 2D format is not refused.
  const Case cases[] = {
      {"1.5\n2\n7 kg\n", 3, {1.5, 2, 7}},
      {"1.5\nabc\n3\n", 1, {1.5}},            // the values end at a line without a number
      {"1.5\nnan\n3\n", 1, {1.5}},
      {"# Table format: 0D\n\n1\n   \n2\r\n\n", 2, {1, 2}},  // empty and blank lines skipped
      {"# Table format: 0D\n", -1, {}},                   // no data: no message
      {"# Table format: 2D\n4\n", 1, {4}},                 // any declared format
  };
  // Each case needs its own name, because a completely read list is kept under its name and a
  // reused name could be served from that copy.
  const char *names[] = {"v0.tab", "v1.tab", "v2.tab", "v3.tab", "v4.tab", "v5.tab"};
  int i = 0;
  for (const Case &c : cases) {
    const std::string name = names[i++];
    Write(name, c.text);
    int n = 0;
    double *v = nullptr;
    rtable0d_(name.c_str(), &n, &v);
    EXPECT_EQ(n, c.count) << c.text;
    EXPECT_EQ(Values(v, n), c.values) << c.text;
    FreeAll(v);
  }
  EXPECT_EQ(err(), "");

  // A complete read is cached; a read stopped early is not.
  std::filesystem::remove("v0.tab");
  std::filesystem::remove("v1.tab");
  int n = 0;
  double *v = nullptr;
  rtable0d_("v0.tab", &n, &v);
  EXPECT_EQ(n, 3);
  FreeAll(v);
  rtable0d_("v1.tab", &n, &v);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(err(), "\nImpossible to open file 'v1.tab'.\n");
}

TEST_F(TableFilesTest, ValueListConvertedWhenTheHeaderDeclaresAUnit) {
  Write("t.tab", "# Table format: 0D\n# table_unit = degC\n0\n100\n");
  // The expected unit of the values; 0 and 100 degC become 273.15 and 373.15 K.
  char *expected[] = {const_cast<char *>("K")};
  int n = 0;
  double *v = nullptr;
  rtable0du_("t.tab", &n, &v, expected);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(v[0], 273.15, 1e-12);
  EXPECT_NEAR(v[1], 373.15, 1e-12);
  FreeAll(v);
  // The cached copy keeps no units, so it is handed out as read.
  rtable0du_("t.tab", &n, &v, expected);
  EXPECT_EQ(Values(v, n), V({0, 100}));
  FreeAll(v);
}

TEST_F(TableFilesTest, GridWithoutHeaderReadOnceThenCached) {
  // The counts per axis come on the first line, then each axis's values, then 2*3=6 values. dim is
  // passed in as 2, and success returns 1.
  Write("g.tab", "2 3\n0 1\n10 20 30\n1 2 3 4 5 6\n");
  int dim = 2, *points = nullptr;
  double *axes = nullptr, *values = nullptr;
  ASSERT_EQ(rtablend_("g.tab", &dim, &points, &axes, &values, nullptr), 1);
  EXPECT_EQ(Values(points, 2), std::vector<int>({2, 3}));
  EXPECT_EQ(Values(axes, 5), V({0, 1, 10, 20, 30}));
  EXPECT_EQ(Values(values, 6), V({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(out(), "\nNumber of points read from file g.tab : 2 x 3\n");
  FreeAll(points, axes, values);

  std::filesystem::remove("g.tab");
  capture.clear();
  // dim is 0 on the cached read, and the copy supplies dimension 2 with no summary printed.
  dim = 0;
  ASSERT_EQ(rtablend_("g.tab", &dim, &points, &axes, &values, nullptr), 1);
  EXPECT_EQ(dim, 2);
  EXPECT_EQ(Values(values, 6), V({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(out(), "");
  FreeAll(points, axes, values);
}

TEST_F(TableFilesTest, GridAxesAndValuesConvertedAxisByAxis) {
  // Axis counts 1 2 1, so axes holds 3, then 0 100, then 5, back to back, and values holds 1000
  // 2000.
  Write("u.tab",
        "# Table format: 3D\n# axis1_unit = bar\n# axis2_unit = degC\n# table_unit = mm\n"
        "1 2 1\n3\n0 100\n5\n1000 2000\n");
  // expected[0] is the table unit and expected[i] is axis i. The null for axis 3 leaves 5 as it
  // is, and 1000 and 2000 mm become 1 and 2 m.
  char *expected[] = {const_cast<char *>("m"), const_cast<char *>("Pa"),
                      const_cast<char *>("K"), nullptr};
  int dim = -1, *points = nullptr;
  double *axes = nullptr, *values = nullptr;
  ASSERT_EQ(rtablend_("u.tab", &dim, &points, &axes, &values, expected), 1);
  EXPECT_EQ(dim, 3);
  EXPECT_EQ(axes[0], 3e5);
  EXPECT_NEAR(axes[1], 273.15, 1e-12);
  EXPECT_NEAR(axes[2], 373.15, 1e-12);
  EXPECT_EQ(axes[3], 5);  // no expected unit for axis 3
  EXPECT_DOUBLE_EQ(values[0], 1.0);
  EXPECT_DOUBLE_EQ(values[1], 2.0);
  EXPECT_EQ(out(),
            "\nNumber of points read from file u.tab : 1 x 2 x 1\n"
            "\nConverted axis 1 values from 'bar' to 'Pa'\n"
            "\nConverted axis 2 values from 'degC' to 'K'\n"
            "\nConverted table values from 'mm' to 'm'\n");
  FreeAll(points, axes, values);
}

TEST_F(TableFilesTest, GridOfOneAxisIsReadAsACurveAndConvertedOnce) {
  // A 1D file read through rtablend_ takes the curve path: the pair summary is printed and the
  // axis is converted from bar to Pa.
  Write("one.tab", "# Table format: 1D\n# axis1_unit = bar\n1 5\n2 6\n");
  // expected[0] is null, so the values 5 and 6 stay as read.
  char *expected[] = {nullptr, const_cast<char *>("Pa")};
  int dim = 0, *points = nullptr;
  double *axes = nullptr, *values = nullptr;
  ASSERT_EQ(rtablend_("one.tab", &dim, &points, &axes, &values, expected), 1);
  EXPECT_EQ(dim, 1);
  EXPECT_EQ(points[0], 2);
  EXPECT_EQ(Values(axes, 2), V({1e5, 2e5}));
  EXPECT_EQ(Values(values, 2), V({5, 6}));
  EXPECT_EQ(out(),
            "\nNumber of x-y pairs read from file one.tab : 2\n\n"
            "\nConverted axis values from 'bar' to 'Pa'\n");
  FreeAll(points, axes, values);
}

// One refused grid; dim is handed to rtablend_ as the expected dimension, -1 for none.
struct GridCase {
  const char *text;
  int dim;
  const char *err;  // with %s for the name
};

void PrintTo(const GridCase &c, std::ostream *os) {
  *os << qortest::CaseLabel(c.text);
}

class GridFailures : public TableFilesTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridFailures, FailWithTheirMessage) {
  const GridCase &c = GetParam();
  Write("f.tab", c.text);
  int dim = c.dim, *points = nullptr;
  double *axes = nullptr, *values = nullptr;
  // A refusal returns 0 and leaves every output array null, with nothing on standard output.
  EXPECT_EQ(rtablend_("f.tab", &dim, &points, &axes, &values, nullptr), 0);
  EXPECT_TRUE(points == nullptr && axes == nullptr && values == nullptr);
  EXPECT_EQ(err(), Named(c.err, "f.tab"));
  EXPECT_EQ(out(), "");
}

// Without a header and with dim -1 the dimension cannot be found, and a declared 2D against dim 3
// is refused. Counts of zero or less are 'negative'. 65536*65536 = 4294967296 passes 2147483647,
// and so does a count beyond int. A non-number count, a nan axis value, too few values or an inf
// value each gets its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridFailures,
    ::testing::Values(
        GridCase{"2 2\n0 1 0 1\n1 2 3 4\n", -1,
                 "Unable to detect the dimension of the table in file '%s'.\n"},
        GridCase{"# Table format: 2D\n2 2\n", 3,
                 "Table dimension does not correspond to input value (2 and 3).\n"},
        GridCase{"2 0\n0 1\n", 2, "The number of points for axis 2 is negative.\n"},
        GridCase{"-1 2\n", 2, "The number of points for axis 1 is negative.\n"},
        GridCase{"65536 65536\n", 2,
                 "The total number of points (more than 2147483647) in '%s' will reach machine "
                 "limits.\n"},
        GridCase{"99999999999 2\n", 2,  // a count beyond the int range
                 "The total number of points (more than 2147483647) in '%s' will reach machine "
                 "limits.\n"},
        GridCase{"2 x\n", 2, "Cannot read file '%s'.\n"},
        GridCase{"2 1\nnan 1\n5\n1 2\n", 2, "Cannot read x values from file '%s'.\n"},
        GridCase{"2 1\n0 1\n5\n1\n", 2, "Cannot read u values from file '%s'.\n"},
        GridCase{"2 1\n0 1\n5\n1 inf\n", 2, "Cannot read u values from file '%s'.\n"},
        GridCase{"# table_unit = m\n", 2,
                 "\nTrying to extract unit data with undefined table format.\n"
                 "\nCheck header of file '%s'.\n"}));

TEST_F(TableFilesTest, TwoAndThreeAxisSplitters) {
  // The same grid as above, which rtable2d_ splits into counts, axes and values.
  Write("2d.tab", "2 3\n0 1\n10 20 30\n1 2 3 4 5 6\n");
  Write("3d.tab", "# Table format: 3D\n1 2 2\n7\n8 9\n10 11\n1 2 3 4\n");
  int nx = 0, ny = 0, nz = 0;
  double *x = nullptr, *y = nullptr, *z = nullptr, *v = nullptr;
  ASSERT_EQ(rtable2d_("2d.tab", &nx, &ny, &x, &y, &z), 1);
  EXPECT_EQ(nx, 2);
  EXPECT_EQ(ny, 3);
  EXPECT_EQ(Values(x, 5), V({0, 1, 10, 20, 30}));  // the whole axis array
  // y holds only axis 2, the three values that follow axis 1's two in x.
  EXPECT_EQ(Values(y, 3), V({10, 20, 30}));
  EXPECT_EQ(Values(z, 6), V({1, 2, 3, 4, 5, 6}));
  FreeAll(x, y, z);

  // rtable3d_ gives the three axis counts and separate x, y and z axes, and v holds the 1*2*2=4
  // values.
  ASSERT_EQ(rtable3d_("3d.tab", &nx, &ny, &nz, &x, &y, &z, &v), 1);
  EXPECT_EQ(nx, 1);
  EXPECT_EQ(ny, 2);
  EXPECT_EQ(nz, 2);
  EXPECT_EQ(Values(y, 2), V({8, 9}));
  EXPECT_EQ(Values(z, 2), V({10, 11}));
  EXPECT_EQ(Values(v, 4), V({1, 2, 3, 4}));
  FreeAll(x, y, z, v);

  // A 3D file is no 2D table: counts stay -1.
  EXPECT_EQ(rtable2d_("3d.tab", &nx, &ny, &x, &y, &z), 0);
  EXPECT_EQ(nx, -1);
  EXPECT_EQ(ny, -1);
  EXPECT_EQ(x, nullptr);
}

TEST_F(TableFilesTest, TokenisedNameIsParsedOncePerRun) {
  // Sets the circuit name base so that '${full_circuit_name}.tab' resolves to the m.tab written
  // next.
  ConstructFileNames(system, (scratch / "m_").c_str(), nullptr);
  Write("m.tab", "2 1\n0 1\n5\n1 2\n");
  int dim = 2, *points = nullptr;
  double *axes = nullptr, *values = nullptr;
  ASSERT_EQ(rtablend_("${full_circuit_name}.tab", &dim, &points, &axes, &values, nullptr), 1);
  FreeAll(points, axes, values);
  // With m.tab deleted, the same tokenised name still reads, silently, from the copy kept by the
  // first read.
  std::filesystem::remove("m.tab");
  capture.clear();
  ASSERT_EQ(rtablend_("${full_circuit_name}.tab", &dim, &points, &axes, &values, nullptr), 1);
  EXPECT_EQ(Values(values, 2), V({1, 2}));
  EXPECT_EQ(out(), "");
  FreeAll(points, axes, values);
}

TEST_F(TableFilesTest, FailedConversionLeavesTheFileUnitsAndTheReadSucceeds) {
  // bar cannot become K, so the value stays 2 in the file's unit and the read still gives one
  // pair.
  Write("b.tab", "# Table format: 1D\n# table_unit = bar\n1 2\n");
  char *expected[] = {const_cast<char *>("K"), nullptr};
  int n = 0;
  double *x = nullptr, *y = nullptr;
  rtable1du_("b.tab", &n, &x, &y, expected);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(y[0], 2);
  EXPECT_TRUE(err().ends_with("\nUnable to convert table values from 'bar' to 'K'\n")) << err();
  FreeAll(x, y);
}

TEST_F(TableFilesTest, MissingNameOpensNothing) {
  int n = 0;
  double *x = nullptr, *y = nullptr;
  // Each reader reports a null name as failing to open '': n is -1 from rtable1d_, rtablend_
  // returns 0 and GetTableFormat returns -2.
  rtable1d_(nullptr, &n, &x, &y);
  EXPECT_EQ(n, -1);
  int dim = 2, *points = nullptr;
  EXPECT_EQ(rtablend_(nullptr, &dim, &points, &x, &y, nullptr), 0);
  EXPECT_EQ(GetTableFormat(nullptr), -2);
  EXPECT_EQ(err(),
            "\nImpossible to open file ''.\n\nImpossible to open file ''.\n"
            "\nImpossible to open file ''.\n");
}

}  // namespace
