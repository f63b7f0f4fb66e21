// The dilute-gas viscosity of a composite-viscosity rank by the Chapman-Enskog
// form c sqrt(T)/(sigma^2 Omega(T*)), with the reduced collision integral
// chosen per rank, and the three collision-integral forms. The rank gives the
// form and its coefficients, the slot the molecular constants, so one rank's
// form can be evaluated with another slot's constants.
#include <cmath>

#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf_comp_mu.h"

int omega_type_[TPF_COMPMU_OMEGA_RANKS] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 3, 3, 3, 3, 2};

double b_omega1_[TPF_COMPMU_RANKS][5] = {
    {0.355404, -0.464337, 0.0257353, 0, 0},
    {0.235156, -0.491266, 0.05211155, 0.05347906, -0.01537102},
    {0.431, -0.4623, 0.08406, 0.005341, -0.00331},
    {0.431, -0.4623, 0.08406, 0.005341, -0.00331},
    {4.9931822, -0.61122364, 0, 0.18535124, -0.11160946},
    {0.25104574, -0.47271238, 0, 0.060836515, 0},
    {0, 0, 0, 0, 0},
    {0.53583008, -0.4562963, 0.049911282, 0, 0},
    {0.4425728, -0.5138403, 0.1547566, -0.02821844, 0.001578286},
};

double b_omega2_[TPF_COMPMU_RANKS][9] = {
    {}, {}, {}, {}, {}, {},
    {-3.0328138281, 16.918880086, -37.189364917, 41.288861858, -24.61592114, 8.9488430959,
     -1.8739245042, 0.2096610139, -0.009657043707},
    {}, {}, {}, {}, {}, {}, {},
    {128.829355170398, -824.923907889772, 2218.37801659791, -3223.99202732053, 2718.40030222947,
     -1324.88234523685, 356.464839471621, -40.0927287567597, 0},
};

namespace {

const TpfPropertyTable &Table() { return *tpf::PropertyTable(); }

double ReducedTemperature(double T, int slot) {
  return T / tpf::Cell(Table(), tpf::col::kCollisionEnergy, slot);
}

// Ranks 25 to 31 have no coefficient rows; their kind stays 0 (three-term
// form), since only user ranks 15 to 24 are ever given another.
double Omega(double T, int rank, int slot) {
  switch (omega_type_[rank]) {
    case 1: return omega1_(T, rank, slot);
    case 2: return omega2_(T, rank, slot);
    default: {
      const double Tstar = ReducedTemperature(T, slot);
      return omega3_(&Tstar);
    }
  }
}

}  // namespace

extern "C" {

double omega1_(double T, int rank, int slot) {
  const double *b = b_omega1_[rank];
  const double L = std::log(ReducedTemperature(T, slot));
  return std::exp(b[0] + L * (b[1] + L * (b[2] + L * (b[3] + L * b[4]))));
}

// Omega = T* / sum b_k c^k with c = T*^(1/3).
double omega2_(double T, int rank, int slot) {
  const double *b = b_omega2_[rank];
  const double Tstar = ReducedTemperature(T, slot);
  const double c = std::cbrt(Tstar);
  double sum = 0.0;
  for (int k = 8; k >= 0; --k) sum = sum * c + b[k];
  return Tstar / sum;
}

double omega3_(const double *Tstar) {
  return 1.16145 * std::pow(*Tstar, -0.14874) + 0.52487 * std::exp(-0.7732 * *Tstar) +
         2.16178 * std::exp(-2.43787 * *Tstar);
}

double chapman_enskog1_(const double *T, const int *rank_, const int *slot_) {
  const int rank = tpf::compmu::CheckedRank(*rank_, TPF_COMPMU_OMEGA_RANKS);
  const int slot = *slot_;
  const double omega = Omega(*T, rank, slot);
  const TpfPropertyTable &t = Table();
  const double sigma = tpf::Cell(t, tpf::col::kCollisionDiameter, slot);
  const double c = tpf::Cell(t, tpf::col::kDiluteViscosityFactor, slot);
  const double x = *T;
  switch (rank) {
    case 9: return (0.0348379 * x - 1.03116 - 6.50264e-6 * x * x) * 1e-6;
    case 11: return (0.05099859 * x - 2.273638 - 2.402786e-5 * x * x) * 1e-6;
    case 12:
    case 13:  // the residual forms carry the whole viscosity
      return 0.026692 * std::sqrt(tpf::MolarMass(t, slot) * x) / (sigma * sigma * omega) * 0.0;
    case 14: return c / (sigma * sigma * omega) * 1e-6;  // no sqrt(T)
    default: return c * std::sqrt(x) / (sigma * sigma * omega);
  }
}

}  // extern "C"
