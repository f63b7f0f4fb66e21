// The state solver of a component: from the cached keys (p, rho) the phase
// follows from the saturated densities at p; a two-phase state sits at the
// saturation temperature, a single-phase state is inverted for T starting
// from the last temperature. The solver also stores the derivatives the
// balances turn the net flows into, and checks the state against the validity
// domain of the fluid's equation.
#include <cmath>

#include "tpf/components/component_access.h"
#include "tpf/property_columns.h"
#include "runtime/discontinuities/discontinuity.h"
#include "tpf/components/state_validity.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

// The vapour fraction handed out above the critical pressure, where no
// saturation state exists: just outside [0, 1] on the side of the density.
constexpr double kSupercriticalVapourX = 1.000000000001;
constexpr double kSupercriticalLiquidX = -1e-12;

bool IsBlend(const TpfPropertyTable &t, int slot) { return tpf::ComponentCount(t, slot) > 1; }

// cp = cv - T (dp/dT)^2 / (dp/dv): the isobaric heat capacity from the
// derivatives at constant volume and temperature.
double IsobaricHeatCapacity(double cv, double T, double dpdT, double dpdv) {
  return cv - T * dpdT * dpdT / dpdv;
}

// The single-phase temperature: the inversion starts from the last
// temperature while it lies strictly inside the equation's range, else from
// the saturation temperature at p.
double SinglePhaseTemperature(const TpfComponent &c, const TpfFluid &f) {
  const double Tmin = tpf::EosLimits(*tpf::PropertyTable(), f.slot).Tmin;
  double guess = (c.T_last > Tmin && c.T_last < f.Tmax) ? c.T_last : c.Tsat;
  return tpf_temp_(&c.p, &c.rho, &guess, &c.fluid);
}

// Saturation at the cached pressure. A blend has no single saturation slope:
// -1 marks it.
void Saturation(TpfComponent &c, bool blend) {
  double rho_v = 0.0, rho_l = 0.0, Tsat = 0.0;
  if (blend) {
    double unused_x = 0.0;
    tpf_sat1_p_(&c.p, &c.rho, &rho_v, &rho_l, &Tsat, &unused_x, &c.fluid);
    c.dpsatdT = -1.0;
  } else {
    c.dpsatdT = tpf_dpdtsat_2_(&c.p, &rho_v, &rho_l, &Tsat, &c.fluid);
  }
  c.rho_v = rho_v;
  c.rho_l = rho_l;
  c.v_l = 1.0 / rho_l;
  c.v_v = 1.0 / rho_v;
  c.Tsat = Tsat;
}

// Internal energy of a two-phase state, with its derivatives.
double SolveTwoPhase(int index, TpfComponent &c) {
  c.x = c.rho_v * (c.rho_l - c.rho) / (c.rho * (c.rho_l - c.rho_v));
  c.phase = TPF_PHASE_TWO_PHASE;
  c.T = c.Tsat;
  tpf_u_2p_(&c.T, &c.rho_v, &c.rho_l, &c.u_v, &c.u_l, &c.fluid);
  tpf_calc_dp_2p_(index);
  tpf_calc_du_2p_(index);
  return c.u_l + c.x * (c.u_v - c.u_l);
}

// Internal energy of a single-phase state (x already set), with its
// derivatives and cp.
double SolveSinglePhase(int index, TpfComponent &c, const TpfFluid &f) {
  c.T = SinglePhaseTemperature(c, f);
  const double u = tpf_u_2_(&c.rho, &c.T, &c.fluid);
  tpf_calc_dp_1p_(index);
  tpf_calc_du_1p_(index);
  c.cp = IsobaricHeatCapacity(c.dudT, c.T, c.dpdT, c.dpdv);
  return u;
}

tpf::ValidityBreaches Breaches(const TpfComponent &c, const TpfFluid &f) {
  tpf::ValidityBreaches b;
  b.too_hot = c.T >= f.Tmax;
  b.too_high = c.p >= f.pmax;
  b.too_dense = c.rho >= f.rhomax;
  b.below_triple = c.T <= f.T_trip && c.rho >= c.rho_v;
  return b;
}

}  // namespace

extern "C" {

void tpf_pseudo_2_(int index) {
  TpfComponent &c = tpf::Component(index);
  const TpfFluid &f = tpf::Fluid(c.fluid);
  Saturation(c, IsBlend(*tpf::PropertyTable(), f.slot));

  double u = 0.0;
  if (c.rho_l > 0.0 && c.rho > c.rho_v && c.rho < c.rho_l) {
    u = SolveTwoPhase(index, c);
  } else {
    if (c.rho_l > 0.0) {
      c.x = c.rho <= c.rho_v ? 1.0 : 0.0;
      c.phase = c.rho <= c.rho_v ? TPF_PHASE_VAPOUR : TPF_PHASE_LIQUID;
    } else {
      // Above the critical pressure the phase keeps its last value.
      c.x = c.rho < c.rho_v ? kSupercriticalVapourX : kSupercriticalLiquidX;
    }
    u = SolveSinglePhase(index, c, f);
  }
  c.h = c.p / c.rho + u;
  c.T_last = c.T;

  if (c.T <= 0.0) stepdn_();  // no physical state: a smaller step is asked for
  const TPF_iconesp &r = *tpf::Registry();
  if (r.fp_flag == 0) {
    const tpf::ValidityBreaches b = Breaches(c, f);
    if (b.any() && c.noticed == 0) tpf::NoticeValidity(c, f, b, c.T, c.p, {c.rho, f.rhomax});
  }
  tpf::StopIfFatal(c, r.fp_flag);
}

void tpf_calc_dp_1p_(int index) {
  TpfComponent &c = tpf::Component(index);
  c.dpdT = tpf_dpdt_2_(&c.rho, &c.T, &c.fluid);
  c.dpdv = tpf_dpdv_2_(&c.rho, &c.T, &c.fluid);
}

void tpf_calc_du_1p_(int index) {
  TpfComponent &c = tpf::Component(index);
  c.dudT = tpf_dudt_2_(&c.rho, &c.T, &c.fluid);
  c.dudv = tpf_dudv_2_(&c.rho, &c.T, &c.fluid);
}

// Inside the dome of a pure fluid the pressure is the saturation pressure:
// it moves with T along the saturation curve and not with the volume. A
// blend's pressure moves with both across its glide.
void tpf_calc_dp_2p_(int index) {
  TpfComponent &c = tpf::Component(index);
  const TpfPropertyTable &t = *tpf::PropertyTable();
  const int slot = tpf::Fluid(c.fluid).slot;
  if (IsBlend(t, slot)) {
    const int rank = tpf::EosModel(t, slot).rank;
    c.dpdT = helmholtz_sat1_t_dpdt_(&c.T, &c.rho, &rank, &slot);
    c.dpdv = helmholtz_sat1_t_dpdv_(&c.T, &c.rho, &rank, &slot);
  } else {
    c.dpdT = c.dpsatdT;
    c.dpdv = 0.0;
  }
}

// The saturated phases' derivatives and the mixture's heat capacity. For a
// pure fluid each phase's share of (du/dT) along the dome is its cv corrected
// for the volume change the saturation curve forces on it:
// c = cv - T (dpsat/dT - (dp/dT)v)^2 / (dp/dv)T.
void tpf_calc_du_2p_(int index) {
  TpfComponent &c = tpf::Component(index);
  const TpfPropertyTable &t = *tpf::PropertyTable();
  const int slot = tpf::Fluid(c.fluid).slot;

  c.dpdT_v = tpf_dpdt_2_(&c.rho_v, &c.T, &c.fluid);
  c.dpdv_v = tpf_dpdv_2_(&c.rho_v, &c.T, &c.fluid);
  c.cv_v = tpf_dudt_2_(&c.rho_v, &c.T, &c.fluid);
  c.cp_v = IsobaricHeatCapacity(c.cv_v, c.T, c.dpdT_v, c.dpdv_v);
  c.dpdT_l = tpf_dpdt_2_(&c.rho_l, &c.T, &c.fluid);
  c.dpdv_l = tpf_dpdv_2_(&c.rho_l, &c.T, &c.fluid);
  c.cv_l = tpf_dudt_2_(&c.rho_l, &c.T, &c.fluid);
  c.cp_l = IsobaricHeatCapacity(c.cv_l, c.T, c.dpdT_l, c.dpdv_l);

  if (IsBlend(t, slot)) {
    const int rank = tpf::EosModel(t, slot).rank;
    const int cp_rank = tpf::IdealGasModel(t, slot).rank;
    c.dudT = helmholtz_sat1_t_dudt_(&c.T, &c.rho, &rank, &slot) +
             cpexp_helmholtz_cv_(&c.T, &cp_rank, &slot);
  } else {
    const double c_v = IsobaricHeatCapacity(c.cv_v, c.T, c.dpsatdT - c.dpdT_v, c.dpdv_v);
    const double c_l = IsobaricHeatCapacity(c.cv_l, c.T, c.dpsatdT - c.dpdT_l, c.dpdv_l);
    c.dudT = c_l + c.x * (c_v - c_l);
  }
  c.dudv = (c.u_v - c.u_l) / (1.0 / c.rho_v - 1.0 / c.rho_l);
  c.cp = c.x * c.cp_v + (1.0 - c.x) * c.cp_l;
}

}  // extern "C"
