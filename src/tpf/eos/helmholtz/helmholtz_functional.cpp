// The residual Helmholtz functional alpha_r(delta, tau) = sum n_k delta^d_k
// tau^t_k exp(-delta^c_k) and its nine derivatives up to third order.
//
// The same state is asked for many times in a row (pressure, its derivatives,
// energies, Newton iterations), so every stage is cached: the ten results by
// (tau, delta, rank); the term values by (tau, delta, rank), with tau and
// delta powers refreshed separately; the delta factors T1-T3 by (delta, rank).
// A change of temperature alone therefore leaves the delta factors alone.
//
// The record holds one state; the results of the last few hundred states are
// also remembered beside it. A two-phase state asks for its saturated vapour
// and liquid in turn, and the columns of a Jacobian come back to the states
// of the volumes they leave alone, so most results asked for away from the
// record's state were formed a moment before (six in ten over ./run.sh's run).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/memo/exact_memo.h"
#include "runtime/qorutils.h"
#include "tpf/eos/helmholtz/helmholtz_functional_internal.h"
#include "tpf/module_record.h"
#include "tpf/tpf_eos.h"

namespace tpf::h1 {
namespace {

// Property slot of the record ("TPFHelm1Idx": -1 until the record exists).
tpf::ModuleSlot TPFHelm1Idx{"TPF_h1"};

// Which rank's terms each rank reads; only tests redirect it.
int termSource[kTableRanks] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                               15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

// The results of recent states by the bits of tau and delta and the rank,
// each result marked once formed, so a hit gives what the sum gives bit for
// bit. A result reads the state and its rank's terms; the terms a rank reads
// change only through the test hook below, which moves the memo generation
// on. A NaN is never remembered (it never matches a key of the record either).
struct RecentResults {
  unsigned formed = 0;  // bit r: result r is held
  double value[TPF_H1_RESULTS] = {};
};
qor::ExactMemo<RecentResults, 3, 9> gRecentResults;  // 512 entries, 60 kB

decltype(gRecentResults)::Key RecentKey(double tau, double delta, int rank) {
  return decltype(gRecentResults)::KeyOf(tau, delta, rank);
}

[[gnu::always_inline]] inline bool FindRecent(int result, double tau, double delta, int rank,
                                              double *value) {
  const RecentResults *kept = gRecentResults.Find(RecentKey(tau, delta, rank));
  if (kept == nullptr || (kept->formed & (1u << result)) == 0) return false;
  *value = kept->value[result];
  return true;
}

void StoreRecent(int result, double tau, double delta, int rank, double value) {
  if (std::isnan(tau) || std::isnan(delta)) return;
  RecentResults &kept = gRecentResults.Claim(RecentKey(tau, delta, rank));
  kept.value[result] = value;
  kept.formed |= 1u << result;
}

bool Matches(const TpfH1StateKey &key, double tau, double delta, int rank) {
  return key.tau == tau && key.delta == delta && key.rank == rank;
}
bool Matches(const TpfH1DeltaKey &key, double delta, int rank) {
  return key.delta == delta && key.rank == rank;
}

// Arrays and results 0, every key at its sentinel.
void Reset(TPF_h1 &record) {
  std::memset(&record, 0, sizeof record);
  record.term_key = TpfH1StateKey{-1.0, -1.0, -1};
  for (TpfH1DeltaKey *key : {&record.t1_key, &record.t2_key, &record.t3_key})
    *key = TpfH1DeltaKey{-1.0, -1};
  for (TpfH1StateKey &key : record.result_key) key = TpfH1StateKey{-1.0, -1.0, -1};
}

}  // namespace

TPF_h1 &Record() {
  TPF_h1 *record = tpf::ModuleRecord<TPF_h1>(TPFHelm1Idx);
  if (record == nullptr) {
    // Evaluating before the two-phase library started has no cache to use.
    qorfprintf(stderr, "\nThe Helmholtz functional is used before the two-phase library was "
                       "started.\n");
    QorExit(1);
  }
  return *record;
}

RankTerms TermsOf(int rank) {
  if (rank < 0 || rank >= kRanks) {
    qorfprintf(stderr, "\nHelmholtz functional rank %d does not exist (ranks 0 to %d).\n", rank,
               kRanks - 1);
    QorExit(1);
  }
  const int source = rank < kTableRanks ? termSource[rank] : rank;
  if (!terms_entered[source]) {
    qorfprintf(stderr, "\nNo Helmholtz coefficients for rank %d in this library build.\n", rank);
    QorExit(1);
  }
  return RankTerms{source, N_H1_coeffs[source], optim[rank] == 1};
}

void SetTermSourceForTesting(int rank, int source) {
  if (rank >= 0 && rank < kTableRanks && source >= 0 && source < kTableRanks) {
    termSource[rank] = source;
    qor::ForgetMemos();  // results remembered from the rank's old terms
  }
}

namespace {

// The term values H_k of a rank at (delta, tau).
void FillTerms(TPF_h1 &record, const RankTerms &terms, double delta, double tau, int rank) {
  double *h = record.H[rank];
  const int s = terms.source;
  if (terms.powers) {
    const TpfH1StateKey &key = record.term_key;
    if (key.tau != tau || key.rank != rank) TauPowers(record, s, tau);
    if (key.delta != delta || key.rank != rank) DeltaPowers(record, s, delta);
    for (int k = 0; k < terms.count; ++k)
      h[k] = n[s][k] * record.tau_power[k] * record.delta_power[k] * record.exp_delta_power[k];
    return;
  }
  const double logTau = std::log(tau);
  const double logDelta = std::log(delta);
  for (int k = 0; k < terms.count; ++k) {
    const double exponent = t[s][k] * logTau + d[s][k] * logDelta;
    const double ck = c[s][k];
    if (ck == 0.0) {
      h[k] = n[s][k] * std::exp(exponent);
      continue;
    }
    const double deltaToC =
        ck == 5.0 ? delta * delta * delta * delta * delta : std::exp(ck * logDelta);
    h[k] = n[s][k] * std::exp(exponent - deltaToC);
  }
}

// delta^(c_k - order) on the plain path (its factor c_k (c_k - 1) ... is 0
// where the exponent would be negative).
double PlainFactorPower(double ck, double logDelta, int order) {
  return std::exp((ck - order) * logDelta);
}

// T1, T2 or T3 of a rank at delta.
void FillDeltaFactors(TPF_h1 &record, const RankTerms &terms, double delta, int rank, int order) {
  const int s = terms.source;
  double *out = order == 1 ? record.T1[rank] : order == 2 ? record.T2[rank] : record.T3[rank];
  const double inverse = 1.0 / delta;
  if (terms.powers) DeltaFactorPowers(record, s, delta, order);
  const double *powers =
      order == 1 ? record.delta_c1 : order == 2 ? record.delta_c2 : record.delta_c3;
  const double logDelta = terms.powers ? 0.0 : std::log(delta);
  for (int k = 0; k < terms.count; ++k) {
    const double ck = c[s][k];
    const double dk = d[s][k];
    const double power = terms.powers ? powers[k] : PlainFactorPower(ck, logDelta, order);
    switch (order) {
      case 1:
        out[k] = inverse * dk - ck * power;
        break;
      case 2:
        out[k] = inverse * inverse * (-dk) - ck * (ck - 1.0) * power;
        break;
      default:
        out[k] = inverse * inverse * inverse * 2.0 * dk - ck * (ck - 1.0) * (ck - 2.0) * power;
        break;
    }
  }
}

void UpdateDeltaFactors(double delta, int rank, int order) {
  TPF_h1 &record = Record();
  TpfH1DeltaKey &key = order == 1 ? record.t1_key : order == 2 ? record.t2_key : record.t3_key;
  if (Matches(key, delta, rank)) return;
  const RankTerms terms = TermsOf(rank);
  if (terms.count > 0) FillDeltaFactors(record, terms, delta, rank, order);
  key = TpfH1DeltaKey{delta, rank};
}

// Which delta factors each result needs.
constexpr bool NeedsT1(int r) {
  return r == TPF_H1_D || r == TPF_H1_DD || r == TPF_H1_TD || r == TPF_H1_DDD ||
         r == TPF_H1_DTT || r == TPF_H1_TDD;
}
constexpr bool NeedsT2(int r) { return r == TPF_H1_DD || r == TPF_H1_DDD || r == TPF_H1_TDD; }
constexpr bool NeedsT3(int r) { return r == TPF_H1_DDD; }

template <int R>
double Sum(const TPF_h1 &record, const RankTerms &terms, double tau, int rank) {
  const double *h = record.H[rank];
  const double *t1 = record.T1[rank];
  const double *t2 = record.T2[rank];
  const double *t3 = record.T3[rank];
  const double *tk = t[terms.source];
  const double inverseTau = 1.0 / tau;
  double sum = 0.0;
  for (int k = 0; k < terms.count; ++k) {
    const double tt = tk[k];
    if constexpr (R == TPF_H1_ALPHA) {
      sum += h[k];
    } else if constexpr (R == TPF_H1_D) {
      sum += t1[k] * h[k];
    } else if constexpr (R == TPF_H1_T) {
      sum += tt * inverseTau * h[k];
    } else if constexpr (R == TPF_H1_DD) {
      sum += (t2[k] + t1[k] * t1[k]) * h[k];
    } else if constexpr (R == TPF_H1_TT) {
      sum += tt * (tt - 1.0) * inverseTau * inverseTau * h[k];
    } else if constexpr (R == TPF_H1_TD) {
      sum += tt * inverseTau * t1[k] * h[k];
    } else if constexpr (R == TPF_H1_DDD) {
      sum += (t3[k] + 3.0 * t2[k] * t1[k] + t1[k] * t1[k] * t1[k]) * h[k];
    } else if constexpr (R == TPF_H1_TTT) {
      sum += tt * (tt - 1.0) * (tt - 2.0) * inverseTau * inverseTau * inverseTau * h[k];
    } else if constexpr (R == TPF_H1_DTT) {
      sum += tt * (tt - 1.0) * inverseTau * inverseTau * t1[k] * h[k];
    } else {
      sum += tt * inverseTau * (t2[k] + t1[k] * t1[k]) * h[k];
    }
  }
  return sum;
}

template <int R>
double Evaluate(const double *deltaIn, const double *tauIn, const int *rankIn) {
  const double delta = *deltaIn;
  const double tau = *tauIn;
  const int rank = *rankIn;
  TPF_h1 &record = Record();
  if (Matches(record.result_key[R], tau, delta, rank)) return record.result[R];
  double value = 0.0;
  if (!FindRecent(R, tau, delta, rank, &value)) {
    const RankTerms terms = TermsOf(rank);
    if (terms.count > 0) {
      Hk_(delta, tau, rank);
      if constexpr (NeedsT1(R)) term1_(delta, rank);
      if constexpr (NeedsT2(R)) term2_(delta, rank);
      if constexpr (NeedsT3(R)) term3_(delta, rank);
      value = Sum<R>(record, terms, tau, rank);
    }
    StoreRecent(R, tau, delta, rank, value);
  }
  record.result[R] = value;
  record.result_key[R] = TpfH1StateKey{tau, delta, rank};
  return value;
}

}  // namespace
}  // namespace tpf::h1

using tpf::h1::Evaluate;

extern "C" {

TPF_h1 *InitGlobalTPFHelm1(void) {
  TPF_h1 *record =
      tpf::CreateModuleRecord<TPF_h1, tpf::h1::TPFHelm1Idx, &FreeTPF_H1>("InitGlobalTPFHelm1");
  tpf::h1::Reset(*record);
  return record;
}

// End of the run: the caches go back to their initial state; the record stays
// in its slot for the next run of this global system.
void FreeTPF_H1(int /*status*/, TPF_h1 *record) {
  tpf::EndOfRunReached(tpf::h1::TPFHelm1Idx);
  if (record != nullptr) tpf::h1::Reset(*record);
}

TPF_h1 *start_h1_(void) {
  return tpf::StartModule<TPF_h1, tpf::h1::TPFHelm1Idx, &InitGlobalTPFHelm1, &FreeTPF_H1>();
}

void Hk_(double delta, double tau, int rank) {
  TPF_h1 &record = tpf::h1::Record();
  if (tpf::h1::Matches(record.term_key, tau, delta, rank)) return;
  const tpf::h1::RankTerms terms = tpf::h1::TermsOf(rank);
  if (terms.count > 0) tpf::h1::FillTerms(record, terms, delta, tau, rank);
  record.term_key = TpfH1StateKey{tau, delta, rank};
}

void term1_(double delta, int rank) { tpf::h1::UpdateDeltaFactors(delta, rank, 1); }
void term2_(double delta, int rank) { tpf::h1::UpdateDeltaFactors(delta, rank, 2); }
void term3_(double delta, int rank) { tpf::h1::UpdateDeltaFactors(delta, rank, 3); }

double a0_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_ALPHA>(delta, tau, rank);
}
double da0_drho0_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_D>(delta, tau, rank);
}
double da0_dt0_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_T>(delta, tau, rank);
}
double d2a0_drho02_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_DD>(delta, tau, rank);
}
double d2a0_dt02_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_TT>(delta, tau, rank);
}
double d2a0_dt0drho0_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_TD>(delta, tau, rank);
}
double d3a0_drho03_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_DDD>(delta, tau, rank);
}
double d3a0_dt03_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_TTT>(delta, tau, rank);
}
double d3a0_drho0dt02_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_DTT>(delta, tau, rank);
}
double d3a0_dt0drho02_h1_(const double *delta, const double *tau, const int *rank) {
  return Evaluate<TPF_H1_TDD>(delta, tau, rank);
}

}  // extern "C"
