// The compiled coefficient tables against the published-coefficient files
// they were generated from (src/tpf/data/fluids/): every number of every
// usable row, so a copy slip or a stale generated table shows; and the
// equations they make against the critical rows of the saturation tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../../support/mbwr_fixture.h"
#include "../../support/tpf_fixture.h"
#include "tpf/eos/ideal_gas/ideal_gas_cp.h"
#include "tpf/eos/mbwr/mbwr_module.h"
#include "tpf/eos/helmholtz/helmholtz_functional_internal.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_eos.h"

namespace {

using Row = std::map<std::string, std::string>;

// One CSV line split on commas outside double quotes ("" is a quote).
std::vector<std::string> SplitLine(const std::string &line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (ch == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (ch == ',' && !quoted) {
      fields.emplace_back();
    } else if (ch != '\r') {
      fields.back() += ch;
    }
  }
  return fields;
}

std::vector<Row> ReadCsv(const std::string &name) {
  const std::string path = std::string(QOR_TEST_DATA_DIR) + "/../../../src/tpf/data/fluids/" + name;
  std::ifstream in(path);
  EXPECT_TRUE(in) << path << " is missing";
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = SplitLine(line);
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> fields = SplitLine(line);
    EXPECT_EQ(fields.size(), header.size()) << name << ": " << line;
    Row row;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

double Num(const Row &row, const std::string &key) { return std::strtod(row.at(key).c_str(), nullptr); }
int Int(const Row &row, const std::string &key) { return std::atoi(row.at(key).c_str()); }
bool Usable(const Row &row) { return row.at("status") != "missing"; }

TEST(FluidData, HelmholtzTermsAreTheFilesTerms) {
  int checked = 0;
  for (const Row &term : ReadCsv("helmholtz_terms.csv")) {
    const int rank = Int(term, "rank"), k = Int(term, "k");
    SCOPED_TRACE("rank " + std::to_string(rank) + " term " + std::to_string(k));
    EXPECT_EQ(tpf::h1::n[rank][k], Num(term, "n"));
    EXPECT_EQ(tpf::h1::t[rank][k], Num(term, "t"));
    EXPECT_EQ(tpf::h1::d[rank][k], Num(term, "d"));
    EXPECT_EQ(tpf::h1::c[rank][k], Num(term, "c"));
    ++checked;
  }
  EXPECT_EQ(checked, 372);
  for (const Row &rank : ReadCsv("helmholtz_ranks.csv")) {
    const int r = Int(rank, "rank");
    SCOPED_TRACE("rank " + std::to_string(r));
    EXPECT_EQ(tpf::h1::N_H1_coeffs[r], Int(rank, "n_terms"));
    EXPECT_EQ(tpf::h1::terms_entered[r], Usable(rank));
    // Nothing beyond the count: a stray term would be summed by no path but
    // would mean the generator wrote a different list than the file's.
    for (int k = tpf::h1::N_H1_coeffs[r]; k < tpf::h1::kTerms; ++k) EXPECT_EQ(tpf::h1::n[r][k], 0.0);
  }
}

// The engines take reduction, R and M from the catalogue; the file repeats
// them for this check (rank 4 reads rank 1's functional by a base change and
// has no reducing point of its own).
TEST(FluidData, HelmholtzRanksAgreeWithTheCatalogue) {
  qortest::TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (const Row &rank : ReadCsv("helmholtz_ranks.csv")) {
    const int slot = Int(rank, "slot");
    SCOPED_TRACE(rank.at("fluid"));
    EXPECT_EQ(tpf.Pair(tpf::col::kEosModel, slot).rank, Int(rank, "rank"));
    EXPECT_DOUBLE_EQ(tpf.Column(tpf::col::kGasConstantEos, slot), Num(rank, "R_J_per_molK"));
    EXPECT_DOUBLE_EQ(tpf.Column(tpf::col::kMolarMassEos, slot), Num(rank, "M_g_per_mol"));
    if (rank.at("T_red_K").empty()) continue;
    EXPECT_DOUBLE_EQ(tpf.Column(tpf::col::kReducingTemperature, slot), Num(rank, "T_red_K"));
    EXPECT_DOUBLE_EQ(tpf.Column(tpf::col::kReducingDensity, slot), Num(rank, "rho_red_mol_per_dm3"));
  }
}

TEST(FluidData, IdealGasRowsAreTheFilesRows) {
  std::map<int, std::vector<Row>> terms;
  for (const Row &term : ReadCsv("ideal_gas_terms.csv")) terms[Int(term, "rank")].push_back(term);
  int ranks = 0;
  for (const Row &meta : ReadCsv("ideal_gas_ranks.csv")) {
    const int r = Int(meta, "rank");
    SCOPED_TRACE("ideal-gas rank " + std::to_string(r) + " " + meta.at("fluid"));
    const tpf::IdealGasRank &row = tpf::kIdealGasRanks[r];
    ++ranks;
    const bool listedMissing = std::ranges::find(tpf::kMissingIdealGasRanks, r) !=
                               std::end(tpf::kMissingIdealGasRanks);
    EXPECT_EQ(listedMissing, !Usable(meta));
    if (!Usable(meta)) {
      EXPECT_EQ(row.count, 0);
      continue;
    }
    ASSERT_EQ(row.count, Int(meta, "nb_coeff"));
    EXPECT_EQ(row.powerCount, Int(meta, "nb_poly"));
    EXPECT_EQ(row.Tr, Num(meta, "T_r_K"));
    EXPECT_EQ(row.Rr, Num(meta, "R_r"));
    ASSERT_EQ(terms[r].size(), static_cast<std::size_t>(row.count));
    for (const Row &term : terms[r]) {
      const int k = Int(term, "k");
      EXPECT_EQ(term.at("kind") == "power", k < row.powerCount) << "term " << k;
      EXPECT_EQ(row.coeff[k], Num(term, "coeff")) << "term " << k;
      EXPECT_EQ(row.power[k], Num(term, "exponent_or_theta")) << "term " << k;
    }
  }
  EXPECT_EQ(ranks, 33);
}

// Parahydrogen (slot 0) and Halon 1301 (slot 32) have no published ideal-gas
// function of their tabled shape: their use stops with a message and status
// 1 instead of answering as a fluid without heat capacity, and the run goes on.
TEST(FluidData, MissingIdealGasRanksStopWithAMessage) {
  qortest::TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  struct Case {
    int slot;
    const char *message;
  };
  for (const Case &c : {Case{0, "\nNo ideal-gas heat-capacity coefficients for rank 12 in this library build.\n"},
                        Case{32, "\nNo ideal-gas heat-capacity coefficients for rank 25 in this library build.\n"}}) {
    tpf.messages.clear();
    const int rank = tpf.Pair(tpf::col::kIdealGasModel, c.slot).rank;
    const int status = qortest::TpfRun::Guard([&] { (void)cpexp_helmholtz_h_(300.0, rank, c.slot); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(tpf.messages.err(), c.message);
  }
  EXPECT_EQ(tpf.Start(), 0);
}

// p(T_c, rho_c) of each rank's critical row, where the row lies on the
// equation (the other rows carry reference critical pressures the equation
// misses by 4e-5 to 3.2e-3). Rows: T (K), rho (mol/dm3), p (kPa).
struct CriticalCase {
  int rank, slot;
  double T, rho, p, tolerance;
};
constexpr CriticalCase kCriticalRows[] = {
    {2, 11, 367.85, 4.191438242, 3382.41371, 1e-6},     // R1234yf
    {12, 24, 126.192, 11.1839, 3395.8, 1e-6},           // nitrogen
    // R245fa: the paper's rounded critical point, 1.8e-5 off its equation.
    {6, 16, 427.16, 3.85, 3651.0, 5e-5},
    {7, 17, 344.494, 6.324, 4901.2, 5e-5},              // R410A
    {8, 18, 369.28, 6.013716, 4988.5, 5e-5},            // R22
    {9, 19, 369.825, 4.9551406693, 4247.09, 5e-5},      // propane
    {16, 29, 345.27, 4.94, 3734.8, 5e-5},               // R404A
    {17, 30, 343.765, 4.964, 3704.9, 5e-5},             // R507A
    {19, 34, 359.345, 5.26, 4631.7, 5e-5},              // R407C
};

TEST(FluidData, CriticalRowsLieOnTheirEquations) {
  qortest::TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (const CriticalCase &row : kCriticalRows) {
    SCOPED_TRACE("rank " + std::to_string(row.rank));
    ASSERT_EQ(tpf.Pair(tpf::col::kEosModel, row.slot).rank, row.rank);
    const double rho = row.rho * tpf.Column(tpf::col::kMolarMassEos, row.slot);  // kg/m3
    const double p = helmholtz_pressure_(&rho, &row.T, &row.rank, &row.slot);
    EXPECT_NEAR(p / (row.p * 1000.0), 1.0, row.tolerance);
  }
}

// Every MBWR coefficient and exponential constant against the files; the
// missing row (xenon) stays zero, so the engine cannot mistake it for an
// equation.
TEST(FluidData, MbwrRowsAreTheFilesRows) {
  std::map<int, Row> g2;
  for (const Row &row : ReadCsv("mbwr_g2.csv")) g2[Int(row, "rank")] = row;
  int usable = 0;
  for (const Row &meta : ReadCsv("mbwr_ranks.csv")) {
    const int r = Int(meta, "rank");
    SCOPED_TRACE("MBWR rank " + std::to_string(r) + " " + meta.at("fluid"));
    EXPECT_EQ(tpf::mbwr::eps2[r], Num(meta, "eps2"));
    const tpf::mbwr::CoefficientRow &row = tpf::mbwr::G2[r];
    if (!Usable(meta)) {
      for (double b : row) EXPECT_EQ(b, 0.0);
      continue;
    }
    ASSERT_TRUE(g2.contains(r));
    for (int i = 0; i < tpf::mbwr::kCoefficients; ++i) {
      // Appended, not "b" + string: GCC 12 misreads the insert as an
      // overlapping copy (-Wrestrict) in optimised builds.
      std::string key = "b";
      key += std::to_string(i + 1);
      EXPECT_EQ(row[i], Num(g2[r], key)) << key;
    }
    ++usable;
  }
  EXPECT_EQ(usable, 13);
}

// The MBWR critical rows of ranks 0-10 lie on their equations: p(Tc, rho_c)
// is the row's pressure within 1e-6 (Pc2 rows: T in K, p in kPa, rho in
// mol/dm3; the slot's molar mass turns rho into kg/m3).
TEST(FluidData, MbwrCriticalRowsLieOnTheirEquations) {
  qortest::TpfRun tpf;
  const qortest::MbwrActivationRestored restored;
  ASSERT_EQ(tpf.Start(), 0);
  for (const Row &meta : ReadCsv("mbwr_ranks.csv")) {
    const int rank = Int(meta, "rank"), slot = Int(meta, "slot");
    if (rank > 10) continue;
    SCOPED_TRACE("MBWR rank " + std::to_string(rank) + " " + meta.at("fluid"));
    double vc = 0, Tc = 0;
    const int mode = 1;
    mbwrx_crit_(&vc, &Tc, &mode, &rank, &slot);
    const double *critical = tpf::mbwr::Pc2[rank];
    const double rho = critical[2] * tpf.Column(tpf::col::kMolarMassEos, slot);
    const double p = qortest::Mbwr(&mbwrx_pressure_, rho, critical[0], rank, slot);
    EXPECT_NEAR(p / (critical[1] * 1000.0), 1.0, 1e-6);
  }
}

}  // namespace
