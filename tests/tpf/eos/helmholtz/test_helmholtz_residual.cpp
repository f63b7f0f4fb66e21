// The residual Helmholtz function A = T alpha_r by model code: water at its
// critical point, the chain rules of all four codes against central
// differences, codes without a residual part, the guarded ranks, and the
// records of the functional and the base change over two runs.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/qorutils.h"
#include "../../support/tpf_fixture.h"
#include "tpf/eos/ecs/tpf_ecs.h"
#include "tpf/eos/helmholtz/helmholtz_functional.h"
#include "tpf/eos/helmholtz/helmholtz_functional_internal.h"
#include "tpf/tpf_eos.h"

namespace {

using AFunction = double (*)(const double *, const double *, const int *, const int *,
                             const int *);

// Specific gas constant of water, 8.314472 / 18.01528 J/(g K) in J/(kg K).
constexpr double kWaterRs = 461.52332908508777;

struct Model {
  int code, rank, slot;
  double A(AFunction f, double rho, double T) const { return f(&rho, &T, &code, &rank, &slot); }
};

struct DpHelmholtzTest : ::testing::Test {
  qortest::TpfRun tpf;
  void SetUp() override { ASSERT_EQ(tpf.Start(), 0); }
  // Ranks 2 and 4 carry published terms of their own: give them back, so a
  // later test in the same process does not read water's.
  void TearDown() override {
    tpf::h1::SetTermSourceForTesting(2, 2);
    tpf::h1::SetTermSourceForTesting(4, 4);
  }
};

// Water (slot 9, rank 0, code 2) at rho = 322 kg/m3 and T = 647.096 K: delta =
// tau = 1, and the pressure Rs rho (T + rho dA/drho) is the critical pressure.
TEST_F(DpHelmholtzTest, WaterAtTheCriticalPoint) {
  const Model water{F_MODEL[0][1], 0, qortest::kWaterSlot};
  ASSERT_EQ(water.code, 2);
  const double rho = 322.0, T = 647.096;
  const double A = water.A(A_, rho, T);
  const double dAdrho = water.A(dA_drho_, rho, T);
  const double dAdT = water.A(dA_dt_, rho, T);
  EXPECT_NEAR(A, -731.601608120, 1e-10 * 731.601608120);
  EXPECT_NEAR(dAdrho, -1.548532186389, 1e-10 * 1.548532186389);
  EXPECT_NEAR(dAdT, 1.891628599523, 1e-10 * 1.891628599523);
  EXPECT_NEAR(kWaterRs * rho * (T + rho * dAdrho), 22.064e6, 1e-9 * 22.064e6);
  // At tau = 1, dA/dT = alpha - alpha_tau (delta is 1 within 1e-11 here).
  const double one = 1.0;
  const int rank = 0;
  EXPECT_NEAR(dAdT, a0_h1_(&one, &one, &rank) - da0_dt0_h1_(&one, &one, &rank), 1e-10);
}

// Every derivative is the central difference of the function one order below,
// under each model code. Codes 3 and 4 run ranks 2 and 4 on water's terms.
TEST_F(DpHelmholtzTest, DerivativesMatchDifferencesUnderEveryCode) {
  tpf::h1::SetTermSourceForTesting(2, 0);
  tpf::h1::SetTermSourceForTesting(4, 0);
  struct Case {
    Model model;
    double rho, T;
  };
  const Case cases[] = {
      {{1, 0, qortest::kWaterSlot}, 1.2, 0.9},      // raw: delta = rho, tau = T
      {{1, 0, qortest::kWaterSlot}, 0.4, 1.7},
      {{2, 0, qortest::kWaterSlot}, 322.0, 647.096},
      {{2, 0, qortest::kWaterSlot}, 958.0, 300.0},
      {{2, 0, qortest::kWaterSlot}, 5.0, 900.0},
      {{3, 2, 11}, 1100.0, 300.0},                  // ECS base change
      {{3, 2, 11}, 60.0, 420.0},
      {{4, 4, 13}, 1300.0, 300.0},                  // general base change
      {{4, 4, 13}, 90.0, 450.0},
  };
  struct Row {
    const char *name;
    AFunction derivative, base;
    bool inT;
  };
  const Row rows[] = {
      {"dA/dT", dA_dt_, A_, true},
      {"dA/drho", dA_drho_, A_, false},
      {"d2A/dT2", d2A_dt2_, dA_dt_, true},
      {"d2A/drho2", d2A_drho2_, dA_drho_, false},
      {"d2A/dTdrho", d2A_dtdrho_, dA_drho_, true},
      {"d3A/drho3", d3A_drho3_, d2A_drho2_, false},
  };
  for (const Case &c : cases) {
    for (const Row &row : rows) {
      const double h = 1e-5 * (row.inT ? c.T : c.rho);
      const double up = row.inT ? c.model.A(row.base, c.rho, c.T + h)
                                : c.model.A(row.base, c.rho + h, c.T);
      const double down = row.inT ? c.model.A(row.base, c.rho, c.T - h)
                                  : c.model.A(row.base, c.rho - h, c.T);
      const double difference = (up - down) / (2.0 * h);
      const double exact = c.model.A(row.derivative, c.rho, c.T);
      EXPECT_NEAR(exact, difference, 1e-6 * std::fabs(exact))
          << row.name << " code " << c.model.code << " rank " << c.model.rank << " at rho "
          << c.rho << ", T " << c.T;
    }
  }
  // The mixed derivative also matches the density difference of dA/dT.
  for (const Case &c : cases) {
    const double h = 1e-5 * c.rho;
    const double difference =
        (c.model.A(dA_dt_, c.rho + h, c.T) - c.model.A(dA_dt_, c.rho - h, c.T)) / (2.0 * h);
    const double exact = c.model.A(d2A_dtdrho_, c.rho, c.T);
    EXPECT_NEAR(exact, difference, 1e-6 * std::fabs(exact)) << "code " << c.model.code;
  }
}

constexpr AFunction kAll[] = {A_, dA_dt_, dA_drho_, d2A_dt2_, d2A_drho2_, d2A_dtdrho_, d3A_drho3_};

// A user rank's single zero term: the fluid is an ideal gas.
TEST_F(DpHelmholtzTest, UserRankHasNoResidualPart) {
  const Model user{F_MODEL[20][1], 20, 35};
  ASSERT_EQ(user.code, 1);
  for (AFunction f : kAll)
    for (double rho : {0.1, 1.2, 40.0}) EXPECT_EQ(user.A(f, rho, 0.9 * rho + 1.0), 0.0);
}

// Code 0 (ranks 30 and 31) and any code outside 1-4 give exactly 0, silently.
TEST_F(DpHelmholtzTest, CodeWithoutEngineGivesZero) {
  tpf.messages.clear();
  for (int code : {F_MODEL[30][1], F_MODEL[31][1], 7, -2})
    for (AFunction f : kAll) EXPECT_EQ(Model({code, 0, 9}).A(f, 322.0, 647.096), 0.0) << code;
  EXPECT_EQ(tpf.messages.err(), "");
  EXPECT_EQ(tpf.messages.out(), "");
}

TEST_F(DpHelmholtzTest, AlternatingRanksKeepTheirOwnValues) {
  const Model water{2, 0, 9}, user{1, 20, 35};
  const double first = water.A(d2A_drho2_, 500.0, 600.0);
  ASSERT_NE(first, 0.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(user.A(d2A_drho2_, 2.0, 1.5), 0.0);
    EXPECT_EQ(water.A(d2A_drho2_, 500.0, 600.0), first);
  }
}

// R134a (slot 10, rank 1) carries its published terms: the saturated vapour
// of Tillner-Roth & Baehr's table at 273.15 K (14.428 kg/m3) is at their
// 292.80 kPa, where an ideal gas would give 2 % more.
TEST_F(DpHelmholtzTest, R134aVapourIsAtItsSaturationPressure) {
  const Model r134a{2, 1, 10};
  const double Rs = 8.314471 / 102.032 * 1000.0;  // J/(kg K), the slot's R and M
  const double rho = 14.428, T = 273.15;
  EXPECT_NEAR(Rs * rho * (T + rho * r134a.A(dA_drho_, rho, T)), 292.80e3, 1e-3 * 292.80e3);
}

// The records stay in their slots over two runs of one global system, and each
// run's end puts every key back to its sentinel.
TEST_F(DpHelmholtzTest, RecordsAreResetAtTheEndOfEveryRun) {
  tpf::h1::SetTermSourceForTesting(4, 0);
  auto *h1 = static_cast<TPF_h1 *>(tpf.SlotOf("TPF_h1"));
  auto *ecs = static_cast<TPF_ecs *>(tpf.SlotOf("TPF_ecs"));
  ASSERT_NE(h1, nullptr);
  ASSERT_NE(ecs, nullptr);
  auto expectReset = [&](int run) {
    EXPECT_EQ(tpf.SlotOf("TPF_h1"), h1) << run;
    EXPECT_EQ(tpf.SlotOf("TPF_ecs"), ecs) << run;
    EXPECT_EQ(h1->term_key.rank, -1) << run;
    EXPECT_EQ(h1->term_key.tau, -1.0) << run;
    EXPECT_EQ(h1->t1_key.delta, -1.0) << run;
    for (const TpfH1StateKey &key : h1->result_key) EXPECT_EQ(key.rank, -1) << run;
    EXPECT_EQ(h1->result[TPF_H1_D], 0.0) << run;
    EXPECT_EQ(h1->H[4][0], 0.0) << run;
    for (int op = 0; op < TPF_ECS_OPERATIONS; ++op) {
      EXPECT_EQ(ecs->rank_key[op], -1) << run;
      EXPECT_EQ(ecs->state_key[op].temperature, -1.0) << run;
      EXPECT_EQ(ecs->state_key[op].density, -1.0) << run;
    }
    EXPECT_EQ(ecs->general[0], 0.0) << run;
  };
  for (int run = 1; run <= 2; ++run) {
    if (run == 2) {
      ASSERT_EQ(tpf.Start(), 0);
    }
    const Model r236ea{4, 4, 13};
    EXPECT_NE(r236ea.A(d3A_drho3_, 1300.0, 300.0), 0.0);
    EXPECT_EQ(h1->term_key.rank, 4);
    EXPECT_EQ(ecs->rank_key[TPF_ECS_GENERAL], 4);
    ASSERT_EQ(tpf.EndRun(), 0);
    expectReset(run);
  }
}

}  // namespace
