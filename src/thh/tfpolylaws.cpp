// Polynomial liquid laws. With dp = p - p0 and dT = T - T0: a1..a11 are the
// volume coefficients (vCoeff[0..10]), m1..m15 those of the viscosity's
// decimal exponent, c1..c10 of the specific heat, k1..k11 of the
// conductivity, h1..h15 of the enthalpy; coefficient n is element n - 1.
#include "thh/tfpolylaws.h"

#include <cmath>

namespace qor::thh {

namespace {

struct Offsets {
  double dp;
  double dT;
};

// Every law is evaluated in offsets from the reference point: p = 2e5 with p0 = 1e5 gives dp =
// 1e5, so dp = dT = 0 yields the reference values.
Offsets From(const ThFluidProp &f, double p, double T) { return {p - f.p0, T - f.T0}; }

}  // namespace

double PolyVolume(const ThFluidProp &f, double p, double T) {
  const auto [dp, dT] = From(f, p, T);
  const double *a = f.vCoeff;
  // The volume at p0 is vref plus terms in dT and dT².
  const double temperaturePart = f.vref + dT * (a[0] + dT * a[1]);
  // The reduced law stops at dp². The full law adds dT² to the dp coefficient, temperature terms
  // to dp², and a dp³ term.
  if (ReducedLaws(f)) return temperaturePart + dp * ((a[2] + a[3] * dT) + dp * a[4]);
  return temperaturePart +
         dp * ((a[2] + dT * (a[3] + dT * a[7])) +
               dp * ((a[4] + dT * (a[5] + dT * a[6])) + dp * (a[8] + dT * (a[9] + dT * a[10]))));
}

// The volume law differentiated term by term in T, matching PolyVolume branch by branch.
double PolyVolumeSlopeT(const ThFluidProp &f, double p, double T) {
  const auto [dp, dT] = From(f, p, T);
  const double *a = f.vCoeff;
  const double temperaturePart = a[0] + 2.0 * a[1] * dT;
  if (ReducedLaws(f)) return temperaturePart + a[3] * dp;
  return temperaturePart + dp * ((a[3] + 2.0 * a[7] * dT) +
                                 dp * ((a[5] + 2.0 * a[6] * dT) + dp * (a[9] + 2.0 * a[10] * dT)));
}

// The volume law differentiated in p, with dp² and dp³ giving the factors 2 and 3.
double PolyVolumeSlopeP(const ThFluidProp &f, double p, double T) {
  const auto [dp, dT] = From(f, p, T);
  const double *a = f.vCoeff;
  if (ReducedLaws(f)) return (a[2] + a[3] * dT) + 2.0 * a[4] * dp;
  return (a[2] + dT * (a[3] + dT * a[7])) + dp * (2.0 * (a[4] + dT * (a[5] + dT * a[6])) +
                                                  3.0 * dp * (a[8] + dT * (a[9] + dT * a[10])));
}

double PolyViscosity(const ThFluidProp &f, double p, double T) {
  const auto [dp, dT] = From(f, p, T);
  const double *m = f.muCoeff;
  double z;
  if (ReducedLaws(f)) {
    z = m[0] * dp + dT * (m[2] + dT * m[3]);
  } else {
    const double p1 = m[0] + dT * (m[1] + dT * (m[7] + dT * m[12]));
    const double p2 = m[4] + dT * (m[5] + dT * (m[6] + dT * m[13]));
    const double p3 = m[8] + dT * (m[9] + dT * (m[10] + dT * m[14]));
    z = dp * (p1 + dp * (p2 + dp * p3)) + dT * (m[2] + dT * (m[3] + dT * m[11]));
  }
  // z is a decimal exponent, so z = 0 gives mu0 and z = 1 gives ten times mu0.
  return f.mu0 * std::pow(10.0, z);
}

double PolySpecificHeat(const ThFluidProp &f, double p, double T) {
  const auto [dp, dT] = From(f, p, T);
  const double *c = f.cpCoeff;
  const double temperaturePart = f.cp0 + dT * (c[0] + dT * c[1]);
  if (ReducedLaws(f)) return temperaturePart + dp * (c[2] + c[3] * dT);
  return temperaturePart +
         dp * ((c[2] + c[3] * dT) +
               dp * ((c[4] + c[5] * dT) + dp * ((c[6] + c[7] * dT) + dp * (c[8] + c[9] * dT))));
}

double PolyConductivity(const ThFluidProp &f, double p, double T) {
  const auto [dp, dT] = From(f, p, T);
  const double *k = f.lambdaCoeff;
  const double temperaturePart = f.lambda0 + dT * (k[0] + dT * k[1]);
  // The reduced conductivity has no pressure dependence.
  if (ReducedLaws(f)) return temperaturePart;
  return temperaturePart +
         dp * ((k[2] + dT * (k[3] + dT * k[7])) +
               dp * ((k[4] + dT * (k[5] + dT * k[6])) + dp * (k[8] + dT * (k[9] + dT * k[10]))));
}

double PolyEnthalpy(const ThFluidProp &f, double p, double T) {
  const auto [dp, dT] = From(f, p, T);
  const double *h = f.hCoeff;
  // There is no constant term, so the enthalpy is 0 at the reference point.
  const double temperaturePart = dT * (h[0] + dT * (h[1] + dT * h[2]));
  const double linear = h[3] + dT * (h[4] + dT * h[8]);
  if (ReducedLaws(f)) return temperaturePart + dp * (linear + dp * (h[5] + dp * h[9]));
  return temperaturePart + dp * (linear + dp * ((h[5] + dT * (h[6] + dT * h[7])) +
                                                dp * ((h[9] + dT * (h[10] + dT * h[11])) +
                                                      dp * (h[12] + dT * (h[13] + dT * h[14])))));
}

double PolyEntropy(const ThFluidProp &f, double p, double T) {
  const auto [dp, dT] = From(f, p, T);
  const double *a = f.vCoeff;
  const double *c = f.cpCoeff;
  // T0 and T are shifted by 273.15 before the logarithm. At T = T0 both g1 and g2 are 0.
  const double u = f.T0 + 273.15;
  const double g1 = (f.cp0 + u * (u * c[1] - c[0])) * std::log((T + 273.15) / u);
  const double g2 = dT * ((c[0] - u * c[1]) + dT * c[1] / 2.0);
  const double q1 = -(a[0] + 2.0 * a[1] * dT);
  if (ReducedLaws(f)) return g1 + g2 + dp * (q1 + dp * (-a[3] / 2.0 + dp * (-a[5] / 3.0)));
  // In the full law each coefficient of PolyVolumeSlopeT is divided by the power of dp it is
  // integrated to, so dS/dp = -dv/dT.
  const double q2 = -(a[3] + 2.0 * a[7] * dT) / 2.0;
  const double q3 = -(a[5] + 2.0 * a[6] * dT) / 3.0;
  const double q4 = -(a[9] + 2.0 * a[10] * dT) / 4.0;
  return g1 + g2 + dp * (q1 + dp * (q2 + dp * (q3 + dp * q4)));
}

}  // namespace qor::thh
