// The corresponding-states viscosity where the conformal state of its
// reference fluid reaches the pole of the reference correlation's
// free-volume term: R245fa (slot 16, rank 4) read through R134a's
// correlation, whose term f1 / (delta0 - delta) turned the saturated
// liquid's viscosity negative from the triple point (171.05 K) to about
// 182.6 K, with a pole there. Beyond the edge 1 % below the pole the
// reference is read at the edge, and the state is reported as one beyond the
// densest of validity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../support/tpf_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::TpfRun;

constexpr int kR245faSlot = 16;

class EcsViscosityRange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    int status = 0;
    fluid = TpfRun::Register(kR245faSlot + 1, 1, 0, &status);
    ASSERT_EQ(status, 0) << tpf.messages.err();
  }
  double LiquidDensity(double T) const {
    double rho_v = 0, rho_l = 0, p = 0;
    tpf_sat3_t_(&T, &rho_v, &rho_l, &p, &fluid);
    return rho_l;
  }
  // The saturated phases' viscosities through a component's cache, in a free
  // evaluation after the fluid's bookkeeping: the lines it printed.
  std::string NoticeAt(double T) {
    tpf.run.free();
    double mass = 0, volume = 0;
    const int flag = 0;
    EXPECT_EQ(TpfRun::Guard([&] { tpf_getmass_(&mass, &volume, &fluid, &flag); }), 0);
    const int component = tpf_cnum_(&fluid);
    double rho_v = 0, rho_l = 0, p = 0, mu_v = 0, mu_l = 0;
    tpf_sat3_t_(&T, &rho_v, &rho_l, &p, &fluid);
    tpf.messages.clear();
    tpf_mu_2p_(&rho_v, &rho_l, &T, &mu_v, &mu_l, &component);
    EXPECT_GT(mu_l, 0.0);
    return tpf.messages.err();
  }
  TpfRun tpf;
  int fluid = 0;
};

TEST_F(EcsViscosityRange, R245faLiquidAlongSaturationIsPositiveFiniteAndContinuous) {
  double last = 0.0;
  for (double T = 171.05; T <= 200.0; T += 0.05) {
    const double rho = LiquidDensity(T);
    const double mu = tpfmu1p_(&rho, &T, &fluid);
    ASSERT_TRUE(std::isfinite(mu)) << "T " << T;
    ASSERT_GT(mu, 0.0) << "T " << T;
    // Liquid viscosities of the order of mPa s; 0.05 K moves them by well
    // under 1 % on either side of the edge, near 190.7 K.
    EXPECT_LT(mu, 1e-2) << "T " << T;
    if (last > 0.0) {
      EXPECT_NEAR(mu / last, 1.0, 1e-2) << "T " << T;
    }
    last = mu;
  }
}

// Below the edge the component's first viscosity prints the density lines,
// the limit being the state's density scaled onto the edge; above it, none.
TEST_F(EcsViscosityRange, NoticeBelowThePolesEdgeOnly) {
  const double cold = 175.0;
  const std::string lines = NoticeAt(cold);
  char head[96];
  std::snprintf(head, sizeof head, "\nThe density (%6.2f kg/m**3) exceeds the validity domain",
                LiquidDensity(cold));
  EXPECT_EQ(lines.rfind(head, 0), 0u) << lines;
  EXPECT_NE(lines.find("\nMax = "), std::string::npos) << lines;
  EXPECT_EQ(NoticeAt(192.0), "");
}

// Values computed before the edge existed (same machine, same build), at
// states where the model held (R134a's vapour, each slot in a run of its own):
// R134a's own composite viscosity (slot 10), whose correlation carries the
// pole; R245fa's saturated liquid at 200 K; R236fa (slot 14), R1234yf (11),
// R32 (21), Halon 1301 (32) and R404A (29, a mixture) at liquid densities.
TEST(EcsViscosityValues, StatesWhereTheModelHoldsKeepTheirValues) {
  const struct {
    int slot;
    double T, rho, mu;
  } cases[] = {
      {10, 250.0, 1371.0, 0x1.81d8e97bb320ep-12},
      {10, 300.0, 20.0, 0x1.8c32244a980a2p-17},  // 11.8 uPa s, as published for the vapour
      {16, 200.0, 1579.5, 0x1.d241d11514df1p-9},
      {14, 250.0, 1500.0, 0x1.15e7b1cfecc1bp-11},
      {11, 250.0, 1250.0, 0x1.0521007841ddbp-12},
      {21, 250.0, 1100.0, 0x1.7712737767a7dp-13},
      {32, 200.0, 1900.0, 0x1.64094bab9ccabp-12},
      {29, 250.0, 1200.0, 0x1.c72c216f6b064p-13},
  };
  for (const auto &c : cases) {
    // Each slot in a run of its own, as the run's first (and only) fluid.
    TpfRun tpf;
    ASSERT_EQ(tpf.Start(), 0);
    int status = 0;
    const int fluid = TpfRun::Register(c.slot + 1, 1, 0, &status);
    ASSERT_EQ(status, 0) << tpf.messages.err();
    const double mu = tpfmu1p_(&c.rho, &c.T, &fluid);
    EXPECT_EQ(mu, c.mu) << "slot " << c.slot << " got " << std::hexfloat << mu;
  }
}

}  // namespace
