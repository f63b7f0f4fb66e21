// The whole-run DAE driver: one call runs the model from its start time to
// the final time. A consistent start, a record at every print time, a
// consistent restart after every located discontinuity (with a record just
// left of it when asked), the linear analysis due at the start and automatic
// linear analyses post-processed after every integrator call.
#include "solvers/whole_run_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/messages.h"
#include "runtime/process_time.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/run_stats.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/consistent_init.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"
#include "solvers/dassl/ddassl.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/time_resolution.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

namespace d = qor::daskr;

enum IntegratorResult {
  kStepLimit = -1,
  kReachedOutputTime = 3,
  kDiscontinuity = 4,
};

constexpr int kInitialWork = 40;  // RWORK and IWORK before the Krylov path grows them
constexpr int kParameterReals = 4;
constexpr int kParameterInts = 30;

struct MatrixFree {
  void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
};

// The driver's process-wide storage. It outlives a run so that a later run
// of the same size reuses it; the vectors of one state and the iteration
// matrix are made again whenever a run has another number of unknowns.
struct DaskrWorkingArrays {
  std::vector<double> rwork = std::vector<double>(kInitialWork, 0.0);
  std::vector<int> iwork = std::vector<int>(kInitialWork, 0);
  std::vector<double> rpar = std::vector<double>(kParameterReals, 0.0);
  std::vector<int> ipar = std::vector<int>(kParameterInts, 0);
  std::vector<int> int_array_null = std::vector<int>(1, 0);  // JROOT: no root functions
  std::vector<double> ytl, ytlprime;  // y, y' just left of the last discontinuity
  std::unique_ptr<SparseMatrix, MatrixFree> jacmat;
  int unknowns = 0;

  void SizeFor(int neq) {
    if (unknowns != neq) {
      ytl.assign(static_cast<size_t>(neq), 0.0);
      ytlprime.assign(static_cast<size_t>(neq), 0.0);
      jacmat.reset();
      unknowns = neq;
    }
    if (!jacmat) {
      jacmat.reset(GetSparseMatrixPtr(neq, neq, getusesparse_()));
      if (!jacmat) MemoryError("DIntegrate");
    }
  }
  template <typename T>
  static void GrowTo(std::vector<T> &v, int length) {
    if (static_cast<int>(v.size()) < length) v.resize(static_cast<size_t>(length), T{});
  }
};

DaskrWorkingArrays &Arrays() {
  static DaskrWorkingArrays arrays;
  return arrays;
}

// The run statistics the integrators keep, as SetStatsVars hands them out.
struct Statistics {
  int64_t *discontinuities = nullptr;
  int64_t *adams = nullptr;
  int64_t *bdf = nullptr;
  double *largest = nullptr;
  double *smallest = nullptr;

  void ResetForNewRun() const {
    adams[0] = -1;  // the statistics leave the Adams lines out
    for (int k = 0; k < 5; ++k) bdf[k] = 0;
    *discontinuities = 0;
    *smallest = 1e30;
    *largest = -1e30;
  }
};

// The arguments and the state of one run.
struct Run {
  GlobalSystem *sys;
  int nstates;
  double t;
  double tfinal;
  double *y;
  double *yprime;
  double hmax;
  int neq;
  double uround;
  double *rtol;
  double *atol;
  int discprint;
  int stabopts;
  int outputmode;
  int mindishan;
  const int *isconstraint;
  int lrw;
  int liw;

  bool krylov = false;
  int *iwork = nullptr;  // the integrator's IWORK: the driver's or the caller's
  int info[d::info::kLength] = {};
  int idid = 1;
  double t0 = 0.0;
  double tout = 0.0;
  double tinc = 0.0;
  double runLength = 0.0;
  int newtonFailures = 0;
  int nrt = 0;
  double tleft = 0.0;
  Statistics stats{};

  void Output(double time, double *values, double *derivatives) {
    int flag = 1;
    sys->slots.output(sys, time, values, derivatives, &flag);
  }
  void OutputNow() { Output(t, y, yprime); }

  // Consistent values at t; its status lands in IDID.
  void ConsistentStart(int initial) {
    DaskrWorkingArrays &a = Arrays();
    myaini(sys, a.jacmat.get(), &nstates, &t, y, yprime, &neq, a.rwork.data(), iwork, &uround,
           rtol, atol, &runLength, stats.bdf, isconstraint, &newtonFailures,
           stats.discontinuities, stabopts, &idid, mindishan, initial);
  }

  void CallIntegrator() {
    DaskrWorkingArrays &a = Arrays();
    if (krylov) {
      ddaskr_(sys, reinterpret_cast<void *>(&U_res), &neq, &t, y, yprime, &tout, info, rtol,
              atol, &idid, a.rwork.data(), &lrw, iwork, &liw, a.rpar.data(), a.ipar.data(),
              reinterpret_cast<void *>(&djacilu), reinterpret_cast<void *>(&dpsolilu),
              reinterpret_cast<void *>(&notneeded), &nrt, a.int_array_null.data(),
              stats.smallest, stats.largest, stats.bdf, &tleft, a.ytl.data(),
              a.ytlprime.data());
    } else {
      ddassl(sys, a.jacmat.get(), &neq, &t, y, yprime, &tout, info, rtol, atol, &idid,
             a.rwork.data(), &lrw, iwork, &liw, stats.smallest, stats.largest, stats.bdf,
             isconstraint, &tleft, a.ytl.data(), a.ytlprime.data());
    }
  }

  // The integrator stopped at a discontinuity: t is the restart time.
  void RestartAfterDiscontinuity() {
    DaskrWorkingArrays &a = Arrays();
    info[d::info::kFirstCall] = 0;
    info[d::info::kInitialCondition] = 0;
    ++*stats.discontinuities;
    if (discprint) {
      Output(tleft, a.ytl.data(), a.ytlprime.data());
      if (outputmode != 2) PrintLastMessage(stdout);
    }
    iwork[d::iwork::MTYPE] = d::iwork::kDenseByDifferences;
    idid = 1;
    DisableMessages();
    ConsistentStart(0);
    UpgradeTout(t, &tinc, &tout, uround);
    // A print time that falls on the restart is written there.
    if (tout - t < 1e-6 * tinc) {
      OutputNow();
      tout += tinc;
    }
    EnableMessages();
    if (t == t0 || discprint) OutputNow();
    a.rwork[d::rwork::HMAX] = hmax;
  }

  // The final time counts as reached once it lies closer to t than the
  // integrator's smallest step there, 4 u max(|t|, |tfinal|): a start asked
  // to cross less returns without a step (DASSL) or refuses (DASKR), as a
  // restart a few ulps before the final time would ask.
  bool FinalTimeReached() const {
    return !(t < tfinal) || qor::WithinResolution(t, tfinal, uround);
  }

  // The integrator loop; false once the integrator failed.
  bool Integrate() {
    while (isdynrun_() && !FinalTimeReached()) {
      const bool start = info[d::info::kFirstCall] == 0;
      const double before = t;
      CallIntegrator();
      if (ALA_IsActive()) ALA_PostProcessList();
      // A start that returned before its first step leaves no history to
      // continue from: the next call starts again rather than go on from
      // the steps before the last restart.
      info[d::info::kFirstCall] = start && idid == kReachedOutputTime && t == before ? 0 : 1;
      if (idid == kDiscontinuity) {
        RestartAfterDiscontinuity();
      } else if (idid == kReachedOutputTime) {
        OutputNow();
        tout += tinc;
      } else if (idid != kStepLimit) {
        qorfprintf(stderr, "Did not complete the solution\n");
        return false;
      }
      // The last print time is the final time; a last interval too short to
      // integrate is merged into the one before.
      if (tout > tfinal || tfinal - tout < 1e-4 * tinc) tout = tfinal;
    }
    return true;
  }
};

// Work arrays of the Krylov path: options, lengths, growth and the ID vector.
void PrepareKrylov(Run &r) {
  DaskrWorkingArrays &a = Arrays();
  FillWorkingArrays(a.ipar.data(), a.rpar.data(), r.info, a.iwork.data(), a.rwork.data(), &r.lrw,
                    &r.liw, r.neq);
  DaskrWorkingArrays::GrowTo(a.rwork, r.lrw);
  DaskrWorkingArrays::GrowTo(a.iwork, r.liw);
  // A new run has no discontinuity pending, whatever the last run left in
  // the flag word.
  a.iwork[static_cast<size_t>(d::PendingDiscontinuityIndex(r.liw))] = 0;
  ProcessExtraInitializations(a.iwork.data(), a.rwork.data(), r.info, r.isconstraint, r.neq,
                              r.nstates);
  r.iwork = a.iwork.data();
}

bool ValidArguments(GlobalSystem *sys, double *y, double *yprime, int neq, double *rtol,
                    double *atol) {
  if (sys == nullptr || sys->slots.residual == nullptr || sys->slots.output == nullptr) {
    qorfprintf(stderr, "DIntegrate> no model to integrate\n");
    return false;
  }
  if (neq < 1 || y == nullptr || yprime == nullptr || rtol == nullptr || atol == nullptr) {
    qorfprintf(stderr, "DIntegrate> no unknowns or tolerances for %d unknowns\n", neq);
    return false;
  }
  return true;
}

}  // namespace

extern "C" int U_res(void) { return 0; }
extern "C" int notneeded(void) { return 0; }

extern "C" int DIntegrate(GlobalSystem *sys, int nstates, double t, double tfinal,
                          double /*tinc*/, double *y, double *yprime, double hmax, int neq,
                          int *iwork, double uround, double *rtol, double *atol, int discprint,
                          int liw, int lrw, int /*statistics*/, int stabopts, int outputmode,
                          int mindishan, const int *isconstraint) {
  if (!ValidArguments(sys, y, yprime, neq, rtol, atol)) return 0;
  // The run steps up to tfinal: a largest step that the times there cannot
  // resolve would end every call on its step limit without reaching it.
  qor::RefuseUnresolvedMaxStep(t, tfinal, hmax, uround);
  // The step's restart count carries over between starts of the integrator
  // within a run; an earlier run's count (20 when it ended on the limit)
  // would otherwise shape this run's first restarts or let it pass the limit.
  qor::daskr::ResetStepRestartHistory();
  DaskrWorkingArrays &a = Arrays();
  a.SizeFor(neq);

  Run r{sys,   nstates, t,         tfinal,   y,         yprime,     hmax,         neq, uround,
        rtol,  atol,    discprint, stabopts, outputmode, mindishan, isconstraint, lrw, liw};
  SetStatsVars(sys, &r.stats.discontinuities, &r.stats.adams, &r.stats.bdf, &r.stats.largest,
               &r.stats.smallest);
  if (firstc_() == 1) r.stats.ResetForNewRun();

  if (neq <= 2 && UseDASKR_()) {
    setDAEsolver_(0);
    qorfprintf(stderr, "Iterative methods can only be used with more than 2 state variables\n");
    qorfprintf(stderr, "An automatic switch to direct algorithm has been processed.\n");
  }
  r.krylov = UseDASKR_() != 0;
  if (!r.krylov && iwork == nullptr) {
    qorfprintf(stderr, "DIntegrate> no integer work vector for %d unknowns\n", neq);
    return 0;
  }

  r.t0 = t;
  r.runLength = tfinal - t;
  if (r.krylov) {
    PrepareKrylov(r);
  } else {
    r.iwork = iwork;
    r.info[d::info::kUseHmax] = 1;
    r.iwork[d::iwork::MTYPE] = d::iwork::kDenseByDifferences;
  }

  DisableMessages();
  r.idid = 1;
  ProcessTime(0);
  SetIsInit_();
  if (ALA_IsActive()) ALA_HibernateStart();
  r.ConsistentStart(1);
  if (ALA_IsActive()) ALA_HibernateStop();
  r.tinc = gettinc_();
  r.tout = r.t + r.tinc;  // the final-time limit applies from the second print time on
  EnableMessages();
  r.OutputNow();
  ClearIsInit_();
  if (r.idid != 0) {
    qorfprintf(stderr, "Warning stabilizing/consistent starting values run may have");
    qorfprintf(stderr, " been unsuccessful.\n");
    qorfprintf(stderr, "Examine results carefully!\n\n");
  }
  if (ThereIsLA() && CheckForLATime(r.t) == r.t) {
    DDoLinearAnalysis(sys, neq, r.t, y, yprime);
    if (ALA_IsActive()) ALA_TriggerALinearAnalysis(1, sys, neq, r.t, y, yprime);
  }

  r.iwork[d::iwork::NCFN] = 0;
  r.iwork[d::iwork::NETF] = 0;
  a.rwork[d::rwork::HMAX] = hmax;
  r.idid = 1;
  r.Integrate();
  return r.idid >= 0 ? 1 : 0;
}

namespace qor {

void ResetDaskrWorkingArrays() { Arrays() = DaskrWorkingArrays{}; }

}  // namespace qor
