// Corresponding-states thermal conductivity (code 6): the residual
// conductivity of a reference fluid read at the conformal state, scaled by
// F = sqrt(f M_r / M) h^(-2/3) and corrected by a density factor psi per
// rank; a dilute-gas part from the fluid's own Chapman-Enskog viscosity, a
// translational term and an internal (modified Eucken) term; and the
// critical enhancement, capped at that background so that it never more than
// doubles it. A mixture is taken as one fluid whose equivalent molar mass and
// shape factors come from its constituents by one-fluid mixing with pair
// parameters; its dilute part mixes the constituents' dilute conductivities
// by a Wassiljewa rule.
//
// No state and no messages, save for a rank outside the tables, which ends
// the run.
#include <cmath>
#include <initializer_list>

#include "frontend_services.h"
#include "runtime/qorutils.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_transport.h"
#include "tpf_ecs_common.h"
#include "tpf_shape_factors.h"

namespace {

using tpf::transport::ChapmanEnskogViscosity;
using tpf::transport::ConformalTargets;
using tpf::transport::ConstituentCountOf;
using tpf::transport::CubeRootMean;
using tpf::transport::Frontend;
using tpf::transport::kMaxConstituents;
using tpf::transport::SecondStage;
using tpf::transport::SecondStageAgainst;
using tpf::transport::ShapeFactors;
using tpf::transport::ShapeFactorsAgainst;
using tpf::transport::TargetsOf;

constexpr int kRanks = 22;

// A constituent's residual conductivity is raised to this before it divides,
// so that a constituent without one keeps a finite equivalent molar mass.
constexpr double kResidualFloor = 1e-16;

// Composite-conductivity ranks: entry 0 of the reference's residual term;
// entries 1 to 3 of the constituents (composite rank when a constituent is
// its own reference, otherwise its rank in this engine; -1 when absent).
const int LAM_MODEL[kRanks][4] = {
    {0, 0, 0, 0},   {0, 0, 0, 0}, {0, 0, 0, 0}, {5, 0, 0, 0},  {0, 0, 0, 0}, {0, 0, 0, 0},
    {3, 9, 10, -1}, {0, 0, 0, 0}, {3, 0, 9, 7}, {3, 9, 7, -1}, {0, 0, 0, 0}, {3, 9, 10, 0},
};

// Density correction psi = c2 + c3 rho_r + c4 rho_r^2 + c5 rho_r^3 in entries
// 2 to 5; entries 0 and 1 are not read here. The mixtures' rows are zero.
const double data_ecs[kRanks][6] = {
    {0, 0, 0.983934568100669, 0, 0, 0},
    {0, 0, 0.961712, 0.0337897, 0, 0},
    {0, 0, 1.16272, -0.0437246, 0, 0},
    {0, 0, 1.29424, -0.0924549, 0, 0},
    {0, 0, 1.16265, -0.0473491, 0, 0},
    {0, 0, 1.075, -0.038574, 0, 0},
    {},
    {0, 0, 1.1779, -0.20541, 0.06487, -0.006473},
    {},
    {},
    {0, 0, 1.0, 0, 0, 0},
};

// Pair interaction parameters on the temperature and density shape factors
// and on the dilute mixing, by constituent position.
using PairTable = tpf::transport::PairTable<kRanks>;
struct PairTables {
  PairTable flam, hlam, lam;
  constexpr PairTables() {
    // R125 with R32 (R410A, R407C) and with R143a (R507A, R404A).
    for (const int rank : {6, 9, 11}) Pair(rank, 0, 1, -0.15, 0.16, 0.0);
    Pair(8, 1, 2, -0.15, 0.16, 0.0);
    // R32 with R134a in R407C.
    Pair(11, 1, 2, -0.09, 0.1, 0.08);
  }
  constexpr void Pair(int rank, int i, int j, double f, double h, double l) {
    flam.Set(rank, i, j, f);
    hlam.Set(rank, i, j, h);
    lam.Set(rank, i, j, l);
  }
};
constexpr PairTables kPairs;
const PairTable &kij_flam = kPairs.flam;
const PairTable &kij_hlam = kPairs.hlam;
const PairTable &kij_lam = kPairs.lam;

// The internal-contribution factor a + b T by slot.
struct InternalFactor {
  int slot;
  double a, b;  // -, 1/K
};
constexpr InternalFactor kInternalFactors[] = {
    {2, 0.00070793, 1.3194e-6},     // carbon dioxide
    {8, 0.0010398, 5.4024e-7},      // propane
    {19, 0.0010398, 5.4024e-7},     // propane
    {11, 0.00115, 0.0},             // R1234yf
    {13, 0.00170267, -4.91063e-7},  // R236ea
    {14, 0.00100946, 1.21255e-6},   // R236fa
    {15, 0.00118189, 6.63334e-7},   // R125
    {16, 0.0016499, -3.28868e-7},   // R245fa
    {18, 0.00077817, 1.2636e-6},    // R22
    {21, 0.000436654, 1.78134e-6},  // R32
    {27, 0.0010066, 1.3729e-6},     // R143a
};
constexpr double kDefaultInternalFactor = 0.00132;

const TpfPropertyTable &Table() { return *tpf::PropertyTable(); }

int CheckedRank(int rank) {
  if (rank < 0 || rank >= kRanks) {
    qorfprintf(stderr, "\nCorresponding-states conductivity rank %d is outside 0 to 21.\n", rank);
    QorExit(1);
  }
  return rank;
}

bool IsOwnReference(int slot) { return tpf::ConductivityReferenceSlot(Table(), slot) == slot; }

double Psi(int rank, double rho_r) {
  const double *c = data_ecs[rank];
  return c[2] + rho_r * (c[3] + rho_r * (c[4] + rho_r * c[5]));
}

// The dilute conductivity of kinetic theory with a modified Eucken internal
// part: 15/4 R eta0 / M for translation and f_int eta0 / M (cp0 - 5/2 R) for
// the internal degrees of freedom, eta0 in micro-pascal seconds, M in g/mol
// and R in J/(mol K), so that the factors carry the conversion to W/(m K).
double EuckenConductivity(double T, int slot, double M, double R, double eta0) {
  const double cp0 = Frontend().cv_ideal(&T, &slot) * M / 1000.0 + R;
  const double translational = 0.015 * R * eta0 / (4.0 * M);
  const double internal = FINT_(&T, &slot) * eta0 / M * (cp0 - 2.5 * R);
  return translational + internal;
}

// The critical enhancement as each entry asks it: through the fluid's own
// viscosity (lam_crit_), or with a component's cached one (lam_crit_2_).
struct Enhancement {
  const int *component;  // null for lam_crit_

  double At(double T, double rho, int fluid, int slot) const {
    if (component == nullptr) return lam_crit_(&T, &rho, &fluid, &slot);
    return lam_crit_2_(&T, &rho, &fluid, &slot, component);
  }
};

double PureBackground(double T, double rho, int rank, int fluid, int slot) {
  const TpfPropertyTable &t = Table();
  const int ref = tpf::ConductivityReferenceSlot(t, slot);
  const double M = tpf::MolarMassEos(t, slot);
  const double R = tpf::GasConstantEos(t, slot);
  const double rho_m = rho / M;
  const ShapeFactors sf = ShapeFactorsAgainst(slot, ref, T, rho_m, TargetsOf(slot, rho, T));

  const double rhoRef = rho_m * sf.h * Psi(rank, rho_m / tpf::CriticalPoint(t, slot).rho);
  const double F = std::sqrt(sf.f * tpf::MolarMassEos(t, ref) / M) * std::pow(sf.h, -2.0 / 3.0);
  const double lambdaRef = thc_res1_(&sf.T0, &rhoRef, &LAM_MODEL[rank][0], &fluid, &slot) * F;

  const tpf::CollisionParameters lj = tpf::transport::LennardJonesOf(slot, ref);
  const double eta0 = ChapmanEnskogViscosity(M, T, lj.sigma, lj.epsilon_k);
  return lambdaRef + EuckenConductivity(T, slot, M, R, eta0);
}

double MixtureBackground(double T, double rho, int rank, int fluid, int slot) {
  const TpfPropertyTable &t = Table();
  const int ref = tpf::ConductivityReferenceSlot(t, slot);
  const int n = ConstituentCountOf(slot);
  const double R = tpf::GasConstantEos(t, slot);
  const double rho_m = rho / tpf::MolarMassEos(t, slot);
  const ConformalTargets targets = TargetsOf(slot, rho, T);
  const ShapeFactors sf = ShapeFactorsAgainst(slot, ref, T, rho_m, targets);
  const double Mr = tpf::MolarMassEos(t, ref);
  // The reference is read at the mixture's conformal state, without psi.
  const double lambdaRef = thc_res1_(&sf.T0, &sf.rho0, &LAM_MODEL[rank][0], &fluid, &slot);

  double x[kMaxConstituents], M[kMaxConstituents], f[kMaxConstituents], h[kMaxConstituents],
      X[kMaxConstituents], eta0[kMaxConstituents], lambda0[kMaxConstituents];
  for (int i = 0; i < n; ++i) {
    const int c = tpf::Constituent(t, slot, i);
    x[i] = tpf::MoleFraction(t, slot, i);
    M[i] = tpf::MolarMassEos(t, c);
    const SecondStage stage = SecondStageAgainst(sf, slot, c, T, rho_m, targets);
    f[i] = stage.f;
    h[i] = stage.h;
    const tpf::CollisionParameters lj = tpf::Collision(t, c);
    eta0[i] = ChapmanEnskogViscosity(M[i], T, lj.sigma, lj.epsilon_k);

    const int *q = &LAM_MODEL[rank][i + 1];
    double residual;
    if (IsOwnReference(c)) {
      lambda0[i] = zero_dens_cal_(&T, q, &c);
      residual = thc_res1_(&stage.T, &stage.rho_m, q, &fluid, &slot);
    } else {
      lambda0[i] = EuckenConductivity(T, c, M[i], R, eta0[i]);
      const double rhoMass = stage.rho_m * M[i];
      residual = lam_ecs_mix_(&stage.T, &rhoMass, q, &fluid, &c);
    }
    if (residual < kResidualFloor) residual = kResidualFloor;
    const double e = (lambdaRef / residual) * std::sqrt(f[i]) / std::pow(h[i], 2.0 / 3.0);
    X[i] = Mr * e * e;
  }

  double S = 0.0, lambdaDilute = 0.0;
  for (int i = 0; i < n; ++i) {
    double phi = 0.0;
    for (int j = 0; j < n; ++j) {
      const double Xij = 2.0 * X[i] * X[j] / (X[i] + X[j]);
      const double fij = std::sqrt(f[i] * f[j]) * (1.0 - kij_flam(rank, i, j));
      const double hij = CubeRootMean(h[i], h[j]) * (1.0 - kij_hlam(rank, i, j));
      S += x[i] * x[j] * std::sqrt(fij / Xij) * std::pow(hij, 4.0 / 3.0);
      // Both ratios run i over j.
      const double massRatio = M[i] / M[j];
      const double g = 1.0 + std::sqrt(eta0[i] / eta0[j]) * std::pow(massRatio, 0.25);
      phi += x[j] * (1.0 - kij_lam(rank, i, j)) * g * g / std::sqrt(8.0 * (massRatio + 1.0));
    }
    lambdaDilute += x[i] * lambda0[i] / phi;
  }
  return lambdaRef * S * std::sqrt(Mr) / (sf.h * sf.h) + lambdaDilute;
}

double Conductivity(double T, double rho, int rank, int fluid, int slot,
                    const Enhancement &enhancement) {
  const int q = CheckedRank(rank);
  const double background = tpf::ComponentCount(Table(), slot) == 1
                                ? PureBackground(T, rho, q, fluid, slot)
                                : MixtureBackground(T, rho, q, fluid, slot);
  double lambdaC = enhancement.At(T, rho, fluid, slot);
  if (lambdaC > background) lambdaC = background;
  return background + lambdaC;
}

}  // namespace

extern "C" {

double lam_ecs_(const double *T, const double *rho, const int *rank, const int *fluid,
                const int *slot) {
  return Conductivity(*T, *rho, *rank, *fluid, *slot, Enhancement{nullptr});
}

double lam_ecs_2_(const int *component, const double *T, const double *rho, const int *rank,
                  const int *fluid, const int *slot) {
  return Conductivity(*T, *rho, *rank, *fluid, *slot, Enhancement{component});
}

// A constituent is mapped first onto its reference and then, a second stage,
// onto its own first constituent, whose conformal state sets the density
// correction and the scaling.
double lam_ecs_mix_(const double *T, const double *rho, const int *rank, const int *fluid,
                    const int *slot) {
  const int q = CheckedRank(*rank);
  const TpfPropertyTable &t = Table();
  const int c = *slot;
  const int ref = tpf::ConductivityReferenceSlot(t, c);
  const double M = tpf::MolarMassEos(t, c);
  const double rho_m = *rho / M;
  const ConformalTargets targets = TargetsOf(c, *rho, *T);
  const ShapeFactors sf = ShapeFactorsAgainst(c, ref, *T, rho_m, targets);
  const SecondStage k = SecondStageAgainst(sf, c, tpf::Constituent(t, c, 0), *T, rho_m, targets);

  const double psi = Psi(q, (rho_m * sf.h) / (k.h * tpf::CriticalPoint(t, c).rho));
  const double Tref = *T / k.f;
  const double rhoRef = rho_m * sf.h * psi;
  const double Mr = tpf::MolarMassEos(t, ref);
  return thc_res1_(&Tref, &rhoRef, &LAM_MODEL[q][0], fluid, &c) * std::sqrt(k.f * Mr / M) *
         std::pow(k.h, -2.0 / 3.0);
}

double FINT_(const double *T, const int *slot) {
  for (const InternalFactor &row : kInternalFactors) {
    if (row.slot == *slot) return row.a + row.b * *T;
  }
  return kDefaultInternalFactor;
}

}  // extern "C"
