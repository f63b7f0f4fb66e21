// Post-processing of the analyses: frequency, damping and Euler step of each
// job, its "LA;" line in the performance log, and the footer that summarises
// the run.
#include <cmath>
#include <cstdio>

#include "solvers/linear_analysis/la_automatic_internal.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Real parts at or above this count as undamped (explicit Euler diverges).
constexpr double kStableRealPart = -1e-12;
// The Euler step reported when a job has no stable eigenvalue.
constexpr double kNoEulerBound = 1e30;
// A stable step at or beyond this means no analysis bounded it.
constexpr double kValidEulerStep = 1e10;

FILE *PerformanceLog() {
  GlobalSystem *system = GetGlobalSystem();
  return system != nullptr ? system->perfLog : nullptr;
}

void WriteEulerLines(FILE *log, const ALA_STUDY *study) {
  if (study->eulerStepKind == 1) {
    if (study->stableEulerStep < kValidEulerStep) {
      std::fputs("      <euler_step_computation>valid</euler_step_computation>\n", log);
      std::fprintf(log, "      <max_euler_step>%025.14e</max_euler_step>\n",
                   study->stableEulerStep);
    } else {
      std::fputs("      <euler_step_computation>invalid</euler_step_computation>\n", log);
    }
    std::fputs(study->instability
                   ? "      <numerical_instability>yes</numerical_instability>\n"
                   : "      <numerical_instability>no</numerical_instability>\n",
               log);
  } else if (study->eulerStepKind == 2) {
    std::fputs("      <euler_step_computation>not_available</euler_step_computation>\n", log);
  }
}

void WriteEigenvalues(FILE *log, const ALA_STUDY *study) {
  std::fputs("      <eigenvalues>\n", log);
  for (const ALA_JOB *job = study->jobs; job != nullptr; job = job->next) {
    std::fprintf(log, "         <eigenvalue t=\"%025.14e\">\n", job->time);
    for (int i = 0; i < job->n; ++i)
      std::fprintf(log, "            <point x=\"%025.14e\" y=\"%025.14e\"/>\n",
                   job->realParts[i], job->imaginaryParts[i]);
    std::fputs("         </eigenvalue>\n", log);
  }
  std::fputs("      </eigenvalues>\n", log);
  std::fflush(log);
}

}  // namespace

using qor::ala::CurrentStudy;

// The largest stable step of explicit Euler for this job: every stable
// eigenvalue lambda needs |1 + h lambda| <= 1, i.e. h <= -2 Re / |lambda|^2.
extern "C" double ALA_EulerStabilityTimeStep(ALA_JOB *job) {
  ALA_STUDY *study = CurrentStudy();
  double step = kNoEulerBound;
  for (int i = 0; i < job->n; ++i) {
    const double re = job->realParts[i];
    const double im = job->imaginaryParts[i];
    if (re < kStableRealPart) {
      const double bound = -2.0 * re / (re * re + im * im);
      if (bound < step) step = bound;
    } else if (re >= kStableRealPart && study != nullptr) {
      study->instability = 1;
    }
  }
  return step;
}

// The fastest mode of the job: its eigenvalue of largest magnitude (the first
// one on ties) as a frequency in Hz, and its damping ratio -Re / |lambda|
// (-1 for a zero eigenvalue, which has no oscillation to damp). Eigenvalues
// that are not numbers are passed over; a job holding only such reports NaN.
extern "C" double ALA_ComputeInstantaneousFrequency(ALA_JOB *job, double *damping) {
  double largest = -1.0;
  int chosen = -1;
  for (int i = 0; i < job->n; ++i) {
    const double magnitude = std::hypot(job->realParts[i], job->imaginaryParts[i]);
    if (magnitude > largest) {
      largest = magnitude;
      chosen = i;
    }
  }
  if (chosen < 0) {
    if (damping != nullptr) *damping = std::nan("");
    return std::nan("");
  }
  if (damping != nullptr)
    *damping = largest != 0.0 ? -job->realParts[chosen] / largest : -1.0;
  return largest / kTwoPi;
}

extern "C" void ALA_PostProcess(ALA_JOB *job) {
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr || job == nullptr) return;
  if (study->eulerStepKind == 1) {
    job->eulerStep = ALA_EulerStabilityTimeStep(job);
    if (job->eulerStep < study->stableEulerStep) study->stableEulerStep = job->eulerStep;
  } else {
    job->eulerStep = 0.0;
  }
  job->frequency = ALA_ComputeInstantaneousFrequency(job, &job->damping);
  if (job->frequency > study->maximumFrequency) study->maximumFrequency = job->frequency;
  if (FILE *log = PerformanceLog()) {
    std::fprintf(log, "LA;%025.14e;%025.14e;%025.14e;%025.14e\n", job->time, job->frequency,
                 study->maximumFrequency, job->damping);
    std::fflush(log);
  }
  job->status = ALA_JOB_POSTPROCESSED;
}

extern "C" void ALA_PostProcessList(void) {
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr) return;
  for (ALA_JOB *job = study->jobs; job != nullptr; job = job->next)
    if (job->status == ALA_JOB_EIGENVALUES) ALA_PostProcess(job);
}

extern "C" void ALA_Finalize(void) {
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr) return;
  FILE *log = PerformanceLog();
  if (study->active && log != nullptr) {
    ALA_OrderList();
    const int count = ALA_StatusOfList();
    std::fputs("   <footer>\n", log);
    WriteEulerLines(log, study);
    std::fprintf(log, "      <number_of_la>%d</number_of_la>\n", count);
    if (study->eigenvalueOutput == 1) WriteEigenvalues(log, study);
    std::fputs("   </footer>\n", log);
  }
  // Released in every case: a run without a log keeps no jobs either.
  qor::ala::ReleaseJobs(study);
}
