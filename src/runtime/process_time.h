/* Process timer: CPU and wall seconds since the integrator started, and the
 * total CPU time printed at the end of a run. */
#ifndef QOR_PROCESS_TIME_H
#define QOR_PROCESS_TIME_H

#ifdef __cplusplus
extern "C" {
#endif

/* Mode 0 starts the timer and returns 0; any other mode returns the CPU
 * seconds since the start (and records CPU and wall seconds), mode 2 also
 * prints them. */
double ProcessTime(int mode);
/* "\nTotal CPU time: %g seconds", split into hours and minutes when long. */
void printTime(double seconds);
/* CPU and wall seconds at the last ProcessTime reading. */
double GetCPUTime(void);
double GetWallTime(void);
/* The monotonic tick count in seconds (millisecond resolution). */
double QORGetTime(void);

#ifdef __cplusplus
}

namespace qor {
/* Forgets the start of the timer and the last reading (test builds). */
void ResetProcessTimer();
}  // namespace qor
#endif
#endif
