// Film condensation inside a tube: six published correlations for the
// two-phase coefficient of a saturated mixture on a wall that is not warmer
// than the fluid. The first three floor their liquid-only value by the
// laminar Nusselt number; the last three are used as published.
#include <cmath>

#include "runtime/memo/exact_memo.h"
#include "tpf/tpf_core.h"
#include "tpf/heat_exchange/wall_heat_exchange.h"

namespace {

using tpf::kOneThird;
using tpf::kTwoThirds;
using tpf::TwoPhaseWall;

constexpr int kColburn = 1;
constexpr int kDittusBoelter = 2;

double LiquidScale(const TwoPhaseWall &w) { return w.flow.lam_l / w.D; }

// (1 - x) + x R^0.5: the liquid-equivalent share of the vapour's momentum.
double EquivalentLiquidFactor(const TwoPhaseWall &w) { return (1.0 - w.x) + w.x * std::sqrt(w.R); }

// Shah's factor of the quality x and the ratio pc / p of the critical to the
// volume's pressure.
double ShahFactor(double x, double pressureRatio) {
  return std::pow(1.0 - x, 0.8) +
         3.8 * std::pow(x, 0.76) * std::pow(1.0 - x, 0.04) * std::pow(pressureRatio, 0.38);
}
// Remembered: the volume's pressure and quality are the same for every
// Jacobian column that leaves the volume alone.
qor::Remembered<&ShahFactor> gShahFactor;

// Shah: the liquid-only Dittus-Boelter value raised by a factor of quality
// and reduced pressure.
double Shah(const TwoPhaseWall &w) {
  const double Nu = tpf::TubeNusselt(kDittusBoelter, w, w.flow.mu_l, w.Re_lo, w.flow.Pr_l);
  const double h_lo = tpf::LaminarFloor(w.Nu_lam, Nu) * LiquidScale(w);
  return h_lo * gShahFactor(w.x, w.path.pc / w.p);
}

// Cavallini and Zecchin: Colburn's liquid-only value with the coefficient
// 0.05 in place of 0.023, times the equivalent-flow factor.
double CavalliniZecchin(const TwoPhaseWall &w) {
  constexpr double kCoefficientRatio = 2.173913043478261;  // 0.05 / 0.023
  const double Nu = tpf::TubeNusselt(kColburn, w, w.flow.mu_l, w.Re_lo, w.flow.Pr_l);
  return std::pow(EquivalentLiquidFactor(w), 0.8) *
         tpf::LaminarFloor(w.Nu_lam, kCoefficientRatio * Nu) * LiquidScale(w);
}

// The film's dimensionless thermal resistance of Traviss, Rohsenow and Baron
// by the liquid part's Reynolds number: laminar film, buffer layer, turbulent
// core. A Reynolds number that is not a number takes the turbulent form.
double FilmResistance(double Re_l, double Pr_l) {
  if (Re_l < 50.0) return Pr_l * std::pow(Re_l / 2.0, 0.5);
  if (Re_l < 1125.0)
    return 5.0 * Pr_l + 5.0 * std::log(1.0 + Pr_l * (0.09636 * std::pow(Re_l, 0.585) - 1.0));
  return 5.0 * Pr_l + 5.0 * std::log(1.0 + 5.0 * Pr_l) +
         2.5 * std::log(0.00313 * std::pow(Re_l, 0.812));
}

// Traviss, Rohsenow and Baron: Nu = F_1 Pr_l Re_l^0.9 / F_2, written on the
// liquid-only value 0.023 Re_lo^0.9 Pr_l^(1/3) so the laminar floor applies.
double TravissRohsenowBaron(const TwoPhaseWall &w) {
  const double Pr_l = w.flow.Pr_l;
  const double F1 = 0.15 * (1.0 / w.Xtt + 2.85 * std::pow(w.Xtt, -0.476));
  const double Nu9 = 0.023 * std::pow(w.Re_lo, 0.9) * std::pow(Pr_l, kOneThird);
  const double h9 = tpf::LaminarFloor(w.Nu_lam, Nu9) * LiquidScale(w);
  return std::pow(Pr_l, kTwoThirds) * h9 * std::pow(1.0 - w.x, 0.9) * F1 / 0.023 /
         FilmResistance(w.Re_l, Pr_l);
}

// Akers, Deans and Crosser: a liquid flow of equivalent Reynolds number,
// laminar-film form up to 50000.
double AkersDeansCrosser(const TwoPhaseWall &w) {
  const double Re_eq = EquivalentLiquidFactor(w) * w.Re_lo;
  const bool turbulent = Re_eq > 50000.0;
  const double C = turbulent ? 0.0265 : 5.03;
  const double n = turbulent ? 0.8 : kOneThird;
  return C * std::pow(Re_eq, n) * std::pow(w.flow.Pr_l, kOneThird) * LiquidScale(w);
}

// Chato's stratified-film form, with the latent heat raised by the
// condensate's subcooling. Equal saturation and wall temperatures condense
// nothing: the coefficient would be unbounded while the heat flow it
// multiplies tends to 0, so 0 stands for it.
double Chato(const TwoPhaseWall &w) {
  const TPF_flow &f = w.flow;
  const double subcooling = std::fabs(f.Tsat - w.Tw);
  if (subcooling == 0.0) return 0.0;
  const double latent =
      tpf_h_2_(&f.rho_v, &f.T, &w.path.fluid) - tpf_h_2_(&f.rho_l, &f.T, &w.path.fluid);
  const double latentSubcooled = latent + 0.375 * f.cp_l * subcooling;
  const double film = f.rho_l * tpf::kWallGravity * (f.rho_l - f.rho_v) * f.lam_l * f.lam_l *
                      f.lam_l * latentSubcooled / (f.mu_l * subcooling * w.D);
  return 0.555 * std::pow(std::fabs(film), 0.25);
}

// The equivalent-Reynolds form above a vapour Reynolds number of 35000,
// Chato's stratified film below.
double EquivalentReynolds(const TwoPhaseWall &w) {
  if (!(w.Re_v >= 35000.0)) return Chato(w);
  return 0.026 * std::pow(w.flow.Pr_l, kOneThird) *
         std::pow(std::sqrt(w.R) * w.Re_v + w.Re_l, 0.8) * LiquidScale(w);
}

// Soliman, Schuster and Berenson's annular-flow form with the two-phase
// multiplier Phi; the exponents 1.33333 and 0.8666 are the published ones.
double SolimanSchusterBerenson(const TwoPhaseWall &w) {
  const TPF_flow &f = w.flow;
  const double x = w.x;
  const double a = std::pow(f.mu_l / f.mu_v, 0.0523) * std::pow(1.0 - x, 0.47) *
                   std::pow(f.rho_v / f.rho_l, 0.261);
  const double Phi =
      std::pow(x, 1.8) + 5.7 * a * std::pow(x, 1.33333) + 8.11 * a * a * std::pow(x, 0.8666);
  const double Nu_C = tpf::TubeNusselt(kColburn, w, f.mu_l, w.Re_lo, f.Pr_l);
  return 0.332 * Nu_C * LiquidScale(w) * std::pow(w.Re_lo, 0.2) * std::pow(f.Pr_l, 0.317) *
         std::pow(w.R * Phi / std::pow(w.Re_vo, 0.2), 0.5);
}

}  // namespace

namespace tpf {

std::optional<double> CondensationCoefficient(const TwoPhaseWall &w, int index) {
  switch (index) {
    case 1: return Shah(w);
    case 2: return CavalliniZecchin(w);
    case 3: return TravissRohsenowBaron(w);
    case 4: return AkersDeansCrosser(w);
    case 5: return EquivalentReynolds(w);
    case 6: return SolimanSchusterBerenson(w);
    default: return std::nullopt;
  }
}

}  // namespace tpf
