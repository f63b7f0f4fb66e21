// Index reduction of small descriptor systems whose explicit form is known by
// hand, run through the dense and the column-compressed implementation alike.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../random_matrices.h"
#include "../reference_lapack.h"
#include "solvers/linear_analysis/index_reduction.h"
#include "solvers/linear_analysis/index_reduction_sparse.h"
#include "solvers/sparse/sparse_matrix.h"
#include "../sparse_helpers.h"

namespace {

using qortest::MatrixPtr;
using Rows = std::vector<std::vector<double>>;  // row-major, for readability

constexpr int kDense = 0;
constexpr int kSparse = 1;

MatrixPtr Build(const Rows &rows, int kind) {
  if (rows.empty()) return nullptr;
  const int r = static_cast<int>(rows.size());
  const int c = static_cast<int>(rows[0].size());
  MatrixPtr m(GetSparseMatrixPtr(c, r, kind));
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) SetMatValue(m.get(), i, j, rows[i][j]);
  return m;
}

Rows Read(SparseMatrix *m) {
  if (m == nullptr) return {};
  Rows out(static_cast<size_t>(m->rows), std::vector<double>(static_cast<size_t>(m->columns)));
  for (int i = 0; i < m->rows; ++i)
    for (int j = 0; j < m->columns; ++j) out[i][j] = GetMatValue(m, i, j);
  return out;
}

void ExpectNear(const Rows &got, const Rows &want, double tol, const std::string &what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << what;
    for (size_t j = 0; j < want[i].size(); ++j) {
      EXPECT_NEAR(got[i][j], want[i][j], tol * std::fmax(1.0, std::fabs(want[i][j])))
          << what << " (" << i << ", " << j << ")";
    }
  }
}

// A descriptor system E x' = A x + B u, w = C x + D u + F x'.
struct Descriptor {
  Rows E, A, B, C, D, F;
};

// What a reduction leaves, read back into plain rows.
struct Reduced {
  int ok = 0;
  int counter = 0;
  std::vector<int> pivots;
  Rows A, B, B1, B2, B3, C, D, D1, D2, D3;
};

// Runs the reduction of the given kind and, on success, folds F into C and D
// as the Jacobian writer does.
Reduced Reduce(const Descriptor &sys, int kind) {
  MatrixPtr E = Build(sys.E, kind), A = Build(sys.A, kind), B = Build(sys.B, kind),
            C = Build(sys.C, kind), D = Build(sys.D, kind), F = Build(sys.F, kind);
  SparseMatrix *B1 = nullptr, *B2 = nullptr, *B3 = nullptr, *D1 = nullptr, *D2 = nullptr,
               *D3 = nullptr;
  Reduced out;
  auto reduce = kind == kSparse ? &AttemptSparseReduction : &AttemptReduction;
  out.ok = reduce(&out.counter, E.get(), A.get(), B.get(), C.get(), D.get(), F.get(), &B1, &B2,
                  &B3, &D1, &D2, &D3);
  // Whatever happened, the caller owns the created matrices.
  MatrixPtr owned[] = {MatrixPtr(B1), MatrixPtr(B2), MatrixPtr(B3),
                       MatrixPtr(D1), MatrixPtr(D2), MatrixPtr(D3)};
  out.pivots.assign(E->pivots, E->pivots + E->columns);
  if (out.ok) {
    auto fold = kind == kSparse ? &SparseReconstructCandD : &ReconstructCandD;
    fold(A.get(), B.get(), B1, B2, B3, C.get(), D.get(), D1, D2, D3, F.get());
  }
  for (SparseMatrix *m : {A.get(), B.get(), B1, B2, B3, C.get(), D.get()}) {
    if (m != nullptr && m->kind == 1) {
      EXPECT_TRUE(qortest::ColumnsAreValid(m));
    }
  }
  out.A = Read(A.get());
  out.B = Read(B.get());
  out.B1 = Read(B1);
  out.B2 = Read(B2);
  out.B3 = Read(B3);
  out.C = Read(C.get());
  out.D = Read(D.get());
  out.D1 = Read(D1);
  out.D2 = Read(D2);
  out.D3 = Read(D3);
  return out;
}

const char *KindName(int kind) { return kind == kSparse ? "column-compressed" : "dense"; }

Rows Zeros(int rows, int columns) {
  return Rows(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(columns), 0.0));
}

// The n-unknown chain  x2' = -x1, x3' = -x2, ..., xn' = -x(n-1), 0 = -xn + u:
// E the upper shift, A = -I, the control (when asked) in the last row. Its
// solution is xn = u, x(n-1) = -u', ..., so x1' involves the n-th derivative
// of u and the reduction needs n differentiations.
Descriptor Chain(int n, bool control, bool observer) {
  Descriptor d;
  d.E = Zeros(n, n);
  d.A = Zeros(n, n);
  for (int i = 0; i < n; ++i) {
    if (i + 1 < n) d.E[i][i + 1] = 1.0;
    d.A[i][i] = -1.0;
  }
  if (control) {
    d.B = Zeros(n, 1);
    d.B[n - 1][0] = 1.0;
  }
  if (observer) {
    d.C = Zeros(1, n);
    d.C[0][0] = 1.0;
    d.F = Zeros(1, n);
    if (control) d.D = Zeros(1, 1);
  }
  return d;
}

// ------------------------------------------------------------- ODE systems

// A non-singular E: no differentiation, A becomes E^-1 A and B E^-1 B, with
// LAPACK's solve as the oracle; C gains F E^-1 A and D gains F E^-1 B.
TEST(IndexReduction, NonSingularEGivesTheInverseTimesAAndB) {
  const int s = 6, nc = 2, no = 2;
  std::mt19937 rng(20261214);
  const std::vector<double> e = qortest::RandomSparseMatrix(rng, s, 0.6);
  std::uniform_real_distribution<double> value(-2.0, 2.0);
  auto randomRows = [&](int r, int c) {
    Rows m = Zeros(r, c);
    for (auto &row : m)
      for (double &v : row) v = value(rng);
    return m;
  };
  Descriptor sys;
  sys.E = Zeros(s, s);
  for (int i = 0; i < s; ++i)
    for (int j = 0; j < s; ++j) sys.E[i][j] = e[i + j * s];
  sys.A = randomRows(s, s);
  sys.B = randomRows(s, nc);
  sys.C = randomRows(no, s);
  sys.D = randomRows(no, nc);
  sys.F = randomRows(no, s);

  // Oracle: solve E X = [A B] with dgesv.
  std::vector<double> lu = e, rhs(static_cast<size_t>(s) * (s + nc));
  for (int j = 0; j < s + nc; ++j)
    for (int i = 0; i < s; ++i) rhs[i + j * s] = j < s ? sys.A[i][j] : sys.B[i][j - s];
  std::vector<int> ipiv(s);
  const int n = s, nrhs = s + nc;
  int info = 0;
  dgesv_(&n, &nrhs, lu.data(), &n, ipiv.data(), rhs.data(), &n, &info);
  ASSERT_EQ(info, 0);
  Rows wantA = Zeros(s, s), wantB = Zeros(s, nc), wantC = sys.C, wantD = sys.D;
  for (int i = 0; i < s; ++i)
    for (int j = 0; j < s + nc; ++j) (j < s ? wantA[i][j] : wantB[i][j - s]) = rhs[i + j * s];
  for (int i = 0; i < no; ++i) {
    for (int k = 0; k < s; ++k) {
      for (int j = 0; j < s; ++j) wantC[i][j] += sys.F[i][k] * wantA[k][j];
      for (int j = 0; j < nc; ++j) wantD[i][j] += sys.F[i][k] * wantB[k][j];
    }
  }

  for (int kind : {kDense, kSparse}) {
    SCOPED_TRACE(KindName(kind));
    const Reduced r = Reduce(sys, kind);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.counter, 0);
    ExpectNear(r.A, wantA, 1e-12, "A");
    ExpectNear(r.B, wantB, 1e-12, "B");
    ExpectNear(r.C, wantC, 1e-12, "C");
    ExpectNear(r.D, wantD, 1e-12, "D");
    EXPECT_TRUE(r.B1.empty() && r.B2.empty() && r.B3.empty());
    EXPECT_TRUE(r.D1.empty() && r.D2.empty() && r.D3.empty());
  }
}

// ------------------------------------------------------------ DAE systems

// E = [[0, 1], [0, 0]] with x2' = x1 - 2 x2 + 3u, 0 = 0.5 x1 + 2 x2 + 5u and
// w = x1 + x1' + 2 x2'. By hand: the constraint differentiated gives
// x1' = -(2 x2' + 5u')/0.5 = -4 x1 + 8 x2 - 12u - 10u', so
// A = [[-4, 8], [1, -2]], B = [-12, 3], B1 = [-10, 0], C = [1 - 4 + 2, 8 - 4]
// = [-1, 4], D = -12 + 6 = -6, D1 = -10. One differentiation.
TEST(IndexReduction, SemiExplicitSystemWithZeroFirstColumnOfE) {
  Descriptor sys;
  sys.E = {{0, 1}, {0, 0}};
  sys.A = {{1, -2}, {0.5, 2}};
  sys.B = {{3}, {5}};
  sys.C = {{1, 0}};
  sys.D = {{0}};
  sys.F = {{1, 2}};

  for (int kind : {kDense, kSparse}) {
    SCOPED_TRACE(KindName(kind));
    const Reduced r = Reduce(sys, kind);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.counter, 1);
    // Unknown 0 ends in column 1 of E and unknown 1 in column 0.
    EXPECT_EQ(r.pivots, (std::vector<int>{1, 0}));
    ExpectNear(r.A, {{-4, 8}, {1, -2}}, 1e-14, "A");
    ExpectNear(r.B, {{-12}, {3}}, 1e-14, "B");
    ExpectNear(r.B1, {{-10}, {0}}, 1e-14, "B1");
    ExpectNear(r.C, {{-1, 4}}, 1e-14, "C");
    ExpectNear(r.D, {{-6}}, 1e-14, "D");
    ExpectNear(r.D1, {{-10}}, 1e-14, "D1");
    EXPECT_TRUE(r.B2.empty() && r.B3.empty() && r.D2.empty() && r.D3.empty());
  }
}

// The first pivot search on that E finds the 1 in column 1, exchanges the
// two columns and records the exchange in the pivot vector.
TEST(IndexReduction, PivotSearchRecordsAColumnExchange) {
  for (int kind : {kDense, kSparse}) {
    SCOPED_TRACE(KindName(kind));
    MatrixPtr E = Build({{0, 1}, {0, 0}}, kind), A = Build({{1, -2}, {0.5, 2}}, kind);
    E->pivots[0] = 0;
    E->pivots[1] = 1;
    auto search = kind == kSparse ? &DoSparseFullPivoting : &DoFullPivoting;
    EXPECT_EQ(search(E.get(), A.get(), nullptr, nullptr, nullptr, nullptr, 0), 1.0);
    EXPECT_EQ(Read(E.get()), (Rows{{1, 0}, {0, 0}}));
    EXPECT_EQ(Read(A.get()), (Rows{{1, -2}, {0.5, 2}}));  // A keeps its columns
    EXPECT_EQ(E->pivots[0], 1);
    EXPECT_EQ(E->pivots[1], 0);
    // The remaining block has vanished.
    EXPECT_EQ(search(E.get(), A.get(), nullptr, nullptr, nullptr, nullptr, 1), 0.0);
  }
  const int pivots[] = {2, 0, 1};
  EXPECT_EQ(GetColumnNumber(pivots, 3, 1), 2);
  EXPECT_EQ(GetColumnNumber(pivots, 3, 3), -1);
}

// The three-unknown chain: x3 = u, x2 = -u', x1 = u'', so by hand
// x1' = u''', x2' = -x1, x3' = -x2: three differentiations, B3 = [1, 0, 0],
// B, B1 and B2 zero; the observer w = x1 gets D_k = 0.
TEST(IndexReduction, ChainOfThreeReachesTheThirdDerivative) {
  const Descriptor sys = Chain(3, true, true);
  for (int kind : {kDense, kSparse}) {
    SCOPED_TRACE(KindName(kind));
    const Reduced r = Reduce(sys, kind);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.counter, 3);
    ExpectNear(r.A, {{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}}, 1e-14, "A");
    ExpectNear(r.B, Zeros(3, 1), 1e-14, "B");
    ExpectNear(r.B1, Zeros(3, 1), 1e-14, "B1");
    ExpectNear(r.B2, Zeros(3, 1), 1e-14, "B2");
    ExpectNear(r.B3, {{1}, {0}, {0}}, 1e-14, "B3");
    ExpectNear(r.C, {{1, 0, 0}}, 1e-14, "C");
    ExpectNear(r.D3, {{0}}, 1e-14, "D3");
  }
}

// Without controls the limit of three derivative matrices does not apply:
// the chain of four needs four differentiations and all unknowns stay 0
// (x1' = 0, x(k+1)' = -xk).
TEST(IndexReduction, ChainOfFourWithoutControlsGoesOnToTheFourthDifferentiation) {
  const Descriptor sys = Chain(4, false, false);
  for (int kind : {kDense, kSparse}) {
    SCOPED_TRACE(KindName(kind));
    const Reduced r = Reduce(sys, kind);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.counter, 4);
    ExpectNear(r.A, {{0, 0, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}}, 1e-14, "A");
    EXPECT_TRUE(r.B1.empty());
  }
}

// ------------------------------------------------------------- failures

constexpr char kUnable[] = "\n\nUnable to complete linearization.\n";
constexpr char kNotReduced[] = "Was not able to reduce implicit system.\n";
const std::string kLimitMessages = std::string(kUnable) + kNotReduced;
const std::string kNothingToMoveMessages = std::string(kUnable) + "\n\n" + kNotReduced;

struct FailureCase {
  const char *name;
  Descriptor sys;
  int kind;
  int counter;          // differentiations counted when it gave up
  std::string messages;  // the error stream
};

// x' = -x + z, 0 = u - 1: the algebraic row involves the control only.
Descriptor ControlOnlyRow() {
  return Descriptor{{{1, 0}, {0, 0}}, {{-1, 1}, {0, 0}}, {{0}, {1}}, {}, {}, {}};
}

std::vector<FailureCase> FailureCases() {
  return {
      // The dense reduction tests the moved A values only.
      {"control-only row, dense", ControlOnlyRow(), kDense, 1, kNothingToMoveMessages},
      // The column-compressed one also counts the moved control values, so it
      // differentiates on until u''' would be pushed out of B3.
      {"control-only row, column-compressed", ControlOnlyRow(), kSparse, 4, kLimitMessages},
      // x1' would need u'''': B3's coefficient would be dropped silently.
      {"chain of four, control, dense", Chain(4, true, false), kDense, 4, kLimitMessages},
      {"chain of four, control, column-compressed", Chain(4, true, false), kSparse, 4,
       kLimitMessages},
      // With controls and observers the fourth differentiation is refused.
      {"chain of four, control and observer, dense", Chain(4, true, true), kDense, 4,
       kLimitMessages},
      {"chain of four, control and observer, column-compressed", Chain(4, true, true), kSparse,
       4, kLimitMessages},
      // Without controls the seventh is refused.
      {"chain of seven, dense", Chain(7, false, false), kDense, 7, kLimitMessages},
      {"chain of seven, column-compressed", Chain(7, false, false), kSparse, 7, kLimitMessages},
  };
}

TEST(IndexReduction, IrreducibleSystemsFailWithTheirMessages) {
  for (const FailureCase &c : FailureCases()) {
    SCOPED_TRACE(c.name);
    qortest::CaptureMessages capture;
    const Reduced r = Reduce(c.sys, c.kind);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.counter, c.counter);
    EXPECT_EQ(capture.err(), c.messages);
  }
}

// The chain of six without controls is still reduced (the limit is the
// seventh differentiation).
TEST(IndexReduction, ChainOfSixWithoutControlsIsReduced) {
  for (int kind : {kDense, kSparse}) {
    SCOPED_TRACE(KindName(kind));
    const Reduced r = Reduce(Chain(6, false, false), kind);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.counter, 6);
  }
}

// --------------------------------------------------- cancellation cut-off

// One elimination step on E = [[3, 1], [1, v]], A = E, B = [1, 1/3 + d]:
// the multiplier is 1/3, so E(1, 1) and A(1, 1) become v - 1/3. A difference
// within 100 spacings of doubles is cancellation noise and becomes an exact 0
// in E and A; B takes plain differences and keeps it.
TEST(IndexReduction, EliminationCutsCancellationNoiseToZero) {
  const double third = 1.0 / 3.0;
  const double noisy = std::nextafter(std::nextafter(std::nextafter(third, 1.0), 1.0), 1.0);
  struct Case {
    const char *name;
    double v;
    bool cut;
  };
  const Case cases[] = {{"three spacings", noisy, true}, {"1e-10", third + 1e-10, false}};
  for (int kind : {kDense, kSparse}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + ", " + c.name);
      MatrixPtr E = Build({{3, 1}, {1, c.v}}, kind), A = Build({{3, 1}, {1, c.v}}, kind),
                B = Build({{1}, {c.v}}, kind);
      if (kind == kSparse) {
        EXPECT_EQ(DoSparseRowOps(E.get(), A.get(), B.get(), nullptr, nullptr, nullptr, 0), 1);
      } else {
        DoRowOps(E.get(), A.get(), B.get(), nullptr, nullptr, nullptr, 0);
      }
      const double difference = c.v - third;
      EXPECT_EQ(GetMatValue(E.get(), 1, 1), c.cut ? 0.0 : difference);
      EXPECT_EQ(GetMatValue(A.get(), 1, 1), c.cut ? 0.0 : difference);
      EXPECT_EQ(GetMatValue(B.get(), 1, 0), difference);
      EXPECT_NE(difference, 0.0);
    }
  }
}

// A missing pivot in the column-compressed elimination is reported.
TEST(IndexReduction, SparseEliminationWithoutPivotFails) {
  qortest::CaptureMessages capture;
  MatrixPtr E = Build({{0, 1}, {1, 0}}, kSparse), A = Build({{1, 0}, {0, 1}}, kSparse);
  EXPECT_EQ(DoSparseRowOps(E.get(), A.get(), nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(capture.err(), "A pivot has not been found in DoSparseRowOps\n");
}

TEST(IndexReduction, StorageUtilities) {
  EXPECT_EQ(CreateSingleMatrixStorage(0), nullptr);
  double *p = CreateSingleMatrixStorage(4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[3], 0.0);
  FreeMat(&p);
  EXPECT_EQ(p, nullptr);
}

}  // namespace
