// Fixture of the wall heat-exchange tests: a pipe of 20 mm bore and 1 m
// length between water volumes A (the exchanging volume) and B, whose
// friction evaluation runs first in every evaluation as the pipe submodel
// calls it, and the published closed forms the expected coefficients are
// built from, fed with the properties cached in the exchanging component.
//
//   Prime(First, 1e5, MixtureDensity(1e5, 0.5));  // evaluation flags, friction pipe
//   const Saturated s = SaturatedOf(A, 1e5);      // A's cached saturated properties
//   const Groups g = GroupsOf(s, 0.1);            // G, Reynolds numbers, R, X_tt
//   Exchange({.Tw = s.T - 5, .condensation = 3}); // tpf_heatflux_C_ on A's state
#ifndef QOR_TEST_TPF_WALL_EXCHANGE_FIXTURE_H
#define QOR_TEST_TPF_WALL_EXCHANGE_FIXTURE_H

#include <cmath>
#include <numbers>

#include "flow_fixture.h"

namespace qortest {

// Smooth maximum of a laminar and a turbulent Nusselt number, as published
// for the library: a (1 + w ln(1 + e^z) / ln 2) with z = (b - a) ln 2 / (w a),
// exactly a or b beyond |z| = 42, width w = 0.1 and ln 2 as 0.69314718056;
// max(0, b) for a = 0, its limit.
inline double SmoothMax(double a, double b) {
  constexpr double ln2 = 0.69314718056, w = 0.1;
  if (a == 0.0) return std::fmax(0.0, b);
  const double z = (b - a) * ln2 / (w * a);
  if (z < -42.0) return a;
  if (z > 42.0) return b;
  return a * (1.0 + w * std::log(1.0 + std::exp(z)) / ln2);
}

// Turbulent single-phase Nusselt numbers inside a tube.
inline double Gnielinski(double Re, double Pr, double f) {
  if (!(Re > 1000.0)) return 0.0;
  return (f / 8) * (Re - 1000) * Pr / (1 + 12.7 * std::sqrt(f / 8) * (std::cbrt(Pr * Pr) - 1));
}
inline double DittusBoelter(double Re, double Pr) {
  return 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.4);
}
inline double Colburn(double Re, double Pr) { return 0.023 * std::pow(Re, 0.8) * std::cbrt(Pr); }

// Darcy factor of the library's friction correlation (tested on its own).
inline double Churchill(double Re, double eps_rel) { return ff_churchill_(&Re, &eps_rel); }

// The saturated properties of a two-phase component as its caches hold them.
struct Saturated {
  double p, x, T, Tsat, rho_v, rho_l;
  double mu_v, mu_l, lam_v, lam_l, cp_v, cp_l;
  double Pr_v, Pr_l;
};

// The dimensionless groups of a two-phase state at a mass flow (kg/s).
struct Groups {
  double G, Re_lo, Re_vo, Re_l, Re_v, R, Xtt;
};

// What one call of the wall exchange takes besides A's state.
struct WallSettings {
  double Tw = 373.0;
  int condensation = 1;
  int boiling = 1;
  double m = 0.1;
  double Nu_lam = 3.66;
  double eps = 1e-5;
};

class WallExchangeTest : public WaterFlow {
 protected:
  static constexpr double kD = 0.02, kL = 1.0;
  static constexpr double kArea = std::numbers::pi * 0.01 * 0.01;
  static constexpr double kP = 1e5;

  void SetUp() override {
    WaterFlow::SetUp();
    A = NewComponent();
    B = NewComponent();
    rhoB = LiquidDensity(kP, 300.0);
  }

  // One evaluation of the pipe up to the wall exchange: the flags, then the
  // friction pipe between A at (pA, rhoA) and B at (pB, rhoB) with friction
  // correlation `index`, which requests both states. Returns its mass flow.
  double Prime(Kind kind, double pA, double rhoA, double pB = kP, double rhoB_ = -1.0,
               int index = 1) {
    Evaluation(kind);
    this->pA = pA;
    this->rhoA = rhoA;
    this->pB = pB;
    if (rhoB_ > 0.0) rhoB = rhoB_;
    double A_ = kArea, L = kL, D = kD, eps = kEps, gain = 1.0, Re = 0, m = 0, H = 0;
    const int accel = 1;
    EXPECT_EQ(TpfRun::Guard([&] {
                tpf_pipe_fr2_(&this->pA, &this->pB, &this->rhoA, &rhoB, &A, &B, &index, &accel, &A_,
                              &L, &D, &eps, &gain, &Re, &m, &H, &pipePath);
              }),
              0);
    return m;
  }

  // tpf_heatflux_C_ on A's primed state.
  double Exchange(const WallSettings &s) {
    double h = 0.0;
    EXPECT_EQ(TpfRun::Guard([&] {
                h = tpf_heatflux_C_(&pA, &rhoA, &A, &B, &s.Tw, &s.condensation, &s.boiling, &kArea,
                                    &kL, &kD, &s.eps, &s.Nu_lam, &s.m, &path);
              }),
              0);
    return h;
  }

  // tpf_heatflux_ on the primed states of A and B.
  double ExchangeByDirection(const WallSettings &s) {
    double h = 0.0;
    EXPECT_EQ(TpfRun::Guard([&] {
                h = tpf_heatflux_(&pA, &pB, &rhoA, &rhoB, &A, &B, &s.Tw, &s.condensation,
                                  &s.boiling, &kArea, &kL, &kD, &s.eps, &s.Nu_lam, &s.m, &path);
              }),
              0);
    return h;
  }

  Saturated SaturatedOf(int c, double p) const {
    const TpfComponent &r = Record(c);
    Saturated s{};
    s.p = p;
    s.x = r.x;
    s.T = r.T;
    s.Tsat = r.Tsat;
    s.rho_v = r.rho_v;
    s.rho_l = r.rho_l;
    tpf_mu_2p_(&r.rho_v, &r.rho_l, &r.T, &s.mu_v, &s.mu_l, &c);
    tpf_lam_2p_(&r.rho_v, &r.rho_l, &r.T, &s.lam_v, &s.lam_l, &c);
    double unused[6];
    tpf_cp_2p_(&r.rho_v, &r.rho_l, &r.T, &unused[0], &unused[1], &unused[2], &unused[3], &unused[4],
               &unused[5], &s.cp_v, &s.cp_l, &c);
    s.Pr_v = s.mu_v * s.cp_v / s.lam_v;
    s.Pr_l = s.mu_l * s.cp_l / s.lam_l;
    return s;
  }

  static Groups GroupsOf(const Saturated &s, double m) {
    Groups g{};
    g.G = std::fabs(m) / kArea;
    g.Re_lo = g.G * kD / s.mu_l;
    g.Re_vo = g.G * kD / s.mu_v;
    g.Re_l = (1.0 - s.x) * g.Re_lo;
    g.Re_v = s.x * g.Re_vo;
    g.R = s.rho_l / s.rho_v;
    g.Xtt = std::pow((1 - s.x) / s.x, 0.9) * std::sqrt(s.rho_v / s.rho_l) *
            std::pow(s.mu_l / s.mu_v, 0.1);
    return g;
  }

  // The liquid-only and vapour-only references: Gnielinski floored by the
  // laminar Nusselt number, with Churchill's factor at the Reynolds number
  // given (the friction correlation left no factors of its own here).
  static double LiquidOnly(const Saturated &s, const Groups &g, double ReFriction,
                           double Nu_lam = 3.66, double eps = kEps) {
    const double f = Churchill(ReFriction, eps / kD);
    return SmoothMax(Nu_lam, Gnielinski(g.Re_lo, s.Pr_l, f)) * s.lam_l / kD;
  }
  static double VapourOnly(const Saturated &s, const Groups &g, double Nu_lam = 3.66,
                           double eps = kEps) {
    const double f = Churchill(g.Re_vo, eps / kD);
    return SmoothMax(Nu_lam, Gnielinski(g.Re_vo, s.Pr_v, f)) * s.lam_v / kD;
  }

  // The linear fade into the nearer phase's reference within 0.01 of the
  // saturation lines (strict tests).
  static double Blended(const Saturated &s, double h_tp, double h_L, double h_V) {
    if (s.x > 0.99) return (h_tp - h_V) * (1 - s.x) / 0.01 + h_V;
    if (s.x < 0.01) return (h_tp - h_L) * s.x / 0.01 + h_L;
    return h_tp;
  }

  // Two neighbouring mass flows across the limit of a group that grows with
  // the mass flow, `group(m)` formed as the library forms it: the largest
  // whose group is below the limit (or at it, when the limit belongs below)
  // and the next double up.
  struct Straddle {
    double below, above;
  };
  template <class Group>
  static Straddle StraddleLimit(double limit, bool limitBelongsBelow, Group &&group) {
    const auto below = [&](double m) {
      return limitBelongsBelow ? group(m) <= limit : group(m) < limit;
    };
    double m = limit / group(1.0);
    while (!below(m)) m = std::nextafter(m, 0.0);
    while (below(std::nextafter(m, 1e300))) m = std::nextafter(m, 1e300);
    return {m, std::nextafter(m, 1e300)};
  }

  static constexpr double kEps = 1e-5;
  int A = -1, B = -1, path = -1, pipePath = -1;
  double pA = kP, rhoA = 0.0, pB = kP, rhoB = 0.0;
};

}  // namespace qortest
#endif
