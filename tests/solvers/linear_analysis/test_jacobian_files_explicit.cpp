// The numbered Jacobian files of explicit models: the file of a model with a
// hand-computed linearisation line by line, the numbering across calls and
// runs, the batch extension, the failure paths, and the matrices on demand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/explicit_run.h"
#include "../../support/jacobian_file_reader.h"
#include "../../support/linearisation_circuits.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

namespace fs = std::filesystem;
using qortest::ExpectNear;
using qortest::Format;
using qortest::JacobianFile;
using qortest::explicit_problems::EvaluationHook;
using qortest::explicit_problems::LinearisedPair;

// Central differences refined by extrapolation are exact for these
// low-degree models up to rounding, which the steps 1e-7 |x| + 1e-8 amplify
// to eps |f| / d, a few 1e-9 here.
constexpr double kLinearised = 1e-8;

class ExplicitJacobianFiles : public qortest::ExplicitRunTest {
 protected:
  // The model of LinearisedPair with its control u and observer w requested.
  void StartPair() {
    Start(LinearisedPair::Descriptor(), qortest::ExplicitRunOptions{});
    qortest::SetRequest({2, {}, {LinearisedPair::kControl}, {LinearisedPair::kObserver}});
  }
};

// f1 = -2 x1 + x2 + 3u, f2 = x1 x2 - 5 x2 + u^2, w = x1 + 2u at x = (1, 2),
// u = 0.5, t = 0.25: header, A, B, C, D, the free values, nothing else.
TEST_F(ExplicitJacobianFiles, FileHoldsTheLinearModelWithoutReduction) {
  StartPair();
  std::vector<int> linearising;
  EvaluationHook() = [&](GlobalSystem *, double, const double *) {
    linearising.push_back(islinearization_());
  };
  LDoLinearAnalysis(system, 2, 0.25, y());
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(islinearization_(), 0);
  EXPECT_EQ(linearising, std::vector<int>(linearising.size(), 1));

  JacobianFile file("linpair_.jac0");
  EXPECT_EQ(file.size(), 9u);
  EXPECT_EQ(file.Next(), "2 1 1 " + Format("%25.14e", 0.25));
  ExpectNear(file.Matrix(2, 2), {{-2, 1}, {2, -4}}, kLinearised, "A");
  ExpectNear(file.Matrix(2, 1), {{3}, {1}}, kLinearised, "B");
  ExpectNear(file.Matrix(1, 2), {{1, 0}}, kLinearised, "C");
  ExpectNear(file.Matrix(1, 1), {{2}}, kLinearised, "D");
  EXPECT_EQ(file.Values(2), (std::vector<double>{1.0, 2.0}));
  EXPECT_TRUE(file.AtEnd());
  for (size_t i = 0; i < file.size(); ++i)
    EXPECT_EQ(file.line(i).find("nilpotency"), std::string::npos);
}

// Two calls write .jac0 and .jac1; the end of the run restarts the numbering.
TEST_F(ExplicitJacobianFiles, NumberingPerRunAndBatchExtension) {
  StartPair();
  LDoLinearAnalysis(system, 2, 0.0, y());
  LDoLinearAnalysis(system, 2, 1.0, y());
  EXPECT_TRUE(fs::exists("linpair_.jac0"));
  EXPECT_TRUE(fs::exists("linpair_.jac1"));
  EXPECT_EQ(qor::ExplicitJacobianFileIndex(), 2);
  EXPECT_EQ(qor::JacobianFileIndex(), 0) << "the implicit model's numbering is its own";

  StartPair();  // ends the first run
  fs::remove("linpair_.jac0");
  ConstructFileNames(system, "linpair_", "b2");
  LDoLinearAnalysis(system, 2, 0.0, y());
  EXPECT_TRUE(fs::exists("linpair_.jac0.b2"));
  EXPECT_FALSE(fs::exists("linpair_.jac0"));
}

// A file that does not open is reported and uses up its number.
TEST_F(ExplicitJacobianFiles, UnopenableFileUsesUpItsNumber) {
  StartPair();
  ConstructFileNames(system, "missing/linpair_", nullptr);
  LDoLinearAnalysis(system, 2, 0.0, y());
  EXPECT_EQ(capture.err(), "\n\nUnable to open file for linear analysis results.\n\n");
  EXPECT_EQ(qor::ExplicitJacobianFileIndex(), 1);
  EXPECT_EQ(islinearization_(), 0);
}

// C cannot be computed (its observer names no variable): the file keeps the
// header, A and B, and the run goes on.
TEST_F(ExplicitJacobianFiles, FailedMatrixLeavesThePartialFile) {
  StartPair();
  qortest::SetRequest({2, {}, {LinearisedPair::kControl}, {99}});
  LDoLinearAnalysis(system, 2, 0.5, y());
  EXPECT_NE(capture.err().find("LComputeC: observer 0 names no model variable."),
            std::string::npos);
  JacobianFile file("linpair_.jac0");
  EXPECT_EQ(file.size(), 5u);
  EXPECT_EQ(file.Next(), "2 1 1 " + Format("%25.14e", 0.5));
  ExpectNear(file.Matrix(2, 2), {{-2, 1}, {2, -4}}, kLinearised, "A");
  ExpectNear(file.Matrix(2, 1), {{3}, {1}}, kLinearised, "B");
  EXPECT_EQ(islinearization_(), 0);
}

struct MatrixDeleter {
  void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
};
using Matrix = std::unique_ptr<SparseMatrix, MatrixDeleter>;

double Dense(const Matrix &m, int r, int c) { return m->values[c * m->rows + r]; }

// The same matrices into the caller's records; no file.
TEST_F(ExplicitJacobianFiles, OnDemandFillsTheCallersMatrices) {
  StartPair();
  Matrix A(GetSparseMatrixPtr(2, 2, 0)), B(GetSparseMatrixPtr(1, 2, 0)),
      C(GetSparseMatrixPtr(2, 1, 0)), D(GetSparseMatrixPtr(1, 1, 0));
  EXPECT_EQ(LDoLinearAnalysisOnDemand(system, 2, 0.25, y(), A.get(), B.get(), C.get(), D.get()),
            1);
  const double want[][2] = {{-2, 1}, {2, -4}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_NEAR(Dense(A, r, c), want[r][c], kLinearised);
  EXPECT_NEAR(Dense(B, 0, 0), 3.0, kLinearised);
  EXPECT_NEAR(Dense(B, 1, 0), 1.0, kLinearised);
  EXPECT_NEAR(Dense(C, 0, 0), 1.0, kLinearised);
  EXPECT_NEAR(Dense(C, 0, 1), 0.0, kLinearised);
  EXPECT_NEAR(Dense(D, 0, 0), 2.0, kLinearised);
  EXPECT_FALSE(fs::exists("linpair_.jac0"));
  EXPECT_EQ(islinearization_(), 0);

  qortest::SetRequest({2, {}, {LinearisedPair::kControl}, {99}});
  EXPECT_EQ(LDoLinearAnalysisOnDemand(system, 2, 0.25, y(), A.get(), B.get(), C.get(), D.get()),
            0);
}

}  // namespace
