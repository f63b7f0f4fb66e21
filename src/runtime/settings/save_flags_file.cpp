// The save flags of <circuit>.ssf: one line per variable, in variable order,
// beginning with an integer that is non-zero when the variable is saved.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/at_end.h"
#include "runtime/text/file_handle.h"
#include "runtime/settings/file_names.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "runtime/results/results_file.h"
#include "runtime/results/results_output.h"

namespace {

// The integer at the start of a line (leading blanks skipped), 0 without one.
int LeadingFlag(const char *start) {
  char *end = nullptr;
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  if (end == start) return 0;
  return value != 0 || errno == ERANGE ? 1 : 0;
}

// The lines kept for title searches, read on first use.
struct TitleList {
  bool loaded = false;
  std::vector<std::string> lines;
};

TitleList &Titles() {
  static TitleList list;
  return list;
}

void FreeTitlesAtEnd(int /*status*/, int /*unused*/) { FreeSSFList(); }

}  // namespace

extern "C" int InitSaveFlags(GlobalSystem *system) {
  ResultsOutput *output = system->resultsOutput;
  const int variables = system->numVariables;
  const char *name = GetSaveFlagsFileName();
  qor::FileHandle file = qor::OpenFile(name, "r");
  int saved = 0;
  if (file) {
    qor::LineBuffer buffer;
    int j = 0;
    for (const char *line; (line = buffer.Read(file.get())) != nullptr; ++j) {
      // A file longer than the model gives flags only for the variables it has.
      if (j >= variables) break;
      output->saveFlags[j] = LeadingFlag(line);
      saved += output->saveFlags[j];
    }
    for (; j < variables; ++j) output->saveFlags[j] = 0;
  } else {
    for (int j = 0; j < variables; ++j) output->saveFlags[j] = 1;
    saved = variables > 0 ? variables : 0;
  }
  output->savedVariables = saved;
  output->headerBytes = qor::results::HeaderBytes(saved, variables);
  return saved;
}

extern "C" int GetVarIndexFromTitle(const char *submodel, int instance, const char *variable) {
  const std::string key = std::string(" ") + (submodel ? submodel : "") + " instance " +
                          std::to_string(instance) + " " + (variable ? variable : "") + " ";
  TitleList &titles = Titles();
  if (!titles.loaded) {
    const char *name = GetSaveFlagsFileName();
    qor::FileHandle file = qor::OpenFile(name, "r");
    if (file) {
      qor::LineBuffer buffer;
      while (const char *line = buffer.Read(file.get())) titles.lines.emplace_back(line);
      titles.loaded = true;
      QorInstallAtEnd(&FreeTitlesAtEnd, 0);
    } else {
      qorfprintf(stderr, "Unable to open '%s'\n", name ? name : "");
    }
  }
  for (size_t i = 0; i < titles.lines.size(); ++i)
    if (titles.lines[i].find(key) != std::string::npos) return static_cast<int>(i);
  qorfprintf(stderr, "\nUnable to find rank of variable '%s'\n", key.c_str());
  return -1;
}

extern "C" void FreeSSFList(void) {
  Titles().lines.clear();
  Titles().lines.shrink_to_fit();
  Titles().loaded = false;
}
