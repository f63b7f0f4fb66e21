// The dilute-gas pieces shared by the corresponding-states transport engines.
#include "tpf_ecs_common.h"

#include <algorithm>

#include "tpf/tpf_core.h"
#include "tpf/tpf_transport.h"

namespace tpf::transport {

int ConstituentCountOf(int slot) {
  // Clamps to kMaxConstituents, so a slot whose table lists more than three components counts as
  // three.
  return std::min(ComponentCount(*tpf::PropertyTable(), slot), kMaxConstituents);
}

double ChapmanEnskogViscosity(double M, double T, double sigma, double epsilonK) {
  // Reduced temperature for omega3_: T = 300 K with epsilon/k = 150 K gives T* = 2.
  const double Tstar = T / epsilonK;
  return kChapmanEnskog * std::sqrt(M * T) / (sigma * sigma) / omega3_(&Tstar);
}

CollisionParameters LennardJonesOf(int slot, int reference) {
  const TpfPropertyTable &t = *tpf::PropertyTable();
  CollisionParameters lj = Collision(t, slot);
  // Only both parameters being 0 triggers scaling from the reference; a single zero is kept as
  // stored.
  if (lj.sigma == 0.0 && lj.epsilon_k == 0.0) {
    const CollisionParameters ljRef = Collision(t, reference);
    const StatePoint crit = CriticalPoint(t, slot);
    const StatePoint critRef = CriticalPoint(t, reference);
    lj.epsilon_k = ljRef.epsilon_k * crit.T / critRef.T;
    // Sigma scales with the cube root of the critical-volume ratio: a reference critical density
    // twice the slot's gives cbrt(2), about 1.26 times the reference sigma.
    lj.sigma = ljRef.sigma * std::cbrt(critRef.rho / crit.rho);
  }
  return lj;
}

}  // namespace tpf::transport
