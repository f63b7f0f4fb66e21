// Linearisations of the implicit model: the numbered Jacobian files written
// at the requested times (linearised, reduced to explicit state-space form,
// written as text), the same reduced model handed to a caller, and the
// linearisation over all unknowns for the consistent initialisation's
// stabilising matrix.
#include "solvers/linear_analysis/jacobian_files.h"

#include <cstdio>
#include <string>

#include "runtime/at_end.h"
#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/linear_analysis/index_reduction.h"
#include "solvers/linear_analysis/index_reduction_sparse.h"
#include "solvers/linear_analysis/jacobian_structure.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_linearisation_flag.h"
#include "solvers/linear_analysis/la_linearise.h"
// ALA_TriggerALinearAnalysis, until the automatic linear analysis publishes it.
#include "solvers/linear_analysis/la_automatic.h"

namespace {


void NegateEntries(SparseMatrix *m) {
  if (m->kind == 1) {
    for (int c = 0; c < m->columns; ++c) {
      for (int k = 0; k < m->colCount[c]; ++k) m->colValues[c][k] = -m->colValues[c][k];
    }
  } else {
    const long count = static_cast<long>(m->columns) * m->rows;
    for (long k = 0; k < count; ++k) m->values[k] = -m->values[k];
  }
}

}  // namespace

extern "C" int NewDDoLinearAnalysis(GlobalSystem *system, int n, double t, double *y, double *yp,
                                    int *modes, double h, SparseMatrix *J, double *scale,
                                    SparseMatrix *E, SparseMatrix *A) {
  if (n < 1) return 0;
  const bool ok = DComputeE(system, n, n, t, y, yp, 1, E) != 0 &&
                  DComputeA(system, n, n, t, y, yp, 1, A) != 0;
  if (!ok) {
    FreeSparseMatrix(E);
    FreeSparseMatrix(A);
    return -1;
  }
  // The linearisation gives dF/dy; the stabilising matrix takes -dF/dy.
  NegateEntries(A);
  AssembleStabilizingMatrix(n, modes, h, scale, J, E, A);
  return 0;
}

namespace {

using qor::kMaxDenseUnknowns;
using Sizes = qor::LinearisationSizes;
using qor::RequestSizes;

// The number of the next file; every run starts again from 0.
int file_index = 0;

// The twelve matrices of one linearisation.
struct Matrices {
  SparseMatrix *E = nullptr, *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr,
               *F = nullptr, *B1 = nullptr, *B2 = nullptr, *B3 = nullptr, *D1 = nullptr,
               *D2 = nullptr, *D3 = nullptr;
};

// Frees whatever it still holds when the linearisation is left, also by a
// fatal error of the model, unless handed on.
class OwnedMatrices {
 public:
  ~OwnedMatrices() {
    for (SparseMatrix *p : {m.E, m.A, m.B, m.C, m.D, m.F, m.B1, m.B2, m.B3, m.D1, m.D2, m.D3}) {
      FreeSparseMatrix(p);
    }
  }
  Matrices Release() {
    Matrices out = m;
    m = Matrices{};
    return out;
  }
  Matrices m;
};

// Fills the matrices present in m (E, A, B, C, D, F as the sizes ask),
// reduces E and folds F into C and D. *counter receives the number of
// differentiations. false after the failing routine's messages.
bool LineariseAndReduce(GlobalSystem *system, int neq, double t, double *y, double *yp,
                        const Sizes &z, Matrices &m, int *counter) {
  *counter = 0;
  if (z.s > 0) {
    if (DComputeE(system, neq, z.s, t, y, yp, 0, m.E) == 0) return false;
    if (DComputeA(system, neq, z.s, t, y, yp, 0, m.A) == 0) return false;
    if (z.nc > 0 && DComputeB(system, neq, z.s, z.nc, t, y, yp, m.B) == 0) return false;
  }
  if (z.no > 0) {
    if (z.s > 0 && DComputeC(system, neq, z.no, z.s, t, y, yp, m.C) == 0) return false;
    if (z.nc > 0 && DComputeD(system, neq, z.no, z.nc, t, y, yp, m.D) == 0) return false;
    if (z.s > 0 && DComputeF(system, neq, z.no, z.s, t, y, yp, m.F) == 0) return false;
  }
  if (z.s <= 0) return true;
  const bool sparse = m.E->kind == 1;
  auto reduce = sparse ? &AttemptSparseReduction : &AttemptReduction;
  if (reduce(counter, m.E, m.A, m.B, m.C, m.D, m.F, &m.B1, &m.B2, &m.B3, &m.D1, &m.D2, &m.D3) ==
      0) {
    return false;
  }
  auto fold = sparse ? &SparseReconstructCandD : &ReconstructCandD;
  fold(m.A, m.B, m.B1, m.B2, m.B3, m.C, m.D, m.D1, m.D2, m.D3, m.F);
  return true;
}

void WriteModel(FILE *file, int neq, double t, double *y, const Sizes &z, const Matrices &m,
                int counter) {
  std::fprintf(file, "%d %d %d %25.14le\n", z.s, z.nc, z.no, t);
  if (z.s > 0) WriteMatrix(file, m.A);
  if (z.s > 0 && z.nc > 0) WriteMatrix(file, m.B);
  if (z.no > 0 && z.s > 0) WriteMatrix(file, m.C);
  if (z.no > 0 && z.nc > 0) WriteMatrix(file, m.D);
  std::fprintf(file, "Index of nilpotency is %d\n", counter);
  for (SparseMatrix *p : {m.B1, m.D1, m.B2, m.D2, m.B3, m.D3}) {
    if (p != nullptr) WriteMatrix(file, p);
  }
  WriteFreeStateValues(file, neq, z.s, y);
}

}  // namespace

namespace qor {
int &JacobianFileIndex() { return file_index; }

LinearisationSizes RequestSizes(int neq) {
  int numFixed = 0, nc = 0, no = 0, trueStates = 0;
  double rtol = 0.0, atol = 0.0, runLength = 0.0;
  GetNumbers(&numFixed, &nc, &no, &trueStates, &rtol, &atol, &runLength);
  return {neq - numFixed, nc, no};
}

std::string JacobianFileName(int number) {
  const char *stem = GetJacFileName();
  const char *extension = GetFileNameExtension();
  std::string name = std::string(stem != nullptr ? stem : "") + std::to_string(number);
  if (extension != nullptr) name += std::string(".") + extension;
  return name;
}
}  // namespace qor

extern "C" void WriteMatrix(FILE *file, SparseMatrix *m) {
  if (m == nullptr) return;
  for (int r = 0; r < m->rows; ++r) {
    for (int c = 0; c < m->columns; ++c) {
      std::fprintf(file, c + 1 < m->columns ? "%25.14e " : "%25.14e\n", GetMatValue(m, r, c));
    }
  }
}

extern "C" void WriteFreeStateValues(FILE *file, int neq, int s, double *y) {
  if (s <= 0) return;
  for (int i = 0; i < neq; ++i) {
    if (GetLAState(i) == 1) std::fprintf(file, "%25.14e\n", y[i]);
  }
}

extern "C" void DFinishLinearization(FILE *file, double t, const char *path, SparseMatrix *E,
                                     SparseMatrix *A, SparseMatrix *B, SparseMatrix *C,
                                     SparseMatrix *D, SparseMatrix *F, SparseMatrix *B1,
                                     SparseMatrix *B2, SparseMatrix *B3, SparseMatrix *D1,
                                     SparseMatrix *D2, SparseMatrix *D3) {
  for (SparseMatrix *p : {E, A, B, C, D, F, B1, B2, B3, D1, D2, D3}) FreeSparseMatrix(p);
  if (file != nullptr) std::fclose(file);
  if (path != nullptr) {
    std::remove(path);
    qorfprintf(stderr, "Linearization at time %e unsuccessful\n", t);
  }
}

extern "C" void DDoLinearAnalysis(GlobalSystem *system, int neq, double t, double *y, double *yp) {
  if (file_index == 0) QorResetIntAtEnd(&file_index, 0);
  const Sizes z = RequestSizes(neq);

  // The number is used up even when the file cannot be opened.
  const std::string path = qor::JacobianFileName(file_index);
  ++file_index;
  FILE *file = GetJacFileName() != nullptr ? std::fopen(path.c_str(), "w") : nullptr;
  if (file == nullptr) {
    qorfprintf(stderr, "\n\nUnable to open file for linear analysis results.\n\n");
    return;
  }
  // Closed and deleted should the model end the run part-way.
  struct FileGuard {
    FILE *file;
    const std::string &path;
    ~FileGuard() {
      if (file == nullptr) return;
      std::fclose(file);
      std::remove(path.c_str());
    }
  } guard{file, path};

  const int kind = z.s > kMaxDenseUnknowns ? 1 : 0;
  OwnedMatrices owned;
  Matrices &m = owned.m;
  m.E = GetSparseMatrixPtr(z.s, z.s, kind);
  m.A = GetSparseMatrixPtr(z.s, z.s, kind);
  m.B = GetSparseMatrixPtr(z.nc, z.s, kind);
  m.C = GetSparseMatrixPtr(z.s, z.no, kind);
  m.D = GetSparseMatrixPtr(z.nc, z.no, kind);
  m.F = GetSparseMatrixPtr(z.s, z.no, kind);

  qor::LinearisationFlag flag;
  int counter = 0;
  bool ok = LineariseAndReduce(system, neq, t, y, yp, z, m, &counter);
  if (ok) {
    WriteModel(file, neq, t, y, z, m, counter);
    // A file cut short (a full disk) would pass for a model: it goes too.
    ok = std::fflush(file) == 0 && std::ferror(file) == 0;
  }
  guard.file = nullptr;
  const Matrices r = owned.Release();
  DFinishLinearization(file, t, ok ? nullptr : path.c_str(), r.E, r.A, r.B, r.C, r.D, r.F, r.B1,
                       r.B2, r.B3, r.D1, r.D2, r.D3);
}

extern "C" int DDoLinearAnalysisOnDemand(GlobalSystem *system, int neq, double t, double *y,
                                         double *yp, SparseMatrix *A, SparseMatrix *B,
                                         SparseMatrix *C, SparseMatrix *D) {
  const Sizes z = RequestSizes(neq);
  qor::LinearisationFlag flag;
  if (z.s <= 0) {
    qorprintf("Index of nilpotency is %d\n", 0);
    return 1;
  }
  // E and F follow the storage of the caller's A.
  const int kind = A != nullptr && A->kind == 1 ? 1 : 0;
  OwnedMatrices owned;
  Matrices &m = owned.m;
  m.E = GetSparseMatrixPtr(z.s, z.s, kind);
  m.F = GetSparseMatrixPtr(z.s, z.no, kind);
  m.A = A;
  m.B = B;
  m.C = C;
  m.D = D;
  int counter = 0;
  const bool ok = LineariseAndReduce(system, neq, t, y, yp, z, m, &counter);
  // The caller's four stay with the caller.
  m.A = m.B = m.C = m.D = nullptr;
  if (!ok) return 0;
  qorprintf("Index of nilpotency is %d\n", counter);
  return 1;
}

extern "C" void LACheckLoop(GlobalSystem *system, double x, double limit, double *y, double *yp,
                            int n, int kold, double *phi, double *psi) {
  for (;;) {
    double tla = CheckForLATime(limit);
    if (tla > limit) return;
    ddatrp(&x, &tla, y, yp, &n, &kold, phi, psi);
    DDoLinearAnalysis(system, n, tla, y, yp);
    if (ALA_IsActive()) ALA_TriggerALinearAnalysis(1, system, n, tla, y, yp);
  }
}
