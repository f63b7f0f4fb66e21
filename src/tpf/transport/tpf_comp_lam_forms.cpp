// The zero-density and residual terms of the composite thermal conductivity,
// W/(m K), rank by rank. T in K, rho_m the molar density in mol/dm3.
#include <cmath>
#include <cstddef>

#include "frontend_services.h"
#include "runtime/exit.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"
#include "tpf_comp_lam.h"

namespace {

// lambda0 = a + b Tr + c Tr^2 (+ d Tr^3) with Tr = T / T0.
struct ReducedCubic {
  // T0 is the reducing temperature and a to d the coefficients; with d = 0 the law is quadratic in
  // Tr.
  double T0, a, b, c, d;
  // Evaluated in Horner form. For kPropane0 at T = 369.85 K, Tr = 1, so the result is a + b + c +
  // d = -0.00124778 + 0.00816371 + 0.0199374 = 0.02685333.
  double At(double T) const {
    const double Tr = T / T0;
    return a + Tr * (b + Tr * (c + Tr * d));
  }
};

// Listed as {T0, a, b, c, d}. Only kR245fa0 has a non-zero cubic coefficient.
constexpr ReducedCubic kPropane0{369.85, -0.00124778, 0.00816371, 0.0199374, 0.0};
constexpr ReducedCubic kEthanol0{513.9, 0.012312, -0.0153612, 0.0426611, 0.0};
constexpr ReducedCubic kR125_0{339.173, -0.0046082, 0.0168688, 0.00488345, 0.0};
constexpr ReducedCubic kR32_0{351.255, 0.0106548, -0.0194174, 0.0254295, 0.0};
constexpr ReducedCubic kR245fa0{427.16, 0.0300728, -0.102742, 0.145703, -0.0483106};
constexpr ReducedCubic kIsobutane0{407.85, -0.00237901, 0.0106601, 0.0215811, 0.0};
constexpr ReducedCubic kR1234yf0{367.85, -0.0102778, 0.0291098, 0.000860643, 0.0};

// The result depends on T alone. The factor exp(-183.5 / T) in c tends to 0 as T falls, which
// leaves c at 0.4 * 3.5 = 1.4. G is a polynomial in x = 251.196 / T that includes x^6 and x^7
// terms.
double CarbonDioxide0(double T) {
  const double t = T / 100.0, x = 251.196 / T;
  const double c = 0.4 * (3.5 + std::exp(-183.5 / T) * (4.350794 - 10.33404 / t +
                                                         7.98159 / (t * t) -
                                                         1.940558 / (t * t * t) + 0.02387869 * t));
  const double x2 = x * x, x3 = x2 * x, x6 = x3 * x3;
  const double G = 0.4226159 + 0.6280115 * x - 0.5387661 * x2 + 0.6735941 * x3 - 0.4362677 * x6 +
                   0.2255388 * x6 * x;
  return 0.001 * 0.475598 * std::sqrt(T) * c / G;
}

// Oxygen and nitrogen: on the dilute viscosity (micro-pascal seconds) of the
// composite-viscosity rank of the same number, which is the same fluid.
double OnDiluteViscosity(double T, int rank, int slot, double Tc, double a, double b, double nb,
                         double c, double nc) {
  // The dilute viscosity is taken by address, Fortran style, from the by-value copies of T, rank
  // and slot. The 1e6 scales it to micro-pascal seconds, which the a coefficient expects.
  const double eta = 1e6 * chapman_enskog1_(&T, &rank, &slot);
  const double Tr = T / Tc;
  // For oxygen (rank 2) at T = 154.581 K, Tr = 1, so the result is 0.001 * (1.036 eta + 6.283 -
  // 4.262) = 0.001 * (1.036 eta + 2.021).
  return 0.001 * (a * eta + b * std::pow(Tr, nb) + c * std::pow(Tr, nc));
}

// Methane: a modified Eucken form on the dilute viscosity (Pa s) and the
// Younglove ideal-gas cv of rank 1, with methane's specific gas constant.
double Methane0(double T, int rank, int slot) {
  constexpr double R = 518.2599048;
  constexpr int kYoungloveMethane = 1;
  // f is linear in 1 / T. At T = 174 K it is 1.45885 - 0.4377162 = 1.0211338.
  const double f = 1.45885 - 0.4377162 / (T / 174.0);
  const double eta0 = chapman_enskog1_(&T, &rank, &slot);
  // The ideal-gas cv is always read from rank 1 of the Younglove tables, whatever the composite
  // rank (6) is. The constant needs an address because the call takes a pointer.
  const double cv0 = young_cv_(&T, &kYoungloveMethane, &slot);
  // 1.0 - 2.5 adds -1.5 to cv0 / R inside the Eucken bracket.
  return R * eta0 * (3.75 + f * (cv0 / R + 1.0 - 2.5));
}

// A closed form in T alone: a power of T times an exponential of inverse powers up to T^-4.
double Helium0(double T) {
  const double T2 = T * T;
  return 0.0027870034 * std::pow(T, 0.7034007057) *
         std::exp(3.739232544 / T - 26.20316969 / T2 + 59.82252246 / (T2 * T) -
                  49.26397634 / (T2 * T2));
}

double Xenon0(double T) {
  // y is the cube root of Tr = T / 300. At T = 300 K, y = 1, and the sum is simply the sum of the
  // seven coefficients.
  const double Tr = T / 300.0, y = std::cbrt(Tr);
  const double sum =
      0.015244231368 +
      y * (-0.0905313615496 +
           y * (0.220032138191832 +
                y * (-0.278004805199205 +
                     y * (0.189554114709829 + y * (-0.0636328719931 + y * 0.00929951868906)))));
  // The division by Tr makes the result fall as 1 / Tr times the polynomial in y.
  return 2.813791123230685 * sum / Tr;
}

// Reached only through CheckedRank, so rank is 0 to 27 here. Ranks 0 to 17 use the built-in forms,
// and any other rank goes to the user dilute law of the running record.
double Dilute(double T, int rank, int slot) {
  switch (rank) {
    // A linear law. At T = 300 K it gives 8.00982e-5 * 300 - 0.0105248 = 0.01350466.
    case 0: return 8.00982e-5 * T - 0.0105248;
    case 1: return CarbonDioxide0(T);
    case 2: return OnDiluteViscosity(T, rank, slot, 154.581, 1.036, 6.283, 0.9, -4.262, 0.6);
    case 3: return OnDiluteViscosity(T, rank, slot, 126.192, 1.511, 2.117, 1.0, -3.332, 0.7);
    case 4:
      // A quartic in T written in Horner form. Its constant term 0.03589 is the value at T = 0.
      return 0.03589 + T * (-0.000175 + T * (4.551e-7 + T * (1.685e-10 + T * -4.828e-13)));
    case 5: return kPropane0.At(T);
    case 6: return Methane0(T, rank, slot);
    // Unlike rank 0 and rank 11, this linear law is scaled by 0.001.
    case 7: return 0.001 * (0.0973283 * T - 14.942);
    case 8: return kEthanol0.At(T);
    case 9: return kR125_0.At(T);
    case 10: return kR32_0.At(T);
    case 11: return 5.695e-5 * T - 0.00778;
    case 12: return Helium0(T);
    case 13: return 0.0;  // ethylene's residual term is its whole conductivity
    case 14: return kR245fa0.At(T);
    case 15: return kIsobutane0.At(T);
    case 16: return kR1234yf0.At(T);
    case 17: return Xenon0(T);
    default: return tpf::complam::DiluteLaw(rank, T);
  }
}

// ---- Residual terms. ----

// 0.001 sum N Tr^-t delta^d exp(-delta^l), no exponential where l = 0.
struct ExponentialTerm {
  // N is the coefficient, t the temperature exponent, and d the integer density exponent. A
  // non-zero l puts exp(-delta^l) on the term.
  double N, t;
  int d, l;
};
constexpr ExponentialTerm kOxygen[] = {{15.31, 0, 1, 0},     {8.898, 0, 3, 0},
                                       {-0.7336, 0.3, 4, 0}, {6.728, 4.3, 5, 2},
                                       {-4.374, 0.5, 7, 2},  {-0.4747, 1.8, 10, 2}};
constexpr ExponentialTerm kNitrogen[] = {{8.862, 0, 1, 0},     {31.11, 0.03, 2, 0},
                                         {-73.13, 0.2, 3, 1},  {20.03, 0.8, 4, 2},
                                         {-0.7096, 0.6, 8, 2}, {0.2672, 1.9, 10, 2}};

// The array size is taken from the argument, so each table may hold any number of terms.
template <size_t N>
double ExponentialTerms(const ExponentialTerm (&terms)[N], double Tr, double delta) {
  double sum = 0.0;
  for (const ExponentialTerm &k : terms) {
    // With t = 0, pow(Tr, -0) is 1, so the term depends on density only.
    double term = k.N * std::pow(Tr, -k.t) * std::pow(delta, k.d);
    if (k.l != 0) term *= std::exp(-std::pow(delta, k.l));
    sum += term;
  }
  // Example: oxygen at Tr = 1 and delta = 1 gets 15.31 + 8.898 - 0.7336 from its first three
  // terms. Its last three terms are each multiplied by exp(-1). The whole sum is scaled by 0.001.
  return 0.001 * sum;
}

// sum_{i=1..5} (B1_i + B2_i Tr) delta^i with Tr = T / T0, delta = rho_m / rho0.
struct DensityPolynomial {
  // T0 reduces the temperature and rho0 the molar density. Row i of B holds the two coefficients
  // of delta^(i+1).
  double T0, rho0;
  double B[5][2];
  double At(double T, double rho_m) const {
    const double Tr = T / T0, delta = rho_m / rho0;
    // power starts at 1 and is multiplied before each use, so the rows meet delta^1 to delta^5.
    // The sum is therefore 0 at zero density.
    double sum = 0.0, power = 1.0;
    for (const auto &b : B) {
      power *= delta;
      sum += (b[0] + b[1] * Tr) * power;
    }
    return sum;
  }
};

constexpr DensityPolynomial kPropaneR{369.85, 5.0,
                                      {{-0.03695, 0.0482798},
                                       {0.148658, -0.135636},
                                       {-0.119986, 0.117588},
                                       {0.0412431, -0.0436911},
                                       {-0.00486905, 0.00616079}}};
// Rows 4 and 5 are zero-filled by {}, so ethanol's polynomial stops at delta^3.
constexpr DensityPolynomial kEthanolR{
    513.9, 5.991, {{0.0266894, 0}, {-0.0482953, 0.0414022}, {0.0172939, -0.00977825}, {}, {}}};
constexpr DensityPolynomial kR125R{339.173, 4.779,
                                   {{-0.0072941, 0.0110497},
                                    {0.0416339, -0.0289236},
                                    {-0.0311487, 0.0278399},
                                    {0.0112682, -0.01211},
                                    {-0.00138322, 0.00211196}}};
constexpr DensityPolynomial kR32R{351.255, 8.1500846,
                                  {{0.0221878, -0.0215336},
                                   {0.283523, -0.169164},
                                   {-0.297237, 0.191614},
                                   {0.105727, -0.0665397},
                                   {-0.0123172, 0.00766378}}};
constexpr DensityPolynomial kR245faR{427.16, 3.85,
                                     {{-0.007391, 0.00887221},
                                      {-0.195198, 0.173498},
                                      {0.289485, -0.23028},
                                      {-0.126956, 0.0892151},
                                      {0.0172567, -0.0093749}}};
constexpr DensityPolynomial kIsobutaneR{407.85, 3.86,
                                        {{-0.0411789, 0.0476346},
                                         {0.146805, -0.128445},
                                         {-0.11919, 0.107565},
                                         {0.0410226, -0.0385968},
                                         {-0.00488704, 0.00520901}}};
constexpr DensityPolynomial kR1234yfR{367.85, 4.17,
                                      {{-0.0368219, 0.0397166},
                                       {0.0883226, -0.077239},
                                       {-0.0705909, 0.0664707},
                                       {0.0259026, -0.0249071},
                                       {-0.0032295, 0.00336228}}};

// A quartic in d with no constant term, so it is 0 at zero density and independent of T.
double R134aR(double rho_m) {
  const double d = rho_m / 5.049886;
  return 0.002055 * d * (1.836526 + d * (5.126143 + d * (-1.436883 + d * 0.6261441)));
}

// Carbon dioxide and ammonia: polynomials in the mass density (kg/m3).
double CarbonDioxideR(double rho_m) {
  // Dividing by 0.02272221 turns mol/dm3 into the mass density that the comment above names. The
  // result carries a 0.001 factor.
  const double r = rho_m / 0.02272221;
  return 0.001 * r * (0.02447164 + r * (8.705605e-5 + r * (-6.54795e-8 + r * 6.594919e-11)));
}
double AmmoniaR(double rho_m) {
  // Same shape as the carbon dioxide form, but without the 0.001 factor.
  const double r = rho_m / 0.05871901;
  return r * (0.00016207 + r * (1.2038e-6 + r * (-2.3139e-9 + r * 3.2749e-12)));
}

// Methane: below both its critical temperature and density the delta^2 term
// is damped by exp(S) of the distance to the critical temperature.
double MethaneR(double T, double rho_m) {
  // d is reduced by 10.139 mol/dm3, the same reduction Methane in the viscosity uses.
  const double Tr = T / 190.551, d = rho_m / 10.139;
  double A = 1.5554612 * d * d;
  // Both conditions must hold. At Tr >= 1 or d >= 1, A stays 1.5554612 d^2.
  if (Tr < 1.0 && d < 1.0) {
    const double th = 1.0 - Tr;
    // Every power of th is non-negative because Tr < 1 here. As Tr tends to 1, th and S tend to 0,
    // so exp(S) tends to 1 and A meets the undivided value at Tr = 1.
    const double S = -1.880284 * std::pow(th, 0.354) - 2.8526531 * std::pow(th, 5.0 / 6.0) -
                     3.000648 * std::pow(th, 1.5) - 5.251169 * std::pow(th, 2.5) -
                     13.191869 * std::pow(th, 25.0 / 6.0) - 37.553961 * std::pow(th, 43.0 / 6.0);
    A /= std::exp(S);
  }
  const double d2 = d * d, d3 = d2 * d, d4 = d3 * d;
  // Every term carries a power of d, so the residual is 0 at zero density.
  return 0.00629638 * (A + 2.4149207 * d + 0.55166331 * d3 +
                       (0.073809553 / Tr - 0.52837734) * d4 +
                       (0.24465507 - 0.047613626 / Tr) * d4 * d);
}

double R152aR(double rho_m) {
  // Depends on density only and is 0 at zero density.
  const double d = rho_m / 5.57145;
  return 0.001115 * d * (9.1809 + d * (11.8577 + d * (-5.4473 + d * 1.71379)));
}

double R123R(double T, double rho_m) {
  // tau falls as T rises. s is sqrt(tau) and t15 is tau^1.5.
  const double tau = 456.831 / T, d = rho_m / 3.596417;
  const double s = std::sqrt(tau), t15 = tau * s;
  const double t2 = tau * tau, t6 = t2 * t2 * t2;
  // The leading d makes the result 0 at zero density for any T > 0.
  return d * (4.53522e-5 * t6 - 0.0530474 * t2 + 0.0642894 * t15 +
              d * (-0.139928 + 0.16654 * s - 0.0162656 * t15) +
              d * d * (0.136819 - 0.183291 * s + 0.0357146 * t15) +
              d * d * d * (-0.023121 + 0.0341945 * s - 0.00757341 * t15));
}

// Helium: r ln r tends to 0 with r, and is taken as 0 at zero density, so the
// residual is finite (0) there.
double HeliumR(double T, double rho_m) {
  // yInv3 is 1 / T, since y is the cube root of T.
  const double y = std::cbrt(T), r = rho_m / 0.2498376;
  const double y2 = y * y, y3 = y2 * y, yInv3 = 1.0 / y3;
  // std::log(0) is -infinity, and 0 * -infinity would be NaN. The branch keeps that NaN out of the
  // sum.
  const double rLnR = r == 0.0 ? 0.0 : r * std::log(r);
  return r * (0.000186297053 - 0.0001427549651 * y + 3.290833592e-5 * y2 -
              7.275964435e-7 * y3 +
              r * (-2.99050061466e-5 + 2.53733162271e-5 * y - 3.40393839209e-6 * y2 -
                   1.68574607754e-6 * yInv3) +
              rLnR * (7.087321137e-6 - 6.013335678e-6 * y + 8.067145814e-7 * y2 +
                      3.995125013e-7 * yInv3) +
              r * r * (-5.213335363e-8 + 4.492659933e-8 * y - 5.924416513e-9 * y2));
}

// Ethylene: the whole conductivity.
double EthyleneR(double T, double rho_m) {
  // g is the mass density in g/cm3 from the molar mass 28.054. theta is its relative distance from
  // 0.221, so g = 0.221 gives theta = 0.
  const double g = rho_m * 28.054 / 1000.0;  // g/cm3
  const double theta = (g - 0.221) / 0.221;
  const double t = std::cbrt(T), t2 = t * t, t4 = t2 * t2;
  const double H0 = -290342.3528 / T + 468062.4952 / t2 - 189547.83215 / t - 4826.2235392 +
                    22434.09372 * t - 6620.6354818 * t2 + 899.37717078 * T -
                    60.559143718 * t4 + 1.6370306422 * t4 * t;
  // At zero density, pow(0, 0.1) and sqrt(0) are both 0. The inner exponential is then 1 and H1 is
  // 0, which leaves only H0.
  const double H1 =
      std::exp(-13.04503323 + 742.0521631 / T) *
      (std::exp(std::pow(g, 0.1) * (18.214616599 - 9903.022496 / std::pow(T, 1.5)) +
                theta * std::sqrt(g) * (-0.30083271933 + 96.456068829 / T + 13502.56962 / (T * T))) -
       1.0);
  // The sum is divided by 1000.
  return (H0 + H1) / 1000.0;
}

// Xenon's critical part, in cgs units, from the front end's derivatives and
// viscosity of the fluid. Inside the saturation dome the viscosity is that of
// the mixture at the mean density.
double XenonCritical(double T, double rho_m, int fluid, int slot) {
  // The part vanishes as the square root of the density (pT^2 ~ rho^2 over
  // sqrt(g) xi sqrt(n) ~ rho^1.5); at zero density its formula is 0/0.
  if (rho_m <= 0.0) return 0.0;
  // M is the slot's molar mass, and rho = M * rho_m is the density handed to the front end.
  const auto &F = tpf::transport::Frontend();
  const TpfPropertyTable &t = *tpf::PropertyTable();
  const double M = tpf::MolarMass(t, slot);
  const double rho = M * rho_m;
  const double g = 0.001 * rho;
  // The factors 1e4 and 10 put the two front-end derivatives into the cgs units this part uses.
  const double pRho = 1e4 * F.dpdrho_2(&rho, &T, &fluid);
  const double pT = 10.0 * F.dpdt_2(&rho, &T, &fluid);
  double rhoV = 0.0, rhoL = 0.0, psat = 0.0, x = 0.0;
  // Fills the vapour and liquid densities, the saturation pressure and x for T. Any of them stays
  // 0 if the call leaves it.
  F.sat1_t(&T, &rho, &rhoV, &rhoL, &psat, &x, &fluid);
  double mu = 0.0;
  // Taken as two-phase only when both saturation densities are positive and rho lies strictly
  // between them.
  if (rhoV < rho && rho < rhoL && rhoV > 0.0 && rhoL > 0.0) {
    double muV = 0.0, muL = 0.0;
    F.mu2p(&rhoV, &rhoL, &T, &muV, &muL, &fluid);
    // Weights each phase viscosity by x or 1 - x over its density, times rho.
    mu = rho * (x * muV / rhoV + (1.0 - x) * muL / rhoL);
  } else {
    mu = F.mu1p(&rho, &T, &fluid);
  }
  // Pa s times 10 is poise.
  const double eta = 10.0 * mu;  // poise

  constexpr double sigma = 3.669e-8, NA = 6.0225e23, k = 1.38054e-16;
  const double n = g * NA / M;
  const double s2 = sigma * sigma;
  const double xi = 1.7124 * std::sqrt(s2 * s2 * sigma * n * 300.0 / T);
  const double A = 18.8495562 * eta * xi * std::sqrt(k * T * n);
  // A non-positive pRho gives 0, which also keeps sqrt away from a negative argument.
  const double Bc = pRho > 0.0 ? k * T * T * pT * pT / (std::sqrt(g * pRho) * A) : 0.0;
  const tpf::StatePoint c = tpf::CriticalPoint(t, slot);
  const double dRho = (rho_m - c.rho) / c.rho, dT = (T - c.T) / c.T;
  // 1e-5 converts erg/(s cm K) to W/(m K). At the critical point dRho = dT = 0 and the exponential
  // is 1; it decays as dRho^4 and dT^2 grow.
  return 1e-5 * Bc * std::exp(-4.25 * dRho * dRho * dRho * dRho - 18.66 * dT * dT);
}

double XenonR(double T, double rho_m, int fluid, int slot) {
  const double L = std::log(T / 1525.9253243);
  const double a = -0.6198732951154 - L;
  // background is linear in rho_m, with a slope quadratic in ln(T).
  const double background = rho_m * (0.000264173335524 + 4.73502202366e-5 * a * a);
  const double E = 222.4871694717 / T - 18.50657092152;
  const double Y = std::sqrt(rho_m) * (rho_m - 5.15587382303351) / 5.15587382303351;
  // At zero density pow(0, 0.1) = 0 and Y = 0, so the two exponentials cancel and excess is 0.
  const double excess =
      std::exp(E + (11.0124644286886 - 3621.41559218313 * std::pow(T, -1.5)) *
                       std::pow(rho_m, 0.1) +
               (0.00514892242754 + 16.2049998648212 / T - 11.4853001847611 / (T * T)) * Y) -
      std::exp(E);
  return background + excess + XenonCritical(T, rho_m, fluid, slot);
}

// fluid and slot are used only by rank 17. Rank is already checked, and any rank above 17 reaches
// the user residual law.
double Residual(double T, double rho_m, int rank, int fluid, int slot) {
  switch (rank) {
    case 0: return R134aR(rho_m);
    case 1: return CarbonDioxideR(rho_m);
    case 2: return ExponentialTerms(kOxygen, T / 154.581, rho_m / 13.63);
    case 3: return ExponentialTerms(kNitrogen, T / 126.192, rho_m / 11.1839);
    case 4: return AmmoniaR(rho_m);
    case 5: return kPropaneR.At(T, rho_m);
    case 6: return MethaneR(T, rho_m);
    case 7: return R152aR(rho_m);
    case 8: return kEthanolR.At(T, rho_m);
    case 9: return kR125R.At(T, rho_m);
    case 10: return kR32R.At(T, rho_m);
    case 11: return R123R(T, rho_m);
    case 12: return HeliumR(T, rho_m);
    case 13: return EthyleneR(T, rho_m);
    case 14: return kR245faR.At(T, rho_m);
    case 15: return kIsobutaneR.At(T, rho_m);
    case 16: return kR1234yfR.At(T, rho_m);
    case 17: return XenonR(T, rho_m, fluid, slot);
    default: return tpf::complam::ResidualLaw(rank, T, rho_m);
  }
}

int CheckedRank(int rank) {
  // RankInTables prints the message for ranks outside 0 to 27, and the run then ends with status
  // 1. Each returned rank therefore indexes the 28-row tables.
  if (!tpf::complam::RankInTables(rank)) QorExit(1);
  return rank;
}

}  // namespace

// Arguments arrive by address, Fortran style. The rank is checked before Dilute switches on it.
extern "C" double zero_dens_cal_(const double *T, const int *rank, const int *slot) {
  return Dilute(*T, CheckedRank(*rank), *slot);
}

// Same calling pattern as zero_dens_cal_. fluid and slot are passed through for the xenon critical
// part.
extern "C" double thc_res1_(const double *T, const double *rho_m, const int *rank,
                            const int *fluid, const int *slot) {
  return Residual(*T, *rho_m, CheckedRank(*rank), *fluid, *slot);
}
