/*
 * Keeps a system's integrator statistics in one heap record and prints the end-of-run report. The
 * record is created zeroed and reset by ClearStatsVars to its sentinel step extremes. The
 * evaluation counts and the SetStep values change through calls here. The Adams and BDF counts,
 * the discontinuities and the integrator's own step extremes are written directly through the
 * pointers SetStatsVars hands out. The getters and WriteRunStats read the record back, and the
 * report ends with the performance log and, once a step was taken, the step-limit summary.
 */
#include "runtime/run_stats.h"

#include <cmath>
#include <cstdlib>

#include "runtime/messages.h"
#include "runtime/perf_log.h"

namespace {

// Reset values that the integrator's recorded extremes replace, so WriteRunStats can tell whether
// any step was taken since the reset.
constexpr double kNoSmallestStep = 1e30;
constexpr double kNoLargestStep = -1e30;

// The Adams section is left out when the implicit integrator marked it unused.
bool HasAdams(const RunStatsStruct &s) { return s.adamsSteps[0] != -1; }

// Sums every Adams order, but gives 0 when the section is marked unused, so the -1 marker never
// enters a total.
int64_t AdamsTotal(const RunStatsStruct &s) {
  if (!HasAdams(s)) return 0;
  int64_t total = 0;
  for (int64_t n : s.adamsSteps) total += n;
  return total;
}

// BDF counts have no unused marker and are always summed.
int64_t BdfTotal(const RunStatsStruct &s) {
  int64_t total = 0;
  for (int64_t n : s.bdfSteps) total += n;
  return total;
}

// A step that is zero or negative (0 means none recorded) gives 0 instead of a log error; for
// example h = 1e-3 gives -3.
double Log10OrZero(double h) { return h > 0.0 ? std::log10(h) : 0.0; }

}  // namespace

extern "C" RunStatsStruct *CreateRunStatsStruct(void) {
  // calloc zeroes every count, but the step extremes stay 0 rather than the sentinels until
  // ClearStatsVars runs.
  auto *stats = static_cast<RunStatsStruct *>(std::calloc(1, sizeof(RunStatsStruct)));
  if (stats == nullptr) MemoryError("CreateRunStatsStruct");
  return stats;
}

extern "C" void FreeRunStatsStruct(RunStatsStruct *stats) { std::free(stats); }

extern "C" void ClearStatsVars(GlobalSystem *system) {
  // Value-initialising zeroes the Adams marker too, so an integrator without Adams steps has to
  // set order 1 back to -1 after each reset for the report to omit that section.
  RunStatsStruct *s = system->runStats;
  *s = RunStatsStruct{};
  s->smallestStep = kNoSmallestStep;
  s->largestStep = kNoLargestStep;
}

// Pre-increment, so the value returned includes this evaluation.
extern "C" int64_t UpFECount(GlobalSystem *system) { return ++system->runStats->functionEvaluations; }

extern "C" int64_t UpJacCount(GlobalSystem *system) { return ++system->runStats->jacobianEvaluations; }

// The pointers address this system's record, which ClearStatsVars overwrites in place, so they
// stay usable across resets.
extern "C" void SetStatsVars(GlobalSystem *system, int64_t **discontinuities, int64_t **adams,
                             int64_t **bdf, double **largest, double **smallest) {
  RunStatsStruct *s = system->runStats;
  *discontinuities = &s->discontinuities;
  *adams = s->adamsSteps;
  *bdf = s->bdfSteps;
  *largest = &s->largestStep;
  *smallest = &s->smallestStep;
}

extern "C" void SetStep(GlobalSystem *system, double h) {
  RunStatsStruct *s = system->runStats;
  s->lastStep = h;
  // A zero recorded extreme means none yet, so the first step sets both; steps 0.1 then 0.01 leave
  // largest 0.1 and smallest 0.01.
  if (s->largestRecordedStep == 0.0 || h > s->largestRecordedStep) s->largestRecordedStep = h;
  if (s->smallestRecordedStep == 0.0 || s->smallestRecordedStep > h) s->smallestRecordedStep = h;
}

extern "C" int64_t GetNumFE(GlobalSystem *system) { return system->runStats->functionEvaluations; }
extern "C" int64_t GetNumJacs(GlobalSystem *system) { return system->runStats->jacobianEvaluations; }
extern "C" int64_t GetNumDisc(GlobalSystem *system) { return system->runStats->discontinuities; }

extern "C" int64_t GetNumSteps(GlobalSystem *system) {
  const RunStatsStruct &s = *system->runStats;
  // Adams adds nothing when it is marked unused.
  return BdfTotal(s) + AdamsTotal(s);
}

extern "C" void GetAdams(GlobalSystem *system, double *out) {
  const RunStatsStruct &s = *system->runStats;
  // Fills all QOR_ADAMS_ORDERS slots of out, with zeros when Adams is unused.
  for (int i = 0; i < QOR_ADAMS_ORDERS; ++i)
    out[i] = HasAdams(s) ? static_cast<double>(s.adamsSteps[i]) : 0.0;
}

extern "C" void GetBDF(GlobalSystem *system, double *out) {
  // out must hold QOR_BDF_ORDERS values.
  for (int i = 0; i < QOR_BDF_ORDERS; ++i) out[i] = static_cast<double>(system->runStats->bdfSteps[i]);
}

// These read the SetStep values, not the integrator-kept extremes that WriteRunStats prints.
extern "C" double GetLog10Step(GlobalSystem *system) { return Log10OrZero(system->runStats->lastStep); }
extern "C" double GetLog10MinStep(GlobalSystem *system) {
  return Log10OrZero(system->runStats->smallestRecordedStep);
}
extern "C" double GetLog10MaxStep(GlobalSystem *system) {
  return Log10OrZero(system->runStats->largestRecordedStep);
}

extern "C" void WriteRunStats(GlobalSystem *system) {
  const RunStatsStruct &s = *system->runStats;
  qorfprintf(stdout, "\n\n----------------------- Run statistics -----------------------\n");
  qorfprintf(stdout, "\nNumber of function evaluations  %lld\n",
             static_cast<long long>(s.functionEvaluations));
  qorfprintf(stdout, "Number of Jacobian evaluations  %lld\n\n",
             static_cast<long long>(s.jacobianEvaluations));

  if (HasAdams(s)) {
    // Orders with no steps are left out of the list, but the total still prints.
    for (int order = 1; order <= QOR_ADAMS_ORDERS; ++order)
      if (s.adamsSteps[order - 1] != 0)
        qorfprintf(stdout, "Number of Adams steps order %d  %lld\n", order,
                   static_cast<long long>(s.adamsSteps[order - 1]));
    qorfprintf(stdout, "Total number of Adams steps is %lld\n\n",
               static_cast<long long>(AdamsTotal(s)));
  }
  for (int order = 1; order <= QOR_BDF_ORDERS; ++order)
    if (s.bdfSteps[order - 1] != 0)
      qorfprintf(stdout, "Number of BDF steps order %d   %lld\n", order,
                 static_cast<long long>(s.bdfSteps[order - 1]));
  qorfprintf(stdout, "Total number of BDF steps is  %lld\n\n", static_cast<long long>(BdfTotal(s)));
  qorfprintf(stdout, "Total number of successful steps   %lld\n",
             static_cast<long long>(AdamsTotal(s) + BdfTotal(s)));

  // The extremes mean something only once a step has been taken since the reset.
  const bool stepTaken = s.largestStep != kNoLargestStep || s.smallestStep != kNoSmallestStep;
  if (stepTaken) {
    qorfprintf(stdout, "Maximum integration step used      %g\n", s.largestStep);
    qorfprintf(stdout, "Minimum integration step used      %g\n", s.smallestStep);
  }
  qorfprintf(stdout, "Discontinuities processed          %lld\n",
             static_cast<long long>(s.discontinuities));
  // The state count is saved before the performance log is closed, and both come before the
  // step-limit summary.
  PerfAnalyzer_SaveStateCount(system);
  PerfAnalyzer_Close(system);
  // The summary reopens the state-titles file and lists how often each unknown limited the step.
  if (stepTaken) SummarizeErrors(system);
  qorfprintf(stdout, "\n\n--------------------------------------------------------------\n");
}
