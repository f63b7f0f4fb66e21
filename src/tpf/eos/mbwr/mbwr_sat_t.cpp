// Saturation of an MBWR fluid at a temperature. The rank's curves give the
// start (the volumes of the saturation pressure, or of the temperature), one
// equal-area pass on the rank's equation at T brings the two volumes towards
// phase equilibrium, and the state's pressure is the equation's at the
// corrected volumes, weighted by the quality; where the pass does not reach
// phase equilibrium at a stiff liquid, the state found from the pressure
// side. Above the slot's critical temperature, and at the critical knot where
// both curves meet, there is no two-phase state: the critical pressure and
// volume, and -1 as liquid volume.
#include <cmath>

#include "mbwr_saturation.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::mbwr::Critical;
using tpf::mbwr::CurveAt;
using tpf::mbwr::Isotherm;

struct Volumes {
  double vapour, liquid;
};

void WriteCritical(const Critical &c, double *v_v, double *v_l, double *p) {
  *p = c.p;
  *v_v = 1.0 / c.rho;
  *v_l = -1.0;
}

// Start volumes exist as a two-phase pair only when the vapour's is the
// larger: at the critical knot both curves give the critical volume and the
// correction would divide by their zero difference.
bool TwoPhase(const Volumes &v) { return v.vapour > v.liquid; }

Volumes FromPressureCurves(const TPF_mbwr &r, int rank, double ps) {
  return {1.0 / CurveAt(r.spl_rhov_p, rank, ps), 1.0 / CurveAt(r.spl_rhol_p, rank, ps)};
}

Volumes FromTemperatureCurves(const TPF_mbwr &r, int rank, double T) {
  return {1.0 / CurveAt(r.spl_rhov_t, rank, T), 1.0 / CurveAt(r.spl_rhol_t, rank, T)};
}

// One step towards equal pressures and equal areas, each phase's step scaled
// by its own curvature.
Volumes Corrected(const Isotherm &iso, const Volumes &v) {
  const double area = iso.IntPdv(1.0 / v.vapour) - iso.IntPdv(1.0 / v.liquid);
  const tpf::eos::VolumeSteps d = tpf::eos::EqualAreaSteps(
      iso.PhaseAt(v.vapour), iso.PhaseAt(v.liquid), area, v.vapour - v.liquid);
  return {v.vapour + d.vapour, v.liquid + d.liquid};
}

struct PhasePressures {
  double vapour, liquid;
};

// The corrected volumes and their pressures. Where the pass did not reach
// phase equilibrium at a stiff liquid (at low pressure the liquid's pressure
// is ill-conditioned in its volume, and the start volumes, splined against a
// pressure that spans ten decades, are off by more than one pass mends), the
// volumes become the saturated state found from the pressure side, from the
// vapour's pressure after the pass, or the start state with the curve's
// pressure when that finds none; both pressures are then its one pressure,
// which every weight gives.
PhasePressures Settled(const Isotherm &iso, double T, double curvePressure, const Volumes &start,
                       Volumes &v) {
  const PhasePressures pass{iso.Pressure(1.0 / v.vapour), iso.Pressure(1.0 / v.liquid)};
  if (tpf::eos::PassReachedEquilibrium(
          pass.vapour, pass.liquid, v.vapour, v.liquid,
          [&] { return iso.IntPdv(1.0 / v.vapour) - iso.IntPdv(1.0 / v.liquid); },
          [&] { return iso.Dpdv(1.0 / v.liquid); }))
    return pass;
  double p = tpf::eos::PressureSideStart(pass.vapour, curvePressure);
  double rho_v = 1.0 / v.vapour, rho_l = 1.0 / v.liquid;
  if (tpf::eos::PressureSideSaturation(iso, T, p, rho_v, rho_l, [&](double rv, double rl) {
        return iso.IntPdv(rv) - iso.IntPdv(rl);
      })) {
    v = {1.0 / rho_v, 1.0 / rho_l};
    return {p, p};
  }
  v = start;
  return {curvePressure, curvePressure};
}

// The pressure between the phases' at weight w on the vapour side; a negative
// one built on a negative phase pressure gives way to the curve's pressure.
double StatePressure(const PhasePressures &phase, double w, double curvePressure) {
  const double pv = phase.vapour, pl = phase.liquid;
  const double pw = pl + w * (pv - pl);
  return pw < 0.0 && (pl < 0.0 || pv < 0.0) ? curvePressure : pw;
}

// The common path: the start at T (false: the critical answer was written),
// then the correction at T with the volumes written.
struct Start {
  bool twoPhase;
  double ps;  // the curve's saturation pressure at T
  Volumes v;
};

enum class StartCurves { kPressure, kTemperature };

Start StartAt(double T, int rank, int slot, StartCurves curves, double *v_v, double *v_l,
              double *p) {
  const Critical c = tpf::mbwr::CriticalOf(slot);
  if (T > c.T) {
    WriteCritical(c, v_v, v_l, p);
    return {false, 0.0, {}};
  }
  const TPF_mbwr &r = tpf::mbwr::Record();
  const double ps = CurveAt(r.spl_p_t, rank, T);
  const Volumes v = curves == StartCurves::kPressure ? FromPressureCurves(r, rank, ps)
                                                     : FromTemperatureCurves(r, rank, T);
  if (!TwoPhase(v)) {
    WriteCritical(c, v_v, v_l, p);
    return {false, 0.0, {}};
  }
  *p = ps;
  return {true, ps, v};
}

}  // namespace

extern "C" {

void mbwrx_sat_t_(const double *T, const double *v, double *v_v, double *v_l, double *p, double *x,
                  const int *rank, const int *slot) {
  const Start s = StartAt(*T, *rank, *slot, StartCurves::kPressure, v_v, v_l, p);
  if (!s.twoPhase) return;
  const Isotherm iso(*rank, *slot, *T);
  Volumes c = Corrected(iso, s.v);
  const PhasePressures phase = Settled(iso, *T, s.ps, s.v, c);
  *v_v = c.vapour;
  *v_l = c.liquid;
  *x = (*v - c.liquid) / std::fabs(c.vapour - c.liquid);  // not limited to [0, 1]
  *p = StatePressure(phase, *x, s.ps);
}

void mbwrx_sat2_t_(const double *T, const double *x, double *v_v, double *v_l, double *p,
                   const int *rank, const int *slot) {
  const Start s = StartAt(*T, *rank, *slot, StartCurves::kTemperature, v_v, v_l, p);
  if (!s.twoPhase) return;
  const Isotherm iso(*rank, *slot, *T);
  Volumes c = Corrected(iso, s.v);
  const PhasePressures phase = Settled(iso, *T, s.ps, s.v, c);
  *v_v = c.vapour;
  *v_l = c.liquid;
  *p = StatePressure(phase, *x, s.ps);
}

void mbwrx_sat3_t_(const double *T, double *v_v, double *v_l, double *p, const int *rank,
                   const int *slot) {
  const Start s = StartAt(*T, *rank, *slot, StartCurves::kPressure, v_v, v_l, p);
  if (!s.twoPhase) return;
  const Isotherm iso(*rank, *slot, *T);
  Volumes c = Corrected(iso, s.v);
  const PhasePressures phase = Settled(iso, *T, s.ps, s.v, c);
  *v_v = c.vapour;
  *v_l = c.liquid;
  *p = std::fmin(StatePressure(phase, 0.5, s.ps), tpf::mbwr::CriticalOf(*slot).p);
}

// The correction iterated to convergence from the mean and half-difference
// curves; it activates the rank as its initialisation does. The diagnostic
// flag selected a print that nothing needs.
void mbwr_refine_sat_(const double *T, double *v_v, double *v_l, double *p, const int * /*flag*/,
                      const int *rank, const int *slot) {
  tpf::mbwr::ActivateRank(*rank);
  const Critical c = tpf::mbwr::CriticalOf(*slot);
  if (*T > c.T) {
    WriteCritical(c, v_v, v_l, p);
    return;
  }
  const TPF_mbwr &r = tpf::mbwr::Record();
  const double m = CurveAt(r.spl_rhom_t, *rank, *T);
  const double h = std::sqrt(CurveAt(r.spl_drho_t, *rank, *T));
  Volumes v{1.0 / (m - h), 1.0 / (m + h)};
  if (!TwoPhase(v)) {
    WriteCritical(c, v_v, v_l, p);
    return;
  }
  *p = CurveAt(r.spl_p_t, *rank, *T);
  const Isotherm iso(*rank, *slot, *T);
  tpf::eos::RefineTableRow(
      v.vapour, v.liquid,
      [&](double vol) {
        const double rho = 1.0 / vol;
        return tpf::eos::PhaseArea{iso.Pressure(rho), iso.Dpdv(rho), iso.IntPdv(rho)};
      },
      {.tolerance = 1e-13});
  *v_v = v.vapour;
  *v_l = v.liquid;
  *p = iso.Pressure(1.0 / v.liquid);
}

}  // extern "C"
