// The upstream state of a flow path between two water volumes: direction from
// the driving difference (gravity included) or from a mass flow's sign, the
// upstream component's state in the flow record, and its viscosities.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/flow_fixture.h"
#include "tpf/tpf_core.h"

namespace {

// SetUp adds two water components and registers the one adiabatic path between them that every
// test uses.
class FlowProps : public qortest::WaterFlow {
 protected:
  void SetUp() override {
    WaterFlow::SetUp();
    c1 = NewComponent();
    c2 = NewComponent();
    int a = c1, b = c2;
    path = tpf_init_adiab_(&a, &b);
  }

  // Both forms run inside Guard and return 1 if the call ends the run; the arguments are copies
  // because the library takes pointers.
  int Props(double p1, double p2, double rho1, double rho2) {
    return qortest::TpfRun::Guard([&] { flow_props_(&p1, &p2, &rho1, &rho2, &c1, &c2, &path); });
  }
  int PropsByFlow(double p1, double p2, double rho1, double rho2, double m) {
    return qortest::TpfRun::Guard(
        [&] { flow_props_i_(&p1, &p2, &rho1, &rho2, &c1, &c2, &m, &path); });
  }

  // Tests change the registered path through this reference, for example zeta_12 or grav, before
  // calling.
  TpfFlowPath &Path() const { return PathAt(path); }

  int c1 = -1, c2 = -1, path = -1;
};

// At equal pressures and no gravity the path counts as reversed. The second component is upstream,
// and zeta takes zeta_21 (1.5) rather than zeta_12. For a liquid, mu_dukler equals mu and nu = mu
// / rho2.
TEST_F(FlowProps, EqualPressuresTakeTheSecondComponentsLiquidState) {
  const double rho1 = LiquidDensity(1e5, 300.0), rho2 = LiquidDensity(1e5, 320.0);
  Path().zeta_12 = 0.5;
  Path().zeta_21 = 1.5;
  ASSERT_EQ(Props(1e5, 1e5, rho1, rho2), 0);
  const TPF_flow &f = Flow();
  const TpfComponent &up = Record(c2);
  EXPECT_EQ(Path().reversed, 1);
  EXPECT_EQ(Path().zeta, 1.5);
  EXPECT_EQ(f.rho, rho2);
  EXPECT_EQ(f.sv, up.v);
  EXPECT_EQ(f.enth, up.h);
  EXPECT_EQ(f.T, up.T);
  EXPECT_NEAR(f.T, 320.0, 1e-6);
  EXPECT_EQ(f.is_tpf, 0);
  EXPECT_EQ(f.dir_change, 0);
  // Viscosity of liquid water at 320 K and 1 bar, 577 uPa s (steam tables).
  EXPECT_NEAR(f.mu, 577e-6, 0.01 * 577e-6);
  EXPECT_EQ(f.mu_dukler, f.mu);
  EXPECT_DOUBLE_EQ(f.nu, f.mu / rho2);
}

// The 100 Pa differences are small against the gravity term, so the sign of grav decides the
// direction. A NaN pressure fails the forward comparison and counts as reversed.
TEST_F(FlowProps, DirectionFollowsTheDrivingDifferenceWithGravity) {
  const double rho = LiquidDensity(1e5, 300.0);
  const struct {
    double p1, p2, grav;
    int reversed;
    const char *why;
  } rows[] = {
      {2e5, 1e5, 0.0, 0, "higher pressure at the first component"},
      {1e5, 2e5, 0.0, 1, "higher pressure at the second component"},
      {1e5 + 100.0, 1e5, -1.0, 1, "a rise of 2 rho Pa outweighs 100 Pa"},
      {1e5, 1e5 + 100.0, 1.0, 0, "a fall of 2 rho Pa outweighs 100 Pa"},
      {1e5, std::nan(""), 0.0, 1, "not-a-number counts as reversed"},
  };
  for (const auto &row : rows) {
    Path().grav = row.grav;
    ASSERT_EQ(Props(row.p1, row.p2, rho, rho), 0);
    EXPECT_EQ(Path().reversed, row.reversed) << row.why;
  }
}

// Here the sign of m decides whatever the pressures say: zero counts as reversed, as at equal
// pressures. Density and enthalpy come from the upstream component.
TEST_F(FlowProps, TheInertialFormFollowsTheSignOfTheMassFlow) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 320.0);
  const struct {
    double m;
    int reversed;
  } rows[] = {{0.0, 1}, {1e-3, 0}, {-1e-3, 1}};
  for (const auto &row : rows) {
    ASSERT_EQ(PropsByFlow(2e5, 1e5, rho1, rho2, row.m), 0);
    EXPECT_EQ(Path().reversed, row.reversed) << "m " << row.m;
    EXPECT_EQ(Flow().rho, row.reversed ? rho2 : rho1);
    EXPECT_EQ(Flow().enth, Record(row.reversed ? c2 : c1).h);
  }
}

// mu is preset to 123 to show that a two-phase upstream leaves it unwritten. nu is the
// quality-weighted mean of the phases' kinematic viscosities, and mu_dukler = nu * rho.
TEST_F(FlowProps, TwoPhaseUpstreamAveragesTheKinematicViscositiesAndLeavesMu) {
  const double rho = MixtureDensity(1e5, 0.5);
  Flow().mu = 123.0;
  ASSERT_EQ(Props(1e5, 1e5, rho, rho), 0);  // upstream c2
  const TPF_flow &f = Flow();
  const TpfComponent &up = Record(c2);
  ASSERT_EQ(up.phase, TPF_PHASE_TWO_PHASE);
  EXPECT_NEAR(f.x, 0.5, 1e-9);
  EXPECT_EQ(f.is_tpf, 1);
  EXPECT_EQ(f.mu, 123.0);
  EXPECT_EQ(f.rho_l, up.rho_l);
  EXPECT_EQ(f.rho_v, up.rho_v);
  // Saturated water at 1 bar: liquid 282 uPa s, vapour 12.3 uPa s.
  EXPECT_NEAR(f.mu_l, 282e-6, 0.02 * 282e-6);
  EXPECT_NEAR(f.mu_v, 12.3e-6, 0.02 * 12.3e-6);
  EXPECT_DOUBLE_EQ(f.nu_l, f.mu_l * up.v_l);
  EXPECT_DOUBLE_EQ(f.nu_v, f.mu_v * up.v_v);
  EXPECT_NEAR(f.nu, f.x * f.nu_v + (1 - f.x) * f.nu_l, 1e-15 * f.nu);
  EXPECT_DOUBLE_EQ(f.mu_dukler, f.nu * rho);
}

// flow_props2_ adds cp, conductivity and Prandtl numbers. It is called first with a liquid flowing
// forward from c1, then with a two-phase upstream c2, which fills the per-phase values.
TEST_F(FlowProps, TheHeatTransferFormAddsPrandtlNumbers) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 320.0);
  double p1 = 2e5, p2 = 1e5, r1 = rho1, r2 = rho2;
  ASSERT_EQ(qortest::TpfRun::Guard([&] { flow_props2_(&p1, &p2, &r1, &r2, &c1, &c2, &path); }), 0);
  const TPF_flow &f = Flow();
  EXPECT_EQ(Path().reversed, 0);
  // Liquid water at 300 K: k 0.610 W/(m K) (steam tables); cp as the
  // component's state solve left it.
  EXPECT_NEAR(f.lam, 0.610, 0.01 * 0.610);
  EXPECT_EQ(f.cp, Record(c1).cp);
  EXPECT_DOUBLE_EQ(f.Pr, f.mu * f.cp / f.lam);

  const double rho = MixtureDensity(1e5, 0.5);
  // p1, p2, r1 and r2 are reused because the call takes their addresses.
  p1 = p2 = 1e5;
  r1 = r2 = rho;
  ASSERT_EQ(qortest::TpfRun::Guard([&] { flow_props2_(&p1, &p2, &r1, &r2, &c1, &c2, &path); }), 0);
  const TpfComponent &up = Record(c2);
  EXPECT_EQ(f.cp_l, up.cp_l);
  EXPECT_EQ(f.cp_v, up.cp_v);
  // Saturated water at 1 bar: liquid 0.679 W/(m K), vapour 0.0251 W/(m K).
  EXPECT_NEAR(f.lam_l, 0.679, 0.02 * 0.679);
  EXPECT_NEAR(f.lam_v, 0.0251, 0.03 * 0.0251);
  EXPECT_DOUBLE_EQ(f.Pr_l, f.mu_l * f.cp_l / f.lam_l);
  EXPECT_DOUBLE_EQ(f.Pr_v, f.mu_v * f.cp_v / f.lam_v);
}

TEST_F(FlowProps, AnUnregisteredPathEndsTheRun) {
  // Only the path from SetUp, index 0, exists, so index 5 ends the run.
  path = 5;
  EXPECT_EQ(Props(1e5, 1e5, 990.0, 990.0), 1);
  EXPECT_NE(tpf.messages.err().find("flow_props_: flow path 5 is not registered"),
            std::string::npos);
}

}  // namespace
