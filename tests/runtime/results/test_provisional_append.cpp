// A continuation's records until its first host step succeeds: undone, the
// old file is back byte for byte, also the trailing full record of a subset
// file and the part of a record a killed run left, which the first records
// write over; settled, they stand. The old file of each case holds three
// records at 0.5, 1 and 1.5 s.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../support/outputs_fixture.h"
#include "runtime/results/provisional_append.h"

namespace {

using qor::results::SettleAppend;
using qor::results::UndoAppend;

std::string Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int32_t RecordCount(const std::string &path) {
  int32_t r = -1;
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char *>(&r), sizeof r);
  return r;
}

struct ProvisionalAppendTest : ::testing::Test {
  static constexpr int V = 8;
  qortest::CaptureMessages capture;
  std::unique_ptr<qortest::OutputsModel> model = std::make_unique<qortest::OutputsModel>(V);
  GlobalSystem *system() { return model->system; }
  ResultsOutput *output() { return system()->resultsOutput; }
  std::string Results() const { return model->Path(".results"); }

  void Open() {
    double t = 0.0;
    QorReadFile(system(), &t, system()->y);
  }
  void WriteRecords(double from, int count) {
    for (int r = 0; r < count; ++r) {
      for (int i = 0; i < V; ++i) system()->variables[i] = 100.0 * r + i;
      QORResOutputResults(system(), from + 0.5 * r);
    }
  }
  // The old file, then the continuation opened on it.
  void OldFileAndContinuation(bool subset, const std::string &tail) {
    std::filesystem::remove(model->Path(".ssf"));
    if (subset) model->Write(".ssf", "0\n0\n0\n0\n0\n1\n0\n1\n");
    Open();
    WriteRecords(0.5, 3);
    CloseResultsFile(system());
    if (!tail.empty()) std::ofstream(Results(), std::ios::binary | std::ios::app) << tail;
    model->SetContinuation(true);
    Open();
    ASSERT_EQ(output()->recordsWritten, 3);
  }
};

TEST_F(ProvisionalAppendTest, UndoneRecordsLeaveTheOldFileByteForByte) {
  struct Case {
    const char *what;
    bool subset;
    std::string tail;  // bytes after the counted records and any trailing full record
    int records;       // appended before the undo
  };
  const Case cases[] = {
      {"whole records, one appended", false, "", 1},
      {"whole records, several appended", false, "", 4},
      {"subset, its trailing full record written over", true, "", 1},
      {"subset, several appended", true, "", 5},
      {"part of a record a killed run left", false, std::string(20, 'x'), 1},
      {"a tail longer than what is written", true, std::string(3000, 'y'), 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OldFileAndContinuation(c.subset, c.tail);
    const std::string old = Bytes(Results());
    WriteRecords(1.5, c.records);
    ASSERT_NE(Bytes(Results()), old);
    EXPECT_TRUE(UndoAppend(output()));
    EXPECT_EQ(Bytes(Results()), old);
    CloseResultsFile(system());
    EXPECT_EQ(Bytes(Results()), old);
    model->SetContinuation(false);
  }
}

// After an undo the writer stands at the old end again: the next records
// follow the old ones and R counts them.
TEST_F(ProvisionalAppendTest, RecordsAfterAnUndoFollowTheOldOnes) {
  OldFileAndContinuation(true, "");
  WriteRecords(1.5, 2);
  ASSERT_TRUE(UndoAppend(output()));
  WriteRecords(2.0, 1);
  CloseResultsFile(system());
  EXPECT_EQ(RecordCount(Results()), 4);
  // Header 16, four records of 3 doubles, one trailing full record.
  EXPECT_EQ(Bytes(Results()).size(), 16u + 4 * 24 + 8 * (V + 1));
}

// Settled records stand: a later undo, as after a failed later step, and the
// close leave them.
TEST_F(ProvisionalAppendTest, SettledRecordsStand) {
  OldFileAndContinuation(false, "");
  WriteRecords(1.5, 2);
  SettleAppend(output());
  const std::string appended = Bytes(Results());
  EXPECT_TRUE(UndoAppend(output()));
  CloseResultsFile(system());
  EXPECT_EQ(Bytes(Results()), appended);
  EXPECT_EQ(RecordCount(Results()), 5);
}

// A new run empties the file at its start-up; it has nothing to give back.
TEST_F(ProvisionalAppendTest, NewRunHasNothingToUndo) {
  Open();
  WriteRecords(0.5, 2);
  const std::string written = Bytes(Results());
  EXPECT_TRUE(UndoAppend(output()));
  EXPECT_EQ(Bytes(Results()), written);
}

}  // namespace
