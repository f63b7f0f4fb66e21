// The MBWR operations the temperature inversions iterate at a fixed density:
// the exponential factor exp(gamma2 D^2) depends on the density alone, so the
// inversion stores it once in the record's exp_factor and these members read
// it where their twins compute it. Nothing checks that the stored factor
// belongs to the density given: the inversion writes it and then reads it in
// its own iteration, with nothing in between.
#include "mbwr_equation.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::mbwr::Operation;

double WithStoredFactor(Operation op, double rho, const double *T, const int *rank,
                        const int *slot) {
  const double E = tpf::mbwr::Record().exp_factor;
  return op(tpf::mbwr::StateWithFactor(rho, *T, *rank, *slot, E));
}

}  // namespace

extern "C" {

double mbwrx_pil_pressure_(const double *rho, const double *T, const int *rank, const int *slot) {
  return WithStoredFactor(&tpf::mbwr::Pressure, *rho, T, rank, slot);
}
double mbwrx_pil_dpdt_(const double *rho, const double *T, const int *rank, const int *slot) {
  return WithStoredFactor(&tpf::mbwr::Dpdt, *rho, T, rank, slot);
}
double mbwrx_pil_dpdv_(const double *v, const double *T, const int *rank, const int *slot) {
  return WithStoredFactor(&tpf::mbwr::Dpdv, 1.0 / *v, T, rank, slot);
}
double mbwrx_pil_intpdv_(const double *v, const double *T, const int *rank, const int *slot) {
  return WithStoredFactor(&tpf::mbwr::IntPdv, 1.0 / *v, T, rank, slot);
}
double mbwrx_pil_intdpdtdv_(const double *v, const double *T, const int *rank, const int *slot) {
  return WithStoredFactor(&tpf::mbwr::IntDpdtdv, 1.0 / *v, T, rank, slot);
}

}  // extern "C"
