// The ways a gas is defined: constant properties, temperature laws, a cubic
// equation of state with a two-range heat-capacity polynomial, a replacement
// of that polynomial, and a string object of temperature attached to a gas.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/qorutils.h"
#include "tables/string_objects.h"
#include "th/gas.h"
#include "th/gases/gas_internal.h"

using namespace qor::gas;

namespace {

// Universal gas constant as the library has always used it (not CODATA).
constexpr double kGasConstant = 8.3145;

GasStruct &Created(GasStruct *gases, int n) { return gases[n - 1]; }

void CheckViscosity(double mu, int n) {
  if (mu > 0.0) return;
  qorfprintf(stderr, "\nError in pneumatic data of gas %d.\n", n);
  qorfprintf(stderr, "\nAbsolute viscosity should be greater than zero.");
  EndRun(1);
}

// Transport laws from the law-data layout: elements 12-14 viscosity, 15-17
// conductivity.
void CopyLawCoefficients(GasStruct &g, const double *laws) {
  *g.mua = laws[12];
  *g.mub = laws[13];
  *g.muc = laws[14];
  *g.lama = laws[15];
  *g.lamb = laws[16];
  *g.lamc = laws[17];
}

struct ContinuityOffsets {
  double dcp;  // added to the upper a1
  double dh;   // added to the upper a6
};

// Moves the upper set so that cp and h of both sets agree at cptmid; the
// lower set and the entropy constants are left as given.
ContinuityOffsets MakeContinuous(GasStruct &g) {
  double *up = g.cpcoef;
  const double *lo = g.cpcoef + 7;
  const double tm = g.cptmid;
  ContinuityOffsets o{0.0, 0.0};
  double power = 1.0;
  for (int k = 0; k <= 4; ++k, power *= tm) o.dcp += (lo[k] - up[k]) * power;
  up[0] += o.dcp;
  o.dh = lo[5] - up[5];
  power = tm;
  for (int k = 0; k <= 4; ++k, power *= tm) o.dh += (lo[k] - up[k]) * power / (k + 1);
  up[5] += o.dh;
  return o;
}

// Polynomial data: 2 cptmin, 3 cptmax, 4 cptmid, 5-18 the coefficients.
void CopyPolynomial(GasStruct &g, const double *polynomial) {
  g.cptmin = polynomial[2];
  g.cptmax = polynomial[3];
  g.cptmid = polynomial[4];
  for (int k = 0; k < 14; ++k) g.cpcoef[k] = polynomial[5 + k];
}

// Cubic coefficients a, b, m from r, Tc, pc and the acentric factor.
void CubicCoefficients(GasStruct &g, int eos) {
  const double r = *g.r, tc = g.tc, pc = g.pc, w = g.omega;
  double a = 0.0, b = 0.0, m = 0.0;
  switch (eos) {
    case GAS_EOS_VAN_DER_WAALS:
      a = 27.0 * r * r * tc * tc / (64.0 * pc);
      b = r * tc / (8.0 * pc);
      break;
    case GAS_EOS_REDLICH_KWONG:
      a = 0.42748024 * r * r * tc * tc * std::sqrt(tc) / pc;
      b = 0.08664035 * r * tc / pc;
      break;
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      a = 0.42748024 * r * r * tc * tc / pc;
      b = 0.08664035 * r * tc / pc;
      m = 0.48 + 1.574 * w - 0.176 * w * w;
      break;
    case GAS_EOS_PENG_ROBINSON:
      a = 0.457235583 * r * r * tc * tc / pc;
      b = 0.07779607 * r * tc / pc;
      m = 0.37464 + 1.54226 * w - 0.26992 * w * w;
      break;
    default:
      break;
  }
  g.eoscoef[0] = a;
  g.eoscoef[1] = b;
  g.eoscoef[2] = m;
  g.eoscoef[3] = tc;
}

}  // namespace

// The name is cut to the field's size and always terminated.
void qor::gas::CopyName(GasStruct &g, const char *name) {
  g.name[0] = '\0';
  if (name == nullptr) return;
  std::strncpy(g.name, name, GAS_NAME_SIZE - 1);
  g.name[GAS_NAME_SIZE - 1] = '\0';
}

void qor::gas::PrintEosDomain(int n, const GasStruct &g) {
  qorfprintf(stdout, "\nEoS validity domain for real gas %d: [Tmin = %6.0f K ; Tmax = %6.0f K]\n",
             n, g.eostmin, g.eostmax);
}

extern "C" GasStruct *sagrpgp_(double cp, double cv, double mu, double lam, const char *name,
                               int n) {
  GasStruct &g = Created(sagcgp_(n), n);
  CopyName(g, name);
  g.pref = 100000.0;
  g.tref = 300.0;
  g.cpdeg = 0;
  *g.r = cp - cv;
  *g.mmol = kGasConstant / *g.r;
  g.cpcoef[0] = g.cpcoef[7] = cp / *g.r;
  CheckViscosity(mu, n);
  *g.mu0 = mu;
  *g.lam0 = lam;
  g.valtmin = g.cptmin = 100.0;
  g.valtmax = g.cptmax = 1000.0;
  g.cptmid = 10.0;
  *g.mua = *g.mub = *g.muc = 0.0;
  *g.lama = 1.0;
  *g.lamb = *g.lamc = 0.0;
  g.defkind = GAS_DEF_CONSTANT;
  g.eos = GAS_EOS_PERFECT;
  g.avpexpr = -1;
  g.vlast = 1.0;
  g.eostmin = 100.0;
  g.eostmax = 1000.0;
  g.cptref = 300.0;
  g.pc = g.tc = g.omega = 0.0;
  g.cnumflag = g.cnumidx = 0;
  return &g;
}

extern "C" GasStruct *sagrpgp3_(double cp, double cv, double mu, double lam, double t1, double t2,
                                int n) {
  char name[64];
  std::snprintf(name, sizeof name, "gas with index = %d", n);
  GasStruct *g = sagrpgp_(cp, cv, mu, lam, name, n);
  g->valtmin = g->cptmin = t1;
  g->valtmax = g->cptmax = t2;
  return g;
}

extern "C" GasStruct *sagrgp_(const double *data, const char *name, int n) {
  GasStruct &g = Created(sagcgp_(n), n);
  CopyName(g, name);
  g.pref = data[1];
  const double t0 = g.tref = data[2];
  const double cp0 = data[3];
  const double r = *g.r = data[4];
  *g.mmol = kGasConstant / r;
  *g.mu0 = data[5];
  *g.lam0 = data[6];
  CheckViscosity(data[5], n);
  g.valtmin = g.cptmin = data[7];
  g.valtmax = g.cptmax = data[8];
  g.cptmid = 10.0;
  CopyLawCoefficients(g, data);

  // cp(T) = cp0 (ca + cb (T - T0) + cc (T - T0)^2) in powers of T, over r,
  // with the enthalpy constant that makes h(T0) = cp0 ca T0.
  const double ca = data[9], cb = data[10], cc = data[11];
  double *c = g.cpcoef;
  c[0] = cp0 * (ca - cb * t0 + cc * t0 * t0) / r;
  c[1] = cp0 * (cb - 2.0 * cc * t0) / r;
  c[2] = cp0 * cc / r;
  c[5] = t0 * cp0 * ca / r - t0 * c[0] - t0 * t0 * c[1] / 2.0 - t0 * t0 * t0 * c[2] / 3.0;
  c[7] = c[0];
  c[8] = c[1];
  c[9] = c[2];
  c[12] = c[5];
  g.cpdeg = 2;
  while (g.cpdeg > 0 && c[g.cpdeg] == 0.0) --g.cpdeg;

  g.defkind = GAS_DEF_TEMPERATURE_LAWS;
  g.eos = GAS_EOS_PERFECT;
  g.avpexpr = -1;
  g.vlast = 1.0;
  g.eostmin = g.eostmax = g.cptref = 0.0;
  g.pc = g.tc = g.omega = 0.0;
  g.cnumflag = g.cnumidx = 0;
  return &g;
}

extern "C" GasStruct *sagrrgp_(const char *name, const double *critical,
                               const double *polynomial, const double *laws, const int *eos,
                               const int *n) {
  const int index = *n;
  GasStruct &g = Created(sagcgp_(index), index);
  CopyName(g, name);
  g.eos = *eos;
  *g.mmol = critical[0];
  *g.r = kGasConstant / critical[0];

  g.eosblock = static_cast<double *>(std::calloc(6, sizeof(double)));
  if (g.eosblock == nullptr) MemoryError("sagcgp");
  g.eoscoef = g.eosblock;
  g.tc = critical[1];
  g.pc = critical[2];
  g.omega = critical[3];
  CubicCoefficients(g, *eos);

  g.eostmin = critical[4];
  g.eostmax = critical[5];
  PrintEosDomain(index, g);

  g.pref = polynomial[0];
  g.cptref = polynomial[1];
  CopyPolynomial(g, polynomial);
  MakeContinuous(g);

  g.tref = laws[2];
  *g.mu0 = laws[5];
  *g.lam0 = laws[6];
  g.valtmin = laws[7];
  g.valtmax = laws[8];
  CopyLawCoefficients(g, laws);

  g.cpdeg = 4;
  g.avpexpr = -1;
  g.defkind = GAS_DEF_REAL_OR_TWO_PHASE;
  return rg2comp_struct_(CurrentTable()->gases);
}

extern "C" void sagrjf_(const double *polynomial, int n) {
  GasStruct &g = CreatedGas(&n);
  CopyPolynomial(g, polynomial);
  g.cpdeg = 4;
  const ContinuityOffsets o = MakeContinuous(g);
  if (o.dcp > 1.0 || o.dh > g.cptmid) {
    qorfprintf(stderr, "\nWarning for gas index %d\n", n);
    qorfprintf(stderr, "Continuity was not ensured for Cp and h over the 2 temperature range\n");
    qorfprintf(stderr, "Correction for upper temperature constant coefficients\n");
    qorfprintf(stderr, "Cp offset = %f\n", o.dcp);
    qorfprintf(stderr, "h offset = %f\n", o.dh);
  }
  while (g.cpdeg > 0 && std::fabs(g.cpcoef[g.cpdeg]) < 1e-30) --g.cpdeg;
  g.defkind = GAS_DEF_POLYNOMIAL;
  g.vlast = 1.0;
  g.eostmin = g.eostmax = g.cptref = 0.0;
  g.pc = g.tc = g.omega = 0.0;
  g.cnumflag = g.cnumidx = 0;
}

extern "C" int sagrpavp_(const char *text, const int *n) {
  int index = *n;
  GasStruct &g = CreatedGas(&index);
  char variable[] = "T";
  char *names[] = {variable};
  g.avpexpr = text != nullptr ? InterpretExpression(text, 1, names, 1, 1, 1, 1) : -1;
  if (g.avpexpr == -1) {
    qorfprintf(stderr, "\nWarning: Did not manage to read file %s.\n", text ? text : "");
    return 0;
  }
  return 1;
}
