// The composite thermal conductivity lambda = lambda0(T) + lambda_r(T, rho_m)
// + lambda_c(T, rho) of the code-1 slots: the zero-density and residual terms
// of the rank (tpf_comp_lam_forms.cpp) and the critical enhancement. Also the
// engine's module record, the set-up of user ranks 18 to 27 and the hook the
// front end calls when it prepares a slot.
#include "tpf_comp_lam.h"

#include <cstdio>
#include <vector>

#include "expressions/expressions.h"
#include "runtime/messages.h"
#include "tpf/module_record.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/user_files.h"

double tpf::complam::val_limit_[TPF_COMPLAM_RANKS][4] = {
    {169.85, 455, 20000, 20},          // R134a
    {216.58, 1100, 800000, 37.24},     // carbon dioxide
    {54.361, 2000, 82000, 43.348},     // oxygen
    {55, 2000, 2200000, 53.15},        // nitrogen
    {195.495, 580, 1000000, 52.915},   // ammonia
    {85.47, 600, 100000, 17.36},       // propane
    {90.6941, 625, 1000000, 40.072},   // methane
    {154.56, 500, 60000, 18.07},       // R152a
    {160, 800, 280000, 19.4},          // ethanol
    {172.52, 500, 60000, 14.09},       // R125
    {136.34, 435, 70000, 27.4734},     // R32
    {166, 600, 67000, 12.42},          // R123
    {2.1768, 1500, 100000, 88.73},     // helium
    {103.986, 450, 300000, 27.3},      // ethylene
    {171.05, 500, 200000, 12.3},       // R245fa
    {113.55, 600, 70000, 13},          // isobutane
    {220, 410, 30000, 11.64},          // R1234yf
    {161.36, 1300, 100000, 28.78},     // xenon
};

namespace {

using tpf::complam::val_limit_;

constexpr int kMaxUserRanks = TPF_COMPLAM_RANKS - TPF_COMPLAM_FIRST_USER_RANK;
// The longest law line kept, without its terminating zero.
constexpr int kLawLineLength = 2055;
// Temperatures at which the slot preparation evaluates the dilute term.
constexpr int kInitSteps = 50;

tpf::ModuleSlot gComplam{"TPF_complam"};

// An unset user law: evaluating it ends the run through the expression
// store's invalid-index message instead of evaluating an expression of
// someone else (the store hands out ids from 0 again in every run).
constexpr TPF_complam_law kNoLaw{-1, nullptr, -1};

void ClearRecord(TPF_complam *r) {
  r->user_count = 0;
  for (TPF_complam_law &law : r->dilute) law = kNoLaw;
  for (TPF_complam_law &law : r->residual) law = kNoLaw;
}

TPF_complam *Record() {
  TPF_complam *r = tpf::ModuleRecord<TPF_complam>(gComplam);
  return r != nullptr ? r : start_comp_lam_();
}

double Evaluate(TPF_complam_law &law, double *args) {
  if (law.callback != nullptr) return law.callback(&law.datum, args);
  return EvaluateExpression(law.expression, args);
}

// Reads and compiles the law of a file over the variables named, or takes
// the callback when there is no file. False after the messages.
bool SetLaw(TPF_complam_law &law, const char *file, TpfCompLamCallback callback, int datum,
            int count, char **variables, const char *refused) {
  if (file == nullptr) {
    law = {-1, callback, datum};
    return true;
  }
  std::vector<char> line;
  if (!tpf::ReadLawLine(file, kLawLineLength + 1, line)) {
    qorfprintf(stderr, "\nUnable to initialize expression for fluid thermal conductivity.\n");
    return false;
  }
  const int id = CheckExpression(line.data(), count, variables);
  if (id < 0) {
    qorfprintf(stderr, "%s", refused);
    qorfprintf(stderr, "\nExpression is '%s'.\n", line.data());
    return false;
  }
  law = {id, nullptr, -1};
  return true;
}

double Conductivity(double T, double rho, int rank, int fluid, int slot, double lambdaC) {
  const double rho_m = rho / tpf::MolarMass(*tpf::PropertyTable(), slot);
  const double lambda0 = zero_dens_cal_(&T, &rank, &slot);
  const double lambdaR = thc_res1_(&T, &rho_m, &rank, &fluid, &slot);
  return lambda0 + lambdaR + lambdaC;
}

}  // namespace

namespace tpf::complam {

bool RankInTables(int rank) {
  if (static_cast<unsigned>(rank) < TPF_COMPLAM_RANKS) return true;
  qorfprintf(stderr, "\nComposite conductivity rank %d is outside 0 to 27.\n", rank);
  return false;
}

double DiluteLaw(int rank, double T) {
  double args[1] = {T};
  return Evaluate(Record()->dilute[rank], args);
}

double ResidualLaw(int rank, double T, double rho_m) {
  double args[2] = {T, rho_m};
  return Evaluate(Record()->residual[rank], args);
}

}  // namespace tpf::complam

extern "C" {

TPF_complam *InitGlobalTPFComplam(void) {
  TPF_complam *r =
      tpf::CreateModuleRecord<TPF_complam, gComplam, &FreeTPF_COMPLAM>("InitGlobalTPFComplam");
  ClearRecord(r);
  return r;
}

// The end of a run: no user rank and no user law survives into the next run.
// The validity rows a user wrote stay.
void FreeTPF_COMPLAM(int /*status*/, TPF_complam *r) {
  tpf::EndOfRunReached(gComplam);
  if (r != nullptr) ClearRecord(r);
}

TPF_complam *start_comp_lam_(void) {
  return tpf::StartModule<TPF_complam, gComplam, &InitGlobalTPFComplam, &FreeTPF_COMPLAM>();
}

double compo1_lam_(const double *T, const double *rho, const int *rank, const int *fluid,
                   const int *slot) {
  return Conductivity(*T, *rho, *rank, *fluid, *slot, lam_crit_(T, rho, fluid, slot));
}

double compo1_lam_2_(const double *T, const double *rho, const int *rank, const int *fluid,
                     const int *slot, const int *component) {
  return Conductivity(*T, *rho, *rank, *fluid, *slot,
                      lam_crit_2_(T, rho, fluid, slot, component));
}

double thermalc_1_(const double *T, const double *rho, const int *rank, const int *slot) {
  return compo1_lam_(T, rho, rank, rank, slot);
}

// The dilute term over the rank's temperature range; nothing is kept.
void compo1_lam_init_(const int *rank, const int *slot) {
  const int r = *rank;
  if (static_cast<unsigned>(r) >= TPF_COMPLAM_RANKS) return;
  const double Tmin = val_limit_[r][0], Tmax = val_limit_[r][1];
  for (int i = 0; i <= kInitSteps; ++i) {
    const double T = Tmin + i * (Tmax - Tmin) / kInitSteps;
    (void)zero_dens_cal_(&T, rank, slot);
  }
}

int comp_lam_add_user_fluid_(void) {
  TPF_complam *r = Record();
  const int count = r->user_count;
  if (count >= kMaxUserRanks) {
    qorfprintf(stderr, "\nReaching the maximum number of TPF user fluids (%d).\n", count);
    return -1;
  }
  r->user_count = count + 1;
  return TPF_COMPLAM_FIRST_USER_RANK + count;
}

// What a step stores stays when a later step fails.
int comp_lam_user_init_(const int *rank, const double *Tmin, const double *Tmax,
                        const double *pmax, const double *maxDensity, const double *checkValue,
                        const char *diluteFile, const char *residualFile,
                        TpfCompLamCallback diluteCallback, TpfCompLamCallback residualCallback,
                        const int *datum) {
  if (*checkValue == 0.0) return -1;
  const int r = *rank;
  if (!tpf::complam::RankInTables(r)) return -1;
  val_limit_[r][0] = *Tmin;
  val_limit_[r][1] = *Tmax;
  val_limit_[r][2] = *pmax / 1000.0;  // Pa to kPa
  val_limit_[r][3] = *maxDensity;

  TPF_complam *record = Record();
  const int d = datum != nullptr ? *datum : -1;
  char temp[] = "temp", rho[] = "rho";
  char *variables[] = {temp, rho};
  if (!SetLaw(record->dilute[r], diluteFile, diluteCallback, d, 1, variables,
              "\nUnable to initialize expression for fluid dilute gas thermal conductivity.\n"))
    return -1;
  if (!SetLaw(record->residual[r], residualFile, residualCallback, d, 2, variables,
              "\nUnable to initialize expression for fluid thermal conductivity residual term.\n"))
    return -1;
  return 0;
}

}  // extern "C"
