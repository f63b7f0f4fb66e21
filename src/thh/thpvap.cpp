// Vapour pressures of a cavitating liquid: the laws of temperature of
// cavitation model 3 (pvaph, pvapl in barA from T in degC) with their
// consistency checks, the gas saturation pressure, the cavitation data of a
// fluid defined by user callbacks, and the quantities a user's property
// callback needs for the mixture laws.
#include <cmath>

#include "runtime/qorutils.h"
#include "tables/string_objects.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

constexpr double kPaPerBar = 100000.0;

ThFluidProp &CheckedFluid(int *fluid) {
  thcheckfluid_(fluid);
  return FluidOrExit(*fluid);
}

// A law in T (degC) giving barA: an expression, or a 1-D table read as a
// cubic spline that continues linearly beyond its ends.
int BuildLaw(const char *text) {
  int dim = 1;
  int nvars = 1;
  int interp = 3;
  int endKinds[2] = {1, 1};
  int outOfRange[2] = {1, 1};
  double endSlopes[2] = {0.0, 0.0};
  int disc = 0;
  char variable[] = "T";
  char *names[] = {variable};
  char valueUnit[] = "barA";
  char variableUnit[] = "degC";
  char *units[] = {valueUnit, variableUnit};
  return strinitu_(text, &dim, names, &nvars, &interp, endKinds, outOfRange, endSlopes, &disc,
                   units);
}

// The law's value at T, in barA. A law that cannot be evaluated (never
// installed) ends the run rather than give a pressure.
double EvaluateLaw(int id, double T, const char *which, int fluid) {
  int law = id;
  double input = T;
  double value = 0.0;
  if (id < 0 || streval_(&law, &input, &value) != 1) {
    qorfprintf(stderr, "\nNo %s law is installed for thermal hydraulic fluid %d.\n", which, fluid);
    qorfprintf(stderr, "Terminating the program.\n");
    QorExit(1);
  }
  return value;
}

// Samples of a law over the fluid's temperature range; the middle of the
// range, where the derived splines reset the pressures, is one of them.
constexpr int kLawSamples = 100;

// Sample i of 0 .. kLawSamples. The last is Tmax itself: the even spacing can
// fall an ulp short of it, where a law that fails only at Tmax still passes.
double SampleTemperature(double Tmin, double Tmax, int i) {
  if (i == kLawSamples) return Tmax;
  return Tmin + (Tmax - Tmin) * i / kLawSamples;
}

// Whether a law gives a vapour pressure the liquid can use, a positive number,
// at the reference temperature and over the fluid's temperature range. A cubic
// table spline can swing below zero between positive points, and the spline
// builders' pressure grids (ratios of these pressures) then meet NaNs, so
// such a law is refused here, naming the law and the first temperature where
// it fails.
bool LawServesTheFluid(int id, const char *which, const char *text, const ThFluidProp &f,
                       int fluid) {
  const double Tmin = f.Tmin;
  const double Tmax = f.Tmax;
  for (int i = -1; i <= kLawSamples; ++i) {
    const double T = i < 0 ? kTrefC : SampleTemperature(Tmin, Tmax, i);
    const double value = EvaluateLaw(id, T, which, fluid);
    if (std::isfinite(value) && value > 0.0) continue;
    qorfprintf(stderr,
               "Error in vapor pressure definition for fluid with thermal hydraulic index %d\n",
               fluid);
    qorfprintf(stderr,
               "The %s law \"%s\" gives %f barA at T = %f degC; a vapor pressure must be "
               "positive at %f degC and from %f to %f degC, the fluid's temperature range.\n",
               which, text, value, T, kTrefC, Tmin, Tmax);
    return false;
  }
  return true;
}

double VapourDensity(const ThFluidProp &f) {
  return f.pvaph * f.vapourMolarMass * 0.001 / (kRgaz * kTrefK);
}

// Sets the registry's flags for a reference evaluation and clears them
// however it ends.
class ReferenceEvaluation {
 public:
  ReferenceEvaluation() : registry_(Registry()) {
    registry_.checksOff = 1;
    registry_.registering = 1;
  }
  ~ReferenceEvaluation() {
    registry_.checksOff = 0;
    registry_.registering = 0;
  }
  ReferenceEvaluation(const ReferenceEvaluation &) = delete;
  ReferenceEvaluation &operator=(const ReferenceEvaluation &) = delete;

 private:
  THH_Fluid &registry_;
};

}  // namespace

extern "C" {

int thh_set_pvap_laws_(const char *pvaphLaw, const char *pvaplLaw, int *fluid) {
  ThFluidProp *f = &CheckedFluid(fluid);
  if (SetCStr(&f->pvaphLawText, pvaphLaw) != 0 || SetCStr(&f->pvaplLawText, pvaplLaw) != 0)
    MemoryError("thh_set_pvap_laws_");
  // Building a law may read files, never registers a fluid; fetch the record
  // again all the same.
  const int highId = BuildLaw(f->pvaphLawText);
  const int lowId = BuildLaw(f->pvaplLawText);
  f = &FluidOrExit(*fluid);
  f->pvaphLawId = highId;
  f->pvaplLawId = lowId;
  int result = 0;
  if (highId == -1) {
    qorfprintf(stderr, "Error while loading pvaph2T string\n");
    result = 2;
  }
  if (lowId == -1) {
    qorfprintf(stderr, "Error while loading pvapl2T string\n");
    result = 2;
  }
  if (result != 0) return result;
  if (!LawServesTheFluid(highId, "pvaph2T", f->pvaphLawText, *f, *fluid) ||
      !LawServesTheFluid(lowId, "pvapl2T", f->pvaplLawText, *f, *fluid))
    return 2;
  double T = kTrefC;
  (void)thh_reset_pvap_(&T, fluid);
  f->vapourDensity = VapourDensity(*f);
  return 0;
}

int thh_reset_pvap_(double *T, int *fluid) {
  if (Registry().registering) return 0;
  ThFluidProp &f = CheckedFluid(fluid);
  const double high = EvaluateLaw(f.pvaphLawId, *T, "pvaph2T", *fluid);
  const double low = EvaluateLaw(f.pvaplLawId, *T, "pvapl2T", *fluid);
  // Equal values, and values that are not numbers, are refused too.
  if (!(low < high)) {
    qorfprintf(stderr,
               "Error in vapor pressure definition for fluid with thermal hydraulic index %d\n",
               *fluid);
    qorfprintf(stderr,
               "Expressions or databases given for pvapl and pvaph should guarantee pvapl <= "
               "pvaph for every temperature reachable in the system\n");
    qorfprintf(stderr, "Though, for T = %f degC, pvapl (%f barA) is greater than pvaph (%f barA).\n",
               *T, low, high);
    qorfprintf(stderr, "Terminating the program.\n");
    QorExit(1);
  }
  if (high * kPaPerBar > f.psat) {
    qorfprintf(stderr,
               "Error in vapor/saturation pressure definition for fluid with thermal hydraulic "
               "index %d\n",
               *fluid);
    qorfprintf(stderr,
               "Expression or database given for pvaph should guarantee pvaph <= psat for every "
               "temperature reachable in the system\n");
    qorfprintf(stderr, "Though, for T = %f degC, pvaph (%f barA) is greater than psat (%f barA).\n",
               *T, high, f.psat / kPaPerBar);
    qorfprintf(stderr, "Terminating the program.\n");
    QorExit(1);
  }
  f.pvaph = high * kPaPerBar;
  f.pvapl = low * kPaPerBar;
  return 0;
}

void thh_reset_psat_(double *psat, int *fluid) { CheckedFluid(fluid).psat = *psat; }

void cavitationparam_(ThhNode *node, double *rhoLiquid, double *theta, double *dthetadp,
                      double *phi, double *dphidp, double *rhoL0, double *rhoV0, double *vL,
                      double *vG, double *vV, double *rhoRef) {
  if (*node->p <= 0.0) {
    *node->p = 0.0;
    stepdn_();
  }
  const double p = *node->p;
  const double T = *node->T;
  ThFluidProp *f = node->fluid;
  if (f->rhoCallback != nullptr && f->format == 2.0) {
    // A callback fluid whose cavitation data were never completed.
    for (double *out : {theta, dthetadp, phi, dphidp, rhoL0, rhoV0, vL, vG, vV, rhoRef}) *out = 0.0;
    return;
  }
  if (f->cavModel == 3) (void)thh_reset_pvap_(node->T, &node->fi);
  *theta = tftheta_(node);
  *dthetadp = tfdthetadp_(node);
  *phi = tfphivap_(node);
  *dphidp = tfdphivapdp_(node);
  *rhoL0 = f->rhoRef;
  *rhoV0 = f->vapourDensity;
  const double u = f->gasContent;  // whatever the gas option
  const double expansion = (T + 273.15) / kTrefK;
  *vL = *rhoL0 * (1.0 - u) / *rhoLiquid;
  *vG = u * expansion * std::pow(kPref / p, f->invPolytropicIndex);
  *vV = (*rhoL0 * (1.0 - u) / *rhoV0) * expansion * std::pow(f->pvaph / p, f->invPolytropicIndex);
  *rhoRef = *rhoL0 * (1.0 - u) + f->gasDensity * u;
}

void thhpusercav_(int fluid, int model, double Tamb, double pvaph, double pvapl,
                  double vapourMolarMass, double gasViscosity, double vapourViscosity,
                  double gasPercent, double polytropicIndex, double gasDensity) {
  int n = fluid;
  ThFluidProp *f = &CheckedFluid(&n);
  f->cavModel = model;
  f->ambientTemperature = Tamb;
  f->pvaph = pvaph;
  f->pvapl = pvapl;
  f->vapourMolarMass = vapourMolarMass;
  f->gasViscosity = gasViscosity;
  f->vapourViscosity = vapourViscosity;
  f->gasContent = gasPercent / 100.0;
  f->polytropicIndex = polytropicIndex;
  f->invPolytropicIndex = 1.0 / polytropicIndex;
  f->gasDensity = gasDensity;
  f->format = 20.0;  // lifts the forced zero fractions of a callback fluid
  f->vapourDensity = VapourDensity(*f);
  f->rhoRefPending = 1;
  f->rhoRef = 0.0;
  double rho = 0.0;
  {
    ReferenceEvaluation reference;
    double p = kPref;
    double T = kTrefC;
    rho = tfrhopti_(&p, &T, &n);
  }
  f = &FluidOrExit(n);
  // The diesel law takes its reference density from its first evaluation;
  // every other model takes the density just evaluated.
  if (model != 1) f->rhoRef = rho;
  const double u = f->gasContent;
  f->xgDefault = u * f->gasDensity / ((1.0 - u) * f->rhoRef + u * f->gasDensity);
}

}  // extern "C"
