// Saturated states of a Peng-Robinson rank at run time. By temperature, the
// splines give the start volumes and one equal-area pass of the slot's
// equation corrects them (the full iteration ran once per table row at
// initialisation); by pressure, the splines alone answer. Above the critical
// point every state function gives the critical answer: pc or Tc, the
// critical volume as vapour volume and -1 as liquid volume.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/qorutils.h"
#include "tpf/eos/saturation_iterations.h"
#include "tpf/eos/peng_robinson/tpf_pr_curves.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"

namespace tpf::pr {
namespace {

TPF_pr &BuiltRecord(int rank) {
  if (!SplinesBuilt(rank)) {
    qorfprintf(stderr, "\nNo Peng-Robinson saturation splines for rank %d.\n", rank);
    QorExit(1);
  }
  return Record();
}

}  // namespace

Curves::Curves(const int *rank_, const int *slot_)
    : rank(rank_), slot(slot_), record(BuiltRecord(*rank_)) {
  double p = 0.0, v = 0.0, T = 0.0;
  peng_robinson_critxy_(&p, &v, &T, slot);
  Tc = T;
  pc = p;
  vc = v;
  const TpfPropertyTable &t = TableFor(*slot);
  rhoc = MolarMassEos(t, *slot) * CriticalPoint(t, *slot).rho;
}

}  // namespace tpf::pr

namespace {

using tpf::pr::Curves;

struct Volumes {
  double vapour, liquid;
};

void CriticalByT(const Curves &c, double *v_v, double *v_l, double *p) {
  *p = c.pc;
  *v_v = c.vc;
  *v_l = -1.0;
}

// The start volumes of the temperature functions, from the pressure splines
// at the spline's saturation pressure. At Tc both are the critical volume
// (the pass would divide 0 by 0) and no two-phase state exists: false then,
// and whenever the splines do not give the liquid the smaller volume.
bool StartFromPressureSplines(const Curves &c, double p_s, Volumes &v) {
  v = {1.0 / c.At(TPF_PR_RHOV_OF_P, p_s), 1.0 / c.At(TPF_PR_RHOL_OF_P, p_s)};
  return v.vapour > v.liquid;
}

tpf::eos::PhasePressure PhaseAt(const Curves &c, double v, double T) {
  const double rho = 1.0 / v;
  return {c.Pressure(rho, T), c.Dpdv(rho, T), c.D2pdv2(rho, T)};
}

// One equal-area pass on both volumes (vapour first, liquid second). Between
// the last table row and the critical knot the spline volumes can be too far
// from the equation's for a single step, which may then cross the phases or
// give a negative volume (rank 0 near 339.5 K: a vapour density of -78 kg/m3
// and a "saturation pressure" of 1.1 MPa instead of 3.92 MPa). Such a pass is
// not taken: the spline state stands, and false tells the caller to keep the
// spline pressure too.
bool CorrectionPass(const Curves &c, double T, Volumes &v) {
  const double area = c.IntPdv(1.0 / v.vapour, T) - c.IntPdv(1.0 / v.liquid, T);
  const tpf::eos::VolumeSteps d = tpf::eos::EqualAreaSteps(
      PhaseAt(c, v.vapour, T), PhaseAt(c, v.liquid, T), area, v.vapour - v.liquid);
  const Volumes corrected{v.vapour + d.vapour, v.liquid + d.liquid};
  if (!(corrected.liquid > 0.0 && corrected.vapour > corrected.liquid &&
        std::isfinite(corrected.vapour)))
    return false;
  v = corrected;
  return true;
}

struct PhasePressures {
  double vapour, liquid;
};

PhasePressures PressuresAt(const Curves &c, double T, const Volumes &v) {
  return {c.Pressure(1.0 / v.vapour, T), c.Pressure(1.0 / v.liquid, T)};
}

// The phases' pressures after a pass that was taken. Where the pass did not
// reach phase equilibrium at a stiff liquid (far below the normal boiling
// point the liquid's pressure is ill-conditioned in its volume), the volumes
// become the saturated state found from the pressure side, from the vapour's
// pressure after the pass, or the start state with the spline's pressure
// when that finds none; both pressures are then its one pressure, which
// every weight gives.
PhasePressures Settled(const Curves &c, double T, double splinePressure, const Volumes &start,
                       Volumes &v) {
  const PhasePressures pass = PressuresAt(c, T, v);
  if (tpf::eos::PassReachedEquilibrium(
          pass.vapour, pass.liquid, v.vapour, v.liquid,
          [&] { return c.IntPdv(1.0 / v.vapour, T) - c.IntPdv(1.0 / v.liquid, T); },
          [&] { return c.Dpdv(1.0 / v.liquid, T); }))
    return pass;
  double p = tpf::eos::PressureSideStart(pass.vapour, splinePressure);
  double rho_v = 1.0 / v.vapour, rho_l = 1.0 / v.liquid;
  if (tpf::eos::PressureSideSaturation(c, T, p, rho_v, rho_l, [&](double rv, double rl) {
        return c.IntPdv(rv, T) - c.IntPdv(rl, T);
      })) {
    v = {1.0 / rho_v, 1.0 / rho_l};
    return {p, p};
  }
  v = start;
  return {splinePressure, splinePressure};
}

// A mixture pressure built on the phase pressures stands unless it is
// negative with a negative phase pressure under it; then the spline's.
double Guarded(double pm, const PhasePressures &ph, double splinePressure) {
  return pm >= 0.0 || (ph.vapour >= 0.0 && ph.liquid >= 0.0) ? pm : splinePressure;
}

void Write(const Volumes &v, double *v_v, double *v_l) {
  *v_v = v.vapour;
  *v_l = v.liquid;
}

// ---- Saturation by pressure ----

struct AtPressure {
  bool twoPhase;
  double T, rho_v, rho_l;
};

AtPressure ByPressure(const Curves &c, double p) {
  if (!(p < c.pc)) return {false, c.Tc, c.rhoc, -1.0};
  return {true, c.At(TPF_PR_T_OF_P, p), c.At(TPF_PR_RHOV_OF_P, p), c.At(TPF_PR_RHOL_OF_P, p)};
}

// Volumes of a state by pressure: the critical volume and -1 above pc.
void WriteVolumes(const Curves &c, const AtPressure &s, double *v_v, double *v_l, double *T) {
  *T = s.T;
  *v_v = s.twoPhase ? 1.0 / s.rho_v : c.vc;
  *v_l = s.twoPhase ? 1.0 / s.rho_l : -1.0;
}

// dp/dT along the curve: the inverse of the slope of T(p); 0 above pc.
double Slope(const Curves &c, const AtPressure &s, double p) {
  return s.twoPhase ? 1.0 / c.SlopeAt(TPF_PR_T_OF_P, p) : 0.0;
}

}  // namespace

extern "C" {

// ---- Saturation by temperature ----

void peng_robinson_sat_t_(const double *T, const double *v, double *v_v, double *v_l, double *psat,
                          double *x, const int *rank, const int *slot) {
  const Curves c(rank, slot);
  if (!(*T <= c.Tc)) return CriticalByT(c, v_v, v_l, psat);
  const double p_s = c.At(TPF_PR_P_OF_T, *T);
  *psat = p_s;
  Volumes vol{};
  if (!StartFromPressureSplines(c, p_s, vol)) return CriticalByT(c, v_v, v_l, psat);
  const Volumes start = vol;
  const bool corrected = CorrectionPass(c, *T, vol);
  PhasePressures ph{};
  if (corrected) ph = Settled(c, *T, p_s, start, vol);
  *x = (*v - vol.liquid) / std::fabs(vol.vapour - vol.liquid);
  if (corrected) *psat = Guarded(*x * (ph.vapour - ph.liquid) + ph.liquid, ph, p_s);
  Write(vol, v_v, v_l);
}

void peng_robinson_sat2_t_(const double *T, const double *x, double *v_v, double *v_l, double *psat,
                           const int *rank, const int *slot) {
  const Curves c(rank, slot);
  if (!(*T <= c.Tc)) return CriticalByT(c, v_v, v_l, psat);
  const double p_s = c.At(TPF_PR_P_OF_T, *T);
  *psat = p_s;
  Volumes vol{1.0 / c.At(TPF_PR_RHOV_OF_T, *T), 1.0 / c.At(TPF_PR_RHOL_OF_T, *T)};
  if (!(vol.vapour > vol.liquid)) return CriticalByT(c, v_v, v_l, psat);
  const Volumes start = vol;
  if (CorrectionPass(c, *T, vol)) {
    const PhasePressures ph = Settled(c, *T, p_s, start, vol);
    *psat = Guarded(*x * (ph.vapour - ph.liquid) + ph.liquid, ph, p_s);
  }
  Write(vol, v_v, v_l);
}

// The mean of the two phase pressures: exact at the knots; far below the
// normal boiling point, where the liquid's pressure is ill-conditioned and
// the mean between knots would stray by per cents, the settled state's one
// pressure.
void peng_robinson_sat3_t_(const double *T, double *v_v, double *v_l, double *psat, const int *rank,
                           const int *slot) {
  const Curves c(rank, slot);
  if (!(*T <= c.Tc)) return CriticalByT(c, v_v, v_l, psat);
  const double p_s = c.At(TPF_PR_P_OF_T, *T);
  Volumes vol{};
  if (!StartFromPressureSplines(c, p_s, vol)) return CriticalByT(c, v_v, v_l, psat);
  double pm = p_s;
  const Volumes start = vol;
  if (CorrectionPass(c, *T, vol)) {
    const PhasePressures ph = Settled(c, *T, p_s, start, vol);
    pm = Guarded((ph.vapour + ph.liquid) / 2, ph, p_s);
  }
  *psat = std::min(pm, c.pc);
  Write(vol, v_v, v_l);
}

// ---- Saturation by pressure ----

double peng_robinson_sat_props_(const double *p, double *v_v, double *v_l, double *Tsat,
                                const int *rank, const int *slot) {
  const Curves c(rank, slot);
  const AtPressure s = ByPressure(c, *p);
  WriteVolumes(c, s, v_v, v_l, Tsat);
  return Slope(c, s, *p);
}

double peng_robinson_sat_props_2_(const double *p, double *rho_v, double *rho_l, double *Tsat,
                                  const int *rank, const int *slot) {
  const Curves c(rank, slot);
  const AtPressure s = ByPressure(c, *p);
  *Tsat = s.T;
  *rho_v = s.rho_v;
  *rho_l = s.rho_l;
  return Slope(c, s, *p);
}

void peng_robinson_sat3_opt_(const double *p, double *v_v, double *v_l, double *Tsat,
                             const int *rank, const int *slot) {
  const Curves c(rank, slot);
  WriteVolumes(c, ByPressure(c, *p), v_v, v_l, Tsat);
}

// The volumes' pressure slopes from the mean m and the half difference h of
// the two densities: rho_l = m + h, rho_v = m - h, so d(1/rho)/dp =
// -(m' +- (h^2)'/(2 h))/rho^2.
double peng_robinson_sat_props2_(const double *p, double *v_v, double *v_l, double *dvv_dp,
                                 double *dvl_dp, double *Tsat, const int *rank, const int *slot) {
  const Curves c(rank, slot);
  const AtPressure s = ByPressure(c, *p);
  WriteVolumes(c, s, v_v, v_l, Tsat);
  if (s.twoPhase) {
    const double dm = c.SlopeAt(TPF_PR_RHOM_OF_P, *p);
    const double dh = c.SlopeAt(TPF_PR_DRHO_OF_P, *p) / (2 * std::sqrt(c.At(TPF_PR_DRHO_OF_P, *p)));
    *dvl_dp = -(dm + dh) / (s.rho_l * s.rho_l);
    *dvv_dp = -(dm - dh) / (s.rho_v * s.rho_v);
  }
  return Slope(c, s, *p);
}

}  // extern "C"
