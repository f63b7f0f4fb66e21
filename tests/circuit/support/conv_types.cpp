// The test-only types of qorconv_. The generated header declares the same
// functions from the network's tables, so a signature that drifts from the
// tables does not compile.
#include "qorconv_circuit.h"

namespace {

// The SI unit of a conversion mode, in kPa: the Pa (mode 0) or the MPa.
double Unit(int mode) { return mode == 0 ? 0.001 : 1000.0; }

// A pressure in kPa to the mode's SI unit in place; its value there.
double ToSi(double *P, int mode) {
  *P = mode == 0 ? *P * 1000.0 : *P * 0.001;
  return *P;
}

// And back to kPa, as a library call hands its argument back: to the Pa by
// dividing, from the MPa by multiplying by 1000, which is not the inverse of
// multiplying by 0.001 in floating point.
void ToKpa(double *P, int mode) { *P = mode == 0 ? *P / 1000.0 : *P * 1000.0; }

}  // namespace

extern "C" {

void tkvolin_(int *, double *, int *, double *) {}

// P' = q / V - P / 1000 s, in kPa/s.
void tkvol_(int *, double *P, double *dP, double *q, double *RP, int *IP) {
  const double si = ToSi(P, IP[0]);
  *dP = *q / RP[0] - 1e-3 * si * Unit(IP[0]);
  ToKpa(P, IP[0]);
}

void tkpipein_(int *, double *, int *) {}

// f = k (Pa - Pb), in kPa/s.
void tkpipe_(int *, double *f, double *Pa, double *Pb, double *RP, int *IP) {
  const double a = ToSi(Pa, IP[0]), b = ToSi(Pb, IP[0]);
  *f = RP[0] * (a - b) * Unit(IP[0]);
  ToKpa(Pa, IP[0]);
  ToKpa(Pb, IP[0]);
}

}  // extern "C"
