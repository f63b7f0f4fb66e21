// Fixture of the tests that read files by relative name: each test runs in a
// fresh scratch directory made the current directory, with QOR unset (so no
// installed files are found), a current global system whose end of run
// (which empties the process-wide stores) closes the test, and the library's
// messages captured.
#ifndef QOR_TEST_SCRATCH_DIRECTORY_FIXTURE_H
#define QOR_TEST_SCRATCH_DIRECTORY_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "capture.h"
#include "runtime/qorutils.h"

namespace qortest {

struct ScratchDirectoryTest : ::testing::Test {
  // The scratch directory is named after prefix, followed by mkdtemp's letters.
  explicit ScratchDirectoryTest(std::string prefix) : prefix_(std::move(prefix)) {}

  CaptureMessages capture;
  GlobalSystem *system = nullptr;
  std::filesystem::path scratch;
  std::filesystem::path previous;

  void SetUp() override {
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix_ + "XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    std::filesystem::current_path(scratch);
    unsetenv("QOR");
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
  }
  void TearDown() override {
    QorCallAtEnd(0);
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }

  // The error stream without the global-parameter store's notice that it
  // found no files: unit conversions and conversion texts go through the
  // expression parser, which may load the global parameters on its first
  // number.
  std::string err() const {
    std::string text = capture.err();
    const std::string notice = "####### ReadGlobalParamFile:";
    for (size_t at; (at = text.find(notice)) != std::string::npos;) {
      const size_t end = text.find('\n', at);
      text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return text;
  }

 private:
  std::string prefix_;
};

}  // namespace qortest
#endif
