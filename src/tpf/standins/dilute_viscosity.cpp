// Stand-in owned by X6a, the dilute-gas viscosity: chapman_enskog1_ until that issue replaces
// this file. Only composite-viscosity rank 7, the one the Younglove conductivity uses, is
// evaluated (logarithmic collision integral of T* = T / (epsilon/k)); every other rank answers 0.
#include <cmath>

#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_transport.h"

extern "C" double chapman_enskog1_(const double *T, const int *rank, const int *slot) {
  if (*rank != 7) return 0.0;
  const tpf::CollisionParameters c = tpf::Collision(*tpf_get_first_props_(), *slot);
  const double L = std::log(*T / c.epsilon_k);
  const double omega = std::exp(0.53583008 + L * (-0.4562963 + L * 0.049911282));
  return c.viscosity_factor * std::sqrt(*T) / (c.sigma * c.sigma * omega);
}
