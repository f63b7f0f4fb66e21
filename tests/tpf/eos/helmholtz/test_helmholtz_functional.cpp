// The residual Helmholtz functional of the water equation (rank 0): published
// values, agreement of the plain and the precomputed-power path, derivatives
// against central differences, the stage caches and the guarded ranks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/qorutils.h"
#include "../../support/tpf_fixture.h"
#include "tpf/eos/helmholtz/helmholtz_functional.h"
#include "tpf/eos/helmholtz/helmholtz_functional_internal.h"
#include "tpf/tpf_eos.h"

namespace {

using Functional = double (*)(const double *, const double *, const int *);

// The ten results in the order of the record.
constexpr Functional kResults[TPF_H1_RESULTS] = {
    a0_h1_,        da0_drho0_h1_,   da0_dt0_h1_,      d2a0_drho02_h1_,    d2a0_dt02_h1_,
    d2a0_dt0drho0_h1_, d3a0_drho03_h1_, d3a0_dt03_h1_, d3a0_drho0dt02_h1_, d3a0_dt0drho02_h1_};

// A user rank made to read water's terms sums them on the plain path.
constexpr int kPlainWater = 20;

double Eval(Functional f, double delta, double tau, int rank) { return f(&delta, &tau, &rank); }

struct H1Test : ::testing::Test {
  qortest::TpfRun tpf;  // the functional's record alone, without the whole library
  TPF_h1 *record = nullptr;
  void SetUp() override { record = start_h1_(); }
  // The term source is process-wide: give rank 20 back its own (empty) terms.
  void TearDown() override { tpf::h1::SetTermSourceForTesting(kPlainWater, kPlainWater); }
  void UsePlainWater() { tpf::h1::SetTermSourceForTesting(kPlainWater, 0); }
};

// Published values of the water equation at the critical point and a liquid-
// like state (the reference values of the water functional's own definition).
TEST_F(H1Test, WaterValuesOnBothPaths) {
  UsePlainWater();
  struct Row {
    Functional f;
    double delta, tau, expected;
  };
  const Row rows[] = {
      {a0_h1_, 1.0, 1.0, -1.13059207308206},
      {da0_drho0_h1_, 1.0, 1.0, -0.770561653940331},
      {a0_h1_, 1.37, 0.83, -0.831188111054184},
  };
  for (int rank : {0, kPlainWater}) {
    for (const Row &row : rows) {
      const double value = Eval(row.f, row.delta, row.tau, rank);
      EXPECT_NEAR(value, row.expected, 1e-13 * std::fabs(row.expected))
          << "rank " << rank << " at (" << row.delta << ", " << row.tau << ")";
    }
  }
}

// Magnitude of the terms a result sums, sum_k |factor_k H_k|, from the stage
// arrays of a rank: the scale against which two roundings of a sum compare
// (several results cancel to 1/1000 of their terms somewhere in the range).
double TermScale(const TPF_h1 &record, int rank, int result, double tau) {
  double scale = 0.0;
  for (int k = 0; k < 16; ++k) {
    const double t = tpf::h1::t[0][k] / tau, tt = tpf::h1::t[0][k];
    const double t1 = record.T1[rank][k], t2 = record.T2[rank][k], t3 = record.T3[rank][k];
    const double factor[TPF_H1_RESULTS] = {
        1.0,
        t1,
        t,
        t2 + t1 * t1,
        tt * (tt - 1.0) / (tau * tau),
        t * t1,
        t3 + 3.0 * t2 * t1 + t1 * t1 * t1,
        tt * (tt - 1.0) * (tt - 2.0) / (tau * tau * tau),
        tt * (tt - 1.0) / (tau * tau) * t1,
        t * (t2 + t1 * t1)};
    scale += std::fabs(factor[result] * record.H[rank][k]);
  }
  return scale;
}

TEST_F(H1Test, BothPathsAgreeOverTheStateRange) {
  UsePlainWater();
  for (double delta = 0.05; delta <= 3.0 + 1e-12; delta += 0.2375) {
    for (double tau = 0.3; tau <= 3.0 + 1e-12; tau += 0.225) {
      for (int r = 0; r < TPF_H1_RESULTS; ++r) {
        const double fast = Eval(kResults[r], delta, tau, 0);
        const double plain = Eval(kResults[r], delta, tau, kPlainWater);
        Eval(d3a0_drho03_h1_, delta, tau, kPlainWater);  // all delta factors of the state
        const double scale = std::fmax(std::fabs(plain), TermScale(*record, kPlainWater, r, tau));
        EXPECT_LE(std::fabs(fast - plain), 1e-13 * scale)
            << "result " << r << " at (" << delta << ", " << tau << "): " << fast << " against "
            << plain;
      }
      // Term by term the two chains agree to rounding.
      for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(record->H[0][k], record->H[kPlainWater][k],
                    1e-13 * std::fabs(record->H[kPlainWater][k]))
            << "term " << k << " at (" << delta << ", " << tau << ")";
    }
  }
}

// Each derivative is the central difference of the function one order below.
TEST_F(H1Test, DerivativesMatchCentralDifferences) {
  struct Row {
    const char *name;
    Functional derivative, base;
    bool inDelta;  // difference taken in delta, else in tau
  };
  const Row rows[] = {
      {"d/ddelta", da0_drho0_h1_, a0_h1_, true},
      {"d/dtau", da0_dt0_h1_, a0_h1_, false},
      {"d2/ddelta2", d2a0_drho02_h1_, da0_drho0_h1_, true},
      {"d2/dtau2", d2a0_dt02_h1_, da0_dt0_h1_, false},
      {"d2/dtau ddelta", d2a0_dt0drho0_h1_, da0_drho0_h1_, false},
      {"d3/ddelta3", d3a0_drho03_h1_, d2a0_drho02_h1_, true},
      {"d3/dtau3", d3a0_dt03_h1_, d2a0_dt02_h1_, false},
      {"d3/ddelta dtau2", d3a0_drho0dt02_h1_, d2a0_dt02_h1_, true},
      {"d3/dtau ddelta2", d3a0_dt0drho02_h1_, d2a0_drho02_h1_, false},
  };
  const double states[][2] = {{0.1, 2.5}, {0.6, 1.4}, {1.0, 1.0}, {1.37, 0.83}, {2.8, 0.45}};
  for (int rank : {0, kPlainWater}) {
    UsePlainWater();
    for (const auto &state : states) {
      for (const Row &row : rows) {
        const double delta = state[0], tau = state[1];
        const double h = 1e-5 * (row.inDelta ? delta : tau);
        const double up = row.inDelta ? Eval(row.base, delta + h, tau, rank)
                                      : Eval(row.base, delta, tau + h, rank);
        const double down = row.inDelta ? Eval(row.base, delta - h, tau, rank)
                                        : Eval(row.base, delta, tau - h, rank);
        const double difference = (up - down) / (2.0 * h);
        const double exact = Eval(row.derivative, delta, tau, rank);
        EXPECT_NEAR(exact, difference, 1e-6 * std::fmax(std::fabs(exact), 1e-3))
            << row.name << " rank " << rank << " at (" << delta << ", " << tau << ")";
      }
    }
  }
}

// A term with c = 0 has no exponential factor; a term with c = 5 on the plain
// path is delta^5 by products: both reproduce the direct formula.
TEST_F(H1Test, TermValuesFollowTheirDefinition) {
  UsePlainWater();
  const double delta = 1.7, tau = 0.9;
  for (int rank : {0, kPlainWater}) {
    Hk_(delta, tau, rank);
    for (int k = 0; k < 16; ++k) {
      const double ck = tpf::h1::c[0][k];
      const double direct = tpf::h1::n[0][k] * std::pow(delta, tpf::h1::d[0][k]) *
                            std::pow(tau, tpf::h1::t[0][k]) *
                            (ck == 0.0 ? 1.0 : std::exp(-std::exp(ck * std::log(delta))));
      EXPECT_NEAR(record->H[rank][k], direct, 2e-15 * std::fabs(direct))
          << "rank " << rank << " term " << k;
    }
  }
}

TEST_F(H1Test, UserRankIsTheIdealGas) {
  for (int rank = 20; rank < 30; ++rank)
    for (Functional f : kResults) EXPECT_EQ(Eval(f, 1.2, 0.9, rank), 0.0) << rank;
  for (int rank : {30, 31})
    for (Functional f : kResults) EXPECT_EQ(Eval(f, 1.2, 0.9, rank), 0.0) << rank;
}

// A new temperature recomputes the tau powers and term values, not the delta
// powers nor T1-T3: marks left in the delta stages survive it.
TEST_F(H1Test, TemperatureAloneLeavesTheDeltaStages) {
  const double delta = 0.8;
  Eval(d3a0_drho03_h1_, delta, 1.1, 0);
  const double t1 = record->T1[0][3];
  const double powerOfDelta = record->delta_power[3];
  record->T1[0][3] = 1234.5;
  record->delta_power[3] = 2.0 * powerOfDelta;
  Eval(d3a0_drho03_h1_, delta, 1.2, 0);
  EXPECT_EQ(record->T1[0][3], 1234.5);
  EXPECT_EQ(record->delta_power[3], 2.0 * powerOfDelta);
  // A new density recomputes both.
  Eval(d3a0_drho03_h1_, delta * 1.01, 1.2, 0);
  EXPECT_NE(record->T1[0][3], 1234.5);
  EXPECT_NEAR(record->T1[0][3], t1 / 1.01, 1e-15 * std::fabs(t1));  // d/delta, c = 0
}

// The same state twice: the second answer comes from the result cache without
// touching the term values.
TEST_F(H1Test, RepeatedStateIsServedFromTheCache) {
  const double first = Eval(d2a0_dt02_h1_, 1.1, 0.95, 0);
  record->H[0][0] = 1e6;  // would change the sum if it were formed again
  EXPECT_EQ(Eval(d2a0_dt02_h1_, 1.1, 0.95, 0), first);
  // NaN never matches a key: it recomputes (and gives NaN).
  EXPECT_TRUE(std::isnan(Eval(d2a0_dt02_h1_, std::nan(""), 0.95, 0)));
}

// States asked for a moment before come back bit for bit, and a rank made to
// read other terms forgets what it gave for a state before the change.
TEST_F(H1Test, RecentStatesAnswerAsTheirTermsStand) {
  const double states[][2] = {{1.0, 1.0}, {1.2, 0.9}, {0.4, 1.6}};
  double water[3];
  for (int i = 0; i < 3; ++i) water[i] = Eval(d2a0_drho02_h1_, states[i][0], states[i][1], 0);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Eval(d2a0_drho02_h1_, states[i][0], states[i][1], 0), water[i]) << i;
      EXPECT_EQ(Eval(d2a0_drho02_h1_, states[i][0], states[i][1], kPlainWater), 0.0) << i;
    }
  UsePlainWater();
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(Eval(d2a0_drho02_h1_, states[i][0], states[i][1], kPlainWater), water[i],
                1e-13 * std::fabs(water[i]))
        << i;
}

TEST_F(H1Test, AlternatingRanksKeepTheirOwnValues) {
  const double water = Eval(d2a0_drho02_h1_, 1.0, 1.0, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Eval(d2a0_drho02_h1_, 1.2, 0.9, 20), 0.0);
    EXPECT_EQ(Eval(d2a0_drho02_h1_, 1.0, 1.0, 0), water);
  }
  EXPECT_NE(water, 0.0);
}

// Every built-in rank now carries its published terms, so none falls back to
// the missing-terms stop, and none sums to an ideal gas.
TEST_F(H1Test, EveryBuiltInRankHasTerms) {
  for (int rank = 0; rank < 20; ++rank) {
    tpf.messages.clear();
    double value = 0.0;
    const int status = qor::GuardStatus("a0_h1_", [&] {
      value = Eval(a0_h1_, 1.0, 1.0, rank);
      return 0;
    });
    EXPECT_EQ(status, 0) << "rank " << rank;
    EXPECT_EQ(tpf.messages.err(), "") << "rank " << rank;
    EXPECT_TRUE(std::isfinite(value) && value != 0.0) << "rank " << rank;
  }
}

TEST_F(H1Test, RankOutsideTheTablesEndsTheRun) {
  for (int rank : {-1, 32}) {
    tpf.messages.clear();
    const int status = qor::GuardStatus("da0_dt0_h1_", [rank] {
      (void)Eval(da0_dt0_h1_, 1.0, 1.0, rank);
      return 0;
    });
    EXPECT_EQ(status, 1) << rank;
    EXPECT_NE(tpf.messages.err().find("rank " + std::to_string(rank)), std::string::npos)
        << tpf.messages.err();
  }
}

}  // namespace
