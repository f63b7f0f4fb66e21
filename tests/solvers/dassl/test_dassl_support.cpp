// Iteration matrix, solve, residual wrapper, Jacobian column, weights, norms,
// interpolation and dominant-component search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../../support/capture.h"
#include "../../support/dassl_circuits.h"
#include "../../support/linearisation_circuits.h"
#include "../../support/warm_start_memory.h"
#include "runtime/qorutils.h"
#include "runtime/discontinuities/state_locks.h"
#include "solvers/accurate_jacobian.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/init_state.h"
#include "solvers/jacobian_column_rows.h"
#include "linalg/linpack.h"

namespace {

using qortest::Calls;
using qortest::LinearCircuit;
constexpr int kN = LinearCircuit::kN;

struct MatrixOwner {
  SparseMatrix *m;
  ~MatrixOwner() { FreeSparseMatrix(m); }
};

// A linear-circuit model with or without its column routine.
struct LinearFixture {
  qortest::TestModel model{qortest::ModelSizes{kN, 1, kN, &LinearCircuit::Residual}};
  std::vector<double> y{0.3, -1.2, 2.5, 0.7, -0.4};
  std::vector<double> yp{1.0, 0.5, -2.0, 0.25, 3.0};
  std::vector<double> wt = std::vector<double>(kN, 1e-3);
  std::vector<int> iwork = std::vector<int>(40, 0);
  double cj = 5.0, h = 0.2, x = 1.5, u = d1mach();

  explicit LinearFixture(bool withColumn) {
    if (withColumn) model.system()->slots.jacobianColumn = &LinearCircuit::Column;
    iwork[3] = 2;
    Calls().Clear();
  }
  std::vector<double> Residual() {
    std::vector<double> d(kN);
    int flag = 1;
    LinearCircuit::Residual(model.system(), x, y.data(), yp.data(), d.data(), &flag);
    return d;
  }
  // (-A + cj I) x for the reference solution x.
  std::vector<double> Rhs(const std::vector<double> &xs) const {
    std::vector<double> b(kN, 0.0);
    for (int r = 0; r < kN; ++r) {
      for (int c = 0; c < kN; ++c) b[r] += (-LinearCircuit::A(r, c) + (r == c ? cj : 0.0)) * xs[c];
    }
    return b;
  }
};

const std::vector<double> kSolution{1.0, -2.0, 0.5, 3.0, -0.75};

void ExpectSolves(LinearFixture &f, SparseMatrix *m, double tolerance) {
  std::vector<double> b = f.Rhs(kSolution);
  int n = kN;
  ddaslv(m, &n, b.data(), f.iwork.data());
  for (int i = 0; i < kN; ++i) {
    EXPECT_NEAR(b[i], kSolution[i], tolerance * std::fabs(kSolution[i])) << "unknown " << i;
  }
}

void BuildAndSolve(LinearFixture &f, int kind) {
  MatrixOwner m{GetSparseMatrixPtr(kN, kN, kind)};
  const std::vector<double> y0 = f.y, yp0 = f.yp;
  std::vector<double> delta = f.Residual(), e(kN);
  int n = kN, ier = -1, ntemp = kN + 1;
  ddajac(f.model.system(), m.m, &n, &f.x, f.y.data(), f.yp.data(), delta.data(), &f.cj, &f.h,
         &ier, f.wt.data(), e.data(), nullptr, f.iwork.data(), &f.u, &ntemp);
  ASSERT_EQ(ier, 0);
  EXPECT_EQ(std::memcmp(f.y.data(), y0.data(), sizeof(double) * kN), 0);
  EXPECT_EQ(std::memcmp(f.yp.data(), yp0.data(), sizeof(double) * kN), 0);
  ExpectSolves(f, m.m, 1e-7);
}

// Finite-difference G of F = y' - A y with cj = 5 solves (-A + 5 I) x = b,
// in both storages, through the per-column routine.
TEST(IterationMatrix, ColumnRoutineSolvesShiftedSystemDenseAndCompressed) {
  for (int kind : {0, 1}) {
    LinearFixture f(true);
    BuildAndSolve(f, kind);
    EXPECT_EQ(Calls().columnCalls, kN) << "kind " << kind;
    EXPECT_EQ(Calls().residualCalls, 1) << "only the fixture's base residual";
    EXPECT_EQ(f.model.system()->runStats->jacobianEvaluations, 1);
  }
}

// The optimisation switched off before the first call: one full residual per
// column, decided once for the process.
TEST(IterationMatrix, OptimisationOffUsesFullResiduals) {
  disableintopt_();
  for (int kind : {0, 1}) {
    LinearFixture f(true);
    BuildAndSolve(f, kind);
    EXPECT_EQ(Calls().columnCalls, 0);
    EXPECT_EQ(Calls().residualCalls, 1 + kN);
  }
}

// An empty column slot counts as the optimisation switched off.
TEST(IterationMatrix, MissingColumnRoutineUsesFullResiduals) {
  LinearFixture f(false);
  BuildAndSolve(f, 1);
  EXPECT_EQ(Calls().residualCalls, 1 + kN);
}

// The compressed matrix's entries by column, as stored.
std::vector<std::vector<std::pair<int, double>>> Entries(const SparseMatrix *m) {
  std::vector<std::vector<std::pair<int, double>>> columns(static_cast<size_t>(m->columns));
  for (int c = 0; c < m->columns; ++c)
    for (int p = 0; p < m->colCount[c]; ++p)
      columns[c].emplace_back(m->colRows[c][p], m->colValues[c][p]);
  return columns;
}

std::vector<std::vector<std::pair<int, double>>> FactorsOf(LinearFixture &f) {
  MatrixOwner m{GetSparseMatrixPtr(kN, kN, 1)};
  std::vector<double> delta = f.Residual(), e(kN);
  int n = kN, ier = -1, ntemp = kN + 1;
  ddajac(f.model.system(), m.m, &n, &f.x, f.y.data(), f.yp.data(), delta.data(), &f.cj, &f.h,
         &ier, f.wt.data(), e.data(), nullptr, f.iwork.data(), &f.u, &ntemp);
  EXPECT_EQ(ier, 0);
  return Entries(m.m);
}

// The rows each column of the linear circuit writes (its own and those A
// reaches), or none, laid out for a column routine.
struct LinearColumnRows {
  std::vector<int> start{0}, rows;
  QorColumnRows lists{};
  LinearColumnRows(QorJacColumnFn column, int columns, bool empty) {
    for (int c = 0; c < kN; ++c) {
      for (int r = 0; r < kN && !empty; ++r)
        if (r == c || LinearCircuit::A(r, c) != 0.0) rows.push_back(r);
      start.push_back(static_cast<int>(rows.size()));
    }
    rows.push_back(-1);  // never read
    lists = QorColumnRows{column, columns, start.data(), rows.data()};
  }
};

void OtherColumn(GlobalSystem *s, double t, double *y, double *yp, double *delta, int c) {
  LinearCircuit::Column(s, t, y, yp, delta, c);
}

// With the lists of the rows each column writes, the factorised matrix is the
// one the full comparison of every row gives, bit for bit. Lists laid out for
// another routine than the slot's, or for another size, are left alone (here
// they would drop every entry).
TEST(IterationMatrix, ColumnRowListsGiveTheFullComparisonsMatrix) {
  LinearFixture plain(true);
  const auto expected = FactorsOf(plain);
  struct Case {
    QorJacColumnFn column;
    int columns;
    bool empty;
  };
  const Case cases[] = {{&LinearCircuit::Column, kN, false},
                        {&OtherColumn, kN, true},
                        {&LinearCircuit::Column, kN + 1, true}};
  for (const Case &c : cases) {
    LinearFixture f(true);
    LinearColumnRows rows(c.column, c.columns, c.empty);
    qor::SetColumnRows(f.model.system(), &rows.lists);
    const bool used = c.column == &LinearCircuit::Column && c.columns == kN;
    EXPECT_EQ(qor::ColumnRowsOf(f.model.system(), kN) != nullptr, used);
    const auto entries = FactorsOf(f);
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t col = 0; col < expected.size(); ++col) {
      ASSERT_EQ(entries[col].size(), expected[col].size()) << "column " << col;
      for (size_t k = 0; k < expected[col].size(); ++k) {
        EXPECT_EQ(entries[col][k].first, expected[col][k].first) << "column " << col;
        EXPECT_EQ(std::memcmp(&entries[col][k].second, &expected[col][k].second, sizeof(double)), 0)
            << "column " << col << " row " << entries[col][k].first;
      }
    }
    qor::SetColumnRows(f.model.system(), nullptr);
    EXPECT_EQ(qor::ColumnRowsOf(f.model.system(), kN), nullptr);
  }
}

// The linear circuit's evaluations through a warm-start memory.
void RememberingResidual(GlobalSystem *s, double t, double *y, double *yp, double *delta,
                         int *ires) {
  qortest::WarmStartMemory::Use();
  LinearCircuit::Residual(s, t, y, yp, delta, ires);
}
void RememberingColumn(GlobalSystem *s, double t, double *y, double *yp, double *delta, int c) {
  qortest::WarmStartMemory::Use();
  LinearCircuit::Column(s, t, y, yp, delta, c);
}

// Every column, by the column routine or by a full residual, starts from the
// memory the base residual left, and the Jacobian leaves the memory as it
// found it: the two ways differ in cost only.
TEST(IterationMatrix, ColumnsStartFromTheBaseMemoriesAndLeaveNoTrace) {
  using qortest::WarmStartMemory;
  WarmStartMemory::Register();
  for (bool withColumn : {true, false}) {
    LinearFixture f(withColumn);
    f.model.system()->slots.residual = &RememberingResidual;
    if (withColumn) f.model.system()->slots.jacobianColumn = &RememberingColumn;
    WarmStartMemory::Value() = 7.0;
    WarmStartMemory::Seen().clear();
    BuildAndSolve(f, 0);
    EXPECT_EQ(WarmStartMemory::Seen(), std::vector<double>(kN, 7.0)) << withColumn;
    EXPECT_EQ(WarmStartMemory::Value(), 7.0) << withColumn;
  }
}

// The accurate matrix is -A + cj I before factorisation: the same solve to
// 1e-9. Taken near a solution (y' = A y), as the stepper does, so the central
// differences are not swamped by the rounding of a large residual.
TEST(IterationMatrix, AccurateMatrixSolvesShiftedSystem) {
  for (int kind : {0, 1}) {
    LinearFixture f(true);
    for (int r = 0; r < kN; ++r) {
      f.yp[r] = 0.0;
      for (int c = 0; c < kN; ++c) f.yp[r] += LinearCircuit::A(r, c) * f.y[c];
    }
    MatrixOwner m{GetSparseMatrixPtr(kN, kN, kind)};
    int ier = -1;
    ComputeAccurateJac(f.model.system(), m.m, f.x, kN, f.cj, f.y.data(), f.yp.data(), &ier,
                       nullptr);
    ASSERT_EQ(ier, 0);
    ExpectSolves(f, m.m, 1e-9);
    EXPECT_EQ(f.model.system()->runStats->jacobianEvaluations, 1);
  }
}

// A singular difference matrix is rebuilt from the linearisation (two
// Jacobian counts); singular again, ier stays non-zero.
TEST(IterationMatrix, SingularMatrixFallsBackAndReportsPivot) {
  for (int kind : {0, 1}) {
    qortest::TestModel model(qortest::ModelSizes{2, 1, 2, &qortest::SingularCircuit::Residual});
    MatrixOwner m{GetSparseMatrixPtr(2, 2, kind)};
    std::vector<double> y{1.0, 2.0}, yp{0.5, -0.5}, wt{1e-3, 1e-3}, delta(2), e(2);
    std::vector<int> iwork(40, 0);
    iwork[3] = 2;
    int flag = 1, n = 2, ier = 0, ntemp = 0;
    double x = 0.0, cj = 10.0, h = 0.1, u = d1mach();
    qortest::SingularCircuit::Residual(model.system(), x, y.data(), yp.data(), delta.data(), &flag);
    ddajac(model.system(), m.m, &n, &x, y.data(), yp.data(), delta.data(), &cj, &h, &ier,
           wt.data(), e.data(), nullptr, iwork.data(), &u, &ntemp);
    EXPECT_NE(ier, 0) << "kind " << kind;
    EXPECT_EQ(model.system()->runStats->jacobianEvaluations, 2) << "kind " << kind;
  }
}

// User-Jacobian types and types outside 1..5 end the run with status 1 and
// no message; type 3 does nothing.
TEST(IterationMatrix, MatrixTypeDispatch) {
  struct Case {
    int type;
    int status;
  };
  const Case cases[] = {{1, 1}, {4, 1}, {0, 1}, {6, 1}, {-2, 1}, {3, 0}};
  for (const Case &c : cases) {
    LinearFixture f(true);
    MatrixOwner m{GetSparseMatrixPtr(kN, kN, 0)};
    std::vector<double> delta = f.Residual(), e(kN);
    Calls().Clear();
    f.iwork[3] = c.type;
    int n = kN, ier = 77, ntemp = 0;
    qortest::CaptureMessages capture;
    const int status = qor::GuardStatus("t", [&] {
      ddajac(f.model.system(), m.m, &n, &f.x, f.y.data(), f.yp.data(), delta.data(), &f.cj, &f.h,
             &ier, f.wt.data(), e.data(), nullptr, f.iwork.data(), &f.u, &ntemp);
      return 0;
    });
    EXPECT_EQ(status, c.status) << "type " << c.type;
    EXPECT_EQ(capture.err(), "") << "type " << c.type;
    EXPECT_EQ(Calls().residualCalls + Calls().columnCalls, 0) << "type " << c.type;
    EXPECT_EQ(f.model.system()->runStats->jacobianEvaluations, 0) << "type " << c.type;
  }
}

// An unknown with y = 0, y' = 0 and a tiny weight still gets a positive,
// representable increment: the column comes out right.
TEST(IterationMatrix, ZeroUnknownGetsPositiveIncrement) {
  LinearFixture f(true);
  f.y.assign(kN, 0.0);
  f.yp.assign(kN, 0.0);
  f.wt.assign(kN, 1e-300);
  BuildAndSolve(f, 0);
}

// --- evalfunc -------------------------------------------------------------

struct EvalCase {
  int mindishan;
  int flagIn;
  int flagOut;
  const char *why;
};

TEST(EvalFunc, MinimumDiscontinuityHandlingFlags) {
  const EvalCase cases[] = {
      {1, 2, 3, "checking evaluation whose free copy reset a state: locate"},
      {1, 1, 1, "corrector evaluation keeps its flag"},
      {1, 0, 0, "free evaluation goes straight to the residual"},
      {0, 2, 2, "handling off: the residual alone"},
  };
  qortest::TestModel model(qortest::ModelSizes{3, 1, 3, &qortest::ResettingCircuit::Residual});
  for (const EvalCase &c : cases) {
    qor::ResetStateChangeMarks();
    qor::InitState().MINDISHAN = c.mindishan;
    qor::InitState().NEQ = 3;
    std::vector<double> y{1.0, 2.0, 3.0}, yp{0.1, 0.2, 0.3}, delta(3);
    const std::vector<double> y0 = y;
    int flag = c.flagIn;
    Calls().Clear();
    qor::evalfunc(model.system(), 0.0, y.data(), yp.data(), delta.data(), &flag);
    EXPECT_EQ(flag, c.flagOut) << c.why;
    if (c.flagIn != 0) {
      EXPECT_EQ(std::memcmp(y.data(), y0.data(), sizeof(double) * 3), 0) << c.why;
    }
  }
}

// A state that is not reset leaves the checking flag alone.
TEST(EvalFunc, NoResetNoLocate) {
  qortest::TestModel model(qortest::ModelSizes{3, 1, 3, &qortest::ResettingCircuit::Residual});
  qor::InitState().MINDISHAN = 1;
  qor::InitState().NEQ = 3;
  std::vector<double> y{0.0, 2.0, 3.0}, yp(3, 0.0), delta(3);  // state 0 already 0
  int flag = 2;
  qor::evalfunc(model.system(), 0.0, y.data(), yp.data(), delta.data(), &flag);
  EXPECT_EQ(flag, 2);
}

// Every copy evaluation is free, even after a submodel raised its own flag.
TEST(EvalFunc, CopyEvaluationFlagIsResetEveryTime) {
  qortest::TestModel model(qortest::ModelSizes{3, 1, 3, &qortest::ResettingCircuit::Residual});
  qortest::ResettingCircuit::RaisesOwnFlag() = true;
  qor::InitState().MINDISHAN = 1;
  qor::InitState().NEQ = 3;
  std::vector<double> y{1.0, 2.0, 3.0}, yp(3, 0.0), delta(3);
  Calls().Clear();
  for (int k = 0; k < 3; ++k) {
    int flag = 1;
    qor::evalfunc(model.system(), 0.0, y.data(), yp.data(), delta.data(), &flag);
  }
  EXPECT_EQ(Calls().entryFlags, (std::vector<int>{0, 0, 0}));
}

// --- GetColumnOfJac -------------------------------------------------------

// Column c of dF/dy for F = y' - A y is -A(:, c); the routine returns
// (base - F)/del = A(:, c) on the rows of mode 0/1 and its own row.
TEST(JacobianColumn, MasksHeldRowsButKeepsOwnRow) {
  LinearFixture f(true);
  qor::InitState().MODE = {0, 1, 2, 3, 2};
  const int c = 2;
  const double del = 1e-6;
  std::vector<double> base = f.Residual(), out(kN, -9.0);
  f.y[c] += del;
  const int zeros = GetColumnOfJac(f.model.system(), kN, c, del, f.x, f.y.data(), f.yp.data(),
                                   base.data(), out.data());
  // A(:, 2) = (0, 2, -1, 0, 0): rows 0 and 1 from the column, row 2 its own,
  // rows 3 and 4 masked.
  const double expected[kN] = {0.0, 2.0, -1.0, 0.0, 0.0};
  for (int r = 0; r < kN; ++r) EXPECT_NEAR(out[r], expected[r], 1e-8) << "row " << r;
  EXPECT_EQ(zeros, 3);
  EXPECT_EQ(Calls().columnCalls, 1);
  // The enable flags the column read live until the end of a run; this test
  // has no run, so it frees them itself.
  FreeStateStatus();
}

// --- weights and norms ----------------------------------------------------

// The weighted norms of finite ratios stay finite, and not zero unless every
// ratio is, where the squares leave the range of a double: the derivative of
// an algebraic unknown after steps of 1e-170 s (some 1e154 over a weight of
// 3e-6) made the norm infinite, the first step of the next host step zero
// (0.5 / norm) and every corrector iteration fail. Expected: the root mean
// square of (3, 4), sqrt(12.5), times the scale.
TEST(WeightsAndNorms, OutOfRangeSquaresKeepTheirScale) {
  struct Case {
    double scale;
    const char *why;
  };
  const Case rows[] = {{1e200, "squares overflow"},
                       {1e-200, "squares underflow"},
                       {1e300, "near the largest double"}};
  for (const Case &c : rows) {
    int n2 = 2;
    double v[] = {3.0 * c.scale, 4.0 * c.scale}, w[] = {1.0, 1.0};
    EXPECT_DOUBLE_EQ(ddanrm(&n2, v, w), std::sqrt(12.5) * c.scale) << c.why;
    int none[] = {0, 0};
    EXPECT_DOUBLE_EQ(ddanrm2(&n2, v, w, none), std::sqrt(12.5) * c.scale) << c.why;
  }
  int n3 = 3;
  double mixed[] = {1.0, 0.0, 2.07e154 / 3e-6 * 3e-6}, w[] = {2e-6, 2e-6, 3e-6};
  const double norm = ddanrm(&n3, mixed, w);
  EXPECT_TRUE(std::isfinite(norm));
  EXPECT_NEAR(norm, 2.07e154 / 3e-6 / std::sqrt(3.0), 1e-12 * norm) << "the large ratio rules";
  double nan[] = {std::nan(""), 1e200};
  int n2 = 2;
  double w2[] = {1.0, 1.0};
  EXPECT_TRUE(std::isnan(ddanrm(&n2, nan, w2))) << "a NaN stays a NaN";
}

TEST(WeightsAndNorms, Table) {
  int n2 = 2;
  {
    double v[] = {3.0, 4.0}, w[] = {1.0, 1.0};
    EXPECT_DOUBLE_EQ(ddanrm(&n2, v, w), std::sqrt(12.5)) << "rms of (3, 4)";
  }
  {
    int n3 = 3;
    double v[] = {3.0, 4.0, 5.0}, w[] = {1.0, 2.0, 1.0};
    int allAlgebraic[] = {1, 1, 1};
    int lastAlgebraic[] = {0, 0, 1};
    EXPECT_EQ(ddanrm2(&n3, v, w, allAlgebraic), 0.0) << "nothing counted";
    EXPECT_DOUBLE_EQ(ddanrm2(&n3, v, w, lastAlgebraic), std::sqrt((9.0 + 4.0) / 2.0));
  }
  {
    int n4 = 4;
    double v[] = {1.0, 2.0, 100.0, 100.0}, w[] = {1.0, 1.0, 1.0, 1.0};
    qor::InitState().MODE = {0, 1, 2, 3};
    EXPECT_DOUBLE_EQ(ddanrmbis(&n4, v, w), std::sqrt(5.0 / 2.0)) << "modes 0 and 1 only";
    qor::InitState().MODE = {2, 3, 2, 3};
    EXPECT_EQ(ddanrmbis(&n4, v, w), 0.0) << "no free or algebraic unknown";
  }
  {
    double v[] = {1.0, -4.0, 2.0, 4.0}, s[] = {1.0, 1.0, 2.0, 1.0};
    int index = 0;
    findbiggest(4, v, s, &index);
    EXPECT_EQ(index, 2) << "first of equal largest products |-4|, |2*2|, |4|";
    double zeros[] = {0.0, 0.0, 0.0};
    findbiggest(3, zeros, s, &index);
    EXPECT_EQ(index, 1) << "all products 0";
  }
  {
    struct W2 {
      double atol, rtol, y, expected;
      const char *why;
    };
    const W2 rows[] = {
        {1e-16, 1e-4, 1e-3, 1e-5 * (1.0 + 1e-3), "relative control above 1e-5: capped"},
        {1e-6, 1e-6, 1e-3, 1e-6 * 1e-3 + 1e-6, "both tolerances below 1e-5: wt"},
        {1e-4, 1e-8, -2.0, 1e-5 * 3.0, "absolute tolerance above 1e-5: capped"},
    };
    for (const W2 &r : rows) {
      int n1 = 1;
      double rtol = r.rtol, atol = r.atol, y = r.y, wt = 0.0, wt2 = 0.0;
      ddawts(&n1, &rtol, &atol, &y, &wt);
      EXPECT_DOUBLE_EQ(wt, r.rtol * std::fabs(r.y) + r.atol) << r.why;
      ddawt2(&n1, &rtol, &atol, &y, &wt, &wt2);
      EXPECT_DOUBLE_EQ(wt2, r.expected) << r.why;
    }
  }
}

// --- interpolation --------------------------------------------------------

// The divided-difference history of two cubics (kold = 3) interpolates them
// exactly, before and after the history time.
TEST(Interpolation, CubicHistoryIsExact) {
  const double coeff[2][4] = {{1.5, -2.0, 0.75, 0.4}, {-3.0, 0.5, 1.25, -0.6}};
  auto p = [&](int k, double t) {
    return coeff[k][0] + t * (coeff[k][1] + t * (coeff[k][2] + t * coeff[k][3]));
  };
  auto dp = [&](int k, double t) {
    return coeff[k][1] + t * (2.0 * coeff[k][2] + t * 3.0 * coeff[k][3]);
  };
  const double times[] = {1.0, 0.9, 0.75, 0.6, 0.5};  // t_n, t_n-1, ...
  int n = 2, kold = 3;
  double psi[5];
  for (int j = 1; j <= 4; ++j) psi[j - 1] = times[0] - times[j];
  std::vector<double> phi(static_cast<size_t>(n) * 4);
  for (int k = 0; k < n; ++k) {
    double dd[4];
    for (int j = 0; j < 4; ++j) dd[j] = p(k, times[j]);
    // Newton divided differences [t_n, ..., t_n-j] in place.
    for (int level = 1; level < 4; ++level) {
      for (int j = 3; j >= level; --j) {
        dd[j] = (dd[j - 1] - dd[j]) / (times[j - level] - times[j]);
      }
    }
    double scale = 1.0;
    for (int j = 0; j < 4; ++j) {
      phi[static_cast<size_t>(j * n + k)] = scale * dd[j];
      scale *= psi[j];
    }
  }
  double x = times[0];
  for (double xout : {0.55, 0.8, 1.0, 1.1, 1.3}) {
    double yout[2], ypout[2];
    ddatrp(&x, &xout, yout, ypout, &n, &kold, phi.data(), psi);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(yout[k], p(k, xout), 1e-13 * std::fabs(p(k, xout))) << xout;
      EXPECT_NEAR(ypout[k], dp(k, xout), 1e-13 * std::fabs(dp(k, xout))) << xout;
    }
  }
}

}  // namespace
