// The demonstration circuit's residual and Jacobian columns, called as the
// integrator calls them.
#include <cmath>

#include "demo_fixture.h"

namespace {

using qortest::DemoRun;

class DemoResidual : public DemoRun {
 protected:
  void SetUp() override {
    DemoRun::SetUp();
    ASSERT_EQ(Create(), 0);
    ASSERT_EQ(Init(), 0);
    system = GetGlobalSystem();
  }
  std::vector<double> Residual(std::vector<double> y, std::vector<double> yp, int flag = 1) {
    std::vector<double> delta(3, 0.0);
    system->slots.residual(system, 0.5, y.data(), yp.data(), delta.data(), &flag);
    return delta;
  }
  GlobalSystem *system = nullptr;
};

// Residual rows from the circuit's equations: c - y0', -k y1 - y1', z - 2 y0.
TEST_F(DemoResidual, ResidualRowsFollowTheEquations) {
  const std::vector<double> delta = Residual({3.0, 0.4, 7.0}, {1.0, 0.5, 0.0});
  EXPECT_DOUBLE_EQ(delta[0], qortest::kRate - 1.0);
  EXPECT_DOUBLE_EQ(delta[1], -qortest::kDecay * 0.4 - 0.5);
  EXPECT_DOUBLE_EQ(delta[2], 7.0 - 6.0);
  EXPECT_EQ(GetVar(QORDEMO_TIME), 0.5);
}

TEST_F(DemoResidual, DisabledStateHasAZeroRowButTheAlgebraicRowIsNotMasked) {
  const int off = 0;
  ASSERT_EQ(enableState_(&system->y[0], &off), 1);
  const std::vector<double> delta = Residual({3.0, 0.4, 7.0}, {1.0, 0.5, 0.0});
  EXPECT_EQ(delta[0], 0.0);
  EXPECT_NE(delta[1], 0.0);
  EXPECT_DOUBLE_EQ(delta[2], 1.0);
}

// Each column re-evaluates only the rows that depend on its unknown: the
// result equals a whole residual at the perturbed point on those rows and
// leaves the others as the caller filled them.
TEST_F(DemoResidual, JacobianColumnsMatchTheWholeResidualOnTheirRows) {
  const std::vector<double> y = {3.0, 0.4, 7.0}, yp = {1.0, 0.5, 0.0};
  const std::vector<std::vector<int>> dependentRows = {{0, 2}, {1}, {2}};
  for (int column = 0; column < 3; ++column) {
    std::vector<double> py = y, pyp = yp;
    py[column] += 1e-3;
    pyp[column] += 2e-3;
    const std::vector<double> whole = Residual(py, pyp);
    Residual(y, yp);  // the variables at the unperturbed point
    const std::vector<double> before(system->variables, system->variables + QORDEMO_VARIABLES);
    std::vector<double> delta = {-99.0, -99.0, -99.0};
    system->slots.jacobianColumn(system, 0.5, py.data(), pyp.data(), delta.data(), column);
    for (int row = 0; row < 3; ++row) {
      const bool dependent = std::count(dependentRows[column].begin(), dependentRows[column].end(), row) > 0;
      if (dependent)
        EXPECT_DOUBLE_EQ(delta[row], whole[row]) << "column " << column << " row " << row;
      else
        EXPECT_EQ(delta[row], -99.0) << "column " << column << " row " << row;
    }
    const std::vector<double> after(system->variables, system->variables + QORDEMO_VARIABLES);
    EXPECT_EQ(after, before) << "column " << column;
  }
  std::vector<double> delta = {-1.0, -1.0, -1.0};
  std::vector<double> py = y, pyp = yp;
  system->slots.jacobianColumn(system, 0.5, py.data(), pyp.data(), delta.data(), 3);
  EXPECT_EQ(delta, std::vector<double>({-1.0, -1.0, -1.0}));
}

// The limiter holds its branch outside a free evaluation and reports the
// crossing in a checking evaluation; Jres holds branches and leaves the
// record's flags as it found them.
TEST_F(DemoResidual, LimiterBranchIsHeldAndItsCrossingReported) {
  Residual({1.0, 1.5, 2.0}, {0, 0, 0}, QOR_DISCON_FREE);
  EXPECT_EQ(GetVar(QORDEMO_LIMITED), 1.5);  // inside [0.5, 2]
  Residual({1.0, 0.3, 2.0}, {0, 0, 0}, QOR_DISCON_LOCKED);
  EXPECT_EQ(GetVar(QORDEMO_LIMITED), 0.3);  // held branch: not clamped
  int flag = QOR_DISCON_CHECKING;
  std::vector<double> y = {1.0, 0.3, 2.0}, yp = {0, 0, 0}, delta(3);
  system->slots.residual(system, 0.5, y.data(), yp.data(), delta.data(), &flag);
  EXPECT_EQ(flag, QOR_DISCON_LOCATE);
  Residual({1.0, 0.3, 2.0}, {0, 0, 0}, QOR_DISCON_FREE);
  EXPECT_EQ(GetVar(QORDEMO_LIMITED), 0.5);  // a free evaluation clamps

  int *oldFlag = nullptr, *newFlag = nullptr;
  GetFlagAddresses(&oldFlag, &newFlag);
  *oldFlag = 0;
  *newFlag = 2;
  y = {1.0, 3.0, 2.0};
  system->slots.jacobianColumn(system, 0.5, y.data(), yp.data(), delta.data(), 1);
  EXPECT_EQ(*oldFlag, 0);
  EXPECT_EQ(*newFlag, 2);
}

TEST_F(DemoResidual, FreeEvaluationCountsAndClearsTheFirstCallFlag) {
  const int64_t before = GetNumFE(system);
  system->firstCall = 1;
  Residual({1.0, 1.0, 2.0}, {0, 0, 0}, QOR_DISCON_FREE);
  EXPECT_EQ(GetNumFE(system), before + 1);
  EXPECT_EQ(system->firstCall, 0);
}

}  // namespace
