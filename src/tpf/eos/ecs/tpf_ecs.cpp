// Corresponding-states base change: a fluid without a functional of its own is
// read through the residual Helmholtz functional of a reference fluid, at the
// reduced density delta and inverse reduced temperature tau that its density
// and temperature map onto. The ECS base change takes tau as a function of T
// alone; the general one lets tau depend on the density too. Both are linear
// in rho. Every operation caches its last state, because the residual function
// asks the same state for each of its derivatives.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/qorutils.h"
#include "tpf/eos/ecs/tpf_ecs.h"
#include "tpf/eos/ecs/tpf_ecs_internal.h"
#include "tpf/module_record.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace tpf::ecs {

namespace {

// One filled row of every coefficient table.
struct Row {
  int rank;
  double H[6];    // H0-H5
  double K[3];    // K0-K2
  double acf[2];  // omega0, omega
  double f[3];    // f1, f2, f3
  double h[3];    // h1, h2, h3
  double Zc[2];   // Zc0, Zc
};

// Only ranks 2 (R1234yf), 4 (R236ea, read through the R134a functional) and
// 6 (R245fa) carry coefficients; every other entry is 0.
constexpr Row kFilledRows[] = {
    {2,
     {0, 1.0170131811387417, 0.7670537981796276, 0.03942046010207688, 0, 0},
     {1.2223610083841632, -0.004090377386030209, 0},
     {0.32668, 0.262},
     {0.000807212139642951, -0.60946908011869, 0},
     {0.249812100274278, 0.0519267558814933, 0},
     {0.259147, 0.25855194856021185}},
    {4,
     {0, 0.9073077296091552, 1.1299345910583711, -0.027510693607199994, 0, 2.021890554811638e-05},
     {1.3335253534183662, 0.0058408830310998725, 6.415508345992224e-05},
     {0.32668, 0.3794},
     {-0.67786992, -0.52182651, 0.0113833347},
     {1.42369159, 0.0870214752, 0.0195298641},
     {0.259147, 0.27577960835229537}},
    {6,
     {0, 0.7939255617977529, 1.278892351033349, -0.045716574508170016, 0, 0},
     {1.2507062891604868, -0.002981866536405202, 0},
     {0.30349, 0.3724},
     {0.0286681978, -0.663424387, 0},
     {-0.17706645, -0.0346765954, 0},
     {0.27022, 0.26571001146974993}},
};

struct Tables {
  double H[kRows][10] = {};
  double K[kRows][10] = {};
  double acfecs[kRows][2] = {};
  double fecs[kRows][3] = {};
  double hecs[kRows][3] = {};
  double Zecs[kRows][2] = {};
};

template <std::size_t N>
constexpr void CopyRow(const double (&from)[N], double *to) {
  for (std::size_t i = 0; i < N; ++i) to[i] = from[i];
}

constexpr Tables Build() {
  Tables tables;
  for (const Row &row : kFilledRows) {
    CopyRow(row.H, tables.H[row.rank]);
    CopyRow(row.K, tables.K[row.rank]);
    CopyRow(row.acf, tables.acfecs[row.rank]);
    CopyRow(row.f, tables.fecs[row.rank]);
    CopyRow(row.h, tables.hecs[row.rank]);
    CopyRow(row.Zc, tables.Zecs[row.rank]);
  }
  return tables;
}

constexpr Tables kTables = Build();

}  // namespace

const double (&H)[kRows][10] = kTables.H;
const double (&K)[kRows][10] = kTables.K;
const double (&acfecs)[kRows][2] = kTables.acfecs;
const double (&fecs)[kRows][3] = kTables.fecs;
const double (&hecs)[kRows][3] = kTables.hecs;
const double (&Zecs)[kRows][2] = kTables.Zecs;

void EcsBaseChange(double rho, double T, int rank, const Reference &ref, double out[12]) {
  const double *h = H[rank];
  const double *k = K[rank];
  const double L = std::log(T);
  // Conformal temperature T0 = H1 T / (H2 + H3 ln T) and its slopes.
  const double B = 1.0 / (h[2] + h[3] * L);
  const double T0 = B * h[1] * T;
  const double S = B * h[1] * (1.0 - B * h[3]);
  const double S1 = (h[1] * h[3] * B * B / T) * (2.0 * B * h[3] - 1.0);
  const double S2 = (h[1] * h[3] * B * B / (T * T)) * (1.0 - 6.0 * B * B * h[3] * h[3]);
  const double g = k[0] + k[1] * L;
  const double P = ref.P;
  out[0] = rho * g / P;                                                    // delta
  out[1] = ref.Tr0 / T0;                                                   // tau
  out[2] = -ref.Tr0 * S / (T0 * T0);                                       // dtau/dT
  out[3] = rho * k[1] / (T * P);                                           // ddelta/dT
  out[4] = g / P;                                                          // ddelta/drho
  out[5] = -ref.Tr0 * (T0 * S1 - 2.0 * S * S) / (T0 * T0 * T0);            // d2tau/dT2
  out[6] = -rho * k[1] / (T * T * P);                                      // d2delta/dT2
  out[7] = k[1] / (T * P);                                                 // d2delta/dTdrho
  out[8] = -ref.Tr0 * (T0 * T0 * S2 - 6.0 * T0 * S * S1 + 6.0 * S * S * S) /
           (T0 * T0 * T0 * T0);                                            // d3tau/dT3
  out[9] = 2.0 * rho * k[1] / (T * T * T * P);                             // d3delta/dT3
  out[10] = -k[1] / (T * T * P);                                           // d3delta/dT2drho
  out[11] = out[10];
}

void GeneralBaseChange(double rho, double T, int rank, const Reference &ref, double out[16]) {
  const double *h = H[rank];
  const double *k = K[rank];
  const double Tr0 = ref.Tr0;
  const double P = ref.P;
  const double L = std::log(T);
  // tau = Tr0 N F: the conformal temperature is (H0 + H1 T) / N.
  const double F = 1.0 / (h[0] + h[1] * T);
  const double N = h[2] + h[3] * L + h[4] * T + h[5] * rho;
  const double G = F * (h[3] / T + h[4] - F * N * h[1]);
  const double kT = k[0] + k[1] * L + k[2] * T;
  const double kSlope = k[1] / T + k[2];
  out[0] = rho * kT / P;                                                    // delta
  out[1] = Tr0 * N * F;                                                     // tau
  out[2] = Tr0 * G;                                                         // dtau/dT
  out[3] = rho * kSlope / P;                                                // ddelta/dT
  out[4] = Tr0 * h[5] * F;                                                  // dtau/drho
  out[5] = kT / P;                                                          // ddelta/drho
  out[6] = Tr0 * (-F * h[3] / (T * T) - 2.0 * h[1] * F * G);                // d2tau/dT2
  out[7] = -rho * k[1] / (T * T * P);                                       // d2delta/dT2
  out[8] = -Tr0 * h[1] * h[5] * F * F;                                      // d2tau/dTdrho
  out[9] = kSlope / P;                                                      // d2delta/dTdrho
  out[10] = Tr0 * (2.0 * F * h[3] / (T * T * T) + 3.0 * h[1] * h[3] * F * F / (T * T) +
                   6.0 * h[1] * h[1] * F * F * G);                          // d3tau/dT3
  out[11] = 2.0 * rho * k[1] / (T * T * T * P);                             // d3delta/dT3
  out[12] = 2.0 * Tr0 * h[1] * h[1] * h[5] * F * F * F;                     // d3tau/dT2drho
  out[13] = -k[1] / (T * T * P);                                            // d3delta/dT2drho
  out[14] = out[12];
  out[15] = out[13];
}

namespace {

// Property slot of the record ("TPFEcsIdx": -1 until the record exists).
tpf::ModuleSlot TPFEcsIdx{"TPF_ecs"};

void Reset(TPF_ecs &record) {
  std::memset(&record, 0, sizeof record);
  for (int op = 0; op < TPF_ECS_OPERATIONS; ++op) {
    record.rank_key[op] = -1;
    record.state_key[op] = TpfEcsStateKey{-1.0, -1.0};
  }
}

TPF_ecs &Record() {
  TPF_ecs *record = tpf::ModuleRecord<TPF_ecs>(TPFEcsIdx);
  if (record == nullptr) {
    qorfprintf(stderr, "\nThe base change is used before the two-phase library was started.\n");
    QorExit(1);
  }
  return *record;
}

// The constants of a slot and of its reference slot (its first constituent)
// that the operations read, checked once per recomputation so that a rank
// without a row or a slot outside the table ends the run with a message
// instead of reading beyond the tables.
struct SlotConstants {
  double M;            // molar mass of the equation of state, g/mol
  double Tr, rhor;     // reducing temperature and molar density of the slot
  double Tc, rhoc;     // critical temperature and molar density of the slot
  double Tr0, rhor0;   // the same of the reference slot
  double Tc0, rhoc0;
};

bool IsSlot(int slot) { return slot >= 0 && slot < TPF_PROPERTY_SLOTS; }

SlotConstants ConstantsOf(int rank, int slot) {
  if (rank < 0 || rank >= kRows) {
    qorfprintf(stderr,
               "\nNo corresponding-states coefficients for Helmholtz rank %d (rows 0 to %d).\n",
               rank, kRows - 1);
    QorExit(1);
  }
  const TpfPropertyTable *table = tpf::PropertyTable();
  if (table == nullptr) {
    qorfprintf(stderr, "\nThe base change is used before the property table exists.\n");
    QorExit(1);
  }
  if (!IsSlot(slot) || !IsSlot(tpf::Constituent(*table, slot, 0))) {
    qorfprintf(stderr, "\nThe base change of rank %d has no valid property slot (%d).\n", rank,
               slot);
    QorExit(1);
  }
  const TpfPropertyTable &t = *table;
  const int reference = tpf::Constituent(t, slot, 0);
  const tpf::StatePoint critical = tpf::CriticalPoint(t, slot);
  const tpf::StatePoint referenceCritical = tpf::CriticalPoint(t, reference);
  return SlotConstants{tpf::MolarMassEos(t, slot),
                       tpf::ReducingTemperature(t, slot),
                       tpf::ReducingDensity(t, slot),
                       critical.T,
                       critical.rho,
                       tpf::ReducingTemperature(t, reference),
                       tpf::ReducingDensity(t, reference),
                       referenceCritical.T,
                       referenceCritical.rho};
}

// What each operation's kept result read beside its state and rank: the slot
// and the constants of the slot and of its reference slot. The table is the
// library's memory, which any caller may rewrite within a run, and slots may
// share a rank: a kept result answers only while both are the ones it was
// formed from. Compared by their bits.
struct ReadFrom {
  int slot = -1;
  SlotConstants constants{};
};
ReadFrom readFrom[TPF_ECS_OPERATIONS];

bool SameReading(int op, int slot, const SlotConstants &s) {
  return readFrom[op].slot == slot &&
         std::memcmp(&readFrom[op].constants, &s, sizeof s) == 0;
}

bool Matches(const TPF_ecs &record, int op, double T, double rho, int rank, int slot,
             const SlotConstants &s) {
  return record.state_key[op].temperature == T && record.state_key[op].density == rho &&
         record.rank_key[op] == rank && SameReading(op, slot, s);
}

void StoreKey(TPF_ecs &record, int op, double T, double rho, int rank, int slot,
              const SlotConstants &s) {
  record.state_key[op] = TpfEcsStateKey{T, rho};
  record.rank_key[op] = rank;
  readFrom[op] = ReadFrom{slot, s};
}

Reference ReferenceOf(const SlotConstants &constants) {
  return Reference{constants.Tr0, constants.rhor0 * constants.M};
}

template <std::size_t N>
void CopyOut(const double (&from)[N], double *const (&to)[N]) {
  for (std::size_t i = 0; i < N; ++i) *to[i] = from[i];
}

}  // namespace
}  // namespace tpf::ecs

using tpf::ecs::Record;

extern "C" {

TPF_ecs *InitGlobalTPFEcs(void) {
  TPF_ecs *record =
      tpf::CreateModuleRecord<TPF_ecs, tpf::ecs::TPFEcsIdx, &FreeTPF_ECS>("InitGlobalTPFEcs");
  tpf::ecs::Reset(*record);
  return record;
}

// End of the run: results to 0 and keys to their sentinels; the record stays
// in its slot for the next run of this global system.
void FreeTPF_ECS(int /*status*/, TPF_ecs *record) {
  tpf::EndOfRunReached(tpf::ecs::TPFEcsIdx);
  if (record != nullptr) tpf::ecs::Reset(*record);
}

TPF_ecs *start_ecs_(void) {
  return tpf::StartModule<TPF_ecs, tpf::ecs::TPFEcsIdx, &InitGlobalTPFEcs, &FreeTPF_ECS>();
}

// Plain reduction by the slot's own reducing point, cached in two parts: a new
// temperature recomputes the tau part, a new density the delta part, a new
// rank, slot or slot constants both.
void base_change_cs_(const double *rho, const double *T, double *delta, double *tau,
                     double *dtau_dT, double *ddelta_drho, double *d2tau_dT2, double *d3tau_dT3,
                     const int *rank, const int *slot) {
  TPF_ecs &record = Record();
  double *r = record.plain;
  TpfEcsStateKey &key = record.state_key[TPF_ECS_PLAIN];
  const tpf::ecs::SlotConstants s = tpf::ecs::ConstantsOf(*rank, *slot);
  const bool newRank = record.rank_key[TPF_ECS_PLAIN] != *rank ||
                       !tpf::ecs::SameReading(TPF_ECS_PLAIN, *slot, s);
  if (newRank || key.temperature != *T) {
    const double t = *T;
    r[0] = s.Tr / t;
    r[2] = -s.Tr / (t * t);
    r[4] = 2.0 * s.Tr / (t * t * t);
    r[5] = -6.0 * s.Tr / (t * t * t * t);
    r[3] = 1.0 / (s.rhor * s.M);
    key.temperature = t;
  }
  if (newRank || key.density != *rho) {
    r[1] = *rho / (s.rhor * s.M);
    key.density = *rho;
  }
  record.rank_key[TPF_ECS_PLAIN] = *rank;
  tpf::ecs::readFrom[TPF_ECS_PLAIN] = tpf::ecs::ReadFrom{*slot, s};
  *delta = r[1];
  *tau = r[0];
  *dtau_dT = r[2];
  *ddelta_drho = r[3];
  *d2tau_dT2 = r[4];
  *d3tau_dT3 = r[5];
}

void base_change_ecs_(const double *rho, const double *T, double *delta, double *tau,
                      double *dtau_dT, double *ddelta_dT, double *ddelta_drho, double *d2tau_dT2,
                      double *d2delta_dT2, double *d2delta_dTdrho, double *d3tau_dT3,
                      double *d3delta_dT3, double *d3delta_dT2drho, double *d3delta_dT2drho_again,
                      const int *rank, const int *slot) {
  TPF_ecs &record = Record();
  const tpf::ecs::SlotConstants s = tpf::ecs::ConstantsOf(*rank, *slot);
  if (!tpf::ecs::Matches(record, TPF_ECS_ECS, *T, *rho, *rank, *slot, s)) {
    tpf::ecs::EcsBaseChange(*rho, *T, *rank, tpf::ecs::ReferenceOf(s), record.ecs);
    tpf::ecs::StoreKey(record, TPF_ECS_ECS, *T, *rho, *rank, *slot, s);
  }
  tpf::ecs::CopyOut(record.ecs, {delta, tau, dtau_dT, ddelta_dT, ddelta_drho, d2tau_dT2,
                                 d2delta_dT2, d2delta_dTdrho, d3tau_dT3, d3delta_dT3,
                                 d3delta_dT2drho, d3delta_dT2drho_again});
}

void base_change_general_(const double *rho, const double *T, double *delta, double *tau,
                          double *dtau_dT, double *ddelta_dT, double *dtau_drho,
                          double *ddelta_drho, double *d2tau_dT2, double *d2delta_dT2,
                          double *d2tau_dTdrho, double *d2delta_dTdrho, double *d3tau_dT3,
                          double *d3delta_dT3, double *d3tau_dT2drho, double *d3delta_dT2drho,
                          double *d3tau_dT2drho_again, double *d3delta_dT2drho_again,
                          const int *rank, const int *slot) {
  TPF_ecs &record = Record();
  const tpf::ecs::SlotConstants s = tpf::ecs::ConstantsOf(*rank, *slot);
  if (!tpf::ecs::Matches(record, TPF_ECS_GENERAL, *T, *rho, *rank, *slot, s)) {
    tpf::ecs::GeneralBaseChange(*rho, *T, *rank, tpf::ecs::ReferenceOf(s), record.general);
    tpf::ecs::StoreKey(record, TPF_ECS_GENERAL, *T, *rho, *rank, *slot, s);
  }
  tpf::ecs::CopyOut(record.general,
                    {delta, tau, dtau_dT, ddelta_dT, dtau_drho, ddelta_drho, d2tau_dT2,
                     d2delta_dT2, d2tau_dTdrho, d2delta_dTdrho, d3tau_dT3, d3delta_dT3,
                     d3tau_dT2drho, d3delta_dT2drho, d3tau_dT2drho_again,
                     d3delta_dT2drho_again});
}

// The general base change without derivatives.
void base_ecs_(const double *rho, const double *T, double *delta, double *tau, const int *rank,
               const int *slot) {
  TPF_ecs &record = Record();
  const tpf::ecs::SlotConstants s = tpf::ecs::ConstantsOf(*rank, *slot);
  if (!tpf::ecs::Matches(record, TPF_ECS_BASE, *T, *rho, *rank, *slot, s)) {
    double all[16];
    tpf::ecs::GeneralBaseChange(*rho, *T, *rank, tpf::ecs::ReferenceOf(s), all);
    record.base[0] = all[1];
    record.base[1] = all[0];
    tpf::ecs::StoreKey(record, TPF_ECS_BASE, *T, *rho, *rank, *slot, s);
  }
  *delta = record.base[1];
  *tau = record.base[0];
}

// Shape factor f of the extended corresponding-states method; n = rho / M is
// the molar density.
void FJ_(const double *rho, const double *T, double *f, double *df_dT, double *d2f_dT2,
         double *df_dn, double *zero1, double *zero2, const int *rank, const int *slot) {
  TPF_ecs &record = Record();
  const tpf::ecs::SlotConstants s = tpf::ecs::ConstantsOf(*rank, *slot);
  if (!tpf::ecs::Matches(record, TPF_ECS_F, *T, *rho, *rank, *slot, s)) {
    const double *fc = tpf::ecs::fecs[*rank];
    const double dw = tpf::ecs::acfecs[*rank][1] - tpf::ecs::acfecs[*rank][0];
    const double E = s.Tc / s.Tc0;
    const double t = *T;
    double *r = record.f;
    r[0] = E * (1.0 + dw * (fc[0] + fc[1] * std::log(t / s.Tc)) + fc[2] * *rho / (s.M * s.rhoc));
    r[1] = E * dw * fc[1] / t;
    r[2] = -E * dw * fc[1] / (t * t);
    r[3] = E * fc[2] / s.rhoc;
    r[4] = r[5] = 0.0;
    tpf::ecs::StoreKey(record, TPF_ECS_F, *T, *rho, *rank, *slot, s);
  }
  tpf::ecs::CopyOut(record.f, {f, df_dT, d2f_dT2, df_dn, zero1, zero2});
}

// Shape factor h. Its third coefficient multiplies T / Tc in the value, while
// the temperature derivatives leave that term out.
void HJ_(const double *rho, const double *T, double *h, double *dh_dT, double *d2h_dT2,
         double *zero1, double *zero2, double *zero3, const int *rank, const int *slot) {
  TPF_ecs &record = Record();
  const tpf::ecs::SlotConstants s = tpf::ecs::ConstantsOf(*rank, *slot);
  if (!tpf::ecs::Matches(record, TPF_ECS_H, *T, *rho, *rank, *slot, s)) {
    const double *hc = tpf::ecs::hecs[*rank];
    const double dw = tpf::ecs::acfecs[*rank][1] - tpf::ecs::acfecs[*rank][0];
    const double E = s.rhoc0 / s.rhoc;
    const double Z = tpf::ecs::Zecs[*rank][0] / tpf::ecs::Zecs[*rank][1];
    const double t = *T;
    const double reducedT = t / s.Tc;
    double *r = record.h;
    r[0] = E * (Z * (1.0 + dw * (hc[0] + hc[1] * std::log(reducedT))) + hc[2] * reducedT);
    r[1] = E * Z * dw * hc[1] / t;
    r[2] = -E * Z * dw * hc[1] / (t * t);
    r[3] = r[4] = r[5] = 0.0;
    tpf::ecs::StoreKey(record, TPF_ECS_H, *T, *rho, *rank, *slot, s);
  }
  tpf::ecs::CopyOut(record.h, {h, dh_dT, d2h_dT2, zero1, zero2, zero3});
}

}  // extern "C"
