// Corresponding-states viscosity (code 5): the viscosity of a fluid is that
// of a reference fluid read at the conformal state, scaled by the shape
// factors and corrected by a density factor psi per rank, plus the fluid's
// own dilute-gas term. A mixture is taken as one fluid whose equivalent molar
// mass and shape factors come from its constituents by one-fluid mixing with
// pair parameters; its dilute term comes from kinetic theory of the mixture.
//
// No messages, save for a rank outside the tables, which ends the run. A
// reference state beyond the edge of its correlation's free-volume pole is
// read at the edge, and the call leaves a report of it
// (ecs_viscosity_range.h), the engine's only state.
#include <cmath>

#include "runtime/qorutils.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_transport.h"
#include "ecs_viscosity_range.h"
#include "tpf_comp_mu.h"
#include "tpf_ecs_common.h"
#include "tpf_shape_factors.h"

namespace {

using tpf::transport::ChapmanEnskogViscosity;
using tpf::transport::ConformalTargets;
using tpf::transport::ConstituentCountOf;
using tpf::transport::CubeRootMean;
using tpf::transport::kChapmanEnskog;
using tpf::transport::kMaxConstituents;
using tpf::transport::SecondStage;
using tpf::transport::SecondStageAgainst;
using tpf::transport::ShapeFactors;
using tpf::transport::ShapeFactorsAgainst;
using tpf::transport::TargetsOf;

constexpr int kRanks = 23;
// The matching factor of the diffusion-type integral A_ik of kinetic theory.
constexpr double kDiffusionFactor = 0.3203;

// Composite-viscosity ranks: entry 0 of the reference; entries 1 to 3 of the
// constituents (composite rank when a constituent is its own reference,
// otherwise its rank in this engine; -1 when absent).
const int MU_MODEL[kRanks][4] = {
    {0, 0, 0, 0},   {0, 0, 0, 0}, {0, 0, 0, 0},   {5, 0, 0, 0},    {0, 0, 0, 0},
    {0, 0, 0, 0},   {3, 10, 3, -1}, {0, 0, 0, 0}, {3, 0, 10, 7},   {3, 10, 7, -1},
    {0, 0, 0, 0},   {5, 0, 0, 0}, {3, 10, 3, 0},
};

// Density correction psi = c0 + c1 rho_r: (c0, c1) first, four reals the
// viscosity does not read. The mixtures' rows are not read.
const double data_ecs[kRanks][6] = {
    {0.959358842710802, 0}, {1.12216, -0.0273101}, {1.10195, -0.0294253},
    {0.795399, 0.0542658},  {1.1529, -0.044154},   {1.0272423, -0.0198493},
    {0, 0},                 {0.942765, 0.0144281}, {0, 0},
    {0, 0},                 {1.0, 0},              {0.824547, 0.0640641},
};

// Pair interaction parameters by constituent position, symmetric.
using PairTable = tpf::transport::PairTable<kRanks>;

// R134a and R125 in R404A (rank 8), R125 and R134a, R32 and R134a in R407C (rank 12).
constexpr double kPairEps = 0.0038, kPairSigma = -0.0045, kPairFeta = -0.0829,
                 kPairHeta = -0.0106;
constexpr double kR32R134aEps = -0.4678, kR32R134aSigma = 0.0437, kR32R134aFeta = -0.0645,
                 kR32R134aHeta = -0.0305;

constexpr void FillPairs(PairTable &table, double r134aR125, double r32R134a) {
  table.Set(8, 0, 1, r134aR125);
  table.Set(12, 0, 2, r134aR125);
  table.Set(12, 1, 2, r32R134a);
}

struct PairTables {
  PairTable eps, sigma, feta, heta;
  constexpr PairTables() {
    FillPairs(eps, kPairEps, kR32R134aEps);
    FillPairs(sigma, kPairSigma, kR32R134aSigma);
    FillPairs(feta, kPairFeta, kR32R134aFeta);
    FillPairs(heta, kPairHeta, kR32R134aHeta);
  }
};
constexpr PairTables kPairs;
const PairTable &kij_eps = kPairs.eps;
const PairTable &kij_sigma = kPairs.sigma;
const PairTable &kij_feta = kPairs.feta;
const PairTable &kij_heta = kPairs.heta;

const TpfPropertyTable &Table() { return *tpf::PropertyTable(); }

int CheckedRank(int rank) {
  if (rank < 0 || rank >= kRanks) {
    qorfprintf(stderr, "\nCorresponding-states viscosity rank %d is outside 0 to 22.\n", rank);
    QorExit(1);
  }
  return rank;
}

// The report of the call in progress: the smallest ratio of an edge to the
// reference density read beyond it (1 when none was).
tpf::transport::EcsViscosityRange lastRange;
double edgeRatio = 1.0;

// The reference's composite viscosity, without its dilute term, at the
// conformal state (T0, rho0 in mol/dm3). The free-volume term of the
// reference's correlation has a pole at delta = delta0: the correlation
// holds up to 1 % below it (kFreeVolumePoleMargin), and a denser conformal
// state (R245fa's liquid read through R134a's correlation below about 190 K)
// is read at that edge, which joins the valid branch continuously with a
// positive, finite viscosity instead of an infinite or negative one.
double ReferenceViscosity(double T0, double rho0, const int *compositeRank, const int *slot) {
  const double edge =
      (1.0 - tpf::transport::kFreeVolumePoleMargin) * tpf::compmu::FreeVolumePole(T0, *compositeRank);
  if (!(rho0 > edge)) return compo1_muB_(&T0, &rho0, compositeRank, slot);
  edgeRatio = std::fmin(edgeRatio, edge / rho0);
  return compo1_muB_(&T0, &edge, compositeRank, slot);
}

bool IsOwnReference(int slot) { return tpf::ViscosityReferenceSlot(Table(), slot) == slot; }

// Dilute-gas viscosity (Pa s) of molar mass M at T with Lennard-Jones sigma and eps/k.
double DiluteViscosity(double M, double T, double sigma, double epsK) {
  return ChapmanEnskogViscosity(M, T, sigma, epsK) * 1e-6;
}

double PureViscosity(double T, double rho, int rank, int slot) {
  const TpfPropertyTable &t = Table();
  const int ref = tpf::ViscosityReferenceSlot(t, slot);
  const double M = tpf::MolarMassEos(t, slot);
  const double rho_m = rho / M;
  const ShapeFactors sf = ShapeFactorsAgainst(slot, ref, T, rho_m, TargetsOf(slot, rho, T));

  const tpf::CollisionParameters lj = tpf::transport::LennardJonesOf(slot, ref);
  const double *c = data_ecs[rank];
  const double psi = c[0] + c[1] * rho_m / tpf::CriticalPoint(t, slot).rho;
  const double rhoRef = rho_m * sf.h * psi;
  const double muRef = ReferenceViscosity(sf.T0, rhoRef, &MU_MODEL[rank][0], &slot);
  const double Mr = tpf::MolarMassEos(t, ref);
  return muRef * std::sqrt(sf.f * M / Mr) * std::pow(sf.h, -2.0 / 3.0) +
         DiluteViscosity(M, T, lj.sigma, lj.epsilon_k);
}

double MixtureViscosity(double T, double rho, int rank, int slot) {
  const TpfPropertyTable &t = Table();
  const int ref = tpf::ViscosityReferenceSlot(t, slot);
  const int n = ConstituentCountOf(slot);
  const double rho_m = rho / tpf::MolarMassEos(t, slot);
  const ConformalTargets targets = TargetsOf(slot, rho, T);
  const ShapeFactors sf = ShapeFactorsAgainst(slot, ref, T, rho_m, targets);
  const double Mr = tpf::MolarMassEos(t, ref);
  const double muRef = ReferenceViscosity(sf.T0, sf.rho0, &MU_MODEL[rank][0], &ref);

  double f[kMaxConstituents], h[kMaxConstituents], X[kMaxConstituents], x[kMaxConstituents];
  for (int i = 0; i < n; ++i) {
    const int c = tpf::Constituent(t, slot, i);
    x[i] = tpf::MoleFraction(t, slot, i);
    const SecondStage stage = SecondStageAgainst(sf, slot, c, T, rho_m, targets);
    f[i] = stage.f;
    h[i] = stage.h;
    const double Ti = stage.T;
    const double rho_i = stage.rho_m;
    const int *ci = &MU_MODEL[rank][i + 1];
    double mu_i;
    if (IsOwnReference(c)) {
      mu_i = ReferenceViscosity(Ti, rho_i, ci, &c);
    } else {
      const double rhoMass = rho_i * tpf::MolarMassEos(t, c);
      mu_i = mu_ecs_mix_(&Ti, &rhoMass, ci, &c);
    }
    const double e = (mu_i / muRef) * std::pow(h[i], 2.0 / 3.0) / std::sqrt(f[i]);
    X[i] = Mr * e * e;
  }

  double S = 0.0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double Mij = 2.0 * X[i] * X[j] / (X[i] + X[j]);
      const double fij = std::sqrt(f[i] * f[j]) * (1.0 - kij_feta(rank, i, j));
      const double hij = CubeRootMean(h[i], h[j]) * (1.0 - kij_heta(rank, i, j));
      S += x[i] * x[j] * std::sqrt(fij * Mij) * std::pow(hij, 4.0 / 3.0);
    }
  }
  return muRef * S / (sf.h * sf.h * std::sqrt(Mr)) + etamix_(&T, &rank, &slot);
}

}  // namespace

namespace tpf::transport {

void ClearEcsViscosityRange() { lastRange = {}; }
EcsViscosityRange LastEcsViscosityRange() { return lastRange; }

}  // namespace tpf::transport

extern "C" {

double mu_ecs_(const double *T, const double *rho, const int *rank, const int *slot) {
  const int q = CheckedRank(*rank);
  edgeRatio = 1.0;
  const double mu = tpf::ComponentCount(Table(), *slot) > 1 ? MixtureViscosity(*T, *rho, q, *slot)
                                                             : PureViscosity(*T, *rho, q, *slot);
  if (edgeRatio < 1.0) lastRange = {true, *rho, *rho * edgeRatio};
  return mu;
}

// A constituent is mapped first onto its reference and then, a second stage,
// onto its own first constituent, whose conformal state sets the density
// correction and the scaling.
double mu_ecs_mix_(const double *T, const double *rho, const int *rank, const int *slot) {
  const int q = CheckedRank(*rank);
  const TpfPropertyTable &t = Table();
  const int c = *slot;
  const int ref = tpf::ViscosityReferenceSlot(t, c);
  const int first = tpf::Constituent(t, c, 0);
  const double M = tpf::MolarMassEos(t, c);
  const double rho_m = *rho / M;
  const ConformalTargets targets = TargetsOf(c, *rho, *T);
  const ShapeFactors sf = ShapeFactorsAgainst(c, ref, *T, rho_m, targets);
  const SecondStage k = SecondStageAgainst(sf, c, first, *T, rho_m, targets);

  const double *coef = data_ecs[q];
  const double psi = coef[0] + coef[1] * (rho_m * sf.h) / (k.h * tpf::CriticalPoint(t, c).rho);
  const double Tref = *T / k.f;
  const double rhoRef = rho_m * sf.h * psi;
  const double Mr = tpf::MolarMassEos(t, ref);
  return ReferenceViscosity(Tref, rhoRef, &MU_MODEL[q][0], &c) * std::sqrt(k.f * M / Mr) *
         std::pow(k.h, -2.0 / 3.0);
}

// Kinetic theory of a dilute mixture: the linear system H b = 1 of the first
// approximation, solved by Gauss-Jordan elimination, weights each
// constituent's own dilute viscosity.
double etamix_(const double *T_, const int *rank, const int *slot) {
  const int q = CheckedRank(*rank);
  const TpfPropertyTable &t = Table();
  const int s = *slot;
  const double T = *T_;
  const int n = ConstituentCountOf(s);

  int c[kMaxConstituents];
  double M[kMaxConstituents], sigma[kMaxConstituents], eps[kMaxConstituents],
      x[kMaxConstituents];
  for (int i = 0; i < n; ++i) {
    c[i] = tpf::Constituent(t, s, i);
    x[i] = tpf::MoleFraction(t, s, i);
    M[i] = tpf::MolarMassEos(t, c[i]);
    const tpf::CollisionParameters lj = tpf::Collision(t, c[i]);
    sigma[i] = lj.sigma;
    eps[i] = lj.epsilon_k;
  }

  double Mik[kMaxConstituents][kMaxConstituents], A[kMaxConstituents][kMaxConstituents],
      eta[kMaxConstituents][kMaxConstituents];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      Mik[i][k] = 2.0 * M[i] * M[k] / (M[i] + M[k]);
      const double epsIk = (1.0 - kij_eps(q, i, k)) * std::sqrt(eps[i] * eps[k]);
      if (epsIk == 0.0) return 0.0;
      const double sigmaIk = (1.0 - kij_sigma(q, i, k)) * (sigma[i] + sigma[k]) / 2.0;
      const double Tstar = T / epsIk;
      const double g = std::sqrt(Mik[i][k] * T) / (sigmaIk * sigmaIk);
      A[i][k] = kDiffusionFactor * g / omegas_(1, 1, Tstar);
      eta[i][k] = kChapmanEnskog * g / omegas_(2, 2, Tstar);
    }
  }

  double eta0[kMaxConstituents];
  double mean = 0.0;
  for (int i = 0; i < n; ++i) {
    eta0[i] = IsOwnReference(c[i]) ? chapman_enskog1_(&T, &MU_MODEL[q][i + 1], &c[i])
                                   : DiluteViscosity(M[i], T, sigma[i], eps[i]);
    mean += x[i] * eta0[i];
  }

  double H[kMaxConstituents][kMaxConstituents + 1];
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) {
        const double dij = i == j ? 1.0 : 0.0, djk = j == k ? 1.0 : 0.0;
        sum += x[k] * Mik[i][k] * Mik[i][k] *
               ((dij - djk) * M[j] / (M[k] * A[i][k]) + (dij + djk) / (2.0 * eta[i][k]));
      }
      H[i][j] = sum / (M[i] * M[j]);
    }
    H[i][n] = 1.0;
  }

  // No pivoting: the matrix of a physical mixture is diagonally dominant. A
  // zero or non-finite pivot (degenerate constituent data) falls back to the
  // mole-fraction mean of the constituents' dilute viscosities.
  for (int i = 0; i < n; ++i) {
    const double pivot = H[i][i];
    if (pivot == 0.0 || !std::isfinite(pivot)) return mean;
    for (int j = i + 1; j <= n; ++j) H[i][j] /= pivot;
    H[i][i] = 1.0;
    for (int r = 0; r < n; ++r) {
      if (r == i) continue;
      const double factor = H[r][i];
      for (int j = i + 1; j <= n; ++j) H[r][j] -= factor * H[i][j];
      H[r][i] = 0.0;
    }
  }

  double result = 0.0;
  for (int i = 0; i < n; ++i) result += x[i] * H[i][n] * eta0[i] / eta[i][i];
  return result;
}

// Neufeld, Janzen and Aziz.
double omegas_(int l, int s, double Tstar) {
  if (l == 1 && s == 1) {
    return 1.06036 * std::pow(Tstar, -0.1561) + 0.193 * std::exp(-0.47635 * Tstar) +
           1.03587 * std::exp(-1.52996 * Tstar) + 1.76474 * std::exp(-3.89411 * Tstar);
  }
  return omega3_(&Tstar);  // Omega(2,2)*
}

}  // extern "C"
