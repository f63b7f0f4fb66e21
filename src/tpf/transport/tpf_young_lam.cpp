// Younglove thermal conductivity, lambda = lambda0(T) + lambda_d(T, rho_m).
// The dilute part is a modified Eucken term on the Chapman-Enskog viscosity
// of composite-viscosity rank 7 (with the slot's collision constants) and the
// Younglove ideal-gas cv of rank 3; the density part is a rational function
// of the molar density.
#include "tpf_young_lam.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "tables/table_files.h"
#include "tpf/module_record.h"
#include "tpf/property_columns.h"
#include "tpf/rank_tables.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"
#include "tpf/tpf_transport.h"

namespace {

constexpr double kYoungloveR = 8.31434;   // J/(mol K), the correlations' constant
constexpr int kDiluteViscosityRank = 7;   // composite-viscosity rank of the dilute term
constexpr int kIdealGasRank = 3;          // Younglove ideal-gas rank of cv0

tpf::ModuleSlot gYounglam{"TPF_younglam"};

// Per rank; user rows stay for the life of the process once set up.
// {Tmin, Tmax, pmax, maximum molar density}: kept for the rank, read by none.
double gLamLim[TPF_YOUNG_LAM_RANKS][4] = {{113.55, 600.0, 35000.0, 12.89}};
// {sigma, epsilon/k (K)}.
double gLJ[TPF_YOUNG_LAM_RANKS][2] = {{0.509217, 418.0}};
// {G0, G1} of the Eucken factor.
double gGt[TPF_YOUNG_LAM_RANKS][2] = {{1.449797353, -0.1685643887}};
// E0 .. E7 of the density term.
double gEt[TPF_YOUNG_LAM_RANKS][8] = {{0.004307008989, -1.509010974, 469.3712392,
                                       -0.0003554280979, 0.1841552874, -38.92338766,
                                       -0.09354624917, 7.11433059}};

}  // namespace

extern "C" TPF_younglam *InitGlobalTPFYounglam(void) {
  TPF_younglam *r =
      tpf::CreateModuleRecord<TPF_younglam, gYounglam, &FreeTPF_YOUNGLAM>("InitGlobalTPFYounglam");
  r->user_count = 0;
  return r;
}

extern "C" void FreeTPF_YOUNGLAM(int /*status*/, TPF_younglam *r) {
  tpf::EndOfRunReached(gYounglam);
  if (r != nullptr) r->user_count = 0;
}

extern "C" TPF_younglam *start_younglam_(void) {
  return tpf::StartModule<TPF_younglam, gYounglam, &InitGlobalTPFYounglam, &FreeTPF_YOUNGLAM>();
}

extern "C" double young_lam_(const double *T, const double *rho, const int *rank,
                             const int *slot) {
  const int r = *rank;
  tpf::CheckRankInTables(r, TPF_YOUNG_LAM_RANKS);
  const double t = *T;
  const double eta0 = chapman_enskog1_(T, &kDiluteViscosityRank, slot);
  const double M = tpf::MolarMass(*tpf::PropertyTable(), *slot);
  const double R = kYoungloveR / M * 1000.0;
  const double cv0 = young_cv_(T, &kIdealGasRank, slot);
  const double x = 1.0 / t;
  const double rhoM = *rho * 0.001 / M * 1000.0;  // mol/dm3

  const double *E = gEt[r];
  const double lamD = rhoM * (E[0] + E[1] * x + E[2] * x * x + rhoM * (E[3] + E[4] * x + E[5] * x * x)) /
                      (1.0 + rhoM * (E[6] + E[7] * x));
  const double eucken = gGt[r][0] + gGt[r][1] * gLJ[r][1] / t;
  const double lam0 = eta0 * (3.75 * R + (cv0 + R - 2.5 * R) * eucken);
  return lamD + lam0;
}

extern "C" int young_lam_add_user_fluid_(void) {
  TPF_younglam *r = tpf::ModuleRecord<TPF_younglam>(gYounglam);
  if (r == nullptr) r = start_younglam_();
  const int n = r->user_count;
  if (n + 1 > TPF_YOUNG_LAM_USER_RANKS) {
    qorfprintf(stderr,
               "\nReaching the maximum number of TPF Younglove thermal conductivity user fluids "
               "(%d).\n",
               n);
    return -1;
  }
  r->user_count = n + 1;
  return n + 1;
}

// The limits and Lennard-Jones constants are written before the file is
// read and stay when it is refused.
extern "C" int young_lam_user_init_(const int *rank, const double *Tmin, const double *Tmax,
                                    const double *pmax, const double *maxDensity,
                                    const void * /*ignored*/, const double *sigma,
                                    const double *epsilonK, const char *file) {
  const int r = *rank;
  // Row 0 is built in and there is no row past 10.
  if (r < 1 || r >= TPF_YOUNG_LAM_RANKS) {
    qorfprintf(stderr, "\nUser rank %d is outside the user ranks of this model.\n", r);
    return -1;
  }
  gLamLim[r][0] = *Tmin;
  gLamLim[r][1] = *Tmax;
  gLamLim[r][2] = *pmax;
  gLamLim[r][3] = *maxDensity;
  gLJ[r][0] = *sigma;
  gLJ[r][1] = *epsilonK;
  int count = -1;
  double *values = nullptr;
  rtable0d_(file, &count, &values);
  if (count < 0) {
    std::free(values);
    qorfprintf(stderr, "\nUnable to read user TPF Younglove lambda coefficients.\n");
    return -1;
  }
  if (count < TPF_YOUNG_LAM_COEFFICIENTS) {
    std::free(values);
    qorfprintf(stderr, "\nNeed 10 coefficient for TPF Younglove lambda.\n");
    return -1;
  }
  // A longer file: the first ten values are G0, G1 and E0 to E7.
  gGt[r][0] = values[0];
  gGt[r][1] = values[1];
  for (int k = 0; k < 8; ++k) gEt[r][k] = values[2 + k];
  std::free(values);
  return 0;
}
