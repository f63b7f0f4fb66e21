/* Run statistics: evaluation and step counts of the integrator, the step
 * extremes, and the report printed at the end of a run; the step-limit
 * summary with the state titles of <circuit>.state. */
#ifndef QOR_RUN_STATS_H
#define QOR_RUN_STATS_H

#include <stdint.h>

#include "runtime/global_system.h"
#include "runtime/process_time.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QOR_ADAMS_ORDERS 12
#define QOR_BDF_ORDERS 5

struct RunStatsStruct {
  int64_t functionEvaluations;
  int64_t jacobianEvaluations;
  /* Order-1 count -1: no explicit integrator ran, the report has no Adams section. */
  int64_t adamsSteps[QOR_ADAMS_ORDERS];
  int64_t bdfSteps[QOR_BDF_ORDERS];
  int64_t discontinuities;
  double smallestStep; /* kept by the integrator; 1e30 after a reset */
  double largestStep;  /* kept by the integrator; -1e30 after a reset */
  double lastStep;
  double largestRecordedStep;  /* SetStep; 0 when none */
  double smallestRecordedStep; /* SetStep; 0 when none */
};

RunStatsStruct *CreateRunStatsStruct(void);
void FreeRunStatsStruct(RunStatsStruct *stats);
void ClearStatsVars(GlobalSystem *system);
/* Both return the new count. */
int64_t UpFECount(GlobalSystem *system);
int64_t UpJacCount(GlobalSystem *system);
/* Hands the integrator the addresses of the counts and step extremes it keeps. */
void SetStatsVars(GlobalSystem *system, int64_t **discontinuities, int64_t **adams, int64_t **bdf,
                  double **largest, double **smallest);
void SetStep(GlobalSystem *system, double h);
int64_t GetNumFE(GlobalSystem *system);
int64_t GetNumJacs(GlobalSystem *system);
int64_t GetNumDisc(GlobalSystem *system);
int64_t GetNumSteps(GlobalSystem *system);
void GetAdams(GlobalSystem *system, double *out);
void GetBDF(GlobalSystem *system, double *out);
double GetLog10Step(GlobalSystem *system);
double GetLog10MinStep(GlobalSystem *system);
double GetLog10MaxStep(GlobalSystem *system);
void WriteRunStats(GlobalSystem *system);

/* How often each unknown limited the step, with its title from the state file. */
void SummarizeErrors(GlobalSystem *system);
/* Prints the title of unknown n (from 1) as " %s\n" on the stream. */
void PrintStateTitle(FILE *stream, int n);

#ifdef __cplusplus
}
#endif
#endif
