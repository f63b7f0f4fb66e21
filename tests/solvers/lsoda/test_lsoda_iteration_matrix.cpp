// The explicit-model integrator's iteration matrix P = I - h el0 J on a
// linear model with a known J: its entries, the solves with the dense and
// the column-compressed factors, its norm, the choice of whole or per-column
// evaluations, a disabled state, and the state left untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../../support/explicit_run.h"
#include "linalg/linpack.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"
#include "solvers/sparse/sparse_lu.h"

namespace {

using qortest::explicit_problems::Evaluations;
using qortest::explicit_problems::LinearFour;
using qortest::explicit_problems::Riccati;

struct MatrixDeleter {
  void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
};
using Matrix = std::unique_ptr<SparseMatrix, MatrixDeleter>;

class LsodaIterationMatrix : public qortest::ExplicitRunTest {
 protected:
  void SetUp() override {
    ExplicitRunTest::SetUp();
    qor::lsoda::ResetLsoda();
  }
  // One call at the run's states with el0 = 1, step h and equal weights.
  int Call(SparseMatrix *m, double *pdnorm, double h = 0.01, double weight = 1e3) {
    const int n = system->numExplicit;
    std::vector<double> savf(static_cast<size_t>(n));
    int flag = 0;
    system->slots.explicitDerivatives(system, savf.data(), y(), 0.0, &flag);
    ewt_.assign(static_cast<size_t>(n), weight);
    int neq = n, ierpj = -1;
    double tn = 0.0, uround = 2.220446049250313e-16, srur = std::sqrt(uround), el0 = 1.0;
    jaclu(system, m, &neq, y(), savf.data(), ewt_.data(), &tn, &uround, &srur, &el0, &h, pdnorm,
          &ierpj);
    return ierpj;
  }
  std::vector<double> ewt_;
};

TEST_F(LsodaIterationMatrix, DenseAndCompressedFactorsSolveTheSameSystem) {
  Start(LinearFour::Descriptor(), qortest::ExplicitRunOptions{});
  const std::vector<double> before(y(), y() + 4);
  std::vector<double> x[2];
  for (int kind : {0, 1}) {
    Matrix m(GetSparseMatrixPtr(4, 4, kind));
    LinearFour::ColumnCalls() = 0;
    Evaluations() = 0;
    const int64_t jacobians = GetNumJacs(system);
    double pdnorm = 0.0;
    EXPECT_EQ(Call(m.get(), &pdnorm), 0);
    EXPECT_EQ(LinearFour::ColumnCalls(), 4) << "per-column evaluation from 4 equations on";
    EXPECT_EQ(Evaluations(), 1) << "only the caller's savf";
    EXPECT_EQ(GetNumJacs(system), jacobians + 1);
    EXPECT_EQ(isJacobianEvaluation_(), 0);
    EXPECT_EQ(std::vector<double>(y(), y() + 4), before) << "y bit for bit";
    // The norm of J with equal weights is its largest absolute row sum: 7.
    EXPECT_NEAR(pdnorm, 7.0, 7e-6);
    std::vector<double> b{1.0, -1.0, 2.0, 0.5};
    if (kind == 1) {
      SparseSolve(m.get(), b.data());
    } else {
      int n = 4;
      dgesl(m->values, &n, m->pivots, b.data());
    }
    x[kind] = b;
    // P x = b with P = I - 0.01 A.
    const double rhs[] = {1.0, -1.0, 2.0, 0.5};
    for (int i = 0; i < 4; ++i) {
      double px = b[static_cast<size_t>(i)];
      for (int k = 0; k < 4; ++k) px -= 0.01 * LinearFour::kA[i][k] * b[static_cast<size_t>(k)];
      EXPECT_NEAR(px, rhs[i], 1e-6 * std::fabs(rhs[i])) << "row " << i;
    }
  }
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(x[0][i], x[1][i], 1e-12);
}

TEST_F(LsodaIterationMatrix, DisabledStateGivesAUnitColumn) {
  Start(LinearFour::Descriptor(), qortest::ExplicitRunOptions{});
  int off = 0, on = 1;
  enableState_(&y()[2], &off);
  Matrix m(GetSparseMatrixPtr(4, 4, 1));
  double pdnorm = 0.0;
  LinearFour::ColumnCalls() = 0;
  EXPECT_EQ(Call(m.get(), &pdnorm), 0);
  EXPECT_EQ(LinearFour::ColumnCalls(), 3);
  enableState_(&y()[2], &on);
  // Before the factorisation the column was the unit column; solve e2.
  std::vector<double> b{0.0, 0.0, 1.0, 0.0};
  SparseSolve(m.get(), b.data());
  EXPECT_NEAR(b[2], 1.0, 1e-12);
}

TEST_F(LsodaIterationMatrix, SmallSystemsEvaluateWhole) {
  Start(Riccati::Descriptor(), qortest::ExplicitRunOptions{});
  Matrix m(GetSparseMatrixPtr(1, 1, 0));
  double pdnorm = 0.0;
  Evaluations() = 0;
  EXPECT_EQ(Call(m.get(), &pdnorm), 0);
  EXPECT_EQ(Evaluations(), 2) << "savf and one whole evaluation per column";
  EXPECT_EQ(qor::lsoda::Lsoda().UseLongFEs, 1);
}

TEST_F(LsodaIterationMatrix, ThreeEquationsEvaluateWholeDespiteAColumnRoutine) {
  using qortest::explicit_problems::LinearThree;
  Start(LinearThree::Descriptor(), qortest::ExplicitRunOptions{});
  y()[1] = 0.0;  // a zero state takes the increment r0 / ewt
  struct Seen {
    std::vector<double> y;
    int jacobianPhase;
  };
  std::vector<Seen> seen;
  qortest::explicit_problems::EvaluationHook() = [&](GlobalSystem *, double, const double *v) {
    seen.push_back({std::vector<double>(v, v + 3), isJacobianEvaluation_()});
  };
  Matrix m(GetSparseMatrixPtr(3, 3, 0));
  double pdnorm = 0.0;
  LinearThree::ColumnCalls() = 0;
  EXPECT_EQ(Call(m.get(), &pdnorm), 0);
  ASSERT_EQ(seen.size(), 1u + 3u) << "savf and one whole evaluation per column";
  EXPECT_EQ(LinearThree::ColumnCalls(), 0);
  EXPECT_EQ(seen[0].jacobianPhase, 0) << "the caller's savf";
  // savf = A (1, 0, 1) = (-1, 1, -3), so fac = 3 ewt and
  // r0 = 1000 |h| u n fac = 1000 * 0.01 * u * 3 * 3000; the increment is
  // sqrt(u) |y_j|, or r0 / ewt_j when that is larger (y_j = 0).
  const double u = 2.220446049250313e-16;
  const double r0 = 1000.0 * 0.01 * u * 3 * 3000.0;
  const double increments[] = {std::sqrt(u), r0 / 1e3, std::sqrt(u)};
  const double y0[] = {1.0, 0.0, 1.0};
  for (int j = 0; j < 3; ++j) {
    const Seen &s = seen[static_cast<size_t>(j) + 1];
    EXPECT_EQ(s.jacobianPhase, 1) << "column " << j;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(s.y[static_cast<size_t>(i)], i == j ? y0[i] + increments[i] : y0[i])
          << "column " << j << " state " << i;
  }
  EXPECT_EQ(isJacobianEvaluation_(), 0);
  // The largest absolute row sum of A = ((-1, 1, 0), (0, -2, 1), (0, 0, -3)).
  EXPECT_NEAR(pdnorm, 3.0, 3e-6);
}

TEST_F(LsodaIterationMatrix, SingularMatrixReportsItsPivot) {
  // y' = 128 y at y = 0 with h = 1/128 and weight 128: the increment r0 /
  // ewt = 1/128 and every quotient are exact, so P = 1 - h J = 0 exactly.
  qortest::explicit_problems::Exponential::Lambda() = 128.0;
  Start(qortest::explicit_problems::Exponential::Descriptor(), qortest::ExplicitRunOptions{});
  y()[0] = 0.0;
  Matrix m(GetSparseMatrixPtr(1, 1, 0));
  double pdnorm = 0.0;
  EXPECT_EQ(Call(m.get(), &pdnorm, 1.0 / 128.0, 128.0), 1);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(y()[0], 0.0);
}

}  // namespace
