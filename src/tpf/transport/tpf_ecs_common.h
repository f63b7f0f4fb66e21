// What the corresponding-states viscosity and thermal conductivity share
// besides the shape factors: the Chapman-Enskog dilute viscosity with the
// Lennard-Jones parameters of a slot (or, for a slot without them, those of
// its reference scaled by the critical ratios), the tables of pair
// interaction parameters of their mixtures, and the cube-root mean of two
// density shape factors used by one-fluid mixing.
#ifndef QOR_TPF_TRANSPORT_ECS_COMMON_H
#define QOR_TPF_TRANSPORT_ECS_COMMON_H

#include <cmath>

#include "tpf/property_columns.h"

namespace tpf::transport {

// A mixture slot of the catalogue has at most three constituents.
inline constexpr int kMaxConstituents = 3;

// Chapman-Enskog viscosity in micro-pascal seconds, sigma in nm, M in g/mol.
inline constexpr double kChapmanEnskog = 0.026692;

// The number of constituents of a slot, at most the table's three columns.
int ConstituentCountOf(int slot);

// Chapman-Enskog dilute-gas viscosity in micro-pascal seconds: molar mass M
// in g/mol, T in K, sigma in nm, epsilon/k in K, Omega(2,2)* by omega3_.
double ChapmanEnskogViscosity(double M, double T, double sigma, double epsilonK);

// The Lennard-Jones sigma and epsilon/k of a slot; when both are 0, those of
// its reference scaled by the critical ratios: epsilon/k by Tc / Tc_r, sigma
// by (rho_c,r / rho_c)^(1/3).
CollisionParameters LennardJonesOf(int slot, int reference);

// ((a^(1/3) + b^(1/3)) / 2)^3: the pair density shape factor of one-fluid
// mixing, before its interaction parameter.
inline double CubeRootMean(double a, double b) {
  const double s = std::cbrt(a) + std::cbrt(b);
  return s * s * s / 8.0;
}

// Pair interaction parameters per rank, by constituent positions; symmetric
// with a zero diagonal, so only the pairs that are set carry a value.
template <int Ranks>
struct PairTable {
  double k[Ranks][kMaxConstituents][kMaxConstituents]{};
  constexpr void Set(int rank, int i, int j, double value) {
    k[rank][i][j] = value;
    k[rank][j][i] = value;
  }
  constexpr double operator()(int rank, int i, int j) const { return k[rank][i][j]; }
};

}  // namespace tpf::transport

#endif
