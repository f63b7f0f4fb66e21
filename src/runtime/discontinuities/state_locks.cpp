// Lock flags of the explicit states, read from the lock file at every start-up.
#include "runtime/discontinuities/state_locks.h"

#include <cctype>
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

// Reads the whitespace-separated flags with "%d" as before, and counts the
// lines it passes so that a notice can say where a flag stands.
class FlagReader {
 public:
  explicit FlagReader(std::FILE *file) : file_(file) {}
  // The next integer, or false when none can be read there.
  bool Next(int *value) {
    int c;
    while ((c = std::fgetc(file_)) != EOF && std::isspace(c)) line_ += c == '\n' ? 1 : 0;
    if (c == EOF) return false;
    std::ungetc(c, file_);
    return std::fscanf(file_, "%d", value) == 1;
  }
  // The line (from 1) of the last integer read.
  int line() const { return line_; }

 private:
  std::FILE *file_;
  int line_ = 1;
};

// A flag is 0 (unlocked) or 1 (locked); any other value still locks its
// state, but a file that holds one was most likely not written for it.
void NoteOddFlag(const std::string &path, const FlagReader &reader, int value, int state) {
  qorfprintf(stderr, "Lock flag %d on line %d of file %s is neither 0 nor 1.\n", value,
             reader.line(), path.c_str());
  qorfprintf(stderr, "Will assume explicit state %d is locked.\n", state);
}

// More flags than states: the file was written for another model, or its
// flags are shifted; say so instead of dropping the rest without a word.
void NoteExtraFlags(const std::string &path, const FlagReader &reader, int value, int states) {
  qorfprintf(stderr, "Line %d of file %s holds a lock flag (%d) beyond the %d explicit states.\n",
             reader.line(), path.c_str(), value, states);
  qorfprintf(stderr, "Will ignore the lock flags after explicit state %d.\n", states);
}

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
  FlagReader reader(file.get());
  for (int k = 0; k < numexplstates; ++k) {
    if (!reader.Next(&system->lockFlags[k])) {
      qorfprintf(stderr, "Cannot read file %s.\n", path.c_str());
      qorfprintf(stderr, "Will assume explicit states %d to %d are unlocked.\n", k + 1,
                 numexplstates);
      for (int j = k; j < numexplstates; ++j) system->lockFlags[j] = 0;
      return;
    }
    const int flag = system->lockFlags[k];
    if (flag != 0 && flag != 1) NoteOddFlag(path, reader, flag, k + 1);
  }
  int extra = 0;
  if (reader.Next(&extra)) NoteExtraFlags(path, reader, extra, numexplstates);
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
