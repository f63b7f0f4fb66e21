/* Run statistics and process timing. */
#ifndef QOR_RUN_STATS_H
#define QOR_RUN_STATS_H

#include "global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct RunStatsStruct {
  int reserved;
};
RunStatsStruct *CreateRunStatsStruct(void);
void FreeRunStatsStruct(RunStatsStruct *stats);
/* Mode 0 starts the timer; other modes return the CPU seconds since, mode 2 also prints them. */
double ProcessTime(int mode);

#ifdef __cplusplus
}
#endif
#endif
