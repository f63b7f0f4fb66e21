// The driver of the explicit-model integrator: input checks, the fresh
// start with its initial step, the loop of steps to the next output time,
// and the runtime's protocol around it: location of state events by
// bisection, time events and smooth time events, the limit on consecutive
// restarts, samples, print records, linear analyses, wall-clock
// synchronisation, statistics and the panic stop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/state_writeback.h"
#include "linalg/scalar_functions.h"
#include "runtime/perf_log.h"
#include "runtime/settings/registered_run_params.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"
#include "linalg/linpack.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"
#include "solvers/stop_advice.h"
#include "solvers/time_resolution.h"
#include "solvers/wallclock.h"

namespace {

// Values of the discontinuity flag that is passed to the model evaluations. The driver asks with
// 2, and any value above 2 reports an event.
constexpr int kFree = 0;
constexpr int kLocked = 1;
constexpr int kChecking = 2;
constexpr int kCrossing = 3;
constexpr int kRestartNow = 4;
constexpr int kTimeEvent = 6;
constexpr int kSmoothEvent = 8;
// Keeps a print time printable when it exceeds the output limit by no more than about 1e-12
// relative.
constexpr double kPrintBelow = 0.999999999999;
// For this many steps after each start, ewset caps the tolerances at its tight value.
constexpr int kTightenedSteps = 6;
constexpr int kPerfLogEvery = 1000;

// What the driver keeps from one call, and one run, to the next.
struct DriverState {
  // mord holds the maximum orders: Adams 12, BDF 5. ntrep and illin count repeated useless calls
  // and illegal calls. tl, tm and tr are the bracket ends and the probe of event location.
  int mord[2] = {12, 5};
  int ntrep = 0;
  int illin = 0;
  int steps_since_start = 0;
  int consec_restarts = 0;
  double tl = 0.0;
  double tm = 0.0;
  double tr = 0.0;
};

DriverState &Driver() {
  static DriverState state;
  return state;
}

}  // namespace

void qor::lsoda::ResetDriverState() { Driver() = DriverState{}; }

namespace {

// Holds one call's arguments. The references into the shared records let stoda, intdy and ewset
// see the same step state as this call.
class Call {
 public:
  Call(GlobalSystem *system, SparseMatrix *matrix, int *n, double *y, double *t, double *tout,
       double *outputLimit, double *tend, int *itol, double *rtol, double *atol, int *istate,
       double *yh, double *ywork, double *acor, double *ewt, double *savf, int64_t *adams,
       int64_t *bdf, int *steps, double *smallest, double *largest, int *flag,
       double *printInterval, int *discPrintout, double *maxStep, int *frozen, int minDisHan,
       int *resume, double *resumeTime)
      : system_(system), matrix_(matrix), n_(n), y_(y), t_(t), tout_(tout),
        outputLimit_(outputLimit), tend_(tend), itol_(itol), rtol_(rtol), atol_(atol),
        istate_(istate), yh_(yh), ywork_(ywork), acor_(acor), ewt_(ewt), savf_(savf),
        adams_(adams), bdf_(bdf), steps_(steps), smallest_(smallest), largest_(largest),
        flag_(flag), printInterval_(printInterval), discPrintout_(discPrintout),
        maxStep_(maxStep), frozen_(frozen), minDisHan_(minDisHan), resume_(resume),
        resumeTime_(resumeTime), state_(qor::lsoda::Lsoda()), st_(state_.stoda),
        lsa_(state_.lsa), d_(Driver()) {}

  void Run() {
    // NaN compares unequal to every time, so the printedTout test in OutputUpTo suppresses no
    // print time until it is set.
    state_.printedTout = std::numeric_limits<double>::quiet_NaN();
    if (*istate_ < 1 || *istate_ > 3) {
      qorfprintf(stderr, "\n\nIllegal value of istate %d\n\n", *istate_);
      IllegalInput();
      return;
    }
    // A fresh start with tout equal to t does nothing. On the fifth such call the loop is reported
    // instead.
    if (*istate_ == 1 && *tout_ == *t_) {
      if (++d_.ntrep < 5) return;
      qorfprintf(stderr, "\n\nRepeated calls with istate=1 and t=%g\n\n", *t_);
      qorfprintf(stderr, "\n\nApparent infinite loop. Aborting run.\n\n");
      return;
    }
    // A continuation skips SetUp, so the tolerances and the maximum step are not checked again.
    if (*istate_ == 2) {
      MainLoop(true);
      return;
    }
    if (!SetUp()) return;
    if (*istate_ == 3) {
      // This is the value that MainLoop also sets after a method switch.
      st_.jstart = -1;
      MainLoop(true);
      return;
    }
    FreshStart();
    MainLoop(false);
  }

 private:
  int N() const { return *n_; }
  // Column j of the history starts at j * n. The product is formed in long.
  double *Column(int j) { return yh_ + static_cast<long>(N()) * j; }
  // The states interpolated from the history at time s.
  void Interpolate(double s, double *into) {
    int iflag = 0;
    intdy(n_, &s, &state_.int_zero, yh_, into, &iflag);
  }
  // itol 1 means scalar rtol and atol, 2 per-component atol, 3 per-component rtol, and 4 both per
  // component.
  double Rtol(int i) const { return *itol_ == 3 || *itol_ == 4 ? rtol_[i] : rtol_[0]; }
  double Atol(int i) const { return *itol_ == 2 || *itol_ == 4 ? atol_[i] : atol_[0]; }
  void Evaluate(double *f, double *y, double t, int *flag) {
    system_->slots.explicitDerivatives(system_, f, y, t, flag);
  }
  void Output(double t, double *y, double *yp, int *flag) {
    system_->slots.output(system_, t, y, yp, flag);
  }

  // Ends of a call.
  void IllegalInput() {
    // Five illegal calls in a row are returned as -3. The sixth only prints, and istate stays as
    // it was.
    if (d_.illin != 5) {
      ++d_.illin;
      *istate_ = -3;
      return;
    }
    qorfprintf(stderr, "\n\nRepeated occurrences of illegal input\n\n");
    qorfprintf(stderr, "\n\nApparent infinite loop. Aborting run.\n\n");
  }
  void FailureExit() {
    // Column 0 holds the values at tn, the last point the integrator reached.
    std::copy(yh_, yh_ + N(), y_);
    *t_ = st_.tn;
    d_.illin = 0;
  }
  void ReturnAtTout() {
    // Steps pass tout, so the result is interpolated back from the history.
    Interpolate(*tout_, y_);
    *t_ = *tout_;
    *istate_ = 2;
    d_.illin = 0;
  }

  bool SetUp() {
    d_.ntrep = 0;
    state_.MINDISHAN = minDisHan_;
    state_.NEQ = N();
    if (N() < 1) {
      qorfprintf(stderr, "\n\nIllegal number of equations %d\n\n\n", N());
      IllegalInput();
      return false;
    }
    if (*itol_ < 1 || *itol_ > 4) {
      qorfprintf(stderr, "\n\nIllegal itol=%d\n\n", *itol_);
      IllegalInput();
      return false;
    }
    // A step capped at zero would creep by one representable time per step,
    // a negative cap would run backwards.
    if (!(*maxStep_ > 0.0)) {
      qorfprintf(stderr, "\n\nIllegal maximum step %g\n\n", *maxStep_);
      IllegalInput();
      return false;
    }
    lsa_.jtyp = 2;
    st_.h0 = getQORInitStep();
    lsa_.ixpr = 0;
    st_.hmxi = 0.0;
    st_.hmin = 0.0;
    if (*istate_ == 1) {
      // The maximum orders are reset only on a fresh start. The run begins with Adams, since cfode
      // treats 2 as BDF.
      lsa_.mxordn = d_.mord[0];
      lsa_.mxords = d_.mord[1];
      st_.meth = 1;
    }
    for (int i = 0; i < N(); ++i) {
      if (Rtol(i) < 0.0) {
        qorfprintf(stderr, "\n\nIllegal rtol(%d)=%g\n\n", i, Rtol(i));
        IllegalInput();
        return false;
      }
      if (Atol(i) < 0.0) {
        qorfprintf(stderr, "\n\nIllegal atol(%d)=%g\n\n", i, Atol(i));
        IllegalInput();
        return false;
      }
    }
    return true;
  }

  void FreshStart() {
    st_.uround = d1mach();
    st_.tn = *t_;
    lsa_.tsw = *t_;
    st_.maxord = lsa_.mxordn;
    st_.jstart = 0;
    st_.hu = 0.0;
    st_.nqu = 1;
    lsa_.mused = 0;
    st_.miter = 0;
    st_.ccmax = 0.3;
    st_.msbp = 20;
    st_.mxncf = 20;
    d_.steps_since_start = 0;
    // Column 1 gets f(t, y) here and is scaled by h0 below, so that it becomes h y'. h = 1 only
    // holds a place until the step is known.
    Evaluate(Column(1), y_, *t_, flag_);
    std::copy(y_, y_ + N(), Column(0));
    st_.nq = 1;
    st_.h = 1.0;
    ewset(n_, itol_, rtol_, atol_, Column(0), ewt_, 1);
    if (st_.h0 == 0.0) st_.h0 = InitialStep();
    st_.h = st_.h0;
    double *col1 = Column(1);
    for (int i = 0; i < N(); ++i) col1[i] *= st_.h0;
  }

  // The first step from the tolerance, the size of the derivative and the
  // distance to tout, within that distance and the maximum step.
  double InitialStep() {
    const double t = *t_;
    double tdist = std::fabs(*tout_ - t);
    double w0 = std::max(std::fabs(t), std::fabs(*tout_));
    // If tout is closer than 2 uround |t|, its output is emitted and tout moves on by the print
    // interval.
    while (tdist < 2.0 * st_.uround * w0) {
      int flag = kLocked;
      Output(*tout_, y_, acor_, &flag);
      *tout_ += *printInterval_;
      tdist = std::fabs(*tout_ - t);
      w0 = std::max(std::fabs(t), std::fabs(*tout_));
    }
    // Takes the largest rtol. When every rtol is zero, it uses atol / |y| instead, then clamps the
    // result to [100 uround, 1e-3].
    double tol = rtol_[0];
    if (*itol_ == 3 || *itol_ == 4)
      for (int i = 0; i < N(); ++i) tol = std::max(tol, rtol_[i]);
    if (tol <= 0.0)
      for (int i = 0; i < N(); ++i)
        if (y_[i] != 0.0) tol = std::max(tol, Atol(i) / std::fabs(y_[i]));
    tol = std::min(std::max(tol, 100.0 * st_.uround), 0.001);
    double sum = std::min(vmnorm(n_, Column(1), ewt_), 1e18);
    // h0 = 1 / sqrt(1 / (tol w0^2) + tol |f|^2). With tol 1e-3, w0 10 and weighted |f| 100, both
    // terms are 10, so h0 is about 0.224 before the caps.
    sum = 1.0 / (tol * w0 * w0) + tol * sum * sum;
    double h0 = std::min(1.0 / std::sqrt(sum), tdist);
    h0 = std::min(h0, *maxStep_);
    double direction = *tout_ - t;
    return qor_d_sign(&h0, &direction);
  }

  // True once tn is at or past tout in the direction of the step.
  bool Reached() const { return qor::SignOfProduct(st_.tn - *tout_, st_.h) >= 0.0; }

  void MainLoop(bool entryTest) {
    if (entryTest && Reached()) {
      ReturnAtTout();
      return;
    }
    // After a fresh start the weights already exist, so the first pass skips ewset.
    bool weights = entryTest;
    while (!Reached()) {
      if (weights) {
        ewset(n_, itol_, rtol_, atol_, Column(0), ewt_,
              d_.steps_since_start < kTightenedSteps ? 1 : 0);
      }
      weights = true;
      // uround times the weighted size of y above 0.01 means the tolerances are below what double
      // precision can resolve.
      if (st_.uround * vmnorm(n_, Column(0), ewt_) > 0.01) {
        if (d_.steps_since_start == 0) {
          qorfprintf(stderr, "\n\nAt start of problem too much accuracy is requested.\n\n");
          IllegalInput();
          return;
        }
        qorfprintf(stderr, "\n\nAt t=%g, too much accuracy has been requested\n\n", st_.tn);
        *istate_ = -2;
        FailureExit();
        return;
      }
      // The step's start is saved for the sample check after the step.
      SetTimeAtLastStep(st_.tn);
      stoda(system_, matrix_, n_, y_, yh_, ewt_, savf_, acor_, ywork_, &d_.tl, maxStep_,
            frozen_, flag_, steps_);
      SyncVarStepSolverWithWallClock(st_.tn);
      Statistics();
      if (st_.panic_stop != 0) {
        qor::PrintPanicStepAdvice(st_.tn, st_.h);
        *istate_ = -8;
        FailureExit();
        return;
      }
      if (system_->stopRequest != 0) {
        FailureExit();
        return;
      }
      // A reported event takes precedence over the step's error outcome and ends the call.
      if (*flag_ > kChecking) {
        *resume_ = 0;
        HandleDiscontinuity();
        return;
      }
      if (st_.kflag < 0) {
        StepFailure();
        return;
      }
      if (is_sample_in_step(GetTimeAtLastStep(), st_.tn) != 0)
        TakeSample(system_, n_, yh_, ywork_, st_.tn, acor_, tout_, *printInterval_,
                   *outputLimit_);
      LinearAnalysesUpTo(st_.tn);
      PeriodicAnalysesUpTo(st_.tn);
      // After a switch the switch time is recorded, the order limit becomes that of the new
      // method, and the step is marked for a restart.
      if (st_.meth != lsa_.mused) {
        lsa_.tsw = st_.tn;
        st_.maxord = st_.meth == 2 ? lsa_.mxords : lsa_.mxordn;
        st_.jstart = -1;
      }
    }
    ReturnAtTout();
  }

  void Statistics() {
    *largest_ = std::max(*largest_, st_.hu);
    *smallest_ = std::min(*smallest_, st_.hu);
    // hu and nqu are the size and order of the step just taken, counted under the method it used.
    if (lsa_.mused == 1) ++adams_[st_.nqu - 1];
    else ++bdf_[st_.nqu - 1];
    ++*steps_;
    // Once a second step follows a start, the restarts are no longer consecutive.
    if (++d_.steps_since_start > 1) d_.consec_restarts = 0;
    if ((*steps_ - 1) % kPerfLogEvery == 0) PerfAnalyzer_SaveStateCount(system_);
  }

  void StepFailure() {
    if (st_.kflag == -1) {
      qorfprintf(stderr,
                 "At t=%g and step size %g, the error test has failed repeatedly or with "
                 "h=hmin\n\n",
                 st_.tn, st_.h);
      *istate_ = -4;
    } else if (st_.kflag == -2) {
      qorfprintf(stderr,
                 "At t=%g and step size %g, the corrector repeatedly failed to converge or "
                 "with h=hmin\n\n",
                 st_.tn, st_.h);
      *istate_ = -5;
    }
    FailureExit();
  }

  void LinearAnalysesUpTo(double t) {
    if (ThereIsLA() == 0) return;
    // CheckForLATime is asked again after each analysis, until the time it gives lies past t.
    for (double tla = CheckForLATime(t); tla <= t; tla = CheckForLATime(t)) {
      Interpolate(tla, ywork_);
      LDoLinearAnalysis(system_, N(), tla, ywork_);
      if (ALA_IsActive() != 0)
        ALA_TriggerALinearAnalysis(ALA_EXPLICIT_MODEL, system_, N(), tla, ywork_, nullptr);
    }
  }

  // Periodic automatic linearisations before t, up to the study's final time.
  void PeriodicAnalysesUpTo(double t) {
    if (ALA_IsActive() == 0 || ALA_IsSamplingLinearization(st_.tn) == 0) return;
    for (;;) {
      const double tla = ALA_GetNextLATime();
      // Strictly before t, and no later than the study's final time.
      if (tla >= t || tla > ALA_GetFinalTime()) return;
      Interpolate(tla, ywork_);
      ALA_TriggerALinearAnalysis(ALA_EXPLICIT_MODEL, system_, N(), tla, ywork_, nullptr);
      ALA_SetNextLATime();
    }
  }

  // The doubles next to a time, taken from the time itself.
  static double Below(double t) { return nextnum(t, -2.0 * std::fabs(t) - 0.1); }
  static double Above(double t) { return nextnum(t, 2.0 * std::fabs(t) + 0.1); }

  // Locates the discontinuity that the checking evaluation of the last step
  // reported, writes what is due up to it, and leaves the restart point in
  // t and y with the flag 4.
  void HandleDiscontinuity() {
    bool smooth = false;
    bool bisect = true;
    for (;;) {
      // With MINDISHAN set, the model chooses its branches freely at the last accepted point
      // before the location.
      if (state_.MINDISHAN != 0) {
        Interpolate(d_.tl, y_);
        int free = kFree;
        Evaluate(ywork_, y_, d_.tl, &free);
      }
      if (*flag_ == kSmoothEvent) {
        *resume_ = 1;
        d_.tm = GetTimeSmoothDiscon();
        smooth = true;
        DisableSmoothFlag();
        *flag_ = kChecking;
        Evaluate(ywork_, y_, st_.tn, flag_);
        // A crossing at tn with the smooth flag cleared is served as a sharp time event instead.
        if (*flag_ >= kCrossing) {
          // Something happened before the smooth event: serve it as sharp.
          *flag_ = kTimeEvent;
          *resume_ = 0;
          continue;
        }
      }
      break;
    }
    if (*flag_ == kTimeEvent || smooth) {
      if (!smooth) {
        d_.tm = GetTimeDiscon();
        *resume_ = 0;
      }
      *flag_ = kChecking;
      Interpolate(d_.tm, y_);
      // The probe is the double just before the event. If it reports nothing, the restart is at
      // the double just after, with no bisection. Otherwise the crossing lies in [tl, tm].
      const double probe = Below(d_.tm);
      SetTimeAtThisStep(probe);
      Evaluate(ywork_, y_, probe, flag_);
      if (*flag_ < kCrossing) {
        // Nothing before the event: restart just after it.
        d_.tl = d_.tm;
        d_.tr = Above(d_.tm);
        d_.tm = d_.tr;
        bisect = false;
      } else {
        d_.tr = d_.tm;
      }
    } else {
      StateEvent();
    }
    if (bisect) Bisect();
    OutputUpTo(d_.tl);
    // A sharp event restarts at tr, the first point past it. A smooth event is followed up to
    // tend, with resumeTime recording tn.
    if (*resume_ == 0) {
      *t_ = d_.tr;
      *resumeTime_ = d_.tr;
      Interpolate(*t_, y_);
    } else {
      *resumeTime_ = st_.tn;
      Interpolate(*tend_, y_);
      Evaluate(ywork_, y_, *tend_, flag_);
      *t_ = *tend_;
    }
    *flag_ = kRestartNow;
    *istate_ = 2;
    PeriodicAnalysesUpTo(*t_);
  }

  void StateEvent() {
    d_.tr = d_.tm = st_.tn;
    *resume_ = 0;
    // Only an event on the first step after a start counts as consecutive. More than five enable
    // force. Exactly the allowed count ends the run.
    if (d_.steps_since_start == 1) {
      ++d_.consec_restarts;
      if (d_.consec_restarts > 5) EnableForce();
      if (d_.consec_restarts == getAllowedConsRestarts()) {
        qorfprintf(stderr, "\n\nThere have been %d consecutive restarts.\n", d_.consec_restarts);
        PrintMessages(1);
        QorExit(1);
      }
    } else {
      DisableForce();
      d_.consec_restarts = 0;
    }
    d_.steps_since_start = 0;
  }

  // Halves the bracket [tl, tr] (just past its middle) down to the
  // resolution of t, keeping the crossing inside.
  void Bisect() {
    while (*flag_ != kRestartNow) {
      // Dividing by 1.99999 puts the probe slightly past the middle. When it equals an end, the
      // bracket is one double wide, and the restart takes tr.
      const double mid = d_.tl + (d_.tr - d_.tl) / 1.99999;
      if (mid == d_.tl || mid == d_.tr) {
        *flag_ = kRestartNow;
        d_.tm = d_.tr;
        Interpolate(d_.tm, y_);
        continue;
      }
      d_.tm = mid;
      *flag_ = kChecking;
      Interpolate(d_.tm, y_);
      Evaluate(ywork_, y_, d_.tm, flag_);
      // A probe that reports no crossing moves tl up; otherwise tr moves down.
      if (*flag_ == kChecking) {
        CorrectMessageCount();
        d_.tl = d_.tm;
      } else {
        d_.tr = d_.tm;
      }
    }
  }

  // Samples, print records, the located point's record and linear analyses
  // up to the located point t.
  void OutputUpTo(double t) {
    if (is_sample_in_step(GetTimeAtLastStep(), t) != 0)
      TakeSample(system_, n_, yh_, ywork_, t, acor_, tout_, *printInterval_, *outputLimit_);
    // The print times run up to tm, and the loop runs at least once. A time is skipped past the
    // limit, or when it equals the printed tout or the host time.
    if (qor::SignOfProduct(t - *tout_, st_.h) >= 0.0) {
      do {
        Interpolate(*tout_, ywork_);
        *flag_ = kLocked;
        if (kPrintBelow * *tout_ <= *outputLimit_ && *tout_ != state_.printedTout &&
            *tout_ != state_.hostTime)
          Output(*tout_, ywork_, acor_, flag_);
        *tout_ += *printInterval_;
      } while (kPrintBelow * *tout_ < d_.tm);
    }
    // The located point's own record. If the point lies past the output limit, the record is
    // written at the limit instead.
    if (*discPrintout_ != 0) {
      if (t > *outputLimit_) {
        Interpolate(*outputLimit_, ywork_);
        *flag_ = kLocked;
        Output(*outputLimit_, ywork_, acor_, flag_);
      } else {
        Interpolate(t, y_);
        Output(t, y_, acor_, &state_.int_one);
      }
    }
    LinearAnalysesUpTo(t);
  }

  // Each pointer is the caller's argument, so every write goes straight back to the caller.
  GlobalSystem *system_;
  SparseMatrix *matrix_;
  int *n_;
  double *y_, *t_, *tout_, *outputLimit_, *tend_;
  int *itol_;
  double *rtol_, *atol_;
  int *istate_;
  double *yh_, *ywork_, *acor_, *ewt_, *savf_;
  int64_t *adams_, *bdf_;
  int *steps_;
  double *smallest_, *largest_;
  int *flag_;
  double *printInterval_;
  int *discPrintout_;
  double *maxStep_;
  int *frozen_;
  int minDisHan_;
  int *resume_;
  double *resumeTime_;
  // These references are kept across calls and runs.
  qor::lsoda::State &state_;
  STODA &st_;
  lsa001_ &lsa_;
  DriverState &d_;
};

}  // namespace

extern "C" void lsoda(GlobalSystem *system, SparseMatrix *matrix, int *n, double *y, double *t,
                      double *tout, double *outputLimit, double *tend, int *itol, double *rtol,
                      double *atol, int *istate, double *yh, double *ywork, double *acor,
                      double *ewt, double *savf, int64_t *adams, int64_t *bdf, int *steps,
                      double *smallest, double *largest, int *flag, double *printInterval,
                      int *discPrintout, double *maxStep, int *frozen, int minDisHan,
                      int *resume, double *resumeTime) {
  // A fresh Call is built for every call. What persists lives only in the driver state and the
  // integrator's records.
  Call(system, matrix, n, y, t, tout, outputLimit, tend, itol, rtol, atol, istate, yh, ywork,
       acor, ewt, savf, adams, bdf, steps, smallest, largest, flag, printInterval, discPrintout,
       maxStep, frozen, minDisHan, resume, resumeTime)
      .Run();
}
