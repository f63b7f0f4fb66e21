// Linearisation of explicit models through their derivative slot: the
// matrices of small models with hand-computed derivatives, the computed-
// control protocol, the column walk with zero columns and fixed unknowns,
// the flags and the storage failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../support/explicit_run.h"
#include "../../support/linearisation_circuits.h"
#include "solvers/linear_analysis/la_storage.h"
#include "solvers/linear_analysis/la_linearise_explicit.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

using qortest::explicit_problems::ComputedControl;
using qortest::explicit_problems::EvaluationHook;
using qortest::explicit_problems::Evaluations;
using qortest::explicit_problems::LinearisedPair;
using qortest::explicit_problems::LinearPair;
using Rows = std::vector<std::vector<double>>;

// Central differences refined by extrapolation are exact for these
// low-degree models up to rounding, which the steps 1e-7 |x| + 1e-8 amplify
// to eps |f| / d, a few 1e-9 here.
constexpr double kLinearised = 1e-8;

struct MatrixDeleter {
  void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
};
using Matrix = std::unique_ptr<SparseMatrix, MatrixDeleter>;

Matrix Make(int rows, int columns, int kind) {
  return Matrix(GetSparseMatrixPtr(columns, rows, kind));
}

void ExpectMatrix(const SparseMatrix *m, const Rows &want, const std::string &what) {
  ASSERT_EQ(m->rows, static_cast<int>(want.size())) << what;
  for (int r = 0; r < m->rows; ++r) {
    ASSERT_EQ(m->columns, static_cast<int>(want[r].size())) << what;
    for (int c = 0; c < m->columns; ++c) {
      const double got = m->kind == 1 ? GetMatValue(const_cast<SparseMatrix *>(m), r, c)
                                      : m->values[c * m->rows + r];
      EXPECT_NEAR(got, want[r][c], kLinearised) << what << " (" << r << ", " << c << ")";
    }
  }
}

class ExplicitLinearisation : public qortest::ExplicitRunTest {
 protected:
  void Start(const QorCircuitDescriptor *circuit) {
    ExplicitRunTest::Start(circuit, qortest::ExplicitRunOptions{});
  }
};

// f1 = -2 x1 + x2 + 3u, f2 = x1 x2 - 5 x2 + u^2, w = x1 + 2u at x = (1, 2),
// u = 0.5: the four matrices of the hand-computed derivatives, dense and
// column-compressed, with y and u exactly as before.
TEST_F(ExplicitLinearisation, FourMatricesOfAFixedControlModel) {
  Start(LinearisedPair::Descriptor());
  qortest::SetRequest({2, {}, {LinearisedPair::kControl}, {LinearisedPair::kObserver}});
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind ? "column-compressed" : "dense");
    const std::vector<double> before(y(), y() + 2);
    Matrix A = Make(2, 2, kind), B = Make(2, 1, kind), C = Make(1, 2, kind), D = Make(1, 1, kind);
    ASSERT_EQ(LComputeA(system, 2, 2, 0.25, y(), 0, A.get()), 1);
    ASSERT_EQ(LComputeB(system, 2, 2, 1, 0.25, y(), B.get()), 1);
    ASSERT_EQ(LComputeC(system, 2, 1, 2, 0.25, y(), C.get()), 1);
    ASSERT_EQ(LComputeD(system, 2, 1, 1, 0.25, y(), D.get()), 1);
    ExpectMatrix(A.get(), {{-2, 1}, {2, -4}}, "A");
    ExpectMatrix(B.get(), {{3}, {1}}, "B");
    ExpectMatrix(C.get(), {{1, 0}}, "C");
    ExpectMatrix(D.get(), {{2}}, "D");
    EXPECT_EQ(std::vector<double>(y(), y() + 2), before);
    EXPECT_EQ(GetVar(LinearisedPair::kControl), 0.5);
    EXPECT_EQ(PerturbationCall(), 0);
  }
  EXPECT_EQ(capture.err(), "");
}

// v = 2 x1 computed between f1 = -x1 and f2 = v - x2: the marker holds until
// v's producer has run, then f2 sees 2 x1 plus, then minus, the perturbation,
// alternately from the first perturbed evaluation; B = (0, 1).
TEST_F(ExplicitLinearisation, ComputedControlIsPerturbedRightAfterItsProducer) {
  Start(ComputedControl::Descriptor());
  qortest::SetRequest({2, {}, {ComputedControl::kControl}, {}});
  ComputedControl::Log().clear();
  Matrix B = Make(2, 1, 0);
  ASSERT_EQ(LComputeB(system, 2, 2, 1, 0.0, y(), B.get()), 1);
  ExpectMatrix(B.get(), {{0}, {1}}, "B");
  EXPECT_EQ(GetVar(ComputedControl::kControl), 3.0) << "v keeps its computed value";

  const double v = 2.0 * 1.5;
  double step = 1e-7 * v + 1e-8;  // the first trial's perturbation
  int perturbed = 0;
  for (const ComputedControl::Seen &seen : ComputedControl::Log()) {
    if (seen.flag != 5) continue;
    EXPECT_EQ(seen.vAtF1, -1e30) << "f1 runs before v's producer: it sees the marker";
    const double sign = perturbed % 2 == 0 ? 1.0 : -1.0;
    EXPECT_NEAR(seen.vUsedByF2 - v, sign * step, 1e-6 * step) << "evaluation " << perturbed;
    if (perturbed % 2 == 1) step *= 4.0;
    ++perturbed;
  }
  EXPECT_EQ(perturbed, 10) << "one trial and four refinements, plus and minus each";
}

// A column that stays exactly zero costs three trials (d, 1000 d, 1e6 d)
// and no refinement; a non-zero one one trial and four refinements.
TEST_F(ExplicitLinearisation, ZeroColumnAfterThreeTrials) {
  LinearPair::M()[0][0] = -1.0;
  LinearPair::M()[0][1] = 0.0;
  LinearPair::M()[1][0] = 2.0;
  LinearPair::M()[1][1] = 0.0;
  Start(LinearPair::Descriptor());
  qortest::SetRequest({2, {}, {}, {}});
  Evaluations() = 0;
  Matrix A = Make(2, 2, 0);
  ASSERT_EQ(LComputeA(system, 2, 2, 0.0, y(), 0, A.get()), 1);
  ExpectMatrix(A.get(), {{-1, 0}, {2, 0}}, "A");
  EXPECT_EQ(Evaluations(), 10 + 6);
}

// Rows and columns over the free unknowns of the request, or every unknown
// with all = 1.
TEST_F(ExplicitLinearisation, FixedUnknownsLeaveTheWalkUnlessAllAreAsked) {
  Start(LinearisedPair::Descriptor());
  qortest::SetRequest({2, {0}, {LinearisedPair::kControl}, {}});
  Matrix A1 = Make(1, 1, 0), B1 = Make(1, 1, 0), A2 = Make(2, 2, 0);
  ASSERT_EQ(LComputeA(system, 2, 1, 0.0, y(), 0, A1.get()), 1);
  ASSERT_EQ(LComputeB(system, 2, 1, 1, 0.0, y(), B1.get()), 1);
  ASSERT_EQ(LComputeA(system, 2, 2, 0.0, y(), 1, A2.get()), 1);
  ExpectMatrix(A1.get(), {{-4}}, "A over x2");
  ExpectMatrix(B1.get(), {{1}}, "B row of x2");
  ExpectMatrix(A2.get(), {{-2, 1}, {2, -4}}, "A over all");
}

// Every evaluation of a state column runs locked (flag 1) inside the
// perturbation-call flag.
TEST_F(ExplicitLinearisation, StateColumnsRunLockedAsPerturbationCalls) {
  Start(LinearisedPair::Descriptor());
  qortest::SetRequest({2, {}, {}, {}});
  std::vector<int> calls;
  EvaluationHook() = [&](GlobalSystem *, double, const double *) {
    calls.push_back(PerturbationCall());
  };
  Matrix A = Make(2, 2, 0);
  ASSERT_EQ(LComputeA(system, 2, 2, 0.0, y(), 0, A.get()), 1);
  EXPECT_EQ(calls, std::vector<int>(20, 1));
  EXPECT_EQ(PerturbationCall(), 0);
}

int failAfter = 0;
void *FailingAllocator(size_t bytes) {
  if (failAfter-- <= 0) return nullptr;
  return std::malloc(bytes);
}

// Scratch that cannot be allocated: the message, 0, nothing evaluated.
TEST_F(ExplicitLinearisation, StorageFailureReturnsZeroAfterItsMessage) {
  Start(LinearisedPair::Descriptor());
  qortest::SetRequest({2, {}, {LinearisedPair::kControl}, {LinearisedPair::kObserver}});
  Matrix A = Make(2, 2, 0), D = Make(1, 1, 0);
  for (int after : {0, 3}) {
    failAfter = after;
    qor::SetLAStorageAllocator(&FailingAllocator);
    capture.clear();
    Evaluations() = 0;
    EXPECT_EQ(LComputeA(system, 2, 2, 0.0, y(), 0, A.get()), 0);
    EXPECT_NE(capture.err().find("\n\nCan't malloc storage for linear analysis array\n\n"),
              std::string::npos);
    EXPECT_EQ(Evaluations(), 0);
    failAfter = after;
    EXPECT_EQ(LComputeD(system, 2, 1, 1, 0.0, y(), D.get()), 0);
  }
  qor::SetLAStorageAllocator(nullptr);
}

// A system without explicit derivatives (an implicit model) is refused.
TEST_F(ExplicitLinearisation, ModelWithoutDerivativesIsRefused) {
  Start(LinearisedPair::Descriptor());
  system->slots.explicitDerivatives = nullptr;
  qortest::SetRequest({2, {}, {}, {}});
  Matrix A = Make(2, 2, 0);
  EXPECT_EQ(LComputeA(system, 2, 2, 0.0, y(), 0, A.get()), 0);
  EXPECT_EQ(capture.err(), "\n\nLComputeA: no model derivatives to linearise.\n\n");
}

}  // namespace
