// A small model record in a temporary directory, with the run settings the
// run-output tests change (run kind, output mode, no-results flag, times).
#ifndef QOR_TEST_OUTPUTS_FIXTURE_H
#define QOR_TEST_OUTPUTS_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "runtime/qorutils.h"

namespace qortest {

class OutputsModel {
 public:
  explicit OutputsModel(int variables = 8, int unknowns = 2) {
    char pattern[] = "/tmp/qor_outputs_XXXXXX";
    dir = mkdtemp(pattern);
    circuit = dir + "/circ";
    system = SetGlobalSystem(InitGlobalSystem(0, variables, unknowns, 0));
    system->slots.exit = &ModelQorExit;
    NameFiles(circuit);
    ValidateRuntype(QOR_RUN_DYNAMIC);
    setfinaltime_(100.0);
  }
  ~OutputsModel() {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  OutputsModel(const OutputsModel &) = delete;
  OutputsModel &operator=(const OutputsModel &) = delete;

  // Names every run file after the given circuit path.
  void NameFiles(const std::string &path) { ConstructFileNames(system, path.c_str(), nullptr); }
  void NameResultsFile(const std::string &path) { ChangeResultFileName(system, path.c_str()); }
  std::string Path(const char *suffix) const { return circuit + suffix; }
  void Write(const char *suffix, const std::string &text) const {
    std::ofstream(Path(suffix), std::ios::binary) << text;
  }

  void SetContinuation(bool on) { on ? SetConRun() : ClearConRun(); }
  void SetUseFinalValues(bool on) { on ? SetUseFinalVal() : ClearUseFinalVal(); }
  bool Continuation() const { return isconrun_() != 0; }
  bool UseFinalValues() const { return isusefinval_() != 0; }
  // A stabilising run (staborcs_ then answers 1 as well).
  void SetSettling(bool on) { on ? SetStabilizingRun() : ClearStabilizingRun(); }
  void SetNoResults(bool on) { system->options->noResults = on; }
  void SetOutputMode(int mode) { system->options->outputMode = mode; }
  void SetFinalTime(double t) { setfinaltime_(t); }
  // The time of the evaluation in progress, as the integrator sets it.
  void SetEvaluationTime(double t) { SetTimeAtThisStep(t); }
  bool Printing() const { return isprint_() != 0; }

  void SetVariables(const std::vector<double> &values) {
    for (size_t i = 0; i < values.size(); ++i) system->variables[i] = values[i];
  }

  std::string dir;
  std::string circuit;
  GlobalSystem *system = nullptr;
};

}  // namespace qortest
#endif
