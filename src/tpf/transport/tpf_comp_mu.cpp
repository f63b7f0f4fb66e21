// The composite viscosity eta = eta0(T) (1 + B(T) rho_m) + delta-eta(T, rho_m)
// of the code-1 slots: the dilute-gas term of the collision integrals, an
// initial-density term scaling it with the molar density, and the residual
// term of the rank (a correlation, or the user's law). Also the engine's
// module record and the set-up of user ranks 15 to 24.
#include "tpf_comp_mu.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "expressions/expressions.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "tpf/module_record.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/user_files.h"

int init_yorn_[TPF_COMPMU_OMEGA_RANKS] = {2, 0, 0, 0, 1, 2, 0, 2, 0, 2, 2};

namespace {

// R134a's nine coefficients; propane, isobutane, ethanol and R125 share them
// but for b3.
#define TPF_COMPMU_B_R134A                                                                  \
  -19.572881, 219.73999, -1015.3226, 2471.0125, -3375.1717, 2491.6597, -787.26086, 14.085455, \
      -0.34664158
#define TPF_COMPMU_B_ALKANE                                                                  \
  -19.572881, 219.73999, -1015.3226, 2471.01251, -3375.1717, 2491.6597, -787.26086, 14.085455, \
      -0.34664158

}  // namespace

double init_dens1_[TPF_COMPMU_RANKS][13] = {
    {TPF_COMPMU_B_R134A},
    {},
    {},
    {},
    {-1.7999496, 46.692621, -534.60794, 3360.4074, -13019.164, 33414.23, -58711.743, 71426.686,
     -59834.012, 33652.741, -12027.35, 2434.8205, -208.07957},
    {TPF_COMPMU_B_ALKANE},
    {},
    {TPF_COMPMU_B_ALKANE},
    {},
    {TPF_COMPMU_B_ALKANE},
    {TPF_COMPMU_B_ALKANE},
};

double init_dens1_red_[TPF_COMPMU_RANKS][2] = {
    {299.363, 0.0620984}, {1.0, 1.0},           {1.0, 1.0},           {1.0, 1.0},
    {386.0, 0.015570557}, {263.88, 0.0741445},  {1.0, 1.0},           {307.55, 0.0603345},
    {1.0, 1.0},           {362.6, 0.0559816},   {237.077, 0.0863974}, {1.0, 1.0},
    {1.0, 1.0},           {1.0, 1.0},
};

#undef TPF_COMPMU_B_R134A
#undef TPF_COMPMU_B_ALKANE

namespace {

constexpr int kMaxUserRanks = TPF_COMPMU_RANKS - TPF_COMPMU_FIRST_USER_RANK;
// The longest residual-law line kept, without its terminating zero.
constexpr int kLawLineLength = 2055;
// Coefficients of the initial-density kinds 1 and 2.
constexpr int kDensityCoefficients[3] = {0, 13, 9};

tpf::ModuleSlot gCompmu{"TPF_compmu"};

// An unset user law: evaluating it ends the run through the expression
// store's invalid-index message instead of evaluating an expression of
// someone else (the store hands out ids from 0 again in every run).
constexpr TPF_compmu_law kNoLaw{-1, nullptr, -1};

void ClearRecord(TPF_compmu *r) {
  r->user_count = 0;
  for (TPF_compmu_law &law : r->law) law = kNoLaw;
}

TPF_compmu *Record() {
  TPF_compmu *r = tpf::ModuleRecord<TPF_compmu>(gCompmu);
  return r != nullptr ? r : start_comp_mu_();
}

double InitialDensityTerm(double T, int rank) {
  switch (init_yorn_[rank]) {
    case 1: return init_visc1_(T, rank);
    case 2: return init_visc2_(T, rank);
    default: return 0.0;
  }
}

// The three parts of the composite viscosity, eta0 with the slot's constants.
struct Terms {
  double eta0, B, residual;
};

Terms TermsOf(double T, double rho_m, int rank, int slot) {
  tpf::compmu::CheckedRank(rank, TPF_COMPMU_RANKS);
  const double eta0 = chapman_enskog1_(&T, &rank, &slot);
  const double B = InitialDensityTerm(T, rank);
  return {eta0, B, visc_res1_(T, rho_m, rank)};
}

double Composite(double T, double rho, int rank, int slot) {
  tpf::compmu::CheckedRank(rank, TPF_COMPMU_RANKS);
  const double rho_m = rho / tpf::MolarMass(*tpf::PropertyTable(), slot);
  const Terms t = TermsOf(T, rho_m, rank, slot);
  return (t.B * rho_m + 1) * t.eta0 + t.residual;
}

}  // namespace

namespace tpf::compmu {

void ReportRank(int rank) {
  qorfprintf(stderr, "\nComposite viscosity rank %d is outside the tables.\n", rank);
}

int CheckedRank(int rank, int size) {
  if (rank < 0 || rank >= size) {
    ReportRank(rank);
    QorExit(1);
  }
  return rank;
}

}  // namespace tpf::compmu

extern "C" {

TPF_compmu *InitGlobalTPFCompmu(void) {
  TPF_compmu *r =
      tpf::CreateModuleRecord<TPF_compmu, gCompmu, &FreeTPF_COMPMU>("InitGlobalTPFCompmu");
  ClearRecord(r);
  return r;
}

// The end of a run: no user rank and no user law survives into the next run.
// The coefficient rows a user loaded stay in the tables.
void FreeTPF_COMPMU(int /*status*/, TPF_compmu *r) {
  tpf::EndOfRunReached(gCompmu);
  if (r != nullptr) ClearRecord(r);
}

TPF_compmu *start_comp_mu_(void) {
  return tpf::StartModule<TPF_compmu, gCompmu, &InitGlobalTPFCompmu, &FreeTPF_COMPMU>();
}

double compo1_mu_(const double *T, const double *rho, const int *rank, const int *slot) {
  return Composite(*T, *rho, *rank, *slot);
}

double viscosity1_(const double *T, const double *rho, const int *rank, const int *slot) {
  return Composite(*T, *rho, *rank, *slot);
}

double compo1_muB_(const double *T, const double *rho_m, const int *rank, const int *slot) {
  const int reference = tpf::ViscosityReferenceSlot(*tpf::PropertyTable(), *slot);
  const Terms t = TermsOf(*T, *rho_m, *rank, reference);
  return t.eta0 * t.B * *rho_m + t.residual;
}

// B = N_A sigma^3 sum b_k x^k with x = sqrt(epsilon/k / T).
double init_visc1_(double T, int rank) {
  const int r = tpf::compmu::CheckedRank(rank, TPF_COMPMU_RANKS);
  const double *b = init_dens1_[r];
  const double x = std::sqrt(init_dens1_red_[r][0] / T);
  double sum = 0.0;
  for (int k = 12; k >= 0; --k) sum = sum * x + b[k];
  return init_dens1_red_[r][1] * sum;
}

// B = N_A sigma^3 (sum_{i<7} b_i c^(i/4) + b7 c^2.5 + b8 c^5.5), c = epsilon/k / T.
double init_visc2_(double T, int rank) {
  const int r = tpf::compmu::CheckedRank(rank, TPF_COMPMU_RANKS);
  const double *b = init_dens1_[r];
  const double c = init_dens1_red_[r][0] / T;
  const double q = std::pow(c, 0.25);
  const double e = b[8] * c * c * c * c + b[7] * c + b[6];
  const double f = q * q * q * e + b[5] * q * q + b[4] * q + b[3];
  return init_dens1_red_[r][1] * (q * q * q * f + b[2] * q * q + b[1] * q + b[0]);
}

// Called when the front end prepares a code-1 slot: the engine needs nothing.
void compo1_mu_init_(void) {}

int comp_mu_add_user_fluid_(void) {
  TPF_compmu *r = Record();
  const int count = r->user_count;
  if (count >= kMaxUserRanks) {
    qorfprintf(stderr, "\nReaching the maximum number of TPF Composite viscosity user fluids (%d).\n",
               count);
    return -1;
  }
  r->user_count = count + 1;
  return TPF_COMPMU_FIRST_USER_RANK + count;
}

int comp_mu_user_init_(const int *rank, const void *, const void *, const void *, const void *,
                       const void *, const int *densityKind, const double *epsk,
                       const double *NAsigma3, const int *collisionKind, const void *, const void *,
                       const void *, const char *collisionFile, const char *densityFile,
                       const char *residualFile, TpfCompMuCallback callback, const int *datum) {
  const int r = *rank;
  if (r < TPF_COMPMU_FIRST_USER_RANK || r >= TPF_COMPMU_RANKS) {
    tpf::compmu::ReportRank(r);
    return -1;
  }
  // Collision integral: its kind, then the coefficients its kind uses (the
  // file is read whatever the kind).
  omega_type_[r] = *collisionKind;
  double *row = *collisionKind == 1 ? b_omega1_[r] : *collisionKind == 2 ? b_omega2_[r] : nullptr;
  const int needed = *collisionKind == 1 ? 5 : *collisionKind == 2 ? 9 : 0;
  if (!tpf::ReadCoefficients(collisionFile, needed, row,
                             "\nUnable to read user TPF composite MU coefficients.\n"))
    return -1;

  // Initial-density term: kinds 1 and 2 take 13 and 9 coefficients; a kind
  // above 2 has no defined count and is refused before anything is stored.
  const int kind = *densityKind;
  if (kind > 2) {
    qorfprintf(stderr, "\nInvalid initial density dependency type (%d) for TPF composite MU.\n",
               kind);
    return -1;
  }
  init_yorn_[r] = kind;
  if (kind > 0 &&
      !tpf::ReadCoefficients(densityFile, kDensityCoefficients[kind], init_dens1_[r],
                             "\nUnable to read user TPF composite MU dependency coefficients.\n"))
    return -1;
  init_dens1_red_[r][0] = *epsk;
  init_dens1_red_[r][1] = *NAsigma3;

  TPF_compmu_law &law = Record()->law[r];
  if (residualFile == nullptr) {
    law = {-1, callback, datum != nullptr ? *datum : -1};
  } else {
    std::vector<char> line;
    if (!tpf::ReadLawLine(residualFile, kLawLineLength + 1, line)) {
      qorfprintf(stderr, "\nUnable to initialize expression for fluid residual viscosity.\n");
      return -1;
    }
    char temp[] = "temp", rho[] = "rho";
    char *names[] = {temp, rho};
    const int id = CheckExpression(line.data(), 2, names);
    if (id < 0) {
      qorfprintf(stderr, "\nUnable to initialize expression for fluid residual viscosity.\n");
      qorfprintf(stderr, "\nExpression is '%s'.\n", line.data());
      return -1;
    }
    law = {id, nullptr, -1};
  }
  compo1_mu_init_();
  return 0;
}

}  // extern "C"
