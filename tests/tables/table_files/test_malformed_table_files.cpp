// Malformed table and linear-model files, as a typo or a damaged file gives
// them: each is refused with a message and a failure result, or read as what
// it is, without reading or writing past an array and without sizing memory
// from a count the file cannot back.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../reader_files_fixture.h"
#include "../run_files_fixture.h"
#include "../table_files_fixture.h"
#include "tables/table_files/linear_model_readers.h"
#include "tables/string_objects.h"
#include "tables/table_files/xy_multiline_readers.h"

namespace {

using qortest::FreeAll;
using qortest::TableFilesTest;
using qortest::Values;
using V = std::vector<double>;

std::string Named(const std::string &format, const std::string &name) {
  std::string text = format;
  for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, name);
  return text;
}

// Two parts at z = 0 and z = 1 of two slices each, of 3 or 2 points;
// u = (1 + z)(1 + y) x.
const char *kT3dData =
    "0 2\n"
    "0 3  0 0  1 1  2 2\n"
    "1 2  0 0  1 2\n"
    "1 2\n"
    "0 2  0 0  1 2\n"
    "1 3  0 0  1 4  2 8\n";

// ---- unit lines and format lines -------------------------------------------------

// Unit lines are applied once the header is complete, under the format it
// ends with. A format line after a unit line used to leave the units array
// sized for the earlier format, and later unit lines wrote past it.
TEST_F(TableFilesTest, UnitLinesFollowTheFormatTheHeaderEndsWith) {
  struct Case {
    const char *text;
    int result;
    int format;
    int unitCount;
    std::map<int, std::string> units;
    const char *err;
  };
  const Case cases[] = {
      {"# Table format: 1D\n# table_unit = K\n# Table format: T3D\n# axis3_unit = m\n1\n", 1,
       TABLE_FORMAT_T3D, 5, {{0, "K"}, {3, "m"}}, ""},
      {"# Table format: XY\n# axis1_unit = s\n# Table format: 3D\n# axis3_unit = m\n"
       "# table_unit = kg\n1 2\n",
       1, 2, 5, {{0, "kg"}, {1, "s"}, {3, "m"}}, ""},
      {"# Table format: 2D\n# axis2_unit = m\n# Table format: XY\n1 2\n", 1, TABLE_FORMAT_XY, 2,
       {{1, "m"}}, ""},
      {"# Table format: 3D\n# axis3_unit = m\n# Table format: 1D\n1 2\n", 0, 0, 0, {},
       "\nTrying to set axis 3 unit on table having only 1 axes.\n"},
      // An XY axis is a column: a number no row of the file can reach is
      // ignored and sizes no array.
      {"# Table format: XY\n# axis2000000000_unit = m\n# axis2_unit = s\n1 2\n", 1,
       TABLE_FORMAT_XY, 2, {{1, "s"}}, ""},
  };
  for (const Case &c : cases) {
    capture.clear();
    FILE *f = std::fopen(Write("h.tab", c.text).c_str(), "r");
    ASSERT_NE(f, nullptr);
    TableHeader *h = NewTableHeader();
    EXPECT_EQ(ReadTableHeader(f, h), c.result) << c.text;
    EXPECT_EQ(err(), c.err) << c.text;
    if (c.result == 1) {
      EXPECT_EQ(h->format, c.format) << c.text;
      ASSERT_EQ(h->unitCount, c.unitCount) << c.text;
      for (int i = 0; i < h->unitCount; ++i) {
        const auto unit = c.units.find(i);
        EXPECT_EQ(h->units[i] ? std::string(h->units[i]) : std::string("(none)"),
                  unit != c.units.end() ? unit->second : "(none)")
            << c.text << " entry " << i;
      }
    }
    FreeTableHeader(h);
    std::fclose(f);
  }
}

// The store keeps as many units as its kind of table, whatever format the
// header was read under: a header of an unrecognised format holds units for
// one axis, and the T3D and n-D stores used to copy past them.
TEST_F(TableFilesTest, SlicedAndGridReadersKeepTheirUnitsWhateverTheHeader) {
  char kelvin[] = "K", none[] = "", metre[] = "m";
  char *expected[] = {kelvin, none, none, metre};
  struct Case {
    std::string text;
    V z;  // z values handed out, converted
  };
  const Case cases[] = {
      {std::string("# Table format: 1D\n# table_unit = degC\n# Table format: T3D\n"
                   "# axis3_unit = mm\n") + kT3dData,
       {0, 1e-3}},
      {std::string("# Table format: 9D\n# table_unit = degC\n") + kT3dData, {0, 1}},
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string name = "t" + std::to_string(n++) + ".tab";
    Write(name, c.text);
    int parts = 0, *counts = nullptr, *perPart = nullptr;
    double *x = nullptr, *y = nullptr, *z = nullptr, *u = nullptr;
    ASSERT_EQ(rtablem3d_(name.c_str(), &parts, &counts, &perPart, &x, &y, &z, &u, expected), 4)
        << err();
    EXPECT_EQ(Values(z, parts), c.z) << c.text;
    EXPECT_NEAR(u[4], 2 + 273.15, 1e-9) << c.text;  // 2 degC: part 0, slice y = 1, x = 1
    FreeAll(counts, perPart, x, y, z, u);

    TableHeader *h = NewTableHeader();
    EXPECT_EQ(rtablem3d_from_memory(name.c_str(), &parts, &counts, &perPart, &x, &y, &z, &u, h,
                                    TABLE_ORIGIN_FILE),
              4);
    ASSERT_EQ(h->unitCount, 4) << c.text;  // table, x, y, z
    EXPECT_STREQ(h->units[0], "degC") << c.text;
    FreeTableHeader(h);
    FreeAll(counts, perPart, x, y, z, u);
  }

  // A 3D grid read with a header of an unrecognised format: one unit per axis
  // and the table's.
  Write("g.tab", "# Table format: 9D\n# table_unit = degC\n2 1 1\n0 1\n5\n7\n10 20\n");
  int dim = 3, *points = nullptr;
  double *axes = nullptr, *values = nullptr;
  ASSERT_EQ(rtablend_("g.tab", &dim, &points, &axes, &values, nullptr), 1) << err();
  EXPECT_EQ(Values(values, 2), V({10, 20}));
  FreeAll(points, axes, values);
  TableHeader *h = NewTableHeader();
  dim = 3;
  EXPECT_EQ(rtablend_from_memory("g.tab", &dim, &points, &axes, &values, h, TABLE_ORIGIN_FILE), 2);
  ASSERT_EQ(h->unitCount, 4);
  EXPECT_STREQ(h->units[0], "degC");
  EXPECT_EQ(h->units[3], nullptr);
  FreeTableHeader(h);
  FreeAll(points, axes, values);
}

struct StringObjectFiles : qortest::RunFilesTest {};

// The file of the report: a comment line naming another format after the
// table unit. The object is built from the T3D table the header ends with.
TEST_F(StringObjectFiles, LaterFormatLineGivesTheTableItNames) {
  const std::string path =
      Write("t3.tab", std::string("# Table format: 1D\n# table_unit = K\n# Table format: T3D\n") +
                          kT3dData);
  int dim = -1, nvars = 0, interp = 2, disc = 0;
  int bounds[16], ends[16];
  double slopes[16] = {};
  for (int i = 0; i < 16; ++i) bounds[i] = 2, ends[i] = 1;
  const int id =
      strinitu_(path.c_str(), &dim, nullptr, &nvars, &interp, bounds, ends, slopes, &disc, nullptr);
  ASSERT_GE(id, 0) << capture.err();
  EXPECT_EQ(dim, 3);
  double in[3] = {0.5, 0.5, 0.5}, out = 0;
  int sid = id;
  ASSERT_EQ(streval_(&sid, in, &out), 1);
  EXPECT_DOUBLE_EQ(out, 1.5 * 1.5 * 0.5);
}

// ---- the grid reader and tables that are no grid -----------------------------------

struct GridCase {
  const char *text;
  int dim;
  const char *err;  // %s: the file name
};

TEST_F(TableFilesTest, GridReaderRefusesTablesThatAreNoGrid) {
  const std::string t3d = std::string("# Table format: T3D\n") + kT3dData;
  const GridCase cases[] = {
      // A list of values used to be read as a grid of no axis, past its arrays.
      {"# Table format: 0D\n1\n2\n", -1,
       "\nThe file '%s' seems to be a '0D' table whereas a grid of 1 to 8 axes is expected.\n"},
      {"# Table format: 0D\n1\n2\n", 0,
       "\nThe file '%s' seems to be a '0D' table whereas a grid of 1 to 8 axes is expected.\n"},
      {"# Table format: 0D\n1\n", 2, "Table dimension does not correspond to input value (0 and 2).\n"},
      {"# Table format: T1D\n1 2\n0 10\n1 20\n", 2,
       "\nThe file '%s' seems to be a 'T1D' table whereas a grid of 1 to 8 axes is expected.\n"},
      {"# Table format: XY\n1 2\n3 4\n", -1,
       "\nThe file '%s' seems to be a 'XY' table whereas a grid of 1 to 8 axes is expected.\n"},
      {t3d.c_str(), 3,
       "\nThe file '%s' seems to be a 'T3D' table whereas a grid of 1 to 8 axes is expected.\n"},
  };
  int n = 0;
  for (const GridCase &c : cases) {
    capture.clear();
    const std::string name = "g" + std::to_string(n++) + ".tab";
    Write(name, c.text);
    int dim = c.dim, *points = nullptr;
    double *axes = nullptr, *values = nullptr;
    EXPECT_EQ(rtablend_(name.c_str(), &dim, &points, &axes, &values, nullptr), 0) << c.text;
    EXPECT_TRUE(points == nullptr && axes == nullptr && values == nullptr) << c.text;
    EXPECT_EQ(dim, c.dim) << c.text;
    EXPECT_EQ(err(), Named(c.err, name)) << c.text;
    EXPECT_EQ(out(), "") << c.text;  // no summary of points read
    int stored = 0;
    EXPECT_LT(rtablend_from_memory(name.c_str(), &stored, &points, &axes, &values, nullptr,
                                   TABLE_ORIGIN_FILE),
              0)
        << c.text;
  }

  // A table given in memory without an axis is a list, not a grid either.
  double list[1] = {5};
  rtablend_add("list.tab", 0, nullptr, nullptr, list, nullptr);
  capture.clear();
  int dim = -1, *points = nullptr;
  double *axes = nullptr, *values = nullptr;
  EXPECT_EQ(rtablend_("list.tab", &dim, &points, &axes, &values, nullptr), 0);
  EXPECT_TRUE(points == nullptr && axes == nullptr && values == nullptr);
  EXPECT_EQ(err(), "\nThe table 'list.tab' has no axis: it is no grid of 1 to 8 axes.\n");
}

// ---- XY tables: declared columns and the caller's units ----------------------------

// A unit line for a column the table does not have is ignored, as the unit
// of no column; the units of the columns it has still convert them. Such
// files were refused, and one naming column 2000000000 once sized an array of
// two thousand million units.
TEST_F(TableFilesTest, XYReaderIgnoresAUnitForAColumnItDoesNotHave) {
  char pa[] = "Pa";
  char *toPascal[] = {pa, pa};
  struct Case {
    const char *text;
    V values;  // column order, converted to Pa
  };
  const Case cases[] = {
      {"# Table format: XY\n# axis2000000000_unit = m\n1 2\n", {1, 2}},
      {"# Table format: XY\n# axis3_unit = m\n# axis1_unit = bar\n1 2\n4 5\n",
       {1e5, 4e5, 2, 5}},
  };
  int n = 0;
  for (const Case &c : cases) {
    capture.clear();
    const std::string name = "u" + std::to_string(n++) + ".tab";
    Write(name, c.text);
    int rows = 0, columns = 0;
    double *values = nullptr;
    ASSERT_EQ(rtablexy_(name.c_str(), &rows, &columns, &values, nullptr, toPascal), 1) << err();
    EXPECT_EQ(columns, 2) << c.text;
    EXPECT_EQ(Values(values, rows * columns), c.values) << c.text;
    EXPECT_EQ(err(), "") << c.text;
    FreeAll(values);
    // The cached copy holds one unit per column, none for the missing one.
    TableHeader *h = NewTableHeader();
    ASSERT_GE(rtablexy_from_memory(name.c_str(), &rows, &columns, &values, h, TABLE_ORIGIN_FILE), 0);
    EXPECT_EQ(h->unitCount, 2) << c.text;
    FreeTableHeader(h);
    FreeAll(values);
  }
}

TEST_F(TableFilesTest, XYReaderRefusesColumnsTheCallerDoesNotHave) {
  char pa[] = "Pa";
  char *shortList[] = {pa, nullptr};
  struct Case {
    const char *text;
    char **expected;
    const char *err;  // %s: the file name
  };
  const Case cases[] = {
      // Used to read a unit for column 3 past the caller's list.
      {"1 2 3\n", shortList, "\nFile '%s' has 3 columns whereas 1 expected units are given.\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    capture.clear();
    const std::string name = "x" + std::to_string(n++) + ".tab";
    Write(name, c.text);
    int rows = 0, columns = 0;
    double *values = nullptr;
    EXPECT_EQ(rtablexy_(name.c_str(), &rows, &columns, &values, nullptr, c.expected), 0) << c.text;
    EXPECT_TRUE(rows == -1 && columns == -1 && values == nullptr) << c.text;
    EXPECT_EQ(err(), Named(c.err, name)) << c.text;
  }
  // A list with one unit per column is read as before.
  char *fullList[] = {pa, pa, pa};
  int rows = 0, columns = 0;
  double *values = nullptr;
  EXPECT_EQ(rtablexy_("x0.tab", &rows, &columns, &values, nullptr, fullList), 1);
  EXPECT_EQ(Values(values, 3), V({1, 2, 3}));
  FreeAll(values);
}

// ---- linear models declaring more values than their file holds ---------------------

using ModelReader = int (*)(const char *, int *, int *, int *, double **, double **, double **,
                            double **, double **);

TEST_F(TableFilesTest, LinearModelCountsBeyondTheFileAreRefused) {
  struct Case {
    ModelReader read;
    const char *text;
    const char *err;  // %s: the file name
  };
  const Case cases[] = {
      // 46340 states ask for a matrix A of 16 GiB.
      {qorreadjac_, "46340 1 1\n1 2 3\n",
       "\nFile '%s' declares 46340 states, 1 inputs and 1 outputs: more values than the file "
       "holds.\n"},
      // Matrices beyond what an int counts.
      {qorreadjac_, "46341 46341 1\n1\n",
       "\nFile '%s' declares 46341 states, 46341 inputs and 1 outputs: more values than the "
       "file holds.\n"},
      {qorreadssp_, "STATSP\n46340\n1\n1\n1\n2\n",
       "\nFile '%s' declares 46340 states, 1 inputs and 1 outputs: more values than the file "
       "holds.\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    capture.clear();
    const std::string name = "m" + std::to_string(n++) + ".lin";
    Write(name, c.text);
    int states = -7, inputs = -7, outputs = -7, result = -1;
    double *a = nullptr, *b = nullptr, *cm = nullptr, *d = nullptr, *x0 = nullptr;
    // The reader returns; the run goes on.
    EXPECT_EQ(readertest::ExitStatusOf([&] {
                result = c.read(name.c_str(), &states, &inputs, &outputs, &a, &b, &cm, &d, &x0);
              }),
              0)
        << c.text;
    EXPECT_EQ(result, 0) << c.text;
    EXPECT_TRUE(states == 0 && inputs == 0 && outputs == 0) << c.text;
    EXPECT_TRUE(!a && !b && !cm && !d && !x0) << c.text;
    EXPECT_EQ(err(), Named(c.err, name)) << c.text;
  }
}

}  // namespace
