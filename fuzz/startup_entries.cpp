// Entries of the start-up's readers: the run-settings file (.sim), the
// parameter file (.data) of a small table of every kind of entry, and the
// lock flags of the explicit states (.lock).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reader_entries_internal.h"
#include "reader_session.h"
#include "model/parameters.h"
#include "runtime/settings/run_options.h"
#include "runtime/discontinuities/state_locks.h"

namespace qorfuzz {

void FeedSimFile(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("run.sim", data, size);
  run([&] {
    SimOptions options{};
    char message[QOR_SIM_MESSAGE_SIZE];
    (void)readsimfile(&options, path.c_str(), message);
  });
}

void FeedDataFile(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("run.data", data, size);
  // An integer, a real, a text, a fixed variable and a state.
  std::vector<ModelParamInfo> entries = {
      {QOR_PARAM_INTEGER, 1, 0, -1, 0},       {QOR_PARAM_REAL, 1, 0, -1, 0},
      {QOR_PARAM_TEXT, 1, 0, -1, 0},          {QOR_PARAM_FIXED_VARIABLE, 1, 1, 1, 2},
      {QOR_PARAM_STATE, 1, 0, 2, 1},
  };
  int integers[1] = {};
  double reals[1] = {};
  char *texts[1] = {strdup("initial")};
  double variables[8] = {};
  double states[8] = {};
  ModelData model{};
  model.entries = entries.data();
  model.numEntries = static_cast<int>(entries.size());
  model.integers = integers;
  model.numIntegers = 1;
  model.reals = reals;
  model.numReals = 1;
  model.texts = texts;
  model.numTexts = 1;
  model.variables = variables;
  model.numVariables = 8;
  model.states = states;
  model.numStates = 8;
  run([&] { (void)LoadParameterFromFile(path.c_str(), &model); });
  run([&] { FreeParameterTexts(&model); });
  std::free(texts[0]);
}

void FeedLockFile(const std::uint8_t *data, std::size_t size) {
  Run run;
  (void)WriteInput("locked.lock", data, size);
  const std::string circuit = ScratchDirectory() + "/locked";
  run([&] {
    SetUpLockedStates(circuit.c_str());
    for (int i = 0; i < 3; ++i) (void)IsStateLocked(i);
  });
}

}  // namespace qorfuzz
