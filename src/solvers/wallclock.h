/* Pacing of the integration against real time: after a step the integrator
 * may sleep until the wall-clock time since the clock was started catches up
 * with the simulated time. Off unless SignalSimulationNeedSync switches it on;
 * while off it reads no clock and never sleeps. The record lives in the global
 * system; every operation but the first three works on the current system's. */
#ifndef QOR_SOLVERS_WALLCLOCK_H
#define QOR_SOLVERS_WALLCLOCK_H

#include <stdint.h>

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct WallClockSyncHandling {
  /* Readings of the monotonic clock, in 100-ns ticks. */
  uint64_t now;   /* the last reading */
  uint64_t start; /* when the clock was started; 0 until InitializeWallClock */
  uint64_t last;  /* the latest reading */
  int mode;       /* 1: follow the wall clock */
  int enabled;    /* 1: synchronisation on */
  double speedFactor;     /* wall seconds per simulated second, fixed-step integration */
  double accumulatedTime; /* simulated time summed over the fixed steps taken */
  double sleep;           /* seconds to sleep computed last */
  double elapsed;         /* wall seconds since the start, read last */
};

/* Zeroes the system's record, or makes it when the system has none; returns it. */
WallClockSyncHandling *InitWallClockSyncHandling(GlobalSystem *system);
/* A zeroed record that the end of the system's run clears again. */
WallClockSyncHandling *CreateWallClockSyncHandling(GlobalSystem *system);
/* At-end function: zeroes the record (the status is ignored). */
void ClearWallClockSyncHandling(int status, void *record);
void FreeWallClockSyncHandling(WallClockSyncHandling *record);

/* Switches synchronisation on for the current system with the given mode and
 * speed factor. */
void SignalSimulationNeedSync(int mode, double factor);
/* Starts the clock now. */
void InitializeWallClock(void);
/* Wall seconds since InitializeWallClock. */
double GetTimeSinceStart(void);
/* Sleeps for whole milliseconds; below one millisecond nothing sleeps. */
void SleepSimulation(double seconds);
/* After a variable step reaching t: sleeps until the wall clock reaches
 * min(t, final time). */
void SyncVarStepSolverWithWallClock(double t);
/* After a fixed step: elapsed wall time and the sleep taken, both by address. */
void SyncFixedStepSolverWithWallClock(double *elapsed, double *sleep);
/* elapsed = wall seconds since start; sleep = the last sleep, at least 0. */
void UpdateVarStepValues(double *elapsed, double *sleep);

#ifdef __cplusplus
}
#endif
#endif
