// A gas that carries a liquid: its properties are the mass-weighted mix of
// the gas value and the value of a liquid of the thermal-hydraulic library,
// with weights, fluid and reference offsets from the two side tables of an
// outside two-component model.
#include "runtime/qorutils.h"
#include "th/gas.h"
#include "th/gases/gas_internal.h"
#include "thh/thhprops.h"

namespace qor::gas {
namespace {

// The liquid library takes degC.
constexpr double kCelsiusZero = 273.15;

struct LiquidShare {
  int fluid;
  double wgas;
  double wliq;
  int component;
  const GasMixtEntry *mixture;
};

// The liquid part of gas `gas`, or false when it carries none for this
// property. The side tables are read only when the flags ask for them.
bool FindLiquidShare(MixedProperty property, const GasStruct &g, int gas, LiquidShare &share) {
  const bool conductivity = property == MixedProperty::Conductivity;
  if (!conductivity && g.liqflag != 1) return false;
  const PN_Gas_Props *table = CurrentTable();
  if (table->mixttable == nullptr || table->cnumtable == nullptr) {
    // A liquid without its tables would be read through null pointers.
    qorfprintf(stderr, "\nError in pneumatic data of gas %d.\n", gas);
    qorfprintf(stderr, "\nThe gas carries a liquid but its mixture tables are not attached.\n");
    EndRun(1);
  }
  const GasMixtEntry &mixture = table->mixttable[gas - 1];
  if (conductivity && mixture.hasliq != 1) return false;
  const GasCnumEntry &entry = table->cnumtable[g.cnumidx];
  const int k = mixture.comp;
  if (entry.liqcomp[k] != 1) return false;
  share = {mixture.thhfluid[k], entry.wgas, entry.wliq[k], k, &mixture};
  return true;
}

}  // namespace

double LiquidValue(MixedProperty property, double *p, double *T, int *f) {
  switch (property) {
    case MixedProperty::Density: return tfvspti_(p, T, f);
    case MixedProperty::Cp: return tfcppti_(p, T, f);
    case MixedProperty::Enthalpy: return tfhpti_(p, T, f);
    case MixedProperty::Entropy: return tfspti_(p, T, f);
    case MixedProperty::Viscosity: return tfmupti_(p, T, f);
    case MixedProperty::Conductivity: return tflampti_(p, T, f);
  }
  return 0.0;
}

double MixWithLiquid(MixedProperty property, const GasStruct &g, int gas, const double *p,
                     const double *T, double gasValue) {
  LiquidShare s{};
  if (!FindLiquidShare(property, g, gas, s)) return gasValue;
  double pl = *p;
  double tl = *T - kCelsiusZero;
  int f = s.fluid;
  const int k = s.component;
  const double liquid = LiquidValue(property, &pl, &tl, &f);
  switch (property) {
    case MixedProperty::Density:
      return 1.0 / (s.wgas / gasValue + s.wliq * liquid);
    case MixedProperty::Enthalpy:
      return s.wgas * gasValue + s.wliq * (liquid - s.mixture->hliqref[k]);
    case MixedProperty::Entropy:
      return s.wgas * gasValue + s.wliq * (liquid - s.mixture->sliqref[k]);
    default:
      return s.wgas * gasValue + s.wliq * liquid;
  }
}

bool CarriesLiquid(const GasStruct &g, int gas) {
  LiquidShare s{};
  return FindLiquidShare(MixedProperty::Density, g, gas, s);
}

// The liquid's share of a derivative: its specific volume times its
// expansion coefficient, over its bulk modulus, or times (1 - T alpha) with
// T in K for the enthalpy.
double MixDerivativeWithLiquid(MixedDerivative derivative, const GasStruct &g, int gas,
                               const double *p, const double *T, double gasValue) {
  LiquidShare s{};
  if (!FindLiquidShare(MixedProperty::Density, g, gas, s)) return gasValue;
  double pl = *p;
  double tl = *T - kCelsiusZero;
  int f = s.fluid;
  const double vl = LiquidValue(MixedProperty::Density, &pl, &tl, &f);
  switch (derivative) {
    case MixedDerivative::DvDt:
      return s.wgas * gasValue +
             s.wliq * vl * tfalphapti_(&pl, &tl, &f);
    case MixedDerivative::DvDp:
      return s.wgas * gasValue -
             s.wliq * vl / tfbmpti_(&pl, &tl, &f);
    default: {
      const double alpha = tfalphapti_(&pl, &tl, &f);
      return s.wgas * gasValue + s.wliq * (1.0 - *T * alpha) * vl;
    }
  }
}

}  // namespace qor::gas
