/* The performance log <circuit>.qorperf[.<ext>]: which unknowns limited the
 * integration step, written as the run goes; and the error-count file. */
#ifndef QOR_PERF_LOG_H
#define QOR_PERF_LOG_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The linear analysis that writes its "LA;" lines into the log: started with
 * the run's time span before the header, asked whether it is active (the
 * header then declares its event) and given the last word before the closing
 * tag. The analysis registers these when it is loaded; without them the log
 * has no analysis. */
typedef struct PerfLogAnalysisHooks {
  void (*start)(double t0, double finalTime);
  int (*active)(void);
  void (*footer)(void);
} PerfLogAnalysisHooks;
void PerfAnalyzer_SetAnalysisHooks(const PerfLogAnalysisHooks *hooks);

/* Opens the log and writes its header; a log that cannot be opened is
 * reported and the run goes on without it. */
void PerfAnalyzer_Init(GlobalSystem *system, double t0, double finalTime);
/* One "SC;" line with the step-limit counts changed since the last line. */
void PerfAnalyzer_SaveStateCount(GlobalSystem *system);
/* Writes the closing tag and closes the log; nothing when it is closed. */
void PerfAnalyzer_Close(GlobalSystem *system);
void PerfAnalyzer_CloseAtEnd(void);
/* One line of changed step-limit counts in the error-count file. */
void WriteErrorCount(GlobalSystem *system, int closeIt);

#ifdef __cplusplus
}
#endif
#endif
