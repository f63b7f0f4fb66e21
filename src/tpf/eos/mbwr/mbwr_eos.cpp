// The MBWR pressure and its analytic derivatives in specific volume (to third
// order) and temperature (to second order). Each operation reads its
// coefficients and the slot's constants afresh, builds the fifteen temperature
// functions with one square root, the exponential factor with one exponential,
// and sums the terms in D by Horner's rule.
#include <cmath>
#include <cstdio>

#include "mbwr_equation.h"
#include "runtime/qorutils.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace tpf::mbwr {
namespace {

// One term of a temperature function: a_n gets b[coefficient] T^(twiceK / 2).
struct Term {
  int n;
  int coefficient;
  int twiceK;
};
constexpr Term kTerms[kCoefficients] = {
    {2, 0, 2},   {2, 1, 1},   {2, 2, 0},   {2, 3, -2},  {2, 4, -4},             // a2
    {3, 5, 2},   {3, 6, 0},   {3, 7, -2},  {3, 8, -4},                          // a3
    {4, 9, 2},   {4, 10, 0},  {4, 11, -2},                                      // a4
    {5, 12, 0},                                                                 // a5
    {6, 13, -2}, {6, 14, -4},                                                   // a6
    {7, 15, -2},                                                                // a7
    {8, 16, -2}, {8, 17, -4},                                                   // a8
    {9, 18, -4},                                                                // a9
    {10, 19, -4}, {10, 20, -6},                                                 // a10
    {11, 21, -4}, {11, 22, -8},                                                 // a11
    {12, 23, -4}, {12, 24, -6},                                                 // a12
    {13, 25, -4}, {13, 26, -8},                                                 // a13
    {14, 27, -4}, {14, 28, -6},                                                 // a14
    {15, 29, -4}, {15, 30, -6}, {15, 31, -8},                                   // a15
};

// T^k of every exponent the equation uses, with one square root.
struct Powers {
  double T, root, inverse[5];  // inverse[j] = T^-j
  explicit Powers(double T_) : T(T_), root(std::sqrt(T_)) {
    inverse[0] = 1.0;
    for (int j = 1; j < 5; ++j) inverse[j] = inverse[j - 1] / T;
  }
  double Of(int twiceK) const {
    if (twiceK == 2) return T;
    if (twiceK == 1) return root;
    return inverse[-twiceK / 2];
  }
};

// d^j(T^k)/dT^j = (falling factorial of k) T^(k-j): the factor each form puts
// on b T^k, the power of 1/T taken out of the sum in FormScale.
double FormWeight(TemperatureForm form, double k) {
  switch (form) {
    case TemperatureForm::kValue:
      return 1.0;
    case TemperatureForm::kFirst:
      return k;
    case TemperatureForm::kSecond:
      return k * (k - 1.0);
    case TemperatureForm::kEnergy:
      return 1.0 - k;
    case TemperatureForm::kHeatCapacity:
      return -k * (k - 1.0);
  }
  return 0.0;
}
double FormScale(TemperatureForm form, const Powers &t) {
  switch (form) {
    case TemperatureForm::kFirst:
    case TemperatureForm::kHeatCapacity:
      return t.inverse[1];
    case TemperatureForm::kSecond:
      return t.inverse[2];
    default:
      return 1.0;
  }
}

const TpfPropertyTable &TableFor(int slot) {
  const TpfPropertyTable *table = tpf::PropertyTable();
  if (table == nullptr || slot < 0 || slot >= TPF_PROPERTY_SLOTS) {
    qorfprintf(stderr, "\nMBWR equation: no property table entry for slot %d.\n", slot);
    QorExit(1);
  }
  return *table;
}

// The k-th rising factorial n (n+1) ... (n+k-1): the bracket factor of a
// polynomial term a_n D^n.
double Rising(int order, int n) {
  double f = 1.0;
  for (int i = 0; i < order; ++i) f *= n + i;
  return f;
}

// The bracket factor of an exponential term a D^m E, a polynomial in
// y = gamma2 D^2 (it reduces to Rising(order, m) at y = 0).
double ExponentialFactor(int order, int m, double y) {
  switch (order) {
    case 0:
      return 1.0;
    case 1:
      return m + 2.0 * y;
    case 2:
      return m * (m + 1.0) + 2.0 * (2 * m + 3) * y + 4.0 * y * y;
    default:
      return m * (m + 1.0) * (m + 2.0) +
             y * (6.0 * (m + 2) * (m + 2) + y * (12.0 * (m + 3) + 8.0 * y));
  }
}

// B_order of the pressure-like sum of a at the state.
double VolumeBracket(int order, const TemperatureFunctions &a, const State &s) {
  double polynomial = 0.0;
  for (int n = 9; n >= 1; --n) polynomial = polynomial * s.D + Rising(order, n) * a[n];
  const double D2 = s.D * s.D;
  const double y = s.eq.gamma2 * D2;
  double exponential = 0.0;
  for (int j = 5; j >= 0; --j)
    exponential = exponential * D2 + a[10 + j] * ExponentialFactor(order, 2 * j + 3, y);
  return polynomial + s.E * D2 * exponential;
}

double D2pdv2(const State &s) {
  return VolumeDerivative(2, Temperature(s.eq, s.T, TemperatureForm::kValue), s);
}
double D3pdv3(const State &s) {
  return VolumeDerivative(3, Temperature(s.eq, s.T, TemperatureForm::kValue), s);
}
double D2pdtdv(const State &s) {
  return VolumeDerivative(1, Temperature(s.eq, s.T, TemperatureForm::kFirst), s);
}
double D3pdv2dt(const State &s) {
  return VolumeDerivative(2, Temperature(s.eq, s.T, TemperatureForm::kFirst), s);
}
double D2pdt2(const State &s) {
  return VolumeDerivative(0, Temperature(s.eq, s.T, TemperatureForm::kSecond), s);
}

}  // namespace

Equation EquationOf(int rank, int slot) {
  if (rank < 0 || rank >= kRanks || gamma2[rank] == 0.0) {
    qorfprintf(stderr, "\nMBWR equation: rank %d is not initialised.\n", rank);
    QorExit(1);
  }
  const TpfPropertyTable &t = TableFor(slot);
  return {G2[rank].data(),     GasConstantEos(t, slot) / 100.0, MolarMassEos(t, slot),
          SpecificGasConstant(t, slot), gamma2[rank], eps2[rank]};
}

TemperatureFunctions Temperature(const Equation &eq, double T, TemperatureForm form) {
  const Powers t(T);
  TemperatureFunctions a{};
  a[1] = eq.R * FormWeight(form, 1.0) * T;
  for (const Term &term : kTerms)
    a[term.n] += eq.b[term.coefficient] * FormWeight(form, 0.5 * term.twiceK) * t.Of(term.twiceK);
  const double scale = FormScale(form, t);
  if (scale != 1.0)
    for (double &value : a) value *= scale;
  return a;
}

State StateWithFactor(double rho, double T, int rank, int slot, double E) {
  const Equation eq = EquationOf(rank, slot);
  return {eq, rho / eq.M, T, E};
}

State StateAt(double rho, double T, int rank, int slot) {
  State s = StateWithFactor(rho, T, rank, slot, 0.0);
  s.E = std::exp(s.eq.gamma2 * s.D * s.D);
  return s;
}

double VolumeDerivative(int order, const TemperatureFunctions &a, const State &s) {
  double factor = 1e5 * s.D;
  for (int i = 0; i < order; ++i) factor *= -s.eq.M * s.D;
  return factor * VolumeBracket(order, a, s);
}

double Pressure(const State &s) {
  return VolumeDerivative(0, Temperature(s.eq, s.T, TemperatureForm::kValue), s);
}
double Dpdv(const State &s) {
  return VolumeDerivative(1, Temperature(s.eq, s.T, TemperatureForm::kValue), s);
}
double Dpdt(const State &s) {
  return VolumeDerivative(0, Temperature(s.eq, s.T, TemperatureForm::kFirst), s);
}

}  // namespace tpf::mbwr

using tpf::mbwr::At;

extern "C" {

double mbwrx_pressure_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::Pressure, rho, T, rank, slot);
}
double mbwrx_dpdv_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::Dpdv, rho, T, rank, slot);
}
double mbwrx_dpdt_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::Dpdt, rho, T, rank, slot);
}
double mbwrx_d2pdv2_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::D2pdv2, rho, T, rank, slot);
}
double mbwrx_d3pdv3_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::D3pdv3, rho, T, rank, slot);
}
double mbwrx_d2pdtdv_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::D2pdtdv, rho, T, rank, slot);
}
double mbwrx_d3pdv2dt_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::D3pdv2dt, rho, T, rank, slot);
}
double mbwrx_d2pdt2_(const double *rho, const double *T, const int *rank, const int *slot) {
  return At(&tpf::mbwr::D2pdt2, rho, T, rank, slot);
}

}  // extern "C"
