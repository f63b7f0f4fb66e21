// Reading side of the Peng-Robinson saturation splines: one rank on one slot,
// the rank's spline handles, the slot's equation, and the slot's critical
// point in the engine's units (K, Pa, m3/kg). Shared by the saturation states
// and the inversions.
#ifndef QOR_TPF_EOS_TPF_PR_CURVES_H
#define QOR_TPF_EOS_TPF_PR_CURVES_H

#include "tables/spline_services.h"
#include "tpf/eos/peng_robinson/tpf_pr.h"
#include "tpf/tpf_eos.h"

namespace tpf::pr {

struct Curves {
  const int *rank;
  const int *slot;
  TPF_pr &record;
  double Tc, pc, rhoc, vc;  // K, Pa, kg/m3, m3/kg, from the property table

  // Ends the run with a message when the rank's splines were not built in
  // this run: a handle of 0 would otherwise read another owner's spline.
  Curves(const int *rank_, const int *slot_);

  double At(TpfPrSplineKind kind, double x) const {
    return getspl_(&record.spline[kind][*rank], &x);
  }
  double SlopeAt(TpfPrSplineKind kind, double x) const {
    return getspd_(&record.spline[kind][*rank], &x);
  }

  // The slot's equation at (rho, T); derivatives in the specific volume.
  double Pressure(double rho, double T) const { return peng_robinson_pressure_(&rho, &T, slot); }
  double Dpdv(double rho, double T) const { return peng_robinson_dpdv_(&rho, &T, slot); }
  double D2pdv2(double rho, double T) const { return peng_robinson_d2pdv2_(&rho, &T, slot); }
  double IntPdv(double rho, double T) const { return peng_robinson_intpdv_(&rho, &T, slot); }
};

}  // namespace tpf::pr

#endif
