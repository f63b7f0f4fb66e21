// The step-limit summary and single state titles, from the state-titles file
// <circuit>.state, whose line n names unknown n (from 1).
#include <cstdio>
#include <memory>
#include <string>

#include "messages.h"
#include "run_stats.h"
#include "file_names.h"
#include "whole_line.h"

namespace {
using File = std::unique_ptr<FILE, qor::FileCloser>;

File OpenStateTitles() {
  const char *name = GetStateFileName();
  return File(name != nullptr ? std::fopen(name, "r") : nullptr);
}
}  // namespace

extern "C" void SummarizeErrors(GlobalSystem *system) {
  File titles = OpenStateTitles();
  std::string title;
  qorfprintf(stdout, "\n");
  for (int i = 1; i <= system->numUnknowns; ++i) {
    qorfprintf(stdout, "State %2d controlled step %5d times\n", i, system->stepLimitCount[i - 1]);
    if (titles && qor::ReadWholeLine(titles.get(), title)) {
      // A last title without its line feed still ends its line.
      if (title.back() != '\n') title.push_back('\n');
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
  File titles = OpenStateTitles();
  if (!titles) {
    const char *name = GetStateFileName();
    qorfprintf(stderr, "Can't open file %s\n", name ? name : "");
    return;
  }
  std::string title;
  for (int line = 1; line <= n; ++line)
    if (!qor::ReadWholeLine(titles.get(), title)) return;  // no title for this unknown
  if (!title.empty() && title.back() == '\n') title.pop_back();
  qorfprintf(stream, " %s\n", title.c_str());
}
