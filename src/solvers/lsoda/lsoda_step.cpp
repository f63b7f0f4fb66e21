// One step of the explicit-model integrator: prediction on the Nordsieck
// history, corrector by functional iteration (Adams) or chord Newton (BDF),
// local error test, choice of the next step size and order, and the switch
// between the two method families; around them the runtime's checking
// evaluation at each accepted point, panic step reductions, frozen states,
// the cap at the maximum step and the linear-analysis trigger.
//
// The published step is one routine with labels and jumps. Here each labelled
// stretch is a member function that returns the next stretch to run, so the
// control flow stays that of the method while every piece reads on its own.
#include <algorithm>
#include <cmath>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/global_system.h"
#include "runtime/state_writeback.h"
#include "linalg/scalar_functions.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/run_stats.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "linalg/linpack.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"
#include "solvers/sparse/sparse_lu.h"

namespace {

constexpr int kMaxCorrections = 3;   // corrector passes per attempt
constexpr int kLocked = 1;           // flag of the corrector's evaluations
constexpr int kChecking = 2;         // flag of the evaluation at an accepted point
constexpr int kStepsBetweenSwitchTests = 20;
constexpr int kPanicLimit = 20;      // close panics before the step gives up
constexpr int kCalmSteps = 4;        // a panic later than this starts a new count
constexpr int kMaxErrorTestFailures = 10;
constexpr int kMaxBdfOrder = 5;
constexpr int kCompressed = 1;       // matrix kind of the column-compressed record

// Adams stability bounds of h times the stiffness estimate, by order.
constexpr double kSm1[QOR_LSODA_MAXORD] = {0.5,  0.575, 0.55, 0.45, 0.35,  0.25,
                                           0.2,  0.15,  0.1,  0.075, 0.05, 0.025};
double Sm1(int q) { return kSm1[q - 1]; }

// 1 / (c x^e + c 1e-6): the safe step ratio from an error ratio x.
double Ratio(double c, double x, double e) { return 1.0 / (c * std::pow(x, e) + c * 1e-6); }

double *Column(double *yh, int n, int j) { return yh + static_cast<long>(n) * j; }

// Where control goes next: the labelled stretches of the step.
enum class Go {
  ResetCoefficients,  // el from elco for the order, then by iret
  CheckH,             // the driver changed h
  ChangeStep,         // apply rh with the lower bound hmin
  ChangeStepUnbounded,
  Predict,
  Attempt,            // evaluate, refresh the matrix, iterate the corrector
  CorrectorFailure,
  ErrorTestFailure,
  Panic,
  Accepted,           // after the error test and the checking evaluation
  SelectStepAndOrder,
  ChooseOrder,        // entry after an error-test failure
  SuccessExit,
  FailureExit,
  Return,             // early returns that bypass the exits
};

class Step {
 public:
  Step(GlobalSystem *sys, SparseMatrix *wm, int *neq, double *y, double *yh, double *ewt,
       double *savf, double *acor, double *ywork, double *told, double *maxstep, int *frozen,
       int *flag, int *steps)
      : sys_(sys), wm_(wm), neq_(neq), n_(*neq), y_(y), yh_(yh), ewt_(ewt), savf_(savf),
        acor_(acor), ywork_(ywork), told_(told), maxstep_(*maxstep), frozen_(frozen),
        flag_(flag), steps_(*steps), state_(qor::lsoda::Lsoda()), st_(state_.stoda),
        lsa_(state_.lsa), s_(state_.step) {}

  void Run() {
    Go go = Entry();
    while (go != Go::Return) go = Dispatch(go);
  }

 private:
  int L() const { return st_.nq + 1; }
  double Norm(double *v) { return vmnorm(neq_, v, ewt_); }
  double &Elco(int i, int q) { return st_.elco[q - 1][i - 1]; }
  double &Tesco(int k, int q) { return st_.tesco[q - 1][k - 1]; }
  bool StopRequested() const { return sys_->stopRequest != 0; }

  Go Dispatch(Go go) {
    switch (go) {
      case Go::ResetCoefficients: return ResetCoefficients();
      case Go::CheckH: return CheckH();
      case Go::ChangeStep: return ChangeStep(true);
      case Go::ChangeStepUnbounded: return ChangeStep(false);
      case Go::Predict: return Predict();
      case Go::Attempt: return Attempt();
      case Go::CorrectorFailure: return CorrectorFailure();
      case Go::ErrorTestFailure: return ErrorTestFailure();
      case Go::Panic: return Panic();
      case Go::Accepted: return SwitchMethod();
      case Go::SelectStepAndOrder: return SelectStepAndOrder();
      case Go::ChooseOrder: return ChooseOrder();
      case Go::SuccessExit: return SuccessExit();
      case Go::FailureExit: return FailureExit();
      case Go::Return: break;
    }
    return Go::Return;
  }

  Go Entry() {
    *told_ = st_.tn;
    ncf_ = 0;
    st_.ierpj = 0;
    st_.kflag = 0;
    st_.panic_stop = 0;
    jcur_ = 0;
    delp_ = 0.0;
    if (st_.jstart > 0) return Go::Predict;
    if (st_.jstart == -1) {
      st_.ipup = st_.miter;
      if (s_.ialth == 1) s_.ialth = 2;
      if (st_.meth == lsa_.mused) return Go::CheckH;
      cfode(&st_.meth, &st_.elco[0][0], &st_.tesco[0][0]);
      s_.ialth = L();
      iret_ = Go::CheckH;
      return Go::ResetCoefficients;
    }
    if (st_.jstart == -2) return Go::CheckH;
    FirstCall();
    return Go::ResetCoefficients;
  }

  void FirstCall() {
    st_.nq = 1;
    st_.ipup = st_.miter;
    st_.rc = 0.0;
    st_.el0 = 1.0;
    st_.crate = 0.7;
    s_.hold = st_.h;
    s_.ialth = 2;
    s_.nslp = 0;
    s_.rmax = 10000.0;
    iret_ = Go::Predict;
    lsa_.icount = kStepsBetweenSwitchTests;
    lsa_.irflag = 0;
    lsa_.pdest = 0.0;
    lsa_.pdlast = 0.0;
    lsa_.ratio = 5.0;
    // The stability coefficients of both families; the Adams tables stay.
    cfode(&state_.int_two, &st_.elco[0][0], &st_.tesco[0][0]);
    for (int q = 1; q <= kMaxBdfOrder; ++q) lsa_.cm2[q - 1] = Tesco(2, q) * Elco(q + 1, q);
    cfode(&state_.int_one, &st_.elco[0][0], &st_.tesco[0][0]);
    for (int q = 1; q <= QOR_LSODA_MAXORD; ++q) lsa_.cm1[q - 1] = Tesco(2, q) * Elco(q + 1, q);
  }

  Go ResetCoefficients() {
    for (int i = 1; i <= L(); ++i) st_.el[i - 1] = Elco(i, st_.nq);
    st_.rc = st_.rc * st_.el[0] / st_.el0;
    st_.el0 = st_.el[0];
    return iret_;
  }

  Go CheckH() {
    if (st_.h == s_.hold) return Go::Predict;
    rh_ = st_.h / s_.hold;
    st_.h = s_.hold;
    iredo_ = 3;
    return Go::ChangeStepUnbounded;
  }

  Go ChangeStep(bool lowerBound) {
    double &h = st_.h;
    if (lowerBound) rh_ = std::max(rh_, st_.hmin / std::fabs(h));
    rh_ = std::min(rh_, s_.rmax);
    rh_ = rh_ / std::max(1.0, std::fabs(h) * st_.hmxi * rh_);
    if (st_.meth == 1) {
      // Adams: the step must stay inside the method's stability region.
      lsa_.irflag = 0;
      const double pdh = std::max(std::fabs(h) * lsa_.pdlast, 1e-6);
      if (rh_ * pdh * 1.00001 >= Sm1(st_.nq)) {
        rh_ = Sm1(st_.nq) / pdh;
        lsa_.irflag = 1;
      }
    }
    if (h * rh_ > maxstep_) {
      rh_ = maxstep_ / h;
      h = maxstep_;
    } else {
      h = h * rh_;
    }
    CorrectYHForStepChange(neq_, &rh_, yh_);
    st_.rc = st_.rc * rh_;
    s_.ialth = L();
    if (iredo_ != 0) return Go::Predict;
    s_.rmax = 10.0;
    return Go::SuccessExit;
  }

  Go Predict() {
    if (std::fabs(st_.rc - 1.0) > st_.ccmax) st_.ipup = st_.miter;
    if (s_.nst >= s_.nslp + st_.msbp) st_.ipup = st_.miter;
    st_.tn = st_.tn + st_.h;
    // A step below the resolution of t still moves t on.
    if (st_.tn == *told_) st_.tn = nextnum(*told_, 2.0 * std::fabs(*told_) + 0.1);
    PredictStartingValues(neq_, yh_);
    pnorm_ = Norm(yh_);
    return Go::Attempt;
  }

  Go Attempt() {
    int m = 0;
    double rate = 0.0;
    double del = 0.0;
    std::copy(yh_, yh_ + n_, y_);
    SetFirstCallOfStep();
    qor::lsoda::evalfunc(sys_, savf_, y_, st_.tn, flag_);
    ClearFirstCallOfStep();
    if (st_.ipup > 0) {
      if (!RefreshMatrix()) return Go::CorrectorFailure;
    }
    std::fill(acor_, acor_ + n_, 0.0);
    for (;;) {
      del = st_.miter == 0
                ? DoAFunctionalIteration(neq_, y_, yh_, savf_, ewt_, acor_, frozen_)
                : DoANewtonIteration(neq_, y_, yh_, savf_, ewt_, acor_, wm_, frozen_);
      if (del == -1.0) return Go::Panic;
      if (Converged(m, del, rate)) break;
      ++m;
      if (m == kMaxCorrections || (m >= 2 && del > 2.0 * delp_)) {
        if (st_.miter == 0 || jcur_ == 1) return Go::CorrectorFailure;
        // Diverging with an old matrix: once more with a fresh one.
        st_.ipup = st_.miter;
        jcur_ = 1;
        return Go::Attempt;
      }
      delp_ = del;
      qor::lsoda::evalfunc(sys_, savf_, y_, st_.tn, flag_);
    }
    return ErrorTest(m, del);
  }

  // A new iteration matrix at the predicted point; false when it is singular.
  bool RefreshMatrix() {
    st_.crate = 0.7;
    st_.ipup = 0;
    st_.rc = 1.0;
    s_.nslp = s_.nst;
    double srur = std::sqrt(st_.uround);
    jaclu(sys_, wm_, neq_, y_, savf_, ewt_, &st_.tn, &st_.uround, &srur, &st_.el0, &st_.h,
          &lsa_.pdnorm, &st_.ierpj);
    if (st_.ierpj != 0) return false;
    if (ALA_IsActive() && (ALA_IsFullAnalysisMode() || ALA_IsJacTriggerALinearization(st_.tn))) {
      int iflag = 0;
      intdy(neq_, &st_.tn, &state_.int_zero, yh_, ywork_, &iflag);
      ALA_TriggerALinearAnalysis(ALA_EXPLICIT_MODEL, sys_, n_, st_.tn, ywork_, nullptr);
    }
    return true;
  }

  // The convergence test of one corrector pass, updating the rate estimates.
  bool Converged(int m, double del, double &rate) {
    if (del <= 100.0 * pnorm_ * st_.uround) return true;
    // Adams iterates at least twice, for an estimate of the Lipschitz constant.
    if (m == 0 && st_.meth == 1) return false;
    if (m > 0) {
      const double rm = del <= 1024.0 * delp_ ? del / delp_ : 1024.0;
      rate = std::max(rate, rm);
      st_.crate = std::max(0.2 * st_.crate, rm);
    }
    const double conit = 0.5 / (st_.nq + 2);
    const double dcon = del * std::min(1.0, 1.5 * st_.crate) / (Tesco(2, st_.nq) * conit);
    if (dcon > 1.0) return false;
    lsa_.pdest = std::max(lsa_.pdest, rate / std::fabs(st_.h * st_.el[0]));
    if (lsa_.pdest != 0.0) lsa_.pdlast = lsa_.pdest;
    return true;
  }

  Go ErrorTest(int m, double del) {
    const double acorNorm = myvmnorm(neq_, acor_, ewt_, &biggest_);
    dsm_ = (m == 0 ? del : acorNorm) / Tesco(2, st_.nq);
    if (dsm_ > 1.0) return Go::ErrorTestFailure;

    upcount(sys_, biggest_);
    *flag_ = kChecking;
    SetTimeAtThisStep(st_.tn);
    qor::lsoda::evalfunc(sys_, savf_, y_, st_.tn, flag_);
    SetStep(sys_, st_.h);
    if (getredstep() != 0) return Go::Panic;

    jcur_ = 0;
    st_.kflag = 0;
    iredo_ = 0;
    ++s_.nst;
    st_.hu = st_.h;
    st_.nqu = st_.nq;
    lsa_.mused = st_.meth;
    for (int j = 0; j <= st_.nq; ++j) {
      double *col = Column(yh_, n_, j);
      for (int i = 0; i < n_; ++i) col[i] += st_.el[j] * acor_[i];
    }
    if (*flag_ > kChecking) {
      // A discontinuity to locate: the driver takes over from the new point.
      s_.hold = st_.h;
      ++s_.num_steps_since_panic;
      return Go::Return;
    }
    *flag_ = kLocked;
    return Go::Accepted;
  }

  Go Panic() {
    *flag_ = kLocked;
    const int since = s_.num_steps_since_panic;
    if (since >= 1 && since <= kCalmSteps) {
      if (++s_.trouble_count >= kPanicLimit) {
        st_.panic_stop = 1;
        return Go::Return;
      }
    } else if (since > kCalmSteps) {
      s_.trouble_count = 0;
    }
    s_.num_steps_since_panic = 0;
    jcur_ = 1;
    s_.panic = 1;
    return Go::CorrectorFailure;
  }

  // Back to the step's start: t and the history as they were on entry.
  void Retract() {
    st_.tn = *told_;
    CorrectYHAfterStepFailure(neq_, yh_);
  }

  Go CorrectorFailure() {
    ++ncf_;
    s_.rmax = 2.0;
    Retract();
    if (ALA_IsActive()) ALA_ClearJob_After_Time(st_.tn);
    if (StopRequested()) {
      st_.kflag = -4;
      return Go::FailureExit;
    }
    if (std::fabs(st_.h) <= 1.00001 * st_.hmin || ncf_ == st_.mxncf) {
      st_.kflag = -2;
      return Go::FailureExit;
    }
    if (s_.panic == 1) {
      rh_ = 0.1;
      s_.panic = 0;
    } else {
      rh_ = 0.25;
    }
    st_.ipup = st_.miter;
    iredo_ = 1;
    return Go::ChangeStep;
  }

  Go ErrorTestFailure() {
    --st_.kflag;
    Retract();
    s_.rmax = 2.0;
    if (StopRequested()) {
      st_.kflag = -4;
      return Go::FailureExit;
    }
    if (std::fabs(st_.h) <= 1.00001 * st_.hmin) {
      st_.kflag = -1;
      return Go::FailureExit;
    }
    if (st_.kflag <= -3) return RepeatedErrorTestFailures();
    iredo_ = 2;
    rhup_ = 0.0;
    return Go::ChooseOrder;
  }

  // From the third failure on, restart at order 1 from a fresh derivative
  // with a tenth of the step.
  Go RepeatedErrorTestFailures() {
    if (st_.kflag == -kMaxErrorTestFailures) {
      st_.kflag = -1;
      return Go::FailureExit;
    }
    double &h = st_.h;
    rh_ = std::max(0.1, st_.hmin / std::fabs(h));
    rh_ = std::min(rh_, maxstep_ / std::fabs(h));
    h = h * rh_;
    std::copy(yh_, yh_ + n_, y_);
    qor::lsoda::evalfunc(sys_, savf_, y_, st_.tn, flag_);
    double *col1 = Column(yh_, n_, 1);
    for (int i = 0; i < n_; ++i) col1[i] = h * savf_[i];
    st_.ipup = st_.miter;
    s_.ialth = 5;
    if (st_.nq == 1) return Go::Predict;
    st_.nq = 1;
    iret_ = Go::Predict;
    return Go::ResetCoefficients;
  }

  // After an accepted step: is the other method family worth a switch?
  Go SwitchMethod() {
    --lsa_.icount;
    if (lsa_.icount >= 0) return Go::SelectStepAndOrder;
    const bool switched = st_.meth == 1 ? AdamsToBdf() : BdfToAdams();
    if (!switched) return Go::SelectStepAndOrder;
    lsa_.icount = kStepsBetweenSwitchTests;
    lsa_.pdlast = 0.0;
    return Go::ChangeStep;
  }

  bool AdamsToBdf() {
    const int nq = st_.nq;
    if (nq > kMaxBdfOrder || st_.h == maxstep_ || DontSwitchToBDF(neq_) != 0) return false;
    double rh2 = 0.0;
    int nqm2 = nq;
    if (dsm_ <= 100.0 * Norm(yh_) * st_.uround || lsa_.pdest == 0.0) {
      // Rounding errors dominate the estimates: switch only when the
      // stability bound held the step, or on every hundredth step.
      if (lsa_.irflag != 1 && steps_ % 100 != 0) return false;
      rh2 = 2.0;
      nqm2 = std::min(nq, lsa_.mxords);
    } else {
      const double exsm = 1.0 / L();
      double rh1 = Ratio(1.2, dsm_, exsm);
      double rh1it = 2.0 * rh1;
      const double pdh = lsa_.pdlast * std::fabs(st_.h);
      if (pdh * rh1 > 1e-5) rh1it = Sm1(nq) / pdh;
      rh1 = std::min(rh1, rh1it);
      if (nq > lsa_.mxords) {
        nqm2 = lsa_.mxords;
        const double dm2 = Norm(Column(yh_, n_, lsa_.mxords + 1)) / lsa_.cm2[lsa_.mxords - 1];
        rh2 = Ratio(1.2, dm2, 1.0 / (lsa_.mxords + 1));
      } else {
        const double dm2 = dsm_ * lsa_.cm1[nq - 1] / lsa_.cm2[nq - 1];
        rh2 = Ratio(1.2, dm2, exsm);
      }
      if (rh2 < lsa_.ratio * rh1) return false;
    }
    rh_ = rh2;
    st_.meth = 2;
    st_.miter = lsa_.jtyp;
    st_.nq = nqm2;
    return true;
  }

  bool BdfToAdams() {
    const int nq = st_.nq;
    const double exsm = 1.0 / L();
    int nqm1 = nq;
    double exm1 = exsm;
    double dm1 = 0.0;
    if (nq > lsa_.mxordn) {
      nqm1 = lsa_.mxordn;
      exm1 = 1.0 / (lsa_.mxordn + 1);
      dm1 = Norm(Column(yh_, n_, lsa_.mxordn + 1)) / lsa_.cm1[lsa_.mxordn - 1];
    } else {
      dm1 = dsm_ * lsa_.cm2[nq - 1] / lsa_.cm1[nq - 1];
    }
    double rh1 = Ratio(1.2, dm1, exm1);
    double rh1it = 2.0 * rh1;
    const double pdh = lsa_.pdnorm * std::fabs(st_.h);
    if (pdh * rh1 > 1e-5) rh1it = Sm1(nqm1) / pdh;
    rh1 = std::min(rh1, rh1it);
    const double rh2 = Ratio(1.2, dsm_, exsm);
    if (lsa_.ratio * rh1 < 5.0 * rh2) return false;
    const double alpha = std::max(0.001, rh1);
    dm1 = std::pow(alpha, exm1) * dm1;
    if (dm1 <= 1000.0 * st_.uround * Norm(yh_)) return false;
    rh_ = rh1;
    st_.meth = 1;
    st_.miter = 0;
    st_.nq = nqm1;
    return true;
  }

  // After an accepted step without a switch: reconsider step and order once
  // ialth has counted down.
  Go SelectStepAndOrder() {
    --s_.ialth;
    if (s_.ialth > 1) return Go::SuccessExit;
    if (s_.ialth == 1) {
      // Keep this step's correction for the order-increase estimate next time.
      if (st_.nq < st_.maxord) std::copy(acor_, acor_ + n_, Column(yh_, n_, st_.maxord));
      return Go::SuccessExit;
    }
    rhup_ = 0.0;
    if (st_.nq < st_.maxord) {
      const double *saved = Column(yh_, n_, st_.maxord);
      for (int i = 0; i < n_; ++i) savf_[i] = acor_[i] - saved[i];
      const double dup = Norm(savf_) / Tesco(3, st_.nq);
      rhup_ = Ratio(1.4, dup, 1.0 / (L() + 1));
    }
    return Go::ChooseOrder;
  }

  Go ChooseOrder() {
    const int nq = st_.nq;
    double rhsm = Ratio(1.2, dsm_, 1.0 / L());
    double rhdn = 0.0;
    if (nq > 1) {
      const double ddn = Norm(Column(yh_, n_, nq)) / Tesco(1, nq);
      rhdn = Ratio(1.3, ddn, 1.0 / nq);
    }
    double pdh = 0.0;
    const bool adams = st_.meth == 1;
    if (adams) {
      pdh = std::max(std::fabs(st_.h) * lsa_.pdlast, 1e-6);
      if (nq < st_.maxord) rhup_ = std::min(rhup_, Sm1(nq + 1) / pdh);
      rhsm = std::min(rhsm, Sm1(nq) / pdh);
      if (nq > 1) rhdn = std::min(rhdn, Sm1(nq - 1) / pdh);
      lsa_.pdest = 0.0;
    }
    int newq = nq;
    if (rhup_ > rhsm && rhup_ > rhdn) {
      rh_ = rhup_;
      if (rh_ < 1.1) return KeepStep();
      const double r = st_.el[L() - 1] / L();
      double *col = Column(yh_, n_, nq + 1);
      for (int i = 0; i < n_; ++i) col[i] = acor_[i] * r;
      st_.nq = nq + 1;
      iret_ = Go::ChangeStep;
      return Go::ResetCoefficients;
    }
    if (rhdn > rhsm && rhdn >= rhup_) {
      newq = nq - 1;
      rh_ = rhdn;
      if (st_.kflag < 0 && rh_ > 1.0) rh_ = 1.0;
    } else {
      rh_ = rhsm;
    }
    const bool stabilityBound = adams && rh_ * pdh * 1.00001 >= Sm1(newq);
    if (!stabilityBound && st_.kflag == 0 && rh_ < 1.1) return KeepStep();
    if (st_.kflag <= -2) rh_ = std::min(rh_, 0.2);
    if (newq == nq) return Go::ChangeStep;
    st_.nq = newq;
    iret_ = Go::ChangeStep;
    return Go::ResetCoefficients;
  }

  // A change too small to pay off: look again in three steps.
  Go KeepStep() {
    s_.ialth = 3;
    return Go::SuccessExit;
  }

  Go SuccessExit() {
    const double r = 1.0 / Tesco(2, st_.nqu);
    for (int i = 0; i < n_; ++i) acor_[i] *= r;
    return Go::FailureExit;
  }

  // The common tail of every exit.
  Go FailureExit() {
    s_.hold = st_.h;
    st_.jstart = 1;
    ++s_.num_steps_since_panic;
    return Go::Return;
  }

  GlobalSystem *sys_;
  SparseMatrix *wm_;
  int *neq_;
  int n_;
  double *y_, *yh_, *ewt_, *savf_, *acor_, *ywork_;
  double *told_;
  double maxstep_;
  int *frozen_;
  int *flag_;
  int steps_;
  qor::lsoda::State &state_;
  STODA &st_;
  lsa001_ &lsa_;
  qor::lsoda::StepState &s_;

  // Values of one call.
  Go iret_ = Go::Predict;
  int iredo_ = 0;
  double rh_ = 1.0;
  int jcur_ = 0;
  int ncf_ = 0;
  double delp_ = 0.0;
  double dsm_ = 0.0;
  double pnorm_ = 0.0;
  double rhup_ = 0.0;
  int biggest_ = 1;
};

// y[i] = base[i] + el(1) corr[i] for the corrected solution.
void CorrectedSolution(int n, double *y, const double *base, double el1, const double *corr) {
  for (int i = 0; i < n; ++i) y[i] = base[i] + el1 * corr[i];
}

// A state is held while its derivative has stayed exactly 0 since the start.
bool Held(const double *savf, const int *frozen, int i) {
  return savf[i] == 0.0 && frozen[i] == 1;
}

}  // namespace

extern "C" {

void stoda(GlobalSystem *sys, SparseMatrix *wm, int *neq, double *y, double *yh, double *ewt,
           double *savf, double *acor, double *ywork, double *told, double *maxstep,
           int *frozen, int *flag, int *steps) {
  Step(sys, wm, neq, y, yh, ewt, savf, acor, ywork, told, maxstep, frozen, flag, steps).Run();
}

void PredictStartingValues(int *neq, double *yh) {
  const long n = *neq;
  const int nq = qor::lsoda::Lsoda().stoda.nq;
  for (int k = nq; k >= 1; --k)
    for (long i = (k - 1) * n; i < nq * n; ++i) yh[i] += yh[i + n];
}

void CorrectYHAfterStepFailure(int *n, double *yh) {
  const long m = *n;
  const int nq = qor::lsoda::Lsoda().stoda.nq;
  for (int k = nq; k >= 1; --k)
    for (long i = (k - 1) * m; i < nq * m; ++i) yh[i] -= yh[i + m];
}

void CorrectYHForStepChange(int *n, double *rh, double *yh) {
  const int nq = qor::lsoda::Lsoda().stoda.nq;
  double r = 1.0;
  for (int j = 1; j <= nq; ++j) {
    r *= *rh;
    double *col = Column(yh, *n, j);
    for (int i = 0; i < *n; ++i) col[i] *= r;
  }
}

double DoAFunctionalIteration(int *neq, double *y, double *yh, double *savf, double *ewt,
                              double *acor, int *frozen) {
  const STODA &st = qor::lsoda::Lsoda().stoda;
  const int n = *neq;
  const double *col1 = Column(yh, n, 1);
  for (int i = 0; i < n; ++i) {
    if (!Held(savf, frozen, i)) {
      frozen[i] = 0;
      savf[i] = st.h * savf[i] - col1[i];
    }
    y[i] = savf[i] - acor[i];
  }
  if (ContainsBadNum(n, y) != 0) return -1.0;
  const double del = vmnorm(neq, y, ewt);
  CorrectedSolution(n, y, yh, st.el[0], savf);
  std::copy(savf, savf + n, acor);
  return del;
}

double DoANewtonIteration(int *neq, double *y, double *yh, double *savf, double *ewt,
                          double *acor, SparseMatrix *wm, int *frozen) {
  const STODA &st = qor::lsoda::Lsoda().stoda;
  const int n = *neq;
  const double *col1 = Column(yh, n, 1);
  for (int i = 0; i < n; ++i) {
    if (Held(savf, frozen, i)) {
      y[i] = 0.0;
    } else {
      frozen[i] = 0;
      y[i] = st.h * savf[i] - (col1[i] + acor[i]);
    }
  }
  if (wm->kind == kCompressed) SparseSolve(wm, y);
  else dgesl(wm->values, neq, wm->pivots, y);
  if (ContainsBadNum(n, y) != 0) return -1.0;
  const double del = vmnorm(neq, y, ewt);
  for (int i = 0; i < n; ++i) {
    if (Held(savf, frozen, i)) y[i] = 0.0;
    acor[i] += y[i];
  }
  CorrectedSolution(n, y, yh, st.el[0], acor);
  return del;
}

int DontSwitchToBDF(int *n) {
  const STODA &st = qor::lsoda::Lsoda().stoda;
  const double steps = EstimateNumberOfSteps(st.tn, st.h);
  return *n > steps * 3.5 * 1.5 ? 1 : 0;
}

}  // extern "C"
