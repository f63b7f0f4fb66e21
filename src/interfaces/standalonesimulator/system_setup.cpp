/*
 * Builds the host interface's instance on setupQorSystem. It makes its results record once,
 * through the createResults slot when set, then points the writer and exit slots here.
 */
#include "system_setup.h"

#include "model/lifecycle.h"
#include "results_dispatcher.h"
#include "runtime/exit.h"
#include "runtime/results/results_output.h"
#include "runtime/settings/run_options.h"

extern "C" GlobalSystem *SASsetupsystem(void) {
  GlobalSystem *system = setupQorSystem();
  if (system->resultsOutput == nullptr) {
    QorCreateResultsFn create =
        system->slots.createResults != nullptr ? system->slots.createResults : &InitQORResOutput;
    system->resultsOutput = create(system->numVariables);
    system->resultsOutput->noResults = system->options->noResults;
  }
  // Without a dispatcher, the writer slot keeps whatever setupQorSystem left in it.
  if (GetResultsDispatcher() != nullptr)
    system->slots.resultsWriter = &OutputResultsStandaloneSimulator;
  system->slots.exit = &ModelQorExit;
  return system;
}
