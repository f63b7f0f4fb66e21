// Helpers for the units tests: each test runs in a fresh scratch directory
// made the current directory, with QOR unset, a current global system and the
// library's messages captured. Units files are written there by the tests.
#ifndef QOR_TEST_UNITS_SUPPORT_H
#define QOR_TEST_UNITS_SUPPORT_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/capture.h"
#include "expressions/units/units.h"
#include "runtime/qorutils.h"

namespace qortest {

inline std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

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

struct UnitsFixture : ::testing::Test {
  CaptureMessages capture;
  GlobalSystem *system = nullptr;
  std::filesystem::path scratch;
  std::filesystem::path previous;

  void SetUp() override {
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "qorunits_XXXXXX").string();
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
  // found no files: conversion texts go through the expression parser, which
  // may load the global parameters on its first number.
  std::string err() const {
    std::string text = capture.err();
    const std::string notice = "####### ReadGlobalParamFile:";
    for (size_t at; (at = text.find(notice)) != std::string::npos;) {
      const size_t end = text.find('\n', at);
      text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return text;
  }

  // Writes QOR.units into the current directory.
  static void WriteUnits(const std::string &text) { WriteText("QOR.units", text); }
};

}  // namespace qortest
#endif
