/*
 * Tests the model parameter table: loading a data file line by line into integer, real, text,
 * fixed-variable and state entries, keeping values the host set, the error codes -1 to -5 and
 * their texts, and the exports that read, write and look up entries. ParametersFixture binds a
 * table holding each kind of entry to a model instance whose data file is <dir>/t_.data. Entries a
 * load leaves alone keep -7 or "initial". QORLoadParameters reads the bound table's run file.
 * LoadParameterFromFile and qor::LoadParameterFile take a path and a table, and the latter also
 * reports the entry where reading stopped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "expressions/gp/gp_store.h"
#include "parameters_fixture.h"
#include "model/parameter_load.h"

namespace {

namespace fs = std::filesystem;

// A table with an entry of every kind, in the order of data/table.data:
//   0 integer  "3"                 4 integer         "-2.9"
//   1 real     "2.5e3"             5 fixed variable  "1.25"  (variable 4)
//   2 text     "  steam table.tab  " 6 state          "-0.5"  (y[1], variable 6)
//   3 integer  "2.9"               7 real            "0.125"
std::vector<ModelParamInfo> EveryKindEntries() {
  // The third field indexes the entry's own array (integers, reals, texts, variables or y). The
  // fourth is its model variable, -1 for a plain parameter. The fifth is the category that
  // QORFindParamFromVariable reports.
  return {
      {QOR_PARAM_INTEGER, 1, 0, -1, 0},        {QOR_PARAM_REAL, 1, 0, -1, 0},
      {QOR_PARAM_TEXT, 1, 0, -1, 0},           {QOR_PARAM_INTEGER, 1, 1, -1, 0},
      {QOR_PARAM_INTEGER, 1, 2, -1, 0},        {QOR_PARAM_FIXED_VARIABLE, 1, 4, 4, 2},
      {QOR_PARAM_STATE, 1, 1, 6, 1},           {QOR_PARAM_REAL, 1, 1, -1, 0},
  };
}

struct TestTable : qortest::ParameterTable {
  // Three integers (entries 0, 3, 4), two reals (1, 7) and one text (2). With no model instance
  // attached, the states and variables stay unset.
  TestTable() : ParameterTable(EveryKindEntries(), 3, 2, 1) {}
};

// One line per entry, each value valid for its kind.
const char kEightLines[] = "3\n2.5e3\n  steam table.tab  \n2.9\n-2.9\n1.25\n-0.5\n0.125\n";

struct ParametersFixture : qortest::ParameterTableFixture {
  // Two explicit states, eight variables and three unknowns, enough for variables[4], variable 6
  // and y[1].
  ParametersFixture() : ParameterTableFixture(EveryKindEntries(), 3, 2, 1, {2, 8, 3}) {}

  void SetUp() override {
    ParameterTableFixture::SetUp();
    // The store is loaded (empty: no parameter files) so that only the
    // table's messages are captured; a test with global parameters clears it.
    GetGlobalParamValues(nullptr);
    capture.clear();
  }
  // QORGetErrorMsg gets only size bytes of a buffer filled with '#'. The returned text ends at the
  // terminator the call wrote, so the expected strings also check truncation.
  std::string Message(int code, int size = 256) {
    std::vector<char> buffer(static_cast<size_t>(size) + 4, '#');
    EXPECT_EQ(QORGetErrorMsg(code, buffer.data(), size), 1);
    return buffer.data();
  }
};

TEST_F(ParametersFixture, FileLoadsEveryKindOfEntry) {
  const std::string fixture = std::string(QOR_TEST_DATA_DIR) + "/table.data";
  ASSERT_EQ(LoadParameterFromFile(fixture.c_str(), &table.data), 1);
  EXPECT_EQ(table.integers[0], 3);
  // The real line is parsed as 2.5e3, which is 2500.
  EXPECT_EQ(table.reals[0], 2500.0);
  EXPECT_STREQ(table.texts[0], "steam table.tab");  // trimmed at both ends
  // Integer lines are truncated toward zero.
  EXPECT_EQ(table.integers[1], 2);
  EXPECT_EQ(table.integers[2], -2);
  // Fixed variables and states land in the model instance's arrays, not in the table's reals.
  EXPECT_EQ(system->variables[4], 1.25);
  EXPECT_EQ(system->y[1], -0.5);
  EXPECT_EQ(table.reals[1], 0.125);
  EXPECT_EQ(capture.err(), "");
}

// Setting entry 1 from the host makes the load skip its line. The same file that fails below
// therefore loads here, and the later lines are applied.
TEST_F(ParametersFixture, HostValueSurvivesLoadingAndItsLineIsSkipped) {
  ASSERT_EQ(QORSetParam_double(1, 2.5), 1);
  WriteData("3\nnot an expression\nx\n2.9\n-2.9\n1.25\n-0.5\n0.125\n");
  EXPECT_EQ(QORLoadParameters(), 1);
  double v = 0;
  EXPECT_EQ(QORGetParam_double(1, &v), 1);
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(table.reals[1], 0.125);
  EXPECT_EQ(table.entries[1].source, QOR_PARAM_FROM_HOST);
  EXPECT_EQ(table.entries[0].source, QOR_PARAM_FROM_FILE);
}

TEST_F(ParametersFixture, BadValueStopsTheLoadingAtItsLine) {
  WriteData("3\nnot an expression\nx\n2.9\n-2.9\n1.25\n-0.5\n0.125\n");
  EXPECT_EQ(QORLoadParameters(), -5);
  // The parser's own report comes first.
  EXPECT_TRUE(capture.err().ends_with(
      "\nUnable to interpret the value for expression 'not an expression'.\n"))
      << capture.err();
  // The line before the failing one was applied.
  EXPECT_EQ(table.integers[0], 3);
  EXPECT_EQ(table.reals[1], -7);  // lines after the failing one are not applied
  // The path in the text is the data file name the fixture set up.
  EXPECT_EQ(Message(-5), "Failed to get parameter value from " + (dir / "t_.data").string() + ".");
}

TEST_F(ParametersFixture, FileOneLineShortGivesReadError) {
  // Seven lines for eight entries.
  WriteData("3\n2.5e3\ntext\n2.9\n-2.9\n1.25\n-0.5\n");
  EXPECT_EQ(QORLoadParameters(), -2);
  EXPECT_EQ(Message(-2), "Error occured while reading " + (dir / "t_.data").string() + ".");
  EXPECT_EQ(system->y[1], -0.5);  // every line present was applied
}

TEST_F(ParametersFixture, UnterminatedLastLineIsALine) {
  // The last line has no newline but is still read as the eighth value.
  WriteData("3\n2.5e3\ntext\n2.9\n-2.9\n1.25\n-0.5\n0.375");
  EXPECT_EQ(QORLoadParameters(), 1);
  EXPECT_EQ(table.reals[1], 0.375);
}

TEST_F(ParametersFixture, LinesBeyondTheTableAreNotRead) {
  // The table has eight entries, so reading stops after the eighth line and the garbage is never
  // parsed.
  WriteData(std::string(kEightLines) + "garbage\nmore garbage\n");
  EXPECT_EQ(QORLoadParameters(), 1);
}

TEST_F(ParametersFixture, MissingFileCannotBeOpened) {
  // No data file was written, so opening fails.
  EXPECT_EQ(QORLoadParameters(), -1);
  EXPECT_EQ(Message(-1), "Unable to open " + (dir / "t_.data").string() + ".");
  EXPECT_EQ(LoadParameterFromFile(nullptr, &table.data), -1);
}

// A NaN or an infinity never reaches a real entry: a line beyond the double
// range (which reads as an infinity) is refused as "inf" is, naming the
// entry, and the loading stops there with the entry's value unchanged.
TEST_F(ParametersFixture, NonFiniteRealLineIsRefusedNamingTheEntry) {
  struct Case {
    int entry;  // 1 real, 5 fixed variable, 6 state
    const char *line;
    const char *err;
  };
  const Case cases[] = {
      {1, "1e999", "\nThe value inf of parameter 1 is not a finite number.\n"},
      {5, "-1e999", "\nThe value -inf of parameter 5 is not a finite number.\n"},
      {6, "1e308*10", "\nThe value inf of parameter 6 is not a finite number.\n"},
  };
  for (const Case &c : cases) {
    capture.clear();
    std::vector<std::string> lines = {"3", "2.5e3", "text", "2.9", "-2.9", "1.25", "-0.5", "0.125"};
    // Only the line under test is replaced, so every earlier line is valid and reading reaches
    // that entry.
    lines[static_cast<size_t>(c.entry)] = c.line;
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    WriteData(text);
    double before = 0.0;
    ASSERT_EQ(QORGetParam_double(c.entry, &before), 1);
    const qor::ParameterLoad load = qor::LoadParameterFile(GetDataFileName(), &table.data);
    EXPECT_EQ(load.code, -5) << c.line;
    EXPECT_EQ(load.entry, c.entry) << c.line;
    EXPECT_EQ(capture.err(), c.err);
    double after = 0.0;
    ASSERT_EQ(QORGetParam_double(c.entry, &after), 1);
    EXPECT_EQ(after, before) << c.line;
    EXPECT_EQ(qor::ParameterLoadMessage(load),
              "Failed to get parameter value from " + (dir / "t_.data").string() +
                  ".\nReading stopped at entry " + std::to_string(c.entry) + " (line " +
                  std::to_string(c.entry + 1) + ") of 8.");
  }
}

// The host's non-finite values are refused the same way (-5), and the entry
// keeps its value and stays read from the file.
TEST_F(ParametersFixture, NonFiniteHostValueIsRefused) {
  // A first load reads every entry from the file, so a refused host value must leave its source as
  // the file.
  WriteData(kEightLines);
  ASSERT_EQ(QORLoadParameters(), 1);
  capture.clear();
  struct Case {
    int entry;
    double value;
    const char *err;
  };
  const Case cases[] = {
      {1, std::nan(""), "\nThe value nan of parameter 1 is not a finite number.\n"},
      {5, HUGE_VAL, "\nThe value inf of parameter 5 is not a finite number.\n"},
      {6, -HUGE_VAL, "\nThe value -inf of parameter 6 is not a finite number.\n"},
  };
  for (const Case &c : cases) {
    capture.clear();
    double before = 0.0;
    ASSERT_EQ(QORGetParam_double(c.entry, &before), 1);
    // A refused host value gives the same code, -5, as a refused file line.
    EXPECT_EQ(QORSetParam_double(c.entry, c.value), -5) << c.entry;
    EXPECT_EQ(capture.err(), c.err);
    double after = 0.0;
    ASSERT_EQ(QORGetParam_double(c.entry, &after), 1);
    EXPECT_EQ(after, before) << c.entry;
    EXPECT_EQ(table.entries[static_cast<size_t>(c.entry)].source, QOR_PARAM_FROM_FILE);
  }
  // A later load still reads every line.
  EXPECT_EQ(QORLoadParameters(), 1);
}

// A file cut short says, after its read error, the entry (and line) where
// reading stopped and how many values the table expects.
TEST_F(ParametersFixture, ShortFileSaysWhereReadingStopped) {
  const std::string lines[] = {"3", "2.5e3", "text", "2.9", "-2.9", "1.25", "-0.5"};
  for (const int kept : {7, 4, 0}) {
    std::string text;
    for (int i = 0; i < kept; ++i) text += lines[i] + "\n";
    WriteData(text);
    const qor::ParameterLoad load = qor::LoadParameterFile(GetDataFileName(), &table.data);
    EXPECT_EQ(load.code, -2);
    EXPECT_EQ(load.entry, kept);
    EXPECT_EQ(qor::ParameterLoadMessage(load),
              "Error occured while reading " + (dir / "t_.data").string() +
                  ".\nReading stopped at entry " + std::to_string(kept) + " (line " +
                  std::to_string(kept + 1) + "): the file ends there, and 8 values were expected.");
  }
}

TEST_F(ParametersFixture, IntegerThatNoIntHoldsIsRefused) {
  // 1e12 is beyond the largest int (about 2.1e9). The first line fails, so integer 0 keeps its
  // initial -7.
  WriteData("1e12\n");
  EXPECT_EQ(QORLoadParameters(), -5);
  EXPECT_EQ(table.integers[0], -7);
  EXPECT_EQ(capture.err(), "\nThe value 1e+12 of parameter 0 does not fit an integer.\n");
}

TEST_F(ParametersFixture, LoadingNamesTheFilesWhenNoneAreNamed) {
  // A fresh instance whose files were never named: the loading names them
  // after the bound circuit, in the current directory.
  DeleteGlobalSystem(system);
  // The new instance has no file names. Assigning it to the fixture's system member makes TearDown
  // delete this one.
  system = SetGlobalSystem(InitGlobalSystem(2, 8, 3, 0));
  table.Attach(system);
  const fs::path before = fs::current_path();
  // The relative data file is created in the test's directory so TearDown removes it. The working
  // directory is restored before the checks.
  fs::current_path(dir);
  std::FILE *f = std::fopen("t_.data", "wb");
  std::fputs(kEightLines, f);
  std::fclose(f);
  EXPECT_EQ(QORLoadParameters(), 1);
  fs::current_path(before);
  // The name comes from the bound circuit "t_" and has no directory part.
  EXPECT_STREQ(GetDataFileName(), "t_.data");
  EXPECT_EQ(table.integers[0], 3);
}

TEST_F(ParametersFixture, ErrorTexts) {
  const std::string data = (dir / "t_.data").string();
  const struct {
    int code;
    std::string text;
  } rows[] = {
      {1, "No error."},
      {-1, "Unable to open " + data + "."},
      {-2, "Error occured while reading " + data + "."},
      {-3, "Invalid parameter index."},
      {-4, "Unexpected parameter type."},
      {-5, "Failed to get parameter value from " + data + "."},
      {-7, "Unknown error"},
      {0, "Unknown error"},
  };
  // Codes with no text of their own, such as -7 and 0, give "Unknown error".
  for (const auto &row : rows) EXPECT_EQ(Message(row.code), row.text) << row.code;
  EXPECT_EQ(Message(-7, 64), "Unknown error");
  // At most size characters, the terminator included.
  EXPECT_EQ(Message(-3, 8), "Invalid");
  EXPECT_EQ(Message(-3, 1), "");
  char untouched[4] = "abc";
  // A size of zero or below, or a null buffer, still returns 1 and writes nothing.
  EXPECT_EQ(QORGetErrorMsg(-3, untouched, 0), 1);
  EXPECT_EQ(QORGetErrorMsg(-3, untouched, -5), 1);
  EXPECT_EQ(QORGetErrorMsg(-3, nullptr, 64), 1);
  EXPECT_STREQ(untouched, "abc");
}

TEST(ParameterErrorText, WithoutModelInstance) {
  char buffer[64];
  // With no model instance, "(no data file)" takes the place of the path.
  EXPECT_EQ(QORGetErrorMsg(-2, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "Error occured while reading (no data file).");
}

TEST_F(ParametersFixture, EntriesAnswerByKind) {
  int type = -1;
  const struct {
    int entry, type;
  } kinds[] = {{0, 0}, {1, 1}, {2, 2}, {5, 1}, {6, 1}};
  for (const auto &k : kinds) {
    EXPECT_EQ(QORGetParam_type(k.entry, &type), 1);
    EXPECT_EQ(type, k.type) << k.entry;
  }
  int v = 42;
  // Access of the wrong kind returns -4 and leaves the output unchanged.
  EXPECT_EQ(QORGetParam_int(1, &v), -4);
  EXPECT_EQ(v, 42);
  double d = 0;
  EXPECT_EQ(QORGetParam_double(0, &d), -4);
  EXPECT_EQ(QORSetParam_string(0, "x"), -4);
  // A refused set does not mark the entry as set by the host.
  EXPECT_EQ(table.entries[0].source, QOR_PARAM_FROM_FILE);

  // Fixed variables and states are read and written where the model keeps them.
  EXPECT_EQ(QORSetParam_double(5, 7.5), 1);
  EXPECT_EQ(system->variables[4], 7.5);
  EXPECT_EQ(QORSetParam_double(6, -3.0), 1);
  EXPECT_EQ(system->y[1], -3.0);
  EXPECT_EQ(table.entries[6].source, QOR_PARAM_FROM_HOST);

  EXPECT_EQ(QORSetParam_string(2, "other.tab"), 1);
  char *text = nullptr;
  EXPECT_EQ(QORGetParam_string(2, &text), 1);
  EXPECT_EQ(text, table.texts[0]);  // the stored text, not a copy
  EXPECT_STREQ(text, "other.tab");
  EXPECT_EQ(QORSetParam_string(2, text), 1);  // its own text: still intact
  EXPECT_STREQ(table.texts[0], "other.tab");
}

TEST_F(ParametersFixture, EntryNumbersOutsideTheTable) {
  // Entries are 0 to 7, so 8 is one past the end.
  for (int i : {-1, -1000, 8, 100000}) {
    SCOPED_TRACE(i);
    int v = 42, type = 42;
    double d = 4.2;
    char *text = nullptr;
    EXPECT_EQ(QORGetParam_int(i, &v), -3);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(QORGetParam_double(i, &d), -3);
    EXPECT_EQ(QORGetParam_string(i, &text), -3);
    EXPECT_EQ(QORGetParam_type(i, &type), -3);
    EXPECT_EQ(type, 42);
    EXPECT_EQ(QORSetParam_int(i, 1), -3);
    EXPECT_EQ(QORSetParam_double(i, 1.0), -3);
    EXPECT_EQ(QORSetParam_string(i, "x"), -3);
    EXPECT_EQ(SetParameterFromString(&table.data, i, "1"), -3);
    // With a bad index this call returns nothing and marks nothing, as the loop below checks.
    SetParameterAsUserDefined(&table.data, i);
  }
  for (const ModelParamInfo &e : table.entries) EXPECT_EQ(e.source, QOR_PARAM_FROM_FILE);
}

TEST_F(ParametersFixture, FindEntryOfVariable) {
  int entry = 99, category = 99;
  // Variable 6 is the state entry 6 (category 1), and variable 4 is the fixed-variable entry 5
  // (category 2).
  EXPECT_EQ(QORFindParamFromVariable(6, &entry, &category), 1);
  EXPECT_EQ(entry, 6);
  EXPECT_EQ(category, 1);
  EXPECT_EQ(QORFindParamFromVariable(4, &entry, &category), 1);
  EXPECT_EQ(entry, 5);
  EXPECT_EQ(category, 2);
  // -1 is the variable index of every plain parameter: the first one.
  EXPECT_EQ(QORFindParamFromVariable(-1, &entry, &category), 1);
  EXPECT_EQ(entry, 0);
  EXPECT_EQ(category, 0);
  // A variable no entry refers to gives -3 and entry -1.
  EXPECT_EQ(QORFindParamFromVariable(3, &entry, &category), -3);
  EXPECT_EQ(entry, -1);
}

TEST(ParametersWithoutInstance, StatesAndVariablesWaitForTheModelInstance) {
  TestTable table;
  double d = 0;
  // The table was never attached, so states and fixed variables give -3, while plain real entry 1
  // still writes reals[0].
  EXPECT_EQ(GetParameter_double(&table.data, 6, &d), -3);
  EXPECT_EQ(SetParameter_double(&table.data, 5, 1.0), -3);
  EXPECT_EQ(SetParameter_double(&table.data, 1, 1.0), 1);
  EXPECT_EQ(table.reals[0], 1.0);
}

TEST(ParameterExports, NeedABoundTable) {
  qortest::CaptureMessages capture;
  int v = 0;
  // No fixture binds a table here, so the export returns 0 and prints its name.
  EXPECT_EQ(QORGetParam_int(0, &v), 0);
  EXPECT_EQ(capture.err(), "QORGetParam_int: no parameter table is bound.\n");
}

TEST(GlobalParameterExports, NeedAModelInstance) {
  qortest::CaptureMessages capture;
  // With no model instance, the global parameter exports return 0 and each prints its own message.
  EXPECT_EQ(QORChangeOrAddRealGlobalParamValue("p", 1.0), 0);
  EXPECT_EQ(QORChangeOrAddIntGlobalParamValue("p", 1), 0);
  EXPECT_EQ(QORChangeOrAddTextGlobalParamValue("p", "x"), 0);
  const std::string tail = ": no model instance exists; create it first with _constructFileNames.\n";
  EXPECT_EQ(capture.err(), "QORChangeOrAddRealGlobalParamValue" + tail +
                               "QORChangeOrAddIntGlobalParamValue" + tail +
                               "QORChangeOrAddTextGlobalParamValue" + tail);
}

}  // namespace
