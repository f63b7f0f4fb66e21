// Critical enhancement of the thermal conductivity, lambda_c (W/(m K)).
//
// A slot with critical-enhancement constants (nu column > 0) takes the
// simplified crossover model of Olchowy and Sengers: the enhancement grows
// with the excess of the isothermal susceptibility over its value at a
// reference temperature far above the critical one, and vanishes where there
// is no excess. A slot without them takes the closed form of its first
// constituent: methane, ammonia, helium-4 or R123; any other fluid has none.
//
// The twins differ only in how they ask the front end: lam_crit_ works by
// specific volume and evaluates the fluid's viscosity; lam_crit_2_ works by
// density and reuses the viscosity cached in the caller's component. Both are
// pure: no state, no messages.
#include <cmath>

#include "frontend_services.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_transport.h"

namespace {

using tpf::transport::Frontend;

constexpr double kInversePi = 0.3183098861837907;
constexpr double kTwoOverPi = 0.6366197723675814;

// Constituents that carry a closed form.
constexpr int kMethane = 4;
constexpr int kAmmonia = 22;
constexpr int kHelium4 = 23;
constexpr int kR123 = 26;

// The slot's constants: molar mass (g/mol) of the transport engines, the
// equation's molar gas constant, the critical point (K, kPa, mol/dm3) and the
// crossover constants.
struct SlotConstants {
  double M, R;
  tpf::StatePoint crit;
  tpf::CriticalEnhancementConstants cross;
  int first_constituent;
};

SlotConstants ConstantsOf(int slot) {
  const TpfPropertyTable &t = *tpf::PropertyTable();
  return {tpf::MolarMass(t, slot), tpf::GasConstantEos(t, slot), tpf::CriticalPoint(t, slot),
          tpf::CriticalEnhancement(t, slot), tpf::Constituent(t, slot, 0)};
}

// lam_crit_: the front end by specific volume, the fluid's own viscosity.
struct ByVolume {
  double T, rho, v;
  int fluid;

  ByVolume(double T_, double rho_, int fluid_) : T(T_), rho(rho_), v(1.0 / rho_), fluid(fluid_) {}

  double DpDrho() const { return DpDrhoAt(T); }
  double DpDrhoAt(double temperature) const {
    return Frontend().dpdrho(&v, &temperature, &fluid);
  }
  double DpDt() const { return Frontend().dpdt(&v, &T, &fluid); }
  // The front end reads neither the pressure nor the fourth argument.
  double Viscosity() const {
    const double p = 1.0e6, x = 1.0;
    return Frontend().mu(&p, &v, &T, &x, &fluid);
  }
  static double NuOverGamma(const tpf::CriticalEnhancementConstants &c) {
    return c.nu / c.gamma;
  }
  // rho_m cp_m R0 k T / (6 pi eta xi) with rho_m in mol/dm3 (x 1e9 with the
  // viscosity in micro-pascal seconds) and Boltzmann's constant from R.
  static double Amplitude(double rhoM, double cpM, double R0, double R, double T, double eta,
                          double xi) {
    const double k = R / 6.0221367e23;
    const double etaMicro = eta * 1.0e6;
    return (rhoM * 1.0e9 * cpM * R0 * k * T * kInversePi) / (6.0 * etaMicro * xi);
  }
};

// lam_crit_2_: the front end by density, the component's cached viscosity.
struct ByDensity {
  double T, rho, v;
  int fluid, component;

  ByDensity(double T_, double rho_, int fluid_, int component_)
      : T(T_), rho(rho_), v(1.0 / rho_), fluid(fluid_), component(component_) {}

  double DpDrho() const { return -Frontend().dpdv_2(&rho, &T, &fluid) / (rho * rho); }
  double DpDrhoAt(double temperature) const {
    return Frontend().dpdrho_2(&rho, &temperature, &fluid);
  }
  double DpDt() const { return Frontend().dpdt_2(&rho, &T, &fluid); }
  double Viscosity() const { return Frontend().mu_1p(&rho, &T, &component); }
  static double NuOverGamma(const tpf::CriticalEnhancementConstants &c) {
    return c.nu_over_gamma;
  }
  // The same amplitude with rho_m in mol/m3 and the viscosity in Pa s.
  static double Amplitude(double rhoM, double cpM, double R0, double R, double T, double eta,
                          double xi) {
    return (rhoM * 1000.0 * cpM * R0 * R * 1.6605401866749387e-24 * T * kInversePi) /
           (eta * 6.0 * xi);
  }
};

template <class State>
double Crossover(const State &s, const SlotConstants &c) {
  const tpf::CriticalEnhancementConstants &x = c.cross;
  const double rhoM = s.rho / c.M;
  const double chiT = 1.0 / s.DpDrho();
  const double chiRef = x.T_ref / (s.T * s.DpDrhoAt(x.T_ref));
  const double dchi = chiT - chiRef;
  // No excess susceptibility over the reference: no enhancement.
  if (dchi <= 0.0) return 0.0;

  const double rhoc = c.crit.rho;
  const double dchiStar = dchi * c.crit.p * rhoM / (rhoc * rhoc * c.M / 1000.0);
  const double xi = x.xi0 * std::pow(dchiStar * x.inverse_Gamma, State::NuOverGamma(x));

  const double cvM = Frontend().cv(&s.v, &s.T, &s.fluid) * c.M / 1000.0;
  const double cpM = Frontend().cp(&s.v, &s.T, &s.fluid) * c.M / 1000.0;
  const double y = x.qD * xi;
  const double omega = kTwoOverPi * (((cpM - cvM) / cpM) * std::atan(y) + (cvM / cpM) * y);
  const double cutoff = y * rhoc / rhoM;
  const double omega0 = kTwoOverPi * (1.0 - std::exp(-1.0 / (1.0 / y + cutoff * cutoff / 3.0)));
  const double eta = s.Viscosity();
  return State::Amplitude(rhoM, cpM, x.R0, c.R, s.T, eta, xi) * (omega - omega0);
}

template <class State>
double Methane(const State &s, const SlotConstants &c) {
  constexpr double kR = 8.31451;
  const double Tc = c.crit.T, rhoc = c.crit.rho;
  const double rhoM = s.rho / c.M;
  const double tau = Tc / s.T;
  const double delta = rhoM / rhoc;
  const double etaMicro = s.Viscosity() * 1.0e6;
  const double X = std::fabs(rhoM) > 1e-12 ? s.DpDt() * 0.001 / kR / rhoM : 1.0;
  const double Y = s.DpDrhoAt(s.T) * (c.M / 1000.0) / kR / s.T;
  double K = 0.28631 * delta * tau / Y;
  if (K < 0.0) K = 100000.0;
  const double dRho = (rhoc - rhoM) / rhoc;
  const double D = std::exp(-(2.646 * std::sqrt(std::fabs((Tc - s.T) / Tc)) + 2.678 * dRho * dRho));
  return 0.001 * (91.855 / (etaMicro * tau * tau)) * X * X * std::pow(K, 0.4681) * D;
}

// Ammonia needs nothing of the front end: its critical point is written into
// the form. Close to the critical temperature and away from the critical
// densities the distance t is clamped, so the powers and the logarithm stay
// finite; the square roots and the exponential keep the true distance.
double Ammonia(double T, double rho, const SlotConstants &c) {
  const double rhoM = rho / c.M;
  const double dT = std::fabs(T - 405.4) / 405.4;
  const bool clamped = T > 404.4 && T < 406.5 && (rhoM < 9.6 || rhoM > 18.0);
  const double t = clamped ? 0.002 : dT;
  double A = 100.0, B = -100.0;
  if (t != 0.0) {
    const double etaB = (1.6 * dT + 2.6) * 1e-5;
    const double P = (2.18 - 0.12 / std::exp(17.8 * dT)) * 1e5;
    const double xiA = 1.34e-10 * (1.0 + std::sqrt(dT)) / std::pow(t, 0.63);
    const double N = 1.656792e-23 * T * T * P * P * 4.23e-9 * (1.0 + 1.429 * std::sqrt(dT)) /
                     std::pow(t, 1.24);
    // 6 x 3.14159, as the correlation was fitted.
    const double Dn = 18.849539999999998 * etaB * xiA;
    A = (N / Dn) * std::exp(-36.0 * dT * dT);
    B = 16.5 * std::log(t) + 143.35;
  }
  const double B2 = B * B;
  if (rhoM / c.crit.rho < 0.6) {
    const double scale = rho / 141.0;
    return scale * scale * A * B2 / (B2 + 84.6 * 84.6);
  }
  const double d = rho - 225.6;
  return A * B2 / (B2 + d * d);
}

// Helium-4 between 3.5 and 12 K. Near its critical point the compressibility
// of the equation of state is blended with that of the scaled equation; a
// blend that cannot be evaluated fails the test kappa >= 0 and gives 0.
template <class State>
double Helium(const State &s, const SlotConstants &c) {
  constexpr double x0 = 0.392, E = 2.8461, b = 0.27156, beta = 0.3554, gammaS = 1.1743,
                   deltaS = 4.304, rhocS = 69.158, TcS = 5.18992, pcS = 227460.0;
  const double T = s.T, rho = s.rho;
  if (T < 3.5 || T > 12.0) return 0.0;
  const double rhoM = rho / c.M;
  if (rhoM <= 0.0) return 0.0;
  double kappa = 0.001 / (s.DpDrhoAt(T) * (c.M / 1000.0) * rhoM);
  const double dr = std::fabs(rho - rhocS) / rhocS;
  const double dt = std::fabs(T - TcS) / TcS;
  const double F = (5.0 * dt) * (5.0 * dt) + (4.0 * dr) * (4.0 * dr);
  if (F < 1.0) {
    const double x = std::pow(dt / dr, 1.0 / beta);
    const double y = std::pow((x + x0) / x0, 2.0 * beta);
    const double W = std::pow(1.0 + b * y, (gammaS - 1.0) / (2.0 * beta));
    const double H = E * W * (x + x0) / x0;
    const double dH = E * W / x0 + (gammaS - 1.0) * E * b * y * W / (x0 * (1.0 + b * y));
    const double G = std::pow(dr, deltaS - 1.0) * (deltaS * H - x * dH / beta);
    const double ratio = rhocS / rho;
    const double kappaS = ratio * ratio / G / pcS;
    kappa = F * kappa + (1.0 - F) * kappaS;
  }
  if (!(kappa >= 0.0 && rho > 0.0)) return 0.0;
  const double dpdt = s.DpDt();
  const double eta = s.Viscosity();
  return 1.2924514424609265e-16 * T * T * std::sqrt(kappa) * dpdt * dpdt *
         std::exp(-18.66 * dt * dt - 4.25 * dr * dr * dr * dr) / (rho * eta);
}

double R123(double T, double rho, const SlotConstants &c) {
  const double rhoM = rho / c.M;
  const double dT = 456.831 / T - 1.0;
  const double dRho = rhoM / 3.596417 - 1.0;
  return 0.00486742 * std::exp(-100.0 * std::pow(dT, 4) - 7.08535 * dRho * dRho);
}

template <class State>
double Enhancement(const State &s, int slot) {
  const SlotConstants c = ConstantsOf(slot);
  if (c.cross.nu > 0.0) return Crossover(s, c);
  switch (c.first_constituent) {
    case kMethane:
      return Methane(s, c);
    case kAmmonia:
      return Ammonia(s.T, s.rho, c);
    case kHelium4:
      return Helium(s, c);
    case kR123:
      return R123(s.T, s.rho, c);
    default:
      return 0.0;
  }
}

}  // namespace

extern "C" double lam_crit_(const double *T, const double *rho, const int *fluid,
                            const int *slot) {
  return Enhancement(ByVolume(*T, *rho, *fluid), *slot);
}

extern "C" double lam_crit_2_(const double *T, const double *rho, const int *fluid,
                              const int *slot, const int *component) {
  return Enhancement(ByDensity(*T, *rho, *fluid, *component), *slot);
}
