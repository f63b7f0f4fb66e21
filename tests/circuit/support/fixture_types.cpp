// The test-only types of qornetfix_. The generated header declares the same
// functions from the network's tables, so a signature that drifts from the
// tables does not compile.
#include "fixture_types.h"

#include "circuit/engine/check_frame.h"
#include "qornetfix_circuit.h"
#include "runtime/qorutils.h"

using qorcircuit::CheckFrame;

extern "C" {

void tcapin_(int *n, double *RP, double *T) {
  (void)T;
  CheckFrame frame("TCAP", *n);
  if (RP[0] <= 0.0) frame.Fail("\ncapacity must be > 0 \n");
  frame.Finish();
}

void tcap_(int *, double *, double *dT, double *Q, double *RP) { *dT = *Q / RP[0]; }

void tscrin_(int *, int *, int *, double *) {}

// IS[0] is incremented before any action, so trigger k fires the actions on the k-th call of the
// run only; for example, trigger 3 acts on the third call alone.
void tscr_(int *, double *x, double *dx, double *u, double *tseen, int *IP, int *IS, int *flag) {
  const int bits = IP[0], v = IP[1], trigger = IP[2], reset = IP[3];
  // The entry flag is read before bit 1 can overwrite *flag, so ADD_FLAG and RESET see the flag as
  // handed in.
  const int entry = *flag;
  IS[0] += 1;
  // When bit 64 is set, NO_DERIVATIVE and ADD_FLAG have no effect on x'.
  if ((bits & TSCR_ACCUMULATE) != 0)
    *dx += *u;
  else if ((bits & TSCR_NO_DERIVATIVE) == 0)
    *dx = *u + ((bits & TSCR_ADD_FLAG) != 0 ? entry : 0);
  *tseen = qortim_();
  if (trigger != 0 && IS[0] != trigger) return;
  if ((bits & TSCR_RESET) != 0 && entry == 0) *x = reset;
  if ((bits & TSCR_CROSSING) != 0) {
    const int condition = 1;
    disloc_(&condition);
  }
  if ((bits & TSCR_PANIC) != 0) stepdn_();
  if ((bits & TSCR_WRITE_FLAG) != 0) *flag = v;
}

void tctlin_(int *, double *) {}

int tctl_flag_seen = 0;

void tctl_(int *, double *out, double *e, double *RP, int *flag) {
  tctl_flag_seen = *flag;
  *out = RP[0] * *e;
}

// The parameter is scaled in place, so a parameter of 2 becomes 2000 after one call, and each
// further call multiplies it again.
void tconvin_(int *, double *RP) { RP[0] = RP[0] * 1000.0; }

void tconv_(int *, double *out, double *RP) { *out = RP[0]; }

}  // extern "C"
