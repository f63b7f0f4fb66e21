// The volume-translated Peng-Robinson equation of state,
//   p = R T/(v' - b) - a alpha(T)/(v'^2 + 2 b v' - b^2),  v' = 1/rho + c,
//   alpha = (1 + kappa (1 - sqrt(T/Tc)))^2,
// with its volume and temperature derivatives and the residual energy
// functions, and the engine's module record. Every parameter is read from the
// property slot at each call: a user slot may be rewritten between runs.
// Derivatives in v are taken in the true specific volume (dv' = dv).
#include "tpf/eos/peng_robinson/tpf_pr.h"

#include <cmath>
#include <cstdio>

#include "runtime/qorutils.h"
#include "tpf/module_record.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace tpf::pr {
namespace {

// Property slot of the record ("TPFPRIdx": -1 until the record exists).
tpf::ModuleSlot TPFPRIdx{"TPF_pr"};

// Ranks whose saturation splines were built in the run in progress; beside
// the record so that the record keeps its published layout.
bool splinesBuilt[TPF_PR_RANKS] = {};

void ClearHandles(TPF_pr &record) {
  for (auto &kind : record.spline)
    for (int &handle : kind) handle = 0;
  for (bool &built : splinesBuilt) built = false;
}

constexpr double kSqrt2 = 1.4142135623730951;

// The quantities every step shares, at one density and temperature.
struct State {
  Parameters k;
  double T;
  double v;   // true specific volume
  double vt;  // translated volume v'
  double D;   // v'^2 + 2 b v' - b^2
  double alpha;
  double alpha1;  // dalpha/dT
  double Lam;     // ln((v' + (1 - sqrt 2) b)/(v' + (1 + sqrt 2) b))

  State(double rho, double T_, int slot) : k(ParametersOf(slot)), T(T_) {
    v = 1 / rho;
    vt = v + k.c;
    D = vt * vt + 2 * k.b * vt - k.b * k.b;
    const double q = std::sqrt(T / k.Tc);
    const double g = 1 + k.kappa * (1 - q);
    alpha = g * g;
    alpha1 = -k.kappa * g / (k.Tc * q);
    Lam = std::log((vt + (1 - kSqrt2) * k.b) / (vt + (1 + kSqrt2) * k.b));
  }
  // d2alpha/dT2
  double Alpha2() const {
    return (k.kappa / 2) / std::sqrt(k.Tc) / std::sqrt(T) / T * (k.kappa + 1);
  }
  // a/(2 sqrt(2) b) Lam, the attraction's share of the energy functions.
  double AttractionLog() const { return k.a / (2 * kSqrt2 * k.b) * Lam; }
  double Pressure() const { return k.R * T / (vt - k.b) - k.a * alpha / D; }
};

}  // namespace

int val_error[TPF_PR_RANKS] = {};

const TpfPropertyTable &TableFor(int slot) {
  const TpfPropertyTable *table = tpf::PropertyTable();
  if (table == nullptr || slot < 0 || slot >= TPF_PROPERTY_SLOTS) {
    qorfprintf(stderr, "\nPeng-Robinson equation: no property table entry for slot %d.\n", slot);
    QorExit(1);
  }
  return *table;
}

Parameters ParametersOf(int slot) {
  const TpfPropertyTable &t = TableFor(slot);
  const PengRobinsonParameters pr = PengRobinson(t, slot);
  return {SpecificGasConstant(t, slot), pr.a, pr.b, pr.c, pr.kappa, CriticalPoint(t, slot).T};
}

TPF_pr &Record() {
  TPF_pr *record = tpf::ModuleRecord<TPF_pr>(TPFPRIdx);
  if (record == nullptr) {
    qorfprintf(stderr,
               "\nThe Peng-Robinson engine is used before the two-phase library was started.\n");
    QorExit(1);
  }
  return *record;
}

bool SplinesBuilt(int rank) { return rank >= 0 && rank < TPF_PR_RANKS && splinesBuilt[rank]; }

void MarkSplinesBuilt(int rank) {
  if (rank >= 0 && rank < TPF_PR_RANKS) splinesBuilt[rank] = true;
}

void SetValidityFlag(int rank) {
  if (rank >= 0 && rank < TPF_PR_RANKS) val_error[rank] = 1;
}

}  // namespace tpf::pr

using tpf::pr::State;

extern "C" {

TPF_pr *InitGlobalTPFPRobinson(void) {
  TPF_pr *record =
      tpf::CreateModuleRecord<TPF_pr, tpf::pr::TPFPRIdx, &FreeTPF_PRn>("InitGlobalTPFPRobinson");
  tpf::pr::ClearHandles(*record);  // a new record has built nothing, whatever came before
  return record;
}

// End of the run: the handles go back to 0 and no rank counts as built; the
// record stays in its slot for the next run. The splines themselves belong to
// the spline store, which releases them.
void FreeTPF_PRn(int /*status*/, TPF_pr *record) {
  tpf::EndOfRunReached(tpf::pr::TPFPRIdx);
  if (record != nullptr) tpf::pr::ClearHandles(*record);
}

TPF_pr *start_pr_(void) {
  return tpf::StartModule<TPF_pr, tpf::pr::TPFPRIdx, &InitGlobalTPFPRobinson, &FreeTPF_PRn>();
}

double peng_robinson_pressure_(const double *rho, const double *T, const int *slot) {
  return State(*rho, *T, *slot).Pressure();
}

double peng_robinson_dpdt_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  return s.k.R / (s.vt - s.k.b) - s.k.a * s.alpha1 / s.D;
}

double peng_robinson_dpdv_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  const double vb = s.vt - s.k.b;
  return -s.k.R * s.T / (vb * vb) + 2 * s.k.a * s.alpha * (s.vt + s.k.b) / (s.D * s.D);
}

double peng_robinson_d2pdv2_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  const double vb = s.vt - s.k.b;
  const double b = s.k.b;
  return 2 * s.k.R * s.T / (vb * vb * vb) -
         2 * s.k.a * s.alpha * (3 * s.vt * s.vt + 6 * b * s.vt + 5 * b * b) / (s.D * s.D * s.D);
}

double peng_robinson_u_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  return (s.alpha - s.T * s.alpha1) * s.AttractionLog();
}

double peng_robinson_f_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  return -s.k.R * s.T * std::log(1 - s.k.b / s.vt) + s.alpha * s.AttractionLog();
}

// u + p v with the true volume: the front end adds the ideal-gas energy.
double peng_robinson_h_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  return (s.alpha - s.T * s.alpha1) * s.AttractionLog() + s.Pressure() * s.v;
}

double peng_robinson_s_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  return s.k.R * std::log(1 - s.k.b / s.vt) - s.alpha1 * s.AttractionLog();
}

// An antiderivative of p in v at constant T: only differences are used (the
// work integral of the equal-area rule).
double peng_robinson_intpdv_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  return s.k.R * s.T * std::log(s.vt - s.k.b) - s.alpha * s.AttractionLog();
}

double peng_robinson_dudv_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  return s.k.a * (s.alpha - s.T * s.alpha1) / s.D;
}

// The residual cv, used by the front end as du/dT.
double peng_robinson_dudt_(const double *rho, const double *T, const int *slot) {
  const State s(*rho, *T, *slot);
  return -s.T * s.Alpha2() * s.AttractionLog();
}

void peng_robinson_temperature_coeff_(const double *T, double *alpha, double *alpha1,
                                      const int *slot) {
  const tpf::pr::Parameters k = tpf::pr::ParametersOf(*slot);
  const double q = std::sqrt(*T / k.Tc);
  const double g = 1 + k.kappa * (1 - q);
  *alpha = g * g;
  *alpha1 = -k.kappa * g / (k.Tc * q);
}

// p = A T + B alpha(T) at the specific volume v (not a density).
void peng_robinson_density_coeff_(const double *v, double *A, double *B, const int *slot) {
  const tpf::pr::Parameters k = tpf::pr::ParametersOf(*slot);
  const double vt = *v + k.c;
  *A = k.R / (vt - k.b);
  *B = -k.a / (vt * vt + 2 * k.b * vt - k.b * k.b);
}

void peng_robinson_critxy_(double *p, double *v, double *T, const int *slot) {
  const TpfPropertyTable &t = tpf::pr::TableFor(*slot);
  const tpf::StatePoint c = tpf::CriticalPoint(t, *slot);
  *p = c.p * 1000;
  *v = 1 / (tpf::MolarMassEos(t, *slot) * c.rho);
  *T = c.T;
}

void peng_robinson_tripxy_(double *p, double *v, double *T, const int *slot) {
  const TpfPropertyTable &t = tpf::pr::TableFor(*slot);
  const tpf::StatePoint tr = tpf::TriplePoint(t, *slot);
  *p = tr.p * 1000;
  *v = 1 / (tpf::MolarMassEos(t, *slot) * tr.rho);
  *T = tr.T;
}

void peng_robinson_max_(double *p, double *v, double *T, const int *slot) {
  const TpfPropertyTable &t = tpf::pr::TableFor(*slot);
  const tpf::ValidityLimits m = tpf::EosLimits(t, *slot);
  *p = m.pmax * 1000;
  *v = 1 / (tpf::MolarMassEos(t, *slot) * m.rhomax);
  *T = m.Tmax;
}

void peng_robinson_validity_error_(int *flag, const int *rank) {
  *flag = *rank >= 0 && *rank < TPF_PR_RANKS ? tpf::pr::val_error[*rank] : 0;
}

}  // extern "C"
