// Initial derivatives by one damped implicit Euler step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/dassl_circuits.h"
#include "../support/linearisation_circuits.h"
#include "runtime/qorutils.h"
#include "solvers/accurate_jacobian.h"
#include "linalg/linpack.h"

namespace {

struct MatrixOwner {
  SparseMatrix *m;
  ~MatrixOwner() { FreeSparseMatrix(m); }
};

struct EulerRun {
  std::vector<double> ytest, yptest;
  double h;
  int idid;
  std::vector<int> iwork;
};

EulerRun RunDdaini(GlobalSystem *system, int kind, std::vector<double> y, std::vector<double> yp,
                   double h) {
  const int count = static_cast<int>(y.size());
  MatrixOwner m{GetSparseMatrixPtr(count, count, kind)};
  EulerRun run{std::vector<double>(y.size()), std::vector<double>(y.size()), h, 0,
               std::vector<int>(40, 0)};
  run.iwork[3] = 2;
  std::vector<double> wt(y.size(), 1.0), delta(y.size()), rwork(40, 0.0);
  std::vector<double> rtol(y.size(), 1e-8), atol(y.size(), 1e-8);
  double t = 0.0, hmin = 1e-12, u = d1mach();
  int n = count, nonneg = 0, ntemp = count + 1;
  ddaini(system, m.m, &t, y.data(), yp.data(), run.ytest.data(), run.yptest.data(), &n, &run.h,
         wt.data(), &run.idid, delta.data(), rwork.data(), run.iwork.data(), &hmin, &u, &nonneg,
         &ntemp, rtol.data(), atol.data());
  return run;
}

// Implicit Euler on y' = -y: y(h) = y/(1 + h), so y'(h) = -y/(1 + h).
TEST(InitialDerivatives, DecayGivesImplicitEulerDerivative) {
  for (int kind : {0, 1}) {
    qortest::TestModel model(qortest::ModelSizes{2, 1, 2, &qortest::DecayCircuit::Residual});
    const std::vector<double> y{2.0, -3.0}, yp{0.0, 1.0};
    const double h = 0.1;
    const EulerRun run = RunDdaini(model.system(), kind, y, yp, h);
    EXPECT_EQ(run.idid, 1);
    EXPECT_EQ(run.h, h);
    for (int i = 0; i < 2; ++i) {
      const double expected = -y[i] / (1.0 + h);
      EXPECT_NEAR(run.yptest[i], expected, 1e-10 * std::fabs(expected)) << "kind " << kind;
      EXPECT_NEAR(run.ytest[i], y[i] / (1.0 + h), 1e-10 * std::fabs(y[i])) << "kind " << kind;
    }
    EXPECT_GE(run.iwork[12], 1) << "the integrator's Jacobian count";
  }
}

// A matrix that is always singular: three failed factorisations, h halved
// after each (h/8 back), and the found values returned untouched.
TEST(InitialDerivatives, SingularMatrixFailsAfterThreeHalvings) {
  qortest::TestModel model(qortest::ModelSizes{2, 1, 2, &qortest::SingularCircuit::Residual});
  const std::vector<double> y{1.0, 2.0}, yp{0.25, -0.5};
  const EulerRun run = RunDdaini(model.system(), 0, y, yp, 0.4);
  EXPECT_EQ(run.idid, -12);
  EXPECT_EQ(run.h, 0.05);
  EXPECT_EQ(run.ytest, y);
  EXPECT_EQ(run.yptest, yp);
  EXPECT_EQ(run.iwork[12], 3);
}

// Accurate matrix of a nonlinear residual F = f(y) - y' (3 unknowns, dense)
// against the analytic df/dy - cj I, checked by solving with its factors.
TEST(AccurateMatrix, PolynomialCircuitMatchesAnalyticJacobian) {
  qortest::TestModel model(qortest::PolynomialCircuit::Sizes());
  MatrixOwner m{GetSparseMatrixPtr(3, 3, 0)};
  std::vector<double> y{1.1, 0.9, 1.3}, yp{0.2, -0.1, 0.4};
  const double cj = 7.0;
  int ier = -1;
  ComputeAccurateJac(model.system(), m.m, 0.0, 3, cj, y.data(), yp.data(), &ier, nullptr);
  ASSERT_EQ(ier, 0);
  // F = f(y) - y': G = df/dy - cj I, analytic.
  const double G[3][3] = {
      {2 * y[0] * y[1] - cj, y[0] * y[0], 0.0},
      {0.0, 3 * y[1] * y[1] - cj, -1.0},
      {std::pow(y[2], 4), 0.0, 4 * y[0] * std::pow(y[2], 3) - cj}};
  const double x[3] = {0.5, -1.0, 2.0};
  std::vector<double> b(3, 0.0);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) b[r] += G[r][c] * x[c];
  }
  int n = 3;
  dgesl(m.m->values, &n, m.m->pivots, b.data());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], x[i], 1e-7 * std::fabs(x[i]));
}

}  // namespace
