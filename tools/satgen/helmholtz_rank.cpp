// The Helmholtz adapter: p = R rho (T + rho A_rho), its volume derivative and
// the closed-form integral of p dv, from the residual function of the rank.
#include <cmath>

#include "equation_of_state.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace satgen {

HelmholtzRank::HelmholtzRank(int rank, int slot)
    : rank_(rank),
      slot_(slot),
      code_(&F_MODEL[rank][1]),
      R_(tpf::SpecificGasConstant(*tpf_get_first_props_(), slot)) {}

double HelmholtzRank::A(double rho, double T) const { return A_(&rho, &T, code_, &rank_, &slot_); }
double HelmholtzRank::ARho(double rho, double T) const {
  return dA_drho_(&rho, &T, code_, &rank_, &slot_);
}
double HelmholtzRank::ARhoRho(double rho, double T) const {
  return d2A_drho2_(&rho, &T, code_, &rank_, &slot_);
}

double HelmholtzRank::Pressure(double rho, double T) const {
  return R_ * rho * (T + rho * ARho(rho, T));
}

double HelmholtzRank::DpDv(double rho, double T) const {
  return -R_ * rho * rho * (T + 2 * rho * ARho(rho, T) + rho * rho * ARhoRho(rho, T));
}

double HelmholtzRank::IntegralPdv(double rho1, double rho2, double T) const {
  return R_ * (T * std::log(rho1 / rho2) + A(rho1, T) - A(rho2, T));
}

}  // namespace satgen
