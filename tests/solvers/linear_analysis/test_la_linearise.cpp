#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/linearisation_circuits.h"
#include "runtime/evaluation_memory.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_storage.h"
#include "solvers/linear_analysis/la_linearise.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

using qortest::ChainCircuit;
using qortest::PolynomialCircuit;
using qortest::TestModel;

using Matrix = std::vector<std::vector<double>>;

struct MatrixDeleter {
  void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
};
using MatrixPtr = std::unique_ptr<SparseMatrix, MatrixDeleter>;

MatrixPtr Create(int rows, int columns, int kind) {
  return MatrixPtr(GetSparseMatrixPtr(columns, rows, kind));
}

Matrix Read(SparseMatrix *m) {
  Matrix out(static_cast<size_t>(m->rows), std::vector<double>(static_cast<size_t>(m->columns)));
  for (int r = 0; r < m->rows; ++r)
    for (int c = 0; c < m->columns; ++c) out[r][c] = GetMatValue(m, r, c);
  return out;
}

// Entry-wise |got - want| <= tol * max(|want|, 1): relative for the large
// entries, absolute near zero.
void ExpectMatrixNear(const Matrix &got, const Matrix &want, double tol, const std::string &what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t r = 0; r < want.size(); ++r) {
    ASSERT_EQ(got[r].size(), want[r].size()) << what;
    for (size_t c = 0; c < want[r].size(); ++c) {
      EXPECT_NEAR(got[r][c], want[r][c], tol * std::max(std::fabs(want[r][c]), 1.0))
          << what << " (" << r << ", " << c << ")";
    }
  }
}

const char *KindName(int kind) { return kind == 1 ? "column-compressed" : "dense"; }

// ---------------------------------------------------- an analytic Jacobian

// Accuracy of a linearised entry. The improvement keeps the tightest cluster
// of the extrapolation table, which forms around the smallest step (d = 1e-7
// |x| + 1e-8), so an entry carries that step's rounding error: about
// eps |F| / d, some 1e-9 of the entry for residuals of order one.
constexpr double kRoundingFloor = 5e-9;

// F = f(y) - y' at y = (1.3, -0.7, 2.1): A is the Jacobian of f worked out by
// hand, E the identity.
TEST(Linearisation, PolynomialResidualGivesItsAnalyticJacobian) {
  const Matrix analyticA = {{2 * 1.3 * -0.7, 1.3 * 1.3, 0.0},
                            {0.0, 3 * 0.7 * 0.7, -1.0},
                            {std::pow(2.1, 4), 0.0, 4 * 1.3 * std::pow(2.1, 3)}};
  ExpectMatrixNear(analyticA, {{-1.82, 1.69, 0}, {0, 1.47, -1}, {19.4481, 0, 48.1572}}, 1e-14,
                   "hand values");
  const Matrix identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  for (int kind : {0, 1}) {
    TestModel model(PolynomialCircuit::Sizes());
    double y[3] = {1.3, -0.7, 2.1};
    // Linearised where the residual vanishes, y' = f(y), as the integrator's
    // solution is.
    double yp[3] = {1.3 * 1.3 * -0.7, -0.7 * -0.7 * -0.7 - 2.1, 1.3 * std::pow(2.1, 4)};
    const double ypAtStart[3] = {yp[0], yp[1], yp[2]};
    MatrixPtr A = Create(3, 3, kind), E = Create(3, 3, kind);
    ASSERT_EQ(DComputeA(model.system(), 3, 3, 0.0, y, yp, 1, A.get()), 1);
    ASSERT_EQ(DComputeE(model.system(), 3, 3, 0.0, y, yp, 1, E.get()), 1);
    ExpectMatrixNear(Read(A.get()), analyticA, kRoundingFloor, std::string("A ") + KindName(kind));
    ExpectMatrixNear(Read(E.get()), identity, kRoundingFloor, std::string("E ") + KindName(kind));
    // The solution the integrator goes on from is untouched to the last bit.
    EXPECT_EQ(y[0], 1.3);
    EXPECT_EQ(y[1], -0.7);
    EXPECT_EQ(y[2], 2.1);
    EXPECT_EQ(yp[0], ypAtStart[0]);
    EXPECT_EQ(yp[1], ypAtStart[1]);
    EXPECT_EQ(yp[2], ypAtStart[2]);
    EXPECT_EQ(PerturbationCall(), 0);
  }
}

// Fixing an unknown removes its row and its column, keeping the order.
TEST(Linearisation, FixedUnknownsLeaveTheirRowAndColumnOut) {
  TestModel model(PolynomialCircuit::Sizes());
  qortest::SetRequest({3, {1}, {}, {}});
  double y[3] = {1.3, -0.7, 2.1};
  double yp[3] = {1.3 * 1.3 * -0.7, -0.7 * -0.7 * -0.7 - 2.1, 1.3 * std::pow(2.1, 4)};
  MatrixPtr A = Create(2, 2, 0), E = Create(2, 2, 1);
  ASSERT_EQ(DComputeA(model.system(), 3, 2, 0.0, y, yp, 0, A.get()), 1);
  ASSERT_EQ(DComputeE(model.system(), 3, 2, 0.0, y, yp, 0, E.get()), 1);
  ExpectMatrixNear(Read(A.get()), {{-1.82, 0}, {19.4481, 48.1572}}, kRoundingFloor,
                   "A of y1, y3");
  ExpectMatrixNear(Read(E.get()), {{1, 0}, {0, 1}}, kRoundingFloor, "E of y1, y3");
}

// ------------------------------------------------ the whole linear model

// The chain circuit at x = (0.8, -0.3, 0.5), x' = (0.1, 0.2, 0.3), control v
// (variable 12), observers w = 3 x1 + 5 v + 7 x2' and x3. Expected values by
// differentiating the circuit's equations; when v is a fixed variable it no
// longer follows x1 (v = 2 x1 otherwise).
struct LinearModelCase {
  const char *name;
  bool fixedControl;
  Matrix E, A, B, C, D, F;
};

const LinearModelCase kLinearModels[] = {
    {"computed control",
     false,
     {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
     {{-1, 0, 0}, {2, -1, 0}, {0.3, -0.8, 1}},
     {{0}, {1}, {0}},
     {{3 + 5 * 2, 0, 0}, {0, 0, 1}},
     {{5}, {0}},
     {{0, 7, 0}, {0, 0, 0}}},
    {"fixed control",
     true,
     {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
     {{-1, 0, 0}, {0, -1, 0}, {0.3, -0.8, 1}},
     {{0}, {1}, {0}},
     {{3, 0, 0}, {0, 0, 1}},
     {{5}, {0}},
     {{0, 7, 0}, {0, 0, 0}}},
};

TEST(Linearisation, ChainCircuitGivesAllSixMatrices) {
  for (const LinearModelCase &c : kLinearModels) {
    for (int kind : {0, 1}) {
      const std::string what = std::string(c.name) + ", " + KindName(kind) + ": ";
      TestModel model(ChainCircuit::Sizes());
      ChainCircuit::State() = {};
      ChainCircuit::State().fixedControl = c.fixedControl;
      if (c.fixedControl) {
        const int fixed[] = {ChainCircuit::kControl};
        SetGlobalSystemFixed(model.system(), 1, fixed);
        SetVar(ChainCircuit::kControl, 1.6);
      }
      qortest::SetRequest({3, {}, {ChainCircuit::kControl},
                           {ChainCircuit::kObserverW, ChainCircuit::kObserverX3}});
      double y[3] = {0.8, -0.3, 0.5};
      double yp[3] = {0.1, 0.2, 0.3};
      GlobalSystem *s = model.system();
      MatrixPtr E = Create(3, 3, kind), A = Create(3, 3, kind), B = Create(3, 1, kind),
                C = Create(2, 3, kind), D = Create(2, 1, kind), F = Create(2, 3, kind);
      ASSERT_EQ(DComputeE(s, 3, 3, 0.0, y, yp, 0, E.get()), 1);
      ASSERT_EQ(DComputeA(s, 3, 3, 0.0, y, yp, 0, A.get()), 1);
      ASSERT_EQ(DComputeB(s, 3, 3, 1, 0.0, y, yp, B.get()), 1);
      ASSERT_EQ(DComputeC(s, 3, 2, 3, 0.0, y, yp, C.get()), 1);
      ASSERT_EQ(DComputeD(s, 3, 2, 1, 0.0, y, yp, D.get()), 1);
      ASSERT_EQ(DComputeF(s, 3, 2, 3, 0.0, y, yp, F.get()), 1);
      ExpectMatrixNear(Read(E.get()), c.E, kRoundingFloor, what + "E");
      ExpectMatrixNear(Read(A.get()), c.A, kRoundingFloor, what + "A");
      ExpectMatrixNear(Read(B.get()), c.B, kRoundingFloor, what + "B");
      ExpectMatrixNear(Read(C.get()), c.C, kRoundingFloor, what + "C");
      ExpectMatrixNear(Read(D.get()), c.D, kRoundingFloor, what + "D");
      ExpectMatrixNear(Read(F.get()), c.F, kRoundingFloor, what + "F");
      if (c.fixedControl) {
        EXPECT_EQ(GetVar(ChainCircuit::kControl), 1.6) << what;
      }
    }
  }
}

// ------------------------------------------------------ marker protocol

TEST(MarkerProtocol, ComputedControlIsPerturbedRightAfterItsProducer) {
  TestModel model(ChainCircuit::Sizes());
  ChainCircuit::State() = {};
  qortest::SetRequest({3, {}, {ChainCircuit::kControl}, {}});
  double y[3] = {0.8, -0.3, 0.5};
  double yp[3] = {0.1, 0.2, 0.3};
  MatrixPtr B = Create(3, 1, 0);
  ASSERT_EQ(DComputeB(model.system(), 3, 3, 1, 0.0, y, yp, B.get()), 1);
  ExpectMatrixNear(Read(B.get()), {{0}, {1}, {0}}, kRoundingFloor, "B");

  const auto &evaluations = ChainCircuit::State().evaluations;
  ASSERT_EQ(evaluations.size(), 11u);  // one at the point, then 5 pairs
  EXPECT_EQ(evaluations[0].entryFlag, 1);
  EXPECT_EQ(evaluations[0].controlAtRow2, 1.6);  // v = 2 x1 at the point
  int plus = 0, minus = 0;
  for (size_t e = 1; e < evaluations.size(); ++e) {
    const qortest::Evaluation &ev = evaluations[e];
    SCOPED_TRACE("evaluation " + std::to_string(e));
    EXPECT_EQ(ev.entryFlag, 5);
    EXPECT_EQ(ev.perturbationCall, 1);
    // Upstream of the producer the control holds the marker, downstream its
    // computed value moved by the perturbation; then the flag is 1.
    EXPECT_EQ(ev.controlAtRow1, -1e30);
    EXPECT_EQ(ev.controlAtRow2, 2.0 * 0.8 + ev.sign * ev.perturb);
    EXPECT_NE(ev.perturb, 0.0);
    EXPECT_EQ(ev.flagAtEnd, 1);
    (ev.sign > 0 ? plus : minus) += 1;
    EXPECT_EQ(ev.sign, e % 2 == 1 ? 1.0 : -1.0);
  }
  EXPECT_EQ(plus, 5);
  EXPECT_EQ(minus, 5);
  EXPECT_EQ(PerturbationCall(), 0);
  EXPECT_EQ(GetVar(ChainCircuit::kControl), 1.6);
}

TEST(MarkerProtocol, FixedControlIsSetDirectlyAndRestoredExactly) {
  TestModel model(ChainCircuit::Sizes());
  ChainCircuit::State() = {};
  ChainCircuit::State().fixedControl = true;
  const int fixed[] = {ChainCircuit::kControl};
  SetGlobalSystemFixed(model.system(), 1, fixed);
  const double v = 0.1 + 0.2;  // not a round number, so a sloppy restore shows
  SetVar(ChainCircuit::kControl, v);
  qortest::SetRequest({3, {}, {ChainCircuit::kControl}, {}});
  double y[3] = {0.8, -0.3, 0.5};
  double yp[3] = {0.1, 0.2, 0.3};
  MatrixPtr B = Create(3, 1, 1);
  ASSERT_EQ(DComputeB(model.system(), 3, 3, 1, 0.0, y, yp, B.get()), 1);
  ExpectMatrixNear(Read(B.get()), {{0}, {1}, {0}}, kRoundingFloor, "B");
  EXPECT_EQ(GetVar(ChainCircuit::kControl), v);

  const auto &evaluations = ChainCircuit::State().evaluations;
  ASSERT_EQ(evaluations.size(), 11u);
  for (size_t e = 1; e < evaluations.size(); ++e) {
    const qortest::Evaluation &ev = evaluations[e];
    const double moved = e % 2 == 1 ? v + ev.perturb : v - ev.perturb;
    EXPECT_EQ(ev.sign, 0.0);
    EXPECT_EQ(ev.controlAtRow1, moved) << e;  // set before the evaluation
    EXPECT_EQ(ev.controlAtRow2, moved) << e;  // and not moved a second time
    EXPECT_EQ(ev.flagAtEnd, 1) << e;
  }
}

TEST(MarkerProtocol, FixedControlAtZeroIsMovedByOneTimesTenToTheMinusEight) {
  TestModel model(ChainCircuit::Sizes());
  ChainCircuit::State() = {};
  ChainCircuit::State().fixedControl = true;
  const int fixed[] = {ChainCircuit::kControl};
  SetGlobalSystemFixed(model.system(), 1, fixed);
  qortest::SetRequest({3, {}, {ChainCircuit::kControl}, {}});
  double y[3] = {0.8, -0.3, 0.5};
  double yp[3] = {0, 0, 0};
  MatrixPtr B = Create(3, 1, 0);
  ASSERT_EQ(DComputeB(model.system(), 3, 3, 1, 0.0, y, yp, B.get()), 1);
  const auto &evaluations = ChainCircuit::State().evaluations;
  ASSERT_GE(evaluations.size(), 3u);
  EXPECT_EQ(evaluations[1].controlAtRow2, 1e-8);
  EXPECT_EQ(evaluations[2].controlAtRow2, -1e-8);
  EXPECT_EQ(GetVar(ChainCircuit::kControl), 0.0);
}

// A control nothing computes and that is not fixed keeps the marker through
// the evaluation; it must not stay in the variable array afterwards.
TEST(MarkerProtocol, MarkerNoProducerReplacedIsTakenBack) {
  TestModel model(ChainCircuit::Sizes());
  ChainCircuit::State() = {};
  ChainCircuit::State().fixedControl = true;  // no producer, but not in the fixed list
  SetVar(ChainCircuit::kControl, 0.25);
  qortest::SetRequest({3, {}, {ChainCircuit::kControl}, {ChainCircuit::kObserverW}});
  double y[3] = {0.8, -0.3, 0.5};
  double yp[3] = {0.1, 0.2, 0.3};
  MatrixPtr B = Create(3, 1, 0), D = Create(1, 1, 0);
  ASSERT_EQ(DComputeB(model.system(), 3, 3, 1, 0.0, y, yp, B.get()), 1);
  ASSERT_EQ(DComputeD(model.system(), 3, 1, 1, 0.0, y, yp, D.get()), 1);
  // The evaluations never saw a moved control: every column is zero.
  ExpectMatrixNear(Read(B.get()), {{0}, {0}, {0}}, 0.0, "B");
  ExpectMatrixNear(Read(D.get()), {{0}}, 0.0, "D");
  EXPECT_EQ(GetVar(ChainCircuit::kControl), 0.25);
  // A later evaluation of the model sees the value, not the marker.
  double delta[3];
  int flag = 0;
  ChainCircuit::Residual(model.system(), 0.0, y, yp, delta, &flag);
  EXPECT_EQ(ChainCircuit::State().evaluations.back().controlAtRow2, 0.25);
}

// Columns over unknowns and derivatives never move a control, even when a
// control column came before.
TEST(MarkerProtocol, UnknownColumnsClearTheControlIndex) {
  TestModel model(ChainCircuit::Sizes());
  ChainCircuit::State() = {};
  qortest::SetRequest({3, {}, {ChainCircuit::kControl}, {ChainCircuit::kObserverW}});
  double y[3] = {0.8, -0.3, 0.5};
  double yp[3] = {0.1, 0.2, 0.3};
  MatrixPtr B = Create(3, 1, 0), A = Create(3, 3, 0);
  ASSERT_EQ(DComputeB(model.system(), 3, 3, 1, 0.0, y, yp, B.get()), 1);
  EXPECT_EQ(qor::LinearisationPerturbation().PINDEX, ChainCircuit::kControl);
  ChainCircuit::State().evaluations.clear();
  ASSERT_EQ(DComputeA(model.system(), 3, 3, 0.0, y, yp, 0, A.get()), 1);
  EXPECT_EQ(qor::LinearisationPerturbation().PINDEX, -1);
  for (const qortest::Evaluation &ev : ChainCircuit::State().evaluations) {
    EXPECT_EQ(ev.flagAtEnd, 5);  // nothing lowered the flag
    EXPECT_EQ(ev.controlAtRow2, 2.0 * ev.y[0]);
  }
}

// ------------------------------------------------------- cost of a column

TEST(ColumnCost, ZeroColumnTakesThreeTrialsAndADependentColumnTen) {
  TestModel model(ChainCircuit::Sizes());
  qortest::SetRequest({3, {}, {}, {}});
  double y[3] = {0.8, -0.3, 0.5};
  double yp[3] = {0.1, 0.2, 0.3};
  double *plus = nullptr, *minus = nullptr, **columns = nullptr, *work = nullptr;
  ASSERT_EQ(CreateLAStorage(&minus, &plus, &columns, &work, 1, 3, 3), 1);

  // x3 is algebraic: no row depends on x3'. Steps d, 1000 d, 10^6 d.
  ChainCircuit::State() = {};
  DComputeEColumn(model.system(), 3, 3, 0.0, y, yp, 2, 1, columns, plus, minus, work);
  const auto &zero = ChainCircuit::State().evaluations;
  ASSERT_EQ(zero.size(), 6u);
  EXPECT_EQ(work[0], 0.0);
  EXPECT_EQ(work[1], 0.0);
  EXPECT_EQ(work[2], 0.0);
  const double d = 1e-7 * 0.3 + 1e-8;
  const double steps[] = {d, d * 1000, d * 1000 * 1000};
  for (int trial = 0; trial < 3; ++trial) {
    EXPECT_EQ(zero[2 * trial].yp[2], 0.3 + steps[trial]) << trial;
    EXPECT_EQ(zero[2 * trial + 1].yp[2], 0.3 - steps[trial]) << trial;
  }
  EXPECT_EQ(yp[2], 0.3);

  ChainCircuit::State() = {};
  DComputeEColumn(model.system(), 3, 3, 0.0, y, yp, 0, 1, columns, plus, minus, work);
  EXPECT_EQ(ChainCircuit::State().evaluations.size(), 10u);
  EXPECT_NEAR(work[0], 1.0, kRoundingFloor);
  EXPECT_EQ(work[1], 0.0);
  EXPECT_EQ(work[2], 0.0);
  FreeLAStorage(minus, plus, columns, work);
}

// ----------------------------------------------- Richardson improvement

struct ImprovementCase {
  const char *source;
  std::vector<double> estimates;  // smallest step first
  double expected;
  double tolerance;
};

TEST(Richardson, ImprovesFiveEstimates) {
  // D + c h_k^2 and D + c h_k^2 + e h_k^4 with h_k = 4^k h: one level of the
  // table (ratio 16) removes the h^2 term, the next (256) the h^4 term.
  const double D = 2.5, c = 3.0, e = -7.0, h = 1e-3;
  std::vector<double> quadratic, quartic;
  for (int k = 0; k < 5; ++k) {
    const double hk = std::pow(4.0, k) * h;
    quadratic.push_back(D + c * hk * hk);
    quartic.push_back(D + c * hk * hk + e * hk * hk * hk * hk);
  }
  const ImprovementCase cases[] = {
      {"all equal", {1, 1, 1, 1, 1}, 1.0, 0.0},
      {"one outlier: the tightest triple lies among the ones", {1, 1, 1, 1, 2}, 1.0, 0.0},
      {"all zero", {0, 0, 0, 0, 0}, 0.0, 0.0},
      {"D + c h^2", quadratic, D, 1e-12},
      {"D + c h^2 + e h^4", quartic, D, 1e-12},
  };
  for (const ImprovementCase &ic : cases) {
    std::vector<std::vector<double>> buffers(5, std::vector<double>(1));
    std::vector<double *> columns;
    for (int k = 0; k < 5; ++k) {
      buffers[k][0] = ic.estimates[k];
      columns.push_back(buffers[k].data());
    }
    double out = -99.0;
    ImproveAccuracy(columns.data(), 1, 5, 16.0, &out);
    EXPECT_NEAR(out, ic.expected, ic.tolerance) << ic.source;
  }
}

TEST(Richardson, TableLevelsUseGrowingRatios) {
  // Three estimates 1, 2, 4 with ratio 2 and factor 3: level 1 (q 2) gives 0
  // and 0, level 2 (q 6) gives 0.
  double table[6] = {1, 2, 4, -1, -1, -1};
  ApplyRichardson(table, 3, 2.0, 3.0);
  EXPECT_EQ(table[3], 0.0);
  EXPECT_EQ(table[4], 0.0);
  EXPECT_EQ(table[5], 0.0);
  double other[6] = {1, 3, 4, -1, -1, -1};
  ApplyRichardson(other, 3, 2.0, 3.0);
  EXPECT_EQ(other[3], -1.0);  // (2 - 3) / 1
  EXPECT_EQ(other[4], 2.0);   // (6 - 4) / 1
  EXPECT_EQ(other[5], -1.6);  // (6 (-1) - 2) / 5
}

TEST(Richardson, AllZerosCountsANaNAsNonZero) {
  const double zeros[3] = {0.0, -0.0, 0.0};
  const double withNaN[3] = {0.0, std::nan(""), 0.0};
  EXPECT_EQ(AllZeros(3, zeros), 1);
  EXPECT_EQ(AllZeros(3, withNaN), 0);
  EXPECT_EQ(AllZeros(0, zeros), 1);
}

// ------------------------------------------------------------- storage

// Fails the n-th allocation from now, counting every allocation.
struct Allocations {
  static int &failAt() {
    static int n = 0;
    return n;
  }
  static int &made() {
    static int n = 0;
    return n;
  }
  static void *Allocate(size_t bytes) {
    if (++made() == failAt()) return nullptr;
    return std::malloc(bytes);
  }
  explicit Allocations(int failing) {
    failAt() = failing;
    made() = 0;
    qor::SetLAStorageAllocator(&Allocate);
  }
  ~Allocations() { qor::SetLAStorageAllocator(nullptr); }
};

constexpr const char *kStorageMessage = "\n\nCan't malloc storage for linear analysis array\n\n";

TEST(Storage, AsksForWhatTheArgumentsSay) {
  struct Case {
    const char *name;
    bool save, second, work;
    int allocations;  // save vectors, pointer array, 5 buffers, work vector
  } cases[] = {{"everything", true, true, true, 9},
               {"one save vector", true, false, true, 8},
               {"no save vectors", false, true, true, 7},
               {"no work vector", true, true, false, 8}};
  for (const Case &c : cases) {
    Allocations counting(0);
    double *s1 = nullptr, *s2 = nullptr, **columns = nullptr, *work = nullptr;
    ASSERT_EQ(CreateLAStorage(&s1, c.second ? &s2 : nullptr, &columns, c.work ? &work : nullptr,
                              c.save ? 1 : 0, 4, 6),
              1)
        << c.name;
    EXPECT_EQ(Allocations::made(), c.allocations) << c.name;
    EXPECT_EQ(s1 != nullptr, c.save) << c.name;
    EXPECT_EQ(s2 != nullptr, c.save && c.second) << c.name;
    EXPECT_EQ(work != nullptr, c.work) << c.name;
    for (int k = 0; k < 5; ++k) columns[k][3] = 1.0;  // rows doubles each
    if (work != nullptr) work[5] = 1.0;                // max(rows, neq)
    if (s1 != nullptr) s1[5] = 1.0;                    // neq
    FreeLAStorage(s1, s2, columns, work);
  }
}

// Every failing allocation releases what was made before it (the sanitizer
// build sees any leak); only the save vectors and the pointer array report.
TEST(Storage, EveryFailureReleasesAndReturnsZero) {
  for (int failing = 1; failing <= 9; ++failing) {
    qortest::CaptureMessages capture;
    Allocations allocations(failing);
    double *s1 = nullptr, *s2 = nullptr, **columns = nullptr, *work = nullptr;
    EXPECT_EQ(CreateLAStorage(&s1, &s2, &columns, &work, 1, 4, 6), 0) << failing;
    EXPECT_EQ(capture.err(), failing <= 3 ? kStorageMessage : "") << failing;
    EXPECT_EQ(s1, nullptr);
    EXPECT_EQ(columns, nullptr);
    EXPECT_EQ(work, nullptr);
  }
}

TEST(Storage, MatrixRoutineReportsAndReturnsZeroWithoutEvaluating) {
  struct Case {
    int failing;
    std::string messages;
  } cases[] = {{1, std::string(kStorageMessage) + kStorageMessage},  // a save vector
               {5, kStorageMessage}};                               // a column buffer
  for (const Case &c : cases) {
    TestModel model(PolynomialCircuit::Sizes());
    PolynomialCircuit::Evaluations() = 0;
    qortest::CaptureMessages capture;
    double y[3] = {1.3, -0.7, 2.1};
    double yp[3] = {0, 0, 0};
    MatrixPtr A = Create(3, 3, 0);
    Allocations allocations(c.failing);
    EXPECT_EQ(DComputeA(model.system(), 3, 3, 0.0, y, yp, 1, A.get()), 0);
    EXPECT_EQ(capture.err(), c.messages);
    EXPECT_EQ(PolynomialCircuit::Evaluations(), 0);
  }
}

TEST(Storage, ImprovementWithoutItsTableGivesTheFirstEstimate) {
  double b0[2] = {1.0, 0.0}, b1[2] = {2.0, 0.0}, b2[2] = {3.0, 0.0}, b3[2] = {4.0, 0.0},
         b4[2] = {5.0, 0.0};
  double *columns[5] = {b0, b1, b2, b3, b4};
  double out[2] = {-1, -1};
  Allocations allocations(1);
  ImproveAccuracy(columns, 2, 5, 16.0, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 0.0);
}

// ------------------------------------------------------------- misuse

TEST(Linearisation, MatrixOfTheWrongSizeIsRefusedBeforeAnyEvaluation) {
  TestModel model(PolynomialCircuit::Sizes());
  PolynomialCircuit::Evaluations() = 0;
  qortest::CaptureMessages capture;
  double y[3] = {1.3, -0.7, 2.1};
  double yp[3] = {0, 0, 0};
  MatrixPtr small = Create(2, 2, 0);
  EXPECT_EQ(DComputeA(model.system(), 3, 3, 0.0, y, yp, 1, small.get()), 0);
  EXPECT_EQ(DComputeE(model.system(), 3, 3, 0.0, y, yp, 1, nullptr), 0);
  EXPECT_EQ(PolynomialCircuit::Evaluations(), 0);
  EXPECT_NE(capture.err().find("DComputeA"), std::string::npos);
}

// A fatal error inside the residual ends the column, but the perturbed
// unknown and the perturbation-call flag are put back on the way out.
TEST(Linearisation, FatalErrorInTheResidualLeavesTheSolutionIntact) {
  static int calls;
  calls = 0;
  TestModel model({3, 3, 3, [](GlobalSystem *s, double t, double *y, double *yp, double *d,
                               int *f) {
                     if (++calls == 3) QorExit(7);
                     PolynomialCircuit::Residual(s, t, y, yp, d, f);
                   }});
  qortest::CaptureMessages capture;
  double y[3] = {1.3, -0.7, 2.1};
  double yp[3] = {0, 0, 0};
  MatrixPtr A = Create(3, 3, 1);
  EXPECT_EQ(qor::GuardStatus("test", [&] {
              return DComputeA(model.system(), 3, 3, 0.0, y, yp, 1, A.get()) == 1 ? 0 : 2;
            }),
            7);
  EXPECT_EQ(y[0], 1.3);
  EXPECT_EQ(PerturbationCall(), 0);
}

// A warm-started term, as a pipe's flux: q = y0^2 by a pass that keeps half of
// its start's error, the start m being the last answer of an evaluation that
// is not locked. Kept with the evaluation memories.
struct WarmTerm {
  double m = 0.0, saved = 0.0;
};
WarmTerm &Warm() {
  static WarmTerm w;
  return w;
}
void SaveWarm() { Warm().saved = Warm().m; }
void RestoreWarm() { Warm().m = Warm().saved; }
void WarmResidual(GlobalSystem *, double, double *y, double *yp, double *delta, int *ires) {
  const double target = y[0] * y[0];
  const double q = target + 0.5 * (Warm().m - target);
  if (*ires != 1) Warm().m = q;
  delta[0] = q - yp[0];
  delta[1] = y[0] + y[1] - yp[1];
}

// Every evaluation of a linearisation starts from the memory it began with:
// dq/dy0 = y0 (the start's half held at m), the same matrices when the
// linearisation is repeated, and the memory as it was at the end.
TEST(Linearisation, EveryEvaluationStartsFromTheMemoryTheLinearisationBeganWith) {
  qor::ResetEvaluationMemories();
  qor::AddEvaluationMemory(&SaveWarm, &RestoreWarm);
  Warm() = {0.3, 0.0};
  TestModel model({2, 2, 2, &WarmResidual});
  double y[2] = {1.5, 0.5};
  double yp[2] = {0.0, 0.0};
  Matrix first, again;
  for (Matrix *out : {&first, &again}) {
    MatrixPtr A = Create(2, 2, 0);
    ASSERT_EQ(DComputeA(model.system(), 2, 2, 0.0, y, yp, 1, A.get()), 1);
    *out = Read(A.get());
    EXPECT_EQ(Warm().m, 0.3);
  }
  EXPECT_NEAR(first[0][0], 1.5, 1e-8);
  EXPECT_EQ(first, again);
  qor::ResetEvaluationMemories();
}

}  // namespace
