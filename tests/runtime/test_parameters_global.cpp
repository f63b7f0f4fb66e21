// The parameter file read against the model's global parameters: numeric
// lines are expressions over them, text lines expand their references, and a
// hidden state line deciphers before it is evaluated.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "expressions/gp_store.h"
#include "expressions/hidden/hidden_cipher.h"
#include "quentorix_.h"
#include "runtime/circuit_binding.h"
#include "runtime/parameters.h"
#include "runtime/qorutils.h"

namespace {

namespace fs = std::filesystem;

// Written to t_.gp: a is 2, b is a*3.5 = 7, and f expands ${DIR} to /data, giving /data/t.txt.
const char kGlobalParameters[] =
    "# integer parameters\n"
    "a A 2 0 10 2\n"
    "# real parameters\n"
    "b B a*3.5 0 100 7 -\n"
    "# text parameters\n"
    "dir Dir /data /data\n"
    "f F ${DIR}/t.txt none\n";

// Entries: 0 integer, 1 real, 2 text, 3 state y[0] (variable 1).
struct GlobalParametersFixture : ::testing::Test {
  qortest::CaptureMessages capture;
  std::vector<ModelParamInfo> entries{{QOR_PARAM_INTEGER, 1, 0, -1, 0},
                                      {QOR_PARAM_REAL, 1, 0, -1, 0},
                                      {QOR_PARAM_TEXT, 1, 0, -1, 0},
                                      {QOR_PARAM_STATE, 1, 0, 1, 1}};
  // The slots start at -7, so a loaded value can be told apart from one that was never touched.
  int integers[1] = {-7};
  double reals[1] = {-7};
  char *texts[1] = {nullptr};
  ModelData data{};
  GlobalSystem *system = nullptr;
  fs::path dir;

  void SetUp() override {
    // The directory is named after the process and the test, so separate tests and parallel runs
    // never share files.
    dir = fs::temp_directory_path() /
          ("qor_param_gp_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    texts[0] = strdup("initial");
    data.entries = entries.data();
    data.numEntries = static_cast<int>(entries.size());
    data.integers = integers;
    data.numIntegers = 1;
    data.reals = reals;
    data.numReals = 1;
    data.texts = texts;
    data.numTexts = 1;
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 1, 0));
    // The variable and state arrays point into the system, so loading the state line writes
    // straight into system->y.
    data.variables = system->variables;
    data.numVariables = system->numVariables;
    data.states = system->y;
    data.numStates = system->numUnknowns;
    // Binding the circuit and building the file names under dir makes both the data file and t_.gp
    // resolve inside the temporary directory; t_.gp is then written before any test loads.
    QorBindCircuit("t_", &data);
    ConstructFileNames(system, (dir / "t_").c_str(), nullptr);
    std::ofstream(dir / "t_.gp") << kGlobalParameters;
    capture.clear();
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    QorBindCircuit(nullptr, nullptr);
    std::free(texts[0]);
    fs::remove_all(dir);
  }
  void WriteData(const std::string &text) {
    // Binary mode writes the lines exactly as given, and the assertion ends the helper if the file
    // cannot be created.
    std::FILE *f = std::fopen(GetDataFileName(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  static std::string HiddenLine(const char *expression) {
    unsigned capacity = 0;
    // qorhydfets starts from a null buffer with capacity 0, and its result is freed here; a null
    // result leaves only the "@#" marker on the line.
    char *envelope = qorhydfets(nullptr, &capacity, expression);
    std::string line = std::string("@#") + (envelope != nullptr ? envelope : "");
    std::free(envelope);
    return line;
  }
};

TEST_F(GlobalParametersFixture, LinesAreExpressionsOverGlobalParameters) {
  // a = 2, b = 7: the integer line 2.9 truncates to 2, the real 7/7 = 1, the
  // state (b*2) = 14.
  WriteData("a+0.9\nb/7\nf\n" + HiddenLine("b*2") + "\n");
  // The capture's stderr is streamed on failure, so the loader's own message shows which line
  // failed.
  EXPECT_EQ(QORLoadParameters(), 1) << capture.err();
  EXPECT_EQ(integers[0], 2);
  EXPECT_DOUBLE_EQ(reals[0], 1.0);
  EXPECT_STREQ(texts[0], "/data/t.txt");
  EXPECT_DOUBLE_EQ(system->y[0], 14.0);
}

TEST_F(GlobalParametersFixture, UnknownNameFailsWithTheDataFileNamed) {
  WriteData("a+0.9\nzz+1\nf\n" + HiddenLine("b*2") + "\n");
  // The second line names zz, which is not a global parameter, so the load stops with status -5.
  EXPECT_EQ(QORLoadParameters(), -5);
  EXPECT_TRUE(capture.err().ends_with("\nUnable to interpret the value for expression 'zz+1'.\n"))
      << capture.err();
  char buffer[256];
  // QORGetErrorMsg turns -5 into a message that names the full data file path and returns 1 on
  // success.
  ASSERT_EQ(QORGetErrorMsg(-5, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer),
            "Failed to get parameter value from " + (dir / "t_.data").string() + ".");
}

}  // namespace
