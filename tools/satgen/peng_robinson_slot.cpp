// The Peng-Robinson adapter: the library's equation of one property slot.
#include "equation_of_state.h"
#include "tpf/tpf_eos.h"

namespace satgen {

double PengRobinsonSlot::Pressure(double rho, double T) const {
  return peng_robinson_pressure_(&rho, &T, &slot_);
}

double PengRobinsonSlot::DpDv(double rho, double T) const {
  return peng_robinson_dpdv_(&rho, &T, &slot_);
}

double PengRobinsonSlot::IntegralPdv(double rho1, double rho2, double T) const {
  // Antiderivative at rho2 minus at rho1, which gives the interface's integral from 1 / rho1 to 1
  // / rho2 with its sign.
  return peng_robinson_intpdv_(&rho2, &T, &slot_) - peng_robinson_intpdv_(&rho1, &T, &slot_);
}

PhaseVolumes PengRobinsonSlot::Refine(double T, PhaseVolumes v) const {
  double rhoV = 1 / v.vapour;
  double rhoL = 1 / v.liquid;
  double pLiquid = 0;
  // Unlike the MBWR call, this one takes only the slot; the densities are read back in place and
  // pLiquid is discarded.
  peng_robinson_refine_sat_init_(T, &rhoV, &rhoL, &pLiquid, &slot_);
  return {1 / rhoL, 1 / rhoV};
}

}  // namespace satgen
