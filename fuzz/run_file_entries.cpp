// Entries of the readers of the files a run finds beside its circuit: the
// state titles (.state), the save flags (.ssf), the old results file of a
// continuation run or a run from old final values (.results), and the
// linear-analysis request that drives the numbered Jacobian files (.la).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "reader_entries_internal.h"
#include "reader_session.h"
#include "runtime/settings/file_names.h"
#include "runtime/global_system.h"
#include "runtime/results/results_output.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/run_stats.h"
#include "solvers/linear_analysis/la_request.h"

namespace qorfuzz {

namespace {

void Remove(const std::string &name) {
  std::error_code ignored;
  std::filesystem::remove(ScratchDirectory() + "/" + name, ignored);
}

// The run's system with its results record, as the start-up leaves it.
GlobalSystem *SystemWithResults() {
  GlobalSystem *system = GetGlobalSystem();
  if (system->resultsOutput == nullptr) system->resultsOutput = InitQORResOutput(system->numVariables);
  return system;
}

}  // namespace

void FeedStateTitles(const std::uint8_t *data, std::size_t size) {
  Run run;
  (void)WriteInput("model.state", data, size);
  run([] {
    GlobalSystem *system = GetGlobalSystem();
    for (int i = 0; i < system->numUnknowns; ++i) system->stepLimitCount[i] = i;
    SummarizeErrors(system);
    // Every unknown, and one on each side of the range.
    for (int n = 0; n <= system->numUnknowns + 1; ++n) PrintStateTitle(stdout, n);
  });
  Remove("model.state");
}

void FeedSaveFlags(const std::uint8_t *data, std::size_t size) {
  Run run;
  (void)WriteInput("model.ssf", data, size);
  run([] { (void)InitSaveFlags(SystemWithResults()); });
  run([] {
    (void)GetVarIndexFromTitle("pipe", 1, "p");
    (void)GetVarIndexFromTitle("", 0, "");
    (void)GetVarIndexFromTitle(nullptr, -1, nullptr);
  });
  Remove("model.ssf");
}

// A continuation run, a run from old final values, and a continuation run
// that saves only some variables, each reading the input as the old file.
void FeedOldResults(const std::uint8_t *data, std::size_t size) {
  Run run;
  struct Pass {
    void (*setFlag)();
    const char *saveFlags;  // nullptr: every variable saved
  };
  const Pass passes[] = {
      {&SetConRun, nullptr},
      {&SetUseFinalVal, nullptr},
      {&SetConRun, "1\n0\n1\n1\n0\n0\n1\n0\n"},
  };
  for (const Pass &pass : passes) {
    (void)WriteInput("model.results", data, size);
    if (pass.saveFlags != nullptr) {
      const std::string flags = pass.saveFlags;
      (void)WriteInput("model.ssf", reinterpret_cast<const std::uint8_t *>(flags.data()),
                       flags.size());
    }
    run([&] {
      GlobalSystem *system = SystemWithResults();
      pass.setFlag();
      double t = 0.0;
      QorReadFile(system, &t, system->y);
    });
    run([] {
      ClearConRun();
      ClearUseFinalVal();
      CloseResultsFile(GetGlobalSystem());
    });
    Remove("model.ssf");
  }
  Remove("model.results");
}

// The request read for models of several sizes, then its times walked and
// its lists asked for at and beyond their ends.
void FeedLaRequest(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("model.la", data, size);
  struct Model {
    int explicitStates, variables;
  };
  for (const Model model : {Model{3, 8}, Model{0, 2}, Model{8, 8}}) {
    run([&] {
      SetLADetails(path.c_str(), model.explicitStates, model.variables, 0.0, 1e-6, 1e-8, 10.0);
      for (double t = 0.0; t <= 10.0 && ThereIsLA(); t += 0.5) (void)CheckForLATime(t);
      int fixed = 0, control = 0, observer = 0, states = 0;
      double rtol = 0.0, atol = 0.0, length = 0.0;
      GetNumbers(&fixed, &control, &observer, &states, &rtol, &atol, &length);
      for (int k = -1; k <= 9; ++k) {
        (void)GetLAState(k);
        (void)GetLAControl(k);
        (void)GetLAObserver(k);
      }
    });
    qor::ResetLARequest();
  }
  Remove("model.la");
}

}  // namespace qorfuzz
