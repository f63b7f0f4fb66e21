// Iteration matrix of the consistent initialisation: scales and diagonal,
// structural rank, the difference matrix, the mode analysis and its report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/consistent_init_circuits.h"
#include "../../support/warm_start_memory.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/jacobian_structure.h"

namespace {

struct MatrixOwner {
  SparseMatrix *m;
  ~MatrixOwner() { FreeSparseMatrix(m); }
};

// An n x n matrix of the kind from rows given row by row.
SparseMatrix *FromRows(int kind, const std::vector<std::vector<double>> &rows) {
  const int n = static_cast<int>(rows.size());
  SparseMatrix *m = GetSparseMatrixPtr(n, n, kind);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const double v = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (kind == 1) {
        if (v != 0.0) SetMatValue(m, r, c, v);
      } else {
        m->values[r + c * n] = v;
      }
    }
  }
  return m;
}

struct SettingsReset {
  SettingsReset() {
    qor::ResetConsistentInit();
    qor::ResetJacobianStructure();
  }
  ~SettingsReset() {
    qor::ResetConsistentInit();
    qor::ResetJacobianStructure();
  }
};

// Damping from the condition estimate: the two levels and the log-linear join.
TEST(SetDampingTable, LevelsAndJoin) {
  SettingsReset reset;
  struct Case {
    double rcond, damp;
  } cases[] = {{1e-8, 0.1}, {1e-7, 0.1}, {1e-6, 0.425}, {1e-5, 0.75}, {1e-4, 0.75}, {1.0, 0.75}};
  for (const Case &c : cases) {
    qor::InitSettings().RCOND = c.rcond;
    SetDamping(123.0);
    EXPECT_NEAR(qor::InitSettings().DAMP, c.damp, 1e-12) << "rcond " << c.rcond;
  }
}

// Dense rank by elimination with column exchanges; exact zero tests.
TEST(RankTable, DenseRanksAndColumnOrder) {
  struct Case {
    const char *what;
    std::vector<std::vector<double>> rows;
    int rank;
    std::vector<int> order;  // empty: not checked
  } cases[] = {
      {"(0 1), (0 0): the second column carries the rank", {{0, 1}, {0, 0}}, 1, {1, 0}},
      {"identity 3", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3, {0, 1, 2}},
      {"zero 3", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, {}},
      {"two equal columns", {{1, 0, 0}, {0, -1, -1}, {0, -2, -2}}, 2, {0, 1, 2}},
      {"rank-1 outer product", {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}, 1, {}},
      {"permutation", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, 3, {}},
      // A near-singular matrix counts as full rank: no tolerance is applied.
      {"near-singular", {{1, 1}, {1, 1 + 1e-15}}, 2, {}},
  };
  for (const Case &c : cases) {
    MatrixOwner m{FromRows(0, c.rows)};
    EXPECT_EQ(MyGetRank(m.m), c.rank) << c.what;
    for (size_t k = 0; k < c.order.size(); ++k) EXPECT_EQ(m.m->pivots[k], c.order[k]) << c.what;
  }
}

TEST(RankTable, ColumnCompressedAgreesWithDense) {
  const std::vector<std::vector<double>> matrices[] = {
      {{0, 1}, {0, 0}},
      {{1, 0, 0}, {0, -1, -1}, {0, -2, -2}},
      {{2, 0, 0, 1}, {0, 0, 3, 0}, {0, 0, 0, 0}, {1, 0, 0, 4}},
      {{1, 2, 0}, {0, 0, 5}, {3, 6, 0}},
  };
  const int expected[] = {1, 2, 3, 2};
  for (size_t k = 0; k < std::size(matrices); ++k) {
    MatrixOwner dense{FromRows(0, matrices[k])};
    MatrixOwner sparse{FromRows(1, matrices[k])};
    EXPECT_EQ(MyGetRank(dense.m), expected[k]) << "matrix " << k;
    EXPECT_EQ(MyGetRank(sparse.m), expected[k]) << "matrix " << k;
  }
}

// The scale of every column and the pseudo-time diagonal, by mode, column and
// the cautious switch.
TEST(CompleteJacobianTable, ScalesAndDiagonal) {
  SettingsReset reset;
  struct Case {
    const char *what;
    int mode;
    double column0;  // the (0, 0) entry of a 1 x 1 matrix
    int cautious;
    double h;
    double factor;
    double diagonal;
  } cases[] = {
      {"algebraic, non-zero, not cautious", 1, 3.0, 0, 0.5, 1e30, 3.0 + 1e-30},
      {"held, non-zero, not cautious", 2, -3.0, 0, 0.5, 1e30, -3.0},
      {"held, negative diagonal, cautious", 2, -3.0, 1, 0.5, -0.5, -5.0},
      {"algebraic, positive diagonal, cautious", 1, 3.0, 1, 0.5, 0.5, 5.0},
      {"free, non-zero", 0, -3.0, 0, 0.5, 0.5, -1.0},
      {"free, zero column", 0, 0.0, 0, 0.5, 0.25, 4.0},
      {"algebraic, zero column", 1, 0.0, 0, 0.5, 0.25, 4.0},
      {"plain Newton matrix: no diagonal term", 0, -3.0, 0, 1e30, 1e30, -3.0},
      {"plain Newton matrix, zero column", 0, 0.0, 0, 1e30, 5e29, 0.0},
  };
  for (int kind : {0, 1}) {
    for (const Case &c : cases) {
      MatrixOwner m{FromRows(kind, {{c.column0}})};
      qor::InitSettings().CAUTIOUSBIS = c.cautious;
      int mode = c.mode;
      double factor = -1.0;
      CompleteJacobian(1, &mode, c.h, m.m, &factor);
      EXPECT_EQ(factor, c.factor) << c.what << ", kind " << kind;
      EXPECT_EQ(GetMatValue(m.m, 0, 0), c.diagonal) << c.what << ", kind " << kind;
      EXPECT_EQ(qor::InitSettings().ZEROCOLUMN, c.column0 == 0.0 ? 1 : 0) << c.what;
    }
  }
}

// The stabilising matrix takes -dF/dy for free and algebraic unknowns and
// -dF/dy' for held ones; a free state with a zero column becomes
// non-propagating (its derivative column) once that option is on.
TEST(AssembleStabilizingMatrix, ColumnsByModeAndNonPropagatingStates) {
  SettingsReset reset;
  for (int kind : {0, 1}) {
    MatrixOwner E{FromRows(kind, {{1, 0, 0}, {0, 1, 0}, {0, 0, 7}})};
    MatrixOwner A{FromRows(kind, {{-2, 0, 5}, {4, 0, 6}, {0, 0, 8}})};
    MatrixOwner M{GetSparseMatrixPtr(3, 3, kind)};
    std::vector<double> factor(3);
    qor::InitSettings().LOCKNONPROP = 0;
    std::vector<int> modes{0, 0, 2};
    AssembleStabilizingMatrix(3, modes.data(), 1e30, factor.data(), M.m, E.m, A.m);
    EXPECT_EQ(modes, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(GetMatValue(M.m, 1, 0), 4.0);
    EXPECT_EQ(GetMatValue(M.m, 1, 1), 0.0) << "zero column of A kept";
    EXPECT_EQ(GetMatValue(M.m, 2, 2), 7.0) << "held: the column of E";
    EXPECT_EQ(GetMatValue(M.m, 0, 2), 0.0);
    EXPECT_EQ(qor::InitSettings().ZEROCOLUMN, 1);

    qor::InitSettings().LOCKNONPROP = 1;
    AssembleStabilizingMatrix(3, modes.data(), 1e30, factor.data(), M.m, E.m, A.m);
    EXPECT_EQ(modes, (std::vector<int>{0, 3, 2})) << "kind " << kind;
    EXPECT_EQ(GetMatValue(M.m, 1, 1), 1.0) << "non-propagating: the column of E";
    EXPECT_EQ(qor::InitSettings().ZEROCOLUMN, 0);
    EXPECT_EQ(MyGetRank(M.m), 3);
  }
}

// NewDDoLinearAnalysis over the semi-explicit index-1 problem at x = 1,
// z = 0: E = -dF/dy' = diag(1, 0), -dF/dy = ((1, -1), (2, -1)); with x held
// and z algebraic the plain Newton matrix is ((1, -1), (0, -1)).
TEST(NewLinearAnalysis, AssemblesTheHeldAndAlgebraicColumns) {
  SettingsReset reset;
  for (int kind : {0, 1}) {
    qortest::InitModel model(qortest::IndexOneCircuit::Sizes(), QOR_RUN_DYNAMIC);
    std::vector<double> y{1.0, 0.0}, yp{0.0, 0.0}, factor(2);
    std::vector<int> modes{2, 1};
    MatrixOwner J{GetSparseMatrixPtr(2, 2, kind)};
    SparseMatrix *E = GetSparseMatrixPtr(2, 2, kind);
    SparseMatrix *A = GetSparseMatrixPtr(2, 2, kind);
    ASSERT_EQ(NewDDoLinearAnalysis(model.system(), 2, 0.0, y.data(), yp.data(), modes.data(),
                                   1e30, J.m, factor.data(), E, A),
              0);
    EXPECT_NEAR(GetMatValue(J.m, 0, 0), 1.0, 1e-9);
    EXPECT_NEAR(GetMatValue(J.m, 1, 0), 0.0, 1e-9);
    EXPECT_NEAR(GetMatValue(J.m, 0, 1), -1.0, 1e-9);
    EXPECT_NEAR(GetMatValue(J.m, 1, 1), -1.0, 1e-9);
    EXPECT_NEAR(GetMatValue(A, 1, 0), 2.0, 1e-9) << "A holds -dF/dy";
    EXPECT_EQ(factor[0], 1e30);
    EXPECT_EQ(factor[1], 1e30);
    EXPECT_EQ(y, (std::vector<double>{1.0, 0.0}));
    FreeSparseMatrix(E);
    FreeSparseMatrix(A);
  }
}

TEST(NewLinearAnalysis, NothingToDoWithoutUnknowns) {
  EXPECT_EQ(NewDDoLinearAnalysis(nullptr, 0, 0.0, nullptr, nullptr, nullptr, 1.0, nullptr,
                                 nullptr, nullptr, nullptr),
            0);
}

// myjac by one-sided differences with x held and z algebraic: the row of the
// held x is zero except its diagonal, so M = ((1, 0), (0, -1)).
TEST(DifferenceMatrix, HeldRowKeepsOnlyItsDiagonal) {
  SettingsReset reset;
  for (int kind : {0, 1}) {
    qortest::InitModel model(qortest::IndexOneCircuit::Sizes(), QOR_RUN_DYNAMIC);
    std::vector<int> &modes = qor::InitState().MODE;
    modes = {2, 1};
    std::vector<double> y{1.0, 0.0}, yp{0.5, 0.0}, delta(2), wt{1.0, 1.0}, factor(2);
    int flag = 1;
    qortest::IndexOneCircuit::Residual(model.system(), 0.0, y.data(), yp.data(), delta.data(),
                                       &flag);
    MatrixOwner M{GetSparseMatrixPtr(2, 2, kind)};
    int n = 2, ier = -1;
    double t = 0.0, u = d1mach(), h = 1e30;
    myjac(model.system(), M.m, &n, &t, y.data(), yp.data(), delta.data(), &ier, wt.data(), &u,
          &h, modes.data(), factor.data());
    ASSERT_EQ(ier, 0);
    // M holds its factors now: solve M x = M (1, 1).
    std::vector<double> b{1.0, -1.0};
    int iwork[8] = {0, 0, 0, 2, 0, 0, 0, 0};
    ddaslv(M.m, &n, b.data(), iwork);
    EXPECT_NEAR(b[0], 1.0, 1e-6) << "kind " << kind;
    EXPECT_NEAR(b[1], 1.0, 1e-6) << "kind " << kind;
    EXPECT_EQ(y, (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(yp, (std::vector<double>{0.5, 0.0}));
    EXPECT_GT(qor::InitSettings().RCOND, 0.1);
  }
}

// The index-one circuit's residual through a warm-start memory.
void RememberingIndexOne(GlobalSystem *s, double t, double *y, double *yp, double *delta,
                         int *ires) {
  qortest::WarmStartMemory::Use();
  qortest::IndexOneCircuit::Residual(s, t, y, yp, delta, ires);
}

// Each perturbed evaluation of the start-up's difference matrix starts from
// the memory the base residual left; the matrix leaves the memory as it found
// it.
TEST(DifferenceMatrix, PerturbedEvaluationsStartFromTheBaseMemories) {
  using qortest::WarmStartMemory;
  SettingsReset reset;
  WarmStartMemory::Register();
  qortest::InitCircuitSizes sizes = qortest::IndexOneCircuit::Sizes();
  sizes.residual = &RememberingIndexOne;
  qortest::InitModel model(sizes, QOR_RUN_DYNAMIC);
  std::vector<int> &modes = qor::InitState().MODE;
  modes = {2, 1};
  std::vector<double> y{1.0, 0.0}, yp{0.5, 0.0}, delta(2), wt{1.0, 1.0}, factor(2);
  int flag = 1;
  qortest::IndexOneCircuit::Residual(model.system(), 0.0, y.data(), yp.data(), delta.data(),
                                     &flag);
  MatrixOwner M{GetSparseMatrixPtr(2, 2, 0)};
  int n = 2, ier = -1;
  double t = 0.0, u = d1mach(), h = 1e30;
  WarmStartMemory::Value() = 3.0;
  myjac(model.system(), M.m, &n, &t, y.data(), yp.data(), delta.data(), &ier, wt.data(), &u, &h,
        modes.data(), factor.data());
  ASSERT_EQ(ier, 0);
  EXPECT_EQ(WarmStartMemory::Seen(), std::vector<double>(2, 3.0));
  EXPECT_EQ(WarmStartMemory::Value(), 3.0);
}

// y1' = -y1, y2' = -y1: no residual depends on y2.
void DeadEndResidual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
  delta[0] = -y[0] - yp[0];
  delta[1] = -y[0] - yp[1];
}

// A free state no residual depends on: with the option to lock such states
// it is stored with its derivative column and mode 3; without it its column
// stays zero and the matrix gets the diagonal 2/h.
TEST(DifferenceMatrix, FreeStateWithZeroColumnIsLockedWhenAsked) {
  SettingsReset reset;
  for (int lock : {0, 1}) {
    qortest::InitModel model({2, 2, &DeadEndResidual, {0, 0}}, QOR_RUN_STABILIZING);
    qor::InitSettings().LOCKNONPROP = lock;
    std::vector<int> &modes = qor::InitState().MODE;
    modes = {0, 0};
    std::vector<double> y{1.0, 2.0}, yp{0.0, 0.0}, delta(2), wt{1.0, 1.0}, factor(2);
    int flag = 1;
    DeadEndResidual(model.system(), 0.0, y.data(), yp.data(), delta.data(), &flag);
    MatrixOwner M{GetSparseMatrixPtr(2, 2, 0)};
    int n = 2, ier = -1;
    double t = 0.0, u = d1mach(), h = 0.5;
    myjac(model.system(), M.m, &n, &t, y.data(), yp.data(), delta.data(), &ier, wt.data(), &u,
          &h, modes.data(), factor.data());
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(modes[0], 0);
    // Column of y1: -dF/dy1 = (1, 1) plus 1/h = 2 on the diagonal. Column of
    // y2: locked, -dF/dy2' = (0, 1) with the held scale 1e30; else zero with
    // the diagonal 2/h = 4. M holds its factors: solve M x = M (1, 1).
    std::vector<double> b = lock == 1 ? std::vector<double>{3.0, 2.0}
                                      : std::vector<double>{3.0, 5.0};
    int iwork[8] = {0, 0, 0, 2, 0, 0, 0, 0};
    ddaslv(M.m, &n, b.data(), iwork);
    EXPECT_NEAR(b[0], 1.0, 1e-6) << "lock " << lock;
    EXPECT_NEAR(b[1], 1.0, 1e-6) << "lock " << lock;
    EXPECT_EQ(modes[1], lock == 1 ? 3 : 0);
    EXPECT_EQ(factor[1], lock == 1 ? 1e30 : 0.25);
    EXPECT_EQ(y, (std::vector<double>{1.0, 2.0}));
  }
}

}  // namespace
