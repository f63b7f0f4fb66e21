// The MBWR engine's residual energies, entropy and heat capacity, the volume
// derivative of u, and the antiderivative of the pressure over specific volume
// that the equal-area rule needs. All are closed forms of the residual
// Helmholtz energy
//   a_res = sum_{n=2..9} a_n D^(n-1)/(n-1) + sum_{k=0..5} a_{10+k} J_k
// and its temperature derivatives (L bar/mol; x 1e5/M gives J/kg).
#include <cmath>

#include "mbwr_equation.h"
#include "tpf/tpf_eos.h"

namespace tpf::mbwr {
namespace {

double PerMass(const State &s) { return 1e5 / s.eq.M; }

double Residual(const State &s, TemperatureForm form) {
  return ResidualIntegral(Temperature(s.eq, s.T, form), s);
}

double InternalEnergy(const State &s) {
  return PerMass(s) * Residual(s, TemperatureForm::kEnergy);
}
double Enthalpy(const State &s) {
  const double rho = s.D * s.eq.M;
  return InternalEnergy(s) + Pressure(s) / rho;
}
double Entropy(const State &s) { return -PerMass(s) * Residual(s, TemperatureForm::kFirst); }
double HeatCapacity(const State &s) {
  return PerMass(s) * Residual(s, TemperatureForm::kHeatCapacity);
}
// T (dp/dT) - p: the a1 term has no energy part, so it cancels exactly.
double Dudv(const State &s) {
  return -VolumeDerivative(0, Temperature(s.eq, s.T, TemperatureForm::kEnergy), s);
}
// The residual Helmholtz energy through the pressure antiderivative, whose
// logarithm of D cancels. At zero density both logarithms are infinite; the
// residual energy's limit there is 0.
double HelmholtzEnergy(const State &s) {
  if (s.D == 0.0) return 0.0;
  return -IntPdv(s) - s.eq.R_spec * s.T * std::log(s.D);
}

}  // namespace

double ResidualIntegral(const TemperatureFunctions &a, const State &s) {
  double polynomial = 0.0;
  for (int n = 9; n >= 2; --n) polynomial = polynomial * s.D + a[n] / (n - 1);
  polynomial *= s.D;
  // sum of F_k J_k by the recursion J_k = D^2k E/(2 gamma2) + k eps2 J_(k-1),
  // J_0 = (E - 1)/(2 gamma2), nested from k = 5 down.
  const double D2 = s.D * s.D;
  double S = 0.0, Q = 0.0;
  for (int k = 5; k >= 1; --k) {
    const double F = a[10 + k];
    S = (S + Q + F) * D2;
    Q = (Q + F) * k * s.eq.eps2;
  }
  Q += a[10];
  S += Q;
  return polynomial + (S * s.E - Q) * 0.5 / s.eq.gamma2;
}

double IntPdv(const State &s) {
  return -PerMass(s) * (s.eq.R * s.T * std::log(s.D) + Residual(s, TemperatureForm::kValue));
}
double IntDpdtdv(const State &s) {
  return -PerMass(s) * (s.eq.R * std::log(s.D) + Residual(s, TemperatureForm::kFirst));
}

}  // namespace tpf::mbwr

using tpf::mbwr::At;

extern "C" {

double mbwrx_u_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::InternalEnergy, rho, T, rank, slot);
}
double mbwrx_h_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::Enthalpy, rho, T, rank, slot);
}
double mbwrx_s_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::Entropy, rho, T, rank, slot);
}
double mbwrx_f_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::HelmholtzEnergy, rho, T, rank, slot);
}
double mbwrx_intpdv_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::IntPdv, rho, T, rank, slot);
}
double mbwrx_intdpdtdv_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::IntDpdtdv, rho, T, rank, slot);
}
double mbwrx_dudv_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::Dudv, rho, T, rank, slot);
}
double mbwrx_dudt_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::HeatCapacity, rho, T, rank, slot);
}

}  // extern "C"
