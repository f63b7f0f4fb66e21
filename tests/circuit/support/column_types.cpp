// The test-only types of qorjacfix_. The generated header declares the same
// functions from the network's tables, so a signature that drifts from the
// tables does not compile.
#include "column_types.h"

#include "circuit/engine/check_frame.h"
#include "qorjacfix_circuit.h"

using qorcircuit::CheckFrame;

namespace {

constexpr double kPascalPerBar = 100000.0;

}  // namespace

extern "C" {

void tfirstin_(int *, int *IS) { IS[0] = -1; }

void tfirst_(int *, double *seen, int *IS, int *flag) {
  IS[0] = *flag;
  *seen = *flag;
}

void tvolin_(int *n, double *RP, double *, double *) {
  CheckFrame frame("TVOL", *n);
  if (RP[0] <= 0.0) frame.Fail("\nvolume must be > 0 \n");
  frame.Finish();
}

// The pressure goes to Pa and back exactly as a property library call would
// take it: the round trip may move its last bit, and every reader sees that.
void tvol_(int *, double *P, double *dP, double *m, double *dm, double *q, double *RP) {
  *P = *P * kPascalPerBar;
  *dP = *q / RP[0] - 1e-6 * *P;
  *dm = *q - 0.01 * *m;
  *P = *P / kPascalPerBar;
}

double tvol_macro0_(int *, double *P, double *m, double *RP) {
  *P = *P * kPascalPerBar;
  const double rho = *m / RP[0] * (1.0 + 1e-7 * *P);
  *P = *P / kPascalPerBar;
  return rho;
}

void tpipein_(int *, double *) {}

void tpipe_(int *, double *f, double *Pa, double *rhoa, double *Pb, double *, double *RP) {
  *Pa = *Pa * kPascalPerBar;
  *Pb = *Pb * kPascalPerBar;
  *f = RP[0] * *rhoa * (*Pa - *Pb) * 1e-5;
  *Pa = *Pa / kPascalPerBar;
  *Pb = *Pb / kPascalPerBar;
}

}  // extern "C"
