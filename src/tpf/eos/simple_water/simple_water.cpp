// Simple water/steam model: a liquid of constant bulk modulus and constant
// thermal pressure coefficient, a perfect-gas vapour of constant cv, and a
// Clausius-Clapeyron saturation curve through the normal boiling point. Every
// (v, T) lies in one region: liquid up to the saturated-liquid volume of T,
// vapour from the saturated-vapour volume on, the saturated mixture between.
//
// Energies and entropies are built from one consistent Helmholtz function:
// the vapour's u(T) and s(v, T) are the perfect gas's, the liquid's follow
// from the saturated vapour through the latent terms of the Clapeyron
// relation and the liquid's own (du/dv) and (ds/dv) = (dp/dT)_v, and the
// mixture takes the lever rule in v.
#include <cmath>

#include "runtime/global_system.h"
#include "tpf/module_record.h"
#include "tpf/tpf_eos.h"

namespace {

constexpr double kP0 = 101320.0;                   // reference pressure (Pa)
constexpr double kT0 = 373.15;                     // normal boiling point (K)
constexpr double kInvT0 = 0.0026798874447273215;   // 1 / T0
constexpr double kRho0 = 958.39;                   // liquid density at (p0, T0)
constexpr double kKl = 2.2e9;                      // liquid bulk modulus (Pa)
constexpr double kBeta = 1650220.0;                // liquid (dp/dT)_v (Pa/K)
constexpr double kRv = 461.90777777777777;         // vapour gas constant (J/(kg K))
constexpr double kVv0 = 1.701153644668158;         // vapour volume at (p0, T0)
constexpr double kSfg0 = 6047.701996516147;        // entropy of vaporisation at T0
constexpr double kCvv = 1538.0922222222223;        // vapour cv (J/(kg K))
constexpr double kUv0 = 2000.0;                    // vapour internal energy at T0 (J/kg)
constexpr double kC1 = 615678273.0;                // beta T0 - p0
constexpr double kC2 = -1584321727.0;              // beta T0 - p0 - Kl

constexpr double kMuLiquid = 2.819e-4, kMuVapour = 1.227e-5;  // Pa s
constexpr double kLamLiquid = 0.679, kLamVapour = 0.025;      // W/(m K)
constexpr double kSigma = 0.05892;                            // N/m

tpf::ModuleSlot gSimplef{"TPF_simplef"};

TPF_simplef *Record() {
  TPF_simplef *r = tpf::ModuleRecord<TPF_simplef>(gSimplef);
  if (r != nullptr) return r;
  start_tpfsimplefluid_();
  return tpf::ModuleRecord<TPF_simplef>(gSimplef);
}

// The Clapeyron constant of the saturation law, from the entropy of
// vaporisation and the saturated volumes at the normal boiling point. It is
// set afresh during the run's first call and whenever it is still 0, so a
// first saturation request after the first call does not meet K = 0.
double ClapeyronK() {
  TPF_simplef *r = Record();
  if (firstc_() != 0 || r->clapeyron_k == 0.0)
    r->clapeyron_k = kSfg0 / (kVv0 - 1.0 / kRho0) * kT0 * kT0 / kP0;
  return r->clapeyron_k;
}

double LiquidVolume(double p, double T) {
  return std::exp(((p - kP0) - kBeta * (T - kT0)) / -kKl) / kRho0;
}
double LiquidPressure(double v, double T) {
  return kP0 - kKl * std::log(kRho0 * v) + kBeta * (T - kT0);
}
double LiquidDudv(double v) { return kKl * std::log(kRho0 * v) + kC1; }

// The two saturated states of one temperature and the slope of the curve.
struct Saturation {
  double T, p, v_v, v_l;
  double slope;  // dp_sat/dT = K p / T^2
  double K;
};

Saturation AtTemperature(double T) {
  const double K = ClapeyronK();
  const double p = kP0 * std::exp(-K * (1.0 / T - kInvT0));
  return {T, p, kRv * T / p, LiquidVolume(p, T), K * p / (T * T), K};
}

Saturation AtPressure(double p) {
  const double K = ClapeyronK();
  const double T = 1.0 / (kInvT0 - std::log(p / kP0) / K);
  return {T, p, kRv * T / p, LiquidVolume(p, T), K * p / (T * T), K};
}

enum class Region { kLiquid, kMixture, kVapour };

struct State {
  double v, T;
  Saturation sat;
  Region region;
  // Vapour mass fraction of a mixture: the lever rule in v.
  double quality() const { return (v - sat.v_l) / (sat.v_v - sat.v_l); }
};

State Classify(const double *v, const double *T) {
  const Saturation sat = AtTemperature(*T);
  const Region region = *v <= sat.v_l   ? Region::kLiquid
                        : *v >= sat.v_v ? Region::kVapour
                                        : Region::kMixture;
  return {*v, *T, sat, region};
}

double VapourEnergy(double T) { return kUv0 + kCvv * (T - kT0); }

double VapourEntropy(double v, double T) {
  return kCvv * std::log(T / kT0) + kRv * std::log(v / kVv0);
}

// The saturated vapour's energy less the latent energy T dv (dp_sat/dT - p/T),
// plus the integral of the liquid's (du/dv) from the saturated liquid to v.
double LiquidEnergy(double v, const Saturation &s) {
  return VapourEnergy(s.T) - s.T * (s.v_v - s.v_l) * (s.slope - s.p / s.T) +
         kC2 * (v - s.v_l) + kKl * (v * std::log(kRho0 * v) - s.v_l * std::log(kRho0 * s.v_l));
}

// The saturated vapour's entropy less the entropy of vaporisation
// dv dp_sat/dT, plus the integral of (dp/dT)_v = beta from the saturated liquid.
double LiquidEntropy(double v, const Saturation &s) {
  return VapourEntropy(s.v_v, s.T) - (s.v_v - s.v_l) * s.slope + kBeta * (v - s.v_l);
}

double Energy(const State &st) {
  switch (st.region) {
    case Region::kLiquid:
      return LiquidEnergy(st.v, st.sat);
    case Region::kVapour:
      return VapourEnergy(st.T);
    case Region::kMixture: {
      const double u_l = LiquidEnergy(st.sat.v_l, st.sat);
      return u_l + st.quality() * (VapourEnergy(st.T) - u_l);
    }
  }
  return 0.0;
}

double Entropy(const State &st) {
  switch (st.region) {
    case Region::kLiquid:
      return LiquidEntropy(st.v, st.sat);
    case Region::kVapour:
      return VapourEntropy(st.v, st.T);
    case Region::kMixture: {
      const double s_l = LiquidEntropy(st.sat.v_l, st.sat);
      return s_l + st.quality() * (VapourEntropy(st.sat.v_v, st.T) - s_l);
    }
  }
  return 0.0;
}

double Pressure(const State &st) {
  switch (st.region) {
    case Region::kLiquid:
      return LiquidPressure(st.v, st.T);
    case Region::kVapour:
      return kRv * st.T / st.v;
    case Region::kMixture:
      return st.sat.p;
  }
  return 0.0;
}

// (du/dT)_v of the liquid: the temperature derivative of LiquidEnergy at
// constant v, through the saturated volumes' slopes along the curve. It does
// not depend on v.
double LiquidDudt(const Saturation &s) {
  const double T = s.T, g = s.slope;
  const double dg = g * (s.K / (T * T) - 2.0 / T);
  const double dvl_dT = (g - kBeta) / (-kKl / s.v_l);
  const double dvv_dT = (g - kRv / s.v_v) / (-kRv * T / (s.v_v * s.v_v));
  return kCvv - T * ((dvv_dT - dvl_dT) * (g - s.p / T) + (s.v_v - s.v_l) * dg) -
         LiquidDudv(s.v_l) * dvl_dT;
}

// By region: liquid (the mixture too), vapour.
double ByPhase(const State &st, double liquid, double vapour) {
  return st.region == Region::kVapour ? vapour : liquid;
}

}  // namespace

extern "C" {

TPF_simplef *InitGlobalTPFSimplef(void) {
  TPF_simplef *r =
      tpf::CreateModuleRecord<TPF_simplef, gSimplef, &FreeTPF_SIMPLEF>("InitGlobalTPFSimplef");
  r->clapeyron_k = 0.0;
  return r;
}

void FreeTPF_SIMPLEF(int /*status*/, TPF_simplef *record) {
  tpf::EndOfRunReached(gSimplef);
  if (record != nullptr) record->clapeyron_k = 0.0;
}

int start_tpfsimplefluid_(void) {
  int registration = 0;
  tpf::StartModule<TPF_simplef, gSimplef, &InitGlobalTPFSimplef, &FreeTPF_SIMPLEF>(
      &registration);
  return registration;
}

double tpf_simple_satp_(const double *p, double *v_v, double *v_l, double *T) {
  const Saturation s = AtPressure(*p);
  *T = s.T;
  *v_v = s.v_v;
  *v_l = s.v_l;
  return s.slope;
}

void tpf_simple_satt_(const double *T, double *v_v, double *v_l, double *p) {
  const Saturation s = AtTemperature(*T);
  *p = s.p;
  *v_v = s.v_v;
  *v_l = s.v_l;
}

double tpf_simple_p_(const double *v, const double *T, const int * /*rank*/) {
  return Pressure(Classify(v, T));
}

double tpf_simple_dpdv_(const double *v, const double *T, const int * /*rank*/) {
  const State st = Classify(v, T);
  if (st.region == Region::kMixture) return 0.0;
  return ByPhase(st, -kKl / *v, -kRv * *T / (*v * *v));
}

double tpf_simple_dpdrho_(const double *v, const double *T, const int * /*rank*/) {
  const State st = Classify(v, T);
  if (st.region == Region::kMixture) return 0.0;
  return ByPhase(st, kKl * *v, kRv * *T);
}

double tpf_simple_dpdt_(const double *v, const double *T, const int * /*rank*/) {
  const State st = Classify(v, T);
  if (st.region == Region::kMixture) return st.sat.slope;
  return ByPhase(st, kBeta, kRv / *v);
}

double tpf_simple_u_(const double *v, const double *T, const int * /*rank*/) {
  return Energy(Classify(v, T));
}

double tpf_simple_h_(const double *v, const double *T, const int * /*rank*/) {
  const State st = Classify(v, T);
  return Energy(st) + Pressure(st) * *v;
}

double tpf_simple_s_(const double *v, const double *T, const int * /*rank*/) {
  return Entropy(Classify(v, T));
}

double tpf_simple_dudv_(const double *v, const double *T, const int * /*rank*/) {
  const State st = Classify(v, T);
  return st.region == Region::kLiquid ? LiquidDudv(*v) : 0.0;
}

double tpf_simple_dudt_(const double *v, const double *T, const int * /*rank*/) {
  const State st = Classify(v, T);
  return st.region == Region::kVapour ? kCvv : LiquidDudt(st.sat);
}

double tpf_simple_mu_(const double *v, const double *T, const int * /*rank*/) {
  return ByPhase(Classify(v, T), kMuLiquid, kMuVapour);
}

double tpf_simple_lam_(const double *v, const double *T, const int * /*rank*/) {
  return ByPhase(Classify(v, T), kLamLiquid, kLamVapour);
}

double tpf_simple_sigma_(const double * /*T*/, const int * /*rank*/) { return kSigma; }

void tpf_simple_crit_(double *p, double *v, double *T) {
  *p = 3.0e7;
  *v = 0.002;
  *T = 600.0;
}

void tpf_simple_trip_(double *p, double *v, double *T) {
  *p = 1.0;
  *v = 0.001;
  *T = 173.15;
}

void tpf_simple_max_(double *p, double *v, double *T) {
  *p = 1.0e6;
  *v = 1.0 / 1200.0;
  *T = 1007.0;
}

double tpf_simple_pv_(const double *p, const double *v, double *T, const int * /*start_flag*/,
                      int * /*count*/) {
  const Saturation s = AtPressure(*p);
  if (*v <= s.v_l)
    *T = kT0 + ((*p - kP0) + kKl * std::log(kRho0 * *v)) / kBeta;
  else if (*v >= s.v_v)
    *T = *p * *v / kRv;
  else
    *T = s.T;
  return *T;
}

double tpf_simple_pt_(const double *p, const double *T, int * /*phase*/, int *count,
                      const int * /*rank*/) {
  *count = 0;
  if (*T <= AtPressure(*p).T) return LiquidVolume(*p, *T);
  return kRv * *T / *p;
}

void tpf_simple_init_(void) {}

}  // extern "C"
