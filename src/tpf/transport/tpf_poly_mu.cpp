// Viscosity of water from temperature and density: the 1985 correlating
// equation of ordinary water substance without its critical enhancement
// factor, a dilute-gas term times exp(rho_r * S(x, y)) with x = 1/Tr - 1 and
// y = rho_r - 1. Pure function: no range test, no state.
#include <cmath>

#include "tpf/tpf_transport.h"

namespace {

constexpr int kRanks = 11;  // rank 0 is water; ranks 1 to 10 are empty rows

// T* (K), rho* (kg/m3), mu* (Pa s).
constexpr double Red_[kRanks][3] = {{647.226, 317.763, 5.5071e-5}};

// H0..H3 of the dilute term (H0 = 1 is implied), then the residual
// coefficients Hij (x^i y^j) in the order the exponent below reads them.
constexpr double data_[kRanks][23] = {
    {1.0,        0.978197,  0.579829,   -0.202354,  0.5132047, 0.3205656,  -0.7782567, 0.1885447,
     0.2151778,  0.7317883, 1.241044,   1.476783,   -0.2818107, -1.070786, -1.263184,  0.1778064,
     0.460504,   0.2340379, -0.4924179, -0.0417661, 0.1600435, -0.01578386, -0.003629481}};

// Validity range {Tmin K, Tmax K, pmax kPa, rho max mol/dm3}; kept with the
// coefficients for reference, the formula is evaluated outside it as well.
[[maybe_unused]] constexpr double val_limit_[kRanks][4] = {{251.165, 1275.0, 1000000.0, 73.96}};

}  // namespace

extern "C" double poly_mu_(const double *T, const double *rho, const int *rank) {
  if (*rank != 0) return 0.0;
  const double *red = Red_[0];
  const double *h = data_[0];
  const double tr = *T / red[0];
  const double rhor = *rho / red[1];

  const double tr2 = tr * tr;
  const double mu0 = std::sqrt(tr) / (1.0 + h[1] / tr + h[2] / tr2 + h[3] / (tr2 * tr));

  const double x = 1.0 / tr - 1.0;
  const double y = rhor - 1.0;
  const double x2 = x * x;
  const double x3 = x2 * x;
  const double x4 = x3 * x;
  const double x5 = x4 * x;
  const double y2 = y * y;
  const double y3 = y2 * y;
  const double y4 = y3 * y;
  const double y5 = y4 * y;
  const double y6 = y5 * y;
  const double s = (h[4] + h[5] * x + h[6] * x4 + h[7] * x5) +
                   (h[8] + h[9] * x + h[10] * x2 + h[11] * x3) * y +
                   (h[12] + h[13] * x + h[14] * x2) * y2 +
                   (h[15] + h[16] * x + h[17] * x2 + h[18] * x3) * y3 + (h[19] + h[20] * x3) * y4 +
                   h[21] * x * y5 + h[22] * x3 * y6;
  return red[2] * mu0 * std::exp(rhor * s);
}
