// Readers of T1D (slices of curves) and T3D (parts of T1D tables) files.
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
using I = std::vector<int>;

// Owns the arrays that rtablemd_ allocates and frees them when it goes out of scope. After a good
// read, counts and y hold one entry per slice. x and u hold every slice's points back to back, so
// slice i starts at the sum of counts[0..i-1]. Read returns the slice count, or -1 on failure.
struct T1D {
  int slices = 0;
  int *counts = nullptr;
  double *x = nullptr, *y = nullptr, *u = nullptr;
  int Read(const char *name, char **units = nullptr) {
    slices = rtablemd_(name, &counts, &x, &y, &u, units);
    return slices;
  }
  // Total point count, which is the length of x and u: the sum of counts over all slices. A failed
  // read leaves slices at -1, so the loop does not run and 0 is returned.
  int points() const {
    int n = 0;
    for (int i = 0; i < slices; ++i) n += counts[i];
    return n;
  }
  // True when the reader left every output array null, as each failure case requires.
  bool AllNull() const { return !counts && !x && !y && !u; }
  ~T1D() { FreeAll(counts, x, y, u); }
};

// Like T1D, one level up. parts receives the part count, perPart the number of slices in each
// part, and z one value per part. counts and y run over all slices, and x and u over all points.
// Read returns the total slice count, e.g. 4 for two parts of two slices each.
struct T3D {
  int parts = 0, slices = 0;
  int *counts = nullptr, *perPart = nullptr;
  double *x = nullptr, *y = nullptr, *z = nullptr, *u = nullptr;
  int Read(const char *name, char **units = nullptr) {
    slices = rtablem3d_(name, &parts, &counts, &perPart, &x, &y, &z, &u, units);
    return slices;
  }
  bool AllNull() const { return !counts && !perPart && !x && !y && !z && !u; }
  ~T3D() { FreeAll(counts, perPart, x, y, z, u); }
};

TEST_F(TableFilesTest, T1DSlicesReadThenCached) {
  // Each slice is a line 'y count' followed by count lines 'x u'. '1 2' gives y=1 with points
  // (0,10) and (1,20); '2 3' gives y=2 with three points, so x and u hold 5 values.
  Write("s.tab", "1 2\n0 10\n1 20\n2 3\n0 30\n1 40\n2 50\n");
  {
    T1D t;
    ASSERT_EQ(t.Read("s.tab"), 2);
    EXPECT_EQ(Values(t.counts, 2), I({2, 3}));
    EXPECT_EQ(Values(t.y, 2), V({1, 2}));
    EXPECT_EQ(Values(t.x, 5), V({0, 1, 0, 1, 2}));
    EXPECT_EQ(Values(t.u, 5), V({10, 20, 30, 40, 50}));
  }
  // With the file gone, the second read can only come from the copy kept by the first.
  std::filesystem::remove("s.tab");
  T1D again;
  ASSERT_EQ(again.Read("s.tab"), 2);
  EXPECT_EQ(Values(again.u, 5), V({10, 20, 30, 40, 50}));
  EXPECT_EQ(err(), "");
}

TEST_F(TableFilesTest, T1DCountsAreTruncatedAndSliceArraysGrow) {
  // '5 2.9' opens a slice at y=5 whose count is cut to 2. Eleven slices s=2..12 of one point each,
  // 'y=s*10' with point (s,0), then give 12 slices and 2+11=13 points, the last at x[12]=12.
  std::string text = "# Table format: T1D\n5 2.9\n0 1\n1 2\n";
  for (int s = 2; s <= 12; ++s)
    text += std::to_string(s * 10) + " 1\n" + std::to_string(s) + " 0\n";
  Write("g.tab", text);
  T1D t;
  ASSERT_EQ(t.Read("g.tab"), 12);
  EXPECT_EQ(t.counts[0], 2);
  EXPECT_EQ(t.counts[11], 1);
  EXPECT_EQ(t.y[11], 120);
  EXPECT_EQ(t.x[12], 12);
  EXPECT_EQ(t.points(), 13);
}

TEST_F(TableFilesTest, T1DHeaderOnlyGivesNoSlicesAndNoConversion) {
  Write("h.tab", "# Table format: T1D\n# table_unit = degC\n");
  // units[0] is the expected table unit; a declared table unit with no data behind it produces no
  // conversion message.
  char *units[] = {const_cast<char *>("K"), nullptr, nullptr};
  T1D t;
  EXPECT_EQ(t.Read("h.tab", units), 0);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(err(), "");
}

TEST_F(TableFilesTest, T1DConvertedPartByPart) {
  Write("c.tab",
        "# Table format: T1D\n# axis1_unit = bar\n# axis2_unit = degC\n# table_unit = mm\n"
        "0 1\n2 500\n100 2\n1 1000\n3 2000\n");
  // Expected units are in the order table, X, Y. Slices '0 1' (y=0, point 2 500) and '100 2'
  // (y=100, points 1 1000 and 3 2000) give 2 bar = 2e5 Pa, 0 degC = 273.15 K and 2000 mm = 2 m.
  char *units[] = {const_cast<char *>("m"), const_cast<char *>("Pa"), const_cast<char *>("K")};
  T1D t;
  ASSERT_EQ(t.Read("c.tab", units), 2);
  EXPECT_EQ(Values(t.x, 3), V({2e5, 1e5, 3e5}));
  EXPECT_NEAR(t.y[0], 273.15, 1e-12);
  EXPECT_NEAR(t.y[1], 373.15, 1e-12);
  EXPECT_DOUBLE_EQ(t.u[2], 2.0);
  EXPECT_EQ(out(),
            "\nConverted X axis values from 'bar' to 'Pa'\n"
            "\nConverted Y axis values from 'degC' to 'K'\n"
            "\nConverted table values from 'mm' to 'm'\n");
}

// One refused input: a null text writes no file, t3d picks the T3D reader, and err is the expected
// error stream.
struct SlicedFailure {
  const char *text;
  bool t3d;
  const char *err;  // with %s for the name
};

// Names each instance in gtest output; the suffix keeps the T1D and T3D cases of the same text
// apart.
void PrintTo(const SlicedFailure &c, std::ostream *os) {
  *os << qortest::CaseLabel(c.text) << (c.t3d ? "_t3d" : "");
}

class SlicedFailures : public TableFilesTest,
                       public ::testing::WithParamInterface<SlicedFailure> {};

TEST_P(SlicedFailures, FailWithEveryArrayNull) {
  const SlicedFailure &c = GetParam();
  if (c.text != nullptr) Write("f.tab", c.text);
  std::string expected = c.err;
  // Puts the file name at every %s; the replacement holds no %s, so the loop ends.
  for (size_t at; (at = expected.find("%s")) != std::string::npos;)
    expected.replace(at, 2, "f.tab");
  if (c.t3d) {
    T3D t;
    EXPECT_EQ(t.Read("f.tab"), -1);
    EXPECT_TRUE(t.AllNull());
  } else {
    T1D t;
    EXPECT_EQ(t.Read("f.tab"), -1);
    EXPECT_TRUE(t.AllNull());
  }
  EXPECT_EQ(err(), expected);
  EXPECT_EQ(out(), "");
}

// Counts of zero or less are refused as 'negative', so '2 0', '0.5' (cut to 0) and '1e12' (beyond
// the int range) share that message. Two points plus 2147483646 pass the int maximum. A count
// larger than the data, or a nan, ends in 'unexpected end'. In T3D, a line 'z slices' opens a
// part, and slice numbers count across parts: slice 3 is slice 2 of part 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlicedFailures,
    ::testing::Values(
        SlicedFailure{nullptr, false, "\nImpossible to open file '%s'.\n"},
        SlicedFailure{"", false, "\nFile '%s' is empty?\n"},
        SlicedFailure{"", true, "\nFile '%s' is empty?\n"},
        SlicedFailure{"# Table format: 1D\n", false,
                      "\nThe file '%s' seems to be a '1D' table whereas 'T1D' is expected.\n"},
        SlicedFailure{"# Table format: T1D\n", true,
                      "\nThe file '%s' seems to be a 'T1D' table whereas 'T3D' is expected.\n"},
        SlicedFailure{"# table_unit = m\n", false,
                      "\nTrying to extract unit data with undefined table format.\n"
                      "\nCheck header of file '%s'.\n"},
        SlicedFailure{"1 2\n0 1\n1 2\n2 0\n", false,
                      "The number of points for slice 2 is negative.\n"},
        SlicedFailure{"1 0.5\n", false, "The number of points for slice 1 is negative.\n"},
        SlicedFailure{"1 1e12\n", false, "The number of points for slice 1 is negative.\n"},
        SlicedFailure{"1 2147483647\n0 1\n", false,
                      "\nUnexpected end of data in slice 1 of file '%s'.\n"},
        SlicedFailure{"1 2\n0 1\n1 2\n2 2147483646\n", false,
                      "The total number of points (more than 2147483647) in '%s' will reach "
                      "machine limits.\n"},
        SlicedFailure{"1 3\n0 10\n1 20\n", false,
                      "\nUnexpected end of data in slice 1 of file '%s'.\n"},
        SlicedFailure{"1 2\n0 10\n1 20\n2 2\n0 nan\n", false,
                      "\nUnexpected end of data in slice 2 of file '%s'.\n"},
        SlicedFailure{"7 0\n", true, "The number of slices for T1D part 1 is negative.\n"},
        SlicedFailure{"7 1\n1 1\n0 1\n8 2\n1 1\n0 1\n2 -3\n", true,
                      "The number of points for slice 3 (slice 2 in T1D part 2) is negative.\n"},
        SlicedFailure{"7 2\n1 1\n0 1\n", true,
                      "\nUnexpected end of data in T1D part 1 of file '%s'.\n"},
        SlicedFailure{"7 1\n1 2\n0 1\n", true,
                      "\nUnexpected end of data in slice 1 of file '%s'.\n"}));

TEST_F(TableFilesTest, T3DPartsReadWithSummaryAndConversion) {
  // Two parts, '10 2' and '20 2', each of two slices 'y count' with two points, so u counts 1 to 8
  // in file order.
  Write("p.tab",
        "# Table format: T3D\n# axis3_unit = degC\n"
        "10 2\n1 2\n0 1\n1 2\n2 2\n0 3\n1 4\n"
        "20 2\n1 2\n0 5\n1 6\n2 2\n0 7\n1 8\n");
  // Expected units are indexed table, X, Y, Z. Only Z is given, so 10 and 20 degC become 283.15
  // and 293.15 K; the summary counts 8 x, 4 y and 2 z values.
  char *units[] = {nullptr, nullptr, nullptr, const_cast<char *>("K")};
  {
    T3D t;
    ASSERT_EQ(t.Read("p.tab", units), 4);
    EXPECT_EQ(t.parts, 2);
    EXPECT_EQ(Values(t.perPart, 2), I({2, 2}));
    EXPECT_EQ(Values(t.counts, 4), I({2, 2, 2, 2}));
    EXPECT_EQ(Values(t.y, 4), V({1, 2, 1, 2}));
    EXPECT_NEAR(t.z[0], 283.15, 1e-12);
    EXPECT_NEAR(t.z[1], 293.15, 1e-12);
    EXPECT_EQ(Values(t.u, 8), V({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(out(),
              "\nNumber of points read from file p.tab :\n"
              "    8 x points\n    4 y points\n    2 z points\n\n"
              "\nConverted Z axis values from 'degC' to 'K'\n");
  }
  std::filesystem::remove("p.tab");
  // Clears the captured output so the next checks see only the cached read, which prints no
  // summary.
  capture.clear();
  T3D again;
  ASSERT_EQ(again.Read("p.tab"), 4);
  EXPECT_EQ(again.parts, 2);
  EXPECT_EQ(again.z[1], 20);  // the cached copy is in the file's units
  EXPECT_EQ(out(), "");
}

TEST_F(TableFilesTest, GivenSlicedTablesStandForMissingFiles) {
  int counts[2] = {1, 2};
  double x[3] = {0, 1, 2}, y[2] = {5, 6}, u[3] = {7, 8, 9};
  // Registers an in-memory table under a name that has no file, and the reader hands it out
  // instead. counts {1,2} means three points, so x and u have three values.
  rtablemd_add("given.t1d", 2, counts, x, y, u, nullptr);
  T1D t;
  ASSERT_EQ(t.Read("given.t1d"), 2);
  EXPECT_EQ(Values(t.u, 3), V({7, 8, 9}));
  int perPart[1] = {2};
  double z[1] = {3};
  // One part of two slices, perPart {2} and z {3}, reusing the T1D arrays.
  rtablem3d_add("given.t3d", 1, 2, counts, perPart, x, y, z, u, nullptr);
  T3D p;
  ASSERT_EQ(p.Read("given.t3d"), 2);
  EXPECT_EQ(p.parts, 1);
  EXPECT_EQ(Values(p.z, 1), V({3}));
  EXPECT_EQ(err(), "");
}

}  // namespace
