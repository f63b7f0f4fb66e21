// The heat-transfer coefficient between the fluid of a two-phase volume and
// the wall of the pipe that holds it. From the volume's cached state it picks
// single-phase convection, film condensation (two-phase fluid, wall not
// warmer) or flow boiling (two-phase fluid, wall warmer); near the saturation
// lines the two-phase value fades linearly into the single-phase value of the
// nearer phase, so the coefficient stays continuous as the volume leaves the
// dome. The pipe's friction evaluation runs first on the same path in every
// evaluation: it refreshes both end states and clears the not-a-number flag,
// which this function only ever sets.
#include "tpf/heat_exchange/wall_heat_exchange.h"

#include <cmath>

#include "runtime/memo/exact_memo.h"
#include "tpf/components/component_access.h"
#include "tpf/tpf_core.h"

namespace {

// Below this vapour fraction (above one minus it) the two-phase value blends
// into the liquid-only (vapour-only) coefficient.
constexpr double kQualityMargin = 0.01;
constexpr double kSmoothWidth = 0.1;

constexpr int kRegimeSinglePhase = 0;
constexpr int kRegimeCondensation = 1;

// One call as the pipe passes it: the selected volume's pressure, density and
// component, and the pipe's settings.
struct WallCall {
  double p = 0.0, rho = 0.0;
  int component = -1;
  double Tw = 0.0;
  int condensation = 0, boiling = 0;
  double A = 0.0, L = 0.0, D = 0.0, Nu_lam = 0.0, m = 0.0;
  // The variant that picks the upstream volume: two-phase by 0 < x < 1, the
  // latent heat from the front end, and the liquid reference of Chen's
  // blending at Re_lo like every other correlation's.
  bool byFlowDirection = false;
};

// First evaluation of a run: the path of the pair and the constants the
// correlations read on every later call. Repeating it finds the same path and
// stores the same values.
void SetUpPath(const int *A, const int *B, int *path, double D, double eps, int boiling,
               const char *routine) {
  const int fluid = tpf::ComponentViewOrExit(*A, routine).fluid;
  *path = tpf_init_adiab_(A, B);
  TpfFlowPath &p = tpf::PathOrExit(tpf::FlowOrExit(routine), *path, routine);
  p.fluid = fluid;
  p.slot = tpf_type_(&fluid);
  p.eps_rel = eps / D;
  p.eps = eps;
  tpf_crit_(&p.pc, &p.vc, &p.Tc, &fluid);
  if (boiling == 2 || boiling == 3) tpf::StoreBoilingConstants(p, boiling, D, eps);
}

// The exchanging volume's state into the flow record, with the transport
// properties of its phase or phases.
void TakeState(TPF_flow &flow, const WallCall &c, const TpfComponent &s) {
  flow.p = c.p;
  flow.rho = c.rho;
  flow.T = s.T;
  flow.x = s.x;
  flow.rho_v = s.rho_v;
  flow.rho_l = s.rho_l;
  flow.Tsat = s.Tsat;
  const bool twoPhase =
      c.byFlowDirection ? (s.x > 0.0 && s.x < 1.0) : s.phase == TPF_PHASE_TWO_PHASE;
  if (twoPhase) {
    // Equal temperatures, or a wall temperature that is not a number, condense.
    flow.wall_hot = c.Tw > s.T ? 1 : 0;
    tpf_mu_2p_(&s.rho_v, &s.rho_l, &s.T, &flow.mu_v, &flow.mu_l, &c.component);
    tpf_lam_2p_(&s.rho_v, &s.rho_l, &s.T, &flow.lam_v, &flow.lam_l, &c.component);
    double dpdT_v, dpdT_l, dpdv_v, dpdv_l, cv_v, cv_l;
    tpf_cp_2p_(&s.rho_v, &s.rho_l, &s.T, &dpdT_v, &dpdT_l, &dpdv_v, &dpdv_l, &cv_v, &cv_l,
               &flow.cp_v, &flow.cp_l, &c.component);
    flow.Pr_v = flow.mu_v * flow.cp_v / flow.lam_v;
    flow.Pr_l = flow.mu_l * flow.cp_l / flow.lam_l;
    flow.is_tpf = 1;
  } else {
    // The wall-hotter flag keeps its value: outside the dome it plays no part.
    flow.mu = tpf_mu_1p_(&c.rho, &s.T, &c.component);
    flow.lam = tpf_lam_1p_(&c.rho, &s.T, &c.component);
    double dpdT, dpdv, dudT;
    flow.cp = tpf_cp_1p_(&c.rho, &s.T, &dpdT, &dpdv, &dudT, &c.component);
    flow.Pr = flow.mu * flow.cp / flow.lam;
    flow.is_tpf = 0;
  }
}

double SinglePhase(const TPF_flow &flow, const TpfFlowPath &path, const WallCall &c, double G) {
  const double Re = G * c.D / flow.mu;
  const double f = tpf::WallFriction(path, Re, false);
  const int gnielinski = 0;
  const double Nu =
      tpf_hturbsp_(&c.D, &c.L, &flow.mu, &flow.mu_wall, &Re, &flow.Pr, &f, &gnielinski);
  return tpf::LaminarFloor(c.Nu_lam, Nu) * flow.lam / c.D;
}

// The Martinelli parameter of turbulent liquid and vapour flows.
double Martinelli(double x, double rho_v, double rho_l, double mu_l, double mu_v) {
  return std::pow((1.0 - x) / x, 0.9) * std::pow(rho_v / rho_l, 0.5) * std::pow(mu_l / mu_v, 0.1);
}
// Remembered: it takes the saturated phases of a volume, the same for every
// Jacobian column that leaves the volume alone.
qor::Remembered<&Martinelli> gMartinelli;

tpf::TwoPhaseWall TwoPhaseState(TPF_flow &flow, const TpfFlowPath &path, const WallCall &c,
                                const TpfComponent &s, double G) {
  const double x = flow.x;
  const double Re_lo = G * c.D / flow.mu_l;
  const double Re_vo = G * c.D / flow.mu_v;
  const double Xtt = gMartinelli(x, flow.rho_v, flow.rho_l, flow.mu_l, flow.mu_v);
  return {.flow = flow,
          .path = path,
          .energies = c.byFlowDirection ? nullptr : &s,
          .p = c.p,
          .Tw = c.Tw,
          .D = c.D,
          .L = c.L,
          .Nu_lam = c.Nu_lam,
          .G = G,
          .x = x,
          .R = flow.rho_l / flow.rho_v,
          .Re_lo = Re_lo,
          .Re_vo = Re_vo,
          .Re_l = (1.0 - x) * Re_lo,
          .Re_v = x * Re_vo,
          .Xtt = Xtt};
}

// Linear fade of the two-phase value into the single-phase value of the
// nearer phase within the quality margin; both tests are strict. The
// references are evaluated only inside the margins.
double BlendNearSaturation(const tpf::TwoPhaseWall &w, double h_tp, double liquidFrictionRe) {
  if (w.x > 1.0 - kQualityMargin) {
    const double h_V = tpf::VapourOnlyCoefficient(w);
    return (h_tp - h_V) * (1.0 - w.x) / kQualityMargin + h_V;
  }
  if (w.x < kQualityMargin) {
    const double h_L = tpf::LiquidOnlyCoefficient(w, liquidFrictionRe);
    return (h_tp - h_L) * w.x / kQualityMargin + h_L;
  }
  return h_tp;
}

double Coefficient(TPF_flow &flow, const TpfFlowPath &path, const WallCall &c,
                   const char *routine) {
  const TpfComponent &s = tpf::ComponentViewOrExit(c.component, routine);
  TakeState(flow, c, s);
  const int regime = (flow.is_tpf + flow.wall_hot) * flow.is_tpf;
  const double G = std::fabs(c.m) / c.A;

  double h = 0.0;
  if (regime == kRegimeSinglePhase) {
    h = SinglePhase(flow, path, c, G);
  } else {
    const tpf::TwoPhaseWall w = TwoPhaseState(flow, path, c, s, G);
    const bool condensing = regime == kRegimeCondensation;
    const std::optional<double> h_tp = condensing ? tpf::CondensationCoefficient(w, c.condensation)
                                                  : tpf::BoilingCoefficient(w, c.boiling);
    // Chen's liquid reference takes its friction factor at the liquid part's
    // Reynolds number in the pipe's own form.
    const bool chenLiquidPart = !condensing && c.boiling == 1 && !c.byFlowDirection;
    // An unknown index gives 0 as it stands: nothing to blend.
    if (h_tp) h = BlendNearSaturation(w, *h_tp, chenLiquidPart ? w.Re_l : w.Re_lo);
  }
  // Infinite values pass: only a not-a-number is replaced and reported.
  if (std::isnan(h)) {
    flow.is_nan = 1;
    h = 0.0;
  }
  return h;
}

// The pipe's settings of a call; the caller adds the state it selects.
WallCall PipeSettings(const double *Tw, const int *condensation, const int *boiling,
                      const double *area, const double *L, const double *D, const double *Nu_lam,
                      const double *m) {
  WallCall c{};
  c.Tw = *Tw;
  c.condensation = *condensation;
  c.boiling = *boiling;
  c.A = *area;
  c.L = *L;
  c.D = *D;
  c.Nu_lam = *Nu_lam;
  c.m = *m;
  return c;
}

// Set-up in the run's first evaluation, then the coefficient on the path.
double Exchange(const char *routine, const int *A, const int *B, int *path, double eps,
                const WallCall &c) {
  TPF_flow &flow = tpf::FlowOrExit(routine);
  if (flow.first_call != 0) SetUpPath(A, B, path, c.D, eps, c.boiling, routine);
  return Coefficient(flow, tpf::PathOrExit(flow, *path, routine), c, routine);
}

}  // namespace

namespace tpf {

double TubeNusselt(int index, const TwoPhaseWall &w, double mu, double Re, double Pr, double f) {
  return tpf_hturbsp_(&w.D, &w.L, &mu, &w.flow.mu_wall, &Re, &Pr, &f, &index);
}

double LaminarFloor(double Nu_lam, double b) {
  const double width = kSmoothWidth;
  return tpf_smooth_(&Nu_lam, &b, &width);
}

double WallFriction(const TpfFlowPath &path, double Re, bool vapourSide) {
  if (path.has_lo_vo != 0) return vapourSide ? path.f_v : path.f_l;
  return ff_churchill_(&Re, &path.eps_rel);
}

double LiquidOnlyCoefficient(const TwoPhaseWall &w, double ReFriction) {
  const double f = WallFriction(w.path, ReFriction, false);
  const double Nu = TubeNusselt(0, w, w.flow.mu_l, w.Re_lo, w.flow.Pr_l, f);
  return LaminarFloor(w.Nu_lam, Nu) * w.flow.lam_l / w.D;
}

double VapourOnlyCoefficient(const TwoPhaseWall &w) {
  const double f = WallFriction(w.path, w.Re_vo, true);
  const double Nu = TubeNusselt(0, w, w.flow.mu_v, w.Re_vo, w.flow.Pr_v, f);
  return LaminarFloor(w.Nu_lam, Nu) * w.flow.lam_v / w.D;
}

}  // namespace tpf

extern "C" {

double tpf_heatflux_C_(const double *p, const double *rho, const int *A, const int *B,
                       const double *Tw, const int *condensation, const int *boiling,
                       const double *area, const double *L, const double *D, const double *eps,
                       const double *Nu_lam, const double *m, int *path) {
  WallCall c = PipeSettings(Tw, condensation, boiling, area, L, D, Nu_lam, m);
  c.p = *p;
  c.rho = *rho;
  c.component = *A;
  return Exchange("tpf_heatflux_C_", A, B, path, *eps, c);
}

// The upstream volume's state: A's for a mass flow from A (zero included), B's
// otherwise, a mass flow that is not a number included. The path's fluid and
// constants stay those of A.
double tpf_heatflux_(const double *pA, const double *pB, const double *rhoA, const double *rhoB,
                     const int *A, const int *B, const double *Tw, const int *condensation,
                     const int *boiling, const double *area, const double *L, const double *D,
                     const double *eps, const double *Nu_lam, const double *m, int *path) {
  WallCall c = PipeSettings(Tw, condensation, boiling, area, L, D, Nu_lam, m);
  const bool fromA = *m >= 0.0;
  c.p = fromA ? *pA : *pB;
  c.rho = fromA ? *rhoA : *rhoB;
  c.component = fromA ? *A : *B;
  c.byFlowDirection = true;
  return Exchange("tpf_heatflux_", A, B, path, *eps, c);
}

}  // extern "C"
