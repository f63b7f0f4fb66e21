// The built model library, loaded as a host loads it: every export resolves,
// and a run through the exports writes its files.
#include <dlfcn.h>

#include <fstream>
#include <regex>
#include <set>

#include "demo_fixture.h"

namespace {

// The exported names, read from the linker's version script.
std::set<std::string> ExportMapNames() {
  std::ifstream map(std::string(QOR_DEMO_INPUTS) + "/../../src/interfaces/standalonesimulator/exports.map");
  std::stringstream text;
  text << map.rdbuf();
  const std::string all = text.str();
  const std::string global = all.substr(all.find("global:") + 7, all.find("local:") - all.find("global:") - 7);
  std::set<std::string> names;
  const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
  for (auto it = std::sregex_iterator(global.begin(), global.end(), word); it != std::sregex_iterator(); ++it)
    names.insert(it->str());
  return names;
}

class ModelLibrary : public qortest::DemoRun {
 protected:
  void SetUp() override {
    qortest::DemoRun::SetUp();
    QorRegisterCircuit(nullptr);  // the library brings its own
    handle = dlopen(QOR_DEMO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle != nullptr) dlclose(handle);
    qortest::DemoRun::TearDown();
  }
  template <class F>
  F *Symbol(const char *name) {
    return reinterpret_cast<F *>(dlsym(handle, name));
  }
  void *handle = nullptr;
};

TEST_F(ModelLibrary, ExportsEveryHostFunction) {
  const std::set<std::string> names = ExportMapNames();
  EXPECT_EQ(names.size(), 44u);
  for (const std::string &name : names) EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << name;
  // Runtime services keep C linkage inside but are not exported.
  for (const char *internal : {"InitGlobalSystem", "QorRegisterCircuit", "qorInitModel", "res",
                               "dlimit_", "SetUpLockedStates"})
    EXPECT_EQ(dlsym(handle, internal), nullptr) << internal;
}

TEST_F(ModelLibrary, RunsThroughItsExports) {
  auto construct = Symbol<decltype(_constructFileNames)>("_constructFileNames");
  auto setFinal = Symbol<decltype(QORSetFinalTime)>("QORSetFinalTime");
  auto init = Symbol<decltype(STDSIMInitModel)>("STDSIMInitModel");
  auto step = Symbol<decltype(STDSIMdoAStep2)>("STDSIMdoAStep2");
  auto terminate = Symbol<decltype(STDSIMTerminate)>("STDSIMTerminate");
  auto unload = Symbol<decltype(QORSignalModelUnload)>("QORSignalModelUnload");
  auto sizes = Symbol<decltype(QORGetSizes)>("QORGetSizes");
  auto install = Symbol<decltype(QORInstallfprintf)>("QORInstallfprintf");
  ASSERT_TRUE(construct && setFinal && init && step && terminate && unload && sizes && install);
  install(&qortest::CapturingPrint);  // the library's own print function

  int in = -1, out = -1, states = -1, implicit = -1;
  EXPECT_EQ(sizes(&in, &out, &states, &implicit), 1);
  EXPECT_EQ(states, 2);
  EXPECT_EQ(implicit, 1);
  EXPECT_EQ(construct(circuit.c_str(), nullptr), 0);
  EXPECT_EQ(setFinal(0.3), 1);
  EXPECT_EQ(init(0.0, 0.1, 0.1, 1e-6, 0, 0, 0, 0, 8, 0, 0, 0, nullptr, nullptr), 0);
  for (double t : qortest::HostTimes(0.0, 0.1, 3)) EXPECT_EQ(step(t, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(terminate(), 0);
  EXPECT_EQ(unload(), 1);
  EXPECT_NE(capture.out().find("Instantiating a system with 3 unknowns."), std::string::npos);

  const qortest::ResultsFile results = Results();
  ASSERT_GE(results.rows.size(), 4u);
  EXPECT_NEAR(results.rows.back()[0], 0.3, 1e-15);
  EXPECT_NEAR(results.rows.back()[1 + QORDEMO_Y0], qortest::kY0Start + qortest::kRate * 0.3, 1e-12);
  // The test's own core never saw an instance: the library has its own.
  EXPECT_EQ(GetGlobalSystem(), nullptr);
}

}  // namespace
