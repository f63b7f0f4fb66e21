/*
 * Tests the XY and multi-line file readers through rtablexy_ and rtableml_, each of which reads a
 * file by name and caches the result under that name. Later reads are then served from the cache,
 * even after the file is removed. When the file cannot be opened, the readers use a given table of
 * the same name if one exists. XYRead and LinesRead each make one call in their constructor and
 * free what it handed out in their destructor, so a failed ASSERT inside a block leaks nothing.
 * The ReaderFiles fixture supplies Write, Path and capture; the tests compare capture's out() and
 * err() with the exact printed text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../reader_files_fixture.h"
#include "runtime/qorutils.h"
#include "tables/table_files.h"
#include "tables/table_files/xy_multiline_readers.h"

namespace {

// The result of rtablexy_, released with the object.
struct XYRead {
  // The -9 starting values are ones the reader never produces, so a test can tell which fields the
  // call actually set.
  int result = -9;
  int rows = -9, columns = -9;
  double *values = nullptr;

  // The read happens in the constructor. Separators and expected units are passed through as
  // given, and null is left to the reader's own default.
  XYRead(const std::string &name, const char *separators = nullptr,
         char **expectedUnits = nullptr) {
    result = rtablexy_(name.c_str(), &rows, &columns, &values, separators, expectedUnits);
  }
  ~XYRead() { std::free(values); }
  std::vector<double> Values() const {
    // Returns the rows*columns cells in the reader's column-major order, or an empty vector when
    // nothing was handed out.
    return values ? std::vector<double>(values, values + rows * columns) : std::vector<double>{};
  }
  // Column-major: with 3 rows, At(2, 3) reads values[2 + 3*3] = values[11].
  double At(int r, int c) const { return values[r + c * rows]; }
  // A failed read sets all four fields together: result 0, both sizes -1 and a null array. A test
  // therefore checks all of them, not the result alone.
  bool Failed() const { return result == 0 && rows == -1 && columns == -1 && values == nullptr; }
};

// The lines rtableml_ hands out, released with the object.
struct LinesRead {
  int count = -9;
  char **lines = nullptr;

  // skip is passed by address; 1 drops the lines that start with "#" and 0 keeps them.
  LinesRead(const std::string &name, int skip) { lines = rtableml_(name.c_str(), &count, &skip); }
  ~LinesRead() {
    // Each line and then the array are freed. The null check covers failed reads, where count is
    // -1 or 0 and nothing was allocated.
    for (int i = 0; lines && i < count; ++i) std::free(lines[i]);
    std::free(lines);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int i = 0; lines && i < count; ++i) texts.emplace_back(lines[i]);
    return texts;
  }
};

class XYReader : public readertest::ReaderFiles {};

TEST_F(XYReader, RowsOfDifferentLengthsInColumnOrder) {
  // The longest row, "6 7 8 9", sets 4 columns, and the two shorter rows are padded.
  const std::string path = Write("rows.xy", "1 2 3\n4 5\n6 7 8 9\n");
  {
    XYRead t(path);
    ASSERT_EQ(t.result, 1);
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t.columns, 4);
    // Row r, column c at r + 3c; cells beyond a row's own numbers are 0.
    EXPECT_EQ(t.Values(), (std::vector<double>{1, 4, 6, 2, 5, 7, 3, 0, 8, 0, 0, 9}));
    // Index 2 + 3*3 = 11, the last cell, holds the 9 that ends the third row.
    EXPECT_EQ(t.At(2, 3), 9.0);
  }
  // The summary counts the padded cells too: 3 rows × 4 columns = 12 points.
  EXPECT_EQ(capture.out(), "\nNumber of points read from file " + path +
                               " :\n12 points on 3 rows and 4 columns.\n");
  EXPECT_EQ(capture.err(), "");

  // The second read of the name is served from the cache: no file, no summary.
  std::filesystem::remove(path);
  capture.clear();
  // The full path is the cache key, so the same string finds the cached copy after the file is
  // gone.
  XYRead again(path);
  EXPECT_EQ(again.result, 1);
  EXPECT_EQ(again.Values(), (std::vector<double>{1, 4, 6, 2, 5, 7, 3, 0, 8, 0, 0, 9}));
  EXPECT_EQ(capture.out(), "");
}

TEST_F(XYReader, RowEndsAtTheFirstFieldThatIsNoNumber) {
  struct Case {
    const char *line;
    const char *separators;
    std::vector<double> row;  // empty: the line is no row
  } cases[] = {
      {"1;2;3", ";", {1, 2, 3}},
      {"1;2;3", nullptr, {1}},              // ";" is no separator: "1;2;3" reads as 1
      {"1, 2,3 ;4", ",;", {1, 2, 3, 4}},
      {"1, 2, 3", nullptr, {1, 2, 3}},      // each field begins with its number
      {"1 2 abc 4", nullptr, {1, 2}},
      {"1 2 nan 4", nullptr, {1, 2}},
      {"1 2 -inf 4", nullptr, {1, 2}},
      {"1 0x10 4", nullptr, {1}},           // hexadecimal is no number in a table file
      {"\t-1.5e3\t\t+.25  7. ", nullptr, {-1500, 0.25, 7}},
      {"   abc 1 2", nullptr, {}},
      {"\t \t", nullptr, {}},
  };
  // n numbers the scratch files r0, r1, …, so no case reads another case's file or cache entry.
  int n = 0;
  for (const Case &c : cases) {
    // A "5" row follows every case line, which shows that reading goes on past the line under
    // test.
    const std::string path = Write("r" + std::to_string(n++), std::string(c.line) + "\n5\n");
    XYRead t(path, c.separators);
    ASSERT_EQ(t.result, 1) << c.line;
    // A line whose first field is no number gives no row. Then only "5" remains, making 1 row and
    // 1 column. Otherwise the case row sets the width and the "5" row is padded to it.
    const int rows = c.row.empty() ? 1 : 2;
    const int columns = c.row.empty() ? 1 : static_cast<int>(c.row.size());
    ASSERT_EQ(t.rows, rows) << c.line;
    ASSERT_EQ(t.columns, columns) << c.line;
    for (int col = 0; col < static_cast<int>(c.row.size()); ++col)
      EXPECT_EQ(t.At(0, col), c.row[col]) << c.line << " column " << col;
    // The "5" row is the last row in both shapes, so column 0 of that row must hold 5.
    EXPECT_EQ(t.At(rows - 1, 0), 5.0) << c.line;
  }
  EXPECT_EQ(capture.err(), "");
}

TEST_F(XYReader, HeaderAndLineEnds) {
  // Carriage returns end lines as line feeds do; blank lines are no rows.
  const std::string path =
      Write("h.xy", "# Table format: XY\n# 2 columns\n\n1 2\r3 4\r\n\n  \n5 6\n");
  // "1 2\r3 4\r\n" gives two rows, the blank and all-space lines give none, and the two "#" lines
  // are header. That leaves 3 rows stored column by column as {1, 3, 5} then {2, 4, 6}.
  XYRead t(path);
  ASSERT_EQ(t.result, 1);
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.Values(), (std::vector<double>{1, 3, 5, 2, 4, 6}));
}

TEST_F(XYReader, CachedCopyHasOneUnitPerColumn) {
  // axis2_unit labels the second of the three columns; the first and third columns stay without a
  // unit.
  const std::string path = Write("u.xy", "# Table format: XY\n# axis2_unit = bar\n1 2 3\n");
  XYRead t(path);
  ASSERT_EQ(t.result, 1);
  TableHeader *header = NewTableHeader();
  int rows = 0, columns = 0;
  double *values = nullptr;
  // The reader stored the file with file origin, so a TABLE_ORIGIN_FILE lookup under the path
  // finds it. It returns the 3 cell values and fills the header.
  EXPECT_EQ(rtablexy_from_memory(path.c_str(), &rows, &columns, &values, header,
                                 TABLE_ORIGIN_FILE),
            3);
  ASSERT_EQ(header->unitCount, 3);
  EXPECT_EQ(header->units[0], nullptr);
  EXPECT_STREQ(header->units[1], "bar");
  EXPECT_EQ(header->units[2], nullptr);
  std::free(values);
  FreeTableHeader(header);
}

// Units from the units file's definitions: bar = 1e5 Pa, degC = K - 273.15.
TEST_F(XYReader, ColumnsConvertedToExpectedUnitsAfterCaching) {
  // The units file is written into the scratch directory. The working directory is moved there and
  // QOR is unset before the read, so the conversions come from the definitions above.
  Write("QOR.units", "#Pressure\nPa\nbar -> Pa *1e5\n#Temperature\nK\ndegC -> K +273.15\n");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(Path(""));
  unsetenv("QOR");
  const std::string path =
      Write("c.xy", "# Table format: XY\n# axis1_unit = bar\n# axis2_unit = degC\n1 20\n2 30\n");
  char pa[] = "Pa", kelvin[] = "K";
  char *expected[] = {pa, kelvin};
  {
    XYRead t(path, nullptr, expected);
    ASSERT_EQ(t.result, 1);
    // Column 0 goes from bar to Pa: 1 × 1e5 = 1e5 and 2 × 1e5 = 2e5. Column 1 goes from degC to K:
    // 20 + 273.15 = 293.15.
    EXPECT_EQ(t.At(0, 0), 1e5);
    EXPECT_EQ(t.At(1, 0), 2e5);
    EXPECT_DOUBLE_EQ(t.At(0, 1), 293.15);
    EXPECT_DOUBLE_EQ(t.At(1, 1), 303.15);
  }
  EXPECT_NE(capture.out().find("\nConverted column 1 values from 'bar' to 'Pa'\n"),
            std::string::npos);
  EXPECT_NE(capture.out().find("\nConverted column 2 values from 'degC' to 'K'\n"),
            std::string::npos);
  // The cache holds the file's own values: a read without expected units
  // gets them unconverted.
  XYRead raw(path);
  // The unconverted cells in column-major order: column 1 is {1, 2} and column 2 is {20, 30}.
  EXPECT_EQ(raw.Values(), (std::vector<double>{1, 2, 20, 30}));
  std::filesystem::current_path(previous);
}

TEST_F(XYReader, FailuresLeaveNothing) {
  struct Case {
    std::string content;
    std::string err;  // with %s for the path
  } cases[] = {
      {"# Table format: 1D\n1 2\n",
       "\nThe file '%s' seems to be a '1D' table whereas 'XY' is expected.\n"},
      {"# axis1_unit = bar\n# Table format: XY\n1 2\n",
       "\nTrying to extract unit data with undefined table format.\n"
       "\nCheck header of file '%s'.\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    capture.clear();
    const std::string path = Write("f" + std::to_string(n++), c.content);
    XYRead t(path);
    EXPECT_TRUE(t.Failed()) << c.content;
    std::string expected = c.err;
    // Replaces every "%s" with the path. The loop searches again after each replacement.
    for (size_t at; (at = expected.find("%s")) != std::string::npos;) expected.replace(at, 2, path);
    EXPECT_EQ(capture.err(), expected) << c.content;
    EXPECT_EQ(capture.out(), "") << c.content;
  }
  // A failed read caches nothing.
  EXPECT_EQ(rtablexy_exist(Path("f0").c_str()), 0);
}

TEST_F(XYReader, MissingFileFallsBackOnAGivenTable) {
  const std::string missing = Path("missing.xy");
  XYRead none(missing);
  EXPECT_TRUE(none.Failed());
  // Unlike most messages here, this one has no leading or trailing newline.
  EXPECT_EQ(capture.err(), "Impossible to open file '" + missing + "'.");

  double given[] = {1, 2, 3, 4, 5, 6};  // 3 rows, 2 columns
  // Registers a given 3 × 2 table under the missing file's path, so the next read finds it instead
  // of failing.
  rtablexy_add(missing.c_str(), 3, 2, given, nullptr);
  capture.clear();
  XYRead t(missing);
  EXPECT_EQ(t.result, 1);
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.columns, 2);
  // The given table comes back with its cells in the order they were passed.
  EXPECT_EQ(t.Values(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(capture.err(), "");
}

TEST_F(XYReader, FileWithoutRowsGivesAnEmptyTable) {
  // Neither line yields a row: the first is header and the second starts with no number. The read
  // still succeeds with a 0 × 0 table.
  const std::string path = Write("empty.xy", "# Table format: XY\nno numbers here\n");
  XYRead t(path);
  EXPECT_EQ(t.result, 1);
  EXPECT_EQ(t.rows, 0);
  EXPECT_EQ(t.columns, 0);
  EXPECT_EQ(capture.out(), "\nNumber of points read from file " + path +
                               " :\n0 points on 0 rows and 0 columns.\n");
}

TEST_F(XYReader, LongRowIsReadWhole) {
  // A row of 2000 numbers: far longer than any fixed line buffer.
  std::string row;
  // 2000 numbers, each followed by three spaces, make a single row of 2000 columns.
  for (int i = 0; i < 2000; ++i) row += std::to_string(i) + "   ";
  XYRead t(Write("long.xy", row + "\n"));
  ASSERT_EQ(t.result, 1);
  EXPECT_EQ(t.rows, 1);
  ASSERT_EQ(t.columns, 2000);
  // With one row, column 1999 sits at index 0 + 1999 × 1.
  EXPECT_EQ(t.At(0, 1999), 1999.0);
}

// ------------------------------------------------------------------ multi-line

class MultiLineReader : public readertest::ReaderFiles {};

TEST_F(MultiLineReader, NonEmptyLinesWithOrWithoutComments) {
  // With skip 1 the header is dropped, and so are the blank lines. Leading spaces are stripped
  // from "   a", the trailing space of "b " is kept, and the "\r\n" ending is removed.
  const std::string path = Write("ml.txt", "# Table format: MULTILINES\n\n   a\n\nb \r\n");
  {
    LinesRead skipped(path, 1);
    EXPECT_EQ(skipped.count, 2);
    EXPECT_EQ(skipped.Texts(), (std::vector<std::string>{"a", "b "}));
  }
  // The cached copy keeps the "#" line for a read that wants it.
  std::filesystem::remove(path);
  // This read is served from the cache after the file is removed. With skip 0 it also gets the
  // header line, so 3 lines.
  LinesRead all(path, 0);
  EXPECT_EQ(all.count, 3);
  EXPECT_EQ(all.Texts(),
            (std::vector<std::string>{"# Table format: MULTILINES", "a", "b "}));
  EXPECT_EQ(capture.err(), "");
}

TEST_F(MultiLineReader, LongLineIsOneEntry) {
  const std::string longLine(5000, 'x');
  // A 5000-character line must come back as one entry, followed by "short".
  LinesRead t(Write("long.txt", longLine + "\nshort\n"), 0);
  EXPECT_EQ(t.Texts(), (std::vector<std::string>{longLine, "short"}));
}

TEST_F(MultiLineReader, MissingOrEmptyFile) {
  const std::string missing = Path("none.txt");
  {
    // A missing file with no given table gives a null list and count -1. The empty-file cases
    // below give 0 instead.
    LinesRead t(missing, 0);
    EXPECT_EQ(t.lines, nullptr);
    EXPECT_EQ(t.count, -1);
    EXPECT_EQ(capture.err(), "Impossible to open file '" + missing + "'.");
  }
  // An empty file, blank lines only, and comments only under skip 1 all leave no lines. Each gets
  // count 0, a null list and the "is empty" message.
  const char *emptyContents[] = {"", "\n  \n", "# only\n#comments\n"};
  int n = 0;
  for (const char *content : emptyContents) {
    capture.clear();
    const std::string path = Write("e" + std::to_string(n++), content);
    LinesRead t(path, 1);
    EXPECT_EQ(t.lines, nullptr) << content;
    EXPECT_EQ(t.count, 0) << content;
    EXPECT_EQ(capture.err(), "The file '" + path + "' is empty.") << content;
  }
}

TEST_F(MultiLineReader, MissingFileFallsBackOnAGivenTable) {
  const std::string missing = Path("given.txt");
  char first[] = "# comment", second[] = "value";
  char *given[] = {first, second};
  // The given table replaces the missing file, and skip 1 still drops its "#" line.
  rtable_multi_line_add(missing.c_str(), given, 2);
  LinesRead t(missing, 1);
  EXPECT_EQ(t.Texts(), std::vector<std::string>{"value"});
  EXPECT_EQ(capture.err(), "");
}

}  // namespace
