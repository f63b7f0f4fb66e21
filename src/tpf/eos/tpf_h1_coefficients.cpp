// Coefficients of the built-in residual Helmholtz functionals, one term list
// per rank, laid out as the published equations print them (n, t, d, c).
// Every rank has its tabled term count; a rank whose published terms are not
// entered here is marked as missing, and evaluating it ends the run.
#include <span>

#include "tpf/eos/tpf_h1_internal.h"

namespace tpf::h1 {
namespace {

struct Term {
  double n;
  double t;
  int d;
  int c;
};

// Rank 0, water (slot 9): the 16-term water equation of GERG-2004 (Kunz,
// Klimeck, Wagner, Jaeschke, GERG Technical Monograph 15, 2007).
constexpr Term kWater[] = {
    {0.82728408749586, 0.5, 1, 0},       {-1.8602220416584, 1.25, 1, 0},
    {-1.1199009613744, 1.875, 1, 0},     {0.15635753976056, 0.125, 2, 0},
    {0.87375844859025, 1.5, 2, 0},       {-0.36674403715731, 1.0, 3, 0},
    {0.053987893432436, 0.75, 4, 0},     {1.0957690214499, 1.5, 1, 1},
    {0.053213037828563, 0.625, 5, 1},    {0.013050533930825, 2.625, 5, 1},
    {-0.41079520434476, 5.0, 1, 2},      {0.1463744334412, 4.0, 2, 2},
    {-0.055726838623719, 4.5, 4, 2},     {-0.0112017741438, 3.0, 4, 3},
    {-0.0066062758068099, 4.0, 1, 5},    {0.0046918522004538, 6.0, 1, 5},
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
constexpr EnteredRank kEntered[] = {
    {0, kWater},
};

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
