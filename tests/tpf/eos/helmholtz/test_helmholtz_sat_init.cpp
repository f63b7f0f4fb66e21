// Saturation splines of the Helmholtz engine: water's compiled table refined
// on the engine's own equation (every knot an equal-area state), its critical
// knot, the blend branch on water's table, the two-phase law of a synthetic
// blend, and the failures that must stop a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/tpf_fixture.h"
#include "tables/spline_services.h"
#include "tpf/eos/helmholtz/helmholtz_engine.h"
#include "tpf/eos/tpf_sat_tables.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_eos.h"

namespace {

constexpr int kWaterRank = 0;
constexpr double kWaterM = 18.01528;  // g/mol

struct HelmholtzSatInitTest : ::testing::Test {
  qortest::TpfRun tpf;
  int slot = qortest::kWaterSlot;
  int rank = kWaterRank;
  void SetUp() override { ASSERT_EQ(tpf.Start(), 0); }
  TPF_helmz &record() const { return *tpf::HelmholtzRecord(); }
  static double Spl(int id, double x) { return getspl_(&id, &x); }
  double Pressure(double rho, double T) const { return helmholtz_pressure_(&rho, &T, &rank, &slot); }
  double Dpdrho(double rho, double T) const {
    return -helmholtz_dpdv_(&rho, &T, &rank, &slot) / (rho * rho);
  }
  // Complete Gibbs energy up to a function of T alone: R T ln(rho) plus the
  // residual R (A + rho A_rho).
  double Gibbs(double rho, double T) const {
    return tpf.Column(8, slot) * T * std::log(rho) + helmholtz_g_(&rho, &T, &rank, &slot);
  }
  int InitStatus(int r, int s) const {
    return qortest::TpfRun::Guard([&] { helmholtz_init_(&r, &s); });
  }
  // All ten handles of a rank.
  std::vector<int> Handles(int r) const {
    const TPF_helmz &h = record();
    return {h.P_T_liq[r],   h.P_T_vap[r],   h.T_P_liq[r],    h.T_P_vap[r],    h.rho_T_liq[r],
            h.rho_T_vap[r], h.rho_P_liq[r], h.rho_P_vap[r], h.a_T_Pv_Sat[r], h.b_T_Pv_Sat[r]};
  }
};

// The first row of water's compiled table (generated from the rank's own
// equation): refinement keeps it, within the conditioning of a liquid's
// pressure in its density.
TEST_F(HelmholtzSatInitTest, WaterSplinesStartAtTheFirstTableRow) {
  ASSERT_EQ(InitStatus(rank, slot), 0);
  const TPF_helmz &h = record();
  EXPECT_NEAR(Spl(h.P_T_liq[rank], 273.5), 629.45736, 1e-7 * 629.45736);
  EXPECT_NEAR(Spl(h.P_T_vap[rank], 273.5), 629.45736, 1e-7 * 629.45736);
  EXPECT_NEAR(Spl(h.rho_T_liq[rank], 273.5), 1 / 0.00100061550786, 1e-9 / 0.00100061550786);
  EXPECT_NEAR(Spl(h.rho_T_vap[rank], 273.5), 1 / 200.421624767, 1e-9 / 200.421624767);
  int value = 0;
  helmholtz_validity_error_(&value, &rank);
  EXPECT_EQ(value, 1);
  const int never = 3;
  helmholtz_validity_error_(&value, &never);
  EXPECT_EQ(value, 0);
  for (int id : Handles(rank)) EXPECT_GE(id, 0);
}

// Every knot of water's splines is a state of phase equilibrium of the
// equation: equal pressures and equal Gibbs energies at the two densities (the
// Gibbs energy is formed by a route the refinement does not use), one
// pressure for both phases, a(T) = 0 and b(T) the saturation pressure, and
// the pressure splines invert the temperature ones at the knots. Even the
// near-critical rows, which may stop on the pass limit, meet the bounds.
TEST_F(HelmholtzSatInitTest, EveryWaterKnotIsAnEqualAreaState) {
  ASSERT_EQ(InitStatus(rank, slot), 0);
  const TPF_helmz &h = record();
  const double R = tpf.Column(8, slot);
  double pv = 0, g = 0, dl = 0, dv = 0;  // largest deviations over the table
  for (const HelmholtzSatData &row : tpf::sat::data_H2O) {
    const double T = row[0];
    SCOPED_TRACE(testing::Message() << "T " << T);
    const double p = Spl(h.P_T_liq[rank], T);
    const double rho_l = Spl(h.rho_T_liq[rank], T), rho_v = Spl(h.rho_T_vap[rank], T);
    EXPECT_EQ(Spl(h.P_T_vap[rank], T), p);
    EXPECT_EQ(Spl(h.a_T_Pv_Sat[rank], T), 0.0);
    EXPECT_EQ(Spl(h.b_T_Pv_Sat[rank], T), p);
    EXPECT_NEAR(Spl(h.T_P_liq[rank], p), T, 1e-9 * T);
    EXPECT_NEAR(Spl(h.T_P_vap[rank], p), T, 1e-9 * T);
    EXPECT_NEAR(Spl(h.rho_P_liq[rank], p), rho_l, 1e-9 * rho_l);
    EXPECT_NEAR(Spl(h.rho_P_vap[rank], p), rho_v, 1e-9 * rho_v);
    pv = std::max(pv, std::fabs(Pressure(rho_v, T) - p) / p);
    g = std::max(g, std::fabs(Gibbs(rho_l, T) - Gibbs(rho_v, T)) / (R * T));
    dl = std::max(dl, std::fabs(rho_l * row[3] - 1.0));
    dv = std::max(dv, std::fabs(rho_v * row[4] - 1.0));
  }
  // The knot pressure is the liquid's, whose rounding (a few 1e-6 Pa from the
  // cancelling terms of a dense state) dominates at the lowest pressures.
  EXPECT_LT(pv, 1e-8);
  EXPECT_LT(g, 1e-12);
  // The compiled table came from the same equation: refinement stays on it.
  EXPECT_LT(dl, 1e-10);
  EXPECT_LT(dv, 1e-10);
}

// The appended knot: (647.14 K, 22064 kPa, 17.8737 mol/dm3 for both phases).
TEST_F(HelmholtzSatInitTest, LastWaterKnotIsTheCriticalRow) {
  ASSERT_EQ(InitStatus(rank, slot), 0);
  const TPF_helmz &h = record();
  const double Tc = 647.14, pc = 22.064e6, rhoc = 17.8737 * kWaterM;
  EXPECT_NEAR(Spl(h.P_T_liq[rank], Tc), pc, 1e-9 * pc);
  EXPECT_NEAR(Spl(h.P_T_vap[rank], Tc), pc, 1e-9 * pc);
  EXPECT_NEAR(Spl(h.T_P_liq[rank], pc), Tc, 1e-12 * Tc);
  EXPECT_NEAR(Spl(h.T_P_vap[rank], pc), Tc, 1e-12 * Tc);
  EXPECT_NEAR(Spl(h.rho_T_liq[rank], Tc), rhoc, 1e-9 * rhoc);
  EXPECT_NEAR(Spl(h.rho_T_vap[rank], Tc), rhoc, 1e-9 * rhoc);
  EXPECT_NEAR(Spl(h.rho_P_liq[rank], pc), rhoc, 1e-9 * rhoc);
  EXPECT_NEAR(Spl(h.rho_P_vap[rank], pc), rhoc, 1e-9 * rhoc);
  // a keeps the previous knot's slope (0), b meets the bubble curve.
  EXPECT_EQ(Spl(h.a_T_Pv_Sat[rank], Tc), 0.0);
  EXPECT_NEAR(Spl(h.b_T_Pv_Sat[rank], Tc), pc, 1e-9 * pc);
}

// A second registration builds new splines and the handles follow them.
TEST_F(HelmholtzSatInitTest, SecondInitialisationReplacesTheHandles) {
  ASSERT_EQ(InitStatus(rank, slot), 0);
  const std::vector<int> first = Handles(rank);
  ASSERT_EQ(InitStatus(rank, slot), 0);
  const std::vector<int> second = Handles(rank);
  for (size_t k = 0; k < first.size(); ++k) EXPECT_NE(first[k], second[k]) << k;
  EXPECT_EQ(Spl(second[0], 400.0), Spl(first[0], 400.0));
}

// User ranks have no table: nothing is built and the rank stays uninitialised.
TEST_F(HelmholtzSatInitTest, UserRankIsLeftUntouched) {
  ASSERT_EQ(InitStatus(20, slot), 0);
  for (int id : Handles(20)) EXPECT_EQ(id, 0);
  int value = -1;
  const int r = 20;
  helmholtz_validity_error_(&value, &r);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(tpf.messages.err(), "");
}

// A slot with two components takes the blend branch: densities as tabulated
// and both pressures from the equation, not refined. Water's table on a copy
// of water's slot marked as a blend shows it.
TEST_F(HelmholtzSatInitTest, BlendRowsTakeTheirPressuresFromTheEquation) {
  const int blend = TPF_FIRST_USER_SLOT + 2;
  TpfPropertyTable &t = tpf.Table();
  for (int c = 5; c <= 24; ++c) tpf.Column(c, blend) = tpf.Column(c, slot);
  t.nc[blend] = 2;
  slot = blend;
  ASSERT_EQ(InitStatus(rank, blend), 0);
  const TPF_helmz &h = record();
  for (int i : {0, 200, 500, 740}) {
    const HelmholtzSatData &row = tpf::sat::data_H2O[i];
    const double T = row[0], rho_l = 1 / row[3], rho_v = 1 / row[4];
    SCOPED_TRACE(testing::Message() << "T " << T);
    EXPECT_NEAR(Spl(h.rho_T_liq[rank], T), rho_l, 1e-14 * rho_l);
    EXPECT_NEAR(Spl(h.rho_T_vap[rank], T), rho_v, 1e-14 * rho_v);
    const double p_bub = Pressure(rho_l, T), p_dew = Pressure(rho_v, T);
    EXPECT_NEAR(Spl(h.P_T_liq[rank], T), p_bub, 1e-12 * std::fabs(p_bub));
    EXPECT_NEAR(Spl(h.P_T_vap[rank], T), p_dew, 1e-12 * std::fabs(p_dew));
    // The straight line through the bubble and dew states.
    const double a = (p_bub - p_dew) / (rho_l - rho_v);
    EXPECT_NEAR(Spl(h.a_T_Pv_Sat[rank], T), a, 1e-9 * std::fabs(a) + 1e-12);
    EXPECT_NEAR(Spl(h.b_T_Pv_Sat[rank], T), p_dew - a * rho_v, 1e-9 * p_dew);
  }
}

// A synthetic blend on a user rank (functional code 1 with no terms, the ideal
// gas): liquid 1000 kg/m3 and vapour 10 kg/m3 at the ideal gas's own
// pressures make a(T) = R T and b(T) = 0; the last point plays the critical
// row, where a keeps the previous slope and b meets the bubble curve.
TEST_F(HelmholtzSatInitTest, TwoPhaseLawOfASyntheticBlend) {
  const double R = 461.5;
  const std::vector<double> T = {300, 310, 320, 330, 340, 350};
  std::vector<double> pb, pd, rl(6, 1000.0), rv(6, 10.0);
  for (double t : T) {
    pb.push_back(1000.0 * R * t);
    pd.push_back(10.0 * R * t);
  }
  const int user = 20;
  ASSERT_EQ(helmholtz_common_init_(user, 6, T.data(), pb.data(), pd.data(), rl.data(), rv.data()),
            0);
  const TPF_helmz &h = record();
  for (size_t i = 0; i + 1 < T.size(); ++i) {
    EXPECT_NEAR(Spl(h.a_T_Pv_Sat[user], T[i]), R * T[i], 1e-12 * R * T[i]);
    EXPECT_NEAR(Spl(h.b_T_Pv_Sat[user], T[i]), 0.0, 1e-12 * pb[i]);
  }
  EXPECT_NEAR(Spl(h.a_T_Pv_Sat[user], 350.0), R * 340.0, 1e-12 * R * 340);
  EXPECT_NEAR(Spl(h.b_T_Pv_Sat[user], 350.0), pb[5], 1e-12 * pb[5]);
  EXPECT_EQ(tpf.messages.err(), "");
}

// Pressures that do not rise strictly break exactly the splines whose abscissa
// they are, each reported with its own curve, after the spline store's reason;
// nothing is said of a(T) and b(T), which are not attempted.
TEST_F(HelmholtzSatInitTest, EachFailedCurveIsReportedInOrder) {
  struct Case {
    std::vector<double> p_bub, p_dew;
    std::vector<std::string> curves;
  };
  const Case cases[] = {
      {{1e3, 2e3, 2e3, 3e3, 4e3, 5e3},
       {1e3, 2e3, 2e3, 3e3, 4e3, 5e3},
       {"\nUnable to create T(P) liquid saturation curve.",
        "\nUnable to create T(P) vapor saturation curve.",
        "\nUnable to create rho(P) liquid saturation curve.",
        "\nUnable to create rho(P) vapor saturation curve."}},
      {{1e3, 2e3, 3e3, 4e3, 5e3, 6e3},
       {1e3, 2e3, 3e3, 3e3, 4e3, 5e3},
       {"\nUnable to create T(P) vapor saturation curve.",
        "\nUnable to create rho(P) vapor saturation curve."}},
  };
  const std::vector<double> T = {300, 310, 320, 330, 340, 350}, rl(6, 1000.0), rv(6, 10.0);
  for (const Case &c : cases) {
    tpf.messages.clear();
    EXPECT_EQ(helmholtz_common_init_(20, 6, T.data(), c.p_bub.data(), c.p_dew.data(), rl.data(),
                                     rv.data()),
              -1);
    const std::string &err = tpf.messages.err();
    std::string ours;
    for (const std::string &curve : c.curves) ours += curve;
    // The store's own reasons come first, then our lines, and nothing else of ours.
    ASSERT_GE(err.size(), ours.size());
    EXPECT_EQ(err.substr(err.size() - ours.size()), ours);
    EXPECT_EQ(err.find("\nUnable to create"), err.size() - ours.size());
    EXPECT_EQ(err.find("mean saturation curve"), std::string::npos);
  }
}

// A rank whose table this build does not hold cannot get its splines: the
// curves are reported, then the fatal lines, and the run ends with status 1.
// Every built-in rank has its table, so rank 1's is hidden for the test.
TEST_F(HelmholtzSatInitTest, RankWithoutSplinesEndsTheRun) {
  int r134a = -1;
  for (int s = 0; s < TPF_FIRST_USER_SLOT; ++s)
    if (tpf.Pair(0, s).code == tpf::code::kEosHelmholtz && tpf.Pair(0, s).rank == 1) r134a = s;
  ASSERT_GE(r134a, 0);
  struct Hidden {
    Hidden() { tpf::sat::HideHelmholtzTableForTesting(1, true); }
    ~Hidden() { tpf::sat::HideHelmholtzTableForTesting(1, false); }
  } hidden;
  int rows = -1;
  const HelmholtzSatData *table = nullptr;
  const int one = 1;
  helmholtz_sat_data_(&one, &rows, &table);
  EXPECT_EQ(rows, 0);
  tpf.messages.clear();
  EXPECT_EQ(InitStatus(1, r134a), 1);
  const std::string &err = tpf.messages.err();
  EXPECT_EQ(err.find("\nNo compiled saturation table for Helmholtz rank 1 in this library build.\n"),
            0u);
  EXPECT_NE(err.find("\nUnable to create P(T) liquid saturation curve."), std::string::npos);
  EXPECT_NE(err.find("\nUnable to create rho(P) vapor saturation curve."), std::string::npos);
  const std::string tail = "\nFatal error in helmholtz_init\nTerminating program.\n";
  ASSERT_GE(err.size(), tail.size());
  EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
}

}  // namespace
