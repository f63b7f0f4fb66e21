// The MBWR equation along one isotherm, for the saturation solvers' Newton
// loops: the fifteen temperature functions are evaluated once per solve into
// an MbwrIsothermCoeffs record, and these operations take that record, the
// molar density and the rank's constants by value. They read no table and
// call no exponential or square root (the caller passes the factor
// ET = exp(gamma2 D^2) / T^2 with the exponential coefficients' T^2 folded in),
// and give what the general operations give at the same state.
#include <cmath>

#include "mbwr_equation.h"
#include "tpf/tpf_eos.h"

namespace tpf::mbwr {

MbwrIsothermCoeffs IsothermAt(const Equation &eq, double T) {
  const TemperatureFunctions a = Temperature(eq, T, TemperatureForm::kValue);
  MbwrIsothermCoeffs r{};
  const double T2 = T * T;
  for (int k = 0; k <= 5; ++k) r.c[k] = a[10 + k] * T2;  // c0..c5: a10..a15 times T^2
  for (int n = 9; n >= 1; --n) r.c[15 - n] = a[n];       // c6 = a9 ... c14 = a1
  return r;
}

double IsothermExpFactor(double gamma2, double D, double T) {
  return (1.0 / (T * T)) / std::exp(-gamma2 * D * D);
}

}  // namespace tpf::mbwr

namespace {

// sum_{n=1..9} w(n) a_n D^(n-1) by Horner, with a_n = c[15 - n].
template <class Weight>
double Polynomial(double D, const MbwrIsothermCoeffs &r, Weight w) {
  double sum = 0.0;
  for (int n = 9; n >= 1; --n) sum = sum * D + w(n) * r.c[15 - n];
  return sum;
}

// sum_{k=0..5} w(k) c_k D^(2k) by Horner in D^2.
template <class Weight>
double Exponential(double D, const MbwrIsothermCoeffs &r, Weight w) {
  const double D2 = D * D;
  double sum = 0.0;
  for (int k = 5; k >= 0; --k) sum = sum * D2 + w(k) * r.c[k];
  return sum;
}

}  // namespace

extern "C" {

double mbwrx_sat_pressure_(double D, double ET, const MbwrIsothermCoeffs *r) {
  const auto one = [](int) { return 1.0; };
  return 1e5 * D * (Polynomial(D, *r, one) + ET * D * D * Exponential(D, *r, one));
}

double mbwrx_sat_dpdv_(double D, double gamma2, double M, double ET, const MbwrIsothermCoeffs *r) {
  const double y2 = 2.0 * gamma2 * D * D;
  const double polynomial = Polynomial(D, *r, [](int n) { return double(n); });
  const double exponential = Exponential(D, *r, [y2](int k) { return 2 * k + 3 + y2; });
  return -1e5 * M * D * D * (polynomial + ET * D * D * exponential);
}

double mbwrx_sat_d2pdv2_(double D, double gamma2, double M, double eps2, double ET,
                         const MbwrIsothermCoeffs *r) {
  const double D2 = D * D;
  const double g4 = 4.0 / eps2 / eps2;
  const double polynomial = Polynomial(D, *r, [](int n) { return double(n) * (n + 1); });
  const double exponential = Exponential(D, *r, [&](int k) {
    return (2 * k + 3) * (2 * k + 4) + 2.0 * gamma2 * (4 * k + 9) * D2 + g4 * D2 * D2;
  });
  return 1e5 * M * M * D2 * D * (polynomial + ET * D2 * exponential);
}

double mbwrx_sat_intpdv_(double D, double M, double inverseT2, double eps2, double ET,
                         const MbwrIsothermCoeffs *r) {
  // c13 D + c12 D^2/2 + ... + c6 D^8/8: the a_n of n = 2..9 over n - 1.
  double polynomial = 0.0;
  for (int n = 9; n >= 2; --n) polynomial = polynomial * D + r->c[15 - n] / (n - 1);
  polynomial *= D;
  const double D2 = D * D;
  double Q = 0.0, S = 0.0;
  for (int k = 5; k >= 1; --k) {
    Q += r->c[k];
    S = (S + Q) * D2;
    Q *= k * eps2;
  }
  const double X = ((S + Q + r->c[0]) * ET - (Q + r->c[0]) * inverseT2) * (-0.5 * eps2);
  return -(1e5 / M) * (polynomial + X + r->c[14] * std::log(D));
}

}  // extern "C"
