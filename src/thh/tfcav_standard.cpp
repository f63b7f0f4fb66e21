// The standard aeration and cavitation mixture (cavitation models 2 and 3): a
// liquid carrying dissolved and free gas, and its vapour below pvaph. Gas and
// vapour follow one polytropic law. Under gas options 1 and 2 the mixture is
// reckoned per unit volume of its reference state (liquid at rhoRef with the
// free-gas volume fraction u*); under option 3 from the node's total and
// undissolved gas mass fractions. Nothing is cached: the vapour pressures of a
// model-3 fluid are those of the last reset, which the node evaluation makes
// at the node's temperature before these laws run.
#include <cmath>

#include "runtime/qorutils.h"
#include "tables/string_objects.h"
#include "thh/tfcav_mixture.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

namespace qor::thh {

// Assumes psat >= pvaph > pvapl. With psat = 1e5, pvaph = 2000 and pvapl = 1000: p = 1e5 is
// Dissolved, 5e4 is Release, 1500 is Vaporisation and 1000 is Vapour.
CavRegion RegionOf(const ThFluidProp &f, double p) {
  if (p >= f.psat) return CavRegion::Dissolved;
  if (p >= f.pvaph) return CavRegion::Release;
  if (p > f.pvapl) return CavRegion::Vaporisation;
  return CavRegion::Vapour;
}

double CavEntryPressure(ThhNode *node) {
  // The clamped value is written back to the node, so every law the mixture calls afterwards reads
  // 0 and not the negative pressure.
  if (*node->p <= 0.0) {
    *node->p = 0.0;
    stepdn_();
  }
  return *node->p;
}

StandardMixture::StandardMixture(ThhNode *n, double pressure)
    : node(n), f(n->fluid), p(pressure), TK(*n->T + 273.15), xg(*n->xg), xu(*n->xu) {
  region = RegionOf(*f, p);
  theta = tftheta_(node);
  phi = tfphivap_(node);
  rhoG = tfrhogas_(node);
  rhoV = tfrhovap_(node);
  massFractions = f->aeropt == 3;
  uStar = tfgetxgas_(node);
  const double inv = f->invPolytropicIndex;
  // The mass of a unit reference volume: liquid at rhoRef plus free gas at gasDensity.
  mass = f->rhoRef * (1.0 - uStar) + f->gasDensity * uStar;
  // The gas volume per kelvin when all gas is released, referred to kTrefK and kPref. With uStar =
  // 0.01, p = kPref and TK = kTrefK, Vg = 0.01.
  G = (uStar / kTrefK) * std::pow(kPref / p, inv);
  // The reference liquid mass, if all of it were vapour at pvaph, per kelvin of kTrefK.
  W = (f->rhoRef * (1.0 - uStar) / f->vapourDensity / kTrefK) * std::pow(f->pvaph / p, inv);
  Vg = G * TK;
  Vv = W * TK;
}

// Equal to 1 - uStar when rhoL == rhoRef.
double StandardMixture::LiquidVolume(double rhoL) const { return f->rhoRef * (1.0 - uStar) / rhoL; }

double StandardMixture::Volume(double rhoL) const {
  const double Vl = LiquidVolume(rhoL);
  switch (region) {
    case CavRegion::Dissolved: return Vl;
    // Only the released fraction theta of the gas takes up volume here. In the regions below all
    // of it does.
    case CavRegion::Release: return Vl + theta * Vg;
    case CavRegion::Vaporisation: return (1.0 - phi) * Vl + Vg + phi * Vv;
    case CavRegion::Vapour: break;
  }
  return Vg + Vv;
}

double StandardMixture::SpecificVolume(double rhoL) const {
  // The mass-fraction form: liquid and vapour share 1 - xg by phi, and only the undissolved xu is
  // counted as gas volume.
  return (1.0 - xg) * ((1.0 - phi) / rhoL + phi / rhoV) + xu / rhoG;
}

}  // namespace qor::thh

using namespace qor::thh;

namespace {

// The lower bound handed to llimit_ by the positivity check.
constexpr double kNoMinimum = 0.0;

// The positivity check of a mixture result: a value that reaches 0 in a free
// evaluation ends the run with the property line and the node's owner line;
// a held evaluation reports the crossing instead. The computed value is
// returned.
double PositiveOrExit(const ThhNode &node, double value, int &state, const char *message) {
  (void)llimit_(&value, &kNoMinimum, &state);
  if (state == -1) {
    qorfprintf(stderr, "%s", message);
    // A node owned by a submodel is reported by name and instance; any other node by its fluid
    // index.
    if (node.name[0] != '\0')
      qorfprintf(stderr, "Error in submodel %s instance %d\n", node.name, node.instance);
    else
      qorfprintf(stderr, "\nError in Thermal-Hydraulic Fluid %d\n", node.fi);
    QorExit(1);
  }
  return value;
}

// Second temperature derivative of the pvaph law, in Pa/K^2.
double PvaphCurvature(const ThFluidProp &f, double T) {
  // Copied into locals because strevald2_ takes pointers. Its return value is ignored and its
  // output is scaled by 100000.
  int law = f.pvaphLawId;
  int directions[2] = {1, 1};
  double input = T;
  double value = 0.0;
  (void)strevald2_(&law, directions, &input, &value);
  return 100000.0 * value;
}

// Zero at T0 and linear in T.
double GasEnthalpy(const ThFluidProp &f, double T) { return f.gasCp * (T - f.T0); }

}  // namespace

extern "C" {

// ---- Gas and vapour state laws ----

double tfrhogas_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // gasDensity holds at kTrefK and kPref, and is scaled as an ideal polytropic gas.
  return f.gasDensity * (kTrefK / (*node->T + 273.15)) *
         std::pow(*node->p / kPref, f.invPolytropicIndex);
}

double tfrhovap_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // Unlike the diesel vapour, this vapour is referred to kTrefK at pvaph.
  return f.vapourDensity * (kTrefK / (*node->T + 273.15)) *
         std::pow(*node->p / f.pvaph, f.invPolytropicIndex);
}

double tfhvapcavnode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  const double T = *node->T;
  const double hv = f.vapourCp * (T - f.T0);
  // Only model 3, whose vapour pressure depends on temperature, adds a pressure term to the
  // enthalpy.
  if (f.cavModel != 3) return hv;
  const double p = *node->p;
  const double TK = T + 273.15;
  const double D = tfdpvaphdt(node);
  const double n = f.polytropicIndex;
  double dH;
  if (n != 1.0) {
    const double k = 1.0 - 1.0 / n;
    // dH equals A·TK·D, with A as in tfcpcavnode_. It is 0 at p = p0, and the n = 1 branch is its
    // log limit.
    dH = (D * TK * TK / (f.vapourDensity * kTrefK * std::pow(f.pvaph, k)) / (n - 1.0)) *
         (std::pow(p, k) - std::pow(f.p0, k));
  } else {
    dH = (D * TK * TK / (f.vapourDensity * kTrefK)) * std::log(p / f.p0);
  }
  return hv - dH;
}

double tfsvapcav_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  const double TK = *node->T + 273.15;
  const double LP = std::log(*node->p / f.p0);
  double s = f.vapourCp * std::log(TK / (f.T0 + 273.15)) -
             (f.pvaph / (f.vapourDensity * kTrefK)) * LP;
  // Model 3 subtracts a further term in dpvaph/dT, also zero at p = p0.
  if (f.cavModel == 3) s -= (TK / (f.vapourDensity * kTrefK)) * tfdpvaphdt(node) * LP;
  return s;
}

double tfgetxgas_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // aeropt 1 is tested first, so a fixed gas content applies even to a fluid without cavitation.
  if (f.aeropt == 1) return f.gasContent;
  if (f.cavModel == 0) return 0.0;
  if (f.cavModel == 1) return zwtfgetxgas_(node);
  const double xg = *node->xg;
  // The same mass-to-volume conversion as the diesel model, but with the fluid's own gas density.
  return xg * f.rhoRef / (xg * f.rhoRef + (1.0 - xg) * f.gasDensity);
}

// ---- Mixture properties ----

double tfrhocavnode_(ThhNode *node, double rhoL) {
  const StandardMixture m(node, CavEntryPressure(node));
  // Under option 3 the density is 1/v. Otherwise it is reference mass over current volume: with
  // uStar = 0 in the Dissolved region, mass = rhoRef and volume = rhoRef/rhoL, so rho = rhoL.
  const double rho = m.massFractions ? 1.0 / m.SpecificVolume(rhoL) : m.mass / m.Volume(rhoL);
  return PositiveOrExit(*node, rho, node->fluid->rhoLimitState,
                        "\ndensity should be greater than zero.\n");
}

double tfmucavnode_(ThhNode *node, double rhoL, double muL) {
  const StandardMixture m(node, CavEntryPressure(node));
  const ThFluidProp &f = *m.f;
  const double muG = f.gasViscosity;
  const double muV = f.vapourViscosity;
  double mu;
  if (m.massFractions) {
    // This nested density evaluation repeats the clamp and runs its own positivity check.
    const double rhoM = tfrhocavnode_(node, rhoL);
    mu = rhoM * ((1.0 - m.xg) * ((1.0 - m.phi) * muL / rhoL + m.phi * muV / m.rhoV) +
                 m.xu * muG / m.rhoG);
  } else {
    const double Vl = m.LiquidVolume(rhoL);
    switch (m.region) {
      case CavRegion::Dissolved: mu = muL; break;
      case CavRegion::Release:
        // Volume-weighted over the phases present. The same weights appear in Volume.
        mu = (Vl * muL + m.theta * m.Vg * muG) / (Vl + m.theta * m.Vg);
        break;
      case CavRegion::Vaporisation:
        mu = ((1.0 - m.phi) * Vl * muL + m.Vg * muG + m.phi * m.Vv * muV) / m.Volume(rhoL);
        break;
      case CavRegion::Vapour:
      default: mu = (m.Vg * muG + m.Vv * muV) / (m.Vg + m.Vv); break;
    }
  }
  return PositiveOrExit(*node, mu, node->fluid->muLimitState,
                        "\nabsolute viscosity should be greater than zero.\n");
}

double tflamcavnode_(ThhNode *node, double lamL) {
  const StandardMixture m(node, CavEntryPressure(node));
  const ThFluidProp &f = *m.f;
  const double lamG = f.gasLambda;
  const double lamV = f.vapourLambda;
  // The liquid density is re-evaluated here because this law is given no rhoL argument.
  const double rhoL = tfrholiqonlynode_(node);
  const double xg = m.xg;
  double lam;
  if (m.massFractions) {
    const double rhoM = tfrhocavnode_(node, rhoL);
    lam = rhoM * ((1.0 - xg) * ((1.0 - m.phi) * lamL / rhoL + m.phi * lamV / m.rhoV) +
                  m.xu * lamG / m.rhoG);
  } else {
    switch (m.region) {
      case CavRegion::Dissolved: lam = lamL; break;
      case CavRegion::Release:
        lam = tfrhocavnode_(node, rhoL) *
              ((1.0 - xg) * lamL / rhoL + m.theta * xg * lamG / m.rhoG);
        break;
      case CavRegion::Vaporisation:
        lam = tfrhocavnode_(node, rhoL) *
              ((1.0 - xg) * ((1.0 - m.phi) * lamL / rhoL + m.phi * lamV / m.rhoV) +
               xg * lamG / m.rhoG);
        break;
      case CavRegion::Vapour:
      default:
        // With no liquid left, the weights are the specific volumes of gas and vapour.
        lam = (xg * lamG / m.rhoG + (1.0 - xg) * lamV / m.rhoV) /
              (xg / m.rhoG + (1.0 - xg) / m.rhoV);
        break;
    }
  }
  return PositiveOrExit(*node, lam, node->fluid->lambdaLimitState,
                        "\nThermal conductivity should be greater than zero");
}

double tfcpcavnode_(ThhNode *node, double cpL) {
  const StandardMixture m(node, CavEntryPressure(node));
  const ThFluidProp &f = *m.f;
  const double xg = m.xg;
  const double cpG = f.gasCp;
  const double cpV = f.vapourCp;
  double cp;
  switch (m.region) {
    case CavRegion::Dissolved:
    // Dissolved and Release share a formula: the gas mass counts whether or not it is released.
    case CavRegion::Release: cp = (1.0 - xg) * cpL + xg * cpG; break;
    case CavRegion::Vaporisation:
      cp = (1.0 - m.phi) * (1.0 - xg) * cpL + xg * cpG + m.phi * (1.0 - xg) * cpV;
      break;
    case CavRegion::Vapour:
    default: cp = (1.0 - xg) * cpV + xg * cpG; break;
  }
  // Below pvaph, model 3 subtracts the temperature derivative of dH in tfhvapcavnode_. phiR is phi
  // in the Vaporisation region and 1 in the Vapour region.
  if (f.cavModel == 3 && m.p < f.pvaph) {
    // The temperature derivative of the pressure term of the vapour enthalpy.
    const double phiR = m.region == CavRegion::Vaporisation ? m.phi : 1.0;
    const double D = tfdpvaphdt(node);
    const double D2 = PvaphCurvature(f, *node->T);
    const double n = f.polytropicIndex;
    double A;
    double B;
    if (n != 1.0) {
      const double k = 1.0 - 1.0 / n;
      A = m.TK / (f.vapourDensity * kTrefK) / ((n - 1.0) * std::pow(f.pvaph, k)) *
          (std::pow(m.p, k) - std::pow(f.p0, k));
      // A·B is d(TK²·D·pvaph^(-k))/dT with the pressure factor in A. Besides 2D + TK·D2 from the
      // product rule, the pvaph^(-k) factor gives TK·D²·(1/n - 1)/pvaph.
      B = m.TK * D * D * (1.0 / n - 1.0) / f.pvaph + 2.0 * D + m.TK * D2;
    } else {
      A = m.TK / (f.vapourDensity * kTrefK) * std::log(m.p / f.p0);
      // With n = 1 there is no pvaph power, so only the product-rule terms are left.
      B = m.TK * D2 + 2.0 * D;
    }
    cp -= phiR * (1.0 - xg) * A * B;
  }
  // Under model 3, and while the checks are off, a non-positive value is
  // returned as it is.
  if (Registry().checksOff != 0 || f.cavModel == 3) return cp;
  return PositiveOrExit(*node, cp, node->fluid->cpLimitState,
                        "\nspecific heat should be greater than zero\n");
}

double tfbmcavnode_(ThhNode *node, double rhoL, double bmL) {
  const StandardMixture m(node, CavEntryPressure(node));
  const double K = m.f->polytropicIndex * m.p;
  if (m.massFractions) {
    // Option 3: specific volume over the sum of the phase compliances. Liquid uses bmL, while
    // vapour and free gas use K = n·p.
    const double v = m.SpecificVolume(rhoL);
    return v / ((1.0 - m.xg) * ((1.0 - m.phi) / (rhoL * bmL) + m.phi / (m.rhoV * K)) +
                m.xu / (m.rhoG * K));
  }
  const double Vl = m.LiquidVolume(rhoL);
  switch (m.region) {
    case CavRegion::Dissolved: return bmL;
    case CavRegion::Release:
      // With theta = 0 this is bmL, the same as in the Dissolved region.
      return (Vl + m.theta * m.Vg) / (Vl / bmL + m.theta * m.Vg / K);
    case CavRegion::Vaporisation:
      return m.Volume(rhoL) / ((1.0 - m.phi) * Vl / bmL + m.Vg / K + m.phi * m.Vv / K);
    case CavRegion::Vapour: break;
  }
  // With no liquid left, the mixture has the polytropic modulus of its gas and vapour.
  return K;
}

double tfalphacavnode_(ThhNode *node, double rhoL, double alphaL) {
  const StandardMixture m(node, CavEntryPressure(node));
  const ThFluidProp &f = *m.f;
  const double n = f.polytropicIndex;
  const double TK = m.TK;
  if (m.massFractions) {
    double D = 0.0;
    // tfdphivapdt_ returns dphi/dT and also writes D. D enters through the vapour term
    // D/(n·pvaph).
    const double dphidT = tfdphivapdt_(node, &D);
    const double v = m.SpecificVolume(rhoL);
    return ((1.0 - m.xg) * (((1.0 - m.phi) * alphaL - dphidT) / rhoL +
                            ((1.0 / TK + D / (n * f.pvaph)) * m.phi + dphidT) / m.rhoV) +
            m.xu / (m.rhoG * TK)) /
           v;
  }
  const double Vl = m.LiquidVolume(rhoL);
  switch (m.region) {
    case CavRegion::Dissolved: return alphaL;
    case CavRegion::Release: {
      const double dthetadT = tfdthetadt_(node);
      // theta changes with T, so the gas term is (TK·dtheta/dT + theta)·G and not just theta·G.
      return (Vl * alphaL + (TK * dthetadT + m.theta) * m.G) / (m.theta * m.G * TK + Vl);
    }
    case CavRegion::Vaporisation: {
      double D = 0.0;
      const double dphidT = tfdphivapdt_(node, &D);
      return (((1.0 - m.phi) * alphaL - dphidT) * Vl + m.G +
              (TK * dphidT + (TK * D / (n * f.pvaph) + 1.0) * m.phi) * m.W) /
             ((1.0 - m.phi) * Vl + (m.phi * m.W + m.G) * TK);
    }
    case CavRegion::Vapour: break;
  }
  // Only D is needed here. The returned dphi/dT is discarded, since all the liquid has vaporised.
  double D = 0.0;
  (void)tfdphivapdt_(node, &D);
  return ((TK * D / (n * f.pvaph) + 1.0) * m.W + m.G) / ((m.G + m.W) * TK);
}

double tfhcavnode_(ThhNode *node, double hL) {
  const StandardMixture m(node, CavEntryPressure(node));
  const double xg = m.xg;
  const double hG = GasEnthalpy(*m.f, *node->T);
  switch (m.region) {
    case CavRegion::Dissolved:
    // The whole gas mass xg carries the gas enthalpy, dissolved or not.
    case CavRegion::Release: return (1.0 - xg) * hL + xg * hG;
    case CavRegion::Vaporisation:
      return (1.0 - m.phi) * (1.0 - xg) * hL + xg * hG + (1.0 - xg) * m.phi * tfhvapcavnode_(node);
    case CavRegion::Vapour: break;
  }
  return xg * hG + (1.0 - xg) * tfhvapcavnode_(node);
}

double tfscavnode_(ThhNode *node, double sL) {
  const StandardMixture m(node, CavEntryPressure(node));
  const ThFluidProp &f = *m.f;
  const double xg = m.xg;
  const double LT = std::log(m.TK / (f.T0 + 273.15));
  const double LP = std::log(m.p / f.p0);
  // A gas-constant-like factor formed from the gas reference state. The gas pressure entropy is
  // -Rg·log(p/p0) per unit of gas mass.
  const double Rg = kPref / (f.gasDensity * kTrefK);
  const double gas = xg * f.gasCp * LT;
  if (m.massFractions)
    return (1.0 - xg) * ((1.0 - m.phi) * sL + m.phi * tfsvapcav_(node)) + gas - m.xu * Rg * LP;
  switch (m.region) {
    case CavRegion::Dissolved: return (1.0 - xg) * sL + gas;
    // In the Release region only the released share theta·xg carries the pressure term. It is
    // absent when Dissolved and carried by all of xg below pvaph.
    case CavRegion::Release: return (1.0 - xg) * sL + gas - m.theta * xg * Rg * LP;
    case CavRegion::Vaporisation:
      return (1.0 - m.phi) * (1.0 - xg) * sL + gas - xg * Rg * LP +
             (1.0 - xg) * m.phi * tfsvapcav_(node);
    case CavRegion::Vapour: break;
  }
  return gas - xg * Rg * LP + (1.0 - xg) * tfsvapcav_(node);
}

// ---- Gas mass transfer, void content, composition derivatives ----

double tfgasmtransfernode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // No gas transfer for user mode 1, a bulk-modulus hook, a density callback or a fluid without
  // cavitation.
  if (f.userMode == 1 || f.nodeHooks[THH_HOOK_BM] != nullptr || f.rhoCallback != nullptr ||
      f.cavModel == 0)
    return 0.0;
  if (f.cavModel == 1) return zwtfgasmtransfernode_(node);
  // Resets the model-3 vapour pressures at the node's temperature before the mixture reads pvaph
  // and pvapl.
  if (f.cavModel == 3) (void)thh_reset_pvap_(node->T, &node->fi);
  const double rhoL = tfrholiqonlynode_(node);
  const StandardMixture m(node, *node->p);
  const double xg = m.xg;
  if (m.massFractions)
    return -(1.0 - xg) * tfdphivapdp_(node) * (1.0 / m.rhoV - 1.0 / rhoL) / m.SpecificVolume(rhoL);
  switch (m.region) {
    case CavRegion::Release:
      // The rate of gas release, dtheta/dp, times the gas's specific volume, over the mixture
      // specific volume.
      return -xg * tfdthetadp_(node) * (1.0 / m.rhoG) /
             ((1.0 - xg) / rhoL + xg * m.theta / m.rhoG);
    case CavRegion::Vaporisation:
      return -(1.0 - xg) * tfdphivapdp_(node) * (1.0 / m.rhoV - 1.0 / rhoL) /
             ((1.0 - xg) * ((1.0 - m.phi) / rhoL + m.phi / m.rhoV) + xg / m.rhoG);
    case CavRegion::Dissolved:
    case CavRegion::Vapour: break;
  }
  return 0.0;
}

double tfvoidcontentnode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // A node hook replaces the whole law.
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_VOID]) return hook(node);
  if (f.cavModel == 0) return 0.0;
  if (f.cavModel == 1) return zwtfvoidcontentcavnode_(node);
  // The reset is skipped while the checks are off.
  if (f.cavModel == 3 && Registry().checksOff == 0) (void)thh_reset_pvap_(node->T, &node->fi);
  const double rhoL = tfrholiqonlynode_(node);
  const StandardMixture m(node, *node->p);
  const double xg = m.xg;
  if (m.massFractions)
    return (m.xu / m.rhoG + (1.0 - xg) * m.phi / m.rhoV) / m.SpecificVolume(rhoL);
  switch (m.region) {
    case CavRegion::Dissolved: return 0.0;
    case CavRegion::Release:
      // The released gas volume over the gas and liquid volumes, per unit mass.
      return (xg * m.theta / m.rhoG) / (xg * m.theta / m.rhoG + (1.0 - xg) / rhoL);
    case CavRegion::Vaporisation:
      return (xg / m.rhoG + (1.0 - xg) * m.phi / m.rhoV) /
             (xg / m.rhoG + (1.0 - xg) * (m.phi / m.rhoV + (1.0 - m.phi) / rhoL));
    case CavRegion::Vapour: break;
  }
  return 1.0;
}

double tfdrhodx_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // Zero for no cavitation, a fixed gas content, or a node of kind 2.
  if (f.cavModel == 0 || f.aeropt == 1 || node->kind == 2) return 0.0;
  // The density is evaluated before the model-3 reset below.
  const double rho = tfrhonode_(node);
  // zwtfdrhodx_ gives dv/dt, and -rho times it is the density rate.
  if (f.cavModel == 1) return -rho * zwtfdrhodx_(node);
  const double rhoL = tfrholiqonlynode_(node);
  if (f.cavModel == 3) (void)thh_reset_pvap_(node->T, &node->fi);
  const StandardMixture m(node, *node->p);
  const double xgRate = node->dxg != nullptr ? *node->dxg : 0.0;
  if (m.massFractions) {
    const double xuRate = node->dxu != nullptr ? *node->dxu : 0.0;
    return -rho * (xuRate / m.rhoG - xgRate * ((1.0 - m.phi) / rhoL + m.phi / m.rhoV));
  }
  switch (m.region) {
    // Dissolved gas adds no volume, so raising xg only removes liquid volume.
    case CavRegion::Dissolved: return rho * xgRate / rhoL;
    case CavRegion::Release: return -rho * xgRate * (m.theta / m.rhoG - 1.0 / rhoL);
    case CavRegion::Vaporisation:
      return -rho * xgRate * (1.0 / m.rhoG - (1.0 - m.phi) / rhoL - m.phi / m.rhoV);
    case CavRegion::Vapour: break;
  }
  return -rho * xgRate * (1.0 / m.rhoG - 1.0 / m.rhoV);
}

double tfdhdx_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  if (f.cavModel == 0 || f.aeropt == 1 || node->kind == 2) return 0.0;
  if (f.cavModel == 1) return zwtfdhdx_(node);
  if (f.cavModel == 3) (void)thh_reset_pvap_(node->T, &node->fi);
  const double xgRate = node->dxg != nullptr ? *node->dxg : 0.0;
  const double hG = GasEnthalpy(f, *node->T);
  const double hL = tfhliqonlynode_(node);
  const double hV = tfhvapcavnode_(node);
  const double p = *node->p;
  // These thresholds are strict: p == pvaph takes the phi branch, and p == pvapl the vapour one.
  if (p > f.pvaph) return xgRate * (hG - hL);
  if (p > f.pvapl) {
    const double phi = tfphivap_(node);
    return xgRate * (hG - phi * hV - (1.0 - phi) * hL);
  }
  return xgRate * (hG - hV);
}

// ---- By-value forms for users' property callbacks ----

double tfrhocav_(double *p, double *T, int *fluid, double rhoL) {
  // The node is a local that is filled by tfnodepti_ from the caller's p, T and fluid, and it
  // lasts only for this call.
  ThhNode node;
  return tfrhocavnode_(tfnodepti_(&node, p, T, fluid), rhoL);
}
double tfmucav_(double *p, double *T, int *fluid, double rhoL, double muL) {
  ThhNode node;
  return tfmucavnode_(tfnodepti_(&node, p, T, fluid), rhoL, muL);
}
double tflamcav_(double *p, double *T, int *fluid, double lamL) {
  ThhNode node;
  return tflamcavnode_(tfnodepti_(&node, p, T, fluid), lamL);
}
double tfcpcav_(double *p, double *T, int *fluid, double cpL) {
  ThhNode node;
  return tfcpcavnode_(tfnodepti_(&node, p, T, fluid), cpL);
}
double tfbmcav_(double *p, double *T, int *fluid, double rhoL, double bmL) {
  ThhNode node;
  return tfbmcavnode_(tfnodepti_(&node, p, T, fluid), rhoL, bmL);
}
double tfalphacav_(double *p, double *T, int *fluid, double rhoL, double alphaL) {
  ThhNode node;
  return tfalphacavnode_(tfnodepti_(&node, p, T, fluid), rhoL, alphaL);
}
double tfhcav_(double *p, double *T, int *fluid, double hL) {
  ThhNode node;
  return tfhcavnode_(tfnodepti_(&node, p, T, fluid), hL);
}
double tfscav_(double *p, double *T, int *fluid, double sL) {
  ThhNode node;
  return tfscavnode_(tfnodepti_(&node, p, T, fluid), sL);
}

// For a diesel fluid, xgDefault is the one fixed by its first density evaluation.
double tfgetxmgas_(int *fluid) { return FluidOrExit(*fluid).xgDefault; }

}  // extern "C"
