// Constants of a registered fluid: molar mass, critical point, triple point
// and the upper limits of its equation's validity. The tabulated engines read
// them from the property table (kPa and mol/dm3, converted to Pa and m3/kg
// with the equation's molar mass); the simple model has its own; a slot
// without an equation gives zeros.
#include "tpf/frontend/fluids.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using PointReader = tpf::StatePoint (*)(const TpfPropertyTable &, int);
using SimpleConstant = void (*)(double *, double *, double *);

tpf::StatePoint EosLimitPoint(const TpfPropertyTable &t, int slot) {
  const tpf::ValidityLimits limits = tpf::EosLimits(t, slot);
  return {limits.Tmax, limits.pmax, limits.rhomax};
}

void WriteConstant(const int *fluid, PointReader tabulated, SimpleConstant simple, double *p,
                   double *v, double *T) {
  const TpfPropertyTable &table = *tpf::PropertyTable();
  const int slot = tpf::Fluid(*fluid).slot;
  switch (tpf::EosModel(table, slot).code) {
    case tpf::code::kEosMbwr:
    case tpf::code::kEosHelmholtz:
    case tpf::code::kEosPengRobinson: {
      const tpf::StatePoint point = tabulated(table, slot);
      *p = point.p * 1000.0;
      *v = 1.0 / (tpf::MolarMassEos(table, slot) * point.rho);
      *T = point.T;
      break;
    }
    case tpf::code::kEosSimpleWater:
      simple(p, v, T);
      break;
    default:
      *p = *v = *T = 0.0;
      break;
  }
}

}  // namespace

extern "C" {

void tpf_molar_mass_(double *M, const int *fluid) {
  *M = tpf::MolarMassEos(*tpf::PropertyTable(), tpf::Fluid(*fluid).slot);
}

void tpf_crit_(double *pc, double *vc, double *Tc, const int *fluid) {
  WriteConstant(fluid, &tpf::CriticalPoint, &tpf_simple_crit_, pc, vc, Tc);
}

void tpf_trip_(double *p, double *v, double *T, const int *fluid) {
  WriteConstant(fluid, &tpf::TriplePoint, &tpf_simple_trip_, p, v, T);
}

void tpf_max_(double *pmax, double *vmin, double *Tmax, const int *fluid) {
  WriteConstant(fluid, &EosLimitPoint, &tpf_simple_max_, pmax, vmin, Tmax);
}

}  // extern "C"
