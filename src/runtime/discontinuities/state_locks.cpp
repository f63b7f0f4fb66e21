// Lock flags of the explicit states, read from the lock file at every start-up.
#include "runtime/discontinuities/state_locks.h"

#include <cstdio>
#include <memory>
#include <string>

#include "runtime/exit.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace {

// Number of explicit states at the last reading (-1 before any).
int numexplstates = -1;

struct FileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};

}  // namespace

extern "C" void SetUpLockedStates(const char *circuitName) {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->numExplicit <= 0 || system->lockFlags == nullptr) return;
  numexplstates = system->numExplicit;

  // Built to the name's length: a long circuit path is no overflow.
  const std::string path = std::string(circuitName != nullptr ? circuitName : "") + ".lock";
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
  if (!file) {
    qorfprintf(stderr, "Unable to open file %s\n", path.c_str());
    return;
  }
  for (int k = 0; k < numexplstates; ++k) {
    if (std::fscanf(file.get(), "%d", &system->lockFlags[k]) != 1) {
      qorfprintf(stderr, "Cannot read file %s.\n", path.c_str());
      qorfprintf(stderr, "Will assume explicit states %d to %d are unlocked.\n", k + 1,
                 numexplstates);
      for (int j = k; j < numexplstates; ++j) system->lockFlags[j] = 0;
      break;
    }
  }
}

extern "C" int IsStateLocked(int i) {
  const GlobalSystem *system = GetGlobalSystem();
  const bool valid = system != nullptr && system->lockFlags != nullptr && i >= 0 &&
                     i < system->numExplicit;
  if (!valid) {
    qorfprintf(stderr, "Fatal error in IsStateLocked.\n");
    qorfprintf(stderr, "Request for status of explicit state number %d", i + 1);
    if (system != nullptr && i >= system->numExplicit)
      qorfprintf(stderr, " but there are %d explicit states", system->numExplicit);
    qorfprintf(stderr, ".\nTerminating the simulation.\n\n");
    QorExit(1);
  }
  return system->lockFlags[i];
}
