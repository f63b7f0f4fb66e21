// The legacy global-parameter files: line formats, sections, evaluation order,
// Latin-1 texts, the documented field limits, the writers' exact bytes and the
// pair round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expressions/gp/qorgp_private.h"
#include "qorgp_test_support.h"
#include "../../support/capture.h"

namespace {

using qorgptest::Field;
using qorgptest::OwnedList;
using qorgptest::ScratchDir;
using qorgptest::TakeNames;
using qorgptest::Text;
using qorgptest::WriteFile;

// The k line has five words where an integer line needs six, so it is refused. It still counts as
// a parameter line, which puts p at order 3 and f at order 4. Underscores in titles are read back
// as blanks.
const char kExampleFile[] =
    "# integer parameters\n"
    "n Count 3 0 10 3\n"
    "k Broken 1 0 5\n"
    "# real parameters\n"
    "p Inlet_pressure 2*n 0 1e6 1 bar Param_Id=7\n"
    "# text parameters\n"
    "f Table_file data/t.txt none Data_Path=sub/f\n";

// QORGP_IO_ReadGPs builds the file name from the base "m" and the empty suffix as m_.gp in the
// given directory. The evaluation order is the position among parameter lines only: header and
// comment lines do not count, so the order runs n=1, k=2 (refused), p=3, f=4.
TEST(QorgpLegacy, ReadsTheThreeSectionsWithTheirOrders) {
  ScratchDir dir;
  WriteFile(dir / "m_.gp", kExampleFile);
  qortest::CaptureMessages capture;
  OwnedList list;
  // A refused line does not fail the read: the call still returns 0 and keeps the other three
  // records.
  ASSERT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), "", list.get()), 0);
  ASSERT_EQ(list.Names(), (std::vector<std::string>{"n", "p", "f"}));
  EXPECT_EQ(capture.err(), "");  // the five-word line is refused silently

  const QORGP_GP *n = list[0];
  EXPECT_EQ(n->type, QORGP_TYPE_INT);
  EXPECT_STREQ(n->title, "Count");
  EXPECT_STREQ(n->value, "3");
  EXPECT_STREQ(n->minValue, "0");
  EXPECT_STREQ(n->maxValue, "10");
  EXPECT_STREQ(n->defaultValue, "3");
  // Only reals carry a unit, so an integer line has no word to fill it and it stays NULL.
  EXPECT_EQ(n->unit, nullptr);
  EXPECT_EQ(n->evalOrder, 1);

  const QORGP_GP *p = list[1];
  EXPECT_EQ(p->type, QORGP_TYPE_REAL);
  EXPECT_STREQ(p->title, "Inlet pressure");
  EXPECT_STREQ(p->value, "2*n");
  EXPECT_STREQ(p->unit, "bar");
  EXPECT_STREQ(p->circuitScopeId, "7");
  // Param_Id= fills circuitScopeId and Data_Path= fills dataPath; a key that is absent leaves its
  // field NULL.
  EXPECT_EQ(p->dataPath, nullptr);
  EXPECT_EQ(p->evalOrder, 3);  // the refused line k still counts

  const QORGP_GP *f = list[2];
  EXPECT_EQ(f->type, QORGP_TYPE_TEXT);
  EXPECT_STREQ(f->title, "Table file");
  EXPECT_STREQ(f->value, "data/t.txt");
  EXPECT_STREQ(f->defaultValue, "none");
  EXPECT_STREQ(f->dataPath, "sub/f");
  EXPECT_EQ(f->circuitScopeId, nullptr);
  // Text records have no bounds, so minValue stays NULL even though the line has four words before
  // its keys.
  EXPECT_EQ(f->minValue, nullptr);
  EXPECT_EQ(f->evalOrder, 4);
}

// Integer lines take up to two keyed words after their six fixed words. Param_Id must come before
// Data_Path, and both must follow directly. Any other word in between ends the keyed part.
TEST(QorgpLegacy, KeyedWords) {
  struct Case {
    const char *line;
    const char *scopeId;
    const char *dataPath;
  };
  const std::vector<Case> cases = {
      {"a T 1 0 5 1 Param_Id=3 Data_Path=x/a", "3", "x/a"},
      {"a T 1 0 5 1 Data_Path=x/a", nullptr, "x/a"},
      {"a T 1 0 5 1 Param_Id=3 ", "3", nullptr},
      {"a T 1 0 5 1  ", nullptr, nullptr},  // as the writer writes it
      {"a T 1 0 5 1 Data_Path=x Param_Id=3", nullptr, "x"},  // the order is fixed
      {"a T 1 0 5 1 comment Param_Id=3", nullptr, nullptr},  // after other words: ignored
      {"a\tT 1 0 5 1\tParam_Id=3\r", "3", nullptr},          // any white space separates
  };
  // The reader adds one to the line counter and stores the new count as evalOrder, so a counter
  // that starts at 10 gives 11 for both.
  for (const Case &c : cases) {
    QORGP_GP *gp = QORGPPrivate_GP_Create();
    QORGPPrivate_GP_AllocateMembers(gp);
    int lineNumber = 10;
    ASSERT_EQ(QORGPPrivate_IO_ReadIntGPFromLegacyLine(c.line, gp, &lineNumber), 0) << c.line;
    EXPECT_EQ(lineNumber, 11);
    EXPECT_EQ(gp->evalOrder, 11);
    EXPECT_EQ(Text(gp->circuitScopeId), Text(c.scopeId)) << c.line;
    EXPECT_EQ(Text(gp->dataPath), Text(c.dataPath)) << c.line;
    QORGP_GP_Destroy(&gp);
  }
}

TEST(QorgpLegacy, LineReadersNeedTheirSectionsWordCount) {
  struct Case {
    int (*reader)(const char *, QORGP_GP *, int *);
    const char *line;
    int expected;
  };
  const std::vector<Case> cases = {
      {QORGPPrivate_IO_ReadIntGPFromLegacyLine, "n C 1 0 5 1", 0},
      {QORGPPrivate_IO_ReadIntGPFromLegacyLine, "n C 1 0 5", -1},
      {QORGPPrivate_IO_ReadRealGPFromLegacyLine, "p P 1 0 5 1 bar", 0},
      {QORGPPrivate_IO_ReadRealGPFromLegacyLine, "p P 1 0 5 1", -1},
      {QORGPPrivate_IO_ReadTextGPFromLegacyLine, "t T v d", 0},
      {QORGPPrivate_IO_ReadTextGPFromLegacyLine, "t T v", -1},
      {QORGPPrivate_IO_ReadTextGPFromLegacyLine, "", -1},
  };
  for (const Case &c : cases) {
    QORGP_GP *gp = QORGPPrivate_GP_Create();
    QORGPPrivate_GP_AllocateMembers(gp);
    int lineNumber = 0;
    EXPECT_EQ(c.reader(c.line, gp, &lineNumber), c.expected) << c.line;
    // The counter advances even for a refused line, which keeps the orders of later lines true to
    // their position in the file.
    EXPECT_EQ(lineNumber, 1) << c.line;  // counted in every case
    QORGP_GP_Destroy(&gp);
  }
  int lineNumber = 0;
  // Even a null line with a null record is counted before it is refused.
  EXPECT_EQ(QORGPPrivate_IO_ReadTextGPFromLegacyLine(nullptr, nullptr, &lineNumber), -1);
  EXPECT_EQ(lineNumber, 1);
}

TEST(QorgpLegacy, HeadersAreFoundAnywhereInALineButOnlyTheFirstLineOpens) {
  ScratchDir dir;
  WriteFile(dir / "f",
            "the integer parameters come first\n"
            "integer parameters again Count 1 0 5 1\n"  // no header: a six-word integer line
            "\n"                                         // an empty line is a refused parameter line
            "==== text parameters ====\n"
            "t Title v d\n");
  OwnedList list;
  ASSERT_EQ(QORGPPrivate_IO_ReadGPsFromLegacyFile((dir / "f").c_str(), list.get()), 0);
  ASSERT_EQ(list.Names(), (std::vector<std::string>{"integer", "t"}));
  EXPECT_EQ(list[0]->type, QORGP_TYPE_INT);
  EXPECT_STREQ(list[0]->title, "parameters");
  EXPECT_EQ(list[1]->type, QORGP_TYPE_TEXT);
  EXPECT_EQ(list[1]->evalOrder, 3);
}

// A file must open with the integer header. One that starts with the real header, an empty file
// and a missing file all return -1 and add nothing to the list.
TEST(QorgpLegacy, UnrecognisedEmptyOrMissingFileGivesNothing) {
  ScratchDir dir;
  WriteFile(dir / "real_first", "# real parameters\np P 1 0 5 1 bar\n");
  WriteFile(dir / "empty", "");
  for (const char *name : {"real_first", "empty", "missing"}) {
    OwnedList list;
    EXPECT_EQ(QORGPPrivate_IO_ReadGPsFromLegacyFile((dir / name).c_str(), list.get()), -1) << name;
    EXPECT_EQ(list.size(), 0u) << name;
  }
}

// The integer section is left empty so that the only record is the real one. Its name, title and
// unit are converted from Latin-1 bytes to UTF-8: each byte above ASCII grows into two bytes.
TEST(QorgpLegacy, Latin1TextsArriveAsUtf8) {
  ScratchDir dir;
  WriteFile(dir / "m_.gp",
            "# integer parameters\n# real parameters\n"
            "t\xE9 D\xE9" "bit_d'eau 1 0 5 1 m\xB3/h\n");
  OwnedList list;
  ASSERT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), "", list.get()), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0]->name, "t\xC3\xA9");
  EXPECT_STREQ(list[0]->title, "D\xC3\xA9" "bit d'eau");
  EXPECT_STREQ(list[0]->unit, "m\xC2\xB3/h");
}

// Each over-limit case is tried in its own file. The name (701), unit (63) and minimum (1024)
// limits apply to single words, and the 2047 limit applies to the whole line. The "minimum of
// 1025" line has no header of its own, so it is read as a six-word integer line. In the last case,
// the " 1 bb" ending makes the line one character longer than the 2047 noted beside title2048.
TEST(QorgpLegacy, WordsAndLinesBeyondTheirLimitsAreRefusedWithAMessage) {
  struct Case {
    const char *what;
    std::string line;
    std::string message;
  };
  const std::string name702(702, 'n');
  const std::string unit64(64, 'u');
  const std::string min1025(1025, '1');
  const std::string title2048(2041, 't');  // "a " + title + " 1 b" is 2047 characters
  const std::vector<Case> cases = {
      {"name of 702", "# real parameters\n" + name702 + " T 1 0 5 1 bar\n", "its name is longer than 701"},
      {"unit of 64", "# real parameters\np T 1 0 5 1 " + unit64 + "\n", "its unit is longer than 63"},
      {"minimum of 1025", "p T 1 " + min1025 + " 5 1\n", "its minimum is longer than 1024"},
      {"line of 2048", "# text parameters\na " + title2048 + " 1 bb\n", "longer than 2047 characters"},
  };
  for (const Case &c : cases) {
    ScratchDir dir;
    WriteFile(dir / "m_.gp", "# integer parameters\n" + c.line + "# text parameters\nnext T v d\n");
    qortest::CaptureMessages capture;
    OwnedList list;
    ASSERT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), "", list.get()), 0) << c.what;
    // The refused line counts: the next parameter is line 2.
    ASSERT_EQ(list.Names(), (std::vector<std::string>{"next"})) << c.what;
    EXPECT_EQ(list[0]->evalOrder, 2) << c.what;
    const std::string expectedStart = "Global parameter file '" + (dir / "m_.gp") + "': parameter line 1 ";
    // rfind with position 0 returning 0 means the message starts with the file name and parameter
    // line number.
    EXPECT_EQ(capture.err().rfind(expectedStart, 0), 0u) << capture.err();
    EXPECT_NE(capture.err().find(c.message), std::string::npos) << capture.err();
    // A single newline means that exactly one message line was written for the refused line.
    EXPECT_EQ(std::count(capture.err().begin(), capture.err().end(), '\n'), 1) << c.what;
  }
}

// Each field is exactly at its limit here: 2 + 2041 + 4 characters make a text line of 2047.
TEST(QorgpLegacy, WordsAtTheirLimitsAreAccepted) {
  ScratchDir dir;
  const std::string name701(701, 'n');
  const std::string unit63(63, 'u');
  const std::string max1024(1024, '9');
  const std::string title(2047 - 2 - 4, 't');  // "a " + title + " 1 b": exactly 2047
  WriteFile(dir / "m_.gp", "# integer parameters\n# real parameters\n" + name701 + " T 1 0 " +
                               max1024 + " 1 " + unit63 + "\n# text parameters\na " + title +
                               " 1 b\n");
  qortest::CaptureMessages capture;
  OwnedList list;
  ASSERT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), "", list.get()), 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::string(list[0]->name), name701);
  EXPECT_EQ(std::string(list[0]->maxValue), max1024);
  EXPECT_EQ(std::string(list[0]->unit), unit63);
  EXPECT_EQ(std::string(list[1]->title), title);
  EXPECT_EQ(capture.err(), "");
}

// The writer sorts records into sections by type while keeping list order inside a section, so p
// comes before q among the reals. Blanks are removed from values ("2 * n" becomes "2*n") and
// turned into underscores in titles. UTF-8 texts go back to Latin-1 bytes. Each line ends with a
// Param_Id slot and a Data_Path slot separated by a blank, and an empty slot writes nothing. That
// is why "n" ends in two blanks and "f", whose scope id is "", has two blanks before Data_Path.
TEST(QorgpLegacy, WritersProduceTheExactLines) {
  ScratchDir dir;
  OwnedList list;
  list.Add(QORGP_GP_CreateReal("p", "Inlet pressure", "2 * n", "bar", "0", "1e6", "1", "7", nullptr));
  list.Add(QORGP_GP_CreateInt("n", "Count", "3", "0", "10", "3", nullptr, nullptr));
  list.Add(QORGP_GP_CreateText("f", "Table file", "t.txt", "none", "", "sub/f"));
  list.Add(QORGP_GP_CreateInt("m", "Mode", "1", "0", "1", "0", "2", "sub/m"));
  list.Add(QORGP_GP_CreateReal("q", "Caf\xC3\xA9 flow", "1", "m\xC2\xB3/h", "0", "1", "1", nullptr, nullptr));
  ASSERT_EQ(QORGPPrivate_IO_WriteGPsToLegacyFile((dir / "out").c_str(), list.get()), 0);
  EXPECT_EQ(qorgptest::ReadFile(dir / "out"),
            "# integer parameters\n"
            "n Count 3 0 10 3  \n"
            "m Mode 1 0 1 0 Param_Id=2 Data_Path=sub/m\n"
            "# real parameters\n"
            "p Inlet_pressure 2*n 0 1e6 1 bar Param_Id=7 \n"
            "q Caf\xE9_flow 1 0 1 1 m\xB3/h  \n"
            "# text parameters\n"
            "f Table_file t.txt none  Data_Path=sub/f\n");
  // The writer works on copies: the records keep their UTF-8 texts and orders.
  EXPECT_STREQ(list[4]->title, "Caf\xC3\xA9 flow");
}

// Every record is checked before the file is opened, so one unwritable record returns -1 and
// leaves the old contents in place. The checks cover a missing type, a missing unit, maximum,
// default or value, an empty title, a value that would be empty once its blanks are removed, and
// white space in names, titles or data paths.
TEST(QorgpLegacy, WriterRefusesRecordsTheFormatCannotHoldBeforeTouchingTheFile) {
  struct Case {
    const char *what;
    QORGP_GP *gp;
  };
  const std::vector<Case> cases = {
      {"no type", QORGPPrivate_GP_Create()},
      {"real without unit", QORGP_GP_CreateReal("p", "P", "1", nullptr, "0", "1", "1", nullptr, nullptr)},
      {"integer without maximum", QORGP_GP_CreateInt("n", "N", "1", "0", nullptr, "1", nullptr, nullptr)},
      {"text without default", QORGP_GP_CreateText("t", "T", "v", nullptr, nullptr, nullptr)},
      {"text without value", QORGP_GP_CreateText("t", "T", nullptr, "d", nullptr, nullptr)},
      {"empty title", QORGP_GP_CreateText("t", "", "v", "d", nullptr, nullptr)},
      {"value of blanks only", QORGP_GP_CreateText("t", "T", "   ", "d", nullptr, nullptr)},
      {"name with a blank", QORGP_GP_CreateText("t u", "T", "v", "d", nullptr, nullptr)},
      {"title with a line break", QORGP_GP_CreateText("t", "T\nx", "v", "d", nullptr, nullptr)},
      {"data path with a tab", QORGP_GP_CreateText("t", "T", "v", "d", nullptr, "a\tb")},
  };
  for (const Case &c : cases) {
    ScratchDir dir;
    WriteFile(dir / "out", "previous contents\n");
    OwnedList list;
    // A valid record is placed first, so the file would change if the writer began writing before
    // it had checked every record.
    list.Add(QORGP_GP_CreateText("good", "T", "v", "d", nullptr, nullptr));
    list.Add(c.gp);
    EXPECT_EQ(QORGPPrivate_IO_WriteGPsToLegacyFile((dir / "out").c_str(), list.get()), -1) << c.what;
    EXPECT_EQ(qorgptest::ReadFile(dir / "out"), "previous contents\n") << c.what;
  }
}

// The line writers take the address of the FILE pointer. They refuse a record of another section's
// type, and they refuse a null file.
TEST(QorgpLegacy, LineWritersCheckTheirSectionsType) {
  ScratchDir dir;
  FILE *file = std::fopen((dir / "out").c_str(), "w");
  ASSERT_NE(file, nullptr);
  QORGP_GP *text = QORGP_GP_CreateText("t", "T", "v", "d", nullptr, nullptr);
  EXPECT_EQ(QORGPPrivate_IO_WriteIntGPToLegacyFile(&file, text), -1);
  EXPECT_EQ(QORGPPrivate_IO_WriteTextGPToLegacyFile(&file, text), 0);
  FILE *none = nullptr;
  EXPECT_EQ(QORGPPrivate_IO_WriteTextGPToLegacyFile(&none, text), -1);
  std::fclose(file);
  // The two trailing blanks are the empty Param_Id and Data_Path slots.
  EXPECT_EQ(qorgptest::ReadFile(dir / "out"), "t T v d  \n");
  QORGP_GP_Destroy(&text);
}

// The pair writer splits records by QORGP_GP_IsLocalToSC. n and g are not local (g's data path
// equals its name and its scope id is "0"), so they go to m_.gp with the suffix. p (scope id 7)
// and f (data path sub/f) are local and go to the second file. Reading the pair returns the first
// file's records, then the second's.
TEST(QorgpLegacy, PairRoundTripSplitsByScopeAndRenumbersPerFile) {
  ScratchDir dir;
  {
    OwnedList out;
    out.Add(QORGP_GP_CreateReal("p", "Inlet pressure", "2*n", "bar", "0", "1e6", "1", "7", nullptr));
    out.Add(QORGP_GP_CreateInt("n", "Count", "3", "0", "10", "3", nullptr, nullptr));
    out.Add(QORGP_GP_CreateText("f", "Table file", "t.txt", "none", nullptr, "sub/f"));
    out.Add(QORGP_GP_CreateText("g", "Other", "g.txt", "none", "0", "g"));
    ASSERT_EQ(QORGPPrivate_IO_WriteGPsToLegacyFiles("m", dir.path().c_str(), ".b", out.get()), 0);
  }
  EXPECT_EQ(qorgptest::ReadFile(dir / "m_.gp.b"),
            "# integer parameters\nn Count 3 0 10 3  \n# real parameters\n"
            "# text parameters\ng Other g.txt none Param_Id=0 Data_Path=g\n");
  OwnedList in;
  ASSERT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), ".b", in.get()), 0);
  // Sections are written integers first, so n precedes g, and the first file is read before the
  // second.
  ASSERT_EQ(in.Names(), (std::vector<std::string>{"n", "g", "p", "f"}));
  // Orders count parameter lines per file.
  EXPECT_EQ(in[0]->evalOrder, 1);
  EXPECT_EQ(in[1]->evalOrder, 2);
  EXPECT_EQ(in[2]->evalOrder, 1);
  EXPECT_EQ(in[3]->evalOrder, 2);
  EXPECT_STREQ(in[2]->title, "Inlet pressure");
  EXPECT_STREQ(in[2]->circuitScopeId, "7");
  // p never had a data path, and the round trip keeps it NULL.
  EXPECT_EQ(in[2]->dataPath, nullptr);
  EXPECT_STREQ(in[3]->dataPath, "sub/f");
}

// The second file is rewritten even when no record is local. Its old line is replaced by the three
// headers alone.
TEST(QorgpLegacy, EmptyScopeGroupStillWritesTheSecondFile) {
  ScratchDir dir;
  WriteFile(dir / "m_.gp2", "# integer parameters\nold O 1 0 1 1 Param_Id=3\n");
  OwnedList out;
  out.Add(QORGP_GP_CreateInt("n", "Count", "3", "0", "10", "3", nullptr, nullptr));
  ASSERT_EQ(QORGPPrivate_IO_WriteGPsToLegacyFiles("m", dir.path().c_str(), "", out.get()), 0);
  EXPECT_EQ(qorgptest::ReadFile(dir / "m_.gp2"),
            "# integer parameters\n# real parameters\n# text parameters\n");
}

// The name reader lists the name of every parameter line, whether or not the line would be read as
// a parameter. The five-word k line appears, and so does the empty line of m_.gp2, as "". Names
// from m_.gp come before those of m_.gp2, and Latin-1 names come back as UTF-8.
TEST(QorgpLegacy, NameReaderCountsEveryParameterLine) {
  ScratchDir dir;
  WriteFile(dir / "m_.gp", kExampleFile);
  WriteFile(dir / "m_.gp2", "# integer parameters\n\nz\xE9ta Z 1 0 1 1 Param_Id=2\n");
  char **names = nullptr;
  int count = 0;
  ASSERT_EQ(QORGP_IO_ReadGPNames("m", dir.path().c_str(), "", &names, &count), 0);
  EXPECT_EQ(TakeNames(names, count),
            (std::vector<std::string>{"n", "k", "p", "f", "", "z\xC3\xA9ta"}));
}

// As with the record reader, a file that does not open with the integer header returns -1, and the
// count and array stay as they were.
TEST(QorgpLegacy, NameReaderOfAnUnrecognisedFileAddsNothing) {
  ScratchDir dir;
  WriteFile(dir / "f", "# text parameters\nt T v d\n");
  char **names = nullptr;
  int count = 0;
  EXPECT_EQ(QORGPPrivate_IO_ReadGPNamesFromLegacyFile((dir / "f").c_str(), &count, &names), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
}

}  // namespace
