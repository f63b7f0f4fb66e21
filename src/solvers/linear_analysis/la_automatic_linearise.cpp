// The linearisations behind one analysis. The implicit model: every unknown
// free, no controls and no observers, whatever the user's request says; the
// descriptor system E x' = A x is reduced to the state matrix of x' = A x.
// The explicit model: its state matrix A directly.
#include <memory>

#include "runtime/settings/run_type_flags.h"
#include "solvers/linear_analysis/la_automatic_internal.h"
#include "solvers/linear_analysis/index_reduction.h"
#include "solvers/linear_analysis/index_reduction_sparse.h"
#include "solvers/linear_analysis/la_linearisation_flag.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_linearise.h"
#include "solvers/linear_analysis/la_linearise_explicit.h"

namespace {

// Above this many unknowns the matrices are column-compressed.
constexpr int kMaxDenseUnknowns = 50;

struct MatrixDeleter {
  void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
};
using Matrix = std::unique_ptr<SparseMatrix, MatrixDeleter>;

// What a reduction may create beside A: the derivative families of the
// controls and observers (never made here, as there are none, but released
// all the same should a reduction make them).
struct DerivativeMatrices {
  SparseMatrix *B1 = nullptr, *B2 = nullptr, *B3 = nullptr;
  SparseMatrix *D1 = nullptr, *D2 = nullptr, *D3 = nullptr;
};

}  // namespace

extern "C" void ALA_DFinishLinearization(SparseMatrix *E, SparseMatrix *B1, SparseMatrix *B2,
                                         SparseMatrix *B3, SparseMatrix *D1, SparseMatrix *D2,
                                         SparseMatrix *D3) {
  FreeSparseMatrix(E);
  FreeSparseMatrix(B1);
  FreeSparseMatrix(B2);
  FreeSparseMatrix(B3);
  FreeSparseMatrix(D1);
  FreeSparseMatrix(D2);
  FreeSparseMatrix(D3);
}

extern "C" SparseMatrix *ALA_DDoLinearAnalysis(GlobalSystem *system, int n, double t, double *y,
                                               double *yp, int *status) {
  if (status != nullptr) *status = 0;
  if (n <= 0) return nullptr;
  const int kind = n > kMaxDenseUnknowns ? 1 : 0;
  Matrix E(GetSparseMatrixPtr(n, n, kind));
  Matrix A(GetSparseMatrixPtr(n, n, kind));
  DerivativeMatrices family;
  int result = 0;
  {
    qor::LinearisationFlag flag;
    const int filled = DComputeE(system, n, n, t, y, yp, 1, E.get()) != 0 &&
                       DComputeA(system, n, n, t, y, yp, 1, A.get()) != 0;
    if (filled) {
      int nilpotency = 0;
      try {
        result = kind == 1
                     ? AttemptSparseReduction(&nilpotency, E.get(), A.get(), nullptr, nullptr,
                                              nullptr, nullptr, &family.B1, &family.B2,
                                              &family.B3, &family.D1, &family.D2, &family.D3)
                     : AttemptReduction(&nilpotency, E.get(), A.get(), nullptr, nullptr, nullptr,
                                        nullptr, &family.B1, &family.B2, &family.B3, &family.D1,
                                        &family.D2, &family.D3);
      } catch (...) {
        ALA_DFinishLinearization(E.release(), family.B1, family.B2, family.B3, family.D1,
                                 family.D2, family.D3);
        throw;
      }
    }
  }
  ALA_DFinishLinearization(E.release(), family.B1, family.B2, family.B3, family.D1, family.D2,
                           family.D3);
  if (status != nullptr) *status = result != 0 ? 1 : 0;
  return A.release();
}

extern "C" SparseMatrix *ALA_LDoLinearAnalysis(GlobalSystem *system, int n, double t, double *y,
                                               int *status) {
  if (status != nullptr) *status = 0;
  // With a request, over its free unknowns; without one (no times read in
  // this run) over every unknown, as for the implicit model.
  const qor::LADetails &request = qor::LARequest();
  const int all = request.num_LA_times > 0 ? 0 : 1;
  const int s = all == 1 ? n : n - request.num_fixed;
  if (s <= 0) return nullptr;
  Matrix A(GetSparseMatrixPtr(s, s, s > kMaxDenseUnknowns ? 1 : 0));
  {
    qor::LinearisationFlag flag;
    // A failed linearisation makes no job: the matrix goes.
    if (LComputeA(system, n, s, t, y, all, A.get()) == 0) return nullptr;
  }
  if (status != nullptr) *status = 1;
  return A.release();
}
