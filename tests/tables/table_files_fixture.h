// Fixture of the table file tests: each test runs in a fresh scratch
// directory made the current directory (where the units file of the tests is
// written), with a current global system and the library's messages captured.
// The stores are process-wide; each test runs in its own process.
#ifndef QOR_TEST_TABLE_FILES_FIXTURE_H
#define QOR_TEST_TABLE_FILES_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "case_label.h"
#include "runtime/qorutils.h"
#include "tables/table_files.h"

namespace qortest {

// Pa with bar (factor 1e5), K with degC (offset 273.15) and degF.
inline const char *TableUnitsFile() {
  return "#Pressure\n"
         "Pa\n"
         "bar -> Pa *1e5\n"
         "#Temperature\n"
         "K\n"
         "degC -> K +273.15\n"
         "degF -> K /1.8+255.37222222222222\n"
         "#Length\n"
         "m\n"
         "mm -> m *1e-3\n"
         "#Mass\n"
         "kg\n";
}

struct TableFilesTest : ::testing::Test {
  CaptureMessages capture;
  GlobalSystem *system = nullptr;
  std::filesystem::path scratch;
  std::filesystem::path previous;

  void SetUp() override {
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "qortables_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    std::filesystem::current_path(scratch);
    unsetenv("QOR");
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    Write("QOR.units", TableUnitsFile());
    capture.clear();  // the system's creation notice
  }
  void TearDown() override {
    QorCallAtEnd(0);
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }

  // Writes a file (relative names: in the scratch directory) and returns its path.
  std::string Write(const std::string &name, const std::string &text) {
    const std::filesystem::path path = std::filesystem::path(name).is_absolute()
                                           ? std::filesystem::path(name)
                                           : scratch / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::string out() const { return capture.out(); }
  // The error stream without the global-parameter store's notice that it
  // found no files (unit conversions may load the global parameters).
  std::string err() const {
    std::string text = capture.err();
    const std::string notice = "####### ReadGlobalParamFile:";
    for (size_t at; (at = text.find(notice)) != std::string::npos;) {
      const size_t end = text.find('\n', at);
      text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return text;
  }
};

// Copies of a C array, for comparisons.
template <class T>
std::vector<T> Values(const T *data, int n) {
  return data == nullptr || n <= 0 ? std::vector<T>{} : std::vector<T>(data, data + n);
}

// Frees what a reader handed out.
template <class... P>
void FreeAll(P *...pointers) {
  (std::free(pointers), ...);
}

}  // namespace qortest
#endif
