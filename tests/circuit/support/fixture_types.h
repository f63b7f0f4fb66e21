/* Test-only submodel types of the fixture network qornetfix_ (C linkage, test
 * code only). They exercise the evaluator's calling convention, checks and
 * discontinuity protocol without any property library.
 *
 * TCAP   a capacity: T' = Q / C, C the real parameter, which must be > 0.
 * TSCR   a scripted state x with x' = u. Its integers are [0] action bits,
 *        [1] a flag value v, [2] a trigger k, [3] a reset value r; its integer
 *        store counts the calls of the run. Bits: 1 writes v into the flag
 *        (last), 2 reports a crossing through disloc_, 4 asks for a panic step
 *        reduction, 8 resets x to r in a free evaluation, 16 leaves x'
 *        unwritten, 32 adds the entry flag to x', 64 adds u to x' as the call
 *        finds it (x' is read before it is written). The actions of bits 1 to 8
 *        happen when k is 0 or the count equals k. tseen is the time seen.
 * TCTL   a controller: out = RP[0] x e; reads its flag, never writes it, and
 *        leaves the flag it was handed in tctl_flag_seen.
 * TCONV  a constant output from a real parameter converted by 1000 in place
 *        at initialisation. */
#ifndef QOR_TEST_FIXTURE_TYPES_H
#define QOR_TEST_FIXTURE_TYPES_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
  TSCR_WRITE_FLAG = 1,
  TSCR_CROSSING = 2,
  TSCR_PANIC = 4,
  TSCR_RESET = 8,
  TSCR_NO_DERIVATIVE = 16,
  TSCR_ADD_FLAG = 32,
  TSCR_ACCUMULATE = 64
};

void tcapin_(int *n, double *RP, double *T);
void tcap_(int *n, double *T, double *dT, double *Q, double *RP);
void tscrin_(int *n, int *IP, int *IS, double *x);
void tscr_(int *n, double *x, double *dx, double *u, double *tseen, int *IP, int *IS, int *flag);
void tctlin_(int *n, double *RP);
/* The flag TCTL was handed at its last call. */
extern int tctl_flag_seen;
void tctl_(int *n, double *out, double *e, double *RP, int *flag);
void tconvin_(int *n, double *RP);
void tconv_(int *n, double *out, double *RP);

#ifdef __cplusplus
}
#endif
#endif
