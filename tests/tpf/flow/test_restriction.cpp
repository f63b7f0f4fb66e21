// The variable restriction: the fully open flow of each direction, the
// laminar-turbulent transition of its flow coefficient, the gain and the
// closed opening.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../support/flow_fixture.h"

namespace {

constexpr double kD = 0.01;
const double kA = std::numbers::pi * 0.005 * 0.005;

struct Out {
  double m = 0, H = 0, Re = 0, zeta_eq = 0;
};

class Restriction : public qortest::WaterFlow {
 protected:
  void SetUp() override {
    WaterFlow::SetUp();
    c1 = NewComponent();
    c2 = NewComponent();
    rho1 = LiquidDensity(2e5, 300.0);
    rho2 = LiquidDensity(1e5, 300.0);
    Evaluation(First);
  }

  Out Call(double p1, double p2, double A = kA, double D = kD, double gain = 1.0,
           double lambda_c = 1000.0) {
    return CallOn(c1, c2, p1, p2, rho1, rho2, A, D, gain, lambda_c);
  }
  Out CallOn(int a, int b, double p1, double p2, double r1, double r2, double A, double D,
             double gain, double lambda_c) {
    Out o;
    const double z12 = 2.0, z21 = 4.0;
    tpf_singular_(&p1, &p2, &r1, &r2, &a, &b, &z12, &z21, &lambda_c, &A, &D, &gain, &o.m, &o.H,
                  &o.Re, &o.zeta_eq, &path);
    return o;
  }

  int c1 = -1, c2 = -1, path = -1;
  double rho1 = 0, rho2 = 0;
};

TEST_F(Restriction, FullyOpenFlowOfEachDirection) {
  const double dP = 1e5;
  const Out forward = Call(2e5, 1e5);
  // zeta 2: m = A sqrt(2 rho dP) / sqrt(2), the upstream density rho1.
  const double expected = kA * std::sqrt(2.0 * rho1 * dP) / std::sqrt(2.0);
  EXPECT_NEAR(forward.m, expected, 1e-9 * expected);
  EXPECT_NEAR(forward.zeta_eq, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(forward.H, forward.m * Record(c1).h);
  EXPECT_NEAR(forward.Re, kD * forward.m / kA / Record(c1).mu, 1e-9 * forward.Re);
  const TpfFlowPath &p = PathAt(path);
  EXPECT_DOUBLE_EQ(p.cq_12, 1.0 / std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(p.lcrit_21, 1000.0 * 2.0);
  EXPECT_DOUBLE_EQ(p.tk_12, 1.0 / p.lcrit_12);

  Evaluation(Free);
  const Out back = Call(1e5, 2e5);
  // zeta 4 the other way: m = -A sqrt(2 rho dP) / 2, the upstream density rho2.
  const double expected_back = kA * std::sqrt(2.0 * rho2 * dP) / 2.0;
  EXPECT_NEAR(back.m, -expected_back, 1e-9 * expected_back);
  EXPECT_NEAR(back.zeta_eq, 4.0, 1e-12);
  EXPECT_LT(back.H, 0.0);
}

TEST_F(Restriction, SmallFlowNumbersFollowTheTanhTransition) {
  // At a pressure difference of 0.1 Pa the flow number is a fraction of its
  // critical value: Cq = cq tanh(2 lambda cq / lambda_c).
  const double p1 = 1e5 + 0.1, dP = p1 - 1e5;
  const Out o = Call(p1, 1e5);
  const TpfComponent &up = Record(c1);
  const double nu = up.mu * up.v;
  const double velocity = std::sqrt(2.0 * dP * up.v);
  const double cq = 1.0 / std::sqrt(2.0);
  const double Cq = cq * std::tanh(2.0 * (kD / nu) * velocity * cq / 1000.0);
  ASSERT_LT(Cq, 0.5 * cq);
  EXPECT_NEAR(o.m, kA * Cq * velocity * rho1, 1e-12 * o.m);
  EXPECT_NEAR(o.zeta_eq, 1.0 / (Cq * Cq), 1e-12 * o.zeta_eq);
}

TEST_F(Restriction, GainDividesThePressureDifference) {
  const int c3 = NewComponent(), c4 = NewComponent();
  const Out halved = Call(1.5e5, 1e5);
  const int first_path = path;
  path = -1;
  const Out gain2 = CallOn(c3, c4, 2e5, 1e5, rho1, rho2, kA, kD, 2.0, 1000.0);
  EXPECT_NE(path, first_path);
  EXPECT_NEAR(gain2.m, halved.m, 1e-12 * halved.m);
}

TEST_F(Restriction, AClosedOpeningPassesNothing) {
  const Out shut = Call(2e5, 1e5, 0.0, 0.0);
  EXPECT_EQ(shut.m, 0.0);
  EXPECT_EQ(shut.H, 0.0);
  EXPECT_EQ(shut.Re, 0.0);
  EXPECT_EQ(shut.zeta_eq, 1e6);
  // With no area but a diameter the flow coefficient is still the open one.
  const Out no_area = Call(2e5, 1e5, 0.0, kD);
  EXPECT_EQ(no_area.m, 0.0);
  EXPECT_NEAR(no_area.zeta_eq, 2.0, 1e-12);
  const Out equal = Call(1e5, 1e5);
  EXPECT_EQ(equal.m, 0.0);
  EXPECT_EQ(equal.zeta_eq, 1e6);
}

}  // namespace
