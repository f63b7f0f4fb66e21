// The study's switch, its per-run preparation and the rules that decide when
// the integrator triggers an analysis.
#include "solvers/linear_analysis/la_automatic.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "solvers/linear_analysis/la_automatic_internal.h"
#include "runtime/perf_log.h"
#include "runtime/system_members.h"

namespace {

// Below this period every Jacobian evaluation triggers an analysis.
constexpr double kFullModePeriod = 1e-10;
// The Jacobian-triggered analyses a run may make at least.
constexpr int kMinimumCap = 100;
// The first evaluations, those with a count up to this, trigger on even counts.
constexpr int kStartupEvaluations = 10;
constexpr int kRing = 10;
// Relative to the period: how close to a time a sampling time walked back by
// repeated subtraction counts as that time.
constexpr double kGridRounding = 1e-9;

}  // namespace

namespace qor::ala {

ALA_STUDY *CurrentStudy() {
  GlobalSystem *system = GetGlobalSystem();
  return system != nullptr ? system->ala : nullptr;
}

}  // namespace qor::ala

using qor::ala::CurrentStudy;

extern "C" ALA_STUDY *new_ALA_STUDY(void) {
  return static_cast<ALA_STUDY *>(std::calloc(1, sizeof(ALA_STUDY)));
}

extern "C" void free_ALA_STUDY(ALA_STUDY *study) {
  if (study == nullptr) return;
  // A run that ended without its footer (no log, a fatal error) still holds
  // its jobs.
  qor::ala::ReleaseJobs(study);
  std::free(study);
}

extern "C" void ALA_Setparam(int mode, int eigenvalueOutput, double period) {
  if (mode != 0 && mode != 1) {
    qorfprintf(stderr, "Invalid value for Automatic Linear analysis mode in LASetParam\n");
    QorExit(1);
    return;
  }
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr) return;
  if (mode == 1) {
    study->active = 1;
    study->eigenvalueOutput = eigenvalueOutput;
    study->period = period;
  } else {
    study->active = 0;
  }
}

extern "C" void ALA_Init(double t0, double finalTime) {
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr || !study->active) return;
  if (study->period < kFullModePeriod) {
    study->fullMode = 1;
  } else {
    study->fullMode = 0;
    study->nextSamplingTime = t0 + study->period;
    // Twice the number of sampling periods of the run; clamped so that a tiny
    // period over a long run cannot overflow the count.
    const double periods = std::trunc((finalTime - t0) / study->period);
    const double cap = 2.0 * periods;
    study->cap = cap >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(cap);
    if (study->cap < kMinimumCap) study->cap = kMinimumCap;
    study->jacobianCount = 0;
    study->triggeredCount = 0;
    study->qualifyingCount = 0;
  }
  study->jobIndex = 0;
  study->instability = 0;
  study->stableEulerStep = 1e20;
  study->maximumFrequency = 0.0;
  study->hibernating = 0;
  // Jobs a previous run could not summarise (its log was not open) go now.
  qor::ala::ReleaseJobs(study);
  study->finalTime = finalTime;
}

extern "C" int ALA_IsActive(void) {
  const ALA_STUDY *study = CurrentStudy();
  return study != nullptr ? study->active : 0;
}

extern "C" int ALA_IsFullAnalysisMode(void) {
  const ALA_STUDY *study = CurrentStudy();
  return study != nullptr ? study->fullMode : 0;
}

extern "C" void ALA_HibernateStart(void) {
  if (ALA_STUDY *study = CurrentStudy()) study->hibernating = 1;
}

extern "C" void ALA_HibernateStop(void) {
  if (ALA_STUDY *study = CurrentStudy()) study->hibernating = 0;
}

extern "C" int ALA_IsHibernating(void) {
  const ALA_STUDY *study = CurrentStudy();
  return study != nullptr ? study->hibernating : 0;
}

// The first evaluations of a run trigger on even counts. Later ones trigger
// only while Jacobians come tightly packed (the last nine intervals together
// shorter than half the mean interval since time 0), and then only the 1st
// and 6th of every run of qualifying evaluations, so that a struggling
// integrator is sampled without an analysis at every Jacobian.
extern "C" int ALA_IsJacTriggerALinearization(double t) {
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr) return 0;
  const int count = study->jacobianCount;
  study->jacobianTimes[count % kRing] = t;
  int trigger = 0;
  if (!study->hibernating && !study->fullMode && study->triggeredCount <= study->cap) {
    if (count <= kStartupEvaluations) {
      if (count % 2 == 0) {
        study->qualifyingCount = 0;
        ++study->triggeredCount;
        trigger = 1;
      }
    } else {
      const double span = t - study->jacobianTimes[(count + 1) % kRing];
      const double meanInterval = t / (count + 1);
      if (0.5 * meanInterval > span) {
        ++study->qualifyingCount;
        if (study->qualifyingCount % 5 == 1) {
          ++study->triggeredCount;
          trigger = 1;
        }
        if (study->qualifyingCount == 6) study->qualifyingCount = 0;
      }
    }
  }
  study->jacobianCount = count + 1;
  return trigger;
}

extern "C" int ALA_IsSamplingLinearization(double t) {
  const ALA_STUDY *study = CurrentStudy();
  if (study == nullptr || study->hibernating || study->fullMode) return 0;
  if (t >= study->nextSamplingTime) return 1;
  return t == study->finalTime ? 1 : 0;
}

extern "C" double ALA_GetNextLATime(void) {
  const ALA_STUDY *study = CurrentStudy();
  return study != nullptr ? study->nextSamplingTime : 0.0;
}

extern "C" void ALA_SetNextLATime(void) {
  if (ALA_STUDY *study = CurrentStudy()) study->nextSamplingTime += study->period;
}

extern "C" void ALA_SetFinalTime(double t) {
  if (ALA_STUDY *study = CurrentStudy()) study->finalTime = t;
}

extern "C" double ALA_GetFinalTime(void) {
  const ALA_STUDY *study = CurrentStudy();
  return study != nullptr ? study->finalTime : 0.0;
}

// Walks the sampling time back by whole periods to the first grid point above
// t. A grid point that differs from t only by the rounding of the repeated
// subtraction counts as t itself: a kept job at a sampling time must not be
// sampled a second time. Without a period (full mode) there is no grid to
// return to; a period too small to change the time would never end the walk.
extern "C" void ALA_ResetTime(double t) {
  ALA_STUDY *study = CurrentStudy();
  if (study == nullptr || !(study->period > 0.0)) return;
  const double rounding = kGridRounding * study->period;
  double next = study->nextSamplingTime;
  while (next - t > rounding) {
    const double earlier = next - study->period;
    if (earlier == next) break;
    next = earlier;
  }
  study->nextSamplingTime = next + study->period;
}

// The record's linear-analysis study is made and released here.
namespace {
void *CreateStudyMember(GlobalSystem * /*system*/) { return new_ALA_STUDY(); }
void ReleaseStudyMember(GlobalSystem *system) { free_ALA_STUDY(system->ala); }
const qor::SystemMemberOwner studyOwner(QOR_MEMBER_LINEAR_ANALYSIS, &CreateStudyMember,
                                        &ReleaseStudyMember);
}  // namespace

// The performance log starts the analysis, declares its lines and lets it
// finish before the closing tag.
namespace {
struct PerfLogAnalysisRegistration {
  PerfLogAnalysisRegistration() {
    const PerfLogAnalysisHooks hooks = {&ALA_Init, &ALA_IsActive, &ALA_Finalize};
    PerfAnalyzer_SetAnalysisHooks(&hooks);
  }
} const perfLogAnalysis;
}  // namespace
