// Minimal results and statistics records until the run outputs own them.
#include <cstdlib>

#include "../results_output.h"
#include "../run_stats.h"

// The variable count is ignored; the record comes back zero-filled, so every field starts at zero.
extern "C" ResultsOutput *InitQORResOutput(int /*variables*/) {
  return static_cast<ResultsOutput *>(std::calloc(1, sizeof(ResultsOutput)));
}
extern "C" void FreeResultsOutput(ResultsOutput *output) { std::free(output); }
// Output, results writing, reading and closing all do nothing, so no results reach a file.
extern "C" void QORResOutput(GlobalSystem *, double, double *, double *, int *) {}
extern "C" void QORResOutputResults(GlobalSystem *, double) {}
extern "C" void QorReadFile(GlobalSystem *, double *, double *) {}
extern "C" void CloseResultsFile(GlobalSystem *) {}

// The statistics record is zero-filled as well, and FreeRunStatsStruct releases it with free.
extern "C" RunStatsStruct *CreateRunStatsStruct(void) {
  return static_cast<RunStatsStruct *>(std::calloc(1, sizeof(RunStatsStruct)));
}
extern "C" void FreeRunStatsStruct(RunStatsStruct *stats) { std::free(stats); }
// Process time is always zero, whatever the mode.
extern "C" double ProcessTime(int /*mode*/) { return 0.0; }
