// Heat-capacity polynomial of a gas. Within [cptmin, cptmax] the lower set
// applies up to and including cptmid and the upper set above it; outside,
// the specific heat continues as the tangent line of the full five-term
// polynomial at the nearer end, the enthalpy as its integral and the entropy
// as a second-order expansion, so all three stay smooth across the ends.
#include <cmath>

#include "th/gases/gas_polynomial.h"

namespace qor::gas {
namespace {

// Factors of the enthalpy integral: entry i is 1/i (entry 0 is 1).
constexpr double kInvI[8] = {1.0, 1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7};

struct Region {
  const double *a;  // a1 .. a7 of the set in force
  bool continued;   // outside [cptmin, cptmax]
  double tb;        // the end the continuation starts from
};

// Regions are tested from below: gases defined by laws put cptmid under
// cptmin and rely on this order to take the upper set throughout the range.
Region RegionOf(const GasStruct &g, double T) {
  const double *upper = g.cpcoef;
  const double *lower = g.cpcoef + 7;
  if (T < g.cptmin) return {lower, true, g.cptmin};
  if (T <= g.cptmid) return {lower, false, 0.0};
  if (T <= g.cptmax) return {upper, false, 0.0};
  return {upper, true, g.cptmax};
}

// Full five-term cp/r, its slope, h/r and s/r of one set.
double P(const double *a, double T) {
  return a[0] + a[1] * T + a[2] * T * T + a[3] * T * T * T + a[4] * T * T * T * T;
}
double DP(const double *a, double T) {
  return a[1] + 2.0 * a[2] * T + 3.0 * a[3] * T * T + 4.0 * a[4] * T * T * T;
}
double H(const double *a, double T) {
  return a[5] + a[0] * T + a[1] * T * T / 2.0 + a[2] * T * T * T / 3.0 +
         a[3] * T * T * T * T / 4.0 + a[4] * T * T * T * T * T / 5.0;
}
double S(const double *a, double T) {
  return a[6] + a[0] * std::log(T) + a[1] * T + a[2] * T * T / 2.0 + a[3] * T * T * T / 3.0 +
         a[4] * T * T * T * T / 4.0;
}
// Slope of P(T)/T, the integrand of the entropy.
double DQ(const double *a, double T) {
  return -a[0] / (T * T) + a[2] + 2.0 * a[3] * T + 3.0 * a[4] * T * T;
}

}  // namespace

double CpOverR(const GasStruct &g, double T) {
  const Region s = RegionOf(g, T);
  if (s.continued) return P(s.a, s.tb) + DP(s.a, s.tb) * (T - s.tb);
  double sum = 0.0, power = 1.0;
  for (int i = 0; i <= g.cpdeg; ++i, power *= T) sum += s.a[i] * power;
  return sum;
}

double HOverR(const GasStruct &g, double T) {
  const Region s = RegionOf(g, T);
  if (s.continued) {
    const double d = T - s.tb;
    return H(s.a, s.tb) + P(s.a, s.tb) * d + DP(s.a, s.tb) * d * d / 2.0;
  }
  double sum = s.a[5], power = T;
  for (int i = 0; i <= g.cpdeg; ++i, power *= T) sum += s.a[i] * power * kInvI[i + 1];
  return sum;
}

double SOverR(const GasStruct &g, double T) {
  const Region s = RegionOf(g, T);
  if (s.continued) {
    const double d = T - s.tb;
    return S(s.a, s.tb) + P(s.a, s.tb) / s.tb * d + DQ(s.a, s.tb) * d * d / 2.0;
  }
  return S(s.a, T);
}

}  // namespace qor::gas
