// The corresponding-states base change: its derivatives against central
// differences of its own values, the worked state of R236ea (rank 4 on the
// R134a reference), the caches and the guarded ranks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "../../support/tpf_fixture.h"
#include "tpf/eos/ecs/tpf_ecs.h"
#include "tpf/eos/ecs/tpf_ecs_internal.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::ecs::Reference;

// R134a reference of R236ea: Tr0 and rhor0 of slot 10, M of slot 13.
const Reference kR236ea{374.18, 4.978830171 * 152.03928};

struct Derivative {
  const char *name;
  int value;      // output differenced
  int output;     // output holding its derivative
  bool inT;       // difference in T, else in rho
};

// Central difference of output `value` in T or rho against output `output`.
template <std::size_t N, class Change>
void ExpectDerivatives(Change &&change, int rank, const Reference &ref,
                       std::initializer_list<Derivative> rows) {
  const double states[][2] = {{1300.0, 300.0}, {80.0, 410.0}, {600.0, 250.0}, {5.0, 520.0}};
  for (const auto &state : states) {
    const double rho = state[0], T = state[1];
    double at[N];
    change(rho, T, rank, ref, at);
    for (const Derivative &row : rows) {
      const double h = 1e-5 * (row.inT ? T : rho);
      double up[N], down[N];
      change(row.inT ? rho : rho + h, row.inT ? T + h : T, rank, ref, up);
      change(row.inT ? rho : rho - h, row.inT ? T - h : T, rank, ref, down);
      const double difference = (up[row.value] - down[row.value]) / (2.0 * h);
      const double scale = std::fmax(std::fabs(at[row.output]), 1e-12);
      EXPECT_NEAR(at[row.output], difference, 1e-6 * scale)
          << row.name << " rank " << rank << " at rho " << rho << ", T " << T;
    }
  }
}

TEST(EcsBaseChangeMath, GeneralDerivativesMatchDifferences) {
  ExpectDerivatives<16>(tpf::ecs::GeneralBaseChange, 4, kR236ea,
                        {{"dtau/dT", 1, 2, true},
                         {"ddelta/dT", 0, 3, true},
                         {"dtau/drho", 1, 4, false},
                         {"ddelta/drho", 0, 5, false},
                         {"d2tau/dT2", 2, 6, true},
                         {"d2delta/dT2", 3, 7, true},
                         {"d2tau/dTdrho", 2, 8, false},
                         {"d2delta/dTdrho", 3, 9, false},
                         {"d3tau/dT3", 6, 10, true},
                         {"d3delta/dT3", 7, 11, true},
                         {"d3tau/dT2drho", 6, 12, false},
                         {"d3delta/dT2drho", 7, 13, false}});
}

// R236ea at 1300 kg/m3 and 300 K (the worked state of the base change).
TEST(EcsBaseChangeMath, GeneralWorkedState) {
  double out[16];
  tpf::ecs::GeneralBaseChange(1300.0, 300.0, 4, kR236ea, out);
  EXPECT_NEAR(out[1], 1.37373321446, 1e-11 * 1.37373321446);
  EXPECT_NEAR(out[0], 2.38040430590, 1e-11 * 2.38040430590);
}

TEST(EcsBaseChangeMath, EcsDerivativesMatchDifferences) {
  // Rows 2 and 6 (the only ECS rows), on a reference of their own size.
  const Reference reference{367.85, 4.17 * 114.04159};
  for (int rank : {2, 6}) {
    ExpectDerivatives<12>(tpf::ecs::EcsBaseChange, rank, reference,
                          {{"dtau/dT", 1, 2, true},
                           {"ddelta/dT", 0, 3, true},
                           {"ddelta/drho", 0, 4, false},
                           {"d2tau/dT2", 2, 5, true},
                           {"d2delta/dT2", 3, 6, true},
                           {"d2delta/dTdrho", 3, 7, false},
                           {"d3tau/dT3", 5, 8, true},
                           {"d3delta/dT3", 6, 9, true},
                           {"d3delta/dT2drho", 6, 10, false}});
    // tau does not depend on the density, and the repeated output equals its predecessor.
    double a[12], b[12];
    tpf::ecs::EcsBaseChange(100.0, 300.0, rank, reference, a);
    tpf::ecs::EcsBaseChange(900.0, 300.0, rank, reference, b);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[11], a[10]);
  }
}

// ---- The operations on the property table, with their caches. ----

constexpr int kR236eaSlot = 13;  // rank 4, reference slot 10 (R134a)
constexpr int kR1234yfSlot = 11; // rank 2

struct General {
  double out[18];
  void At(double rho, double T, int rank = 4, int slot = kR236eaSlot) {
    double *o = out;
    base_change_general_(&rho, &T, o, o + 1, o + 2, o + 3, o + 4, o + 5, o + 6, o + 7, o + 8,
                         o + 9, o + 10, o + 11, o + 12, o + 13, o + 14, o + 15, &rank, &slot);
  }
};

struct Ecs {
  double out[12];
  void At(double rho, double T, int rank = 2, int slot = kR1234yfSlot) {
    double *o = out;
    base_change_ecs_(&rho, &T, o, o + 1, o + 2, o + 3, o + 4, o + 5, o + 6, o + 7, o + 8, o + 9,
                     o + 10, o + 11, &rank, &slot);
  }
};

struct BaseChangeTest : ::testing::Test {
  qortest::TpfRun tpf;
  TPF_ecs *record = nullptr;
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    record = static_cast<TPF_ecs *>(tpf.SlotOf("TPF_ecs"));
    ASSERT_NE(record, nullptr);
  }
};

// R236ea at 1300 kg/m3 and 300 K through slot 13: the reference's reducing
// point comes from slot 10, the molar mass from slot 13.
TEST_F(BaseChangeTest, GeneralWorkedStateAndItsCache) {
  General g;
  g.At(1300.0, 300.0);
  const double tau = 1.37373321446, delta = 2.38040430590;
  EXPECT_NEAR(g.out[1], tau, 1e-11 * tau);
  EXPECT_NEAR(g.out[0], delta, 1e-11 * delta);
  const double *h = tpf::ecs::H[4];
  const double *k = tpf::ecs::K[4];
  EXPECT_NEAR(g.out[4], 374.18 * h[5] / (h[1] * 300.0), 1e-14);             // dtau/drho
  EXPECT_NEAR(g.out[3], 1300.0 * (k[1] / 300.0 + k[2]) / (4.978830171 * 152.03928),
              1e-15);                                                       // ddelta/dT
  EXPECT_EQ(g.out[14], g.out[12]);
  EXPECT_EQ(g.out[15], g.out[13]);
  // A NaN density never matches the keys: NaN out, and the state after it is
  // computed again.
  const double first[2] = {g.out[0], g.out[1]};
  g.At(std::nan(""), 300.0);
  EXPECT_TRUE(std::isnan(g.out[0]));
  EXPECT_TRUE(std::isnan(g.out[1]));
  g.At(1300.0, 300.0);
  EXPECT_EQ(g.out[0], first[0]);
  EXPECT_EQ(g.out[1], first[1]);
}

// Repeated state: the second call copies the stored results (a mark left in
// the record comes back); a change of the rank alone computes again.
TEST_F(BaseChangeTest, SameStateIsCopiedNewRankRecomputes) {
  General g;
  g.At(700.0, 320.0);
  record->general[0] = 42.0;
  g.At(700.0, 320.0);
  EXPECT_EQ(g.out[0], 42.0);
  g.At(700.0, 320.0, 6);
  EXPECT_NE(g.out[0], 42.0);
  EXPECT_EQ(record->rank_key[TPF_ECS_GENERAL], 6);
}

// The ECS and the general base change of two fluids at different states,
// called in turn, each return the values of their own inputs.
TEST_F(BaseChangeTest, AlternatingOperationsKeepTheirOwnValues) {
  Ecs e;
  General g;
  e.At(1100.0, 300.0);
  g.At(90.0, 450.0);
  const Ecs ecsFirst = e;
  const General generalFirst = g;
  for (int i = 0; i < 2; ++i) {
    g.At(90.0, 450.0);
    e.At(1100.0, 300.0);
    for (int j = 0; j < 12; ++j) EXPECT_EQ(e.out[j], ecsFirst.out[j]) << j;
    for (int j = 0; j < 16; ++j) EXPECT_EQ(g.out[j], generalFirst.out[j]) << j;
  }
  EXPECT_EQ(e.out[11], e.out[10]);
}

// The plain reduction by the slot's own reducing point (water: delta = tau = 1
// at its critical point); a new rank at the same state recomputes both parts.
TEST_F(BaseChangeTest, PlainReduction) {
  double out[6];
  auto reduce = [&](double rho, double T, int rank, int slot) {
    base_change_cs_(&rho, &T, out, out + 1, out + 2, out + 3, out + 4, out + 5, &rank, &slot);
  };
  reduce(322.0, 647.096, 0, qortest::kWaterSlot);
  EXPECT_NEAR(out[0], 1.0, 1e-11);
  EXPECT_EQ(out[1], 1.0);
  EXPECT_NEAR(out[2], -1.0 / 647.096, 1e-17);
  EXPECT_NEAR(out[4], 2.0 / (647.096 * 647.096), 1e-19);
  // Same state and slot under another rank: both parts are recomputed, so
  // marks left in the stored tau and delta are replaced.
  record->plain[0] = 5.0;
  record->plain[1] = 5.0;
  reduce(322.0, 647.096, 3, qortest::kWaterSlot);
  EXPECT_EQ(out[1], 1.0);
  EXPECT_NEAR(out[0], 1.0, 1e-11);
}

// Shape factors: f's slopes are exact derivatives of f; h's temperature
// derivatives leave out its third term E h3 T / Tc, so the difference of h
// exceeds dh/dT by exactly E h3 / Tc.
TEST_F(BaseChangeTest, ShapeFactors) {
  const int rank = 4, slot = kR236eaSlot;
  auto f = [&](double rho, double T, double *out) {
    FJ_(&rho, &T, out, out + 1, out + 2, out + 3, out + 4, out + 5, &rank, &slot);
  };
  auto h = [&](double rho, double T, double *out) {
    HJ_(&rho, &T, out, out + 1, out + 2, out + 3, out + 4, out + 5, &rank, &slot);
  };
  const TpfPropertyTable &table = tpf.Table();
  const double rho = 800.0, T = 330.0, dT = 1e-3, M = tpf::MolarMassEos(table, slot);
  double at[6], up[6], down[6];
  f(rho, T, at);
  f(rho, T + dT, up);
  f(rho, T - dT, down);
  EXPECT_NEAR(at[1], (up[0] - down[0]) / (2 * dT), 1e-9);
  EXPECT_NEAR(at[2], (up[1] - down[1]) / (2 * dT), 1e-11);
  f(rho + 1.0, T, up);
  f(rho - 1.0, T, down);
  EXPECT_NEAR(at[3], (up[0] - down[0]) / (2.0 / M), 1e-9);  // in n = rho / M
  EXPECT_EQ(at[4], 0.0);
  EXPECT_EQ(at[5], 0.0);

  h(rho, T, at);
  h(rho, T + dT, up);
  h(rho, T - dT, down);
  const tpf::StatePoint critical = tpf::CriticalPoint(table, slot);
  const double E = tpf::CriticalPoint(table, 10).rho / critical.rho;  // reference R134a
  const double leftOut = E * tpf::ecs::hecs[rank][2] / critical.T;
  EXPECT_NEAR((up[0] - down[0]) / (2 * dT) - at[1], leftOut, 1e-9);
  EXPECT_NEAR(at[2], (up[1] - down[1]) / (2 * dT), 1e-11);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(at[i], 0.0);
}

// A kept result answers only for the property rows it read: the table is the
// library's memory and a caller may rewrite a row within a run, and two slots
// may share a rank. After each change below the same state and rank give
// what the base change gives for the rows as they now are. Rows: the
// reference slot's reducing temperature (Tr0 of the general base change,
// R134a's 374.18 K raised by 10 %); the slot's molar mass (in P = rhor0 M,
// doubled); the slot's own reducing point read through rank 0 from water's
// slot and then from R134a's (delta = rho / (rhor M): 322 kg/m3 and 647.096 K
// are water's reducing point, not R134a's).
TEST_F(BaseChangeTest, KeptResultsAnswerOnlyForTheRowsTheyRead) {
  double &Tr0 = qortest::TpfRun::Column(tpf::col::kReducingTemperature, 10);
  double &M = qortest::TpfRun::Column(tpf::col::kMolarMassEos, kR236eaSlot);
  const double rhor0 = qortest::TpfRun::Column(tpf::col::kReducingDensity, 10);
  General g;
  g.At(1300.0, 300.0);
  EXPECT_NEAR(g.out[1], 1.37373321446, 1e-11 * 1.37373321446);
  for (const auto &[what, cell, factor] :
       {std::tuple{"reference Tr0 x 1.1", &Tr0, 1.1}, std::tuple{"molar mass x 2", &M, 2.0}}) {
    SCOPED_TRACE(what);
    *cell *= factor;
    g.At(1300.0, 300.0);
    double expected[16];
    tpf::ecs::GeneralBaseChange(1300.0, 300.0, 4, Reference{Tr0, rhor0 * M}, expected);
    for (int j = 0; j < 16; ++j) EXPECT_EQ(g.out[j], expected[j]) << j;
  }

  double out[6];
  auto reduce = [&](double rho, double T, int rank, int slot) {
    base_change_cs_(&rho, &T, out, out + 1, out + 2, out + 3, out + 4, out + 5, &rank, &slot);
  };
  reduce(322.0, 647.096, 0, qortest::kWaterSlot);
  EXPECT_EQ(out[1], 1.0);
  reduce(322.0, 647.096, 0, 10);
  const double M10 = qortest::TpfRun::Column(tpf::col::kMolarMassEos, 10);
  EXPECT_EQ(out[0], 322.0 / (rhor0 * M10));  // delta
  EXPECT_EQ(out[1], Tr0 / 647.096);          // tau
}

TEST_F(BaseChangeTest, RankWithoutRowEndsTheRun) {
  for (int rank : {29, -1}) {
    tpf.messages.clear();
    const int status = qortest::TpfRun::Guard([rank] { General().At(700.0, 320.0, rank); });
    EXPECT_EQ(status, 1) << rank;
    EXPECT_NE(tpf.messages.err().find("rank " + std::to_string(rank)), std::string::npos)
        << tpf.messages.err();
  }
}

}  // namespace
