// Evaluation of the thermal solids: the validity-range check, density,
// specific heat and conductivity by property model with their positivity
// limits, the per-solid totals of mass and energy, and the material file
// reader.
#include <algorithm>
#include <cstdlib>

#include "runtime/qorutils.h"
#include "tables/spline_services.h"
#include "tables/string_objects.h"
#include "th/thsolid.h"

namespace {

// The law, spline or string object of one property of a solid.
struct Law {
  double p0;
  double a1;
  double a2;
  int id;
};

// Each accessor packs one property's fields into a Law, so Evaluate serves density, specific heat
// and conductivity alike.
Law Density(const ThSolidProp *s) { return {s->rho0, s->rhoA1, s->rhoA2, s->rhoId}; }
Law SpecificHeat(const ThSolidProp *s) { return {s->cp0, s->cpA1, s->cpA2, s->cpId}; }
Law Conductivity(const ThSolidProp *s) {
  return {s->lambda0, s->lambdaA1, s->lambdaA2, s->lambdaId};
}

// The model type decides which Law fields are used: quadratic uses p0, a1 and a2 about T0 (p0 =
// 1000, a1 = 0.001, a2 = 0, dT = 100 gives 1000 * 1.1 = 1100), splines and strings use only id,
// and any other type returns p0 as a constant. Every branch except splines runs the range check
// first.
double Evaluate(ThSolidProp *solid, const Law &law, const double *T, const int *index) {
  switch (solid->modelType) {
    case TH_SOLID_QUADRATIC: {
      thsolidcheckt_ptr(solid, T, index);
      const double dT = *T - solid->T0;
      return law.p0 * ((1.0 + law.a1 * dT) + (law.a2 * dT) * dT);
    }
    case TH_SOLID_SPLINES:
      // Tables carry their own range: no warnings.
      return solid->splineKind == 0 ? getlspl_(&law.id, T, &solid->intervalReport)
                                    : getspl_(&law.id, T);
    case TH_SOLID_STRINGS: {
      thsolidcheckt_ptr(solid, T, index);
      int id = law.id;
      double input = *T;
      double value = 0.0;
      streval_(&id, &input, &value);
      return value;
    }
    default:
      thsolidcheckt_ptr(solid, T, index);
      return law.p0;
  }
}

// A property that must stay above zero: the branch is chosen in free
// evaluations only, so a crossing found while branches are held is located
// first and the run ends at the next free evaluation.
void RequirePositive(double value, int *state, const int *index, const char *what) {
  const double zero = 0.0;
  (void)llimit_(&value, &zero, state);
  // The limit's own return is discarded, so the caller always gets the unlimited value; only a
  // state of -1 ends the run.
  if (*state == -1) {
    qorfprintf(stderr, "\nError in Solid %d\n", *index);
    qorfprintf(stderr, "%s", what);
    QorExit(1);
  }
}

}  // namespace

extern "C" {

void thsolidcheckt_ptr(ThSolidProp *solid, const double *T, const int *index) {
  const int flag = getofg_();
  // Bounds are inclusive, and each bound counts only until it has been notified once for this
  // solid.
  const bool below = *T <= solid->tMin && solid->tMinNotified == 0;
  const bool above = *T >= solid->tMax && solid->tMaxNotified == 0;
  // Warnings are printed only in free evaluations; if both bounds are crossed, only the minimum is
  // reported.
  if (below && flag == QOR_DISCON_FREE) {
    qorfprintf(stderr, "\nWarning: Minimum temperature has been reached (tMin = %f) using solid %d",
               solid->tMin, *index);
    solid->tMinNotified = 1;
  } else if (above && flag == QOR_DISCON_FREE) {
    qorfprintf(stderr, "\nWarning: Maximum temperature has been reached (tMax = %f) using solid %d",
               solid->tMax, *index);
    solid->tMaxNotified = 1;
  }
  // disloc_ gets the condition on every call, so a crossing is still located while branches are
  // held. Once a bound has been notified, its crossing no longer sets the condition.
  const int condition = below || above ? 1 : 0;
  disloc_(&condition);
}

void thsolidcheckt_(const double *T, int *index) {
  ThSolidProp *solid = GetAndCheckTHSolid(index);
  thsolidcheckt_ptr(solid, T, index);
}

double srhoti_(const double *T, int *index) {
  ThSolidProp *solid = GetAndCheckTHSolid(index);
  const double rho = Evaluate(solid, Density(solid), T, index);
  // Density is checked for every model type, unlike specific heat, which is checked only for the
  // quadratic law.
  RequirePositive(rho, &solid->rhoLimitState, index, "\ndensity should be greater than zero");
  return rho;
}

double scpti_ptr(ThSolidProp *solid, const double *T, const int *index) {
  const double cp = Evaluate(solid, SpecificHeat(solid), T, index);
  if (solid->modelType == TH_SOLID_QUADRATIC)
    RequirePositive(cp, &solid->cpLimitState, index,
                    "\nspecific heat should be greater than zero\n");
  return cp;
}

double scpti_(const double *T, int *index) {
  ThSolidProp *solid = GetAndCheckTHSolid(index);
  return scpti_ptr(solid, T, index);
}

double slamti_ptr(ThSolidProp *solid, const double *T, const int *index) {
  return Evaluate(solid, Conductivity(solid), T, index);
}

double slamti_(const double *T, int *index) {
  ThSolidProp *solid = GetAndCheckTHSolid(index);
  return slamti_ptr(solid, T, index);
}

// The thermal diffusivity is lambda / (rho cp); for example, 50 / (7800 * 500) gives about
// 1.28e-5. Each property call looks up the solid again and applies its own checks.
double salpha2ti_(const double *T, int *index) {
  const double lambda = slamti_(T, index);
  const double rho = srhoti_(T, index);
  const double cp = scpti_(T, index);
  return lambda / (rho * cp);
}

void add_solidmass_(const double *mass, int *index) {
  GetAndCheckTHSolid(index)->mass += *mass;
}

double get_solidmass_(int *index) { return GetAndCheckTHSolid(index)->mass; }

// Only the address is kept, and get_solidenergy_ reads it at each call, so the variable must stay
// valid for as long as it is summed. Registering the same address twice counts it twice.
void add_solidenergy_(double *variable, int *index) {
  ThSolidProp *solid = GetAndCheckTHSolid(index);
  const int n = solid->nEnergyVars + 1;
  auto *grown = static_cast<double **>(
      std::realloc(solid->energyVars, sizeof(double *) * static_cast<size_t>(n)));
  if (grown == nullptr) MemoryError("add_solidenergy_");
  solid->energyVars = grown;
  solid->energyVars[n - 1] = variable;
  solid->nEnergyVars = n;
}

double get_solidenergy_(int *index) {
  const ThSolidProp *solid = GetAndCheckTHSolid(index);
  if (solid->nEnergyVars < 1) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < solid->nEnergyVars; ++i) sum += *solid->energyVars[i];
  return sum;
}

// The function returns 1 only when at least n values were read. Extra values are dropped, and with
// fewer values (count 3, n 5) the three are still copied before 0 is returned. A negative count
// returns 0 with nothing copied.
int rtabprops_(const char *name, double *values, const int *n) {
  if (name == nullptr) name = "";
  int count = -1;
  double *read = nullptr;
  rtable0d_(name, &count, &read);
  if (count < 0) return 0;
  std::copy_n(read, std::max(0, std::min(count, *n)), values);
  std::free(read);
  if (count < *n) {
    qorfprintf(stderr, "Only %d data read from file '%s'\n", count, name);
    return 0;
  }
  return 1;
}

}  // extern "C"
