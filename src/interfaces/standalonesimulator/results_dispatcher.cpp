// The host's results dispatcher: with one installed, every output record (the
// time followed by all variables) goes to its write callback instead of the
// results file.
#include <vector>

#include "results_dispatcher.h"
#include "quentorix_.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/results/results_output.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/run_options.h"
#include "runtime/global_system.h"
#include "model/lifecycle.h"
#include "system_setup.h"

namespace {

ResultsDispatcher *resultsDispatcher = nullptr;

// The array handed to the host: time, then every variable.
std::vector<double> &DispatchedRecord() {
  static std::vector<double> record;
  return record;
}

}  // namespace

extern "C" ResultsDispatcher *GetResultsDispatcher(void) { return resultsDispatcher; }

extern "C" void OutputResultsStandaloneSimulator(GlobalSystem *system, double t) {
  ResultsDispatcher *dispatcher = resultsDispatcher;
  if (dispatcher == nullptr || dispatcher->write == nullptr) {
    // Nothing to hand the record to: it goes to the results file instead.
    QORResOutputResults(system, t);
    return;
  }
  const int variables = system->numVariables > 0 ? system->numVariables : 0;
  std::vector<double> &record = DispatchedRecord();
  record.resize(static_cast<size_t>(variables) + 1);
  record[0] = t;
  for (int i = 0; i < variables; ++i) record[static_cast<size_t>(i) + 1] = system->variables[i];
  const bool settling = staborcs_() != 0;
  if (!settling) dispatcher->write(dispatcher, record.data(), variables + 1);
  if (system->options->outputMode != 2 && !settling) qorfprintf(stdout, "Time = %g\n", t);
}

extern "C" int _setProviderHookC(ResultsDispatcher *dispatcher) {
  return qor::GuardValue("_setProviderHookC", 0, [&] {
    resultsDispatcher = dispatcher;
    GlobalSystem *system = GetGlobalSystem();
    if (dispatcher != nullptr && system == nullptr) system = SASsetupsystem();
    if (system != nullptr)
      // Without a dispatcher the records go back to the results file, so that
      // removing one never leaves a writer with nothing to write to.
      system->slots.resultsWriter =
          dispatcher != nullptr ? &OutputResultsStandaloneSimulator : &QORResOutputResults;
    return 1;
  });
}
