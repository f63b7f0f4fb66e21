// Polynomial ideal-gas heat capacity. With theta = T/1000 (held at 6 above
// 6000 K) the molar cp is C0 theta^7 + ... + C6 theta + C7, the enthalpy its
// integral plus C8 and the entropy its integral over theta plus C9; the
// coefficients are kept in calories and converted to joules per rank.
#include "ideal_gas_cppolynom.h"

#include <algorithm>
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

constexpr double kJoulesPerCalorie = 4.18386;
constexpr double kGasConstant = 8.314472;  // J/(mol K)
constexpr double kThetaCap = 6.0;          // the polynomials hold from 6000 K on

tpf::ModuleSlot gCppolynom{"TPF_cppolynom"};

// Calorie coefficients per rank; user rows stay for the life of the process
// once loaded.
double gCoeff[TPF_CPPOLY_RANKS][TPF_CPPOLY_COEFFICIENTS] = {
    {-0.018580286, 0.2931799, -1.8620331, 6.0353692, -10.333258, 8.3262807, -0.88087448,
     6.7733019, 0.033797, 57.169691},
    {0.018179878, -0.3016446, 2.0866085, -7.8604085, 17.767326, -25.167153, 22.506716, 3.9238899,
     -93.706246, 50.098606},
    {-0.010329927, 0.17820817, -1.2673711, 4.7650136, -10.006349, 11.047641, -4.4090603,
     7.5098073, -0.04941502, 55.757923},
    {0, 0, 0, 0.212862739, -1.461110427, 3.491114156, -1.892070361, 8.240191205, 0, 0},
};

TPF_cppolynom *Record() {
  TPF_cppolynom *r = tpf::ModuleRecord<TPF_cppolynom>(gCppolynom);
  return r != nullptr ? r : start_cppolynomial_();
}

// The rank's joule coefficients, theta, 1000/M and Rs = 8.314472/M x 1000.
struct Terms {
  const double *C;
  double theta;
  double perKg;  // 1000 / M
  double Rs;     // J/(kg K)
};

Terms TermsAt(double T, int rank, int slot) {
  tpf::CheckRankInTables(rank, TPF_CPPOLY_RANKS);
  const double M = tpf::MolarMass(*tpf::PropertyTable(), slot);
  return {Record()->coefficients[rank], std::min(T * 0.001, kThetaCap), 1000.0 / M,
          kGasConstant / M * 1000.0};
}

// Molar cp in J/(mol K), Horner form from C0.
double Cpm(const Terms &t) {
  double sum = t.C[0];
  for (int k = 1; k <= 7; ++k) sum = sum * t.theta + t.C[k];
  return sum;
}

double H(const Terms &t) {
  double sum = 0.0;
  for (int k = 0; k <= 7; ++k) sum += t.C[k] * std::pow(t.theta, 8 - k) / (8 - k);
  return t.perKg * 1000.0 * (sum + t.C[8]);
}

double S(const Terms &t, double rho, double T) {
  double sum = 0.0;
  for (int k = 0; k <= 6; ++k) sum += t.C[k] * std::pow(t.theta, 7 - k) / (7 - k);
  return t.perKg *
         (sum + t.C[7] * std::log(t.theta) + t.C[9] - kGasConstant * std::log(rho * t.Rs * T));
}

double U(const Terms &t, double T) { return H(t) - t.Rs * T; }

}  // namespace

extern "C" TPF_cppolynom *InitGlobalTPFCppolynom(void) {
  TPF_cppolynom *r = tpf::CreateModuleRecord<TPF_cppolynom, gCppolynom, &FreeTPF_CPPOLYNOM>(
      "InitGlobalTPFCppolynom");
  r->user_count = 0;
  for (int rank = 0; rank < TPF_CPPOLY_RANKS; ++rank)
    for (int k = 0; k < TPF_CPPOLY_COEFFICIENTS; ++k)
      r->coefficients[rank][k] =
          rank < TPF_CPPOLY_FIRST_USER_RANK ? gCoeff[rank][k] * kJoulesPerCalorie : 0.0;
  return r;
}

extern "C" void FreeTPF_CPPOLYNOM(int /*status*/, TPF_cppolynom *r) {
  tpf::EndOfRunReached(gCppolynom);
  if (r == nullptr) return;
  r->user_count = 0;
  for (int rank = TPF_CPPOLY_FIRST_USER_RANK; rank < TPF_CPPOLY_RANKS; ++rank)
    for (double &c : r->coefficients[rank]) c = 0.0;
}

extern "C" TPF_cppolynom *start_cppolynomial_(void) {
  return tpf::StartModule<TPF_cppolynom, gCppolynom, &InitGlobalTPFCppolynom,
                          &FreeTPF_CPPOLYNOM>();
}

extern "C" void cppoly_init_(const int *rank) {
  tpf::CheckRankInTables(*rank, TPF_CPPOLY_RANKS);
  double *row = Record()->coefficients[*rank];
  for (int k = 0; k < TPF_CPPOLY_COEFFICIENTS; ++k) row[k] = gCoeff[*rank][k] * kJoulesPerCalorie;
}

extern "C" int cppoly_add_user_fluid_(void) {
  TPF_cppolynom *r = Record();
  const int a = r->user_count;
  if (a + TPF_CPPOLY_FIRST_USER_RANK > TPF_CPPOLY_RANKS - 1) {
    qorfprintf(stderr, "\nReaching the maximum number of TPF CP polynomial user fluids (%d).\n", a);
    return -1;
  }
  r->user_count = a + 1;
  return a + TPF_CPPOLY_FIRST_USER_RANK;
}

extern "C" int cppoly_user_init_(const int *rank, const void * /*spare*/, const char *file) {
  // The built-in ranks 0 to 3 and anything past 13 take no file.
  if (*rank < TPF_CPPOLY_FIRST_USER_RANK || *rank >= TPF_CPPOLY_RANKS) {
    qorfprintf(stderr, "\nUser rank %d is outside the user ranks of this model.\n", *rank);
    return -1;
  }
  // A longer file: the first ten values are the row.
  if (!tpf::ReadCoefficients(file, TPF_CPPOLY_COEFFICIENTS, gCoeff[*rank],
                             "\nUnable to read user TPF CP polynomial coefficients.\n"))
    return -1;
  cppoly_init_(rank);
  return 0;
}

// The gas constant is subtracted after the sum.
extern "C" double cppoly_cv_(const double *T, const int *rank, const int *slot) {
  const Terms t = TermsAt(*T, *rank, *slot);
  return t.perKg * Cpm(t) - t.Rs;
}

extern "C" double cppoly_h_(double T, int rank, int slot) { return H(TermsAt(T, rank, slot)); }

extern "C" double cppoly_u_(const double *T, const int *rank, const int *slot) {
  return U(TermsAt(*T, *rank, *slot), *T);
}

// Referred to the pressure rho Rs T (Pa).
extern "C" double cppoly_s_(const double *rho, const double *T, const int *rank, const int *slot) {
  return S(TermsAt(*T, *rank, *slot), *rho, *T);
}

extern "C" double cppoly_f_(double rho, double T, int rank, int slot) {
  const Terms t = TermsAt(T, rank, slot);
  return U(t, T) - T * S(t, rho, T);
}

extern "C" double cppoly_g_(double rho, double T, int rank, int slot) {
  const Terms t = TermsAt(T, rank, slot);
  return H(t) - T * S(t, rho, T);
}
