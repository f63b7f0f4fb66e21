// Fixture of the tests whose objects are read from files during a run: a run
// (see DiscontinuityHarness) whose files go to a fresh directory, where the
// test writes its input files, and the library's messages captured.
#ifndef QOR_TEST_RUN_FILES_FIXTURE_H
#define QOR_TEST_RUN_FILES_FIXTURE_H

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/capture.h"
#include "../support/discontinuity_harness.h"

namespace qortest {

struct RunFilesTest : ::testing::Test {
  DiscontinuityHarness run;
  CaptureMessages capture;

  // Writes the file into the run's directory and returns its path.
  std::string Write(const std::string &file, const std::string &content) {
    const std::string path = (run.directory() / file).string();
    std::ofstream(path) << content;
    return path;
  }
};

}  // namespace qortest
#endif
