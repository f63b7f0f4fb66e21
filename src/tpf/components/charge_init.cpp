// Initialisation of a circuit from its refrigerant charge and one temperature:
// at the first evaluation of the run the charge is spread over the fluid's
// declared volumes. The charge's overall mean density at T0 gives the initial
// pressure (the saturation pressure for any two-phase charge). Without level
// chambers every volume holds that mean density; with level chambers the
// liquid of a two-phase charge collects in them and the ordinary volumes hold
// saturated vapour. A charge the circuit cannot hold ends the run.
#include <cstdio>
#include <cstdlib>

#include "tpf/frontend/fluids.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "tpf/tpf_core.h"

namespace {

// The saturated state at T0 the charge is measured against.
struct ChargeState {
  double V, Vl, m;      // ordinary and level-chamber volumes (m3), charge (kg)
  double v;             // mean specific volume of the charge (m3/kg)
  double rho_v, rho_l;  // saturated densities at T0; rho_l <= 0 above Tc
};

[[noreturn]] void Terminate() {
  qorfprintf(stderr, "\nFatal error \n");
  qorfprintf(stderr, "Terminating the program.\n");
  std::fflush(stderr);
  QorExit(1);
  std::abort();  // QorExit does not return
}

// The refusals of the set-up name the fluid first.
void NameFluid(const TpfFluid &f) {
  qorfprintf(stderr, "\nTemperature and charge initialisation: index of fluid = %d",
             f.declared_index);
}

[[noreturn]] void RefuseSetUp(const TpfFluid &f, const char *why) {
  NameFluid(f);
  qorfprintf(stderr, "%s", why);
  Terminate();
}

[[noreturn]] void RefuseCharge(double m, double held) {
  qorfprintf(stderr, "\nThe initial charge: %6.3e kg ", m);
  qorfprintf(stderr, "\nis greater than the charge at liquid saturation: %6.3e kg ", held);
  Terminate();
}

// A charge must be positive. Below the triple point the equation and its
// saturation curve have no meaning. A level chamber receives the state
// level_mass / level_volume, so chambers declared without volume cannot hold
// their share.
void CheckCommon(const TpfFluid &f) {
  if (f.charge <= 0.0) RefuseSetUp(f, "\nThe refrigerant charge must be strictly positive  ");
  if (f.T0 <= f.T_trip) {
    NameFluid(f);
    qorfprintf(stderr, "\nThe temperature (%6.2f K) exceeds the validity domain", f.T0);
    qorfprintf(stderr, "\nMin = %6.2f K\n", f.T_trip);
    Terminate();
  }
  if (f.level_count > 0 && f.level_volume <= 0.0)
    RefuseSetUp(f, "\nThe level chambers have no volume  ");
}

// The charge's overall mean state at T0: p0 and rho_mean, with the saturated
// densities at the saturation pressure of T0.
ChargeState MeanState(TpfFluid &f, const int *fluid) {
  ChargeState s{f.volume, f.level_volume, f.charge, 0.0, 0.0, 0.0};
  f.rho_mean = s.m / (s.V + s.Vl);
  s.v = 1.0 / f.rho_mean;
  double psat = 0.0, Tsat = 0.0;
  f.p0 = tpf_vt_to_p_(&psat, &s.v, &f.T0, fluid);
  tpf_dpdtsat_2_(&psat, &s.rho_v, &s.rho_l, &Tsat, fluid);
  return s;
}

// Every volume holds the mean density; level chambers of init type 2 take
// their share of it.
void SpreadEvenly(TpfFluid &f, const int *fluid) {
  if (f.volume <= 0.0) RefuseSetUp(f, "\nThere is no volume in your system  ");
  CheckCommon(f);
  const ChargeState s = MeanState(f, fluid);

  if (f.init_type == 2) {
    if (s.rho_l > 0.0) {
      if ((s.V + s.Vl) * s.rho_l < s.m) RefuseCharge(s.m, (s.V + s.Vl) * s.rho_l);
      f.level_mass = f.rho_mean * s.Vl;
    } else {
      f.level_mass = s.Vl / s.v;
    }
  }
  if (f.T0 < f.Tc) {
    // Denser than saturated liquid: no state at T0 holds the charge.
    if (s.v < 1.0 / s.rho_l) RefuseCharge(s.m, s.V * s.rho_l);
    return;
  }
  if (f.T0 >= f.Tmax) {
    qorfprintf(stderr, "\nThe temperature (%6.2f K) exceeds the validity domain", f.T0);
    qorfprintf(stderr, "\nMax = %6.2f K\n", f.Tmax);
    Terminate();
  }
  if (f.pmax <= f.p0) {
    qorfprintf(stderr, "\nThe pressure (%9.2f BarA) exceeds the validity domain", f.p0 * 1e-5);
    qorfprintf(stderr, "\nMax = %6.2f BarA\n", f.pmax * 1e-5);
    Terminate();
  }
  if (1.0 / f.vmin <= f.rho_mean) {
    qorfprintf(stderr, "\nThe density (%6.2f kg/m**3) exceeds the validity domain", f.rho_mean);
    qorfprintf(stderr, "\nMax = %6.2f kg/m**3\n", 1.0 / f.vmin);
    Terminate();
  }
}

// The level chambers collect the liquid of a two-phase charge. With no
// ordinary volume a liquid overflow would divide by V = 0, but it needs a
// charge above (V + Vl) rho_l, which is refused first.
void CollectLiquid(TpfFluid &f, const int *fluid) {
  CheckCommon(f);
  ChargeState s = MeanState(f, fluid);
  if (s.rho_l <= 0.0) {
    f.level_mass = s.Vl / s.v;
    return;
  }
  // The share of the level-chamber volume the saturated liquid fills.
  const double a = ((s.m - (s.V + s.Vl) * s.rho_v) / (s.rho_l - s.rho_v)) / s.Vl;
  if ((s.V + s.Vl) * s.rho_l < s.m) RefuseCharge(s.m, (s.V + s.Vl) * s.rho_l);
  if (a > 1.0) {
    f.level_mass = s.Vl * s.rho_l;
    f.rho_mean = (s.m - s.Vl * s.rho_l) / s.V;
  } else if (a < 0.0) {
    f.rho_mean = s.m / (s.V + s.Vl);
    f.level_mass = f.rho_mean * s.Vl;
  } else {
    f.rho_mean = s.rho_v;
    f.level_mass = s.m - s.rho_v * s.V;
  }
}

}  // namespace

extern "C" void tpf_charge_init_(const int *fluid) {
  TpfFluid *f = tpf::FindFluid(*fluid);
  if (f == nullptr) {
    qorfprintf(stderr, "\ntpf_charge_init_: fluid index %d is not registered.\n", *fluid);
    Terminate();
  }
  if (f->level_count == 0 || f->init_type == 2) SpreadEvenly(*f, fluid);
  else CollectLiquid(*f, fluid);
}
