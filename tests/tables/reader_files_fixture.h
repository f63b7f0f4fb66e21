// Test helper for the file readers: a private temporary directory that the
// test fills with small files and that is removed with the object, a current
// global system whose end of run (which empties the table stores) closes the
// test, and the captured messages of the library.
#ifndef QOR_TEST_READER_FILES_FIXTURE_H
#define QOR_TEST_READER_FILES_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/capture.h"
#include "runtime/qorutils.h"

namespace readertest {

class ReaderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qor-readers-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    system_ = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    capture.clear();  // the system's own greeting
  }
  void TearDown() override {
    QorCallAtEnd(0);
    DeleteGlobalSystem(system_);
    SetGlobalSystem(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Writes content into the file `name` of the directory; returns its path.
  std::string Write(const std::string &name, const std::string &content) {
    const std::string path = (std::filesystem::path(dir_) / name).string();
    FILE *f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f != nullptr) {
      std::fwrite(content.data(), 1, content.size(), f);
      std::fclose(f);
    }
    return path;
  }
  std::string Path(const std::string &name) const {
    return (std::filesystem::path(dir_) / name).string();
  }

  qortest::CaptureMessages capture;

 private:
  std::string dir_;
  GlobalSystem *system_ = nullptr;
};

// Runs body, which may end the run, and gives the exit status (0 when it
// returned normally).
template <class Body>
int ExitStatusOf(Body &&body) {
  return qor::GuardStatus("test", [&] {
    body();
    return 0;
  });
}

}  // namespace readertest
#endif
