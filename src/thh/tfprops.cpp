// Property evaluation at a node. Every member takes its value from the first
// source that answers, in a fixed order: the stub hook of a user-mode-1
// fluid, the fluid's node hook, its p,T callback, the node cache, and then the
// liquid law (the Tait law, or the range check and the polynomial law of the
// characteristic with the member's positivity limit). The liquid value then
// goes through the fluid's cavitation model.
#include "runtime/qorutils.h"
#include "thh/tfpolylaws.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

// The liquid value through the fluid's cavitation model: none (0), the
// standard mixture (2; 3 after resetting the vapour pressures for the node's
// temperature) or the diesel mixture (any other model).
template <class Standard, class Diesel>
double Cavitation(ThhNode *node, double liquid, Standard standard, Diesel diesel) {
  // Model 1 takes the diesel branch, as does any value other than 0, 2 and 3.
  switch (node->fluid->cavModel) {
    case 0:
      return liquid;
    case 2:
      return standard();
    case 3:
      (void)thh_reset_pvap_(node->T, &node->fi);
      return standard();
    default:
      return diesel();
  }
}

// The user stub gets the node's pressure and temperature addresses and its fluid index. Its value
// is returned with no range check, cache or cavitation step.
double Stub(double (*stub)(double *, double *, int *), ThhNode *node) {
  return stub(node->p, node->T, &node->fi);
}

// The callback also gets the cavitation model, so it can apply its own mixture. Its result is
// returned as it stands, without the Cavitation step.
double CallbackWithModel(ThPtCavCallback callback, ThhNode *node) {
  return callback(node->p, node->T, &node->fi, &node->fluid->cavModel);
}

// The liquid volume of the characteristic at the node's (checked) state.
double LiquidVolume(const ThhNode *node) { return PolyVolume(*node->fluid, *node->p, *node->T); }

// Runs a member with the fluid's cavitation model taken as 0; the model comes
// back whatever way the member ends.
template <class Member>
double WithoutCavitation(ThhNode *node, Member member) {
  // The destructor restores the model even when the member leaves by an exception. The change is
  // made to the fluid record, not to the node, so anything that reads that fluid during the call
  // sees model 0.
  struct Restore {
    ThFluidProp *fluid;
    int model;
    ~Restore() { fluid->cavModel = model; }
  } restore{node->fluid, node->fluid->cavModel};
  node->fluid->cavModel = 0;
  return member(node);
}

}  // namespace

extern "C" {

// A valid cached density is returned as it stands, with no range check and no cavitation step.
double tfrhonode_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (f.userMode == 1) return Stub(tfuserdrho_, node);
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_RHO]) return hook(node);
  if (f.rhoCallback != nullptr) return CallbackWithModel(f.rhoCallback, node);
  if (node->rhoValid) return node->rhoCached;
  double rho;
  // Only the Tait branch checks the state here; the polynomial branch leaves the check to
  // tfvspurenode_.
  if (f.taitModel > 0) {
    (void)thcheckptnode_(node);
    rho = tfbdrhonode_(node);
  } else {
    rho = 1.0 / tfvspurenode_(node);  // checks and limits the volume
  }
  // The lambdas capture rho by reference and run only for the chosen model, so the mixture that is
  // not used is never evaluated.
  return Cavitation(
      node, rho, [&] { return tfrhocavnode_(node, rho); },
      [&] { return zwtfrhocavnode_(node, rho); });
}

double tfmunode_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (f.userMode == 1) return Stub(tfuserdmu_, node);
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_MU]) return hook(node);
  if (f.muCallback != nullptr) return CallbackWithModel(f.muCallback, node);
  if (node->muValid) return node->muCached;
  (void)thcheckptnode_(node);
  double rho;
  double mu;
  if (f.taitModel > 0) {
    rho = tfbdrhonode_(node);
    // A Tait fluid whose viscosity law kind is not 2 still takes the polynomial viscosity.
    if (f.muLawKind == 2) {
      const double law = tfbdviscnode_(node);  // cP, or cSt with muUnitKind 2
      // For example, 10 cSt with rho 850 kg/m3 gives 10 * 850 / 1e6 = 0.0085 Pa s, and 10 cP gives
      // 0.01 Pa s.
      mu = f.muUnitKind == 2 ? law * rho / 1000000.0 : law / 1000.0;
    } else {
      mu = PolyViscosity(f, *node->p, *node->T);
    }
  } else {
    mu = PolyViscosity(f, *node->p, *node->T);
    // rho is read only by the mixture. Here it comes from the liquid volume at the checked state,
    // not from tfrhonode_, so no cache or callback affects it.
    rho = 1.0 / LiquidVolume(node);
  }
  return Cavitation(
      node, mu, [&] { return tfmucavnode_(node, rho, mu); },
      [&] { return zwtfmucavnode_(node, rho, mu); });
}

double tfcpnode_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (f.userMode == 1) return Stub(tfuserdcp_, node);
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_CP]) return hook(node);
  // This callback gets no cavitation model, and its value skips the mixture. Specific heat has no
  // cache step.
  if (f.cpCallback != nullptr) return f.cpCallback(node->p, node->T, &node->fi);
  (void)thcheckptnode_(node);
  double cp;
  if (f.taitModel > 0) {
    cp = tfbdcpnode_(node);
  } else {
    // The polynomial cp passes through LowerLimitOrExit with the fluid's cp limit state; the Tait
    // cp does not.
    cp = LowerLimitOrExit(*node, PolySpecificHeat(f, *node->p, *node->T), f.cpLimitState,
                          LiquidQuantity::SpecificHeat);
  }
  return Cavitation(
      node, cp, [&] { return tfcpcavnode_(node, cp); }, [&] { return zwtfcpcavnode_(node, cp); });
}

double tflamnode_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  // A Tait conductivity law is evaluated first; the user sources below
  // still take precedence over its value.
  const bool taitLaw = f.taitModel > 0 && f.lambdaLawKind == 2;
  double lambda = 0.0;
  // The Tait law runs before the user sources, so its check and evaluation take place even when a
  // stub, hook or callback then supplies the value.
  if (taitLaw) {
    (void)thcheckptnode_(node);
    lambda = tfbdlamnode_(node);
  }
  if (f.userMode == 1) return Stub(tfuserdlam_, node);
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_LAMBDA]) return hook(node);
  if (f.lambdaCallback != nullptr) return f.lambdaCallback(node->p, node->T, &node->fi);
  // When taitLaw holds, lambda keeps the Tait value; otherwise the polynomial law replaces the
  // starting 0.0.
  if (!taitLaw) {
    (void)thcheckptnode_(node);
    lambda = LowerLimitOrExit(*node, PolyConductivity(f, *node->p, *node->T), f.lambdaLimitState,
                              LiquidQuantity::Conductivity);
  }
  return Cavitation(
      node, lambda, [&] { return tflamcavnode_(node, lambda); },
      [&] { return zwtflamcavnode_(node, lambda); });
}

// The bulk modulus has no user-mode-1 stub and no cache; the hook and the callback are its only
// user sources.
double tfbm2node_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_BM]) return hook(node);
  if (f.bmCallback != nullptr) return CallbackWithModel(f.bmCallback, node);
  (void)thcheckptnode_(node);
  double bm;
  double rho = 0.0;
  if (f.taitModel > 0) {
    bm = tfbdbmnode_(node);
    // Only a mixture reads the density, so it is computed only for a model of at least 1.
    // Otherwise rho stays 0, and model 0 never reads it.
    if (f.cavModel >= 1) rho = 1.0 / tfbdvsnode_(node);
  } else {
    const double v = LiquidVolume(node);
    // K = -v / (dv/dp) at constant T. For example, v = 0.001 m3/kg and dv/dp = -5e-13 give 2e9 Pa.
    bm = -v / PolyVolumeSlopeP(f, *node->p, *node->T);
    rho = 1.0 / v;
  }
  // The lower limit applies to both branches here, unlike for cp and conductivity.
  bm = LowerLimitOrExit(*node, bm, f.bmLimitState, LiquidQuantity::BulkModulus);
  return Cavitation(
      node, bm, [&] { return tfbmcavnode_(node, rho, bm); },
      [&] { return zwtfbmcavnode_(node, rho, bm); });
}

double tfalphanode_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (f.userMode == 1) return Stub(tfuserdalpha_, node);
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_ALPHA]) return hook(node);
  if (f.alphaCallback != nullptr) return f.alphaCallback(node->p, node->T, &node->fi);
  (void)thcheckptnode_(node);
  double alpha;
  double rho;
  if (f.taitModel > 0) {
    alpha = tfbdalphanode_(node);
    rho = tfbdrhonode_(node);
  } else {
    const double v = LiquidVolume(node);
    // (1/v) dv/dT. For example, dv/dT = 7e-7 with v = 0.001 gives 7e-4 1/K.
    alpha = PolyVolumeSlopeT(f, *node->p, *node->T) / v;
    rho = 1.0 / v;
  }
  return Cavitation(
      node, alpha, [&] { return tfalphacavnode_(node, rho, alpha); },
      [&] { return zwtfalphacavnode_(node, rho, alpha); });
}

double tfhnode_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (f.userMode == 1) return Stub(tfuserdh_, node);
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_H]) return hook(node);
  if (f.hCallback != nullptr) return f.hCallback(node->p, node->T, &node->fi);
  if (node->hValid) return node->hCached;
  double h;
  // Unlike the other members, the Tait enthalpy is evaluated without a state check here.
  if (f.taitModel > 0) {
    h = tfbdhnode_(node);
  } else {
    (void)thcheckptnode_(node);
    h = PolyEnthalpy(f, *node->p, *node->T);
  }
  return Cavitation(
      node, h, [&] { return tfhcavnode_(node, h); }, [&] { return zwtfhcavnode_(node, h); });
}

double tfsnode_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (f.userMode == 1) return Stub(tfuserds_, node);
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_S]) return hook(node);
  if (f.sCallback != nullptr) return f.sCallback(node->p, node->T, &node->fi);
  (void)thcheckptnode_(node);
  if (f.taitModel > 0) return tfbdsnode_(node);  // no mixture step for the Tait entropy
  const double s = PolyEntropy(f, *node->p, *node->T);
  return Cavitation(
      node, s, [&] { return tfscavnode_(node, s); }, [&] { return zwtfscavnode_(node, s); });
}

// Every density source, the cache and mixture included, feeds the specific volume. Under IEEE
// arithmetic a zero density gives infinity.
double tfvsnode_(ThhNode *node) { return 1.0 / tfrhonode_(node); }

// For example, 0.0085 Pa s over 850 kg/m3 gives 1e-5 m2/s.
double tfnunode_(ThhNode *node) {
  const double mu = tfmunode_(node);
  return mu / tfrhonode_(node);
}

// The hook and the callback are tried here first, so either one gives the bulk modulus with no gas
// term added.
double tfbmnode_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_BM]) return hook(node);
  if (f.bmCallback != nullptr) return CallbackWithModel(f.bmCallback, node);
  const double bm2 = tfbm2node_(node);
  // Compliances add in series. For example, K2 = 2e9 Pa and a gas term of 5e-10 1/Pa give 1 /
  // (5e-10 + 5e-10) = 1e9 Pa.
  return 1.0 / (1.0 / bm2 + tfgasmtransfernode_(node));
}

// cv = cp - alpha^2 K T / rho, with T in kelvin, and the result is cp/cv. K is only read. The Tait
// gamma is taken directly only without cavitation.
double tfcompgamma_(ThhNode *node, double *K) {
  const ThFluidProp &f = *node->fluid;
  if (f.taitModel > 0 && f.cavModel == 0) return tfbdgammanode_(node);
  const double cp = tfcpnode_(node);
  const double alpha = tfalphanode_(node);
  const double rho = tfrhonode_(node);
  // For example, cp 2000, alpha 7e-4, K 2e9, 20 degC and rho 850 give 2000 / (2000 - 338) ≈ 1.20.
  return cp / (cp - alpha * alpha * *K * (*node->T + 273.15) / rho);
}

double tfgammanode_(ThhNode *node) {
  if (ThNodeHook hook = node->fluid->nodeHooks[THH_HOOK_GAMMA]) return hook(node);
  double bm2 = tfbm2node_(node);
  return tfcompgamma_(node, &bm2);
}

double tfbmsnode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_BMS]) return hook(node);
  // Gamma comes from the state under gas option 2 or 3, when a cavitating node has xg below 1e-7,
  // or when the gamma spline id is -1; otherwise it comes from the spline.
  const bool fromState = f.aeropt == 2 || f.aeropt == 3 || (f.cavModel > 0 && *node->xg < 1e-7) ||
                         f.gammaSplineId == -1;
  if (fromState) {
    double bm = tfbmnode_(node);
    return tfcompgamma_(node, &bm) * bm;
  }
  const double gamma = tfgammasplnode_(node);
  return gamma * tfbmnode_(node);
}

// This is the same product as tfbmsnode_'s state branch, but over tfbm2node_, so no gas term
// enters.
double tfbms2node_(ThhNode *node) {
  if (ThNodeHook hook = node->fluid->nodeHooks[THH_HOOK_BMS]) return hook(node);
  double bm2 = tfbm2node_(node);
  return tfcompgamma_(node, &bm2) * bm2;
}

double tfalpha2node_(ThhNode *node) {
  const double lambda = tflamnode_(node);
  const double cp = tfcpnode_(node);
  // For example, 0.13 W/(m K) over 850 * 2000 gives about 7.6e-8 m2/s.
  return lambda / (cp * tfrhonode_(node));
}

// Hooks and callbacks still answer first, and the callbacks that receive the model see 0. The
// bulk-modulus form uses tfbm2node_, so it has no gas term.
double tfbmliqonlynode_(ThhNode *node) { return WithoutCavitation(node, tfbm2node_); }
double tfalphaliqonlynode_(ThhNode *node) { return WithoutCavitation(node, tfalphanode_); }
double tfhliqonlynode_(ThhNode *node) { return WithoutCavitation(node, tfhnode_); }
double tfsliqonlynode_(ThhNode *node) { return WithoutCavitation(node, tfsnode_); }

}  // extern "C"
