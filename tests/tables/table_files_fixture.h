// Fixture of the table file tests: each test runs in a fresh scratch
// directory made the current directory (see ScratchDirectoryTest), where the
// units file of the tests is written. The stores are process-wide; each test
// runs in its own process.
#ifndef QOR_TEST_TABLE_FILES_FIXTURE_H
#define QOR_TEST_TABLE_FILES_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/scratch_directory_fixture.h"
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

struct TableFilesTest : ScratchDirectoryTest {
  TableFilesTest() : ScratchDirectoryTest("qortables_") {}

  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    if (HasFatalFailure()) return;
    Write("QOR.units", TableUnitsFile());
    capture.clear();  // the system's creation notice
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
