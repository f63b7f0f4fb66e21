// The XML global-parameter file: the writer's exact bytes, reading back, the
// reader's handling of odd documents, parse errors, and the name reader.
#include <gtest/gtest.h>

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

// A real parameter whose title holds '&', so the writer must escape it, and whose evaluation order
// 3 is written as the EVAL_ORDER attribute; it has neither scope id nor data path.
QORGP_GP *InletPressure() {
  QORGP_GP *gp = QORGP_GP_CreateReal("p_in", "Inlet pressure & head", "2*n", "bar", "0", "1e6",
                                     "1", nullptr, nullptr);
  QORGP_GP_SetEvalOrder(gp, 3);
  return gp;
}

// An integer parameter with two enumeration strings and evaluation order 7; the strings are
// writable char arrays because QORGP_GP_SetEnum takes char **.
QORGP_GP *Mode() {
  QORGP_GP *gp = QORGP_GP_CreateInt("mode", "Mode", "1", "0", "1", "0", nullptr, nullptr);
  char off[] = "off";
  char on[] = "on";
  char *strings[] = {off, on};
  QORGP_GP_SetEnum(gp, strings, 2);
  QORGP_GP_SetEvalOrder(gp, 7);
  return gp;
}

// A text parameter with data path "sub/tab" and no unit; the readers treat it as scope-local, so
// it comes back after the model records and only from the scope reader.
QORGP_GP *Table() {
  return QORGP_GP_CreateText("tab", "Table", "t.txt", "none", nullptr, "sub/tab");
}

// A document with the given parameters inside one list element.
std::string Document(const std::string &parameters) {
  // Builds a document without the DOCTYPE line that the writer emits, so the reader is shown to
  // accept files without it.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GLOBAL_PARAMS_LIST>\n" + parameters +
         "</GLOBAL_PARAMS_LIST>\n";
}

// Reads one exact path, unlike QORGP_IO_ReadGPs, which builds the "m_.qorgp" name from model,
// directory and suffix.
int ReadXml(const std::string &path, OwnedList &list) {
  return QORGPPrivate_IO_ReadGPsFromXmlFile(path.c_str(), list.get());
}

// The golden bytes fix the layout: tabs for indentation, TYPE 1 for a real, elements in the order
// TYPE, VARNAME, TITLE, VALUE, DEFAULT, MIN_VALUE, MAX_VALUE, UNIT, and no element for the absent
// scope id or data path.
TEST(QorgpXml, WriterProducesTheGoldenFile) {
  ScratchDir dir;
  OwnedList list;
  list.Add(InletPressure());
  // The empty suffix gives the file name "m_.qorgp": the model name, an underscore, then ".qorgp".
  ASSERT_EQ(QORGP_IO_WriteGPsToXML("m", dir.path().c_str(), "", list.get()), 0);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE GP>\n"
      "<GLOBAL_PARAMS_LIST>\n"
      "\t<PARAMETER EVAL_ORDER=\"3\">\n"
      "\t\t<TYPE>1</TYPE>\n"
      "\t\t<VARNAME>p_in</VARNAME>\n"
      "\t\t<TITLE>Inlet pressure &amp; head</TITLE>\n"
      "\t\t<VALUE>2*n</VALUE>\n"
      "\t\t<DEFAULT>1</DEFAULT>\n"
      "\t\t<MIN_VALUE>0</MIN_VALUE>\n"
      "\t\t<MAX_VALUE>1e6</MAX_VALUE>\n"
      "\t\t<UNIT>bar</UNIT>\n"
      "\t</PARAMETER>\n"
      "</GLOBAL_PARAMS_LIST>\n";
  EXPECT_EQ(qorgptest::ReadFile(dir / "m_.qorgp"), expected);
}

TEST(QorgpXml, WriterLayoutOfEnumerationScopeAndEmptyFields) {
  ScratchDir dir;
  OwnedList list;
  // Empty title and null default, minimum and maximum produce no elements at all, the unset
  // evaluation order is written as -1, and the scope id "5" gets a CIRCUIT_SCOPE_ID element after
  // VALUE.
  QORGP_GP *gp = QORGP_GP_CreateInt("mode", "", "1", nullptr, nullptr, nullptr, "5", nullptr);
  char off[] = "off";
  char empty[] = "";
  char *strings[] = {off, empty};
  // The empty second string is still written, as an ENUM element without an ENUM_STRING.
  QORGP_GP_SetEnum(gp, strings, 2);
  list.Add(gp);
  ASSERT_EQ(QORGP_IO_WriteGPsToXML("m", dir.path().c_str(), ".b1", list.get()), 0);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE GP>\n"
      "<GLOBAL_PARAMS_LIST>\n"
      "\t<PARAMETER EVAL_ORDER=\"-1\">\n"
      "\t\t<TYPE>2</TYPE>\n"
      "\t\t<VARNAME>mode</VARNAME>\n"
      "\t\t<VALUE>1</VALUE>\n"
      "\t\t<CIRCUIT_SCOPE_ID>5</CIRCUIT_SCOPE_ID>\n"
      "\t\t<ENUM_LIST>\n"
      "\t\t\t<ENUM>\n"
      "\t\t\t\t<ENUM_STRING>off</ENUM_STRING>\n"
      "\t\t\t</ENUM>\n"
      "\t\t\t<ENUM>\n"
      "\t\t\t</ENUM>\n"
      "\t\t</ENUM_LIST>\n"
      "\t</PARAMETER>\n"
      "</GLOBAL_PARAMS_LIST>\n";
  // The suffix ".b1" is appended after ".qorgp", giving "m_.qorgp.b1".
  EXPECT_EQ(qorgptest::ReadFile(dir / "m_.qorgp.b1"), expected);
}

TEST(QorgpXml, RoundTripKeepsFieldsAndPutsScopeRecordsLast) {
  ScratchDir dir;
  {
    OwnedList out;
    out.Add(InletPressure());
    out.Add(Table());  // scope-local: written in list order, read back last
    out.Add(Mode());
    ASSERT_EQ(QORGP_IO_WriteGPsToXML("m", dir.path().c_str(), "", out.get()), 0);
  }
  OwnedList in;
  // The file order is p_in, tab, mode; the reader returns model records in file order and
  // scope-local records after them.
  ASSERT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), "", in.get()), 0);
  ASSERT_EQ(in.Names(), (std::vector<std::string>{"p_in", "mode", "tab"}));

  const QORGP_GP *p = in[0];
  EXPECT_EQ(p->type, QORGP_TYPE_REAL);
  EXPECT_EQ(p->evalOrder, 3);
  EXPECT_EQ(Field(p, QORGP_GP_GetTitle), "Inlet pressure & head");
  EXPECT_EQ(Field(p, QORGP_GP_GetValue), "2*n");
  EXPECT_EQ(Field(p, QORGP_GP_GetDefaultValue), "1");
  EXPECT_EQ(Field(p, QORGP_GP_GetMinValue), "0");
  EXPECT_EQ(Field(p, QORGP_GP_GetMaxValue), "1e6");
  EXPECT_EQ(Field(p, QORGP_GP_GetUnit), "bar");
  EXPECT_EQ(p->circuitScopeId, nullptr);
  EXPECT_EQ(p->dataPath, nullptr);

  const QORGP_GP *mode = in[1];
  EXPECT_EQ(mode->type, QORGP_TYPE_INT);
  EXPECT_EQ(mode->evalOrder, 7);
  ASSERT_EQ(mode->enumCount, 2);
  EXPECT_STREQ(mode->enumStrings[0], "off");
  EXPECT_STREQ(mode->enumStrings[1], "on");

  const QORGP_GP *tab = in[2];
  EXPECT_EQ(tab->type, QORGP_TYPE_TEXT);
  // Table never sets an evaluation order, so the absent attribute reads back as -1.
  EXPECT_EQ(tab->evalOrder, -1);
  EXPECT_EQ(Field(tab, QORGP_GP_GetDataPath), "sub/tab");
  EXPECT_EQ(Field(tab, QORGP_GP_GetDefaultValue), "none");
  EXPECT_EQ(tab->unit, nullptr);
}

TEST(QorgpXml, TextsWithEntitiesAndNonAsciiRoundTrip) {
  ScratchDir dir;
  const char *title = "\"A\" <&> 'b' \xC3\xA9\xE2\x82\xAC";  // e acute and euro sign in UTF-8
  {
    OwnedList out;
    out.Add(QORGP_GP_CreateText("t", title, "x > 1 && y < 2", "d", nullptr, nullptr));
    ASSERT_EQ(QORGP_IO_WriteGPsToXML("m", dir.path().c_str(), "", out.get()), 0);
  }
  OwnedList in;
  // The writer escapes quotes, angle brackets and ampersands, and the reader decodes them; the
  // UTF-8 bytes must survive both directions unchanged.
  ASSERT_EQ(ReadXml(dir / "m_.qorgp", in), 0);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_STREQ(in[0]->title, title);
  EXPECT_STREQ(in[0]->value, "x > 1 && y < 2");
}

TEST(QorgpXml, EvalOrderAttribute) {
  struct Case {
    const char *attribute;
    int expected;
  };
  // A missing or non-numeric EVAL_ORDER gives -1, other attributes are skipped, and a negative
  // value such as -2 is kept as written.
  const std::vector<Case> cases = {
      {" EVAL_ORDER=\"7\"", 7}, {"", -1}, {" EVAL_ORDER=\"abc\"", -1}, {" OTHER=\"3\"", -1},
      {" OTHER=\"3\" EVAL_ORDER=\"-2\"", -2}};
  for (const Case &c : cases) {
    ScratchDir dir;
    WriteFile(dir / "f", Document(std::string("<PARAMETER") + c.attribute +
                                  "><VARNAME>a</VARNAME></PARAMETER>\n"));
    OwnedList list;
    ASSERT_EQ(ReadXml(dir / "f", list), 0) << c.attribute;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->evalOrder, c.expected) << c.attribute;
  }
}

TEST(QorgpXml, ElementTextsAreTakenAsWritten) {
  ScratchDir dir;
  // Element text is taken without trimming or conversion; unknown elements such as IGNORED are
  // skipped, and TYPE must match a known number exactly.
  WriteFile(dir / "f", Document("<PARAMETER>\n"
                                "<TYPE>4</TYPE><VARNAME>a</VARNAME><VALUE> 3 </VALUE>\n"
                                "<TITLE>two\nlines</TITLE><UNIT></UNIT><IGNORED>x</IGNORED>\n"
                                "<ENUM_LIST><ENUM><ENUM_STRING>e1</ENUM_STRING></ENUM>"
                                "<ENUM><ENUM_STRING></ENUM_STRING></ENUM></ENUM_LIST>\n"
                                "</PARAMETER>\n"
                                "<PARAMETER><TYPE> 1</TYPE><VARNAME>b</VARNAME></PARAMETER>\n"
                                "<PARAMETER><TYPE>3</TYPE><VARNAME>c</VARNAME></PARAMETER>\n"));
  OwnedList list;
  ASSERT_EQ(ReadXml(dir / "f", list), 0);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->type, 0);  // TYPE 4 is no type
  EXPECT_STREQ(list[0]->value, " 3 ");
  EXPECT_STREQ(list[0]->title, "two\nlines");
  EXPECT_EQ(list[0]->unit, nullptr);  // an empty element gives no text
  ASSERT_EQ(list[0]->enumCount, 1);   // an empty ENUM_STRING adds nothing
  EXPECT_STREQ(list[0]->enumStrings[0], "e1");
  EXPECT_EQ(list[1]->type, 0);  // " 1" is not exactly "1"
  EXPECT_EQ(list[2]->type, QORGP_TYPE_TEXT);
}

TEST(QorgpXml, ElementSplitByTheReadingPieceIsReadWhole) {
  ScratchDir dir;
  // Place a long value so that it straddles the 2048-byte piece boundary.
  const std::string head = Document("").substr(0, Document("").find("</GLOBAL"));
  const std::string before = "<PARAMETER><VARNAME>long</VARNAME><VALUE>";
  const std::string value(3000, 'v');
  WriteFile(dir / "f", Document(before + value + "</VALUE></PARAMETER>\n"));
  // With the 41 bytes of before, the value starts at byte 101 and runs to byte 3101, so it begins
  // in the first 2048-byte piece and ends in the second; the text of both pieces must be joined
  // into one value.
  ASSERT_LT(head.size() + before.size(), 2048u);
  OwnedList list;
  ASSERT_EQ(ReadXml(dir / "f", list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(std::string(list[0]->value), value);
}

TEST(QorgpXml, DocumentsWithoutAListOrParametersReadAsEmpty) {
  // A document with a different root and a list with no parameters both succeed and add nothing.
  const std::vector<std::string> documents = {
      "<?xml version=\"1.0\"?>\n<OTHER/>\n",
      Document(""),
  };
  for (const std::string &document : documents) {
    ScratchDir dir;
    WriteFile(dir / "f", document);
    OwnedList list;
    EXPECT_EQ(ReadXml(dir / "f", list), 0) << document;
    EXPECT_EQ(list.size(), 0u);
  }
}

TEST(QorgpXml, ParametersAreCollectedWhereverTheyStand) {
  ScratchDir dir;
  // PARAMETER elements count at any depth and inside any number of lists, while a VARNAME outside
  // every parameter names nothing.
  WriteFile(dir / "f",
            "<ROOT><PARAMETER><VARNAME>a</VARNAME></PARAMETER>"
            "<GLOBAL_PARAMS_LIST><PARAMETER><VARNAME>b</VARNAME></PARAMETER></GLOBAL_PARAMS_LIST>"
            "<GLOBAL_PARAMS_LIST><PARAMETER><VARNAME>c</VARNAME></PARAMETER></GLOBAL_PARAMS_LIST>"
            "<VARNAME>stray</VARNAME>"
            "<PARAMETER><VARNAME>outer</VARNAME><PARAMETER><VARNAME>inner</VARNAME></PARAMETER>"
            "</PARAMETER></ROOT>");
  OwnedList list;
  ASSERT_EQ(ReadXml(dir / "f", list), 0);
  // A nested parameter replaces the unfinished outer one (no leak: the
  // sanitizer build checks).
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"a", "b", "c", "inner"}));
}

TEST(QorgpXml, MalformedFilePrintsExpatMessageAndHandsOverNothing) {
  ScratchDir dir;
  WriteFile(dir / "m_.qorgp",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<GLOBAL_PARAMS_LIST>\n"
            "\t<PARAMETER EVAL_ORDER=\"3\">\n"
            "<TYPE>1</VALUE>\n"
            "\t</PARAMETER>\n"
            "</GLOBAL_PARAMS_LIST>\n");
  qortest::CaptureMessages capture;
  OwnedList list;
  list.Add(QORGP_GP_CreateText("existing", "t", "v", "d", nullptr, nullptr));
  // On failure the call returns -1 and appends nothing, so the entry already in the list is the
  // only one left.
  EXPECT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), "", list.get()), -1);
  // The message is expat's error text followed by " at line N" and a newline.
  EXPECT_EQ(capture.err(), "mismatched tag at line 4\n");
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"existing"}));
}

TEST(QorgpXml, ErrorAfterSomeParametersStillHandsOverNothing) {
  ScratchDir dir;
  std::string parameters;
  for (int i = 0; i < 100; ++i) parameters += "<PARAMETER><VARNAME>p</VARNAME></PARAMETER>\n";
  WriteFile(dir / "f", "<GLOBAL_PARAMS_LIST>\n" + parameters + "<broken");
  qortest::CaptureMessages capture;
  OwnedList list;
  EXPECT_EQ(ReadXml(dir / "f", list), -1);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_NE(capture.err().find(" at line 102\n"), std::string::npos) << capture.err();
}

TEST(QorgpXml, EmptyOrMissingFile) {
  ScratchDir dir;
  WriteFile(dir / "empty", "");
  qortest::CaptureMessages capture;
  OwnedList list;
  EXPECT_EQ(ReadXml(dir / "empty", list), -1);
  EXPECT_EQ(capture.err(), "no element found at line 1\n");
  capture.clear();
  // A file that does not exist also returns -1, but prints nothing.
  EXPECT_EQ(ReadXml(dir / "missing", list), -1);
  EXPECT_EQ(capture.err(), "");
}

TEST(QorgpXml, ModelOrScopeListOnly) {
  ScratchDir dir;
  {
    OwnedList out;
    out.Add(Table());
    out.Add(InletPressure());
    out.Add(Mode());
    ASSERT_EQ(QORGP_IO_WriteGPsToXML("m", dir.path().c_str(), "", out.get()), 0);
  }
  // The model reader returns only p_in and mode, in file order, and the scope reader only tab,
  // although tab was written first.
  OwnedList model;
  ASSERT_EQ(QORGP_IO_ReadModelGPs("m", dir.path().c_str(), "", model.get()), 0);
  EXPECT_EQ(model.Names(), (std::vector<std::string>{"p_in", "mode"}));
  OwnedList scope;
  ASSERT_EQ(QORGP_IO_ReadSCGPs("m", dir.path().c_str(), "", scope.get()), 0);
  EXPECT_EQ(scope.Names(), (std::vector<std::string>{"tab"}));
}

TEST(QorgpXml, NameReaderUsesTheDataPathElementAsItsScopeTest) {
  ScratchDir dir;
  // "own" has a data path equal to its name: a model record for the record
  // reader, but the name reader only asks whether DATA_PATH is there. "hid"
  // is scope-local for the record reader by its scope id only.
  WriteFile(dir / "m_.qorgp",
            Document("<PARAMETER><VARNAME>first_parameter_name</VARNAME></PARAMETER>\n"
                     "<PARAMETER><VARNAME>own</VARNAME><DATA_PATH>own</DATA_PATH></PARAMETER>\n"
                     "<PARAMETER><CIRCUIT_SCOPE_ID>4</CIRCUIT_SCOPE_ID><VARNAME>hid</VARNAME>"
                     "</PARAMETER>\n"
                     "<VARNAME>stray</VARNAME>\n"  // outside a parameter: no one's name
                     "<PARAMETER><TITLE>nameless</TITLE></PARAMETER>\n"));
  const char *d = dir.path().c_str();
  char **names = nullptr;
  int count = 0;
  // The full name reader lists names without a DATA_PATH element in file order, then those with
  // one; the nameless parameter gives an empty string, and the stray VARNAME gives nothing.
  ASSERT_EQ(QORGP_IO_ReadGPNames("m", d, "", &names, &count), 0);
  EXPECT_EQ(TakeNames(names, count),
            (std::vector<std::string>{"first_parameter_name", "hid", "", "own"}));

  names = nullptr;
  count = 0;
  // The scope name reader returns only names of parameters with a DATA_PATH element, so "hid" is
  // left out despite its scope id.
  ASSERT_EQ(QORGP_IO_ReadSCGPNames("m", d, "", &names, &count), 0);
  EXPECT_EQ(TakeNames(names, count), (std::vector<std::string>{"own"}));

  // Name readers append after the names already there.
  names = nullptr;
  count = 0;
  // Append is given the current count, 0, and does not change count, so count is then set to 1 by
  // hand to match the one-entry array.
  QORGPPrivate_StringList_Append(&names, 0, "before");
  count = 1;
  // The model name reader returns only names without DATA_PATH, appended after "before"; here that
  // is everything except "own".
  ASSERT_EQ(QORGP_IO_ReadModelGPNames("m", d, "", &names, &count), 0);
  EXPECT_EQ(TakeNames(names, count),
            (std::vector<std::string>{"before", "first_parameter_name", "hid", ""}));

  OwnedList records;
  ASSERT_EQ(QORGP_IO_ReadGPs("m", d, "", records.get()), 0);
  // The record reader sorts by scope id instead, so "own" stays among the model records and "hid"
  // moves to the end, while the nameless parameter keeps its place as the third record.
  EXPECT_EQ(records.Names(),
            (std::vector<std::string>{"first_parameter_name", "own", "(null)", "hid"}));
}

TEST(QorgpXml, MalformedFileGivesNoNames) {
  ScratchDir dir;
  WriteFile(dir / "m_.qorgp", "<GLOBAL_PARAMS_LIST><PARAMETER><VARNAME>a</VARNAME></PARAMETER>");
  qortest::CaptureMessages capture;
  char **names = nullptr;
  int count = 0;
  // On a parse error the name reader returns -1 and leaves names null and count at 0.
  EXPECT_EQ(QORGP_IO_ReadGPNames("m", dir.path().c_str(), "", &names, &count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(capture.err(), "no element found at line 1\n");
}

TEST(QorgpXml, WriterFailsWhenTheFileDoesNotOpen) {
  OwnedList list;
  list.Add(InletPressure());
  // An output directory that does not exist makes the writer return -1.
  EXPECT_EQ(QORGP_IO_WriteGPsToXML("m", "/nonexistent/dir", "", list.get()), -1);
}

}  // namespace
