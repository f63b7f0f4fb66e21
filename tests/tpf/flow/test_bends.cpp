// The bend coefficient from Idel'cik's tables and the bend as a friction pipe
// with that coefficient as its singular loss in both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../support/flow_fixture.h"

namespace {

// Wraps geta1b1_, which takes every argument by pointer and writes the two table factors into its
// last two; the factors are copied out only when the caller passes somewhere to put them, so
// callers that want just the coefficient K pass nothing.
double Coefficient(double angle, double R, double D, double *A1 = nullptr, double *B1 = nullptr) {
  double a = 0, b = 0;
  const double K = geta1b1_(&angle, &R, &D, &a, &b);
  if (A1 != nullptr) *A1 = a;
  if (B1 != nullptr) *B1 = b;
  return K;
}

using Bend = qortest::WaterFlow;

// Each row gives the factors A1 and B1 expected for one angle and R/D, covering points on the
// tables, interpolation between them, and both ends beyond the tables, where the values follow the
// linear or flat end segments.
TEST_F(Bend, CoefficientFollowsTheTablesAndTheirLinearEnds) {
  constexpr double kPi = std::numbers::pi;
  const struct {
    double angle, R_over_D, A1, B1;
    const char *why;
  } rows[] = {
      {kPi / 2, 1.0, 1.0, 0.21, "90 degrees at R/D 1: table points"},
      {kPi / 2, 60.0, 1.0, 0.03, "past the last R/D: the flat last segment"},
      {kPi / 2, 0.3, 1.0, 2.0, "below the first R/D: 1.18 + 0.2 x 4.1"},
      {kPi / 4, 2.0, 0.6, 0.15, "45 degrees at R/D 2: table points"},
      {kPi * 100.0 / 180.0, 3.0, 1.065, 0.13, "between table points in both"},
  };
  for (const auto &row : rows) {
    double A1 = 0, B1 = 0;
    // R is built as R/D times 0.02 and D is 0.02, so only the ratio changes between rows; for
    // example, 60 gives R = 1.2 m.
    const double K = Coefficient(row.angle, row.R_over_D * 0.02, 0.02, &A1, &B1);
    EXPECT_NEAR(A1, row.A1, 1e-12) << row.why;
    EXPECT_NEAR(B1, row.B1, 1e-12) << row.why;
    // K must be exactly the product of the two factors, not merely close to it.
    EXPECT_DOUBLE_EQ(K, A1 * B1) << row.why;
    const double R = row.R_over_D * 0.02, D = 0.02;
    // The tpf_ entry must return the same bits as geta1b1_ for the same inputs.
    EXPECT_DOUBLE_EQ(tpf_geta1b1_(&row.angle, &R, &D, &A1, &B1), K);
  }
}

// Guard returns 1 if the call ends the run, and the message then appears in the failure; 0 means
// the lookup worked after EndRun.
TEST_F(Bend, TheTablesAreBuiltAgainInTheNextRun) {
  EXPECT_NEAR(Coefficient(std::numbers::pi / 2, 0.02, 0.02), 0.21, 1e-12);
  ASSERT_EQ(tpf.EndRun(), 0);
  double K = 0;
  ASSERT_EQ(qortest::TpfRun::Guard([&] { K = Coefficient(std::numbers::pi / 2, 0.02, 0.02); }), 0)
      << tpf.messages.err();
  EXPECT_NEAR(K, 0.21, 1e-12);
}

// A 90-degree bend at R/D 1 between 2 bar and 1 bar gives K = 0.21 by the first test's table
// point; path is written back by the call.
TEST_F(Bend, FlowCarriesTheBendLossAndReportsNothing) {
  const int c1 = NewComponent(), c2 = NewComponent();
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 300.0);
  const double A = 1e-4, L = 0.05, D = 0.02, angle = std::numbers::pi / 2, R = 0.02, eps = 0.0,
               gain = 1.0;
  const int index = 1, accel = 1;
  int path = -1;
  double Re = 0, m = 0, H = 0;
  // The densities are copied on each call because tpf_elbow2_ receives pointers to them.
  auto call = [&](double p1, double p2) {
    double r1 = rho1, r2 = rho2;
    return qortest::TpfRun::Guard([&] {
      tpf_elbow2_(&p1, &p2, &r1, &r2, &c1, &c2, &index, &accel, &A, &L, &D, &angle, &R, &eps,
                  &gain, &Re, &m, &H, &path);
    });
  };
  Evaluation(First);
  ASSERT_EQ(call(2e5, 1e5), 0);
  const TpfFlowPath &p = PathAt(path);
  // The bend's coefficient is stored as the path's loss in both directions.
  EXPECT_NEAR(p.zeta, 0.21, 1e-12);
  EXPECT_NEAR(p.zeta_12, 0.21, 1e-12);
  EXPECT_NEAR(p.zeta_21, 0.21, 1e-12);

  // dP = f (L/D) G^2 v / 2 + 0.21 v G^2 / 2 at the mass flux found.
  const TpfComponent &up = Record(c1);
  // With G = m / A, Re = G D / mu upstream and a smooth pipe, the friction loss plus the bend loss
  // must add up to the whole 1e5 Pa difference, so the solve closes on the full drop with the bend
  // included.
  const double G = m / A;
  double Rey = G * D / up.mu, eps_rel = 0.0;
  const double f = ff_churchill_(&Rey, &eps_rel);
  const double losses = (f * L / D + 0.21) * G * G * up.v / 2.0;
  EXPECT_NEAR(losses, 1e5, 1e-7);
  // H is the enthalpy flow: the mass flow times the upstream specific enthalpy.
  EXPECT_DOUBLE_EQ(H, m * up.h);

  Evaluation(Checking);
  ASSERT_EQ(call(1.5e5, 1e5), 0);
  EXPECT_EQ(tpf.run.reported(), 2);
}

}  // namespace
