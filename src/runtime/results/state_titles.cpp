// The step-limit summary and single state titles, from the state-titles file
// <circuit>.state, whose line n names unknown n (from 1).
#include <cstdio>
#include <memory>
#include <string>

#include "runtime/text/file_handle.h"
#include "runtime/settings/file_names.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "runtime/run_stats.h"

namespace {
qor::FileHandle OpenStateTitles() { return qor::OpenFile(GetStateFileName(), "r"); }
}  // namespace

extern "C" void SummarizeErrors(GlobalSystem *system) {
  qor::FileHandle titles = OpenStateTitles();
  qor::LineBuffer buffer;
  qorfprintf(stdout, "\n");
  for (int i = 1; i <= system->numUnknowns; ++i) {
    qorfprintf(stdout, "State %2d controlled step %5d times\n", i, system->stepLimitCount[i - 1]);
    const char *line = titles ? buffer.Read(titles.get()) : nullptr;
    if (line != nullptr) {
      // A last title without its line feed still ends its line.
      std::string title = line;
      if (title.empty() || title.back() != '\n') title.push_back('\n');
      qorfprintf(stdout, "    %s", title.c_str());
    } else {
      qorfprintf(stdout, "\n");
    }
  }
}

extern "C" void PrintStateTitle(FILE *stream, int n) {
  const GlobalSystem *system = GetGlobalSystem();
  const int unknowns = system != nullptr ? system->numUnknowns : 0;
  if (n < 1 || n > unknowns) {
    qorfprintf(stderr, "Call to PrintStateTitle ignored.\n");
    qorfprintf(stderr, "State number %d should be in the range 1 to %d\n", n, unknowns);
    return;
  }
  qor::FileHandle titles = OpenStateTitles();
  if (!titles) {
    const char *name = GetStateFileName();
    qorfprintf(stderr, "Can't open file %s\n", name ? name : "");
    return;
  }
  qor::LineBuffer buffer;
  const char *line = nullptr;
  for (int k = 1; k <= n; ++k)
    if ((line = buffer.Read(titles.get())) == nullptr) return;  // no title for this unknown
  std::string title = line;
  if (!title.empty() && title.back() == '\n') title.pop_back();
  qorfprintf(stream, " %s\n", title.c_str());
}
