// The diesel cavitation model (cavitation model 1): a liquid with its own
// vapour and air that never dissolves. Below pvaph the liquid vaporises; the
// liquid and its vapour are mixed first, by the vapour volume fraction phi,
// and the air is then added by its own volume fraction. The vapour pressures
// are constant. The reference liquid density is taken from the first density
// evaluation after a registration asks for it (rhoRefPending).
#include <cmath>

#include "runtime/qorutils.h"
#include "thh/tfcav_mixture.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

// Density of air at trefK and pref, whatever the fluid's gas density says.
constexpr double kAirDensity = 1.293;
constexpr double kNoMinimum = 0.0;

enum class DieselRegion { Liquid, Mixture, Vapour };

// Regions by pressure: Liquid at or above pvaph, Mixture strictly between pvapl and pvaph, Vapour
// at or below pvapl. There is no gas-release region because the air never dissolves. With pvaph =
// 2000 and pvapl = 1000, p = 2000 is Liquid, 1500 is Mixture and 1000 is Vapour.
DieselRegion RegionAt(const ThFluidProp &f, double p) {
  if (p >= f.pvaph) return DieselRegion::Liquid;
  if (p > f.pvapl) return DieselRegion::Mixture;
  return DieselRegion::Vapour;
}

// The vapour reference temperature, a quadratic law of pvaph (K).
double VapourReferenceTemperature(const ThFluidProp &f) {
  // d is how far pvaph lies from kPref. When pvaph equals kPref the result is exactly 273.15, and
  // the quadratic term bends it away from that on either side.
  const double d = f.pvaph - kPref;
  return 273.15 + 1.41e-7 * d - 1.98e-16 * d * d;
}

// The polytropic pressure integral from p0 to p.
double PressureIntegral(const ThFluidProp &f, double p) {
  // The integral of p^(-1/n) from p0 to p. It is 0 when p == p0 in both branches.
  const double n = f.polytropicIndex;
  // With n = 1 the power form would divide by k = 0, so the log limit is taken instead.
  if (n == 1.0) return std::log(p / f.p0);
  const double k = 1.0 - 1.0 / n;
  // For example, n = 2 gives k = 0.5 and an integral of 2(sqrt(p) - sqrt(p0)).
  return (std::pow(p, k) - std::pow(f.p0, k)) / k;
}

// The positivity check of a diesel result: the fluid line, then the
// property line, in a free evaluation; a held evaluation reports the
// crossing. The computed value is returned.
double PositiveOrExit(const ThhNode &node, double value, int &state, const char *fluidLine,
                      const char *message) {
  (void)llimit_(&value, &kNoMinimum, &state);
  // A state of -1 after llimit_ is the only case that ends the run. Any other state lets the value
  // through to the caller.
  if (state == -1) {
    // fluidLine is one of the two formats below, each with a single %d that takes the node's fluid
    // index.
    qorfprintf(stderr, fluidLine, node.fi);
    qorfprintf(stderr, "%s", message);
    QorExit(1);
  }
  return value;
}

// Density and viscosity report with this line; conductivity and specific heat use kThermoLine.
constexpr const char *kHydraulicLine = "\nError in thermal hydraulic fluid %d\n";
constexpr const char *kThermoLine = "\nError in ThermoFluid %d\n";

// The quantities of one diesel evaluation at the node.
struct Diesel {
  ThhNode *node;
  ThFluidProp *f;
  DieselRegion region;
  double p, T, TK, xg, phi;
  double rhoV, rhoA;
  double uStar;

  // The region comes from the pressure argument. The property laws pass the result of
  // CavEntryPressure, which has already written the clamped value back to the node, so the four
  // laws called here read the same pressure.
  Diesel(ThhNode *n, double pressure)
      : node(n), f(n->fluid), p(pressure), T(*n->T), TK(*n->T + 273.15), xg(*n->xg) {
    region = RegionAt(*f, p);
    // All four are evaluated eagerly, in every region, even where the formula that follows does
    // not use them.
    phi = tfphivap_(node);
    rhoV = zwrhovapor_(node);
    rhoA = zwrhoair_(node);
    uStar = zwtfgetxgas_(node);
  }

  // Density of the liquid-vapour part for the liquid density rhoL.
  double LiquidVapourDensity(double rhoL) const {
    switch (region) {
      case DieselRegion::Liquid: return rhoL;
      // Linear in the vapour volume fraction. With rhoL = 830, rhoV = 0.5 and phi = 0.2 the result
      // is 0.8·830 + 0.2·0.5 = 664.1.
      case DieselRegion::Mixture: return (1.0 - phi) * rhoL + phi * rhoV;
      case DieselRegion::Vapour: break;
    }
    return rhoV;
  }
  // The air's volume per unit reference volume.
  double AirVolume() const { return uStar * kAirDensity / rhoA; }
  // The air's volume fraction of the mixture, for a liquid-vapour density.
  double AirFraction(double rhoLV) const {
    const double A = AirVolume();
    // (1 - uStar)·rhoRef/rhoLV is the current volume of the reference liquid mass. With uStar =
    // 0.01, rhoLV == rhoRef and A = 0.01, the fraction is 0.01/(0.99 + 0.01) = 0.01.
    return A / ((1.0 - uStar) * (f->rhoRef / rhoLV) + A);
  }
  // A liquid-vapour value with the air added by its volume fraction.
  double WithAir(double liquidVapour, double air, double rhoLV) const {
    // With no air the fraction would be 0 anyway, so the air term is skipped.
    if (uStar <= 0.0) return liquidVapour;
    const double a = AirFraction(rhoLV);
    return a * air + (1.0 - a) * liquidVapour;
  }
  // The vapour mass fraction of the liquid-vapour part by region.
  double VapourMassFraction() const {
    switch (region) {
      case DieselRegion::Liquid: return 0.0;
      case DieselRegion::Mixture: return zwtfmassphivap_(node);
      case DieselRegion::Vapour: break;
    }
    return 1.0;
  }
  // Mass-weighted liquid, gas and vapour values.
  double MassWeighted(double liquid, double gas, double vapour) const {
    // xg is the gas mass fraction. The remaining 1 - xg is split by the vapour mass fraction y,
    // and in every region the weights sum to 1.
    switch (region) {
      case DieselRegion::Liquid: return (1.0 - xg) * liquid + xg * gas;
      case DieselRegion::Mixture: {
        const double y = zwtfmassphivap_(node);
        return (1.0 - y) * (1.0 - xg) * liquid + xg * gas + y * (1.0 - xg) * vapour;
      }
      case DieselRegion::Vapour: break;
    }
    return (1.0 - xg) * vapour + xg * gas;
  }
};

// Zero at T0 and linear in T, with T in the same Celsius scale as the node's temperature.
double GasEnthalpy(const ThFluidProp &f, double T) { return f.gasCp * (T - f.T0); }

}  // namespace

extern "C" {

// ---- State laws ----

double zwrhovapor_(ThhNode *node) {
  // At p = pvaph and a node temperature equal to the vapour reference temperature, this returns
  // vapourDensity unchanged. Colder or compressed vapour is denser.
  const ThFluidProp &f = *node->fluid;
  return f.vapourDensity * VapourReferenceTemperature(f) / (*node->T + 273.15) *
         std::pow(*node->p / f.pvaph, f.invPolytropicIndex);
}

// Ideal-gas temperature scaling from kTrefK, and the same polytropic exponent as the vapour,
// referred to kPref.
double zwrhoair_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  return kAirDensity * kTrefK / (*node->T + 273.15) *
         std::pow(*node->p / kPref, f.invPolytropicIndex);
}

double zwtfgetxgas_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // Under aeropt 1 the fixed gas content is used and the node's xg is ignored.
  if (f.aeropt == 1) return f.gasContent;
  const double xg = *node->xg;
  // Converts the mass fraction xg into a reference-state volume fraction. For xg = 0.5 and rhoRef
  // = 830 this gives 830/(830 + 1.293) ≈ 0.9984.
  return xg * f.rhoRef / (xg * f.rhoRef + (1.0 - xg) * kAirDensity);
}

double zwtfmassphivap_(ThhNode *node) {
  const double phi = tfphivap_(node);
  const double rhoV = zwrhovapor_(node);
  const double rhoL = tfrholiqonlynode_(node);
  // Turns the vapour volume fraction into a mass fraction. With phi = 0.5, rhoV = 1 and rhoL = 830
  // it gives 1/831 ≈ 0.0012.
  return phi * rhoV / (phi * rhoV + (1.0 - phi) * rhoL);
}

// rhoL and rhoV are only read through their pointers. alphaL and alphaV are read only for dydT,
// which lets callers that need only dydp pass the same dummy variable for both.
void zwtfdmassphivap_(ThhNode *node, double *rhoL, double *rhoV, double *alphaL, double *alphaV,
                      double *dydp, double *dydT) {
  const ThFluidProp &f = *node->fluid;
  const double bmL = tfbmliqonlynode_(node);
  const double phi = tfphivap_(node);
  const double dphidp = tfdphivapdp_(node);
  const double p = *node->p;
  const double q = *rhoL * (1.0 - phi) + *rhoV * phi;
  const double Q = q * q;
  *dydp = (dphidp + phi * (1.0 - phi) * (1.0 / (f.polytropicIndex * p) - 1.0 / bmL)) * *rhoV *
          *rhoL / Q;
  *dydT = phi * (1.0 - phi) * *rhoV * *rhoL * (*alphaL - *alphaV) / Q;
}

double zwtfhvapcav_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // Linear in T with no pressure term, zero at T0.
  return f.vapourCp * (*node->T - f.T0);
}

double zwtfsvapcav_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  const double TK = *node->T + 273.15;
  // A temperature log term minus the pressure integral scaled by the vapour's reference state.
  // Both terms vanish at T0 and p0.
  return f.vapourCp * std::log(TK / (f.T0 + 273.15)) -
         std::pow(f.pvaph, f.invPolytropicIndex) /
             (f.vapourDensity * VapourReferenceTemperature(f)) * PressureIntegral(f, *node->p);
}

// ---- Mixture properties ----

double zwtfrhocavnode_(ThhNode *node, double rhoL) {
  const Diesel m(node, CavEntryPressure(node));
  // Non-const because the first evaluation below writes into the fluid record.
  ThFluidProp &f = *m.f;
  const double rhoLV = m.LiquidVapourDensity(rhoL);
  // Only the first evaluation after rhoRefPending is set takes this branch. It clears the flag so
  // that later calls leave rhoRef alone.
  if (f.rhoRefPending != 0) {
    // The first evaluation fixes the reference state of the fluid.
    f.rhoRefPending = 0;
    f.rhoRef = rhoLV;
    const double u = f.gasContent;
    // Reference gas mass fraction from the gas content. With u = 0.01 and rhoRef = 830:
    // 0.01293/(821.7 + 0.01293) ≈ 1.57e-5.
    f.xgDefault = u * kAirDensity / ((1.0 - u) * f.rhoRef + u * kAirDensity);
  }
  // On the call that has just fixed rhoRef, the ratio rhoRef/rhoLV inside AirFraction is exactly
  // 1.
  const double rho = m.WithAir(rhoLV, m.rhoA, rhoLV);
  return PositiveOrExit(*node, rho, f.rhoLimitState, kHydraulicLine,
                        "\ndensity should be greater than zero.\n");
}

double zwtfmucavnode_(ThhNode *node, double rhoL, double muL) {
  const Diesel m(node, CavEntryPressure(node));
  const ThFluidProp &f = *m.f;
  double muLV;
  switch (m.region) {
    case DieselRegion::Liquid: muLV = muL; break;
    // Viscosities are mixed by volume fraction, in the same way as the density.
    case DieselRegion::Mixture: muLV = (1.0 - m.phi) * muL + m.phi * f.vapourViscosity; break;
    case DieselRegion::Vapour:
    default: muLV = f.vapourViscosity; break;
  }
  const double mu = m.WithAir(muLV, f.gasViscosity, m.LiquidVapourDensity(rhoL));
  return PositiveOrExit(*node, mu, m.f->muLimitState, kHydraulicLine,
                        "\nabsolute viscosity should be greater than zero.\n");
}

double zwtflamcavnode_(ThhNode *node, double lamL) {
  const Diesel m(node, CavEntryPressure(node));
  const ThFluidProp &f = *m.f;
  double lamLV;
  switch (m.region) {
    case DieselRegion::Liquid: lamLV = lamL; break;
    case DieselRegion::Mixture: lamLV = (1.0 - m.phi) * lamL + m.phi * f.vapourLambda; break;
    case DieselRegion::Vapour:
    default: lamLV = f.vapourLambda; break;
  }
  double lam = lamLV;
  // The guard repeats the uStar test inside WithAir, but here it also avoids the liquid-only
  // density evaluation when there is no air.
  if (m.uStar > 0.0)
    lam = m.WithAir(lamLV, f.gasLambda, m.LiquidVapourDensity(tfrholiqonlynode_(node)));
  return PositiveOrExit(*node, lam, m.f->lambdaLimitState, kThermoLine,
                        "\nthermal conductivity should be greater than zero");
}

double zwtfcpcavnode_(ThhNode *node, double cpL) {
  const Diesel m(node, CavEntryPressure(node));
  // The specific heat is mass-weighted over liquid, gas and vapour, with the vapour mass fraction
  // coming from zwtfmassphivap_.
  const double cp = m.MassWeighted(cpL, m.f->gasCp, m.f->vapourCp);
  // Checked for every fluid, whether the range checks are on or not.
  return PositiveOrExit(*node, cp, m.f->cpLimitState, kThermoLine,
                        "\nspecific heat should be greater than zero\n");
}

// Mixture specific volume divided by its compliance. The liquid uses bmL and the vapour and air
// the polytropic modulus n·p. The air share is the reference xgDefault, not the node's xg. With y
// = 0 and x0 = 0 the result reduces to bmL.
double zwtfbmcavnode_(ThhNode *node, double rhoL, double bmL) {
  const Diesel m(node, CavEntryPressure(node));
  const double x0 = m.f->xgDefault;
  const double K = m.f->polytropicIndex * m.p;
  const double y = m.VapourMassFraction();
  const double volume = (1.0 - x0) * ((1.0 - y) / rhoL + y / m.rhoV) + x0 / m.rhoA;
  const double compliance =
      (1.0 - x0) * ((1.0 - y) / (rhoL * bmL) + y / (m.rhoV * K)) + x0 / (m.rhoA * K);
  return volume / compliance;
}

double zwtfalphacavnode_(ThhNode *node, double rhoL, double alphaL) {
  const Diesel m(node, CavEntryPressure(node));
  const double rhoLV = m.LiquidVapourDensity(rhoL);
  double alphaLV;
  switch (m.region) {
    case DieselRegion::Liquid: alphaLV = alphaL; break;
    case DieselRegion::Mixture:
      // The vapour is treated as an ideal gas with alpha = 1/TK. Both parts are weighted by their
      // mass (phi·rhoV and (1 - phi)·rhoL) and then divided by the liquid-vapour density.
      alphaLV = ((1.0 - m.phi) * rhoL * alphaL + m.phi * m.rhoV / m.TK) / rhoLV;
      break;
    case DieselRegion::Vapour:
    default: alphaLV = 1.0 / m.TK; break;
  }
  // The air also expands as an ideal gas, 1/TK, and is added by its volume fraction.
  return m.WithAir(alphaLV, 1.0 / m.TK, rhoLV);
}

double zwtfhcavnode_(ThhNode *node, double hL) {
  const Diesel m(node, CavEntryPressure(node));
  // Gas enthalpy is zero at T0, and the vapour enthalpy comes from zwtfhvapcav_.
  return m.MassWeighted(hL, GasEnthalpy(*m.f, m.T), zwtfhvapcav_(node));
}

double zwtfscavnode_(ThhNode *node, double sL) {
  const Diesel m(node, CavEntryPressure(node));
  const ThFluidProp &f = *m.f;
  const double LT = std::log(m.TK / (f.T0 + 273.15));
  // The air's pressure entropy is scaled by the node's xg and vanishes at p = p0.
  const double air = -m.xg * std::pow(kPref, f.invPolytropicIndex) / (kAirDensity * kTrefK) *
                     PressureIntegral(f, m.p);
  return m.MassWeighted(sL, f.gasCp * LT, zwtfsvapcav_(node)) + air;
}

// ---- Gas transfer, void content, phase change, composition ----

double zwtfgasmtransfernode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // Gas mass transfer is nonzero only while liquid and vapour coexist. The region is taken from
  // the node's own pressure, without the clamp of CavEntryPressure.
  if (RegionAt(f, *node->p) != DieselRegion::Mixture) return 0.0;
  const Diesel m(node, *node->p);
  double rhoL = tfrholiqonlynode_(node);
  double rhoV = m.rhoV;
  double unused = 0.0;
  double dydp = 0.0;
  double dydT = 0.0;
  // Only dydp is used, so one dummy stands in for both thermal expansion coefficients.
  zwtfdmassphivap_(node, &rhoL, &rhoV, &unused, &unused, &dydp, &dydT);
  const double x0 = f.xgDefault;
  const double y = zwtfmassphivap_(node);
  // dydp times the volume change of vaporisation, over the mixture specific volume built with the
  // reference air share x0.
  return (1.0 - x0) * dydp * (1.0 / rhoL - 1.0 / rhoV) /
         ((1.0 - x0) * ((1.0 - y) / rhoL + y / rhoV) + x0 / m.rhoA);
}

double zwtfvoidcontentcavnode_(ThhNode *node) {
  const Diesel m(node, CavEntryPressure(node));
  const double rhoL = tfrholiqonlynode_(node);
  const double A = m.AirVolume();
  // The liquid mass of a unit reference volume.
  const double liquidMass = m.f->rhoRef * (1.0 - m.uStar);
  switch (m.region) {
    case DieselRegion::Liquid: return A / (liquidMass / rhoL + A);
    case DieselRegion::Mixture: {
      // Wv is the liquid-vapour volume of that mass, and phi·Wv is its vapour part. Both are added
      // to the air volume A for the void.
      const double Wv = liquidMass / (m.phi * m.rhoV + (1.0 - m.phi) * rhoL);
      return (A + m.phi * Wv) / (Wv + A);
    }
    case DieselRegion::Vapour: break;
  }
  return 1.0;
}

double zwtftscav_(ThhNode *node) {
  double rhoL = tfrholiqonlynode_(node);
  double alphaL = tfalphaliqonlynode_(node);
  const double sL = tfsliqonlynode_(node);
  double rhoV = zwrhovapor_(node);
  // The vapour expands as an ideal gas.
  double alphaV = 1.0 / (*node->T + 273.15);
  double dydp = 0.0;
  double dydT = 0.0;
  zwtfdmassphivap_(node, &rhoL, &rhoV, &alphaL, &alphaV, &dydp, &dydT);
  // Entropy of vaporisation times dydp, over the liquid-vapour share 1 - xg. dydT is computed but
  // not used.
  return (1.0 - *node->xg) * (zwtfsvapcav_(node) - sL) * dydp;
}

void zwtfaddcav_(ThhNode *node, double *tdvdt, double *dhdp, double *dhdT) {
  const ThFluidProp &f = *node->fluid;
  const double p = *node->p;
  // Outside the mixture region the three outputs are not written, so the caller's values stand.
  if (RegionAt(f, p) != DieselRegion::Mixture) return;
  const double TK = *node->T + 273.15;
  const double xg = *node->xg;
  double rhoL = tfrholiqonlynode_(node);
  double alphaL = tfalphaliqonlynode_(node);
  double rhoV = zwrhovapor_(node);
  double alphaV = 1.0 / TK;
  double dydp = 0.0;
  double dydT = 0.0;
  zwtfdmassphivap_(node, &rhoL, &rhoV, &alphaL, &alphaV, &dydp, &dydT);
  // The latent heat of the liquid-vapour share. The pressure and temperature derivatives of
  // enthalpy are this times dydp and dydT.
  const double latent = (1.0 - xg) * (zwtfhvapcav_(node) - tfhliqonlynode_(node));
  const double y = zwtfmassphivap_(node);
  *dhdp = latent * dydp;
  *dhdT = latent * dydT;
  *tdvdt = TK * ((1.0 - y) * (1.0 - xg) * alphaL / rhoL + (1.0 - xg) * y / (TK * rhoV) +
                 xg * std::pow(kPref / p, f.invPolytropicIndex) / (kTrefK * kAirDensity));
}

double zwtfdrhodx_(ThhNode *node) {
  const Diesel m(node, *node->p);
  // Without a gas-fraction rate the result is 0.
  const double xgRate = node->dxg != nullptr ? *node->dxg : 0.0;
  const double rhoL = tfrholiqonlynode_(node);
  switch (m.region) {
    // This is the change of specific volume per unit rate of xg, not of density: tfdrhodx_
    // multiplies it by -rho.
    case DieselRegion::Liquid: return xgRate * (1.0 / m.rhoA - 1.0 / rhoL);
    case DieselRegion::Mixture: {
      const double y = zwtfmassphivap_(node);
      return xgRate * (1.0 / m.rhoA - (1.0 - y) / rhoL - y / m.rhoV);
    }
    case DieselRegion::Vapour: break;
  }
  return xgRate * (1.0 / m.rhoA - 1.0 / m.rhoV);
}

double zwtfdhdx_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  const double xgRate = node->dxg != nullptr ? *node->dxg : 0.0;
  const double hG = GasEnthalpy(f, *node->T);
  const double hL = tfhliqonlynode_(node);
  const double hV = zwtfhvapcav_(node);
  // The region is taken from the node pressure, and both hL and hV are evaluated whatever the
  // region.
  switch (RegionAt(f, *node->p)) {
    case DieselRegion::Liquid: return xgRate * (hG - hL);
    case DieselRegion::Mixture: {
      const double y = zwtfmassphivap_(node);
      return xgRate * (hG - (1.0 - y) * hL - y * hV);
    }
    case DieselRegion::Vapour: break;
  }
  return xgRate * (hG - hV);
}

// ---- By-value forms for users' property callbacks ----

double zwtfrhocav_(double *p, double *T, int *fluid, double rhoL) {
  // The node is a local that is filled by tfnodepti_ from the caller's p, T and fluid, and it
  // lasts only for this call.
  ThhNode node;
  return zwtfrhocavnode_(tfnodepti_(&node, p, T, fluid), rhoL);
}
double zwtfmucav_(double *p, double *T, int *fluid, double rhoL, double muL) {
  ThhNode node;
  return zwtfmucavnode_(tfnodepti_(&node, p, T, fluid), rhoL, muL);
}
double zwtflamcav_(double *p, double *T, int *fluid, double lamL) {
  ThhNode node;
  return zwtflamcavnode_(tfnodepti_(&node, p, T, fluid), lamL);
}
double zwtfcpcav_(double *p, double *T, int *fluid, double cpL) {
  ThhNode node;
  return zwtfcpcavnode_(tfnodepti_(&node, p, T, fluid), cpL);
}
double zwtfbmcav_(double *p, double *T, int *fluid, double rhoL, double bmL) {
  ThhNode node;
  return zwtfbmcavnode_(tfnodepti_(&node, p, T, fluid), rhoL, bmL);
}
double zwtfalphacav_(double *p, double *T, int *fluid, double rhoL, double alphaL) {
  ThhNode node;
  return zwtfalphacavnode_(tfnodepti_(&node, p, T, fluid), rhoL, alphaL);
}
double zwtfhcav_(double *p, double *T, int *fluid, double hL) {
  ThhNode node;
  return zwtfhcavnode_(tfnodepti_(&node, p, T, fluid), hL);
}
double zwtfscav_(double *p, double *T, int *fluid, double sL) {
  ThhNode node;
  return zwtfscavnode_(tfnodepti_(&node, p, T, fluid), sL);
}

}  // extern "C"
