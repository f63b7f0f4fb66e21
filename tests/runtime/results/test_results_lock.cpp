// A run's hold on its results file: taken at the start-up before the file is
// read or truncated, kept while the run writes, ended when the file closes.
// Another holder is stood in for by a lock of the test's own on the file.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../support/outputs_fixture.h"
#include "platform/file_lock.h"

namespace {

std::string Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ResultsLockTest : ::testing::Test {
  qortest::CaptureMessages capture;
  std::unique_ptr<qortest::OutputsModel> model = std::make_unique<qortest::OutputsModel>();
  GlobalSystem *system() { return model->system; }
  std::string Results() const { return model->Path(".results"); }
  // The start-up's open slot; its status when a fatal error ended it.
  int Open() {
    return qor::GuardStatus("test", [&] {
      double t = 0.0;
      QorReadFile(system(), &t, system()->y);
      return 0;
    });
  }
  // Whether another open of the file could take the lock now.
  bool Free() const {
    const int fd = qor_lock_file(Results().c_str(), 0);
    if (fd < 0) return false;
    qor_unlock_file(fd);
    return true;
  }
};

TEST_F(ResultsLockTest, HeldFromTheStartUpUntilTheFileCloses) {
  struct Case {
    const char *what;
    bool continuation;
  };
  const Case cases[] = {{"new file", false}, {"continuation", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    model->SetContinuation(c.continuation);
    ASSERT_EQ(Open(), 0);
    QORResOutputResults(system(), 0.5);
    EXPECT_FALSE(Free());
    CloseResultsFile(system());
    EXPECT_TRUE(Free());
  }
  // The continuation appended to the first run's file.
  EXPECT_EQ(system()->resultsOutput->recordsWritten, 2);
}

// The start-up opens the results path once: the old file is read, and the
// file emptied or appended to, through the open file that took the lock, so
// a path swapped after the lock (a symlink flipped, another file renamed over
// it) cannot lead the run to empty or write a file it does not hold. Every
// descriptor the process keeps on the file after the start-up must therefore
// be one open file, which they show by sharing its position.
TEST_F(ResultsLockTest, StartUpKeepsOneOpenFileOfTheResultsPath) {
  struct Case {
    const char *what;
    bool oldFile, continuation, finalValues;
  };
  const Case cases[] = {
      {"new file", false, false, false},
      {"over an old file", true, false, false},
      {"continuation", true, true, false},
      {"old final values", true, false, true},
      {"continuation without an old file", false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    model->SetContinuation(false);
    model->SetUseFinalValues(false);
    std::filesystem::remove(Results());
    if (c.oldFile) {
      ASSERT_EQ(Open(), 0);
      QORResOutputResults(system(), 0.5);
      CloseResultsFile(system());
    }
    model->SetContinuation(c.continuation);
    model->SetUseFinalValues(c.finalValues);
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(model->Continuation(), c.continuation && c.oldFile);

    const std::filesystem::path file = std::filesystem::canonical(Results());
    std::vector<int> descriptors;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path(), error) == file)
        descriptors.push_back(std::stoi(entry.path().filename().string()));
    }
    ASSERT_FALSE(descriptors.empty());
    const off_t mark = 4321;
    ASSERT_EQ(lseek(descriptors.front(), mark, SEEK_SET), mark);
    for (int fd : descriptors) EXPECT_EQ(lseek(fd, 0, SEEK_CUR), mark) << "descriptor " << fd;
    CloseResultsFile(system());
  }
}

// A run without a results file holds none.
TEST_F(ResultsLockTest, RunWithoutResultsHoldsNothing) {
  model->Write(".results", "an earlier run's results");
  model->SetNoResults(true);
  ASSERT_EQ(Open(), 0);
  EXPECT_TRUE(Free());
}

// A file another run holds ends this start-up with the file's name and the
// holder, before the old file is read or the file truncated; so for a
// continuation and a run from old final values as for a new file.
TEST_F(ResultsLockTest, FileHeldByAnotherRunEndsTheStartUpAndStaysAsItWas) {
  struct Case {
    const char *what;
    bool continuation, finalValues;
  };
  const Case cases[] = {
      {"new file", false, false}, {"continuation", true, false}, {"old final values", false, true}};
  model->SetFinalTime(10.0);
  ASSERT_EQ(Open(), 0);
  QORResOutputResults(system(), 0.5);
  CloseResultsFile(system());
  const std::string earlier = Bytes(Results());
  const int other = qor_lock_file(Results().c_str(), 0);
  ASSERT_GE(other, 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    model->SetContinuation(c.continuation);
    model->SetUseFinalValues(c.finalValues);
    capture.clear();
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(capture.err(), "Cannot open results file '" + Results() + "': another run (process " +
                                 std::to_string(getpid()) + ") is writing it\n");
    EXPECT_EQ(system()->resultsOutput->fileDescriptor, -1);
    EXPECT_EQ(Bytes(Results()), earlier);
  }
  qor_unlock_file(other);
  model->SetContinuation(false);
  model->SetUseFinalValues(false);
  EXPECT_EQ(Open(), 0);
}

// A continuation whose old file is missing takes the hold on the new file.
TEST_F(ResultsLockTest, ContinuationWithoutAnOldFileHoldsTheNewOne) {
  model->SetContinuation(true);
  ASSERT_EQ(Open(), 0);
  EXPECT_FALSE(model->Continuation());
  EXPECT_FALSE(Free());
}

// The record's end closes the file and ends the hold, also without a
// terminate (a host may unload after a failed start-up).
TEST_F(ResultsLockTest, FreeingTheRecordEndsTheHold) {
  ASSERT_EQ(Open(), 0);
  EXPECT_FALSE(Free());
  FreeResultsOutput(system()->resultsOutput);
  system()->resultsOutput = nullptr;
  EXPECT_TRUE(Free());
}

}  // namespace
