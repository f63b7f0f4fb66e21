// The compiled saturation tables of the non-water Helmholtz ranks against
// their own equations, and the fluids they make through the front end against
// published saturation states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../../support/mbwr_fixture.h"
#include "../../support/tpf_fixture.h"
#include "tables/spline_services.h"
#include "tpf/eos/helmholtz/helmholtz_engine.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::TpfRun;

struct RankSlot {
  int rank, slot;
  bool blend;
};
constexpr RankSlot kHelmholtzRanks[] = {
    {1, 10, false},  {2, 11, false},  {3, 12, false},  {4, 13, false},  {5, 15, false},
    {6, 16, false},  {7, 17, true},   {8, 18, false},  {9, 19, false},  {10, 20, false},
    {11, 21, false}, {12, 24, false}, {13, 22, false}, {14, 25, false}, {15, 27, false},
    {16, 29, true},  {17, 30, true},  {18, 31, false}, {19, 34, true},
};

// Each row's volumes are the equation's roots at the row's pressures: the
// vapour's pressure is the row's dew (for a pure fluid, saturation) pressure,
// and the liquid's differs from the bubble pressure by no more than a volume
// shift of 1e-11 relative can make (a liquid's pressure is ill-conditioned in
// its volume, by factors up to 1e7 at the lowest temperatures). Pure-fluid rows
// are equal-area states refined until the volume steps fell below 1e-14.
TEST(FluidSaturationTables, RowsLieOnTheirEquations) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (const RankSlot &r : kHelmholtzRanks) {
    SCOPED_TRACE("rank " + std::to_string(r.rank));
    ASSERT_EQ(tpf.Pair(tpf::col::kEosModel, r.slot).rank, r.rank);
    EXPECT_EQ(tpf::ComponentCount(tpf.Table(), r.slot) > 1, r.blend);
    int rows = 0;
    const HelmholtzSatData *table = nullptr;
    helmholtz_sat_data_(&r.rank, &rows, &table);
    ASSERT_GT(rows, 0);
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < rows; ++i) {
      const double T = table[i][0], pb = table[i][1], pd = table[i][2];
      const double rhoL = 1 / table[i][3], rhoV = 1 / table[i][4];
      const double pv = helmholtz_pressure_(&rhoV, &T, &r.rank, &r.slot);
      const double pl = helmholtz_pressure_(&rhoL, &T, &r.rank, &r.slot);
      const double dpdvL = helmholtz_dpdv_(&rhoL, &T, &r.rank, &r.slot);
      EXPECT_NEAR(pv / pd, 1.0, 1e-11) << "T " << T;
      EXPECT_LT(std::fabs(pl - pb), 1e-11 * std::fabs(dpdvL) * table[i][3]) << "T " << T;
      if (r.blend) {
        EXPECT_GT(pb, pd) << "T " << T;
      } else {
        EXPECT_EQ(pb, pd) << "T " << T;
      }
      EXPECT_LT(rhoV, rhoL) << "T " << T;
    }
  }
}

// The MBWR ranks with an equation, on their catalogue slots (xenon, rank 13,
// has none). Each row's vapour volume is the equation's root at the row's
// pressure, and its liquid pressure lies within what a liquid volume shift of
// 1e-11 relative can make: the rows are equal-area states refined to steps
// below 1e-13. Parahydrogen's first row is kept as its table's description
// quotes it, to 12 digits, and lies 2.6e-8 off the equation.
TEST(FluidSaturationTables, MbwrRowsLieOnTheirEquations) {
  TpfRun tpf;
  const qortest::MbwrActivationRestored restored;
  ASSERT_EQ(tpf.Start(), 0);
  constexpr RankSlot kMbwrRanks[] = {{0, 0, false},  {1, 1, false},   {2, 2, false},  {3, 3, false},
                                     {4, 5, false},  {5, 4, false},  {6, 23, false}, {7, 6, false},
                                     {8, 7, false},  {9, 8, false},   {10, 14, false}, {11, 26, false},
                                     {12, 28, false}};
  for (const RankSlot &r : kMbwrRanks) {
    SCOPED_TRACE("MBWR rank " + std::to_string(r.rank));
    double vc = 0, Tc = 0;
    const int mode = 1;
    mbwrx_crit_(&vc, &Tc, &mode, &r.rank, &r.slot);
    int rows = 0;
    const double *temperatures = nullptr, *table = nullptr;
    mbwr_sat_data_(&r.rank, &rows, &temperatures, &table);
    ASSERT_GT(rows, 0);
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < rows; ++i) {
      const double T = temperatures[i], p = table[3 * i];
      const double rhoL = 1 / table[3 * i + 1], rhoV = 1 / table[3 * i + 2];
      const double pv = mbwrx_pressure_(&rhoV, &T, &r.rank, &r.slot);
      const double pl = mbwrx_pressure_(&rhoL, &T, &r.rank, &r.slot);
      const double dpdvL = mbwrx_dpdv_(&rhoL, &T, &r.rank, &r.slot);
      const double tolerance = r.rank == 0 && i == 0 ? 1e-7 : 1e-11;
      EXPECT_NEAR(pv / p, 1.0, tolerance) << "T " << T;
      EXPECT_LT(std::fabs(pl - p), tolerance * std::fabs(dpdvL) * table[3 * i + 1]) << "T " << T;
      EXPECT_LT(rhoV, rhoL) << "T " << T;
      // Two distinct stable phases with equal areas: an iteration that
      // overshoots near the critical point collapses onto v_l = v_v, which
      // meets equal pressures but is no saturation state.
      EXPECT_LT(dpdvL, 0.0) << "T " << T;
      EXPECT_LT(mbwrx_dpdv_(&rhoV, &T, &r.rank, &r.slot), 0.0) << "T " << T;
      const double loop = mbwrx_intpdv_(&rhoV, &T, &r.rank, &r.slot) -
                          mbwrx_intpdv_(&rhoL, &T, &r.rank, &r.slot);
      EXPECT_NEAR(loop / (p * (1 / rhoV - 1 / rhoL)), 1.0, tolerance) << "T " << T;
    }
  }
}

// Methane's MBWR equation (rank 5, slot 4): its table's last row, 190.5 K,
// lies 0.03 K below the critical point, and the curves built from the table
// give the normal boiling point, 111.667 K at 101.325 kPa (Setzmann & Wagner
// 1991), within what Younglove & Ely's older equation reproduces: it places
// the boiling point about 0.04 K lower, 0.29 % more pressure.
TEST(FluidSaturation, MethaneMbwrReachesNearItsCriticalPoint) {
  TpfRun tpf;
  const qortest::MbwrActivationRestored restored;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = 5, slot = 4;
  ASSERT_EQ(TpfRun::Guard([&] { mbwrx_init_(&rank, &slot); }), 0) << tpf.messages.err();
  EXPECT_EQ(tpf.messages.err(), "");
  int rows = 0;
  const double *temperatures = nullptr, *table = nullptr;
  mbwr_sat_data_(&rank, &rows, &temperatures, &table);
  ASSERT_EQ(rows, 200);
  EXPECT_EQ(temperatures[rows - 1], 190.5);
  double vV = 0, vL = 0, p = 0;
  const double boiling = 111.667;
  mbwrx_sat3_t_(&boiling, &vV, &vL, &p, &rank, &slot);
  EXPECT_NEAR(p / 101325.0, 1.0, 4e-3);
}

// Parahydrogen's MBWR equation (rank 0, slot 0) at the first row of its
// table: 13.8 K, 7037.344 Pa, the row the fluid's saturation table quotes and
// the table keeps digit for digit.
TEST(FluidSaturation, ParahydrogenMbwrFirstRow) {
  TpfRun tpf;
  const qortest::MbwrActivationRestored restored;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = 0, slot = 0;
  ASSERT_EQ(TpfRun::Guard([&] { mbwrx_init_(&rank, &slot); }), 0) << tpf.messages.err();
  const double T = 13.8;
  double vV = 0, vL = 0, p = 0;
  mbwrx_sat3_t_(&T, &vV, &vL, &p, &rank, &slot);
  EXPECT_NEAR(p / 7037.344, 1.0, 1e-6);
  int rows = 0;
  const double *temperatures = nullptr, *table = nullptr;
  mbwr_sat_data_(&rank, &rows, &temperatures, &table);
  ASSERT_GT(rows, 0);
  EXPECT_EQ(temperatures[0], T);
  EXPECT_EQ(table[0], 7037.34398887);
  EXPECT_EQ(table[1], 0.012980667202);
  EXPECT_EQ(table[2], 7.95716457231);
}

// The blends' pressures are their published bubble and dew curves, from the
// coefficient file (src/tpf/data/fluids/blend_ancillaries.csv).
TEST(FluidSaturationTables, BlendPressuresFollowTheirCurves) {
  const std::string path =
      std::string(QOR_TEST_DATA_DIR) + "/../../../src/tpf/data/fluids/blend_ancillaries.csv";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::string line;
  std::getline(in, line);
  int curves = 0;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string cell[14];
    for (std::string &c : cell) std::getline(fields, c, ',');
    const int rank = std::atoi(cell[0].c_str());
    const bool bubble = cell[3] == "bubble";
    const double Tj = std::atof(cell[4].c_str()), pj = std::atof(cell[5].c_str());
    SCOPED_TRACE(cell[2] + " " + cell[3]);
    int rows = 0;
    const HelmholtzSatData *table = nullptr;
    helmholtz_sat_data_(&rank, &rows, &table);
    ASSERT_GT(rows, 0);
    for (int i = 0; i < rows; ++i) {
      const double T = table[i][0], theta = 1 - T / Tj;
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += std::atof(cell[6 + k].c_str()) * std::pow(theta, std::atof(cell[10 + k].c_str()));
      const double p = pj * std::exp(Tj / T * sum);
      EXPECT_NEAR(table[i][bubble ? 1 : 2] / p, 1.0, 1e-11) << "T " << T;
    }
    ++curves;
  }
  EXPECT_EQ(curves, 8);
}

// A built-in fluid registered on its slot, as a model declares it.
class FluidOnSlot : public ::testing::Test {
 protected:
  int Register(int slot) {
    EXPECT_EQ(tpf.Start(), 0);
    int status = 0;
    const int fluid = TpfRun::Register(slot + 1, 1, 0, &status);
    EXPECT_EQ(status, 0) << tpf.messages.err();
    return fluid;
  }
  TpfRun tpf;
};

// Published saturation states: R134a at 0 C (Tillner-Roth & Baehr 1994, 292.80
// kPa, liquid 1294.8 kg/m3), CO2 at 280 K (Span & Wagner 1996, 4160.6 kPa),
// the normal boiling points of nitrogen (77.355 K) and propane (231.036 K).
TEST(FluidSaturation, PublishedSaturationStates) {
  struct Case {
    const char *fluid;
    int slot;
    double T, p, pTolerance, rhoL;
  };
  const Case cases[] = {
      {"R134a", 10, 273.15, 292.80e3, 5e-4, 1294.8},
      {"CO2", 31, 280.0, 4160.6e3, 2e-3, 0},
      {"nitrogen", 24, 77.355, 101.32e3, 1e-3, 0},
      {"propane", 19, 231.036, 101.2e3, 1e-3, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fluid);
    TpfRun run;
    EXPECT_EQ(run.Start(), 0);
    int status = 0;
    const int fluid = TpfRun::Register(c.slot + 1, 1, 0, &status);
    ASSERT_EQ(status, 0) << run.messages.err();
    double rho_v = 0, rho_l = 0, p = 0;
    tpf_sat3_t_(&c.T, &rho_v, &rho_l, &p, &fluid);
    EXPECT_NEAR(p / c.p, 1.0, c.pTolerance);
    if (c.rhoL > 0) {
      EXPECT_NEAR(rho_l / c.rhoL, 1.0, 5e-4);
    }
  }
}

// R410A at 200 K: the bubble and dew pressures of its table's first row.
TEST_F(FluidOnSlot, R410aBubbleAndDewAt200K) {
  const int fluid = Register(17);
  const double T = 200.0;
  for (double x : {0.0, 1.0}) {
    double rho_v = 0, rho_l = 0, p = 0;
    tpf_sat2_t_(&T, &x, &rho_v, &rho_l, &p, &fluid);
    EXPECT_NEAR(p / (x == 0.0 ? 29160.34 : 29009.78), 1.0, 1e-6) << "x " << x;
  }
}

// R407C boiling at 100 kPa, across its glide of 7 K (bubble 229.25 K, dew
// 236.25 K). The saturation temperature of a mixture of mean density rho is
// where the two-phase law p = a(T) rho + b(T) gives the pressure; that of a
// mass quality x is where the law gives it at the mixture density of the
// phases' densities at T. A mixture of a few per cent of vapour by mass is
// mostly vapour by volume and lies near the dew temperature, while the glide's
// Newton iteration starts from the temperature interpolated in quality, near
// the bubble temperature: several passes away, the fourth still moving T by
// micro-kelvins. The reference solves the same law by bisection between the
// bubble and dew temperatures, to the last bit.
TEST_F(FluidOnSlot, R407cGlideTemperaturesFarFromTheStartAtAtmosphericPressure) {
  constexpr int kRank = 19, kSlot = 34;
  Register(kSlot);
  TPF_helmz &h = *tpf::HelmholtzRecord();
  const auto curve = [](int *handles, double x) { return getspl_(&handles[kRank], &x); };
  const double p = 1e5;
  const double T_bub = curve(h.T_P_liq, p), T_dew = curve(h.T_P_vap, p);
  ASSERT_NEAR(T_bub, 229.25, 0.01);
  ASSERT_NEAR(T_dew, 236.25, 0.01);
  // Root of the law between the bubble and dew temperatures at the mean
  // density that the quality gives (phase densities at the pressure, or at T).
  const auto bisect = [&](auto &&meanDensity) {
    const auto excess = [&](double T) {
      return curve(h.a_T_Pv_Sat, T) * meanDensity(T) + curve(h.b_T_Pv_Sat, T) - p;
    };
    double lo = T_bub, hi = T_dew;
    EXPECT_LT(excess(lo), 0.0);
    EXPECT_GT(excess(hi), 0.0);
    for (int i = 0; i < 100 && hi - lo > 0.0; ++i) {
      const double mid = 0.5 * (lo + hi);
      (excess(mid) < 0.0 ? lo : hi) = mid;
    }
    return lo;
  };
  const auto mixture = [](double rho_v, double rho_l, double x) {
    return rho_v * rho_l / (rho_v + x * (rho_l - rho_v));
  };
  const int rank = kRank, slot = kSlot;
  for (double x : {0.01, 0.05, 0.1, 0.3}) {
    SCOPED_TRACE(testing::Message() << "x " << x);
    const double rho = mixture(curve(h.rho_P_vap, p), curve(h.rho_P_liq, p), x);
    double rho_v = 0, rho_l = 0, T = 0;
    helmholtz_sat1_p_opt_(&p, &rho, &rho_v, &rho_l, &T, &rank, &slot);
    EXPECT_NEAR(T, bisect([&](double) { return rho; }), 1e-9);
    helmholtz_sat2_p_opt_(&p, &x, &rho_v, &rho_l, &T, &rank, &slot);
    EXPECT_NEAR(T, bisect([&](double t) {
                  return mixture(curve(h.rho_T_vap, t), curve(h.rho_T_liq, t), x);
                }),
                1e-9);
  }
}

}  // namespace

namespace {

// Xenon (slot 33) has no published MBWR row: its first use stops with a clear
// message and status 1, and the library is usable afterwards.
TEST(FluidSaturation, XenonStopsWithAMessageAndTheProcessGoesOn) {
  {
    TpfRun tpf;
    ASSERT_EQ(tpf.Start(), 0);
    int status = 0;
    (void)TpfRun::Register(33 + 1, 1, 0, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(tpf.messages.err().find("MBWR rank 13"), std::string::npos) << tpf.messages.err();
  }
  TpfRun next;
  EXPECT_GT(next.RegisterWater(), 0);
}

}  // namespace
