// Properties of a gas of the table at a pressure (Pa) and temperature (K).
// Each answers from the first source that applies: the user-defined hooks, the
// two-phase library for a gas defined on one of its fluids, else the gas's
// own laws (plus the residual part of a cubic equation of state), mixed last
// with a carried liquid.
#include <cmath>

#include "runtime/qorutils.h"
#include "th/gas.h"
#include "th/gases/gas_internal.h"
#include "th/gases/gas_polynomial.h"

using namespace qor::gas;

namespace {

// The smallest specific heat or conductivity the library hands out: a value
// at or below it asks for a smaller step and the run goes on with it.
constexpr double kLowerBound = 1e-10;

double Bounded(double value, int gas, const char *what) {
  if (value > kLowerBound) return value;
  stepdn_();
  qorfprintf(stderr, "\nError in pneumatic data of gas %d.\n", gas);
  qorfprintf(stderr, "\n%s should be greater than zero.\n", what);
  return kLowerBound;
}

// Where the specific heat, the enthalpy and the entropy come from.
struct Caloric {
  double (*hook)(const double *, const double *, const int *);
  TwoPhaseProperty twoPhase;
  double (*perUnitR)(const GasStruct &, double);  // the polynomial
  double (*residual)(const double *, const double *, const double *, int *);
  MixedProperty mixed;
};

const Caloric kSpecificHeat{tpuserdcp_, TwoPhaseProperty::Cp, CpOverR, Cpres_, MixedProperty::Cp};
const Caloric kEnthalpy{tpuserdh_, TwoPhaseProperty::Enthalpy, HOverR, hres_,
                        MixedProperty::Enthalpy};
const Caloric kEntropy{tpuserds_, TwoPhaseProperty::Entropy, SOverR, sres_,
                       MixedProperty::Entropy};

// The hooks, the two-phase library, or the polynomial plus the residual part
// of a cubic equation of state, mixed last with a carried liquid.
double CaloricProperty(const Caloric &c, const double *p, const double *T, int *gas) {
  GasStruct &g = CheckedGas(gas);
  if (g.userdef == 1) return c.hook(p, T, gas);
  if (g.eos == GAS_EOS_TWO_PHASE_FLUID) return TwoPhaseGasProperty(c.twoPhase, p, T, g);
  double value = *g.r * c.perUnitR(g, *T);
  if (g.eos != GAS_EOS_PERFECT) {
    const double v = GasOnlyVolume(p, T, gas, g);
    value += c.residual(&v, p, T, gas);
  }
  return MixWithLiquid(c.mixed, g, *gas, p, T, value);
}

}  // namespace

// The residual parts of a cubic equation of state and the derivatives of a
// gas are those of the gas alone.
double qor::gas::GasOnlyVolume(const double *p, const double *T, int *gas, GasStruct &g) {
  const int carried = g.liqflag;
  if (carried == 1) g.liqflag = 0;
  const double v = 1.0 / sagohr_(p, T, gas);
  if (carried == 1) g.liqflag = 1;
  return v;
}

extern "C" double sagr_(int *gas) {
  const GasStruct &g = CheckedGas(gas);
  if (g.userdef == 1) return tpuserdr_(gas);
  return *g.r;
}

extern "C" double sagohr_(const double *p, const double *T, int *gas) {
  GasStruct &g = CheckedGas(gas);
  if (g.userdef == 1) return tpuserdrho_(p, T, gas);
  if (g.eos == GAS_EOS_TWO_PHASE_FLUID)
    return TwoPhaseGasProperty(TwoPhaseProperty::Density, p, T, g);
  double rho;
  if (g.eos == GAS_EOS_PERFECT) {
    rho = *p / (*g.r * *T);
  } else {
    v_pti_(&g.vlast, p, T, gas);
    rho = 1.0 / g.vlast;
  }
  return MixWithLiquid(MixedProperty::Density, g, *gas, p, T, rho);
}

// The lower bound guards the gas's own laws; the hooks' and the two-phase
// library's values are handed on as they come.
extern "C" double sagpc_(const double *p, const double *T, int *gas) {
  const double cp = CaloricProperty(kSpecificHeat, p, T, gas);
  const GasStruct &g = CreatedGas(gas);
  if (g.userdef == 1 || g.eos == GAS_EOS_TWO_PHASE_FLUID) return cp;
  return Bounded(cp, *gas, "Specific heat at constant pressure");
}

extern "C" double sagh_(const double *p, const double *T, int *gas) {
  return CaloricProperty(kEnthalpy, p, T, gas);
}

// The perfect-gas entropy depends on T alone: the reference pressure enters
// only through the residual part of a cubic equation of state.
extern "C" double sags_(const double *p, const double *T, int *gas) {
  return CaloricProperty(kEntropy, p, T, gas);
}

// Viscosity law of T - tref, not held at the validity bounds.
extern "C" double sagum_(const double *p, const double *T, int *gas) {
  GasStruct &g = CheckedGas(gas);
  if (g.userdef == 1) return tpuserdmu_(p, T, gas);
  if (g.eos == GAS_EOS_TWO_PHASE_FLUID)
    return TwoPhaseGasProperty(TwoPhaseProperty::Viscosity, p, T, g);
  const double dT = *T - g.tref;
  const double mu = *g.mu0 * std::pow(10.0, *g.mua + dT * (*g.mub + *g.muc * dT));
  if (g.cnumflag != 1) return mu;
  return MixWithLiquid(MixedProperty::Viscosity, g, *gas, p, T, mu);
}

// Conductivity law with T held within the validity domain.
extern "C" double sagmal_(const double *p, const double *T, int *gas) {
  GasStruct &g = CheckedGas(gas);
  if (g.userdef == 1) return tpuserdlam_(p, T, gas);
  if (g.eos == GAS_EOS_TWO_PHASE_FLUID)
    return TwoPhaseGasProperty(TwoPhaseProperty::Conductivity, p, T, g);
  const double tc = *T > g.valtmax ? g.valtmax : *T < g.valtmin ? g.valtmin : *T;
  const double dT = tc - g.tref;
  double lam = *g.lam0 * (*g.lama + dT * (*g.lamb + *g.lamc * dT));
  if (g.cnumflag == 1) lam = MixWithLiquid(MixedProperty::Conductivity, g, *gas, p, T, lam);
  return Bounded(lam, *gas, "Thermal conductivity");
}

extern "C" void sagptck_(const double * /*p*/, const double *T, const int *gas) {
  int index = *gas;
  const GasStruct &g = CreatedGas(&index);
  PN_Gas_Props *table = CurrentTable();
  const bool minimumDue = *T < g.valtmin && table->nwarntmin <= 3;
  const bool maximumDue = *T > g.valtmax && table->nwarntmax <= 3;
  if (*T <= 0.0 && !firstc_()) {
    stepdn_();
    return;
  }
  if (minimumDue) {
    qorfprintf(stderr, "\nWarning: minimum temperature of validity domain has been reached");
    qorfprintf(stderr, "\nusing pneumatic gas %d.\n", index);
    ++table->nwarntmin;
  } else if (maximumDue) {
    qorfprintf(stderr, "\nWarning: maximum temperature of validity domain has been reached");
    qorfprintf(stderr, "\nusing pneumatic gas %d.\n", index);
    ++table->nwarntmax;
  }
}

extern "C" void sagsetuserd_(int gas) {
  GasStruct &g = sagcgp_(gas)[gas - 1];
  g.userdef = 1;
}

extern "C" void sagseteosuserd_(int gas) {
  CreatedGas(&gas).eos = GAS_EOS_USER_DEFINED;
}
