// The Peng-Robinson saturation table of rank 0 (Halon 1301, slot 32) and the
// initialisation of a rank: every committed row is an equal-area state of the
// slot's own equation, the refinement finds a row again from a poor start,
// the ten splines pass through the refined rows and the critical knot, and
// the ranks without rows or without a table behave as they must.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../support/tpf_fixture.h"
#include "tables/spline_services.h"
#include "tpf/eos/peng_robinson/tpf_pr.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::TpfRun;

constexpr int kHalonSlot = 32;
constexpr int kHalonRank = 0;
constexpr int kRows = 468;

double Relative(double got, double expected) { return std::fabs(got / expected - 1.0); }

struct PrTable {
  int rows = -1;
  double T0 = 0, dT = 0;
  const double *data = nullptr;
  const double *Row(int i) const { return data + 3 * i; }
  double T(int i) const { return T0 + i * dT; }
};

PrTable Table(int rank) {
  PrTable t;
  peng_robinson_sat_data_(&rank, &t.rows, &t.T0, &t.dT, &t.data);
  return t;
}

double P(double rho, double T) {
  const int slot = kHalonSlot;
  return peng_robinson_pressure_(&rho, &T, &slot);
}
double IntPdv(double rho, double T) {
  const int slot = kHalonSlot;
  return peng_robinson_intpdv_(&rho, &T, &slot);
}

int Handle(int kind, int rank = kHalonRank) {
  return static_cast<TPF_pr *>(start_pr_())->spline[kind][rank];
}
double Spline(int kind, double x) {
  const int id = Handle(kind);
  return getspl_(&id, &x);
}

TEST(PengRobinsonTable, CoversItsGridAndKeepsTheQuotedRows) {
  const PrTable t = Table(kHalonRank);
  ASSERT_EQ(t.rows, kRows);
  ASSERT_NE(t.data, nullptr);
  EXPECT_EQ(t.T0, 105.5);
  EXPECT_EQ(t.dT, 0.5);
  EXPECT_EQ(t.T(kRows - 1), 339.0);
  struct Quoted {
    int row;
    double p, vl, vv;
  };
  // The rows printed in the table's description, digit for digit.
  const Quoted quoted[] = {
      {0, 0.935099343532, 0.00042655279444, 6299.48495205},
      {1, 1.04835004178, 0.000426745946159, 5645.59394516},
      {467, 3884231.55929, 0.00126019466743, 0.00181486430665},
  };
  for (const Quoted &q : quoted) {
    EXPECT_EQ(t.Row(q.row)[0], q.p) << "row " << q.row;
    EXPECT_EQ(t.Row(q.row)[1], q.vl) << "row " << q.row;
    EXPECT_EQ(t.Row(q.row)[2], q.vv) << "row " << q.row;
  }
}

// Each row is a saturation state of slot 32's equation: the row pressure is
// the pressure at the vapour volume, and the loop integral from v_l to v_v is
// the rectangle under it (Maxwell). The liquid-side pressure of a row near 1 Pa
// is ill-conditioned and is not compared.
TEST(PengRobinsonTable, EveryRowIsAnEqualAreaStateOfTheSlotEquation) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const PrTable t = Table(kHalonRank);
  ASSERT_EQ(t.rows, kRows);
  double previous = 0;
  for (int i = 0; i < t.rows; ++i) {
    const double T = t.T(i);
    const double p = t.Row(i)[0], vl = t.Row(i)[1], vv = t.Row(i)[2];
    ASSERT_GT(vv, vl) << "T = " << T;
    ASSERT_GT(p, previous) << "the saturation pressure rises, T = " << T;
    previous = p;
    EXPECT_LT(Relative(P(1 / vv, T), p), 1e-6) << "vapour side, T = " << T;
    EXPECT_LT(Relative(IntPdv(1 / vv, T) - IntPdv(1 / vl, T), p * (vv - vl)), 1e-6)
        << "equal areas, T = " << T;
  }
  // A generated row, to its printed digits.
  const double *row250 = t.Row(289);
  ASSERT_EQ(t.T(289), 250.0);
  EXPECT_LT(Relative(row250[0], 410181.84), 1e-6);
  EXPECT_LT(Relative(row250[1], 5.4344825e-4), 1e-6);
  EXPECT_LT(Relative(row250[2], 0.0306396), 1e-6);
}

// The refinement converges to the same state from volumes several per cent
// off, and reports the pressure at the liquid density.
TEST(PengRobinsonInit, RefinementFindsTheRowFromAPoorStart) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const PrTable t = Table(kHalonRank);
  ASSERT_EQ(t.rows, kRows);
  const int slot = kHalonSlot;
  for (int i : {100, 289, 400, 460}) {
    const double T = t.T(i);
    const double *row = t.Row(i);
    double rhoV = 0.97 / row[2];
    double rhoL = 1.01 / row[1];
    double p = -1;
    peng_robinson_refine_sat_init_(T, &rhoV, &rhoL, &p, &slot);
    EXPECT_LT(Relative(1 / rhoV, row[2]), 1e-9) << "T = " << T;
    EXPECT_LT(Relative(1 / rhoL, row[1]), 1e-9) << "T = " << T;
    EXPECT_EQ(p, P(rhoL, T)) << "T = " << T;
    EXPECT_LT(Relative(p, row[0]), 1e-8) << "T = " << T;
  }
}

TEST(PengRobinsonInit, RankZeroBuildsTenSplinesThroughTheRefinedRows) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = kHalonRank, slot = kHalonSlot;
  ASSERT_EQ(TpfRun::Guard([&] { peng_robinson_init_(&rank, &slot); }), 0);
  EXPECT_EQ(tpf.messages.err(), "");
  int flag = 0;
  peng_robinson_validity_error_(&flag, &rank);
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(tpf::pr::SplinesBuilt(rank));
  for (int kind = 0; kind < TPF_PR_SPLINE_KINDS; ++kind) {
    const int id = Handle(kind);
    const bool byT =
        kind == TPF_PR_P_OF_T || (kind >= TPF_PR_RHOM_OF_T && kind <= TPF_PR_DRHO_OF_T);
    const double x = byT ? 250.0 : 410181.84;
    EXPECT_GE(id, 0) << "kind " << kind;
    EXPECT_TRUE(std::isfinite(getspl_(&id, &x))) << "kind " << kind;
    for (int other = 0; other < kind; ++other) EXPECT_NE(Handle(other), id);
  }
  // Through the rows (the knot at 250 K) ...
  EXPECT_LT(Relative(Spline(TPF_PR_P_OF_T, 250.0), 410181.84), 1e-8);
  EXPECT_LT(Relative(Spline(TPF_PR_T_OF_P, Spline(TPF_PR_P_OF_T, 250.0)), 250.0), 1e-12);
  const double rhoL = 1 / 5.4344825e-4, rhoV = 1 / 0.0306396;
  EXPECT_LT(Relative(Spline(TPF_PR_RHOL_OF_T, 250.0), rhoL), 1e-6);
  EXPECT_LT(Relative(Spline(TPF_PR_RHOV_OF_T, 250.0), rhoV), 1e-6);
  EXPECT_LT(Relative(Spline(TPF_PR_RHOM_OF_T, 250.0), (rhoL + rhoV) / 2), 1e-6);
  EXPECT_LT(Relative(Spline(TPF_PR_DRHO_OF_T, 250.0), std::pow((rhoL - rhoV) / 2, 2)), 1e-6);
  // ... and the critical knot of the rank's critical data {340.15 K, 3972 kPa,
  // 4.9788302 mol/dm3}, where both phases meet.
  const double rhoc = 148.9099 * 4.9788302;
  EXPECT_LT(Relative(Spline(TPF_PR_P_OF_T, 340.15), 3972000.0), 1e-14);
  EXPECT_LT(Relative(Spline(TPF_PR_T_OF_P, 3972000.0), 340.15), 1e-14);
  for (int kind : {TPF_PR_RHOL_OF_P, TPF_PR_RHOV_OF_P, TPF_PR_RHOM_OF_P})
    EXPECT_LT(Relative(Spline(kind, 3972000.0), rhoc), 1e-12) << "kind " << kind;
  EXPECT_NEAR(Spline(TPF_PR_DRHO_OF_P, 3972000.0), 0.0, 1e-6);
  // Outside the rows the curves go on as straight lines.
  const double below = Spline(TPF_PR_P_OF_T, 100.0), knot = Spline(TPF_PR_P_OF_T, 105.5);
  const int id = Handle(TPF_PR_P_OF_T);
  const double T0 = 105.5;
  EXPECT_NEAR(below, knot - 5.5 * getspd_(&id, &T0), 1e-9 * std::fabs(knot));
}

TEST(PengRobinsonInit, RanksBeyondTheBuiltInOnesDoNothing) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int slot = kHalonSlot;
  for (int rank : {2, 11, -1}) {
    ASSERT_EQ(TpfRun::Guard([&] { peng_robinson_init_(&rank, &slot); }), 0) << rank;
    int flag = -1;
    peng_robinson_validity_error_(&flag, &rank);
    EXPECT_EQ(flag, 0) << "rank " << rank;
  }
  for (const auto &kind : static_cast<TPF_pr *>(start_pr_())->spline)
    for (int handle : kind) EXPECT_EQ(handle, 0);
  EXPECT_EQ(tpf.messages.err(), "");
}

// Rank 1 has no rows in this build: its one critical point cannot make a
// spline, so the six tested curves are reported in order and the run ends.
TEST(PengRobinsonInit, ARankWithoutRowsEndsTheRunWithTheCurveMessages) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = 1, slot = kHalonSlot;
  EXPECT_EQ(TpfRun::Guard([&] { peng_robinson_init_(&rank, &slot); }), 1);
  const std::string &err = tpf.messages.err();
  const char *expected[] = {
      "\nUnable to create P(T) saturation curve.",
      "\nUnable to create T(P) saturation curve.",
      "\nUnable to create rhom(T) saturation curve.",
      "\nUnable to create drho(T) saturation curve.",
      "\nUnable to create rhom(P) saturation curve.",
      "\nUnable to create drho(P) saturation curve.",
  };
  std::size_t at = 0;
  for (const char *line : expected) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " after position " << at << " in:\n" << err;
    at = found + std::string(line).size();
  }
  EXPECT_EQ(err.substr(at), "\nFatal error in peng_robinson_init\nTerminating program.\n");
  int flag = 0;
  peng_robinson_validity_error_(&flag, &rank);
  EXPECT_EQ(flag, 1);  // set before the table is read
}

// A second run in the same process starts from cleared handles and builds its
// splines again (the spline store of the first run is gone).
TEST(PengRobinsonInit, ASecondRunBuildsItsOwnSplines) {
  TpfRun tpf;
  const int rank = kHalonRank, slot = kHalonSlot;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(tpf.Start(), 0) << "run " << run;
    ASSERT_EQ(TpfRun::Guard([&] { peng_robinson_init_(&rank, &slot); }), 0) << "run " << run;
    EXPECT_LT(Relative(Spline(TPF_PR_P_OF_T, 250.0), 410181.84), 1e-8) << "run " << run;
    ASSERT_EQ(tpf.EndRun(), 0);
    EXPECT_FALSE(tpf::pr::SplinesBuilt(rank)) << "run " << run;
    auto *record = static_cast<TPF_pr *>(tpf.SlotOf("TPF_pr"));
    ASSERT_NE(record, nullptr);
    for (const auto &kind : record->spline)
      for (int handle : kind) EXPECT_EQ(handle, 0) << "run " << run;
  }
}

}  // namespace
