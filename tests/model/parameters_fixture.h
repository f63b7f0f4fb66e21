// A model's parameter table over arrays the test owns, and a fixture that
// binds it to a fresh model instance whose run files live in a temporary
// directory: what the parameter loading and the parameter exports work on.
#ifndef QOR_TEST_PARAMETERS_FIXTURE_H
#define QOR_TEST_PARAMETERS_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../support/capture.h"
#include "quentorix_.h"
#include "runtime/circuit_binding.h"
#include "model/parameters.h"
#include "runtime/qorutils.h"

namespace qortest {

// Every integer and real starts as -7 and every text as "initial", so that a
// test sees which entries a load left alone.
struct ParameterTable {
  std::vector<ModelParamInfo> entries;
  std::vector<int> integers;
  std::vector<double> reals;
  std::vector<char *> texts;  // heap strings: the loading frees and replaces them
  ModelData data{};

  ParameterTable(std::vector<ModelParamInfo> tableEntries, int numIntegers, int numReals,
                 int numTexts)
      : entries(std::move(tableEntries)),
        integers(static_cast<size_t>(numIntegers), -7),
        reals(static_cast<size_t>(numReals), -7),
        texts(static_cast<size_t>(numTexts), nullptr) {
    for (char *&text : texts) text = strdup("initial");
    data.entries = entries.data();
    data.numEntries = static_cast<int>(entries.size());
    data.integers = integers.data();
    data.numIntegers = numIntegers;
    data.reals = reals.data();
    data.numReals = numReals;
    data.texts = texts.data();
    data.numTexts = numTexts;
  }
  ~ParameterTable() {
    for (char *text : texts) std::free(text);
  }
  ParameterTable(const ParameterTable &) = delete;
  ParameterTable &operator=(const ParameterTable &) = delete;

  // What the model instance's creation does: the table points at its arrays.
  void Attach(GlobalSystem *system) {
    data.variables = system->variables;
    data.numVariables = system->numVariables;
    data.states = system->y;
    data.numStates = system->numUnknowns;
  }
};

// The shape of the model instance the table is attached to.
struct InstanceShape {
  int explicitStates;
  int variables;
  int unknowns;
};

// A model instance bound as circuit "t_" to the table; its run files are named
// after <dir>/t_ in a directory of the test's own.
class ParameterTableFixture : public ::testing::Test {
 protected:
  ParameterTableFixture(std::vector<ModelParamInfo> entries, int numIntegers, int numReals,
                        int numTexts, InstanceShape instanceShape)
      : table(std::move(entries), numIntegers, numReals, numTexts), shape(instanceShape) {}

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("qor_param_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    system = SetGlobalSystem(InitGlobalSystem(shape.explicitStates, shape.variables,
                                              shape.unknowns, 0));
    table.Attach(system);
    QorBindCircuit("t_", &table.data);
    ConstructFileNames(system, (dir / "t_").c_str(), nullptr);
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    QorBindCircuit(nullptr, nullptr);
    std::filesystem::remove_all(dir);
  }
  // Writes the run's data file.
  void WriteData(const std::string &text) {
    std::FILE *f = std::fopen(GetDataFileName(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }

  CaptureMessages capture;
  ParameterTable table;
  InstanceShape shape;
  GlobalSystem *system = nullptr;
  std::filesystem::path dir;
};

}  // namespace qortest

#endif
