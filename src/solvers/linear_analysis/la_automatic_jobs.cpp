// The jobs of the automatic linear analysis: one per analysis, from the
// linearised state matrix to its eigenvalues, kept in a time-ordered list
// until the end of the run or a step back.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "solvers/linear_analysis/la_automatic_internal.h"

extern "C" void dgeevx_(const char *balanc, const char *jobvl, const char *jobvr,
                        const char *sense, const int *n, double *a, const int *lda, double *wr,
                        double *wi, double *vl, const int *ldvl, double *vr, const int *ldvr,
                        int *ilo, int *ihi, double *scale, double *abnrm, double *rconde,
                        double *rcondv, double *work, const int *lwork, int *iwork, int *info,
                        size_t balancLength, size_t jobvlLength, size_t jobvrLength,
                        size_t senseLength);

namespace {

qor::AnalysisAllocator installedAllocator = nullptr;

struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
template <class T>
using Scratch = std::unique_ptr<T[], FreeDeleter>;

template <class T>
Scratch<T> AllocateScratch(size_t count) {
  return Scratch<T>(static_cast<T *>(qor::ala::Allocate(count, sizeof(T))));
}

// Releases a job that is not (yet) in the list when its making fails.
struct JobDeleter {
  void operator()(ALA_JOB *job) const { ALA_ClearJob(job); }
};

// Copies a column-compressed n x n matrix into a dense column-major one.
void Densify(const SparseMatrix *m, int n, double *dense) {
  for (int c = 0; c < m->columns && c < n; ++c) {
    for (int k = 0; k < m->colCount[c]; ++k) {
      const int r = m->colRows[c][k];
      if (r >= 0 && r < n) dense[r + static_cast<size_t>(c) * n] = m->colValues[c][k];
    }
  }
}

}  // namespace

namespace qor {

void SetAnalysisAllocatorForTesting(AnalysisAllocator allocator) { installedAllocator = allocator; }

}  // namespace qor

namespace qor::ala {

void *Allocate(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return installedAllocator != nullptr ? installedAllocator(count, size)
                                       : std::calloc(count, size);
}

void AllocationFailed(const char *routine) {
  qorprintf("Malloc failed in %s\n", routine);
  QorExit(1);
  // QorExit raises the run's fatal error; this line is not reached.
  std::abort();
}

void ReleaseJobList(ALA_JOB *job) {
  while (job != nullptr) {
    ALA_JOB *next = job->next;
    ALA_ClearJob(job);
    job = next;
  }
}

void ReleaseJobs(ALA_STUDY *study) {
  ALA_JOB *jobs = study->jobs;
  study->jobs = nullptr;
  ReleaseJobList(jobs);
}

}  // namespace qor::ala

using qor::ala::CurrentStudy;

extern "C" int ALA_GetIndex(void) {
  const ALA_STUDY *study = CurrentStudy();
  return study != nullptr ? study->jobIndex : 0;
}

extern "C" void ALA_ResetIndex(int index) {
  if (ALA_STUDY *study = CurrentStudy()) study->jobIndex = index;
}

extern "C" void ALA_IncrementIndex(void) {
  if (ALA_STUDY *study = CurrentStudy()) ++study->jobIndex;
}

extern "C" ALA_JOB *ALA_SetJob(double t, SparseMatrix *matrix, int status) {
  auto *record = static_cast<ALA_JOB *>(std::calloc(1, sizeof(ALA_JOB)));
  if (record == nullptr) {
    FreeSparseMatrix(matrix);
    MemoryError("LAPrepareJob");
    return nullptr;
  }
  std::unique_ptr<ALA_JOB, JobDeleter> job(record);
  job->index = ALA_GetIndex();
  ALA_IncrementIndex();
  job->time = t;
  job->matrix = matrix;
  job->n = matrix != nullptr ? matrix->columns : 0;
  const size_t n = job->n > 0 ? static_cast<size_t>(job->n) : 0;
  job->realParts = static_cast<double *>(qor::ala::Allocate(n, sizeof(double)));
  job->imaginaryParts = static_cast<double *>(qor::ala::Allocate(n, sizeof(double)));
  if (n > 0 && (job->realParts == nullptr || job->imaginaryParts == nullptr)) {
    job.reset();
    qor::ala::AllocationFailed("ALA_SetJob");
  }
  job->status = status != 0 ? ALA_JOB_LINEARISED : ALA_JOB_FAILED;
  return job.release();
}

// The eigenvalues of the job's matrix. A dense matrix is used in place (and
// overwritten); a column-compressed one is copied into a dense scratch first.
// Only the eigenvalues are kept; LAPACK's own failure report is not examined,
// so a job always moves on to post-processing.
extern "C" void ALA_ExecJob(ALA_JOB *job) {
  if (job == nullptr) return;
  const int n = job->n;
  if (n > 0 && job->matrix != nullptr) {
    const size_t order = static_cast<size_t>(n);
    const size_t workLength = order * (order + 6);
    if (workLength > static_cast<size_t>(INT_MAX)) qor::ala::AllocationFailed("ALA_ExecJob");
    Scratch<double> dense;
    double *a = job->matrix->values;
    if (job->matrix->kind == 1 || a == nullptr) {
      dense = AllocateScratch<double>(order * order);
      if (!dense) qor::ala::AllocationFailed("ALA_ExecJob");
      Densify(job->matrix, n, dense.get());
      a = dense.get();
    }
    auto vectors = AllocateScratch<double>(order * order);
    auto scale = AllocateScratch<double>(order);
    auto rconde = AllocateScratch<double>(order);
    auto rcondv = AllocateScratch<double>(order);
    auto work = AllocateScratch<double>(workLength);
    auto iwork = AllocateScratch<int>(2 * order);
    if (!vectors || !scale || !rconde || !rcondv || !work || !iwork)
      qor::ala::AllocationFailed("ALA_ExecJob");
    const int lwork = static_cast<int>(workLength);
    int ilo = 0, ihi = 0, info = 0;
    double abnrm = 0.0;
    dgeevx_("N", "N", "V", "V", &n, a, &n, job->realParts, job->imaginaryParts, vectors.get(), &n,
            vectors.get(), &n, &ilo, &ihi, scale.get(), &abnrm, rconde.get(), rcondv.get(),
            work.get(), &lwork, iwork.get(), &info, 1, 1, 1, 1);
  }
  job->status = ALA_JOB_EIGENVALUES;
}

extern "C" void ALA_AddJobInList(ALA_JOB *job) {
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr || job == nullptr) return;
  job->next = nullptr;
  ALA_JOB **slot = &study->jobs;
  while (*slot != nullptr) slot = &(*slot)->next;
  *slot = job;
}

extern "C" void ALA_ClearJob(ALA_JOB *job) {
  if (job == nullptr) return;
  FreeSparseMatrix(job->matrix);
  std::free(job->realParts);
  std::free(job->imaginaryParts);
  std::free(job);
}

extern "C" ALA_JOB *ALA_TriggerALinearAnalysis(int kind, GlobalSystem *system, int n, double t,
                                               double *y, double *yp) {
  ALA_STUDY *study = CurrentStudy();
  // Every job needs at least one eigenvalue.
  if (study == nullptr || n <= 0) return nullptr;
  int status = 0;
  SparseMatrix *matrix = nullptr;
  if (kind == ALA_EXPLICIT_MODEL) {
    matrix = ALA_LDoLinearAnalysis(system, n, t, y, &status);
    study->eulerStepKind = 1;
  } else {
    matrix = ALA_DDoLinearAnalysis(system, n, t, y, yp, &status);
    study->eulerStepKind = 2;
  }
  // A failed explicit-model linearisation leaves no matrix to analyse.
  if (matrix == nullptr) return nullptr;
  std::unique_ptr<ALA_JOB, JobDeleter> job(ALA_SetJob(t, matrix, status));
  ALA_ExecJob(job.get());
  ALA_JOB *made = job.release();
  ALA_AddJobInList(made);
  return made;
}

// Step back: the analyses the integrator is about to redo go. The first job
// always stays, and the next job continues its numbering.
extern "C" void ALA_ClearJob_After_Time(double t) {
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr || !study->active || study->jobs == nullptr) return;
  ALA_JOB *kept = study->jobs;
  while (kept->next != nullptr && kept->next->time < t) kept = kept->next;
  ALA_JOB *later = kept->next;
  kept->next = nullptr;
  qor::ala::ReleaseJobList(later);
  ALA_ResetIndex(kept->index + 1);
  ALA_ResetTime(kept->time);
}

extern "C" int ALA_Compare(const void *first, const void *second) {
  const ALA_JOB *a = *static_cast<ALA_JOB *const *>(first);
  const ALA_JOB *b = *static_cast<ALA_JOB *const *>(second);
  if (a->time < b->time) return -1;
  if (a->time > b->time) return 1;
  return 0;
}

// A stable sort: jobs at equal times (a requested time that is also a
// sampling time) keep the order in which they were triggered, so the footer
// is the same from run to run.
extern "C" void ALA_OrderList(void) {
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr) return;
  const int count = ALA_StatusOfList();
  if (count < 2) return;
  auto order = AllocateScratch<ALA_JOB *>(static_cast<size_t>(count));
  if (!order) qor::ala::AllocationFailed("ALA_OrderList");
  ALA_JOB **jobs = order.get();
  int i = 0;
  for (ALA_JOB *job = study->jobs; job != nullptr; job = job->next) jobs[i++] = job;
  std::stable_sort(jobs, jobs + count,
                   [](ALA_JOB *a, ALA_JOB *b) { return ALA_Compare(&a, &b) < 0; });
  for (int k = 0; k + 1 < count; ++k) jobs[k]->next = jobs[k + 1];
  jobs[count - 1]->next = nullptr;
  study->jobs = jobs[0];
}

extern "C" int ALA_StatusOfList(void) {
  const ALA_STUDY *study = CurrentStudy();
  if (study == nullptr) return 0;
  int count = 0;
  for (const ALA_JOB *job = study->jobs; job != nullptr; job = job->next) ++count;
  return count;
}
