// Viscosity of parahydrogen (rank 0) and normal hydrogen (rank 1): a dilute
// term and an excess term whose form depends on temperature and density (a
// dilute-gas excess up to the liquid line, a dense excess above it, both
// frozen at 100 K above 100 K). Micro-pascal seconds inside, Pa s out.
#include <cmath>

#include "tpf_hydrogen_transport.h"

// {Tmin K, Tmax K, pmax kPa, maximum molar density mol/dm3} by rank.
double val_limit_[2][4] = {{13.8, 400, 121000, 66.94}, {13.957, 400, 121000, 38.148}};

namespace {

using tpf::hydrogen::Defined;

constexpr double kDilute[9] = {-2.775671778154e-5, 0.001347359367871, -0.02773173035271,
                               0.3175128582601,    -2.16362638763,    9.12981271473,
                               -23.08233586574,    31.85762039455,    -18.41091042788};

// exvdil_visc_(100, 27) - exc_visc_(100, 27, 0): joins the two excess forms
// at 27 mol/dm3 above 100 K (used for both ranks).
constexpr double kJoin = 4.228342552335426;

struct DenseExcess {
  double g0, G[7];
};
constexpr DenseExcess kDense[2] = {
    {0.311, {-10.99981128, 8.987269839, -381.3005056, 1.099399458, 18.95876508, 1231.422148,
             59.50473265}},
    {0.0705565, {-13.24266117873, 191.1147702539, 21.84151514282, -1157.010275059,
                 18.95048470537, -3186.427506942, 97718.27164811}},
};

double GramsPerCm3(double rho_m) { return rho_m * tpf::hydrogen::kExcessMolarMass / 1000.0; }

}  // namespace

extern "C" {

double dil_visc_(const double *T, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  return tpf::hydrogen::DiluteSeries(*T, kDilute);
}

double exvdil_visc_(const double *T, const double *rho_m, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  const double g = GramsPerCm3(*rho_m);
  const double q = std::pow(g / 0.07, 1.5);
  return 0.1 * 320.3454676930223 * g *
         std::exp(1.2038168465343888 * q - 6e-6 * std::exp(127.2 * g)) *
         std::exp((10.0 + 7.2 * q * (q * q * q - 1.0) - 17.63 * std::exp(-58.75 * q * q)) / *T);
}

double exc_visc_(const double *T, const double *rho_m, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  const DenseExcess &c = kDense[*rank];
  const double g = GramsPerCm3(*rho_m), t = *T;
  const double theta = std::sqrt(g) * (g - c.g0) / c.g0;
  const double E0 = c.G[0] + c.G[1] / t;
  const double D = E0 + std::pow(g, 0.1) * (c.G[2] + c.G[3] / std::pow(t, 1.5)) +
                   theta * (c.G[4] + c.G[5] / t + c.G[6] / (t * t));
  return 0.1 * (std::exp(D) - std::exp(E0));
}

// rho in kg/m3.
double visc_res2_(const double *T, const double *rho, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  const double rho_m = *rho / tpf::hydrogen::kMolarMass;
  if (*T > 100.0) {
    const double T100 = 100.0;
    if (rho_m > 27.0) return exc_visc_(&T100, &rho_m, rank) + kJoin;
    return exvdil_visc_(&T100, &rho_m, rank);
  }
  const double rho_l = 49.0 - 0.2204 * *T;  // the liquid line
  if (rho_m <= rho_l) return exvdil_visc_(T, &rho_m, rank);
  return exvdil_visc_(T, &rho_l, rank) + exc_visc_(T, &rho_m, rank) - exc_visc_(T, &rho_l, rank);
}

double spec_mu_(const double *T, const double *rho, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  return (dil_visc_(T, rank) + visc_res2_(T, rho, rank)) * 1e-6;
}

}  // extern "C"
