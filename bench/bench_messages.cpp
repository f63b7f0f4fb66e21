// Cost of the message path: plain messages, and messages rewritten through the
// alias table.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "runtime/qorutils.h"

namespace {

// Formats into a local buffer and drops the text. vsnprintf returns the full length the text would
// need, even past 255 characters.
int Discard(FILE *, const char *format, va_list args) {
  char buffer[256];
  return std::vsnprintf(buffer, sizeof buffer, format, args);
}

void BM_PlainMessage(benchmark::State &state) {
  qorInstallFprintf(&Discard);
  for (auto _ : state) benchmark::DoNotOptimize(qorfprintf(stderr, "step %d at %g\n", 3, 1.5));
}
BENCHMARK(BM_PlainMessage);

void BM_AliasedMessage(benchmark::State &state) {
  qorInstallFprintf(&Discard);
  int a = 1, i = 3;
  // Adds an alias-table entry from the same name and number the timed message uses, so each
  // message takes the rewriting path. FreeAllBL clears the table after timing.
  blacklistsub_("VALVE", &a, "PIPE", &i);
  for (auto _ : state)
    benchmark::DoNotOptimize(qorfprintf(stderr, "\nWarning in %s instance %d.\n", "PIPE", 3));
  FreeAllBL();
}
BENCHMARK(BM_AliasedMessage);

}  // namespace
