// Surface tension of the two-phase fluids, from tau = 1 - T/Tc: a power law
// a tau^n per rank (code 1), and per-rank correlations with user laws (code
// 2). Each law keeps its own critical temperatures, because the two number
// their ranks independently (rank 3 is para-hydrogen for the power law and
// water for the correlations).
#include "tpf_sigma.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "expressions/expressions.h"
#include "runtime/exit.h"
#include "runtime/memo/exact_memo.h"
#include "runtime/messages.h"
#include "tpf/module_record.h"
#include "tpf/tpf_eos.h"
#include "tpf/user_files.h"

double sigma0[TPF_SIGMA_RANKS][2] = {
    {0.06016, 1.26},     {0.084497, 1.28},  {0.038612652, 1.228}, {0.005328, 1.065},
    {0.1219, 1.26},      {0.029324108, 1.259}, {0.05906, 1.221},  {0.052, 1.197},
    {0.0526, 1.24},      {0.06443, 1.245},  {0.06123, 1.23},      {0.065, 1.26},
    {0.07216, 1.252},    {0.050195, 1.26},  {0.05602, 1.235},     {0.005369, 1.065},
    {0.05193, 1.26},     {0.064017, 1.2557},
};

namespace {

constexpr int kMaxUserRanks = TPF_SIGMA_RANKS - TPF_SIGMA_FIRST_USER_RANK;
// The longest law line kept, without its terminating zero.
constexpr int kLawLineLength = 2054;

tpf::ModuleSlot gSigma{"TPF_sigma"};

// An unset user law: evaluating it ends the run through the expression
// store's invalid-index message instead of evaluating someone else's
// expression.
constexpr TPF_sigma_law kNoLaw{-1, nullptr, -1};

void ClearRecord(TPF_sigma *r) {
  r->user_count = 0;
  for (int k = 0; k < TPF_SIGMA_RANKS; ++k) {
    r->Tc[k] = 0.0;
    r->Tc_power[k] = 0.0;
    r->law[k] = kNoLaw;
  }
}

TPF_sigma *Record() {
  TPF_sigma *r = tpf::ModuleRecord<TPF_sigma>(gSigma);
  if (r != nullptr) return r;
  return start_sigma_();
}

bool RankInTables(int rank) { return rank >= 0 && rank < TPF_SIGMA_RANKS; }

void ReportRank(int rank) {
  qorfprintf(stderr, "\nSurface tension rank %d is outside 0 to %d.\n", rank,
             TPF_SIGMA_RANKS - 1);
}

// Evaluations and initialisations come from the library itself: a rank that
// does not fit the tables is a broken catalogue or caller and ends the run.
int CheckedRank(const int *rank) {
  if (!RankInTables(*rank)) {
    ReportRank(*rank);
    QorExit(1);
  }
  return *rank;
}

// tau^1.25 (c0 + c1 tau + c2 tau^2) for the methane and xenon correlations,
// with tau^1.25 already formed.
double Quadratic(double tau125, double tau, double c0, double c1, double c2) {
  return tau125 * (c0 + c1 * tau + c2 * tau * tau);
}

// (c0 + c1 tau^0.5 + c2 tau) tau^1.26 of the refrigerant correlations.
double HalfPower(double tau, double c0, double c1, double c2) {
  return (c0 + c1 * std::sqrt(tau) + c2 * tau) * std::pow(tau, 1.26);
}

// Water's correlation: 235.8 mN/m tau^1.256 (1 - 0.625 tau). Remembered:
// every pipe asks at its volume's saturation temperature, the same in most
// Jacobian columns.
double WaterSurfaceTension(double tau) { return (0.2358 - 0.147375 * tau) * std::pow(tau, 1.256); }
qor::Remembered<&WaterSurfaceTension> gWaterSurfaceTension;

// The built-in correlations of ranks 0 to 17 at 0 <= tau.
double Correlation(int rank, double tau) {
  switch (rank) {
    case 0:  // methane
      return Quadratic(tau * std::sqrt(std::sqrt(tau)), tau, 0.0308936, 0.0249105, -0.0068276);
    case 1:  // isobutane
      return (0.05756 - 0.009554 * tau) * std::pow(tau, 1.29);
    case 2:  // propane
    case 7:
      return (0.05666 - 0.005291 * tau) * std::pow(tau, 1.265);
    case 3:
      return gWaterSurfaceTension(tau);
    case 4:  // R236ea
      return HalfPower(tau, 0.049561, 0.055607, -0.067899);
    case 5:  // R236fa
      return HalfPower(tau, 0.047444, 0.060396, -0.080655);
    case 6:  // R245fa
      return HalfPower(tau, 0.054784, 0.050456, -0.063002);
    case 8:  // helium
      return tau * (0.000389057 + 0.00052141 * tau - 0.000579737 * tau * tau);
    case 9:  // ammonia
      return (0.1219 + 0.04015 * tau) * std::pow(tau, 1.26);
    case 10:  // R143a
      return HalfPower(tau, 0.045672, 0.080337, -0.138843);
    case 11:  // R404A
      return 0.06868 * std::pow(tau, 1.3142) - 0.04576 * std::pow(tau, 2.3084);
    case 12:  // R507A
      return 0.06701 * std::pow(tau, 1.3066) - 0.04297 * std::pow(tau, 2.3145);
    case 13:  // xenon
      return Quadratic(std::pow(tau, 0.25) * tau, tau, 0.0491907, 0.0132643, -0.0104283);
    default:  // ranks 14 to 17 have no correlation
      return 0.0;
  }
}

double UserLaw(TPF_sigma_law &law, double T) {
  if (law.callback == nullptr) return EvaluateExpression(law.expression, &T);
  return law.callback(&law.datum, &T);
}

}  // namespace

extern "C" TPF_sigma *InitGlobalTPFSigma(void) {
  TPF_sigma *r = tpf::CreateModuleRecord<TPF_sigma, gSigma, &FreeTPF_SIGMA>("InitGlobalTPFSigma");
  ClearRecord(r);
  return r;
}

// The end of a run: no user rank, no critical temperature and no user law
// survives into the next run (whose expression store hands out ids afresh).
extern "C" void FreeTPF_SIGMA(int /*status*/, TPF_sigma *r) {
  tpf::EndOfRunReached(gSigma);
  if (r != nullptr) ClearRecord(r);
}

extern "C" TPF_sigma *start_sigma_(void) {
  return tpf::StartModule<TPF_sigma, gSigma, &InitGlobalTPFSigma, &FreeTPF_SIGMA>();
}

extern "C" void sigma0_init_(const double *Tc, const int *rank) {
  const int k = CheckedRank(rank);
  Record()->Tc_power[k] = *Tc;
}

extern "C" void sigma1_init_(const double *Tc, const int *rank) {
  const int k = CheckedRank(rank);
  Record()->Tc[k] = *Tc;
}

extern "C" double sigma_0_(const double *T, const int *rank) {
  const int k = CheckedRank(rank);
  const double Tc = Record()->Tc_power[k];
  if (Tc <= 0.0 || !(Tc > *T)) return 0.0;  // never stored, or at and above Tc
  return sigma0[k][0] * std::pow(1.0 - *T / Tc, sigma0[k][1]);
}

extern "C" double sigma_1_(const double *T, const int *rank) {
  const int k = CheckedRank(rank);
  TPF_sigma *r = Record();
  const double Tc = r->Tc[k];
  if (Tc <= 0.0 || *T > Tc) return 0.0;  // never stored, or above Tc (Tc itself is evaluated)
  if (k >= TPF_SIGMA_FIRST_USER_RANK) return UserLaw(r->law[k], *T);
  return Correlation(k, 1.0 - *T / Tc);
}

extern "C" int sigma_add_user_fluid_(void) {
  TPF_sigma *r = Record();
  const int count = r->user_count;
  if (count >= kMaxUserRanks) {
    qorfprintf(stderr, "\nReaching the maximum number of TPF fluids (%d).\n", count);
    return -1;
  }
  r->user_count = count + 1;
  return TPF_SIGMA_FIRST_USER_RANK + count;
}

extern "C" int sigma0_user_init_(const int *rank, const double *coefficients) {
  if (!RankInTables(*rank)) {
    ReportRank(*rank);
    return -1;
  }
  sigma0[*rank][0] = coefficients[0];
  sigma0[*rank][1] = coefficients[1];
  return 0;
}

extern "C" int sigma1_user_init_(const int *rank, const char *file, TpfSigmaCallback callback,
                                 const int *datum) {
  if (!RankInTables(*rank)) {
    ReportRank(*rank);
    return -1;
  }
  TPF_sigma_law &law = Record()->law[*rank];
  if (file == nullptr) {
    law = {-1, callback, datum != nullptr ? *datum : -1};
    return 0;
  }
  std::vector<char> line;
  if (!tpf::ReadLawLine(file, kLawLineLength + 1, line)) {
    qorfprintf(stderr, "\nUnable to initialize surface tension expression.\n");
    return -1;
  }
  char variable[] = "T";
  char *names[] = {variable};
  law = {CheckExpression(line.data(), 1, names), nullptr, -1};
  if (law.expression < 0) {
    qorfprintf(stderr, "\nUnable to initialize surface tension expression from %s.\n", file);
    return -1;
  }
  return 0;
}
