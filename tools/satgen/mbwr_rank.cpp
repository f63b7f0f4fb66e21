// The MBWR adapter: the library's equation of one engine rank on its slot.
#include "equation_of_state.h"
#include "tpf/eos/mbwr/mbwr_module.h"
#include "tpf/tpf_eos.h"

namespace satgen {

MbwrRank::MbwrRank(int rank, int slot) : rank_(rank), slot_(slot) {
  tpf::mbwr::ActivateRank(rank);
}

double MbwrRank::Pressure(double rho, double T) const {
  return mbwrx_pressure_(&rho, &T, &rank_, &slot_);
}

double MbwrRank::DpDv(double rho, double T) const {
  return mbwrx_dpdv_(&rho, &T, &rank_, &slot_);
}

// Upper limit first: the interface's integral runs from 1 / rho1 to 1 / rho2, and the equal-area
// and Gibbs-energy code depends on that sign.
double MbwrRank::IntegralPdv(double rho1, double rho2, double T) const {
  return mbwrx_intpdv_(&rho2, &T, &rank_, &slot_) - mbwrx_intpdv_(&rho1, &T, &rank_, &slot_);
}

PhaseVolumes MbwrRank::Refine(double T, PhaseVolumes v) const {
  double rhoV = 1 / v.vapour;
  double rhoL = 1 / v.liquid;
  double pLiquid = 0;
  // The densities are passed by address and read back as the refined state; pLiquid is not used
  // afterwards.
  mbwr_refine_sat_init_(T, &rhoV, &rhoL, &pLiquid, rank_, slot_);
  return {1 / rhoL, 1 / rhoV};
}

}  // namespace satgen
