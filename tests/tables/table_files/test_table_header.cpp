// Table format codes and the reading of table file headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../table_files_fixture.h"

namespace {

using qortest::TableFilesTest;

// A stream holding text, positioned at its start.
FILE *StreamOf(const std::string &text) {
  // Writes the text to an anonymous temporary file and rewinds it, so reads start at the first
  // character; the caller closes it.
  FILE *f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  return f;
}

// Everything from the current position to EOF, to show where a header reader stopped.
std::string Rest(FILE *f) {
  std::string rest;
  for (int c; (c = std::getc(f)) != EOF;) rest.push_back(static_cast<char>(c));
  return rest;
}

TEST(TableFormat, WordsCodesAndDimensions) {
  struct Case {
    const char *word;
    int code;
    int dim;
  };
  // Codes for words, and TableFormatToDim_ of each code. '1Dx' still reads as 1D, while lowercase
  // 't1d' and the empty word give -1, whose dimension is 1.
  const Case cases[] = {
      {"1D", 0, 1},  {"1Dx", 0, 1},   {"2D", 1, 2},   {"8D", 7, 8},           {"T1D", 8, 2},
      {"XY", 9, 2},  {"0D", 10, 0},   {"T3D", 11, 3}, {"MULTILINES", 13, 1}, {"9D", -1, 1},
      {"t1d", -1, 1}, {"", -1, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(TableFormatFromName(c.word), c.code) << c.word;
    // A format code with rows and columns unset and no units.
    TableHeader header{c.code, -1, -1, nullptr, 0};
    EXPECT_EQ(TableFormatToDim_(&header), c.dim) << c.word;
  }
  TableHeader rsm{TABLE_FORMAT_RSM, -1, -1, nullptr, 0};
  EXPECT_EQ(TableFormatToDim_(&rsm), 1);

  char word[QOR_TABLE_FORMAT_NAME_SIZE];
  // TableFormatName returns 1 and writes the word for a known code. For 12, negative codes and 14
  // it returns 0 and writes 'unknown'.
  EXPECT_EQ(TableFormatName(word, 11), 1);
  EXPECT_STREQ(word, "T3D");
  EXPECT_EQ(TableFormatName(word, 13), 1);
  EXPECT_STREQ(word, "MULTILINES");
  for (int code : {12, -1, -2, 14}) {
    EXPECT_EQ(TableFormatName(word, code), 0);
    EXPECT_STREQ(word, "unknown");
  }
  // DimToTableFormat_ maps a dimension d in 1..8 to code d-1 and anything else to -1.
  for (int dim = 1; dim <= 8; ++dim) EXPECT_EQ(DimToTableFormat_(&dim), dim - 1);
  for (int dim : {0, 9, -1}) EXPECT_EQ(DimToTableFormat_(&dim), -1);
}

TEST_F(TableFilesTest, CheckTableFormatAcceptsUndeclaredAndEqualFormats) {
  // A declared format of -1 means none was declared, and it passes. A mismatch returns 0 and names
  // the declared format before the expected one.
  EXPECT_EQ(CheckTableFormat("a.tab", TABLE_FORMAT_1D, -1), 1);
  EXPECT_EQ(CheckTableFormat("a.tab", TABLE_FORMAT_T3D, TABLE_FORMAT_T3D), 1);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(CheckTableFormat("a.tab", TABLE_FORMAT_1D, TABLE_FORMAT_T1D), 0);
  EXPECT_EQ(err(), "\nThe file 'a.tab' seems to be a 'T1D' table whereas '1D' is expected.\n");
}

TEST_F(TableFilesTest, HeaderDeclaresFormatCountsAndUnits) {
  // Blank lines, '\r\n' included, are skipped. units[0] is the table unit and units[i] is axis i.
  // 'axis0_unit' and 'other_unit' change nothing, and index 4 exists but is never set.
  FILE *f = StreamOf(
      "# Table format: 3D\n\n\r\n# 12 rows\n# 4 columns\n# axis3_unit = m\n# table_unit = kg\n"
      "# axis1_unit = bar\n# axis1_unit = Pa\n# other_unit = s\n# axis0_unit = s\n"
      "# axis2_unit=x\n2 3 4\n");
  TableHeader *h = NewTableHeader();
  ASSERT_EQ(ReadTableHeader(f, h), 1);
  EXPECT_EQ(h->format, 2);
  EXPECT_EQ(h->rows, 12);
  EXPECT_EQ(h->columns, 4);
  ASSERT_EQ(h->unitCount, 5);  // dimension + 2
  EXPECT_STREQ(h->units[0], "kg");
  EXPECT_STREQ(h->units[1], "Pa");  // a later unit replaces an earlier one
  EXPECT_EQ(h->units[2], nullptr);  // "axis2_unit=x" is not "key = unit"
  EXPECT_STREQ(h->units[3], "m");
  EXPECT_EQ(h->units[4], nullptr);
  EXPECT_EQ(Rest(f), "2 3 4\n");  // the stream is left at the data
  EXPECT_EQ(err(), "");
  FreeTableHeader(h);
  std::fclose(f);
}

TEST_F(TableFilesTest, HeaderFailures) {
  struct Case {
    const char *text;
    const char *message;
  };
  // A unit line before the format line, or an axis beyond the declared dimension, makes the header
  // fail.
  const Case cases[] = {
      {"# table_unit = kg\n# Table format: 1D\n",
       "\nTrying to extract unit data with undefined table format.\n"},
      {"# Table format: 3D\n# axis4_unit = m\n",
       "\nTrying to set axis 4 unit on table having only 3 axes.\n"},
      {"# Table format: 0D\n# axis1_unit = m\n",
       "\nTrying to set axis 1 unit on table having only 0 axes.\n"},
  };
  for (const Case &c : cases) {
    // Each case starts with an empty error stream, so err() holds only its own message.
    capture.clear();
    FILE *f = StreamOf(c.text);
    TableHeader *h = NewTableHeader();
    EXPECT_EQ(ReadTableHeader(f, h), 0) << c.text;
    EXPECT_EQ(err(), c.message) << c.text;
    FreeTableHeader(h);
    std::fclose(f);
  }
}

TEST_F(TableFilesTest, XYHeaderGrowsOneUnitPerColumnAndIgnoresTheTableUnit) {
  // For XY, axis i goes to units[i-1], the table unit is dropped, and the array grows to the
  // highest axis named: axis 3 gives three entries.
  FILE *f = StreamOf(
      "# Table format: XY\n# axis3_unit = m\n# table_unit = kg\n# axis1_unit = s\n1 2 3\n");
  TableHeader *h = NewTableHeader();
  ASSERT_EQ(ReadTableHeader(f, h), 1);
  EXPECT_EQ(h->format, TABLE_FORMAT_XY);
  ASSERT_EQ(h->unitCount, 3);
  EXPECT_STREQ(h->units[0], "s");
  EXPECT_EQ(h->units[1], nullptr);
  EXPECT_STREQ(h->units[2], "m");
  FreeTableHeader(h);
  std::fclose(f);
}

// Only the first 256 characters of a header line are interpreted.
TEST_F(TableFilesTest, LongHeaderLineKeepsItsFirst256Characters) {
  const std::string pad(240, ' ');
  const std::string early = "# Table format: 2D" + std::string(200, ' ') + "\n";
  // '#' plus 240 spaces plus ' 7 rows' ends at character 248, inside the limit, while ' columns'
  // starts at 289, beyond it. The 300 x's push 'umns' out of the third line. The rest of each long
  // line is still skipped, leaving the stream at '5'.
  const std::string late = "#" + pad + " 7 rows" + std::string(40, 'z') + " columns 9\n";
  FILE *f = StreamOf(early + late + "# 1 col" + std::string(300, 'x') + "umns\n5\n");
  TableHeader *h = NewTableHeader();
  ASSERT_EQ(ReadTableHeader(f, h), 1);
  EXPECT_EQ(h->format, 1);
  EXPECT_EQ(h->rows, 7);        // within the first 256 characters
  EXPECT_EQ(h->columns, -1);    // "columns" only after character 256
  EXPECT_EQ(Rest(f), "5\n");
  FreeTableHeader(h);
  std::fclose(f);
}

TEST_F(TableFilesTest, SkipTableHeaderKeepsOnlyTheFormat) {
  // The unit line comes before the format line, which ReadTableHeader refuses. Skipping only
  // records the format and stops at the first data line.
  FILE *f = StreamOf("# table_unit = kg\n# Table format: T1D\n\n# x\n1 2\n");
  int format = 0;
  SkipTableHeader(f, &format);
  EXPECT_EQ(format, TABLE_FORMAT_T1D);
  EXPECT_EQ(Rest(f), "1 2\n");
  EXPECT_EQ(err(), "");  // skipping does not judge the unit lines
  std::fclose(f);

  // A header without a format line leaves -1 in format, and a null format pointer is accepted.
  f = StreamOf("#\n1\n");
  SkipTableHeader(f, &format);
  EXPECT_EQ(format, -1);
  SkipTableHeader(f, nullptr);  // no header left: nothing read
  EXPECT_EQ(Rest(f), "1\n");
  std::fclose(f);
}

TEST_F(TableFilesTest, ResizeTableHeaderUnitsGrowsAndShrinks) {
  TableHeader *h = NewTableHeader();
  EXPECT_EQ(h->format, -1);
  EXPECT_EQ(h->rows, -1);
  EXPECT_EQ(h->columns, -1);
  // ResizeTableHeaderUnits returns the new count. Growing keeps existing entries and leaves the
  // new ones null; shrinking lowers unitCount.
  EXPECT_EQ(ResizeTableHeaderUnits(h, 3), 3);
  ResetNewString(&h->units[2], "m");
  EXPECT_EQ(ResizeTableHeaderUnits(h, 5), 5);
  EXPECT_STREQ(h->units[2], "m");
  EXPECT_EQ(h->units[4], nullptr);
  EXPECT_EQ(ResizeTableHeaderUnits(h, 1), 1);
  EXPECT_EQ(h->unitCount, 1);
  FreeTableHeader(h);
}

}  // namespace
