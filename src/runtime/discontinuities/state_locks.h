/* Per-state switches. Lock flags are read from "<circuit>.lock" at every
 * start-up and consulted by the stabilising run; enable flags are switched by
 * libraries during a run and multiplied into the state rows of the residual
 * and of the Jacobian columns, so that a disabled state's row is zero. */
#ifndef QOR_STATE_LOCKS_H
#define QOR_STATE_LOCKS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the lock flags of the current system from "<circuitName>.lock". */
void SetUpLockedStates(const char *circuitName);
/* The lock flag of explicit state i (from 0); fatal for a bad index. */
int IsStateLocked(int i);

/* The enable flags of one run, kept in property slot QOR_STATE_STATUS. */
typedef struct StateStatus {
  int disabledCount;
  int *flags; /* one per unknown: 1 enabled, 0 disabled */
} StateStatus;

/* The current system's record, created (all enabled) when missing. */
StateStatus *InitializeEnableStatesIfNecessary(void);
/* The flag of unknown *i (from 0). */
int getStateStatus_(const int *i);
/* Enables (*flag 1) or disables (*flag 0) the unknown stored at state, an
 * address inside y; 1 when done, else 0. */
int enableState_(const double *state, const int *flag);
/* values[i] *= flag i for i < n, unless nothing is disabled; NULL status: the
 * current one. */
void applyStateStatus(double *values, int n, StateStatus *status);
/* Frees the current system's record and empties its slot; registered at the
 * end of the run. */
void FreeStateStatus(void);

#ifdef __cplusplus
}
#endif
#endif
