#include "equal_area.h"

#include <cmath>

namespace satgen {

Refinement RefineEqualArea(const EquationOfState &eos, double T, PhaseVolumes start) {
  double vl = start.liquid;
  double vv = start.vapour;
  int pass = 0;
  bool converged = false;
  for (;;) {
    const double rhol = 1 / vl;
    const double rhov = 1 / vv;
    const double pl = eos.Pressure(rhol, T);
    const double pv = eos.Pressure(rhov, T);
    const double dpl = eos.DpDv(rhol, T);
    const double dpv = eos.DpDv(rhov, T);
    const double integral = eos.IntegralPdv(rhov, rhol, T);  // from v_v to v_l
    const double dvl = (-integral - (vv - vl) * pl) / ((vv - vl) * dpl - (pv - pl));
    const double dvv = ((pl - pv) + dpl * dvl) / dpv;
    vl += dvl;
    vv += dvv;
    converged = std::fabs(dvv / vv) < 1e-14 && std::fabs(dvl / vl) < 1e-14;
    if (converged || pass > kMaxPasses - 2) break;
    ++pass;
  }
  return {{vl, vv}, pass + 1, converged};
}

EqualAreaError EqualAreaErrorOf(const EquationOfState &eos, double T, PhaseVolumes v) {
  const double pl = eos.Pressure(1 / v.liquid, T);
  const double pv = eos.Pressure(1 / v.vapour, T);
  const double rectangle = pv * (v.vapour - v.liquid);
  const double loop = -eos.IntegralPdv(1 / v.vapour, 1 / v.liquid, T);  // from v_l to v_v
  return {std::fabs(pl / pv - 1), std::fabs(loop / rectangle - 1)};
}

std::optional<double> DensityAtPressure(const EquationOfState &eos, double T, double p,
                                        double rho) {
  double lastChange = HUGE_VAL;
  for (int pass = 0; pass < 200; ++pass) {
    const double dpdrho = -eos.DpDv(rho, T) / (rho * rho);
    if (!(dpdrho > 0)) return std::nullopt;
    const double step = (eos.Pressure(rho, T) - p) / dpdrho;
    // Never more than halve the density in one step: the vapour branch starts
    // far from its root at very low pressures.
    const double next = step < rho / 2 ? rho - step : rho / 2;
    const double change = std::fabs(next - rho);
    if (change < 1e-15 * rho) return next;
    // A dense liquid's pressure is a small difference of large terms: its
    // rounding can hold the steps a few units above 1e-15 for good. A step
    // that no longer shrinks there is the root to rounding.
    if (change < 1e-12 * rho && change >= lastChange) return next;
    lastChange = change;
    rho = next;
  }
  return std::nullopt;
}

std::optional<PhaseVolumes> SaturationFromEquation(const EquationOfState &eos, double T,
                                                   double liquidDensityGuess) {
  // Near-ideal vapour: rho R T from the pressure at a very low density.
  const double tiny = 1e-9;
  const double RT = eos.Pressure(tiny, T) / tiny;
  // A trial pressure far below saturation, where the vapour root is near-ideal.
  double p = 1e-6 * RT * liquidDensityGuess;
  double rhol = liquidDensityGuess;
  for (int pass = 0; pass < 100; ++pass) {
    const std::optional<double> liquid = DensityAtPressure(eos, T, p, rhol);
    const std::optional<double> vapour = DensityAtPressure(eos, T, p, p / RT);
    if (!liquid || !vapour || !(*vapour < *liquid)) return std::nullopt;
    rhol = *liquid;
    const double vl = 1 / *liquid;
    const double vv = 1 / *vapour;
    // g_v - g_l at the common pressure; d(g_v - g_l)/dp = v_v - v_l, so the
    // correction is Newton in ln p with the vapour taken as near-ideal.
    const double dg = eos.IntegralPdv(*vapour, *liquid, T) + p * (vv - vl);
    const double lnStep = std::fmax(-10.0, std::fmin(10.0, -dg / (p * (vv - vl))));
    p *= std::exp(lnStep);
    if (std::fabs(lnStep) < 1e-12) {
      const Refinement r = RefineEqualArea(eos, T, {vl, vv});
      if (!r.converged) return std::nullopt;
      return r.v;
    }
  }
  return std::nullopt;
}

namespace {

// dp/drho at constant T, Pa m3/kg.
double Slope(const EquationOfState &eos, double rho, double T) {
  return -eos.DpDv(rho, T) / (rho * rho);
}

// The point of [lo, hi] where increasing(x) turns true, by bisection until
// the interval cannot shrink; increasing(lo) is false and increasing(hi) true.
template <class Predicate>
double Bisect(double lo, double hi, Predicate &&increasing) {
  for (;;) {
    const double mid = lo + (hi - lo) / 2;
    if (mid <= lo || mid >= hi) return mid;
    (increasing(mid) ? hi : lo) = mid;
  }
}

// The density of least dp/drho in [lo, hi] by golden-section search: the
// middle of the loop, where the isotherm is least stable.
double LeastSlopeDensity(const EquationOfState &eos, double T, double lo, double hi) {
  const double r = (std::sqrt(5.0) - 1) / 2;
  double a = hi - r * (hi - lo), b = lo + r * (hi - lo);
  double sa = Slope(eos, a, T), sb = Slope(eos, b, T);
  for (int pass = 0; pass < 200 && hi - lo > 1e-13 * hi; ++pass) {
    if (sa < sb) {
      hi = b;
      b = a;
      sb = sa;
      a = hi - r * (hi - lo);
      sa = Slope(eos, a, T);
    } else {
      lo = a;
      a = b;
      sa = sb;
      b = lo + r * (hi - lo);
      sb = Slope(eos, b, T);
    }
  }
  return (lo + hi) / 2;
}

}  // namespace

bool IsTwoPhaseState(const EquationOfState &eos, double T, PhaseVolumes v) {
  if (!std::isfinite(v.liquid) || !std::isfinite(v.vapour)) return false;
  if (!(v.liquid > 0 && v.vapour > v.liquid)) return false;
  const double rhoL = 1 / v.liquid, rhoV = 1 / v.vapour;
  if (!(Slope(eos, rhoL, T) > 0 && Slope(eos, rhoV, T) > 0)) return false;
  return Slope(eos, LeastSlopeDensity(eos, T, rhoV, rhoL), T) < 0;
}

std::optional<PhaseVolumes> SaturationBetweenSpinodals(const EquationOfState &eos, double T,
                                                       double rhoVapour, double rhoLiquid) {
  if (!(rhoVapour > 0 && rhoLiquid > rhoVapour)) return std::nullopt;
  if (!(Slope(eos, rhoVapour, T) > 0 && Slope(eos, rhoLiquid, T) > 0)) return std::nullopt;
  const double middle = LeastSlopeDensity(eos, T, rhoVapour, rhoLiquid);
  if (!(Slope(eos, middle, T) < 0)) return std::nullopt;  // no loop: at or above the critical point
  // The spinodals: the vapour's stable branch ends at the pressure's local
  // maximum, the liquid's at its local minimum.
  const double spinodalVapour =
      Bisect(rhoVapour, middle, [&](double rho) { return Slope(eos, rho, T) < 0; });
  const double spinodalLiquid =
      Bisect(middle, rhoLiquid, [&](double rho) { return Slope(eos, rho, T) > 0; });
  const double pHigh = eos.Pressure(spinodalVapour, T);
  const double pLow = std::fmax(eos.Pressure(spinodalLiquid, T), 0.0);
  if (!(pHigh > pLow)) return std::nullopt;

  // Each phase's density at pressure p, on its stable branch: the vapour's
  // between zero and its spinodal, the liquid's above its spinodal, below a
  // density where the pressure exceeds p.
  const auto vapourAt = [&](double p) {
    return Bisect(0.0, spinodalVapour, [&](double rho) { return eos.Pressure(rho, T) > p; });
  };
  const auto liquidAt = [&](double p) {
    double high = rhoLiquid;
    for (int pass = 0; pass < 64 && !(eos.Pressure(high, T) > p); ++pass)
      high += high - spinodalLiquid;
    return Bisect(spinodalLiquid, high, [&](double rho) { return eos.Pressure(rho, T) > p; });
  };
  // g_v - g_l at the common pressure p, which rises with p (its derivative is
  // v_v - v_l): the vapour is the stabler phase below the saturation pressure.
  const auto vapourAboveLiquid = [&](double p) {
    const double rhoV = vapourAt(p), rhoL = liquidAt(p);
    return -eos.IntegralPdv(rhoL, rhoV, T) + p * (1 / rhoV - 1 / rhoL) > 0;
  };
  const double p = Bisect(pLow, pHigh, vapourAboveLiquid);
  return PhaseVolumes{1 / liquidAt(p), 1 / vapourAt(p)};
}

}  // namespace satgen
