#include "runtime/results/results_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

#include "platform/file_lock.h"
#include "runtime/exit.h"

namespace qor::results {

namespace {

// The lock descriptor of each results-writer record holding its file.
std::map<const ResultsOutput *, int> &Holds() {
  static std::map<const ResultsOutput *, int> holds;
  return holds;
}

// Ends the run (QorExit does not return).
void HeldElsewhere(const char *name) {
  const long holder = qor_file_lock_holder(name);
  std::string text = std::string("Cannot open results file '") + name + "': another run ";
  if (holder > 0) text += "(process " + std::to_string(holder) + ") ";
  text += "is writing it";
  DisplayMessage(text.c_str());
  QorExit(1);  // in case a display slot returned
}

}  // namespace

int HoldResultsFile(const ResultsOutput *output, const char *name, bool create) {
  if (output == nullptr || name == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const auto held = Holds().find(output);
  if (held != Holds().end()) return held->second;
  const int fd = qor_lock_file(name, create ? 1 : 0);
  if (fd >= 0) {
    Holds()[output] = fd;
    return fd;
  }
  if (errno == EWOULDBLOCK) HeldElsewhere(name);
  return -1;
}

bool HoldsResultsFile(const ResultsOutput *output) { return Holds().count(output) != 0; }

int DuplicateHeldFile(const ResultsOutput *output) {
  const auto held = Holds().find(output);
  if (held == Holds().end()) return -1;
  // A duplicate shares the open file and so its lock: the lock ends once
  // both are closed.
  return ::fcntl(held->second, F_DUPFD_CLOEXEC, 0);
}

void ReleaseResultsFile(const ResultsOutput *output) {
  const auto found = Holds().find(output);
  if (found == Holds().end()) return;
  qor_unlock_file(found->second);
  Holds().erase(found);
}

}  // namespace qor::results
