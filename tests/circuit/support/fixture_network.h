// The fixture network qornetfix_ registered in this process through its
// generated descriptor, a fresh copy of its input files in a scratch folder,
// and the model instance created on them (another fixture network overrides
// Name and Circuit). Slots: 0 constant, 1 gain output,
// 2 T (state 0), 3 TSCR's input, 4 x (state 1), 5 the time TSCR saw, 6 the
// implicit unknown, 7 the junction's output, 8 TCONV's output, 9 the split's
// second output. Parameter entries: 0 constant, 1 gain, 2 C, 3 T(0), 4 to 7
// TSCR's integers, 8 x(0), 9 TCTL's gain, 10 TCONV's p.
#ifndef QOR_TEST_FIXTURE_NETWORK_H
#define QOR_TEST_FIXTURE_NETWORK_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "../../support/capture.h"
#include "../../support/results_reader.h"
#include "qornetfix_circuit.h"
#include "qornetfix_tables.h"
#include "quentorix_.h"
#include "model/parameters.h"
#include "runtime/qorutils.h"
#include "runtime/settings/run_type_flags.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/lsoda/lsoda_state.h"

namespace qortest {

enum FixtureEntry {
  kEntryConstant = 0,
  kEntryGain = 1,
  kEntryCapacity = 2,
  kEntryT0 = 3,
  kEntryBits = 4,
  kEntryFlagValue = 5,
  kEntryTrigger = 6,
  kEntryReset = 7,
  kEntryX0 = 8,
  kEntryControlGain = 9,
  kEntryConverted = 10
};

// A fresh scratch folder holding a copy of network `name`'s parameter and
// run-settings files from `inputs`; empty when the folder cannot be made.
inline std::filesystem::path CopyInputsToScratch(const std::filesystem::path &inputs,
                                                 const std::string &name) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qor_netrun_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path dir = pattern;
  for (const std::string &file : {name + ".data", name + ".sim"})
    std::filesystem::copy_file(inputs / file, dir / file);
  return dir;
}

// The parameter table of a generated network as a test found it: each
// entry's source and the integer and real values. A value the host sets keeps
// its value for the rest of the process by design (the loading of the
// parameter file skips it), so a test that sets one puts the table back for
// the next test; marked entries read the file again at the next start.
class ParameterTableRestored {
 public:
  explicit ParameterTableRestored(ModelData *data) : data_(data) {
    if (data_ == nullptr) return;
    for (int i = 0; i < data_->numEntries; ++i) sources_.push_back(data_->entries[i].source);
    integers_.assign(data_->integers, data_->integers + data_->numIntegers);
    reals_.assign(data_->reals, data_->reals + data_->numReals);
    extraReals_.assign(data_->extraReals, data_->extraReals + data_->numExtraReals);
  }
  ~ParameterTableRestored() {
    if (data_ == nullptr) return;
    for (int i = 0; i < data_->numEntries; ++i) data_->entries[i].source = sources_[i];
    std::copy(integers_.begin(), integers_.end(), data_->integers);
    std::copy(reals_.begin(), reals_.end(), data_->reals);
    std::copy(extraReals_.begin(), extraReals_.end(), data_->extraReals);
  }
  ParameterTableRestored(const ParameterTableRestored &) = delete;
  ParameterTableRestored &operator=(const ParameterTableRestored &) = delete;

 private:
  ModelData *data_;
  std::vector<int> sources_, integers_;
  std::vector<double> reals_, extraReals_;
};

class FixtureNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = Name();
    dir = CopyInputsToScratch(Inputs(), name);
    ASSERT_FALSE(dir.empty());
    circuit = (dir / name).string();
    descriptor = Circuit();
    savedTable.emplace(descriptor->modelData);
    ResetProcessChoices();
    QorRegisterCircuit(descriptor);
    setfinaltime_(1.0);
  }
  // Choices the library makes once per process by design, for the one model
  // a host loads: the optimised Jacobian switched off stays off, and the
  // integrators choose full or per-column evaluations from the first model's
  // size. Each test (and each network) starts as in a process of its own.
  static void ResetProcessChoices() {
    qor::ResetProcessRunFlags();
    qor::ResetDasslSupport();
    qor::lsoda::ResetLsoda();
  }
  // The network under test and the folder of its input files; a fixture of
  // another network overrides them.
  virtual std::string Name() const { return "qornetfix_"; }
  virtual const QorCircuitDescriptor *Circuit() const { return qornetfix_circuit(); }
  virtual std::string Inputs() const { return QOR_FIXTURE_INPUTS; }

  void TearDown() override {
    if (GetGlobalSystem() != nullptr) QORSignalModelUnload();
    QorRegisterCircuit(nullptr);
    savedTable.reset();
    ResetProcessChoices();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // The model instance on the scratch files, with run type runType validated.
  GlobalSystem *Create(int runType = 8) {
    if (_constructFileNames(circuit.c_str(), nullptr) != 0) return nullptr;
    GlobalSystem *system = GetGlobalSystem();
    qorSetOptions(system, 0.1, 0.1, 1e-6, 0, 0, 0, 0, runType, 0);
    return system;
  }
  // The running instance's unknowns and their derivatives, copied.
  static std::vector<double> Unknowns() {
    const GlobalSystem *s = GetGlobalSystem();
    return std::vector<double>(s->y, s->y + s->numUnknowns);
  }
  static std::vector<double> Derivatives() {
    const GlobalSystem *s = GetGlobalSystem();
    return std::vector<double>(s->yp, s->yp + s->numUnknowns);
  }
  void Write(const char *suffix, const std::string &text) const {
    std::ofstream(circuit + suffix, std::ios::binary) << text;
  }
  // Runs one entry point; returns the exit status it ended with, or -1 when
  // it returned normally.
  template <class F>
  int Status(F &&f) {
    try {
      f();
    } catch (const qor::ExitSignal &signal) {
      return signal.status;
    }
    return -1;
  }
  // Starts a run at t0 through the exports (run type 8: dynamic).
  int Init(int runType = 8, double t0 = 0.0, double tolerance = 1e-6) {
    return STDSIMInitModel(t0, 0.1, 0.1, tolerance, 0, 0, 0, 0, runType, 0, 0, 0, nullptr, nullptr);
  }
  int Step(double t) { return STDSIMdoAStep2(t, 0, 0, nullptr, nullptr); }
  // One run from 0 to 1 in host steps of 0.1; its results file.
  ResultsFile RunToOne(double tolerance = 1e-6) {
    EXPECT_EQ(Init(8, 0.0, tolerance), 0);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(Step(0.1 * k), 0) << k;
    EXPECT_EQ(STDSIMTerminate(), 0);
    return ReadResults(circuit + ".results");
  }
  // One residual evaluation of the registered network.
  void Res(double t, double *y, double *yp, double *delta, int *ires) {
    descriptor->res(GetGlobalSystem(), t, y, yp, delta, ires);
  }
  double Var(int slot) const { return GetGlobalSystem()->variables[slot]; }
  int *Integers() const { return descriptor->modelData->integers; }
  double Real(int entry) const {
    double v = 0.0;
    GetParameter_double(descriptor->modelData, entry, &v);
    return v;
  }
  // The error stream without the global-parameter store's notice that it
  // found no files (the parameter file's numbers go through the expression
  // parser, which may look for them on its first number).
  std::string err() const {
    std::string text = capture.err();
    const std::string notice = "####### ReadGlobalParamFile:";
    for (size_t at; (at = text.find(notice)) != std::string::npos;) {
      const size_t end = text.find('\n', at);
      text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return text;
  }
  double *Reals() const { return descriptor->modelData->reals; }

  CaptureMessages capture;
  std::optional<ParameterTableRestored> savedTable;
  std::filesystem::path dir;
  std::string circuit;
  const QorCircuitDescriptor *descriptor = nullptr;
};

}  // namespace qortest
#endif
