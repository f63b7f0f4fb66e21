// Initialisation of the components the residual evaluates inline. None has
// anything to check, but each keeps the check frame every submodel has, so a
// check added later reports like all the others. The two-phase nodes give a
// defined 0 to the volume pairs they receive: where a branch computes its own
// pair the network passes scratch doubles instead.
#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"

using qorcircuit::CheckFrame;

namespace {

void BareFrame(const char *type, const int *n) { CheckFrame(type, *n).Finish(); }

void ZeroPairs(const char *type, const int *n, double *const *values, int count) {
  CheckFrame frame(type, *n);
  for (int i = 0; i < count; ++i) *values[i] = 0.0;
  frame.Finish();
}

}  // namespace

extern "C" {

// The value and the gain are read by the residual at every evaluation.
void cons00in_(int *n, double *RP) {
  (void)RP;
  BareFrame("CONS00", n);
}
void ga00in_(int *n, double *RP) {
  (void)RP;
  BareFrame("GA00", n);
}

void jun3min_(int *n) { BareFrame("JUN3M", n); }
void jun3pin_(int *n) { BareFrame("JUN3P", n); }
void splt0in_(int *n) { BareFrame("SPLT0", n); }
void splt1in_(int *n) { BareFrame("SPLT1", n); }
void ssinkin_(int *n) { BareFrame("SSINK", n); }
void sgn10in_(int *n) { BareFrame("SGN10", n); }

// The heat flow is a fixed variable: the parameter file gives it.
void thhf0in_(int *n, double *heatFlow) {
  (void)heatFlow;
  BareFrame("THHF0", n);
}
void thn02in_(int *n) { BareFrame("THN02", n); }
void thn03in_(int *n) { BareFrame("THN03", n); }
void thn05in_(int *n) { BareFrame("THN05", n); }
void thn06in_(int *n) { BareFrame("THN06", n); }

void tpfnd01in_(int *n, double *V1, double *R1, double *V2, double *R2) {
  double *const pairs[] = {V1, R1, V2, R2};
  ZeroPairs("TPFND01", n, pairs, 4);
}
void tpfnd02in_(int *n, double *V1, double *R1, double *V2, double *R2) {
  double *const pairs[] = {V1, R1, V2, R2};
  ZeroPairs("TPFND02", n, pairs, 4);
}
void tpfnd03in_(int *n, double *V1, double *R1, double *V2, double *R2) {
  double *const pairs[] = {V1, R1, V2, R2};
  ZeroPairs("TPFND03", n, pairs, 4);
}
void tpfnd11in_(int *n, double *V1, double *R1, double *V2, double *R2, double *V3, double *R3) {
  double *const pairs[] = {V1, R1, V2, R2, V3, R3};
  ZeroPairs("TPFND11", n, pairs, 6);
}
void tpfnd13in_(int *n, double *V1, double *R1, double *V2, double *R2, double *V3, double *R3) {
  double *const pairs[] = {V1, R1, V2, R2, V3, R3};
  ZeroPairs("TPFND13", n, pairs, 6);
}
void tpfnd14in_(int *n, double *V1, double *R1, double *V2, double *R2, double *V3, double *R3) {
  double *const pairs[] = {V1, R1, V2, R2, V3, R3};
  ZeroPairs("TPFND14", n, pairs, 6);
}

// Offset and gain are read by the residual; the line's volume pair is 0.
void tpfps00in_(int *n, double *RP, double *V, double *R) {
  (void)RP;
  double *const pair[] = {V, R};
  ZeroPairs("TPFPS00", n, pair, 2);
}

}  // extern "C"
