// Reading side of the Helmholtz saturation splines: one rank on one slot,
// the rank's ten spline handles, and the slot's critical point in the units
// of the engine (Pa, kg/m3, K). Shared by the saturation states and the
// inversions.
#ifndef QOR_TPF_EOS_HELMHOLTZ_SPLINES_H
#define QOR_TPF_EOS_HELMHOLTZ_SPLINES_H

#include "helmholtz_engine.h"
#include "tables/spline_services.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace tpf::helmholtz {

// A handle array of the record, one spline per rank.
using CurveArray = int (TPF_helmz::*)[TPF_HELMZ_RANKS];

struct Saturation {
  const int *rank;
  const int *slot;
  TPF_helmz &record;
  double Tc, pc, rhoc;  // K, Pa, kg/m3
  bool blend;

  Saturation(const int *rank_, const int *slot_)
      : rank(rank_), slot(slot_), record(*HelmholtzRecord()) {
    const TpfPropertyTable &t = *tpf::PropertyTable();
    const StatePoint c = CriticalPoint(t, *slot);
    Tc = c.T;
    pc = c.p * 1000.0;
    rhoc = MolarMassEos(t, *slot) * c.rho;
    blend = ComponentCount(t, *slot) > 1;
  }

  double At(CurveArray curve, double x) const { return getspl_(&(record.*curve)[*rank], &x); }
  double SlopeAt(CurveArray curve, double x) const {
    return getspd_(&(record.*curve)[*rank], &x);
  }

  // The equation of the rank at (rho, T).
  double Pressure(double rho, double T) const { return helmholtz_pressure_(&rho, &T, rank, slot); }
  double Dpdv(double rho, double T) const { return helmholtz_dpdv_(&rho, &T, rank, slot); }
  double D2pdv2(double rho, double T) const { return helmholtz_d2pdv2_(&rho, &T, rank, slot); }
  double Dpdt(double rho, double T) const { return helmholtz_dpdt_(&rho, &T, rank, slot); }
};

}  // namespace tpf::helmholtz

#endif
