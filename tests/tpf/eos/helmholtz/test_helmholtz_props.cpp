// The Helmholtz engine at density and temperature: water (slot 9, rank 0)
// against IAPWS-95, the thermodynamic identities the engine's formulas must
// satisfy at liquid, vapour and supercritical states, the ideal gas of a rank
// without residual part, the module record's life, and the fixed points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../../support/tpf_fixture.h"
#include "tpf/eos/helmholtz/helmholtz_engine.h"
#include "tpf/tpf_eos.h"

namespace {

constexpr int kWaterRank = 0;
constexpr double kWaterM = 18.01528;                    // g/mol
constexpr double kWaterR = 8.314472 / kWaterM * 1000.0;  // J/(kg K), the slot's R_spec

struct HelmholtzPropsTest : ::testing::Test {
  qortest::TpfRun tpf;
  int slot = qortest::kWaterSlot;
  int rank = kWaterRank;
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    ASSERT_EQ(tpf.Pair(0, slot).code, 3);
    ASSERT_EQ(tpf.Pair(0, slot).rank, kWaterRank);
  }
  using Op = double (*)(const double *, const double *, const int *, const int *);
  double At(Op op, double rho, double T) const { return op(&rho, &T, &rank, &slot); }

  // Complete cv: the ideal-gas part of the slot's heat-capacity rank plus the residual part.
  double Cv(double rho, double T) const {
    const int cpRank = tpf.Pair(1, slot).rank;
    return cpexp_helmholtz_cv_(&T, &cpRank, &slot) + At(helmholtz_cv_, rho, T);
  }
  double Entropy(double rho, double T) const {
    const int cpRank = tpf.Pair(1, slot).rank;
    return cpexp_helmholtz_s_(&rho, &T, &cpRank, &slot) + At(helmholtz_s_, rho, T);
  }
  // w^2 = (dp/drho)_T + T (dp/dT)^2 / (rho^2 cv), with (dp/drho) = -(dp/dv) / rho^2.
  double SoundSpeed(double rho, double T) const {
    const double dpdrho = -At(helmholtz_dpdv_, rho, T) / (rho * rho);
    const double dpdT = At(helmholtz_dpdt_, rho, T);
    return std::sqrt(dpdrho + T * dpdT * dpdT / (rho * rho * Cv(rho, T)));
  }
};

TEST_F(HelmholtzPropsTest, CriticalPointOfWater) {
  EXPECT_NEAR(At(helmholtz_pressure_, 322.0, 647.096), 22.064e6, 0.01);
}

// Single-phase states of IAPWS-95: the first row is the release's own check
// value (T = 300 K, rho = 996.556 kg/m3: p = 0.0992418352 MPa, cv = 4.13018112
// kJ/(kg K), w = 1501.51914 m/s); the others from tools/oracles/water_iapws.py
// (python3-iapws 1.5.2). Water's rank carries the 16-term equation of
// GERG-2004, not IAPWS-95, so the bounds are that equation's deviations from
// IAPWS-95 (largest in the liquid's cv), within its range (to 100 MPa, away
// from the critical point). Pressure is compared as the density it implies,
// since a liquid's pressure is ill-conditioned in density.
TEST_F(HelmholtzPropsTest, AgreesWithIapws95) {
  struct Row {
    double T, rho, p, cv, w;
  };
  const Row rows[] = {
      {300, 996.556, 99241.835029, 4130.18111586, 1501.51913808},
      {300, 1005.308, 20002251.527986, 4067.98347089, 1534.92501096},
      {500, 0.435, 99967.942318, 1508.17541391, 548.31425265},
      {500, 4.532, 999938.124840, 1669.91024525, 535.73900135},
      {500, 838.025, 10000385.800825, 3221.06218674, 1271.28440915},
      {900, 0.241, 100062.558683, 1758.90657044, 724.02714653},
      {900, 52.615, 20000069.037214, 1935.10525513, 698.44567384},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "T " << r.T << " rho " << r.rho);
    const double p = At(helmholtz_pressure_, r.rho, r.T);
    const double dpdrho = -At(helmholtz_dpdv_, r.rho, r.T) / (r.rho * r.rho);
    EXPECT_LT(std::fabs(p - r.p) / (r.rho * dpdrho), 4e-3);  // relative density deviation
    EXPECT_NEAR(Cv(r.rho, r.T), r.cv, 0.06 * r.cv);
    EXPECT_NEAR(SoundSpeed(r.rho, r.T), r.w, 0.03 * r.w);
  }
  // The release's check row, to GERG-2004's own deviations there.
  EXPECT_NEAR(At(helmholtz_pressure_, 996.556, 300), 99241.835, 1.3e5);
  EXPECT_NEAR(SoundSpeed(996.556, 300), 1501.51914, 16);
  // Entropy from liquid at 300 K to compressed liquid at 500 K and to vapour
  // at 900 K (IAPWS-95: 393.06264288, 2566.90918542, 9166.53193855 J/(kg K)):
  // differences carry no reference state.
  const double s0 = Entropy(996.556, 300);
  EXPECT_NEAR(Entropy(838.025, 500) - s0, 2566.90918542 - 393.06264288, 0.01 * 2173.8);
  EXPECT_NEAR(Entropy(0.241, 900) - s0, 9166.53193855 - 393.06264288, 0.01 * 8773.5);
}

// Identities every formula must satisfy, at liquid, vapour, near-critical and
// supercritical states.
TEST_F(HelmholtzPropsTest, ThermodynamicIdentities) {
  const struct {
    double rho, T;
  } states[] = {{996.556, 300}, {1188.202, 300}, {0.435, 500}, {838.025, 500},
                {358.0, 647},   {322.0, 700},    {0.241, 900}, {870.769, 900}};
  for (const auto &st : states) {
    SCOPED_TRACE(testing::Message() << "T " << st.T << " rho " << st.rho);
    const double rho = st.rho, T = st.T;
    const double p = At(helmholtz_pressure_, rho, T);
    const double dudv = At(helmholtz_dudv_, rho, T);
    const double TdpdT = T * At(helmholtz_dpdt_, rho, T);
    EXPECT_NEAR(dudv, TdpdT - p, 1e-12 * std::fabs(TdpdT));
    EXPECT_EQ(At(helmholtz_h_, rho, T), At(helmholtz_u_, rho, T) + p / rho);
    EXPECT_EQ(At(helmholtz_cv_, rho, T), At(helmholtz_dudt_, rho, T));
    // (dp/dv) and (d2p/dv2) against central differences of p in v = 1/rho.
    const double v = 1.0 / rho, dv = 1e-5 * v;
    const double pPlus = At(helmholtz_pressure_, 1.0 / (v + dv), T);
    const double pMinus = At(helmholtz_pressure_, 1.0 / (v - dv), T);
    const double dpdv = At(helmholtz_dpdv_, rho, T);
    EXPECT_NEAR(dpdv, (pPlus - pMinus) / (2 * dv), 1e-6 * std::fabs(dpdv));
    const double dpdvPlus = At(helmholtz_dpdv_, 1.0 / (v + dv), T);
    const double dpdvMinus = At(helmholtz_dpdv_, 1.0 / (v - dv), T);
    const double d2pdv2 = At(helmholtz_d2pdv2_, rho, T);
    EXPECT_NEAR(d2pdv2, (dpdvPlus - dpdvMinus) / (2 * dv), 1e-5 * std::fabs(d2pdv2));
    // (dp/dT) and cv against differences in T; s = -(df/dT), u = f + T s.
    const double dT = 1e-4 * T;
    const double dpdT = At(helmholtz_dpdt_, rho, T);
    EXPECT_NEAR(dpdT,
                (At(helmholtz_pressure_, rho, T + dT) - At(helmholtz_pressure_, rho, T - dT)) /
                    (2 * dT),
                1e-6 * std::fabs(dpdT));
    const double cv = At(helmholtz_cv_, rho, T);
    EXPECT_NEAR(cv, (At(helmholtz_u_, rho, T + dT) - At(helmholtz_u_, rho, T - dT)) / (2 * dT),
                1e-6 * std::fabs(cv) + 1e-6);
    const double s = At(helmholtz_s_, rho, T);
    EXPECT_NEAR(s, -(At(helmholtz_f_, rho, T + dT) - At(helmholtz_f_, rho, T - dT)) / (2 * dT),
                1e-6 * std::fabs(s) + 1e-6);
    EXPECT_NEAR(At(helmholtz_u_, rho, T), At(helmholtz_f_, rho, T) + T * s,
                1e-9 * std::fabs(At(helmholtz_u_, rho, T)) + 1e-9);
    // g = f + (p - R rho T) / rho, and R A_rho is the residual pressure over rho^2.
    EXPECT_NEAR(At(helmholtz_g_, rho, T), At(helmholtz_f_, rho, T) + (p - kWaterR * rho * T) / rho,
                1e-9 * std::fabs(At(helmholtz_g_, rho, T)) + 1e-6);
    EXPECT_NEAR(At(helmholtz_dAdrho_, rho, T) * rho * rho, p - kWaterR * rho * T,
                1e-9 * std::fabs(p) + 1e-6);
    // The pressure integral: 0 between equal densities, odd in its two densities,
    // and the integral of p dv by Simpson's rule over a short step.
    const double rho2 = 1.001 * rho;
    EXPECT_EQ(helmholtz_intpdv_(&rho, &rho, &T, &rank, &slot), 0.0);
    const double forward = helmholtz_intpdv_(&rho, &rho2, &T, &rank, &slot);
    EXPECT_NEAR(helmholtz_intpdv_(&rho2, &rho, &T, &rank, &slot), -forward,
                1e-12 * std::fabs(forward));
    const double v2 = 1.0 / rho2, vm = 0.5 * (v + v2);
    const double simpson = (v2 - v) / 6.0 *
                           (p + 4.0 * At(helmholtz_pressure_, 1.0 / vm, T) +
                            At(helmholtz_pressure_, rho2, T));
    EXPECT_NEAR(forward, simpson, 1e-6 * std::fabs(forward));
  }
}

// Rank 30 has no residual part: the engine is the ideal gas of the slot's R.
TEST_F(HelmholtzPropsTest, RankWithoutResidualPartIsTheIdealGas) {
  rank = 30;
  const double rho = 3.5, T = 420.0, R = tpf.Column(8, slot);
  EXPECT_NEAR(R, kWaterR, 1e-9 * kWaterR);
  EXPECT_DOUBLE_EQ(At(helmholtz_pressure_, rho, T), rho * R * T);
  EXPECT_DOUBLE_EQ(At(helmholtz_dpdt_, rho, T), R * rho);
  EXPECT_DOUBLE_EQ(At(helmholtz_dpdv_, rho, T), -R * rho * rho * T);
  EXPECT_DOUBLE_EQ(At(helmholtz_d2pdv2_, rho, T), 2 * R * rho * rho * rho * T);
  for (Op op : {helmholtz_u_, helmholtz_f_, helmholtz_s_, helmholtz_cv_, helmholtz_dudt_,
                helmholtz_dudv_}) {
    EXPECT_EQ(At(op, rho, T), 0.0);
  }
  EXPECT_DOUBLE_EQ(At(helmholtz_h_, rho, T), R * T);
}

// Critical, triple and maximum points of water in Pa, m3/kg and K.
TEST_F(HelmholtzPropsTest, FixedPointsOfWater) {
  struct Case {
    void (*query)(double *, double *, double *, const int *);
    double p, v, T;
  };
  const Case cases[] = {
      {helmholtz_critxy_, 22.064e6, 1.0 / (kWaterM * 17.87371609), 647.096},
      {helmholtz_tripxy_, 611.66, 1.0 / (kWaterM * 55.497), 273.16},
      {helmholtz_max_, 1e9, 1.0 / (kWaterM * 73.96), 1350.0},
  };
  for (const Case &c : cases) {
    double p = 0, v = 0, T = 0;
    c.query(&p, &v, &T, &slot);
    EXPECT_NEAR(p, c.p, 1e-12 * c.p);
    EXPECT_NEAR(v, c.v, 1e-12 * c.v);
    EXPECT_NEAR(T, c.T, 1e-12 * c.T);
  }
  int flag = -1;
  const int never = 5, outside = 40;
  helmholtz_validity_error_(&flag, &never);
  EXPECT_EQ(flag, 0);
  helmholtz_validity_error_(&flag, &outside);
  EXPECT_EQ(flag, 0);
}

// The record holds 300 zero handles in the slot of its key; the end of the run
// zeroes them again and leaves the record where it is.
TEST_F(HelmholtzPropsTest, RecordIsResetAtTheEndOfTheRun) {
  auto *record = static_cast<TPF_helmz *>(tpf.SlotOf("TPF_helmz"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record, tpf::HelmholtzRecord());
  static_assert(sizeof(TPF_helmz) == 300 * sizeof(int));
  TPF_helmz zero{};
  EXPECT_EQ(std::memcmp(record, &zero, sizeof zero), 0);
  record->P_T_liq[0] = 7;
  record->b_T_Pv_Sat[29] = 9;
  EXPECT_EQ(tpf.EndRun(), 0);
  EXPECT_EQ(tpf.SlotOf("TPF_helmz"), record);
  EXPECT_EQ(std::memcmp(record, &zero, sizeof zero), 0);
}

}  // namespace
