// The implicit integrator's driver: consistent start at the beginning of a
// run, then per host step the BDF integrator between print times, with a
// consistent restart after every located discontinuity.
#include "solvers/implicit_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/perf_log.h"
#include "runtime/process_time.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/run_stats.h"
#include "runtime/settings/run_options.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/consistent_init.h"
#include "solvers/dassl/ddassl.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/time_resolution.h"
#include "runtime/system_members.h"

namespace {

enum IntegratorResult {
  kStepLimit = -1,
  kStepTaken = 1,
  kReachedStopTime = 2,
  kReachedOutputTime = 3,
  kDiscontinuity = 4,
};

template <typename T>
T *ZeroedArray(long count, const char *who) {
  auto *p = static_cast<T *>(std::calloc(static_cast<size_t>(std::max(count, 1L)), sizeof(T)));
  if (p == nullptr) MemoryError(who);
  return p;
}

ImplicitSolverMember *Member(GlobalSystem *system) {
  return static_cast<ImplicitSolverMember *>(system->solver);
}

// Vectors of n reals were made for another size: drop them so they are made
// again (the iteration matrix likewise).
void DropSizedParts(ImplicitSolverMember &m) {
  for (double **v : {&m.yLeft, &m.ypLeft, &m.atol, &m.rtol}) {
    std::free(*v);
    *v = nullptr;
  }
  FreeSparseMatrix(m.matrix);
  m.matrix = nullptr;
}

void MakeIterationMatrix(ImplicitSolverMember &m, int n, const char *who) {
  if (m.matrix != nullptr) return;
  m.matrix = GetSparseMatrixPtr(n, n, getusesparse_());
  if (m.matrix == nullptr) MemoryError(who);
}

// The member with every part the start of a run needs.
ImplicitSolverMember &MemberForRun(GlobalSystem *system, int n) {
  const char *who = "DIntegrateInit";
  if (system->solver == nullptr) system->solver = ZeroedArray<ImplicitSolverMember>(1, who);
  ImplicitSolverMember &m = *Member(system);
  if (m.unknowns != n) DropSizedParts(m);
  m.unknowns = n;
  if (m.rwork == nullptr) m.rwork = ZeroedArray<double>(QOR_DRIVER_RWORK, who);
  MakeIterationMatrix(m, n, who);
  if (m.atol == nullptr) m.atol = ZeroedArray<double>(n, who);
  if (m.rtol == nullptr) m.rtol = ZeroedArray<double>(n, who);
  return m;
}

void WriteRecord(GlobalSystem *system, double t, double *y, double *yp) {
  int flag = 1;
  if (system->slots.output != nullptr) system->slots.output(system, t, y, yp, &flag);
}

// Every argument of a consistent-start search that the driver's two entry
// points share.
struct SearchArguments {
  GlobalSystem *system;
  int numExplicit;
  double *y;
  double *yp;
  int n;
  int *iwork;
  double uround;
  int stabilizingOptions;
  int minDisHan;
  const int *isConstraint;
};

// One consistent-start search at t; returns its status (0 success).
int ConsistentStart(ImplicitSolverMember &m, const SearchArguments &a, double t, int initial,
                    int status) {
  m.timeTolerance = qor::TimeResolution(t, m.nextOutputTime, a.uround);
  a.iwork[3] = 2;  // full iteration matrix by differences
  int numExplicit = a.numExplicit, n = a.n;
  double uround = a.uround;
  myaini(a.system, m.matrix, &numExplicit, &t, a.y, a.yp, &n, m.rwork, a.iwork, &uround, m.rtol,
         m.atol, &m.runLength, m.bdfCounts, a.isConstraint, &m.newtonFailures,
         m.discontinuityCount, a.stabilizingOptions, &status, a.minDisHan, initial);
  return status;
}

// A print time that falls on t (within a millionth of the print interval)
// is written there and the next one scheduled one interval after t (or after
// the print time); true when it did.
bool ServePrintTimeAt(GlobalSystem *system, ImplicitSolverMember &m, double t,
                      double printInterval, double *y, double *yp, bool fromT) {
  if (!(m.nextOutputTime - t < 1e-6 * printInterval)) return false;
  WriteRecord(system, t, y, yp);
  m.nextOutputTime = (fromT ? t : m.nextOutputTime) + printInterval;
  return true;
}

// A print time that falls on the host's time (within the millionth of the
// print interval a reached time serves) is taken at that time: the driver's
// record and the host's then carry one time. Summed print times drift from
// the host's t0 + k h by roundings once the times grow past a few seconds,
// which left the print time an ulp before the host's.
void AlignPrintTimeWithTarget(ImplicitSolverMember &m, double target, double printInterval) {
  if (m.nextOutputTime < target && target - m.nextOutputTime < 1e-6 * printInterval)
    m.nextOutputTime = target;
}

void WarnUnsuccessful(const char *what) {
  qorfprintf(stderr, "%s", what);
  qorfprintf(stderr, "Examine results carefully!\n\n");
}

}  // namespace

extern "C" int DIntegrateInit(GlobalSystem *system, int numExplicit, double t0,
                              double /*finalTime*/, double printInterval, double *y, double *yp,
                              double maxStep, int n, int *iwork, double uround,
                              int /*discontinuityPrintout*/, int /*liw*/, int /*lrw*/,
                              int stabilizingOptions, int /*outputMode*/, int minDisHan,
                              const int *isConstraint) {
  if (iwork == nullptr || n < 1) {
    // A model without algebraic unknowns has no work for this integrator.
    qorfprintf(stderr, "DIntegrateInit> no integer work vector for %d unknowns\n", n);
    QorExit(1);
  }
  ALA_HibernateStart();
  ImplicitSolverMember &m = MemberForRun(system, n);
  AssignTolerances(m.atol, m.rtol, n);
  recordtinc_(printInterval);
  m.startTime = t0;
  m.nextOutputTime = t0;

  SetStatsVars(system, &m.discontinuityCount, &m.adamsCounts, &m.bdfCounts, &m.largestStep,
               &m.smallestStep);
  ClearStatsVars(system);
  m.adamsCounts[0] = -1;  // tells the statistics that no Adams integrator ran
  std::fill(m.bdfCounts, m.bdfCounts + QOR_BDF_ORDERS, 0);
  *m.discontinuityCount = 0;
  *m.smallestStep = 1e30;
  *m.largestStep = -1e30;
  m.reserved = -1e30;

  std::fill(m.info, m.info + QOR_DRIVER_INFO, 0);
  // The integrator starts the run as it started the first run of the process:
  // the flags of unknowns seen moving and the restart counters of an earlier
  // run would otherwise shape this run's first steps.
  qor::ResetBdfIntegrator();
  m.finalTime = getfinaltime_();
  m.runLength = m.finalTime - t0;
  m.info[6] = 1;  // the maximum step is given in rwork[1]
  m.leftTime = t0;

  DisableMessages();
  ProcessTime(0);
  SetIsInit_();
  // The start-up search clears the stabilising flag, so ask first.
  const bool stabilising = isstabrun_() != 0;
  const SearchArguments search{system, numExplicit, y,          yp,        n,
                               iwork,  uround,      stabilizingOptions, minDisHan, isConstraint};
  const int status = ConsistentStart(m, search, t0, 1, 0);
  printInterval = gettinc_();  // the search may have recorded another interval
  EnableMessages();
  WriteRecord(system, t0, y, yp);
  ClearIsInit_();

  if (stabilising) {
    if (status != 0) WarnUnsuccessful("Warning stabilizing run may have been unsuccessful.\n");
    if (ThereIsLA() && CheckForLATime(t0) == t0) DDoLinearAnalysis(system, n, t0, y, yp);
    iwork[13] = 0;
    iwork[14] = 0;
  }
  m.rwork[1] = maxStep;
  m.nextOutputTime = t0 + printInterval;
  ALA_HibernateStop();
  return 1;
}

extern "C" int DIntegrateStep(GlobalSystem *system, int numExplicit, double t, double target,
                              double printInterval, double *y, double *yp, double maxStep, int n,
                              int *iwork, double uround, int discontinuityPrintout, int liw,
                              int lrw, int stabilizingOptions, int outputMode, int minDisHan,
                              int coldStart, const int *isConstraint, int *stopRequest) {
  const char *who = "DIntegrateStep";
  ImplicitSolverMember *member = system->solver != nullptr ? Member(system) : nullptr;
  if (member == nullptr || member->unknowns != n || iwork == nullptr) {
    qorfprintf(stderr, "DIntegrateStep> the integrator was not initialised for %d unknowns\n", n);
    return 0;
  }
  ImplicitSolverMember &m = *member;
  if (m.rwork == nullptr) m.rwork = ZeroedArray<double>(QOR_DRIVER_RWORK, who);
  if (m.yLeft == nullptr) m.yLeft = ZeroedArray<double>(n, who);
  if (m.ypLeft == nullptr) m.ypLeft = ZeroedArray<double>(n, who);
  MakeIterationMatrix(m, n, who);
  if (m.atol == nullptr || m.rtol == nullptr) {
    qorfprintf(stderr, "DIntegrateStep> solver->atol=NULL\n");
    if (m.atol == nullptr) m.atol = ZeroedArray<double>(n, who);
    if (m.rtol == nullptr) m.rtol = ZeroedArray<double>(n, who);
  }

  // The margin scales with t: a print time scheduled one interval after t
  // misses t + interval by the rounding of t, which from t = 4 on exceeds
  // the bare machine epsilon; pulled back by an interval, that print time
  // would lie a few ulps after t and be served twice.
  UpgradeTout(t, &printInterval, &m.nextOutputTime,
              qor::TimeResolution(t, m.nextOutputTime, uround));
  qor::RefuseUnresolvedPrintInterval(t, std::min(target, m.finalTime), printInterval, uround);
  m.rwork[1] = maxStep;
  const SearchArguments search{system, numExplicit, y,          yp,        n,
                               iwork,  uround,      stabilizingOptions, minDisHan, isConstraint};
  if (coldStart) {
    DisableMessages();
    const int status = ConsistentStart(m, search, t, 0, 0);
    EnableMessages();
    if (status != 0)
      WarnUnsuccessful("Warning consistent starting values run may have been unsuccessful.\n");
    m.info[0] = 0;
    m.rwork[1] = maxStep;
  } else if (m.info[0] != 0) {
    m.info[0] = 1;
  }
  // info[0] still 0 here means no call since the last (re)start has taken a
  // step: there is no history to continue from, so the integrator starts anew.

  const auto stopRequested = [stopRequest] { return stopRequest != nullptr && *stopRequest != 0; };
  while (isdynrun_()) {
    if (!(t < target) || stopRequested()) return 1;
    target = std::min(target, m.finalTime);
    // A host step past the final time ends where the integration did.
    if (!(t < target)) return 1;
    if (m.nextOutputTime > m.finalTime) m.nextOutputTime = target;
    if (m.nextOutputTime < t) m.nextOutputTime = t;
    AlignPrintTimeWithTarget(m, target, printInterval);
    if (qor::WithinResolution(t, target, uround)) {
      // A start asked to go less than its smallest step takes no step and
      // returns at once, t unchanged: asked again it would return again, for
      // ever. The host's time is reached as a step that lands on its time
      // is: the print time due there served, a record with discontinuity
      // printout on.
      if (!ServePrintTimeAt(system, m, target, printInterval, y, yp, true) &&
          discontinuityPrintout)
        WriteRecord(system, target, y, yp);
      return 1;
    }
    m.info[3] = 1;
    m.rwork[0] = target;  // the integrator never steps beyond the target

    const bool startCall = m.info[0] == 0;
    const double tBefore = t;
    int result = 0;
    ddassl(system, m.matrix, &n, &t, y, yp, &m.nextOutputTime, m.info, m.rtol, m.atol, &result,
           m.rwork, &lrw, iwork, &liw, m.smallestStep, m.largestStep, m.bdfCounts, isConstraint,
           &m.leftTime, m.yLeft, m.ypLeft);
    // A start call that returned before its first step leaves no history to
    // continue from.
    m.info[0] = startCall && result == kReachedOutputTime && t == tBefore ? 0 : 1;
    if (ALA_IsActive()) ALA_PostProcessList();

    // A failure stays a failure even when the host asked to stop meanwhile.
    const bool failed = result < kStepLimit;
    if (!failed && stopRequested()) continue;  // a stopped call ends the loop quietly
    switch (failed ? 0 : result) {
      case kReachedOutputTime:
        WriteRecord(system, t, y, yp);
        m.nextOutputTime += printInterval;
        break;
      case kReachedStopTime:
        // The print times run a few ulps late (the recorded interval carries
        // a slack), so a host step that ends on a print time stops just
        // short of it. That print time is served here: left for the next
        // call, it would be the target of a first step of some 1e-19 s after
        // the cold start, from which the step size needs dozens of doublings,
        // each with a new iteration matrix, to grow back.
        if (ServePrintTimeAt(system, m, t, printInterval, y, yp, true)) break;
        if (discontinuityPrintout) WriteRecord(system, t, y, yp);
        break;
      case kDiscontinuity:
        m.info[0] = 0;
        ++*m.discontinuityCount;
        if (discontinuityPrintout) {
          WriteRecord(system, m.leftTime, m.yLeft, m.ypLeft);
          if (outputMode != 2) PrintLastMessage(stdout);
        }
        if (t < target) {
          DisableMessages();
          // No warning after a restart: an unsuccessful search there shows
          // in the next steps.
          (void)ConsistentStart(m, search, t, 0, 1);
          UpgradeTout(t, &printInterval, &m.nextOutputTime, uround);
          EnableMessages();
          ServePrintTimeAt(system, m, t, printInterval, y, yp, false);
          if (discontinuityPrintout || t == m.startTime) WriteRecord(system, t, y, yp);
          m.rwork[1] = maxStep;
        }
        break;
      case kStepLimit:
        break;  // the integrator reported it; a new call starts a new count
      default:
        qorfprintf(stderr, "Did not complete the solution\n");
        PerfAnalyzer_SaveStateCount(system);
        PerfAnalyzer_Close(system);
        return 0;
    }
  }
  return 1;
}

extern "C" int DIntegrateEnd(GlobalSystem *, int, double, double, double, double *, double *,
                             double, int, int *, double, int, int, int, int, int, int, int,
                             const int *, int *) {
  return 1;
}

extern "C" void FreeImplicitSolverMember(GlobalSystem *system) {
  if (system == nullptr || system->solver == nullptr) return;
  ImplicitSolverMember *m = Member(system);
  DropSizedParts(*m);
  std::free(m->rwork);
  std::free(m);
  system->solver = nullptr;
}

// A record deleted with an implicit model's solver member releases it here.
namespace {
const qor::SystemMemberOwner implicitSolverOwner(QOR_MEMBER_IMPLICIT_SOLVER, nullptr,
                                                 &FreeImplicitSolverMember);
}  // namespace
