// Running a program to completion: search, access test, expansion, failures.
#include <errno.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cosim_fixture.h"

namespace {

using qortest::CosimTest;
using qortest::StatusOf;

// Instance number passed by address; the messages name it as "n instance 1".
int instance1 = 1;

TEST_F(CosimTest, ASearchedProgramRunsAndIsWaitedFor) {
  // startexecp looks "true" up on PATH, and status 0 means the run was not ended.
  EXPECT_EQ(StatusOf([] { startexecp("n", &instance1, "true", nullptr); }), 0);
  const int pid = childPid();
  EXPECT_GT(pid, 0);
  EXPECT_NE(capture.err().find("Child is " + std::to_string(pid) + "\n"), std::string::npos);
  errno = 0;
  // The child has already been waited for inside the call, so nothing is left to reap.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // already reaped
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(CosimTest, AMissingProgramFailsTheAccessTest) {
  // The message quotes the path exactly as given.
  EXPECT_EQ(StatusOf([] { startexec("n", &instance1, "/nonexistent", nullptr); }), 1);
  EXPECT_EQ(capture.err(),
            "\n\nn instance 1\nFile '/nonexistent' does not exist or is not an "
            "executable.\nFatal.\n\n");
}

TEST_F(CosimTest, AProgramsFailureStatusIsNotExamined) {
  // In "exit3" mode the child ends with a failure status, yet the call still gives 0.
  setenv("QOR_SLAVE_MODE", "exit3", 1);
  char program[] = QOR_SLAVE_CHILD;
  char marker[] = "marker";
  // The argument list is null-terminated and starts with the program itself, as the child's
  // ran.txt shows.
  char *argv[] = {program, marker, nullptr};
  EXPECT_EQ(StatusOf([&] { startexec("n", &instance1, QOR_SLAVE_CHILD, argv); }), 0);
  // The program had ended (it wrote its file just before) and got the list as given.
  EXPECT_EQ(qortest::ReadFile("ran.txt"), std::string(QOR_SLAVE_CHILD) + " marker\n");
}

// path is what the call receives, search picks startexecp over startexec, and message is null when
// the run must succeed and write ran.txt.
struct SearchCase {
  const char *path;
  bool search;
  bool variableSet;
  bool fromOtherDirectory;
  int status;
  const char *message;
};

class Search : public CosimTest, public ::testing::WithParamInterface<SearchCase> {};

// QORTESTBIN names a directory on PATH that holds the child as "prog".
TEST_P(Search, ExpansionSearchAndAccessTestAsTheCallAsks) {
  const SearchCase &c = GetParam();
  const std::filesystem::path bin = scratch / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::copy_file(QOR_SLAVE_CHILD, bin / "prog");
  setenv("QOR_SLAVE_MODE", "exit3", 1);
  if (c.variableSet) setenv("QORTESTBIN", bin.c_str(), 1);
  else unsetenv("QORTESTBIN");
  // bin is put first on PATH so that a search for "prog" finds the copy.
  setenv("PATH", (bin.string() + ":" + getenv("PATH")).c_str(), 1);
  std::filesystem::create_directories(scratch / "elsewhere");
  // From elsewhere, a bare "prog" resolves only through the PATH search.
  if (c.fromOtherDirectory) std::filesystem::current_path(scratch / "elsewhere");

  const int status = StatusOf([&] {
    if (c.search) startexecp("n", &instance1, c.path, nullptr);
    else startexec("n", &instance1, c.path, nullptr);
  });
  EXPECT_EQ(status, c.status) << c.path;
  if (c.message != nullptr)
    EXPECT_NE(capture.err().find(c.message), std::string::npos) << capture.err();
  else
    EXPECT_TRUE(std::filesystem::exists("ran.txt")) << c.path;
}

// $QORTESTBIN is expanded only while it is set; unset, the text stays as written and the failure
// message quotes it unexpanded.
INSTANTIATE_TEST_SUITE_P(
    Paths, Search,
    ::testing::Values(
        SearchCase{"$QORTESTBIN/prog", false, true, false, 0, nullptr},
        SearchCase{"prog", true, true, true, 0, nullptr},
        SearchCase{"prog", false, true, true, 1,
                   "\n\nn instance 1\nFile 'prog' does not exist or is not an "
                   "executable.\nFatal.\n\n"},
        SearchCase{"$QORTESTBIN/prog", false, false, false, 1,
                   "File '$QORTESTBIN/prog' does not exist or is not an executable.\nFatal.\n\n"}));

TEST_F(CosimTest, AFileThatCannotRunIsReportedWithTheStartsMessage) {
  { std::ofstream("data.txt") << "text\n"; }
  // The file exists but cannot run, and it gets the start's message rather than the access test's.
  EXPECT_EQ(StatusOf([] { startexec("n", &instance1, "data.txt", nullptr); }), 1);
  EXPECT_NE(capture.err().find("\n\nn instance 1\nSpecified file is not executable or has "
                               "invalid executable-file format\nCan't start data.txt\n\n"),
            std::string::npos)
      << capture.err();
}

}  // namespace
