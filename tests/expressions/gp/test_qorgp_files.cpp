// Which of a model's global-parameter files are read or written, in which
// order, and what a failure hands over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expressions/gp/qorgp_private.h"
#include "qorgp_test_support.h"
#include "../../support/capture.h"

namespace {

using qorgptest::Exists;
using qorgptest::OwnedList;
using qorgptest::ScratchDir;
using qorgptest::TakeNames;
using qorgptest::WriteFile;

// A file holding only the integer-section heading and the given lines, enough for the legacy
// reader to recognise it.
std::string Legacy(const std::string &integerLines) { return "# integer parameters\n" + integerLines; }

// A minimal XML list with one TYPE 2 parameter of the given name.
std::string Xml(const std::string &name) {
  return "<GLOBAL_PARAMS_LIST><PARAMETER><TYPE>2</TYPE><VARNAME>" + name +
         "</VARNAME></PARAMETER></GLOBAL_PARAMS_LIST>\n";
}

TEST(QorgpFiles, ComputeFilePathJoinsItsParts) {
  // The model name gets '_' and then the extension and suffix appended, inside the directory:
  // /d/m_.gp2.b1.
  char *path = QORGPPrivate_IO_ComputeFilePath("m", "/d", ".gp2", ".b1");
  EXPECT_STREQ(path, "/d/m_.gp2.b1");
  QORGP_String_Free(&path);
  // A null directory gives no path.
  EXPECT_EQ(QORGPPrivate_IO_ComputeFilePath("m", nullptr, ".gp", ""), nullptr);
}

TEST(QorgpFiles, OpenCloseAndExistence) {
  ScratchDir dir;
  WriteFile(dir / "here", "x");
  EXPECT_EQ(QORGPPrivate_IO_DoesFileExist((dir / "here").c_str()), 0);  // 0 means it exists
  EXPECT_EQ(QORGPPrivate_IO_DoesFileExist((dir / "gone").c_str()), -1);
  EXPECT_EQ(QORGPPrivate_IO_DoesFileExist(nullptr), -1);

  FILE *file = nullptr;
  // A null FILE pointer counts as not open.
  EXPECT_EQ(QORGPPrivate_IO_IsFileOpen(&file), 0);
  EXPECT_EQ(QORGPPrivate_IO_OpenFile((dir / "gone").c_str(), "r", &file), -1);
  ASSERT_EQ(QORGPPrivate_IO_OpenFile((dir / "here").c_str(), "r", &file), 1);
  EXPECT_EQ(QORGPPrivate_IO_IsFileOpen(&file), 1);
  // Closing clears the pointer, so a second close finds nothing and gives -1.
  EXPECT_EQ(QORGPPrivate_IO_CloseFile(&file), 1);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(QORGPPrivate_IO_CloseFile(&file), -1);
}

TEST(QorgpFiles, ReadingChoosesTheFiles) {
  struct Case {
    const char *what;
    std::vector<std::pair<std::string, std::string>> files;
    int result;
    std::vector<std::string> names;
  };
  // Precedence: a .qorgp file alone wins; otherwise the m_ pair, read .gp then .gp2; the older
  // m.gp name is used only when no m_ file exists.
  const std::vector<Case> cases = {
      {"XML read alone when present",
       {{"m_.qorgp", Xml("x")}, {"m_.gp", Legacy("a A 1 0 1 1\n")}, {"m_.gp2", Legacy("b B 1 0 1 1\n")}},
       0, {"x"}},
      {"legacy pair: .gp2 records after .gp records",
       {{"m_.gp", Legacy("a A 1 0 1 1\n")}, {"m_.gp2", Legacy("b B 1 0 1 1 Param_Id=1\n")}},
       0, {"a", "b"}},
      {"older name without '_'", {{"m.gp", Legacy("o O 1 0 1 1\n")}}, 0, {"o"}},
      {"'_' name preferred to the older one",
       {{"m_.gp", Legacy("a A 1 0 1 1\n")}, {"m.gp", Legacy("o O 1 0 1 1\n")}}, 0, {"a"}},
      {"only .gp2", {{"m_.gp2", Legacy("b B 1 0 1 1\n")}}, 0, {"b"}},
      {"unrecognised .gp", {{"m_.gp", "# real parameters\np P 1 0 1 1 bar\n"}}, -1, {}},
      {"unrecognised .gp2 fails the pair and hands over nothing",
       {{"m_.gp", Legacy("a A 1 0 1 1\n")}, {"m_.gp2", "junk\n"}}, -1, {}},
      {"recognised .gp2 rescues an unrecognised .gp",
       {{"m_.gp", "junk\n"}, {"m_.gp2", Legacy("b B 1 0 1 1\n")}}, 0, {"b"}},
      {"other extension ignored", {{"m_.gp.b1", Legacy("a A 1 0 1 1\n")}}, -1, {}},
      {"no file at all", {}, -1, {}},
  };
  for (const Case &c : cases) {
    // A fresh directory per case keeps one case's files from reaching the next.
    ScratchDir dir;
    for (const auto &[name, bytes] : c.files) WriteFile(dir / name, bytes);
    qortest::CaptureMessages capture;
    OwnedList list;
    EXPECT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), "", list.get()), c.result) << c.what;
    EXPECT_EQ(list.Names(), c.names) << c.what;
    // Every case, failures included, must leave the error stream empty.
    EXPECT_EQ(capture.err(), "") << c.what;
  }
}

TEST(QorgpFiles, ExtensionFollowsEverySuffix) {
  ScratchDir dir;
  // The suffix is added to every file name tried, so the unsuffixed m_.gp is never read.
  WriteFile(dir / "m_.gp.b1.reload", Legacy("a A 1 0 1 1\n"));
  WriteFile(dir / "m_.gp", Legacy("wrong W 1 0 1 1\n"));
  OwnedList list;
  EXPECT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), ".b1.reload", list.get()), 0);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"a"}));
}

TEST(QorgpFiles, ReadersAppendToWhatTheListHolds) {
  ScratchDir dir;
  WriteFile(dir / "m_.gp", Legacy("a A 1 0 1 1\n"));
  WriteFile(dir / "x_.qorgp", Xml("x"));
  OwnedList list;
  // Records already in the list stay at its front, and each read appends after them.
  list.Add(QORGP_GP_CreateText("first", "t", "v", "d", nullptr, nullptr));
  ASSERT_EQ(QORGP_IO_ReadGPs("m", dir.path().c_str(), "", list.get()), 0);
  ASSERT_EQ(QORGP_IO_ReadGPs("x", dir.path().c_str(), "", list.get()), 0);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"first", "a", "x"}));
}

TEST(QorgpFiles, ModelAndScopeReadersOfTheLegacyPair) {
  ScratchDir dir;
  WriteFile(dir / "m.gp", Legacy("a A 1 0 1 1\n"));
  WriteFile(dir / "m_.gp2", Legacy("b B 1 0 1 1 Param_Id=1\n"));
  const char *d = dir.path().c_str();
  OwnedList model;
  // ReadModelGPs reads the .gp half (here the older m.gp name) and ReadSCGPs the .gp2 half.
  EXPECT_EQ(QORGP_IO_ReadModelGPs("m", d, "", model.get()), 0);
  EXPECT_EQ(model.Names(), (std::vector<std::string>{"a"}));
  OwnedList scope;
  EXPECT_EQ(QORGP_IO_ReadSCGPs("m", d, "", scope.get()), 0);
  EXPECT_EQ(scope.Names(), (std::vector<std::string>{"b"}));
  OwnedList none;
  EXPECT_EQ(QORGP_IO_ReadModelGPs("other", d, "", none.get()), -1);
  EXPECT_EQ(QORGP_IO_ReadSCGPs("other", d, "", none.get()), -1);

  char **names = nullptr;
  int count = 0;
  EXPECT_EQ(QORGP_IO_ReadModelGPNames("m", d, "", &names, &count), 0);
  // The second call adds its names to those the first handed out, so one list holding a and b is
  // freed once.
  EXPECT_EQ(QORGP_IO_ReadSCGPNames("m", d, "", &names, &count), 0);
  EXPECT_EQ(TakeNames(names, count), (std::vector<std::string>{"a", "b"}));
}

TEST(QorgpFiles, NamesOfThePairFailWhenTheLastFileReadFails) {
  ScratchDir dir;
  WriteFile(dir / "m_.gp", Legacy("a A 1 0 1 1\n"));
  WriteFile(dir / "m_.gp2", "junk\n");
  char **names = nullptr;
  int count = 0;
  // .gp reads but .gp2 fails, so the call gives -1 with count 0 and names null.
  EXPECT_EQ(QORGP_IO_ReadGPNames("m", dir.path().c_str(), "", &names, &count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(QORGP_IO_ReadGPNames("none", dir.path().c_str(), "", &names, &count), -1);
}

TEST(QorgpFiles, OneNamedFileInEitherFormat) {
  ScratchDir dir;
  WriteFile(dir / "legacy.txt", Legacy("a A 1 0 1 1\n"));
  WriteFile(dir / "params.xml", Xml("x"));
  OwnedList list;
  // The format is judged by content, not by the file's extension.
  EXPECT_EQ(QORGP_IO_ReadGPsFromFile((dir / "legacy.txt").c_str(), list.get()), 0);
  EXPECT_EQ(QORGP_IO_ReadGPsFromFile((dir / "params.xml").c_str(), list.get()), 0);
  EXPECT_EQ(QORGP_IO_ReadGPsFromFile((dir / "missing").c_str(), list.get()), -1);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"a", "x"}));

  WriteFile(dir / "neither", "plain text\n");
  qortest::CaptureMessages capture;
  // Text in neither format ends in the XML reader, whose syntax error is the only message, and the
  // list keeps its 2 records.
  EXPECT_EQ(QORGP_IO_ReadGPsFromFile((dir / "neither").c_str(), list.get()), -1);
  EXPECT_EQ(capture.err(), "syntax error at line 1\n");  // the XML reader's verdict
  EXPECT_EQ(list.size(), 2u);
}

TEST(QorgpFiles, WriteGPsKeepsTheFormatTheModelHas) {
  OwnedList list;
  list.Add(QORGP_GP_CreateInt("n", "Count", "3", "0", "10", "3", nullptr, nullptr));
  // A marker file in XML form, even empty or with another suffix, makes the write use XML.
  for (const char *marker : {"m_.qorgp", "m_.qorgp.1"}) {
    ScratchDir dir;
    WriteFile(dir / marker, "");
    ASSERT_EQ(QORGP_IO_WriteGPs("m", dir.path().c_str(), ".b2", list.get()), 0) << marker;
    EXPECT_TRUE(Exists(dir / "m_.qorgp.b2")) << marker;
    EXPECT_FALSE(Exists(dir / "m_.gp.b2")) << marker;
  }
  ScratchDir dir;
  // With no marker the legacy pair is written: .gp holds the integer record, and the exact text
  // includes the two trailing spaces on its line.
  ASSERT_EQ(QORGP_IO_WriteGPs("m", dir.path().c_str(), ".b2", list.get()), 0);
  EXPECT_FALSE(Exists(dir / "m_.qorgp.b2"));
  EXPECT_EQ(qorgptest::ReadFile(dir / "m_.gp.b2"),
            "# integer parameters\nn Count 3 0 10 3  \n# real parameters\n# text parameters\n");
  EXPECT_TRUE(Exists(dir / "m_.gp2.b2"));
}

TEST(QorgpFiles, ConvertLegacyPairToXml) {
  ScratchDir from;
  ScratchDir to;
  WriteFile(from / "m_.gp", "# integer parameters\n# real parameters\n"
                            "p Inlet_pressure 2*n 0 1e6 1 bar\n");
  WriteFile(from / "m_.gp2", "# integer parameters\n# text parameters\n"
                             "f Table_file t.txt none Data_Path=sub/f\n");
  // Underscores in titles become spaces, the .gp record becomes TYPE 1, the .gp2 text record TYPE
  // 3, and Data_Path becomes DATA_PATH.
  ASSERT_EQ(QORGP_IO_ConvertLegacyFileToXML("m", from.path().c_str(), "n", to.path().c_str(), ""), 0);
  EXPECT_EQ(qorgptest::ReadFile(to / "n_.qorgp"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE GP>\n"
            "<GLOBAL_PARAMS_LIST>\n"
            "\t<PARAMETER EVAL_ORDER=\"1\">\n"
            "\t\t<TYPE>1</TYPE>\n"
            "\t\t<VARNAME>p</VARNAME>\n"
            "\t\t<TITLE>Inlet pressure</TITLE>\n"
            "\t\t<VALUE>2*n</VALUE>\n"
            "\t\t<DEFAULT>1</DEFAULT>\n"
            "\t\t<MIN_VALUE>0</MIN_VALUE>\n"
            "\t\t<MAX_VALUE>1e6</MAX_VALUE>\n"
            "\t\t<UNIT>bar</UNIT>\n"
            "\t</PARAMETER>\n"
            "\t<PARAMETER EVAL_ORDER=\"1\">\n"
            "\t\t<TYPE>3</TYPE>\n"
            "\t\t<VARNAME>f</VARNAME>\n"
            "\t\t<TITLE>Table file</TITLE>\n"
            "\t\t<VALUE>t.txt</VALUE>\n"
            "\t\t<DEFAULT>none</DEFAULT>\n"
            "\t\t<DATA_PATH>sub/f</DATA_PATH>\n"
            "\t</PARAMETER>\n"
            "</GLOBAL_PARAMS_LIST>\n");
  // A missing source gives -1 and creates no output file.
  EXPECT_EQ(QORGP_IO_ConvertLegacyFileToXML("none", from.path().c_str(), "z", to.path().c_str(), ""), -1);
  EXPECT_FALSE(Exists(to / "z_.qorgp"));
}

TEST(QorgpFiles, NullArgumentsAreRefused) {
  OwnedList list;
  char **names = nullptr;
  int count = 0;
  // An empty suffix is accepted elsewhere, but each null argument here gives -1.
  EXPECT_EQ(QORGP_IO_ReadGPs(nullptr, "/tmp", "", list.get()), -1);
  EXPECT_EQ(QORGP_IO_ReadGPs("m", "/tmp", "", nullptr), -1);
  EXPECT_EQ(QORGP_IO_ReadGPNames("m", nullptr, "", &names, &count), -1);
  EXPECT_EQ(QORGP_IO_WriteGPs("m", "/tmp", nullptr, list.get()), -1);
  EXPECT_EQ(QORGP_IO_ReadGPsFromFile(nullptr, list.get()), -1);
}

}  // namespace
