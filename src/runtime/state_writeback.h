/* Adjacent doubles and the negligible-change test of the state write-back. */
#ifndef QOR_STATE_WRITEBACK_H
#define QOR_STATE_WRITEBACK_H

#ifdef __cplusplus
extern "C" {
#endif

/* The double adjacent to x in the direction of y; for y == x the next larger
 * one (for a negative x, the neighbour towards zero); for x == 0 the smallest
 * subnormal with the sign of y (positive for y == 0). */
double nextnum(double x, double y);

/* Stores value into *state unless the change is negligible at the precision
 * of *state (or always, while forcing is on), and marks the change. */
void ChangeState(double *state, double value);
void EnableForce(void);
void DisableForce(void);
void ClearStatesChanged(void);
int AreStatesChanged(void);

#ifdef __cplusplus
}

namespace qor {
/* Forcing off and no change marked: the process's state at load. Runs never
 * reset these marks; tests do. */
void ResetStateChangeMarks();
}  // namespace qor
#endif
#endif
