// The driver of an explicit model: its record in the solver slot, the start
// of a run (with the stabilising iteration when asked for), and the steps
// from print time to print time with a restart of the integrator after every
// located discontinuity.
#include "solvers/explicit/explicit_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/process_time.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/run_stats.h"
#include "runtime/settings/run_options.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/consistent_init.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"
#include "linalg/linpack.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"
#include "solvers/time_resolution.h"
#include "runtime/system_members.h"

namespace {

constexpr int kFree = 0;
constexpr int kLocked = 1;
constexpr int kRestartNow = 4;
constexpr int kNoProgressLines = 2;
constexpr double kPrintBelow = 0.999999999999;

ExplicitSolverMember *Member(GlobalSystem *system) {
  return static_cast<ExplicitSolverMember *>(system->solver);
}

template <class T>
T *Zeroed(size_t count, const char *where) {
  void *p = std::calloc(count == 0 ? 1 : count, sizeof(T));
  if (p == nullptr) MemoryError(where);
  return static_cast<T *>(p);
}

// f(t, y) - y' for the stabilising iteration, which works on residuals.
void res(GlobalSystem *system, double t, double *y, double *yp, double *delta, int *ires) {
  system->slots.explicitDerivatives(system, delta, y, t, ires);
  for (int i = 0; i < system->numExplicit; ++i) delta[i] -= yp[i];
}

void Jres(GlobalSystem *system, double t, double *y, double *yp, double *delta, int column) {
  system->slots.explicitColumn(system, delta, y, t, column);
  for (int i = 0; i < system->numExplicit; ++i) delta[i] -= yp[i];
}

// The (re)start of the integrator at t: a fresh start at the next call, the
// discontinuity counted, the derivatives refreshed, the print time pulled
// back onto its grid, and a record when one is wanted.
void InitialWorkingState(GlobalSystem *system, int *itol, int *istate, int64_t *discontinuities,
                         int *frozen, int outputWanted, int discPrintout, int n, double t,
                         double *y, double *printInterval, double *tout, double *ywork,
                         double uround, int outputMode, int doNotCount) {
  *itol = 2;
  *istate = 1;
  if (firstc_() != 0) *tout = t;
  if (doNotCount == 0) ++*discontinuities;
  int flag = kFree;
  system->slots.explicitDerivatives(system, ywork, y, t, &flag);
  UpgradeTout(t, printInterval, tout, uround);
  if (isstabrun_() == 0 && (outputWanted != 0 || discPrintout != 0)) {
    if (outputMode != kNoProgressLines) PrintLastMessage(stdout);
    int one = kLocked;
    system->slots.output(system, t, y, ywork, &one);
  }
  if (*tout <= t * kPrintBelow) *tout += *printInterval;
  for (int i = 0; i < n; ++i) {
    frozen[i] = 1;
    ywork[i] = 0.0;
  }
}

// The first print time after the host's time tend on the grid of tout.
double NextPrintTimeAfter(double tout, double tend, double printInterval) {
  while (kPrintBelow * tout <= tend) tout += printInterval;
  return tout;
}

ExplicitSolverMember *CreateMember(GlobalSystem *system) {
  const size_t n = static_cast<size_t>(system->numExplicit);
  auto *m = Zeroed<ExplicitSolverMember>(1, "IntegrateInit");
  m->acor = Zeroed<double>(n, "IntegrateInit");
  m->savf = Zeroed<double>(n, "IntegrateInit");
  m->atol = Zeroed<double>(n, "IntegrateInit");
  m->rtol = Zeroed<double>(n, "IntegrateInit");
  m->ewt = Zeroed<double>(n, "IntegrateInit");
  m->frozen = Zeroed<int>(n, "IntegrateInit");
  m->ywork = Zeroed<double>(n, "IntegrateInit");
  m->matrix = GetSparseMatrixPtr(system->numExplicit, system->numExplicit, getusesparse_());
  if (m->matrix == nullptr) MemoryError("IntegrateInit");
  m->uround = d1mach();
  system->solver = m;
  system->slots.residual = &res;
  system->slots.jacobianColumn = &Jres;
  return m;
}

// The stabilising run: the model driven to its steady state at t0 on the
// residual adapter, then the first record and a linearisation due at t0.
void Stabilise(GlobalSystem *system, ExplicitSolverMember *m, double t0) {
  SimOptions *o = system->options;
  int n = system->numExplicit;
  DisableMessages();
  *m->discontinuities = 0;
  std::vector<double> rwork;
  std::vector<int> iwork;
  try {
    rwork.assign(40, 0.0);
    iwork.assign(static_cast<size_t>(n) + 20, 0);
  } catch (const std::bad_alloc &) {
    MemoryError("Integrate");
  }
  double t = t0;
  double runLength = m->finalTime - t0;
  int newtonFailures = 0;
  int status = 1;
  myaini(system, m->matrix, &n, &t, system->y, system->explicitWork, &n, rwork.data(),
         iwork.data(), &m->uround, m->rtol, m->atol, &runLength, m->bdf, nullptr,
         &newtonFailures, m->discontinuities, o->stabilizingOptions, &status, o->minDisHan, 1);
  EnableMessages();
  int one = kLocked;
  system->slots.output(system, t0, system->y, m->ywork, &one);
  if (ThereIsLA() != 0 && CheckForLATime(t0) == t0) LDoLinearAnalysis(system, n, t0, system->y);
}

}  // namespace

extern "C" {

int IntegrateInit(GlobalSystem *system, double t0) {
  ExplicitSolverMember *m =
      system->solver == nullptr ? CreateMember(system) : Member(system);
  SimOptions *o = system->options;
  const int n = system->numExplicit;
  AssignTolerances(m->atol, m->rtol, n);
  m->tout = t0;
  SetStatsVars(system, &m->discontinuities, &m->adams, &m->bdf, &m->largest, &m->smallest);
  ClearStatsVars(system);
  *m->smallest = 1e30;
  *m->largest = -1e30;
  m->steps = 0;
  *m->discontinuities = -1;
  for (int k = 0; k < 12; ++k) m->adams[k] = 0;
  for (int k = 0; k < 5; ++k) m->bdf[k] = 0;
  recordtinc_(o->printInterval);
  ProcessTime(0);
  int istate = 0;
  InitialWorkingState(system, &m->itol, &istate, m->discontinuities, m->frozen, 1,
                      o->discontinuityPrintout, n, t0, system->y, &o->printInterval, &m->tout,
                      m->ywork, m->uround, o->outputMode, 0);
  m->finalTime = getfinaltime_();
  if (isstabrun_() != 0) Stabilise(system, m, t0);
  return 1;
}

int IntegrateStep(GlobalSystem *system, double t, double tend) {
  ExplicitSolverMember *m = Member(system);
  SimOptions *o = system->options;
  int n = system->numExplicit;
  if (IsHydrDPMaster() != 0 || tend >= o->simReal2) system->coldStart = 1;
  SetDistimFlag(&system->coldStart);
  double printInterval = gettinc_();
  qor::RefuseUnresolvedPrintInterval(t, std::min(tend, m->finalTime), printInterval, m->uround);
  qor::RefuseUnresolvedMaxStep(t, std::min(tend, m->finalTime), o->maxStep, m->uround);
  int istate = 1;
  double outputLimit = m->finalTime + printInterval;
  if (m->resume == 0)
    InitialWorkingState(system, &m->itol, &istate, m->discontinuities, m->frozen, 0,
                        o->discontinuityPrintout, n, t, system->y, &printInterval, &m->tout,
                        m->ywork, m->uround, o->outputMode, 0);
  while (t < tend && system->stopRequest == 0) {
    int flag = kLocked;
    // Print times end at the run's final time. Once t has reached it, the
    // output time pulled back there would return at once, again and again,
    // without ever reaching tend: the call then goes straight to tend (as
    // it does from closer to the final time than the smallest step).
    if (m->tout > m->finalTime)
      m->tout = qor::WithinResolution(t, m->finalTime, m->uround) ? tend : m->finalTime;
    // Summed print times drift from the host's times by roundings: one that
    // falls on tend is taken there, so that its record carries tend.
    if (std::fabs(m->tout - tend) < 1e-6 * printInterval) m->tout = tend;
    if (m->resume == 1) {
      istate = 2;
      t = m->resumeTime;
    } else if (qor::WithinResolution(t, tend, m->uround)) {
      // A host step shorter than the smallest step ends at once as reached,
      // the states those at t (they differ from those at tend by roundings
      // of the time): the print time due there served, none repeated past
      // the final time.
      if (m->tout <= tend && t < m->finalTime) {
        system->slots.output(system, tend, system->y, m->ywork, &flag);
        m->tout += printInterval;
      }
      return 1;
    } else if (istate == 1 && std::fabs(m->tout - t) < qor::TimeResolution(t, m->tout, m->uround)) {
      // Likewise a print time on t: served here, since the integrator's
      // start would serve it and aim at the print time after it, whether
      // that lies beyond tend or not.
      system->slots.output(system, m->tout, system->y, m->ywork, &flag);
      m->tout += printInterval;
      continue;
    }
    m->resume = 0;
    // The integrator steps past its output time and interpolates back to it,
    // so it is never given one beyond the host's time: the states handed
    // back at tend would otherwise be those of the next print time. Print
    // times the call serves on the way stop at tend as well.
    const bool printTimeFirst = m->tout <= tend;
    double stop = printTimeFirst ? m->tout : tend;
    double limit = std::min(outputLimit, tend);
    const double toutBefore = m->tout;
    qor::lsoda::Lsoda().hostTime = printTimeFirst ? std::nan("") : tend;
    ResetInputSignal();
    lsoda(system, m->matrix, &n, system->y, &t, &stop, &limit, &tend, &m->itol, m->rtol,
          m->atol, &istate, system->explicitWork, m->ywork, m->acor, m->ewt, m->savf, m->adams,
          m->bdf, &m->steps, m->smallest, m->largest, &flag, &printInterval,
          &o->discontinuityPrintout, &o->maxStep, m->frozen, o->minDisHan, &m->resume,
          &m->resumeTime);
    qor::lsoda::Lsoda().hostTime = std::nan("");
    if (printTimeFirst) m->tout = stop;
    if (ALA_IsActive() != 0) ALA_PostProcessList();
    if (istate < 0) return 0;
    if (flag == kLocked && t >= stop) {
      if (!printTimeFirst) continue;  // tend reached between print times
      // The sampling may have written this print time already.
      if (t != qor::lsoda::Lsoda().printedTout)
        system->slots.output(system, t, system->y, m->ywork, &flag);
      m->tout += printInterval;
    } else if (flag == kRestartNow) {
      if (m->resume == 0 && !qor::WithinResolution(tend, t, m->uround)) {
        // The discontinuity lies after the host's time, in the last step:
        // the states at tend come from that step, and the next call starts
        // at tend and meets the discontinuity again.
        int iflag = 0;
        intdy(&n, &tend, &qor::lsoda::Lsoda().int_zero, system->explicitWork, system->y,
              &iflag);
        t = tend;
        m->tout = NextPrintTimeAfter(toutBefore, tend, printInterval);
      }
      const double tout = m->tout;
      const double interval = printInterval;
      if (t >= tend) {
        int one = kLocked;
        if (o->discontinuityPrintout == 0)
          system->slots.explicitDerivatives(system, m->ywork, system->y, t, &one);
        if (m->resume == 0) return 1;
      }
      InitialWorkingState(system, &m->itol, &istate, m->discontinuities, m->frozen, 0,
                          o->discontinuityPrintout, n, t, system->y, &printInterval, &m->tout,
                          m->ywork, m->uround, o->outputMode, m->resume);
      if (tout > t && printInterval == interval) m->tout = tout;
    } else if (system->stopRequest == 0) {
      qorfprintf(stderr, "Illegal return from lsoda\n");
      QorExit(1);
    }
  }
  return 1;
}

int IntegrateEnd(GlobalSystem *, double, double) { return 1; }

void SetAbsFinalTime_(GlobalSystem *system, double time) {
  if (system == nullptr || system->solver == nullptr) return;
  Member(system)->absFinalTime = time;
}

void FreeExplicitSolverMember(GlobalSystem *system) {
  if (system == nullptr || system->solver == nullptr) return;
  ExplicitSolverMember *m = Member(system);
  std::free(m->acor);
  std::free(m->savf);
  std::free(m->atol);
  std::free(m->rtol);
  std::free(m->ewt);
  std::free(m->frozen);
  std::free(m->ywork);
  FreeSparseMatrix(m->matrix);
  std::free(m);
  system->solver = nullptr;
}

}  // extern "C"

// A record deleted with an explicit model's solver member releases it here.
namespace {
const qor::SystemMemberOwner explicitSolverOwner(QOR_MEMBER_EXPLICIT_SOLVER, nullptr,
                                                 &FreeExplicitSolverMember);
}  // namespace
