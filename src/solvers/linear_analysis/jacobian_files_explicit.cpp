// Linearisations of an explicit model: the numbered Jacobian files written at
// the requested times and the same matrices handed to a caller. An explicit
// model needs no reduction: its A, B, C, D are the file's model.
#include <cstdio>
#include <string>

#include "runtime/at_end.h"
#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_linearisation_flag.h"
#include "solvers/linear_analysis/la_linearise_explicit.h"

namespace {

using qor::kMaxDenseUnknowns;
using Sizes = qor::LinearisationSizes;
using qor::RequestSizes;

// The number of the next file; every run starts again from 0.
int explicitFileIndex = 0;

// Fills A, B, C, D as the sizes ask, in this order; after each one that is
// filled, done(matrix) is called. false after the failing routine's message.
template <class Done>
bool Linearise(GlobalSystem *system, int neq, double t, double *y, const Sizes &z,
               SparseMatrix *A, SparseMatrix *B, SparseMatrix *C, SparseMatrix *D, Done &&done) {
  if (z.s > 0) {
    if (LComputeA(system, neq, z.s, t, y, 0, A) == 0) return false;
    done(A);
    if (z.nc > 0) {
      if (LComputeB(system, neq, z.s, z.nc, t, y, B) == 0) return false;
      done(B);
    }
    if (z.no > 0) {
      if (LComputeC(system, neq, z.no, z.s, t, y, C) == 0) return false;
      done(C);
    }
  }
  if (z.nc > 0 && z.no > 0) {
    if (LComputeD(system, neq, z.no, z.nc, t, y, D) == 0) return false;
    done(D);
  }
  return true;
}

// The file and the four matrices, released however the linearisation ends.
struct ExplicitLinearisation {
  FILE *file = nullptr;
  SparseMatrix *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
  ExplicitLinearisation() = default;
  ExplicitLinearisation(const ExplicitLinearisation &) = delete;
  ExplicitLinearisation &operator=(const ExplicitLinearisation &) = delete;
  ~ExplicitLinearisation() { LFinishLinearization(file, A, B, C, D); }
};

}  // namespace

namespace qor {
int &ExplicitJacobianFileIndex() { return explicitFileIndex; }
}  // namespace qor

extern "C" void LFinishLinearization(FILE *file, SparseMatrix *A, SparseMatrix *B,
                                     SparseMatrix *C, SparseMatrix *D) {
  for (SparseMatrix *m : {A, B, C, D}) FreeSparseMatrix(m);
  if (file != nullptr) std::fclose(file);
}

extern "C" void LDoLinearAnalysis(GlobalSystem *system, int neq, double t, double *y) {
  if (explicitFileIndex == 0) QorResetIntAtEnd(&explicitFileIndex, 0);
  // The number is used up even when the file cannot be opened.
  const std::string path = qor::JacobianFileName(explicitFileIndex);
  ++explicitFileIndex;
  ExplicitLinearisation run;
  run.file = GetJacFileName() != nullptr ? std::fopen(path.c_str(), "w") : nullptr;
  if (run.file == nullptr) {
    qorfprintf(stderr, "\n\nUnable to open file for linear analysis results.\n\n");
    return;
  }
  const Sizes z = RequestSizes(neq);
  std::fprintf(run.file, "%d %d %d %25.14e\n", z.s, z.nc, z.no, t);
  const int kind = z.s > kMaxDenseUnknowns ? 1 : 0;
  run.A = GetSparseMatrixPtr(z.s, z.s, kind);
  run.B = GetSparseMatrixPtr(z.nc, z.s, kind);
  run.C = GetSparseMatrixPtr(z.s, z.no, kind);
  run.D = GetSparseMatrixPtr(z.nc, z.no, kind);

  qor::LinearisationFlag flag;
  // A matrix that cannot be computed ends the file where it is.
  if (Linearise(system, neq, t, y, z, run.A, run.B, run.C, run.D,
                [&](SparseMatrix *m) { WriteMatrix(run.file, m); })) {
    WriteFreeStateValues(run.file, neq, z.s, y);
  }
}

extern "C" int LDoLinearAnalysisOnDemand(GlobalSystem *system, int neq, double t, double *y,
                                         SparseMatrix *A, SparseMatrix *B, SparseMatrix *C,
                                         SparseMatrix *D) {
  const Sizes z = RequestSizes(neq);
  qor::LinearisationFlag flag;
  return Linearise(system, neq, t, y, z, A, B, C, D, [](SparseMatrix *) {}) ? 1 : 0;
}
