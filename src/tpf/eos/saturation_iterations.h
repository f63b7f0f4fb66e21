// Iterations shared by the equation-of-state engines that keep saturation
// splines: the one equal-area correction of two phase volumes, the guarded
// density Newton at a given pressure and temperature, the temperature Newton
// at a given pressure and density, and the saturation pressure made to agree
// with the inverse spline T(p). Each engine supplies its equation through a
// small object or callables; the arithmetic stays the same for all of them.
#ifndef QOR_TPF_EOS_SATURATION_ITERATIONS_H
#define QOR_TPF_EOS_SATURATION_ITERATIONS_H

#include <algorithm>
#include <cmath>

namespace tpf::eos {

// The pressure of one phase and its first two derivatives in the specific
// volume, at the phase's volume.
struct PhasePressure {
  double p, dpdv, d2pdv2;
};

// Factor m that makes the second-order change of pressure along a volume step
// d equal to its linear change, K m^2/2 + B m = B with K = p'' d^2, B = p' d
// (the root nearest 1); the step is kept when no such root exists, when it is
// negative, or when the pressure has no curvature.
inline double QuadraticStepScale(double d, double dpdv, double d2pdv2) {
  const double K = d2pdv2 * d * d, B = dpdv * d;
  const double disc = (2.0 * K + B) * B;
  if (disc < 0.0 || K == 0.0) return d;
  const double m = B > 0.0 ? (std::sqrt(disc) - B) / K : (-B - std::sqrt(disc)) / K;
  return m >= 0.0 ? m * d : d;
}

struct VolumeSteps {
  double vapour, liquid;
};

// One step of both volumes towards equal pressures and equal areas (the
// rule's own step, whose determinant differs from Newton's; it converges to
// the same state). `area` is the integral of p dv from the liquid volume to
// the vapour volume, `dv` the vapour volume less the liquid volume. Each step
// is then scaled with its own phase's curvature.
inline VolumeSteps EqualAreaSteps(const PhasePressure &vap, const PhasePressure &liq, double area,
                                  double dv) {
  const double s = (liq.p - vap.p) / dv;
  const double E = 2.0 * area / dv - (liq.p + vap.p);
  const double F = liq.p - vap.p;
  const double G = s * (liq.dpdv + vap.dpdv) - 2.0 * liq.dpdv * vap.dpdv;
  const double dVap = (-E * liq.dpdv - F * (s + liq.dpdv)) / G;
  const double dLiq = (F * (vap.dpdv + s) - E * vap.dpdv) / G;
  const double liquid = QuadraticStepScale(dLiq, liq.dpdv, liq.d2pdv2);
  return {QuadraticStepScale(dVap, vap.dpdv, vap.d2pdv2), liquid};
}

// Whether the state the one correction pass reached can stand as the
// saturated state: both phases at one pressure and at one Gibbs energy,
// g_v - g_l = p_v v_v - p_l v_l - area, with area the integral of p dv from
// the liquid's volume to the vapour's, each within kPassEquilibrium of the
// pressure (the Gibbs difference against p (v_v - v_l), which it measures
// the vapour's pressure error by). Equal pressures alone do not make the
// state: from volumes a few per cent off, the pass can land both phases on
// one pressure that is not the saturation pressure (propane at 86.036 K, one
// per cent high). Where the liquid is stiff (its bulk modulus -v dp/dv above
// kStiffLiquid times the pressure, at low temperatures by factors of 1e4 to
// 1e13) its pressure is also ill-conditioned in its volume, down to the
// rounding of the equation's terms, and the pass's liquid pressure differs
// from one temperature to the next representable one by as much; a state
// that misses either condition is then found from the pressure side, whose
// answer is a smooth function of T. The tolerance keeps a pass that is right
// within it, and bounds the step where one temperature's state comes from
// the pass and the next one's from the pressure side to twice itself. Near
// the critical point, where the liquid is not stiff, the pass's residual
// disagreement is the splines' and the pass stands. A not-a-number meets no
// condition.
inline constexpr double kPassEquilibrium = 1e-10;
inline constexpr double kStiffLiquid = 1e3;  // liquid bulk modulus over pressure

// `area()` gives the integral of p dv from v_l to v_v and `dpdv_l()` the
// liquid's dp/dv at v_l; each is asked only when the answer still depends
// on it.
template <class Area, class LiquidDpdv>
bool PassReachedEquilibrium(double p_v, double p_l, double v_v, double v_l, Area &&area,
                            LiquidDpdv &&dpdv_l) {
  const double tolerance = kPassEquilibrium * std::fabs(p_v);
  if (std::fabs(p_l - p_v) <= tolerance &&
      std::fabs(p_v * v_v - p_l * v_l - area()) <= tolerance * (v_v - v_l))
    return true;
  return std::fabs(dpdv_l()) * v_l <= kStiffLiquid * std::fabs(p_v);
}

// One phase on an isotherm for the start-up refinement: the pressure, its
// volume derivative and an antiderivative of p in the specific volume.
struct PhaseArea {
  double p, dpdv, I;
};

// How a row refinement ends and restarts.
struct RowRefinement {
  double tolerance = 1e-14;   // on both relative volume steps
  double restartVapour = 0.0; // a vapour volume that turns negative restarts here, when > 0
};

// The refinement of a saturated row at one temperature: from the row's
// volumes, steps towards p(v_v) = p(v_l) and (v_v - v_l) p(v_l) = the integral
// of p dv from v_l to v_v, the liquid step first and the vapour step that
// keeps the pressures equal to first order; until both relative steps are
// below the tolerance, or 10001 passes (a row that does not converge keeps
// its last iterate). `phase(v)` gives the PhaseArea at the volume v.
template <class Phase>
void RefineTableRow(double &vapour, double &liquid, Phase &&phase, RowRefinement how = {}) {
  for (int pass = 0;; ++pass) {
    const PhaseArea v = phase(vapour);
    const PhaseArea l = phase(liquid);
    const double width = vapour - liquid;
    const double dl = ((v.I - l.I) - width * l.p) / (width * l.dpdv - (v.p - l.p));
    const double dv = ((l.p - v.p) + l.dpdv * dl) / v.dpdv;
    vapour += dv;
    liquid += dl;
    const bool converged =
        std::fabs(dv / vapour) < how.tolerance && std::fabs(dl / liquid) < how.tolerance;
    if (vapour < 0.0 && how.restartVapour > 0.0) vapour = how.restartVapour;
    if (converged || pass > 9999) return;
  }
}

// Newton iteration on density for the pressure p at T, from rho, with a
// second-order correction of the pressure error and the relative step kept
// within a factor 0.05 to 2 (a limited pass never counts as converged); at
// most 51 passes, the last iterate returned. The equation object gives
// Pressure, Dpdv and D2pdv2 at (rho, T), derivatives in the specific volume.
// With stopWhenFlat a pass that meets dp/dv = 0 ends the iteration at its
// iterate instead of dividing by the zero slope.
template <class Equation>
double DensityNewton(const Equation &eq, double p, double T, double rho, int *passes,
                     bool stopWhenFlat = false) {
  int count = 0;
  bool converged = false;
  while (!converged && count < 51) {
    ++count;
    const double P = eq.Pressure(rho, T), D = eq.Dpdv(rho, T), E = eq.D2pdv2(rho, T);
    if (stopWhenFlat && D == 0.0) break;
    double e = p - P;
    const double c = (-2.0 * D * rho - E) * e / (D * D);
    if (1.0 - 2.0 * c > 1.001) e = e * (1.0 - std::sqrt(1.0 - 2.0 * c)) / c;
    const double step = -e * rho / D;
    if (step < -0.95) {
      rho *= 0.05;
    } else if (step > 1.0) {
      rho *= 2.0;
    } else {
      rho *= 1.0 + step;
      converged = std::fabs(step) < 1e-14;
    }
  }
  if (passes != nullptr) *passes = count;
  return rho;
}

// Newton iteration on temperature: `step(T)` gives the unlimited Newton step
// for the wanted pressure; steps are limited to half the temperature, until
// |dT / T| < tol, at most 21 passes; count receives the passes made.
template <class Step>
double TemperatureNewton(double T, double tol, int *count, Step &&step) {
  *count = 0;
  double dT = 0.0;
  do {
    dT = std::clamp(step(T), -0.5 * T, 0.5 * T);
    T += dT;
    ++*count;
  } while (!(std::fabs(dT / T) < tol) && *count <= 20);
  return T;
}

// The saturation pressure at T that the inverse spline maps back onto T, from
// the spline value p: Newton on T(p) = T with the spline's own slope, relative
// steps until below 1e-14, at most 52 passes. TofP(p) and slope(p) read the
// inverse spline.
template <class TofP, class Slope>
double ConsistentSaturationPressure(double T, double p, TofP &&TofP_, Slope &&slope) {
  int pass = 0;
  double r = 0.0;
  do {
    r = (T - TofP_(p)) / (p * slope(p));
    p *= 1.0 + r;
  } while (!(std::fabs(r) < 1e-14) && pass++ <= 50);
  return p;
}

// The saturated state at T from the pressure side, where the pass from the
// volume side is ill-conditioned: for a trial pressure each phase's density
// is the equation's root at that pressure (well conditioned in both phases:
// the vapour's density follows the pressure, the liquid's hardly moves), and
// the pressure takes Newton steps on the equal-area condition
// F(p) = area(v_l, v_v) - p (v_v - v_l) = 0, whose slope is exactly
// -(v_v - v_l) since both end pressures equal p. From a start within a few
// per cent of saturation it converges in three or four steps; it stops when
// the relative step is below 1e-13, or, once the steps have reached the
// rounding of the area (up to some 1e-13 of p dv near a triple point, where
// the areas of the two phases nearly cancel) and no longer shrink, when the
// relative step is below kRoundingFloor; after 20 steps, or when the roots
// lose their order or their finiteness, it gives up (false: no state found).
// `area(rho_v, rho_l)` is the integral of p dv from the liquid's volume to
// the vapour's.
inline constexpr double kRoundingFloor = 1e-11;

// The start of that iteration: the vapour's pressure after the pass, well
// conditioned in its volume and mostly within 1e-3 of saturation, where it
// is within a factor of two of the curve's pressure, else the curve's.
inline double PressureSideStart(double passVapour, double curve) {
  return passVapour > 0.5 * curve && passVapour < 2.0 * curve ? passVapour : curve;
}

template <class Equation, class Area>
bool PressureSideSaturation(const Equation &eq, double T, double &p, double &rho_v,
                            double &rho_l, Area &&area) {
  const auto usable = [&] {
    return std::isfinite(p) && p > 0.0 && std::isfinite(rho_v) && rho_v > 0.0 &&
           std::isfinite(rho_l) && rho_l > rho_v;
  };
  double previous = HUGE_VAL;  // the last relative step
  for (int pass = 0; pass < 20; ++pass) {
    rho_v = DensityNewton(eq, p, T, rho_v, nullptr);
    rho_l = DensityNewton(eq, p, T, rho_l, nullptr);
    if (!usable()) return false;
    const double dv = 1.0 / rho_v - 1.0 / rho_l;
    const double step = (area(rho_v, rho_l) - p * dv) / dv;
    p += std::clamp(step, -0.5 * p, p);
    const double relative = std::fabs(step) / p;
    if (relative < 1e-13 || (relative < kRoundingFloor && relative > 0.5 * previous)) {
      rho_v = DensityNewton(eq, p, T, rho_v, nullptr);
      rho_l = DensityNewton(eq, p, T, rho_l, nullptr);
      return usable();
    }
    previous = relative;
  }
  return false;
}

}  // namespace tpf::eos

#endif
