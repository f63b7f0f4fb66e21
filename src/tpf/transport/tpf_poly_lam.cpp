// Thermal conductivity of water from temperature and density: the
// interpolating equation for industrial use, a dilute-gas term, a density
// term and a term that carries the rise near the critical point. Pure
// function: no range test, no state. At zero density the last term's
// exponent is C3 / 0 = -inf and the term vanishes (IEEE arithmetic, no trap).
#include <cmath>

#include "tpf/tpf_transport.h"

namespace {

constexpr int kRanks = 11;  // rank 0 is water; ranks 1 to 10 are empty rows

// T* (K), rho* (kg/m3), lambda* (W/(m K)).
constexpr double Red_[kRanks][3] = {{647.26, 317.7, 1.0}};

// a0..a3, b0..b2, B1, B2, d1..d4, C1..C6.
constexpr double data_[kRanks][19] = {
    {0.0102811, 0.0299621, 0.0156146, -0.00422464, -0.39707, 0.400302, 1.06, -0.171587, 2.39219,
     0.0701309, 0.011852, 0.00169937, -1.02, 0.642857, -4.11717, -6.17937, 0.00308976, 0.0822994,
     10.0932}};

// Validity range {Tmin K, Tmax K, pmax kPa, rho max mol/dm3}; kept with the
// coefficients for reference, the formula is evaluated outside it as well.
[[maybe_unused]] constexpr double val_limit_[kRanks][4] = {{251.165, 1275.0, 1000000.0, 73.96}};

}  // namespace

extern "C" double poly_lam_(const double *T, const double *rho, const int *rank) {
  if (*rank != 0) return 0.0;
  const double *red = Red_[0];
  const double *c = data_[0];
  const double a0 = c[0], a1 = c[1], a2 = c[2], a3 = c[3];
  const double b0 = c[4], b1 = c[5], b2 = c[6], B1 = c[7], B2 = c[8];
  const double d1 = c[9], d2 = c[10], d3 = c[11], d4 = c[12];
  const double C1 = c[13], C2 = c[14], C3 = c[15], C4 = c[16], C5 = c[17], C6 = c[18];

  const double tr = *T / red[0];
  const double rhor = *rho / red[1];
  const double sqrtTr = std::sqrt(tr);
  const double tr2 = tr * tr;

  const double lambda0 = sqrtTr * (a0 + a1 * tr + a2 * tr2 + a3 * tr2 * tr);

  const double shifted = rhor + B2;
  const double lambda1 = b0 + b1 * rhor + b2 * std::exp(B1 * shifted * shifted);

  const double dT = std::fabs(tr - 1.0) + C4;
  const double dT06 = std::pow(dT, 0.6);
  const double Q = 2.0 + C5 / dT06;
  const double S = tr >= 1.0 ? 1.0 / dT : C6 / dT06;

  const double tr5 = tr2 * tr2 * tr;
  const double tr10 = tr5 * tr5;
  const double rhor2 = rhor * rhor;
  const double rhor5 = rhor2 * rhor2 * rhor;
  const double lambda2 =
      (d1 / tr10 + d2) * std::pow(rhor, 1.8) * std::exp(C1 * (1.0 - std::pow(rhor, 2.8))) +
      d3 * S * std::pow(rhor, Q) * std::exp((Q / (1.0 + Q)) * (1.0 - std::pow(rhor, 1.0 + Q))) +
      d4 * std::exp(C2 * sqrtTr * tr + C3 / rhor5);

  return red[2] * (lambda0 + lambda1 + lambda2);
}
