// The residual viscosity of the composite engine, delta-eta(T, rho_m): one
// published correlation per built-in rank, in micro-pascal seconds, and the
// user law (expression or callback) of ranks 15 to 24. The engine converts
// to Pa s. Every form but helium's and ethylene's, which carry the whole
// viscosity, vanishes at zero density.
#include <cmath>

#include "expressions/expressions.h"
#include "tpf_comp_mu.h"

namespace {

// N Tr^-t delta^d exp(-delta^l), the exponential absent when l is 0.
struct ExpTerm {
  // d and l are doubles here, so pow takes real density exponents.
  double N, t, d, l;
};

// The sum is in micro-pascal seconds, with no scaling.
template <int n>
double ExponentialTerms(const ExpTerm (&terms)[n], double Tr, double delta) {
  double sum = 0.0;
  for (const ExpTerm &k : terms) {
    double term = k.N * std::pow(Tr, -k.t) * std::pow(delta, k.d);
    // A zero l leaves the term without the exponential.
    if (k.l != 0.0) term *= std::exp(-std::pow(delta, k.l));
    sum += term;
  }
  return sum;
}

// Each row is {N, t, d, l}. Multiplying by 0.07336757153338225 is dividing by about 13.63, the
// reducing density that rank 2 of the conductivity uses.
constexpr ExpTerm kOxygen[] = {
    {17.67, 0.05, 1, 0}, {0.4042, 0, 5, 0}, {0.0001077, 2.1, 12, 0},
    {0.351, 0, 8, 1},    {-13.67, 0.5, 1, 2},
};
constexpr ExpTerm kNitrogen[] = {
    {10.72, 0.1, 2, 0},   {0.03989, 0.25, 10, 1}, {0.001208, 3.2, 12, 1},
    {-7.402, 0.9, 2, 2},  {4.62, 0.3, 1, 3},
};

// Free-volume form B of propane, isobutane, ethanol and R125.
struct FreeVolumeB {
  // delta = rho_m * deltaPerMolar and delta0 = g1 sqrt(Tr) + g2. f1 scales the free-volume term
  // and u scales the whole result: 1 for propane and isobutane, 1000 for ethanol and R125.
  double Tred, deltaPerMolar, g1, g2, f1, u;
  double e[3][4];  // e[j][i]: i the density power, j the inverse-temperature power
};

constexpr FreeVolumeB kPropane{369.82, 0.2, 2.15175430074, 2.50053938863, 1616.88405374, 1,
                               {{35.9873030195, -105.773052525, 58.9491587759, -9.59407868475},
                                {-180.512188564, 205.319740877, -129.7400331, 21.0726986598},
                                {87.7124888223, -129.21093261, 76.6280419971, -14.3971968187}}};
constexpr FreeVolumeB kIsobutane{
    407.817, 0.2590673575129534, 2.35255150838, 2.33859774637, 1940.3760699, 1,
    {{103.511763411, -210.649894193, 112.58036092, -18.19097459},
     {-312.670896234, 386.269696509, -223.242033154, 36.0438957232},
     {145.253750239, -214.963015527, 119.114788598, -21.396018405}}};
constexpr FreeVolumeB kEthanol{513.9, 0.1669170422300117, 12.7568864, -3.38264465, 23.7222995, 1000,
                               {{0.131194057, -0.0805700894, 0, 0},
                                {-0.382240694, 0.153811778, 0, 0},
                                {0, -0.110578307, 0, 0}}};
constexpr FreeVolumeB kR125{339.173, 0.2092487968194183, 0.299246403, 3.03379692, 0.141256365, 1000,
                            {{0, 0, 0, 0}, {0, -0.00509666198, 0, 0}, {0.0056774484, 0, 0, 0}}};

double FreeVolume(const FreeVolumeB &f, double T, double rho_m) {
  // tau = 1 / Tr is the inverse-temperature variable whose powers e's rows multiply.
  const double Tr = T / f.Tred, tau = 1.0 / Tr, delta = rho_m * f.deltaPerMolar;
  const double delta0 = f.g1 * std::sqrt(Tr) + f.g2;
  double sum = 0.0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) sum += f.e[j][i] * std::pow(delta, i) * std::pow(tau, j);
  // Both parts vanish at delta = 0. The free-volume part f1 (delta / (delta0 - delta) - delta /
  // delta0) grows without bound as delta nears delta0. At delta = delta0 / 2 it is f1 * (1 - 0.5)
  // = 0.5 f1.
  return f.u * (delta * delta * sum + f.f1 * (delta / (delta0 - delta) - delta / delta0));
}

double FreeVolumePoleB(const FreeVolumeB &f, double T) {
  // The pole in mol/dm3: delta0 computed as in FreeVolume, divided by deltaPerMolar.
  return (f.g1 * std::sqrt(T / f.Tred) + f.g2) / f.deltaPerMolar;
}

// Free-volume form A of R134a.
constexpr double kR134aDeltaPerMolar = 0.19931986878454128;

double R134aDelta0(double Tr) {
  // delta0 of R134a as a rational function of Tr. FreeVolumePole uses it too.
  return 3.16369563558749 / (1 - 0.0890173375206413 * Tr + 0.100035294666835 * Tr * Tr);
}

double R134a(double T, double rho_m) {
  const double Tr = T * 0.0026722963042142113, delta = rho_m * kR134aDeltaPerMolar;
  const double delta0 = R134aDelta0(Tr);
  const double inner = -0.00351593274583689 * delta + 0.000356029548982822 * std::pow(Tr, -6.0) +
                       0.00211101816245159 / (Tr * Tr) + 0.0139601414830897 / std::sqrt(Tr) -
                       0.00456435019673489 * Tr * Tr;
  // The last two terms equal 0.2147... * delta / (delta0 (delta0 - delta)). They are 0 at zero
  // density and have their pole at delta = delta0. The sum is scaled by 1000.
  return 1000 * (delta * (delta * inner - 0.0206900719208074) - 0.214763319539703 / delta0 +
                 0.214763319539703 / (delta0 - delta));
}

double CarbonDioxide(double T, double rho_m) {
  // r = rho_m * 44.0098..., so r follows the mass density. x enters only at high powers of r.
  const double x = 251.196 / T, r = rho_m * 44.00982299249192;
  const double r2 = r * r, r4 = r2 * r2;
  // Expanded, this is 0.004071119 r + 7.198037e-5 r^2 + 2.411697e-17 x^3 r^6 + (2.971072e-23 -
  // 1.627888e-23 x) r^8.
  return r * (0.004071119 +
              r * (7.198037e-5 + r4 * (2.411697e-17 * x * x * x +
                                       r2 * (2.971072e-23 - 1.627888e-23 * x))));
}

double Ammonia(double T, double rho_m) {
  const double x = 386.0 / T, x2 = x * x;
  // Starts at rho_m^2, with x = 386 / T in every coefficient but one.
  return rho_m * rho_m *
         (0.219664285 * x2 - 0.083651107 * x2 * x2 + rho_m * (0.0017366936 - 0.0064250359 * x) +
          rho_m * rho_m *
              (0.000167668649 * x2 - 0.000149710093 * x2 * x + 0.000077012274 * x2 * x2));
}

double Methane(double T, double rho_m) {
  const double Tr = T / 190.551, delta = rho_m / 10.139;
  const double Q = 0.41250137 - 0.14390912 / Tr;
  const double P = 0.10366993 + (0.40287464 - 0.24903524 / std::sqrt(Tr)) / Tr;
  const double b = 0.06575776 / (Tr * Tr) - 0.12953131;
  const double a = 0.02566628 - 0.03716526 / Tr;
  const double d2 = delta * delta;
  // A rational form in delta. Its numerator carries the factor delta, so it is 0 at zero density.
  return 12.149 * delta * (Q + P * delta + b * d2 + a * d2 * delta) /
         (1 + (0.03533815 / Tr - 0.38798341) * delta);
}

double DensityOnly(double rho_m) {
  const double d = rho_m * 0.17948368645851226, d2 = d * d;
  // At d = 0 the constant -0.139987 and -0.408387 / (-2.91733) cancel to about 0. The form has a
  // pole at d = 2.91733.
  return 51.12 * (-0.139987 - 0.0737927 * d + 0.517924 * d2 - 0.308875 * d2 * d +
                  0.108049 * d2 * d2 - 0.408387 / (d - 2.91733));
}

// The two linear terms in r are the correlation's separate constants.
double R123(double T, double rho_m) {
  const double r = rho_m * 152.9309912665699;
  // At r = 0 the constant -176.2849 and -322295.1 / (-1828.263) nearly cancel. The pole lies at r
  // = 1828.263.
  return -176.2849 - 0.02226484 * r + 5.550623e-5 * r * T - 0.1009812 * r + 6.161902e-5 * r * r -
         8.84048e-8 * r * r * r - 322295.1 / (r - 1828.263);
}

// Helium: the whole viscosity, a low-temperature form blended into a
// high-temperature one between 100 and 110 K.
double Helium(double T, double rho_m) {
  // 5.7037825 is ln(300), so above 300 K the coefficients B1 to B3 and E are frozen at their 300 K
  // values.
  const double L = T <= 300 ? std::log(T) : 5.7037825;
  const double L2 = L * L, L3 = L2 * L;
  const double g = rho_m * 4.0026 / 1000;  // g/cm3
  const double B1 = -47.5295259 / L + 87.6799309 - 42.0741589 * L + 8.33128289 * L2 -
                    0.589252385 * L3;
  const double B2 = 547.309267 / L - 904.870586 + 431.404928 * L - 81.4504854 * L2 +
                    5.37008433 * L3;
  const double B3 = -1684.39324 / L + 3331.0863 - 1632.19172 * L + 308.804413 * L2 -
                    20.2936367 * L3;
  const double E = std::exp(-0.135311743 / L + 1.00347841 + 1.20654649 * L - 0.149564551 * L2 +
                            0.0125208416 * L3);
  double X = B1 * g + B2 * g * g + B3 * g * g * g;
  // The cap keeps exp(X) finite at high density.
  if (X > 100) X = 100;
  double eta = E * std::exp(X);
  if (T > 100) {
    double H = 196 * std::pow(T, 0.71938) * std::exp(12.451 / T - 295.67 / (T * T) - 4.1249);
    // Between 100 and 110 K, H moves linearly from E to its full value. At 105 K, H is E + 0.5 (H
    // - E).
    if (T < 110) H = E + (H - E) * (T - 100) / 10;
    eta += H - E;
  }
  // The viscosity is divided by 10.
  return eta / 10;
}

// Ethylene: the whole viscosity.
double Ethylene(double T, double rho_m) {
  // Same g and theta as the ethylene conductivity. H1 is 0 at zero density because pow(0, 0.1) and
  // sqrt(0) are 0.
  const double g = rho_m * 28.054 / 1000;  // g/cm3
  const double theta = (g - 0.221) / 0.221, t = std::cbrt(T);
  const double t2 = t * t;
  const double H0 = -3509822.5018 / T + 2500840.6184 / t2 - 583655.40744 / t + 4554.9146583 +
                    22881.683403 * t - 4731.8682077 * t2 + 450.22249258 * T -
                    21.490688088 * t2 * t2 + 0.41649263233 * t2 * t2 * t;
  const double H1 =
      std::exp(-4.8544486732 - 1824.1971308 / T) *
      (std::exp(std::pow(g, 0.1) * (13.033585236 + 27808.928908 / std::pow(T, 1.5)) +
                theta * std::sqrt(g) * (1.5913024509 - 205.13573927 / T - 39478.454708 / (T * T))) -
       1);
  return (H0 + H1) / 10;
}

// Xenon: the excess form.
double Xenon(double T, double rho_m) {
  const double L = std::log(T / 26.32847824613);
  const double E = 50.05660460723 / T - 10.78336030151;
  const double Y = std::sqrt(rho_m) * (rho_m - 5.3593311454524) / 5.3593311454524;
  const double a = 2.984837805288 - L;
  // A background linear in rho_m plus an excess. The excess is 0 at zero density because both
  // exponentials then equal exp(E).
  return rho_m * (0.768059558541217 - 0.585958377425158 * a * a) +
         std::exp(E + (11.1406641168716 - 779.716643301403 * std::pow(T, -1.5)) *
                          std::pow(rho_m, 0.1) +
                  (0.0615104211699 + 10.7552268985402 / T + 70.1937254720167 / (T * T)) * Y) -
         std::exp(E);
}

double UserLaw(int rank, double T, double rho_m) {
  // Fetches the running record, creating it if needed.
  TPF_compmu *record = start_comp_mu_();
  TPF_compmu_law &law = record->law[rank];
  double args[2] = {T, rho_m};
  // A callback takes precedence over the expression. args holds {T, rho_m} in the order of the
  // names "temp" and "rho" used when the expression is set. An unset rank still holds expression
  // -1 and no callback, so it reaches EvaluateExpression with -1.
  if (law.callback != nullptr) return law.callback(&law.datum, args);
  return EvaluateExpression(law.expression, args);
}

// Micro-pascal seconds.
double Residual(double T, double rho_m, int rank) {
  // Rank is checked by the caller. Ranks 0 to 14 are built in and any rank above 14 is a user law.
  switch (rank) {
    case 0: return R134a(T, rho_m);
    case 1: return CarbonDioxide(T, rho_m);
    case 2: return ExponentialTerms(kOxygen, T / 154.581, rho_m * 0.07336757153338225);
    case 3: return ExponentialTerms(kNitrogen, T / 126.192, rho_m / 11.1839);
    case 4: return Ammonia(T, rho_m);
    case 5: return FreeVolume(kPropane, T, rho_m);
    case 6: return Methane(T, rho_m);
    case 7: return FreeVolume(kIsobutane, T, rho_m);
    case 8: return DensityOnly(rho_m);
    case 9: return FreeVolume(kEthanol, T, rho_m);
    case 10: return FreeVolume(kR125, T, rho_m);
    case 11: return R123(T, rho_m);
    case 12: return Helium(T, rho_m);
    case 13: return Ethylene(T, rho_m);
    case 14: return Xenon(T, rho_m);
    default: return UserLaw(rank, T, rho_m);
  }
}

}  // namespace

namespace tpf::compmu {

// Only ranks 0, 5, 7, 9 and 10 have a free-volume term. Each uses the same delta0 and density
// scaling as its residual form.
double FreeVolumePole(double T, int rank) {
  switch (rank) {
    case 0: return R134aDelta0(T * 0.0026722963042142113) / kR134aDeltaPerMolar;
    case 5: return FreeVolumePoleB(kPropane, T);
    case 7: return FreeVolumePoleB(kIsobutane, T);
    case 9: return FreeVolumePoleB(kEthanol, T);
    case 10: return FreeVolumePoleB(kR125, T);
    // HUGE_VAL stands for "no pole", so every molar density lies below it.
    default: return HUGE_VAL;
  }
}

}  // namespace tpf::compmu

extern "C" double visc_res1_(double T, double rho_m, int rank) {
  // The rank is checked against the 25-row tables, and the micro-pascal seconds of the residual
  // are scaled to Pa s.
  return Residual(T, rho_m, tpf::compmu::CheckedRank(rank, TPF_COMPMU_RANKS)) * 1e-6;
}
