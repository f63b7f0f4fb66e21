// Flow boiling inside a tube, for a saturated mixture on a wall warmer than
// the fluid: Chen's superposition of a convective and a suppressed nucleate
// part, and two asymptotic superpositions (cube root of the sum of cubes) of
// a convective coefficient and a nucleate coefficient that grows with the
// heat flux, solved for the coefficient by Newton's method. The second of
// them reduces the nucleate part towards dry-out, tied to a critical heat
// flux that scales from its value at a tenth of the critical pressure.
#include <cmath>

#include "runtime/memo/exact_memo.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/heat_exchange/wall_heat_exchange.h"

namespace {

using tpf::kOneThird;
using tpf::TwoPhaseWall;

constexpr int kDittusBoelter = 2;
constexpr double kNewtonTolerance = 1e-12;
constexpr int kSuperpositionSteps = 20;
constexpr int kDryOutSteps = 100;
// Keeps the slope term finite when an iterate reaches 0.
constexpr double kTiny = 1e-18;
// The dry-out exponent of the nucleate reduction, 0.3, and its inverse.
constexpr double kDryOutExponent = 0.3;
constexpr double kTenThirds = 10.0 / 3.0;

double Cube(double v) { return v * v * v; }

// Newton's convergence test on the relative step.
bool Converged(double alpha, double next) {
  return std::fabs((alpha - next) / next) < kNewtonTolerance;
}

// The pure nucleate-boiling coefficient at the superheat dT, the solution of
// alpha = K (dT alpha / q0)^n: where both iterations start without convection.
double PureNucleate(double K, double dT, double q0, double n) {
  return std::pow(K * std::pow(dT / q0, n), 1.0 / (1.0 - n));
}

// The pressure exponent of the nucleate part: n0 - n1 10^(n2 p*).
double PressureExponent(double n0, double n1, double n2, double ps) {
  return n0 - n1 * std::pow(10.0, n2 * ps);
}

// Chen's groups. The two-phase multiplier F of the Martinelli parameter, at
// least 1.
double ChenMultiplier(double Xtt) {
  const double F = 2.35 * std::pow(1.0 / Xtt + 0.213, 0.736);
  return F <= 1.0 ? 1.0 : F;
}
double ChenPrandtlFactor(double Pr_l) { return std::pow(Pr_l, 0.296); }
// Forster and Zuber's nucleate coefficient at the superheat dT and the
// saturation pressure difference dP, from the saturated phases' properties.
double ForsterZuber(double dT, double dP, double lam_l, double cp_l, double rho_l, double sigma,
                    double mu_l, double latent, double rho_v) {
  return 0.00122 * std::pow(dT, 0.24) * std::pow(dP, 0.75) * std::pow(lam_l, 0.79) *
         std::pow(cp_l, 0.45) * std::pow(rho_l, 0.49) /
         (std::pow(sigma, 0.5) * std::pow(mu_l, 0.29) * std::pow(latent, 0.24) *
          std::pow(rho_v, 0.24));
}
// The suppression factor S_C of the nucleate part.
double ChenSuppression(double F, double Re_l) {
  return 1.0 / (1.0 + 2.56e-6 * std::pow(std::pow(F, 1.25) * Re_l, 1.17));
}
// Remembered: most take the saturated phases of the volume, the same for
// every Jacobian column that leaves the volume alone, the others its wall
// temperature or its flow.
qor::Remembered<&ChenMultiplier> gChenMultiplier;
qor::Remembered<&ChenPrandtlFactor> gChenPrandtlFactor;
qor::Remembered<&ForsterZuber> gForsterZuber;
qor::Remembered<&ChenSuppression> gChenSuppression;

// Chen: the liquid part's Dittus-Boelter value times the two-phase multiplier
// F, plus the Forster-Zuber nucleate part times the suppression factor S_C.
double Chen(const TwoPhaseWall &w) {
  const TPF_flow &f = w.flow;
  const double F = gChenMultiplier(w.Xtt);
  const double Nu = tpf::TubeNusselt(kDittusBoelter, w, f.mu_l, w.Re_l, f.Pr_l);
  const double h_mac =
      F * tpf::LaminarFloor(w.Nu_lam, Nu) * (f.lam_l / w.D) * gChenPrandtlFactor(f.Pr_l);

  const double dT = std::fabs(w.Tw - f.Tsat);
  double latent = 0.0;
  if (w.energies != nullptr) {
    const TpfComponent &c = *w.energies;
    latent = (c.u_v + w.p / c.rho_v) - (c.u_l + w.p / c.rho_l);
  } else {
    latent = tpf_h_2_(&f.rho_v, &f.T, &w.path.fluid) - tpf_h_2_(&f.rho_l, &f.T, &w.path.fluid);
  }
  const double sigma = tpf_sigma_(&f.rho_l, &f.Tsat, &w.path.fluid);
  double v_v = 0.0, v_l = 0.0, Tsat = 0.0;
  const double dP = tpf_dpdtsat_(&w.p, &v_v, &v_l, &Tsat, &w.path.fluid) * dT;
  const double h_nb =
      gForsterZuber(dT, dP, f.lam_l, f.cp_l, f.rho_l, sigma, f.mu_l, latent, f.rho_v);
  return h_mac + gChenSuppression(F, w.Re_l) * h_nb;
}

// The convective coefficient of correlations 2 and 3: an asymptotic blend of
// the liquid-only and vapour-only coefficients whose liquid-side enhancement
// differs between the two.
double ConvectiveCoefficient(const TwoPhaseWall &w, int index) {
  const double x = w.x, R = w.R;
  const double alpha_LO = tpf::LiquidOnlyCoefficient(w, w.Re_lo);
  const double alpha_GO = tpf::VapourOnlyCoefficient(w);
  const double b = index == 2 ? std::pow(1.0 - x, 1.5) + 1.9 * std::pow(x, 0.6) * std::pow(R, 0.35)
                              : (1.0 - x) + 1.2 * std::pow(x, 0.4) * std::pow(R, 0.37);
  const double c1 = std::pow(1.0 - x, 0.01) * std::pow(b, -2.2);
  const double vapourSide =
      (alpha_GO / alpha_LO) * (1.0 + 8.0 * std::pow(1.0 - x, 0.7) * std::pow(R, 0.67));
  const double c2 = std::pow(x, 0.01) / (vapourSide * vapourSide);
  return alpha_LO / std::sqrt(c1 + c2);
}

// Correlation 2: alpha = (alpha_conv^3 + alpha_nb^3)^(1/3) with
// alpha_nb = K (dT alpha / q0)^n, from the pure nucleate solution. A step that
// is not a number restarts from 0.
double Superposition(const TwoPhaseWall &w, double alpha_conv, const tpf::BoilingConstants &k) {
  const double ps = w.p / w.path.pc;
  const double F =
      2.816 * std::pow(ps, 0.45) + (3.4 + 1.7 / (1.0 - std::pow(ps, 7.0))) * std::pow(ps, 3.7);
  const double K = w.path.boil_K0 * F;
  const double n = PressureExponent(k.a, k.b, k.c, ps);
  const double dT = w.Tw - w.flow.T;
  const double conv3 = Cube(alpha_conv);

  double alpha = PureNucleate(K, dT, k.q0, n);
  for (int step = 0; step < kSuperpositionSteps; ++step) {
    const double nb3 = Cube(K * std::pow(dT * alpha / k.q0, n));
    const double g = conv3 + nb3;
    const double s = std::pow(g, kOneThird);
    double next = alpha - (alpha - s) / (1.0 - (s / g) * n * nb3 / (alpha + kTiny));
    if (std::isnan(next)) next = 0.0;
    const bool done = Converged(alpha, next);
    alpha = next;
    if (done) break;
  }
  return alpha;
}

// The dry-out correlation's own powers of the reduced pressure, built from
// p*^0.1 and p*^2 as the correlation was fitted.
struct ReducedPowers {
  double p01, p04, p44, p65, p043;
};
ReducedPowers Powers(double ps) {
  ReducedPowers r;
  r.p01 = std::pow(ps, 0.1);
  const double p02 = r.p01 * r.p01;
  r.p04 = p02 * p02;
  const double p2 = ps * ps;
  r.p44 = p2 * p2 * r.p04;
  r.p65 = p2 * r.p44 * r.p01;
  r.p043 = std::pow(ps, 0.43);
  return r;
}

// Correlation 3: the superposition with the nucleate part reduced by
// (1 - x p*^0.1 (q / q_cr)^0.3), which vanishes at the dry-out heat flux.
// Above the convective coefficient the dry-out bound alpha_DO caps the
// answer; otherwise the iteration starts from the secant between the
// convective value at alpha_DO and the superposition at the bracketing
// coefficient alpha_B. Negative iterates are clamped to 0.
double DryOut(const TwoPhaseWall &w, double alpha_conv, const tpf::BoilingConstants &k) {
  const double dT = w.Tw - w.flow.T;
  if (dT == 0.0) return alpha_conv;

  const tpf::SecondBoilingConstants e3 = tpf::SecondBoiling(*tpf::PropertyTable(), w.path.slot);
  const double ps = w.p / w.path.pc;
  const ReducedPowers pw = Powers(ps);
  const double F = 2.692 * pw.p043 + 1.6 * pw.p65 / (1.0 - pw.p44);
  const double q_cr = w.path.boil_qcr * pw.p04 * (1.0 - ps);
  const double K = w.path.boil_K0 * std::pow(0.01 * w.G, 0.25) * F;
  const double n = PressureExponent(e3.a, e3.b, e3.c, ps);
  const double x = w.x;
  const double conv3 = Cube(alpha_conv);

  double alpha = 0.0;
  if (x < 0.01) {
    alpha = PureNucleate(K, dT, k.q0, n);
  } else {
    const double alpha_DO = std::pow(1.0 / (x * pw.p01), kTenThirds) * q_cr / dT;
    w.flow.alpha_do = alpha_DO;
    if (alpha_conv > alpha_DO) return alpha_conv;
    const double share = n / (n + kDryOutExponent);
    const double q_B = std::pow(share / (x * pw.p01), kTenThirds) * q_cr;
    const double alpha_B = q_B / dT;
    w.flow.alpha_b = alpha_B;
    const double s_B =
        std::pow(conv3 + Cube((1.0 - share) * K * std::pow(q_B / k.q0, n)), kOneThird);
    alpha = alpha_DO - (alpha_DO - alpha_conv) * (alpha_DO - alpha_B) /
                           ((alpha_DO - alpha_conv) - (alpha_B - s_B));
  }

  for (int step = 0; step < kDryOutSteps; ++step) {
    const double q = alpha * dT;
    const double Kq = K * std::pow(q / k.q0, n);
    const double c = x * pw.p01 * std::pow(q / q_cr, kDryOutExponent);
    const double nb = (1.0 - c) * Kq;
    const double d = (n * nb - kDryOutExponent * c * Kq) / (alpha + kTiny);
    const double g = conv3 + Cube(nb);
    const double s = std::pow(g, kOneThird);
    double next = alpha - (alpha - s) / (1.0 - (s / g) * nb * nb * d);
    const bool done = Converged(alpha, next);
    if (next < 0.0) next = 0.0;
    alpha = next;
    if (done) break;
  }
  return alpha;
}

}  // namespace

namespace tpf {

std::optional<double> BoilingCoefficient(const TwoPhaseWall &w, int index) {
  double h = 0.0;
  if (index == 1) {
    h = Chen(w);
  } else if (index == 2 || index == 3) {
    const double alpha_conv = ConvectiveCoefficient(w, index);
    const BoilingConstants k = Boiling(*tpf::PropertyTable(), w.path.slot);
    // A fluid without boiling data (a user slot's zeros) has no nucleate part.
    if (k.q0 == 0.0 || k.alpha0 == 0.0) {
      h = alpha_conv;
    } else {
      h = index == 2 ? Superposition(w, alpha_conv, k) : DryOut(w, alpha_conv, k);
    }
  } else {
    return std::nullopt;
  }
  if (std::isnan(h)) {
    w.flow.is_nan = 1;
    h = 0.0;
  }
  return h;
}

void StoreBoilingConstants(TpfFlowPath &path, int index, double D, double eps) {
  const TpfPropertyTable &table = *tpf::PropertyTable();
  const BoilingConstants k = Boiling(table, path.slot);
  // The roughness enters in micrometres.
  const double roughness = std::pow(1e6 * eps, 0.133);
  if (index == 2) {
    path.boil_K0 = k.alpha0 * std::pow(0.01 / D, 0.4) * k.fluid_factor * roughness;
    return;
  }
  const SecondBoilingConstants k3 = SecondBoiling(table, path.slot);
  path.boil_K0 = k.alpha0 * std::pow(0.01 / D, 0.5) * k3.fluid_factor * roughness;

  // Kutateladze-Zuber at a tenth of the critical pressure; the factor 2.79
  // makes the scaling p*^0.4 (1 - p*) equal 1 there.
  const double p1 = 0.1 * path.pc;
  double rho_v1 = 0.0, rho_l1 = 0.0, T1 = 0.0;
  tpf_dpdtsat_2_(&p1, &rho_v1, &rho_l1, &T1, &path.fluid);
  const double latent1 = tpf_h_2_(&rho_v1, &T1, &path.fluid) - tpf_h_2_(&rho_l1, &T1, &path.fluid);
  const double sigma1 = tpf_sigma_(&rho_l1, &T1, &path.fluid);
  path.boil_qcr = 2.79 * (0.13 * latent1 * std::pow(rho_v1, 0.5) *
                          std::pow(sigma1 * kWallGravity * (rho_l1 - rho_v1), 0.25));
}

}  // namespace tpf
