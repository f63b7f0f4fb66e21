// Range checks of a liquid state against its fluid's limits, the submodel
// limiters of pressure and temperature, and the released-gas and vapour
// fractions with their derivatives. A limit is announced once per run and
// fluid, in a free evaluation; until then every evaluation beyond it reports
// the crossing so that the integrator locates where it was reached.
#include <cmath>

#include "runtime/qorutils.h"
#include "tables/string_objects.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

// The floor of temperature in degC. thcheckptnode_ raises the node's own temperature to it before
// any range test, so no state below it reaches the checks.
constexpr double kAbsoluteZeroC = -273.15;

// The order must follow kWhat in PrintRangeMessage, because a value's integer picks its message
// there.
enum class Limit { MinP, MaxP, MinT, MaxT };

// The moist-air water fluid gets its own sentence and no submodel line. Any other fluid is named
// by number, and a submodel line follows only when the node carries a non-empty name.
void PrintRangeMessage(const ThhNode &node, Limit limit) {
  static const char *const kWhat[] = {"Minimum pressure", "Maximum pressure", "Minimum temperature",
                                      "Maximum temperature"};
  const char *what = kWhat[static_cast<int>(limit)];
  if (node.fi == kMoistAirWater) {
    qorfprintf(stderr, "\n%s has been reached for liquid water in environmental moist air\n", what);
    return;
  }
  qorfprintf(stderr, "\n%s has been reached using thermal-hydraulic fluid %d\n", what, node.fi);
  if (node.name[0] != '\0')
    qorfprintf(stderr, "Warning in submodel %s instance %d\n", node.name, node.instance);
}

// Passes 1 to disloc_ and hands back its result, which the range checks then return as their own.
int ReportCrossing() {
  const int crossed = 1;
  return disloc_(&crossed);
}

// The shared limiter of thdlimitp_ and thdlimitt_ over [lo, hi].
int LimitToRange(double *x, int n, double lo, double hi, const char *quantity, const char *owner,
                 const int *instance, int *state) {
  // state[0] holds the side already announced: -1 below, 1 above, 0 none. Both bounds are
  // inclusive, but a side stops counting once it is announced. For example, with lo = 10 and x =
  // 5, below holds while state[0] is 0 or 1 and drops once state[0] is -1.
  const bool below = lo >= *x && state[0] >= 0;
  const bool above = *x >= hi && state[0] <= 0;
  // Only a free evaluation prints and records the side. Other evaluations still report the
  // crossing below, so the message waits for the next free one.
  if (getofg_() == QOR_DISCON_FREE && (below || above)) {
    qorfprintf(stderr, "\nWarning: %s %s has been reached", below ? "Minimum" : "Maximum",
               quantity);
    qorfprintf(stderr, "\nfor submodel %s instance %d", owner != nullptr ? owner : "",
               instance != nullptr ? *instance : 0);
    qorfprintf(stderr, "\nusing ThermoFluid %d\n", n);
    state[0] = below ? -1 : 1;
  }
  if (below || above) (void)ReportCrossing();
  *x = dlimit_(x, &lo, &hi, &state[1]);
  // The caller gets the side last announced, -1, 0 or 1, not the crossing status.
  return state[0];
}

// A p,T callback fluid of format 2 has neither gas release nor vaporisation.
bool CallbackFluidWithoutFractions(const ThFluidProp &f) {
  // An exact test on 2.0. thhpusercav_ writes 20, so supplying user cavitation data ends this
  // case.
  return f.rhoCallback != nullptr && f.format == 2.0;
}

// Pressure derivative of a string-object law of temperature (barA per degC),
// in Pa/K.
double LawSlope(int id, double T) {
  int lawId = id;
  int direction = 1;
  double input = T;
  double slope = 0.0;
  (void)strevald_(&lawId, &direction, &input, &slope);
  // A step of one degC equals one K, so only barA becomes Pa. For example, 0.02 barA/degC gives
  // 2000 Pa/K.
  return 100000.0 * slope;
}

}  // namespace

extern "C" {

int thcheckptnode_(ThhNode *node) {
  const THH_Fluid &registry = Registry();
  // While a reference evaluation holds checksOff, that flag is returned and nothing is clamped or
  // checked.
  if (registry.checksOff != 0) return registry.checksOff;
  if (*node->T < kAbsoluteZeroC) *node->T = kAbsoluteZeroC;
  ThFluidProp &f = *node->fluid;
  const double p = *node->p;
  const double T = *node->T;
  // Comparisons with NaN are false, so an undefined state raises nothing.
  const bool minP = p <= f.pmin && f.pminWarnGiven == 0;
  const bool maxP = p >= f.pmax && f.pmaxWarnGiven == 0;
  const bool minT = T <= f.Tmin && f.TminWarnGiven == 0;
  const bool maxT = T >= f.Tmax && f.TmaxWarnGiven == 0;
  // Pressure and temperature each announce at most one side per call, and the minimum is tested
  // first.
  if (getofg_() == QOR_DISCON_FREE) {
    if (minP) {
      PrintRangeMessage(*node, Limit::MinP);
      f.pminWarnGiven = 1;
    } else if (maxP) {
      PrintRangeMessage(*node, Limit::MaxP);
      f.pmaxWarnGiven = 1;
    }
    if (minT) {
      PrintRangeMessage(*node, Limit::MinT);
      f.TminWarnGiven = 1;
    } else if (maxT) {
      PrintRangeMessage(*node, Limit::MaxT);
      f.TmaxWarnGiven = 1;
    }
  }
  // A limit keeps reporting crossings, in any evaluation, until its warn flag is set. After that
  // it is silent for the rest of the run for this fluid.
  return minP || maxP || minT || maxT ? ReportCrossing() : 0;
}

int thcheckpt_(double *p, double *T, int *n) {
  ThhNode node;
  tfnodepti_(&node, p, T, n);
  return thcheckptnode_(&node);
}

int thdlimitp_(double *p, int *n, const char *owner, int *instance, int *state) {
  const ThFluidProp &f = FluidOrExit(*n);
  return LimitToRange(p, *n, f.pmin, f.pmax, "pressure", owner, instance, state);
}

int thdlimitt_(double *T, int *n, const char *owner, int *instance, int *state) {
  const ThFluidProp &f = FluidOrExit(*n);
  return LimitToRange(T, *n, f.Tmin, f.Tmax, "temperature", owner, instance, state);
}

double tftheta_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (CallbackFluidWithoutFractions(f)) {
    // Also writes 0 into the shared fluid record, so anything reading pvaph afterwards sees 0.
    f.pvaph = 0.0;
    return 0.0;
  }
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_THETA]) return hook(node);
  // The cached value is consulted only after the hook, and only here. The derivatives always
  // recompute.
  if (node->thetaValid == 1) return node->thetaCached;
  const double p = *node->p;
  // psat is tested before pvaph. If pvaph equals psat, every p meets one of the two tests, so the
  // division below never sees a zero span.
  if (p >= f.psat) return 0.0;
  if (p <= f.pvaph) return 1.0;
  // Goes from 1 at pvaph to 0 at psat. For example, pvaph = 2000 Pa and psat = 102000 Pa with p =
  // 52000 Pa gives SmoothStep(0.5).
  return SmoothStep((p - f.pvaph) / (f.psat - f.pvaph));
}

double tfdthetadp_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (CallbackFluidWithoutFractions(f)) {
    f.pvaph = 0.0;
    return 0.0;
  }
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_DTHETADP]) return hook(node);
  const double p = *node->p;
  if (p >= f.psat || p <= f.pvaph) return 0.0;
  const double span = f.psat - f.pvaph;
  return SmoothStepSlope((p - f.pvaph) / span) / span;
}

double tfdthetadt_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (CallbackFluidWithoutFractions(f)) {
    f.pvaph = 0.0;
    return 0.0;
  }
  // Only model 3 makes pvaph depend on temperature, so every other model gives 0.
  if (f.cavModel != 3) return 0.0;
  const double p = *node->p;
  if (p >= f.psat || p <= f.pvaph) return 0.0;
  // Through the temperature dependence of pvaph only.
  const double span = f.psat - f.pvaph;
  // With s = (p - pvaph)/span, ds/dpvaph = (p - psat)/span². This is then multiplied by dpvaph/dT.
  return SmoothStepSlope((p - f.pvaph) / span) * tfdpvaphdt(node) * (p - f.psat) / (span * span);
}

double tfphivap_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (CallbackFluidWithoutFractions(f)) {
    f.pvaph = 0.0;
    f.pvapl = 0.0;
    return 0.0;
  }
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_PHI]) return hook(node);
  const double p = *node->p;
  // Falls from 1 at pvapl to 0 at pvaph, mirroring tftheta_ one band lower.
  if (p >= f.pvaph) return 0.0;
  if (p <= f.pvapl) return 1.0;
  return SmoothStep((p - f.pvapl) / (f.pvaph - f.pvapl));
}

double tfdphivapdp_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (CallbackFluidWithoutFractions(f)) {
    f.pvaph = 0.0;
    f.pvapl = 0.0;
    return 0.0;
  }
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_DPHIDP]) return hook(node);
  const double p = *node->p;
  if (p >= f.pvaph || p <= f.pvapl) return 0.0;
  const double span = f.pvaph - f.pvapl;
  return SmoothStepSlope((p - f.pvapl) / span) / span;
}

double tfdphivapdt_(ThhNode *node, double *dpvaphdT) {
  ThFluidProp &f = *node->fluid;
  if (CallbackFluidWithoutFractions(f)) {
    f.pvaph = 0.0;
    f.pvapl = 0.0;
    return 0.0;
  }
  const double p = *node->p;
  // At or above pvaph phi is flat, and the reported pvaph slope is 0 as well.
  if (f.cavModel != 3 || p >= f.pvaph) {
    *dpvaphdT = 0.0;
    return 0.0;
  }
  const double e = tfdpvaphdt(node);
  *dpvaphdT = e;
  // Below pvapl phi is 1 and flat, but the pvaph slope found above is still handed out.
  if (p <= f.pvapl) return 0.0;
  const double dpvapldT = LawSlope(f.pvaplLawId, *node->T);
  const double span = f.pvaph - f.pvapl;
  const double s = (p - f.pvapl) / span;
  // Differentiating s = (p - pl)/(ph - pl) in T gives -((ph - p)·pl' + (p - pl)·ph')/span², which
  // is then scaled by the step's slope.
  return SmoothStepSlope(s) * (-((f.pvaph - p) * dpvapldT + (p - f.pvapl) * e) / (span * span));
}

double tfdpvaphdt(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // The law's slope applies only below psat. At or above psat, pvaph counts as fixed.
  if (f.cavModel == 3 && *node->p < f.psat) return LawSlope(f.pvaphLawId, *node->T);
  return 0.0;
}

}  // extern "C"
