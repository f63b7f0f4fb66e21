// Cost of one results record for a model of the steam network's size (3322
// variables): every variable saved, and a subset with its trailing full record.
// Each record is one seek and one write, plus the rewrite of the record count.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "runtime/qorutils.h"

namespace {

int Discard(FILE *, const char *format, va_list args) {
  char buffer[256];
  return std::vsnprintf(buffer, sizeof buffer, format, args);
}

void WriteRecords(benchmark::State &state, bool subset) {
  qorInstallFprintf(&Discard);
  char pattern[] = "/tmp/qor_bench_results_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  GlobalSystem *system = SetGlobalSystem(InitGlobalSystem(168, 3322, 169, 0));
  ConstructFileNames(system, (dir + "/circ").c_str(), nullptr);
  ValidateRuntype(QOR_RUN_DYNAMIC);
  system->options->outputMode = 2;
  if (subset) {
    std::FILE *flags = std::fopen((dir + "/circ.ssf").c_str(), "w");
    for (int i = 0; i < 3322; ++i) std::fprintf(flags, "%d\n", i % 10 == 0 ? 1 : 0);
    std::fclose(flags);
  }
  double t = 0.0;
  QorReadFile(system, &t, system->y);
  for (auto _ : state) {
    t += 0.01;
    QORResOutputResults(system, t);
    // Keep the file from growing without bound over long benchmark runs.
    if (system->resultsOutput->recordsWritten == 10000) {
      state.PauseTiming();
      QorReadFile(system, &t, system->y);
      state.ResumeTiming();
    }
  }
  DeleteGlobalSystem(system);
  SetGlobalSystem(nullptr);
  std::filesystem::remove_all(dir);
}

void BM_ResultsRecordAllSaved(benchmark::State &state) { WriteRecords(state, false); }
BENCHMARK(BM_ResultsRecordAllSaved);

void BM_ResultsRecordSubset(benchmark::State &state) { WriteRecords(state, true); }
BENCHMARK(BM_ResultsRecordSubset);

}  // namespace
