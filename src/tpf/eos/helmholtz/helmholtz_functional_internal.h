// Inside view of the residual Helmholtz functional: the coefficient tables,
// the term set each rank reads, and the precomputed-power path. Not part of
// the C interface; models reach the functional only through the evaluation
// functions of tpf_eos.h.
#ifndef QOR_TPF_EOS_HELMHOLTZ_FUNCTIONAL_INTERNAL_H
#define QOR_TPF_EOS_HELMHOLTZ_FUNCTIONAL_INTERNAL_H

#include "tpf/eos/helmholtz/helmholtz_functional.h"

namespace tpf::h1 {

inline constexpr int kTableRanks = TPF_H1_RANKS;  // rows of the coefficient tables
inline constexpr int kTerms = TPF_H1_TERMS;       // terms per row
inline constexpr int kRanks = 32;                 // ranks a caller may name (0-31)

// Term k of a rank: n_k delta^d_k tau^t_k exp(-delta^c_k), no exponential
// factor when c_k = 0. Terms at or beyond a rank's count are zero.
extern const double (&n)[kTableRanks][kTerms];
extern const double (&t)[kTableRanks][kTerms];
extern const double (&d)[kTableRanks][kTerms];
extern const double (&c)[kTableRanks][kTerms];
extern const int (&N_H1_coeffs)[kRanks];
// 1: the powers come from the precomputed-power path; 0: the plain path.
extern const int optim[kRanks];
// Whether this build holds the published terms of a rank. A rank whose count
// is tabled but whose terms were not entered must never be summed: an
// all-zero functional would silently turn the fluid into an ideal gas.
extern const bool (&terms_entered)[kRanks];

// The term set a rank is evaluated with: its own, unless a test redirected it.
struct RankTerms {
  int source;   // the rank whose coefficient rows are read
  int count;    // number of terms summed (the source's count)
  bool powers;  // precomputed-power path (the rank's own choice)
};

// The record in its property slot. Ends the run with a message when the
// two-phase library was not started (no record to cache in).
TPF_h1 &Record();

// Resolves the term set of a rank. Ends the run with a message for a rank
// outside 0-31 or one whose terms are not in this build.
RankTerms TermsOf(int rank);

// Test hook: makes `rank` (0-29) read the terms and count of `source` (0-29)
// while keeping its own caches and its own path (a user rank reading rank 0's
// terms sums them on the plain path); source == rank restores it.
void SetTermSourceForTesting(int rank, int source);

// Precomputed-power path of one source rank, writing the scratch arrays of
// the record: tau^t_k; delta^d_k with exp(-delta^c_k); delta^(c_k-j).
void TauPowers(TPF_h1 &record, int source, double tau);
void DeltaPowers(TPF_h1 &record, int source, double delta);
void DeltaFactorPowers(TPF_h1 &record, int source, double delta, int order);

}  // namespace tpf::h1
#endif
