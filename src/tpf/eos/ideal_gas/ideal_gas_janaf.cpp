// JANAF ideal-gas model. cp/R = c1 + c2 T + c3 T^2 + c4 T^3 + c5 T^4 with c6
// the enthalpy and c7 the entropy constant, from the high set at and above
// the rank's switch temperature and the low set below it, scaled by the
// slot's molar gas constant over its molar mass.
#include "ideal_gas_janaf.h"

#include <cmath>
#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "tpf/module_record.h"
#include "tpf/property_columns.h"
#include "tpf/rank_tables.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"
#include "tpf/user_files.h"

namespace {

constexpr double kGasConstant = 8.314472;  // J/(mol K)

tpf::ModuleSlot gJanaf{"TPF_janaf"};

// Per rank: the high set a1..a7, then the low set b1..b7. User rows stay for
// the life of the process once loaded.
double gJ[TPF_JANAF_RANKS][TPF_JANAF_COEFFICIENTS] = {
    {11.788997, 0.010127942, -4.3242826e-06, 8.2543702e-10, -5.7605133e-14, 0, 0, -0.21952401,
     0.048986991, -5.350135e-05, 2.9784889e-08, -6.739354e-12, 0, 0},
};
// Per rank {Tlow, Tmid, Thigh} (K); only Tmid is read.
double gVal[TPF_JANAF_RANKS][3] = {{200.0, 1000.0, 5000.0}};

constexpr double inv2 = 0.5, inv3 = 1.0 / 3.0, inv4 = 0.25, inv5 = 0.2;

TPF_janaf *Record() {
  TPF_janaf *r = tpf::ModuleRecord<TPF_janaf>(gJanaf);
  return r != nullptr ? r : start_janaf_();
}

// The coefficient set of the rank at T and the factor F = Rm / Mm x 1000.
struct Set {
  const double *c;
  double F;
  double Mm;  // g/mol
};

Set SetAt(double T, int rank, int slot) {
  tpf::CheckRankInTables(rank, TPF_JANAF_RANKS);
  const TpfPropertyTable &table = *tpf::PropertyTable();
  const double Mm = tpf::MolarMass(table, slot);
  const double F = tpf::GasConstantEos(table, slot) / Mm * 1000.0;
  const double *row = gJ[rank];
  return {T >= gVal[rank][1] ? row : row + 7, F, Mm};
}

// cp/R less `less`: cv/R with less = 1.
double Cp(const double *c, double T, double less) {
  return (c[0] - less) + T * (c[1] + T * (c[2] + T * (c[3] + T * c[4])));
}

// h/R less `less` T: u/R with less = 1.
double H(const double *c, double T, double less) {
  return T * ((c[0] - less) + T * (c[1] * inv2 + T * (c[2] * inv3 + T * (c[3] * inv4 +
                                                                          T * c[4] * inv5)))) +
         c[5];
}

}  // namespace

extern "C" TPF_janaf *InitGlobalTPFJanaf(void) {
  TPF_janaf *r = tpf::CreateModuleRecord<TPF_janaf, gJanaf, &FreeTPF_JANAF>("InitGlobalTPFJanaf");
  r->user_count = 0;
  for (double &g : r->gas_constant) g = 0.0;
  r->gas_constant[0] = kGasConstant;
  return r;
}

extern "C" void FreeTPF_JANAF(int /*status*/, TPF_janaf *r) {
  tpf::EndOfRunReached(gJanaf);
  if (r == nullptr) return;
  r->user_count = 0;
  for (int k = 1; k < TPF_JANAF_RANKS; ++k) r->gas_constant[k] = 0.0;
}

extern "C" TPF_janaf *start_janaf_(void) {
  return tpf::StartModule<TPF_janaf, gJanaf, &InitGlobalTPFJanaf, &FreeTPF_JANAF>();
}

extern "C" void janaf_init_(const int *rank) {
  tpf::CheckRankInTables(*rank, TPF_JANAF_RANKS);
  Record()->gas_constant[*rank] = kGasConstant;
}

extern "C" int janaf_add_user_fluid_(void) {
  TPF_janaf *r = Record();
  if (r->user_count + 1 > TPF_JANAF_USER_RANKS) {
    qorfprintf(stderr, "\nReaching the maximum number of TPF JANAF user fluids (%d).\n",
               r->user_count);
    return -1;
  }
  return ++r->user_count;
}

extern "C" int janaf_user_init_(const int *rank, const double *Tlow, const double *Thigh,
                                const double *Tmid, const void * /*spare*/, const char *file) {
  // Rank 0 is built in and there is no row past 10.
  if (*rank < 1 || *rank >= TPF_JANAF_RANKS) {
    qorfprintf(stderr, "\nUser rank %d is outside the user ranks of this model.\n", *rank);
    return -1;
  }
  // A longer file: the first fourteen values are the row.
  if (!tpf::ReadCoefficients(file, TPF_JANAF_COEFFICIENTS, gJ[*rank],
                             "\nUnable to read user TPF Janaf coefficients.\n"))
    return -1;
  gVal[*rank][0] = *Tlow;
  gVal[*rank][1] = *Tmid;
  gVal[*rank][2] = *Thigh;
  janaf_init_(rank);
  return 0;
}

extern "C" double janaf_cp_(double T, int rank, int slot) {
  const Set s = SetAt(T, rank, slot);
  return s.F * Cp(s.c, T, 0.0);
}

extern "C" double janaf_cv_(const double *T, const int *rank, const int *slot) {
  const Set s = SetAt(*T, *rank, *slot);
  return s.F * Cp(s.c, *T, 1.0);
}

extern "C" double janaf_h_(double T, int rank, int slot) {
  const Set s = SetAt(T, rank, slot);
  return s.F * H(s.c, T, 0.0);
}

extern "C" double janaf_u_(const double *T, const int *rank, const int *slot) {
  const Set s = SetAt(*T, *rank, *slot);
  return s.F * H(s.c, *T, 1.0);
}

// Referred to the pressure rho Rr T (Pa) of the rank's gas constant.
extern "C" double janaf_s_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Set s = SetAt(*T, *rank, *slot);
  const double *c = s.c;
  const double t = *T;
  const double Rr = Record()->gas_constant[*rank] / s.Mm * 1000.0;
  return s.F * (c[0] * std::log(t) + t * (c[1] + t * (c[2] * inv2 + t * (c[3] * inv3 +
                                                                          t * c[4] * inv4))) +
                c[6] - std::log(*rho * Rr * t));
}
