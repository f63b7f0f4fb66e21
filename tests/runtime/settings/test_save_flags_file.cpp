// The save-flags file <circuit>.ssf and the title search over its lines.
#include <string>
#include <vector>

#include "../../support/outputs_fixture.h"

namespace {

struct SaveFlagsTest : ::testing::Test {
  static constexpr int V = 6;
  qortest::CaptureMessages capture;
  qortest::OutputsModel model{V};
  // The titles the search keeps are the process's until the end of the run
  // releases them: each test starts without them and ends its run.
  void SetUp() override {
    FreeSSFList();
    model.system->resultsOutput = InitQORResOutput(V);
    capture.clear();
  }
  void TearDown() override { QorCallAtEnd(0); }
  std::vector<int> Flags() {
    const int *f = model.system->resultsOutput->saveFlags;
    return std::vector<int>(f, f + V);
  }
};

TEST_F(SaveFlagsTest, MissingFileSavesEveryVariable) {
  EXPECT_EQ(InitSaveFlags(model.system), V);
  EXPECT_EQ(Flags(), std::vector<int>(V, 1));
  EXPECT_EQ(model.system->resultsOutput->headerBytes, 8);
}

TEST_F(SaveFlagsTest, EachLineStartsWithItsVariablesFlag) {
  model.Write(".ssf",
              "1 pipe instance 1 p \n"
              "0 pipe instance 1 h \n"
              "  -3 leading blanks and a negative flag still save\n"
              "title without a number\n"
              "99999999999999999999 too large for an int, still non-zero\n");
  // The sixth line is missing: that variable is not saved.
  EXPECT_EQ(InitSaveFlags(model.system), 3);
  EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(model.system->resultsOutput->headerBytes, 8 + 4 * 3);
}

TEST_F(SaveFlagsTest, ALongTitleLineStaysOneLine) {
  model.Write(".ssf", "0 " + std::string(5000, 'x') + "\n1\n1\n1\n1\n1\n");
  EXPECT_EQ(InitSaveFlags(model.system), 5);
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 1, 1, 1, 1}));
}

TEST_F(SaveFlagsTest, EverySavedVariableGivesAFullHeader) {
  model.Write(".ssf", "1\n1\n1\n1\n1\n1");  // the last line without its line feed
  EXPECT_EQ(InitSaveFlags(model.system), V);
  EXPECT_EQ(model.system->resultsOutput->headerBytes, 8);
}

TEST_F(SaveFlagsTest, TitleSearchFindsTheFirstLineHoldingTheKey) {
  model.Write(".ssf",
              "1 pipe instance 1 p \n"
              "1 pipe instance 12 p \n"
              "1 pipe instance 2 p \n"
              "0 pipe instance 2 p again\n");
  EXPECT_EQ(GetVarIndexFromTitle("pipe", 2, "p"), 2);
  EXPECT_EQ(GetVarIndexFromTitle("pipe", 1, "p"), 0);
  EXPECT_EQ(GetVarIndexFromTitle("pipe", 12, "p"), 1);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(GetVarIndexFromTitle("pipe", 3, "p"), -1);
  EXPECT_EQ(capture.err(), "\nUnable to find rank of variable ' pipe instance 3 p '\n");
  // The kept lines are released at the end of the run.
  QorCallAtEnd(0);
  model.Write(".ssf", "1 valve instance 1 x \n");
  EXPECT_EQ(GetVarIndexFromTitle("valve", 1, "x"), 0);
}

TEST_F(SaveFlagsTest, TitleSearchWithoutFileReportsBoth) {
  EXPECT_EQ(GetVarIndexFromTitle("pipe", 1, "p"), -1);
  EXPECT_EQ(capture.err(), "Unable to open '" + model.Path(".ssf") +
                               "'\n\nUnable to find rank of variable ' pipe instance 1 p '\n");
}

}  // namespace
