// Helpers for the units tests: each test runs in a fresh scratch directory
// made the current directory (see ScratchDirectoryTest). Units files are
// written there by the tests.
#ifndef QOR_TEST_UNITS_SUPPORT_H
#define QOR_TEST_UNITS_SUPPORT_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "../support/scratch_directory_fixture.h"
#include "../support/text_file.h"
#include "expressions/units/units.h"
#include "runtime/qorutils.h"

namespace qortest {

// A readable test-case name: the row number and the row's text with every
// character that cannot stand in a name replaced.
inline std::string CaseName(size_t index, const std::string &text) {
  std::string name = "row" + std::to_string(index) + "_";
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// The units file of the acceptance checks, as test data.
inline std::string AcceptanceUnits() {
  return ReadText(std::string(QOR_TEST_DATA_DIR) + "/units_acceptance.units");
}

struct UnitsFixture : ScratchDirectoryTest {
  UnitsFixture() : ScratchDirectoryTest("qorunits_") {}

  // The units database is the process's: a database read without a model
  // system outlives its test (no end of run frees it), so each test starts
  // and ends without one.
  void SetUp() override {
    FreeAllUnitStuff();
    ScratchDirectoryTest::SetUp();
  }
  void TearDown() override {
    ScratchDirectoryTest::TearDown();
    FreeAllUnitStuff();
  }

  // Writes QOR.units into the current directory.
  static void WriteUnits(const std::string &text) { WriteText("QOR.units", text); }
};

}  // namespace qortest
#endif
