// Fixed points of a Helmholtz slot, converted from the property table's kPa and
// mol/dm3 to Pa and m3/kg (the specific volume is 1 / (M rho) with the
// equation's molar mass), and the per-rank set-up flag.
#include "helmholtz_engine.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

int tpf::gHelmholtzValError[TPF_HELMZ_RANKS] = {};

namespace {

void WritePoint(const tpf::StatePoint &point, int slot, double *p, double *v, double *T) {
  const double M = tpf::MolarMassEos(*tpf::PropertyTable(), slot);
  *p = point.p * 1000.0;
  *v = 1.0 / (M * point.rho);
  *T = point.T;
}

}  // namespace

extern "C" {

void helmholtz_critxy_(double *pc, double *vc, double *Tc, const int *slot) {
  WritePoint(tpf::CriticalPoint(*tpf::PropertyTable(), *slot), *slot, pc, vc, Tc);
}

void helmholtz_tripxy_(double *pt, double *vt, double *Tt, const int *slot) {
  WritePoint(tpf::TriplePoint(*tpf::PropertyTable(), *slot), *slot, pt, vt, Tt);
}

void helmholtz_max_(double *pmax, double *vmin, double *Tmax, const int *slot) {
  const tpf::ValidityLimits limits = tpf::EosLimits(*tpf::PropertyTable(), *slot);
  WritePoint({limits.Tmax, limits.pmax, limits.rhomax}, *slot, pmax, vmin, Tmax);
}

// A rank outside the engine's table was never set up.
void helmholtz_validity_error_(int *value, const int *rank) {
  *value = *rank >= 0 && *rank < TPF_HELMZ_RANKS ? tpf::gHelmholtzValError[*rank] : 0;
}

}  // extern "C"
