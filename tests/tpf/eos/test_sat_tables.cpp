// Compiled saturation tables: the hand-outs by rank, and water's committed
// rows checked state by state against the library's own residual Helmholtz
// function (equal pressures and equal areas), with IAPWS-95 as a sanity bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/tpf_fixture.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kWaterSlot;
using qortest::TpfRun;

constexpr int kWaterRank = 0;
constexpr int kWaterRows = 748;

struct WaterTable {
  int rows = -1;
  const HelmholtzSatData *table = nullptr;
};

WaterTable Water() {
  WaterTable w;
  const int rank = kWaterRank;
  helmholtz_sat_data_(&rank, &w.rows, &w.table);
  return w;
}

// Rank 0's residual function through the slot that uses it (slot 9).
class WaterEquation {
 public:
  WaterEquation() : R_(TpfRun::Column(8, kWaterSlot)) {}
  double Pressure(double rho, double T) const {
    return R_ * rho * (T + rho * dA_drho_(&rho, &T, code_, &rank_, &slot_));
  }
  // The integral of p dv at constant T from 1 / rho1 to 1 / rho2.
  double IntegralPdv(double rho1, double rho2, double T) const {
    return R_ * (T * std::log(rho1 / rho2) + A_(&rho1, &T, code_, &rank_, &slot_) -
                 A_(&rho2, &T, code_, &rank_, &slot_));
  }

 private:
  double R_;
  int rank_ = kWaterRank;
  int slot_ = kWaterSlot;
  const int *code_ = &F_MODEL[kWaterRank][1];
};

double Relative(double got, double expected) { return std::fabs(got / expected - 1.0); }

TEST(TpfSatTables, WaterTableCoversItsGridAndKeepsTheQuotedRows) {
  const WaterTable w = Water();
  ASSERT_EQ(w.rows, kWaterRows);
  ASSERT_NE(w.table, nullptr);
  // The two rows printed in the table's description, digit for digit.
  const double quoted[2][5] = {
      {273.5, 629.457360719, 629.457360719, 0.00100061550786, 200.421624767},
      {274.0, 652.686404781, 652.686404781, 0.0010005745329, 193.639147969},
  };
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(w.table[i][k], quoted[i][k]) << "row " << i << " " << k;
  for (int i = 0; i < w.rows; ++i) EXPECT_EQ(w.table[i][0], 273.5 + 0.5 * i) << "row " << i;
  EXPECT_EQ(w.table[w.rows - 1][0], 647.0);
}

// Every row is a saturation state of the rank's own equation: equal pressures
// and Maxwell's equal areas. The two quoted rows carry 12 digits, so their
// liquid pressure (very stiff at 273 K) is only held on the generated rows.
TEST(TpfSatTables, EveryWaterRowIsAnEqualAreaStateOfTheRankZeroEquation) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const WaterEquation eq;
  const WaterTable w = Water();
  ASSERT_EQ(w.rows, kWaterRows);
  for (int i = 0; i < w.rows; ++i) {
    const double T = w.table[i][0];
    const double p = w.table[i][1];
    const double vl = w.table[i][3];
    const double vv = w.table[i][4];
    ASSERT_EQ(w.table[i][2], p) << "bubble and dew pressures differ at T = " << T;
    ASSERT_GT(vv, vl) << "T = " << T;
    EXPECT_LT(Relative(eq.Pressure(1 / vv, T), p), 1e-8) << "vapour side, T = " << T;
    // The integral from v_l to v_v is the rectangle under the saturation pressure.
    EXPECT_LT(Relative(-eq.IntegralPdv(1 / vv, 1 / vl, T), p * (vv - vl)), 1e-8)
        << "equal areas, T = " << T;
    if (i >= 2) {
      EXPECT_LT(Relative(eq.Pressure(1 / vl, T), p), 1e-7) << "liquid side, T = " << T;
    }
  }
}

// The rank-0 equation is not IAPWS-95, so this is a bound, not an identity.
TEST(TpfSatTables, WaterPressuresLieNearIapws95) {
  struct Row {
    double T;
    double p;
    const char *source;
  };
  const Row rows[] = {
      {300.0, 3536.806752, "IAPWS-95, tools/oracles/water_iapws.py"},
      {373.0, 100876.2979, "IAPWS-95, tools/oracles/water_iapws.py"},
      {450.0, 932203.5636, "IAPWS-95, tools/oracles/water_iapws.py"},
      {600.0, 12344824.36, "IAPWS-95, tools/oracles/water_iapws.py"},
  };
  const WaterTable w = Water();
  ASSERT_EQ(w.rows, kWaterRows);
  for (const Row &r : rows) {
    const int i = static_cast<int>((r.T - 273.5) / 0.5);
    ASSERT_EQ(w.table[i][0], r.T);
    EXPECT_LT(Relative(w.table[i][1], r.p), 0.006) << "T = " << r.T << ": " << r.source;
  }
}

// Sentinels for the outputs a hand-out must leave alone.
const double kT0 = -7.0;
const double kDT = -8.0;
const double kMarker[1] = {0.0};

struct Outputs {
  int rows = -1;
  const HelmholtzSatData *helmholtz = reinterpret_cast<const HelmholtzSatData *>(kMarker);
  const double *grid = kMarker;
  const double *table = kMarker;
  double T0 = kT0;
  double dT = kDT;
  bool Untouched() const {
    return helmholtz == reinterpret_cast<const HelmholtzSatData *>(kMarker) && grid == kMarker &&
           table == kMarker && T0 == kT0 && dT == kDT;
  }
};

enum class Engine { kHelmholtz, kMbwr, kPengRobinson };

Outputs HandOut(Engine engine, int rank) {
  Outputs o;
  switch (engine) {
    case Engine::kHelmholtz:
      helmholtz_sat_data_(&rank, &o.rows, &o.helmholtz);
      break;
    case Engine::kMbwr:
      mbwr_sat_data_(&rank, &o.rows, &o.grid, &o.table);
      break;
    case Engine::kPengRobinson:
      peng_robinson_sat_data_(&rank, &o.rows, &o.T0, &o.dT, &o.table);
      break;
  }
  return o;
}

TEST(TpfSatTables, RanksOutOfRangeGiveNoRowsSilently) {
  struct Case {
    Engine engine;
    int rank;
  };
  const Case cases[] = {
      {Engine::kHelmholtz, 20},     {Engine::kHelmholtz, -1}, {Engine::kMbwr, 14},
      {Engine::kMbwr, -1},          {Engine::kPengRobinson, 2}, {Engine::kPengRobinson, -1},
      {Engine::kHelmholtz, 100000},
  };
  qortest::CaptureMessages messages;
  for (const Case &c : cases) {
    const Outputs o = HandOut(c.engine, c.rank);
    EXPECT_EQ(o.rows, 0) << "engine " << static_cast<int>(c.engine) << " rank " << c.rank;
    EXPECT_TRUE(o.Untouched()) << "engine " << static_cast<int>(c.engine) << " rank " << c.rank;
  }
  EXPECT_EQ(messages.err(), "");
}

// The MBWR temperature arrays handed out with the rows are the tables'
// documented grids: row count, first and last temperature and step. The
// arrays are made from the homes' grids at compile time, so this also holds
// the homes to the documented grids.
TEST(TpfSatTables, MbwrTemperatureArraysAreTheDocumentedGrids) {
  struct Case {
    int rank, rows;
    double first, step, last;
  };
  const Case cases[] = {
      {0, 192, 13.8, 0.1, 32.9},      {1, 409, 170.0, 0.5, 374.0},  {2, 175, 217.0, 0.5, 304.0},
      {3, 201, 54.5, 0.5, 154.5},     {4, 252, 63.25, 0.25, 126.0}, {5, 200, 91.0, 0.5, 190.5},
      {6, 302, 2.18, 0.01, 5.19},     {7, 462, 155.8, 0.5, 386.3},  {8, 588, 114.0, 0.5, 407.5},
      {9, 569, 85.8, 0.5, 369.8},     {10, 437, 180.0, 0.5, 398.0}, {11, 582, 166.0, 0.5, 456.5},
      {12, 190, 14.0, 0.1, 32.9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("MBWR rank " + std::to_string(c.rank));
    const Outputs o = HandOut(Engine::kMbwr, c.rank);
    ASSERT_EQ(o.rows, c.rows);
    EXPECT_EQ(o.grid[0], c.first);
    EXPECT_NEAR(o.grid[c.rows - 1], c.last, 1e-12 * c.last);
    for (int i = 1; i < c.rows; ++i)
      ASSERT_NEAR(o.grid[i] - o.grid[i - 1], c.step, 1e-12 * c.last) << "row " << i;
  }
}

// Ranks whose rows this build does not hold yet say so, once per call, and
// hand out nothing, so an engine never builds splines on invented rows.
TEST(TpfSatTables, RanksWithoutRowsSayItAndGiveNoRows) {
  struct Case {
    Engine engine;
    int rank;
    const char *message;
  };
  const Case cases[] = {
      {Engine::kMbwr, 13, "\nNo compiled saturation table for MBWR rank 13 in this library build.\n"},
      {Engine::kPengRobinson, 1,
       "\nNo compiled saturation table for Peng-Robinson rank 1 in this library build.\n"},
  };
  for (const Case &c : cases) {
    qortest::CaptureMessages messages;
    const Outputs o = HandOut(c.engine, c.rank);
    EXPECT_EQ(o.rows, 0) << c.message;
    EXPECT_TRUE(o.Untouched()) << c.message;
    EXPECT_EQ(messages.err(), c.message);
  }
}

}  // namespace
