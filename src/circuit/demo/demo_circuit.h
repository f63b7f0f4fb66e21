/* The demonstration circuit "qordemo_": two explicit states and one algebraic
 * unknown. State 0 grows at the constant rate c (y0' = c), state 1 decays
 * (y1' = -k y1), the algebraic unknown is z = 2 y0, and a limiter with a
 * discrete branch observes y1. */
#ifndef QOR_DEMO_CIRCUIT_H
#define QOR_DEMO_CIRCUIT_H

#include "model/circuit_descriptor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Variable numbers. */
enum {
  QORDEMO_Y0 = 0,      /* constant-rate state */
  QORDEMO_Y1 = 1,      /* decaying state */
  QORDEMO_Z = 2,       /* algebraic unknown, 2 y0 */
  QORDEMO_RATE = 3,    /* c, a fixed variable */
  QORDEMO_DY0 = 4,     /* y0' */
  QORDEMO_DY1 = 5,     /* y1' */
  QORDEMO_LIMITED = 6, /* y1 limited to [lo, hi] */
  QORDEMO_TIME = 7,    /* the time the submodels see */
  QORDEMO_VARIABLES = 8
};

/* Parameter-table entries, in the order of the lines of "qordemo_.data". */
enum {
  QORDEMO_P_RATE = 0,     /* fixed variable c */
  QORDEMO_P_Y0 = 1,       /* initial value of state 0 */
  QORDEMO_P_DECAY = 2,    /* real k */
  QORDEMO_P_Y1 = 3,       /* initial value of state 1 */
  QORDEMO_P_ENABLED = 4,  /* integer: 1 limits, 0 passes y1 through */
  QORDEMO_P_LOW = 5,      /* real lo */
  QORDEMO_P_HIGH = 6,     /* real hi */
  QORDEMO_P_LABEL = 7,    /* text: the limiter's label */
  QORDEMO_ENTRIES = 8
};

/* The circuit's descriptor. */
const QorCircuitDescriptor *qordemo_circuit(void);

#ifdef __cplusplus
}
#endif
#endif
