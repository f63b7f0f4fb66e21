// The Tait liquid model laid over a fluid record: density by the Tait
// equation rho = g / L with g = rho0 (1 - a T_K) and L = 1 - Ct ln(1 + P/B),
// the bulk parameter B constant (model 1) or cubic in T_K (model 2 or more),
// and a heat-capacity law at the reference pressure, given as cp or as the
// speed of sound. Bulk modulus, expansion, cp at pressure, the ratio of
// specific heats, speed of sound, enthalpy and entropy are exact closed
// forms of these two laws. Viscosity and conductivity come from laws in T
// (degC) and P (barA), or stay with the polynomial laws of the
// characteristic, which the registration re-expands about the new
// reference state.
//
// As the model has it, the pressure correction of cp and the derivative
// term of the enthalpy always use the cubic Bc (with Bc', Bc''), also under
// model 1, while density, its derivatives and the entropy use B0 there.
//
// The formulas have no guard outside their domain (1 + P/B <= 0, L = 0,
// a T_K >= 1, or drho/dp <= 1/w^2 at p0 with a speed-of-sound law): they
// give infinities or NaN there. The range check limits p and T.
#include <cmath>
#include <cstdio>
#include <limits>

#include "runtime/qorutils.h"
#include "tables/string_objects.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The Tait terms at a state.
struct Tait {
  double P, dT, TK;
  double rho0, a, Ct;
  double Bc, dBc, d2Bc;  // cubic bulk parameter and its temperature derivatives
  double B, dB;          // the bulk parameter in use and its derivative
  double g, dg;
  double L;
  bool constantB;

  Tait(const ThFluidProp &f, double p, double T) {
    const double *c = f.taitCoeff;
    P = p - f.p0;
    dT = T - f.T0;
    TK = T + 273.15;
    rho0 = c[0];
    a = c[1];
    Ct = c[2];
    Bc = c[3] + TK * (c[4] + TK * (c[5] + TK * c[6]));
    dBc = c[4] + TK * (2.0 * c[5] + 3.0 * c[6] * TK);
    d2Bc = 2.0 * c[5] + 6.0 * c[6] * TK;
    constantB = f.taitModel == 1;
    B = constantB ? c[3] : Bc;
    dB = constantB ? 0.0 : dBc;
    g = rho0 * (1.0 - a * TK);
    dg = -rho0 * a;
    L = 1.0 - Ct * std::log(1.0 + P / B);
  }
  double Rho() const { return g / L; }
  double DrhoDp() const { return Ct * g / ((B + P) * L * L); }
  double DrhoDT() const { return (dg - Ct * P * dB * g / (B * (B + P) * L)) / L; }
  // Integral of L from p0 to p for a bulk parameter X.
  double J0(double X) const { return P - Ct * ((X + P) * std::log(1.0 + P / X) - P); }
  // Integral of the temperature derivative of L for X with derivative D.
  double J1(double X, double D) const { return (Ct * D / X) * (P - X * std::log(1.0 + P / X)); }
};

double Pressure(const ThhNode *node) { return *node->p; }
double Temperature(const ThhNode *node) { return *node->T; }

Tait At(const ThhNode *node) { return Tait(*node->fluid, Pressure(node), Temperature(node)); }

// The heat-capacity law w (cp or speed of sound at p0).
double HeatCapacityLaw(const ThFluidProp &f, double dT) {
  const double *c = f.heatCapCoeff;
  return c[0] + dT * (c[1] + dT * c[2]);
}

// cp at the reference pressure.
double ReferenceCp(const ThFluidProp &f, double T) {
  const Tait t(f, f.p0, T);
  const double w = HeatCapacityLaw(f, t.dT);
  if (f.heatCapKind == 1) return w;
  // From the speed of sound at p0, where the density terms reduce to g,
  // Ct g / B and g'.
  const double rho = t.g;
  const double drhodp = t.Ct * t.g / t.B;
  const double drhodT = t.dg;
  return t.TK * drhodT * drhodT / (rho * rho * (drhodp - 1.0 / (w * w)));
}

// The pressure correction of cp: -T_K times the integral of d2v/dT2 from p0.
double CpCorrection(const ThFluidProp &f, double p, double T) {
  const Tait t(f, p, T);
  const double Bc = t.Bc;
  const double P = t.P;
  const double I2 = (t.Ct * t.d2Bc / Bc) * (P - Bc * std::log(1.0 + P / Bc)) -
                    t.Ct * t.dBc * t.dBc * P * P / (Bc * Bc * (Bc + P));
  const double g = t.g;
  return -t.TK * (I2 / g - 2.0 * t.dg * t.J1(Bc, t.dBc) / (g * g) +
                  2.0 * t.dg * t.dg * t.J0(Bc) / (g * g * g));
}

bool Incompressible(const ThFluidProp &f) { return f.taitCoeff[1] == 0.0; }

double Cp(const ThFluidProp &f, double p, double T) {
  const double cpRef = ReferenceCp(f, T);
  if (Incompressible(f) && f.taitModel <= 1) return cpRef;
  return cpRef + CpCorrection(f, p, T);
}

double Gamma(const Tait &t, double cp) {
  const double rho = t.Rho();
  const double drhodT = t.DrhoDT();
  return 1.0 / (1.0 - t.TK * drhodT * drhodT / (cp * rho * rho * t.DrhoDp()));
}

double EvaluateLaw(int id, const ThhNode *node) {
  int law = id;
  double inputs[2] = {Temperature(node), Pressure(node) / 100000.0};
  double value = kNaN;  // an unbuilt law gives NaN after the service's message
  (void)streval_(&law, inputs, &value);
  return value;
}

// Binomial coefficients up to 3.
double Binomial(int k, int i) {
  static const double kTable[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  return kTable[k][i];
}

// The coefficients c[i][j] of sum c_ij P^i dT^j re-expanded about a
// reference moved by (dp, dT), up to degree maxI in P and maxJ in dT.
void Shift(double c[4][4], int maxI, int maxJ, double dp, double dT) {
  double shifted[4][4] = {};
  for (int i = 0; i <= maxI; ++i)
    for (int j = 0; j <= maxJ; ++j)
      for (int k = i; k <= maxI; ++k)
        for (int l = j; l <= maxJ; ++l)
          shifted[i][j] += Binomial(k, i) * Binomial(l, j) * c[k][l] * std::pow(dp, k - i) *
                           std::pow(dT, l - j);
  for (int i = 0; i <= maxI; ++i)
    for (int j = 0; j <= maxJ; ++j) c[i][j] = shifted[i][j];
}

// Where each coefficient of the full laws sits in the (i, j) table:
// conductivity lambda0, k1..k11; viscosity exponent m1..m15.
struct Term {
  int i, j;
};
constexpr Term kLambdaTerms[11] = {{0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}, {2, 1},
                                   {2, 2}, {1, 2}, {3, 0}, {3, 1}, {3, 2}};
constexpr Term kMuTerms[15] = {{1, 0}, {1, 1}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}, {1, 2},
                               {3, 0}, {3, 1}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}};

int CopyLawText(char **field, const char *text) {
  if (SetCStr(field, text) != 0) MemoryError("RegisterThFluidBdProp_");
  return 0;
}

}  // namespace

extern "C" {

ThFluidProp *adapt_tffd3_advanced_polycoeffs_to_new_refs(int *n, double p0, double T0) {
  ThFluidProp &f = FluidOrExit(*n);
  const double dp = p0 - f.p0;
  const double dT = T0 - f.T0;
  double lambda[4][4] = {};
  lambda[0][0] = f.lambda0;
  for (int k = 0; k < 11; ++k) lambda[kLambdaTerms[k].i][kLambdaTerms[k].j] = f.lambdaCoeff[k];
  Shift(lambda, 3, 2, dp, dT);
  f.lambda0 = lambda[0][0];
  for (int k = 0; k < 11; ++k) f.lambdaCoeff[k] = lambda[kLambdaTerms[k].i][kLambdaTerms[k].j];

  double mu[4][4] = {};
  for (int k = 0; k < 15; ++k) mu[kMuTerms[k].i][kMuTerms[k].j] = f.muCoeff[k];
  Shift(mu, 3, 3, dp, dT);
  f.mu0 *= std::pow(10.0, mu[0][0]);  // the exponent at the new reference
  for (int k = 0; k < 15; ++k) f.muCoeff[k] = mu[kMuTerms[k].i][kMuTerms[k].j];
  return &f;
}

ThFluidProp *adapt_tffd3_simple_polycoeffs_to_new_refs(int *n, double p0, double T0) {
  ThFluidProp &f = FluidOrExit(*n);
  const double dp = p0 - f.p0;
  const double dT = T0 - f.T0;
  double *k = f.lambdaCoeff;
  f.lambda0 += dT * (k[0] + k[1] * dT);
  k[0] += 2.0 * k[1] * dT;
  double *m = f.muCoeff;
  f.mu0 *= std::pow(10.0, m[0] * dp + m[2] * dT + m[3] * dT * dT);
  m[2] += 2.0 * m[3] * dT;
  return &f;
}

int tfbdcreatesplorexppti_(const char *text, const char *const *units) {
  int dim = -1;
  char t[] = "T";
  char p[] = "P";
  char *names[] = {t, p};
  int nvars = 2;
  int interp = 3;
  int endKinds[4] = {1, 1, 1, 1};
  int extrapolation[4] = {1, 1, 1, 1};
  double slopes[4] = {0.0, 0.0, 0.0, 0.0};
  int disc = 0;
  char *unitTexts[3] = {const_cast<char *>(units[0]), const_cast<char *>(units[1]),
                        const_cast<char *>(units[2])};
  const int id = strinitu_(text, &dim, names, &nvars, &interp, endKinds, extrapolation, slopes,
                           &disc, unitTexts);
  if (id == -1) qorfprintf(stderr, "Error while interpreting expression or table %s\n", text);
  return id;
}

int RegisterThFluidBdProp_(int *n, const char *name, double *refAndLimits, double *taitCoeff,
                           double *heatCap, int *heatCapKind, int *muUnitKind, int *muLawKind,
                           const char *muLaw, int *lambdaLawKind, const char *lambdaLaw,
                           int *taitModel) {
  thcheckfluid_(n);  // a number without a record ends the run with its messages
  ThFluidProp *f = &FluidOrExit(*n);
  const char *text = name != nullptr ? name : "";
  std::snprintf(f->name, sizeof f->name, "%s", text);  // longer names are cut
  f->taitModel = *taitModel;
  for (int k = 0; k < 7; ++k) f->taitCoeff[k] = taitCoeff[k];
  f->heatCapCoeff[0] = heatCap[0];
  f->heatCapCoeff[1] = heatCap[1];
  if (f->format == 20.0)
    (void)adapt_tffd3_advanced_polycoeffs_to_new_refs(n, refAndLimits[0], refAndLimits[1]);
  else if (f->format == 2.0)
    (void)adapt_tffd3_simple_polycoeffs_to_new_refs(n, refAndLimits[0], refAndLimits[1]);
  f->p0 = refAndLimits[0];
  f->T0 = refAndLimits[1];
  f->pmin = refAndLimits[2];
  f->pmax = refAndLimits[3];
  f->Tmin = refAndLimits[4];
  f->Tmax = refAndLimits[5];
  if (f->taitModel == 1) {
    f->heatCapCoeff[2] = 0.0;
    f->heatCapKind = 1;
  } else {
    f->heatCapCoeff[2] = heatCap[2];
    f->heatCapKind = *heatCapKind;
  }
  f->muUnitKind = *muUnitKind;
  f->muLawKind = *muLawKind;
  f->lambdaLawKind = *lambdaLawKind;
  int result = 0;
  if (f->muLawKind == 2) {
    const char *units[3] = {f->muUnitKind == 1 ? "cP" : "cSt", "degC", "barA"};
    CopyLawText(&f->muLawText, muLaw);
    const int id = tfbdcreatesplorexppti_(f->muLawText, units);
    f = &FluidOrExit(*n);
    f->muLawId = id;
    if (id == -1) result = 2;
  }
  if (f->lambdaLawKind == 2) {
    const char *units[3] = {"W/m/degC", "degC", "barA"};
    CopyLawText(&f->lambdaLawText, lambdaLaw);
    const int id = tfbdcreatesplorexppti_(f->lambdaLawText, units);
    f = &FluidOrExit(*n);
    f->lambdaLawId = id;
    if (id == -1) result = 2;
  }
  THH_Fluid &registry = Registry();
  SetReferenceDensity(registry, *n);
  registry.checksOff = 0;
  registry.registering = 0;
  registry.items[*n - 1].rhoRefPending = 0;
  return result;
}

double tfbdrhonode_(ThhNode *node) { return At(node).Rho(); }

double tfbdvsnode_(ThhNode *node) { return 1.0 / At(node).Rho(); }

double tfbdbmnode_(ThhNode *node) {
  const Tait t = At(node);
  return t.L * (t.B + t.P) / t.Ct;
}

double tfbddrhodpnode_(ThhNode *node) { return At(node).DrhoDp(); }

double tfbddrhodtnode_(ThhNode *node) { return At(node).DrhoDT(); }

double tfbdd2rhodt2node_(ThhNode *node) {
  if (node->fluid->taitModel == 1) return 0.0;
  const Tait t = At(node);
  const double Bc = t.Bc;
  const double P = t.P;
  const double LT = t.Ct * P * t.dBc / (Bc * (Bc + P));
  const double LTT = t.Ct * P *
                     (t.d2Bc / (Bc * (Bc + P)) -
                      t.dBc * t.dBc * (2.0 * Bc + P) / (Bc * Bc * (Bc + P) * (Bc + P)));
  const double L = t.L;
  return -2.0 * t.dg * LT / (L * L) - t.g * LTT / (L * L) + 2.0 * t.g * LT * LT / (L * L * L);
}

double tfbdcppnode_(ThhNode *node) {
  return CpCorrection(*node->fluid, Pressure(node), Temperature(node));
}

double tfbdcpnode_(ThhNode *node) { return Cp(*node->fluid, Pressure(node), Temperature(node)); }

double tfbdalphanode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  if (Incompressible(f) && f.taitModel < 2) return 0.0;
  const Tait t = At(node);
  return -t.DrhoDT() / t.Rho();
}

double tfbdgammanode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  if (Incompressible(f) && f.taitModel < 2) return 1.0;
  return Gamma(At(node), tfbdcpnode_(node));
}

double tfbdcnode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  const Tait t = At(node);
  double gamma;
  if (f.heatCapKind == 1) {
    gamma = tfbdgammanode_(node);
  } else {
    const double cp = ReferenceCp(f, Temperature(node)) +
                      CpCorrection(f, Pressure(node), Temperature(node));
    gamma = Gamma(t, cp);
  }
  return std::sqrt(gamma / t.DrhoDp());
}

double tfbdhnode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  const Tait t = At(node);
  double hT;
  if (f.heatCapKind == 1) {
    const double *c = f.heatCapCoeff;
    hT = t.dT * (c[0] + t.dT * (c[1] / 2.0 + t.dT * c[2] / 3.0));
  } else {
    // Midpoint rule on cp at p0, where the pressure correction is 0.
    hT = Cp(f, f.p0, (Temperature(node) + f.T0) / 2.0) * t.dT;
  }
  const double E = t.TK * t.dg / t.g;
  const double hP = ((1.0 + E) * t.J0(t.B) - t.TK * t.J1(t.B, t.dBc)) / t.g;
  return hT + hP;
}

double tfbdsnode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  const Tait t = At(node);
  const double T0K = f.T0 + 273.15;
  const double logRatio = std::log(t.TK / T0K);
  double sT;
  if (f.heatCapKind == 1) {
    const double *c = f.heatCapCoeff;
    sT = (c[0] - c[1] * T0K + c[2] * T0K * T0K) * logRatio +
         t.dT * (c[1] - c[2] * T0K + c[2] * t.dT / 2.0);
  } else {
    sT = Cp(f, f.p0, f.T0) * logRatio;
  }
  const double sP = t.dg * t.J0(t.B) / (t.g * t.g) - t.J1(t.B, t.dB) / t.g;
  return sT + sP;
}

double tfbdviscnode_(ThhNode *node) { return EvaluateLaw(node->fluid->muLawId, node); }

double tfbdlamnode_(ThhNode *node) { return EvaluateLaw(node->fluid->lambdaLawId, node); }

}  // extern "C"
