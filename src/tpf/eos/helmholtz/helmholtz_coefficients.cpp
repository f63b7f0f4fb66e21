// Coefficients of the built-in residual Helmholtz functionals, one term list
// per rank, laid out as the published equations print them (n, t, d, c).
// Every rank has its tabled term count; a rank whose published terms are not
// entered here is marked as missing, and evaluating it ends the run. The
// term lists themselves are generated from the coefficient files beside the
// sources (tools/fluidgen), which name each rank's publication.
#include <span>

#include "tpf/eos/helmholtz/helmholtz_functional_internal.h"

namespace tpf::h1 {
namespace {

struct Term {
  double n;
  double t;
  int d;
  int c;
};

// Term counts of ranks 0-19 (the built-in equations), one zero term for each
// user rank 20-29, none for 30-31.
constexpr int kCounts[kRanks] = {
    16, 21, 17, 12, 21, 18, 12, 21, 22, 19, 23, 19, 24, 21, 12, 17,
    22, 22, 12, 21, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  0,  0};

struct EnteredRank {
  int rank;
  std::span<const Term> terms;
};
// The published term lists, generated from src/tpf/data/fluids/.
#include "tpf/eos/helmholtz/data/tpf_helmholtz_terms.inc"

struct Tables {
  double n[kTableRanks][kTerms] = {};
  double t[kTableRanks][kTerms] = {};
  double d[kTableRanks][kTerms] = {};
  double c[kTableRanks][kTerms] = {};
  bool entered[kRanks] = {};
};

constexpr Tables Build() {
  Tables tables;
  for (const EnteredRank &entry : kEntered) {
    for (std::size_t k = 0; k < entry.terms.size(); ++k) {
      const Term &term = entry.terms[k];
      tables.n[entry.rank][k] = term.n;
      tables.t[entry.rank][k] = term.t;
      tables.d[entry.rank][k] = term.d;
      tables.c[entry.rank][k] = term.c;
    }
    tables.entered[entry.rank] = true;
  }
  // User ranks hold their single zero term: an ideal gas, as intended.
  for (int rank = 20; rank < kTableRanks; ++rank) tables.entered[rank] = true;
  tables.entered[30] = tables.entered[31] = true;
  return tables;
}

constexpr bool CountsMatch() {
  for (const EnteredRank &entry : kEntered)
    if (static_cast<int>(entry.terms.size()) != kCounts[entry.rank]) return false;
  for (int count : kCounts)
    if (count > kTerms) return false;
  return true;
}
static_assert(CountsMatch(), "every entered rank has its tabled term count, at most 50");

constexpr Tables kTables = Build();

}  // namespace

const double (&n)[kTableRanks][kTerms] = kTables.n;
const double (&t)[kTableRanks][kTerms] = kTables.t;
const double (&d)[kTableRanks][kTerms] = kTables.d;
const double (&c)[kTableRanks][kTerms] = kTables.c;
const bool (&terms_entered)[kRanks] = kTables.entered;

const int (&N_H1_coeffs)[kRanks] = kCounts;

const int optim[kRanks] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                           1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace tpf::h1
