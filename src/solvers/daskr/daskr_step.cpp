// One step of the whole-run DAE integrator: a variable-order (1 to 5) BDF step
// in fixed-leading-coefficient, modified-divided-difference form. The
// corrector equation goes to the linear method's routine the step is given;
// around the method the step runs the model's discontinuity protocol: the
// checking evaluation after an accepted step, location of a crossing or time
// event inside it, the hand-over of the state on both sides, the limit on
// restarts that follow each other, and samples and linear analyses inside
// the step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/state_writeback.h"
#include "linalg/scalar_functions.h"
#include "runtime/run_stats.h"
#include "solvers/bdf_history.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/sample_in_step.h"

namespace {

namespace d = qor::daskr;

constexpr double kNoDiscontinuity = 1e30;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kConsecutiveRestartLimit = 20;
constexpr int kMaxCorrectorFailures = 10;

// What the step remembers for the life of the process: accepted steps since
// the end-of-step check last found a crossing or a restart, and how many
// restarts in a row were found by the first check after the previous one.
struct RestartHistory {
  int steps_since_start = 0;
  int consec_restarts = 0;
};

RestartHistory &History() {
  static RestartHistory history;
  return history;
}

using qor::bdf::Column;

// How the step reacts to the flag a checking evaluation leaves. A
// perturbation (5) or a logged message (7) is no discontinuity; a smooth time
// event (8) is located like a crossing.
enum class Answer { None, RestartNow, Locate, TimeEvent };

Answer Classify(int flag) {
  switch (flag) {
    case QOR_DISCON_LOCATE:
    case QOR_DISCON_SMOOTH_EVENT: return Answer::Locate;
    case QOR_DISCON_RESTART: return Answer::RestartNow;
    case QOR_DISCON_TIME_EVENT: return Answer::TimeEvent;
    default: return Answer::None;
  }
}

// Restarts found by the end-of-step check: the first check after a restart
// finding another one makes the restarts consecutive. From the second in a
// row negligible state changes are stored, so the model can leave the cycle;
// the twentieth ends the run.
void CountRestart(int flag) {
  if (flag != QOR_DISCON_LOCATE && flag != QOR_DISCON_RESTART) return;
  RestartHistory &history = History();
  if (history.steps_since_start == 2) {
    ++history.consec_restarts;
    if (history.consec_restarts == 2) EnableForce();
    if (history.consec_restarts == kConsecutiveRestartLimit) {
      qorfprintf(stderr, "\n\nThere have been 20 consecutive restarts.\n");
      PrintMessages(1);
      QorExit(1);
    }
  } else {
    DisableForce();
    history.consec_restarts = 0;
  }
  history.steps_since_start = 0;
}

// The accepted step as the location and the services inside it see it: the
// history phi, psi of order kold refers to the step end t.
struct AcceptedStep {
  GlobalSystem *system;
  int *neq;
  double xold;
  double *t;
  int *kold;
  double *phi;
  double *psi;
  double *delta;
  double *cj;
  double *rpar;
  int *ipar;

  void Interpolate(double x, double *y, double *yprime) const {
    ddatrp_(t, &x, y, yprime, neq, kold, phi, psi);
  }
  int Check(double x, double *y, double *yprime) const {
    int ires = 0;
    ipar[d::ipar::kDiscontinuityFlag] = QOR_DISCON_CHECKING;
    EvalRes(system, &x, y, yprime, cj, delta, &ires, rpar, ipar);
    return ipar[d::ipar::kDiscontinuityFlag];
  }
};

// Bisection between left and right until they are neighbouring doubles or a
// check asks for a restart at once. The divisor 1.99999 puts each point just
// right of the middle, so the ends never meet on one double.
void Bisect(const AcceptedStep &step, double *y, double *yprime, double &left, double &right) {
  for (;;) {
    const double mid = left + (right - left) / 1.99999;
    if (mid <= left || mid >= right) return;
    step.Interpolate(mid, y, yprime);
    const int answer = step.Check(mid, y, yprime);
    if (answer == QOR_DISCON_CHECKING) {
      left = mid;
      // Nothing happens up to mid: the message its evaluation dropped comes back.
      CorrectMessageCount();
    } else {
      right = mid;
      if (answer == QOR_DISCON_RESTART) return;
    }
  }
}

// Finds the times left and right of the discontinuity the check answered
// with; y and y' serve as work.
void Locate(const AcceptedStep &step, Answer answer, double *y, double *yprime, double &left,
            double &right) {
  if (answer == Answer::TimeEvent) {
    // The event time is known: probe just below it whether something else
    // happens first. The neighbours are taken from the event time itself, so
    // they lie on the right sides whatever the signs of the times.
    const double tev = GetTimeDiscon();
    step.Interpolate(tev, y, yprime);
    const double below = nextnum(tev, -kInfinity);
    SetTimeAtThisStep(below);
    answer = Classify(step.Check(below, y, yprime));
    if (answer == Answer::None) {
      left = tev;
      right = nextnum(tev, kInfinity);
      return;
    }
  }
  if (answer == Answer::RestartNow) {
    left = right = *step.t;
    return;
  }
  left = step.xold;
  right = *step.t;
  Bisect(step, y, yprime, left, right);
}

}  // namespace

extern "C" double ddwnrm_(int *neq, double *v, double *rwt, double *, int *) {
  const int n = *neq;
  double vmax = 0.0;
  for (int i = 0; i < n; ++i) vmax = std::max(vmax, std::fabs(v[i] * rwt[i]));
  if (vmax <= 0.0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double scaled = (v[i] * rwt[i]) / vmax;
    sum += scaled * scaled;
  }
  return vmax * std::sqrt(sum / n);
}

extern "C" int ddatrp_(double *x, double *xout, double *yout, double *ypout, int *neq,
                       int *kold, double *phi, double *psi) {
  ddatrp(x, xout, yout, ypout, neq, kold, phi, psi);
  return 0;
}

extern "C" int ddstp_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq,
                      void *jac, void *psol, double *h, double *wt, double *vt, int *jstart,
                      int *idid, double *rpar, int *ipar, double *phi, double *savr,
                      double *delta, double *e, double *wm, int *iwm, double *alpha,
                      double *beta, double *gamma, double *psi, double *sigma, double *cj,
                      double *cjold, double *hold, double *s, double *hmin, double *uround,
                      double *epli, double *sqrtn, double *rsqrtn, double *epcon, int *iphase,
                      int *jcalc, int *jflg, int *k, int *kold, int *ns, int *nonneg,
                      int *ntype, DaskrCorrector nls, double *tdisc, double *smallest,
                      double *largest, int64_t *bdf, double *tout, double *tleft, double *yleft,
                      double *ypleft) {
  const int n = *neq;
  const int mxord = iwm[d::iwork::MXORD];
  auto norm = [&](double *v) { return ddwnrm_(neq, v, vt, rpar, ipar); };

  *idid = 1;
  const double xold = *t;
  *tdisc = kNoDiscontinuity;
  int ncf = 0;
  int nef = 0;
  SetTimeAtLastStep(xold);

  if (*jstart == 0) {
    *k = 1;
    *kold = 0;
    *hold = 0.0;
    psi[0] = *h;
    *cj = 1.0 / *h;
    *iphase = 0;
    *ns = 0;
  }

  for (;;) {  // one attempt
    int kp1 = *k + 1;
    const int kp2 = *k + 2;
    const int km1 = *k - 1;
    const int nsp1 =
        qor::bdf::StepCoefficients(*k, *h, *hold, *kold, ns, psi, alpha, beta, gamma, sigma);
    double cjlast = *cj;
    const qor::bdf::FormulaConstants formula = qor::bdf::CorrectorConstants(*k, *h, alpha);
    *cj = formula.cj;
    const double ck = formula.ck;
    qor::bdf::ScaleHistory(phi, n, nsp1, kp1, beta);
    *t += *h;
    *idid = 1;

    int iernls = 0;
    nls(system, t, y, yprime, neq, jac, psol, h, wt, jstart, idid, rpar, ipar, phi, gamma, savr,
        delta, e, wm, iwm, cj, cjold, &cjlast, s, uround, epli, sqrtn, rsqrtn, epcon, jcalc, jflg,
        &kp1, nonneg, ntype, &iernls);

    bool errorTestFailed = false;
    int knew = *k;
    double est = 0.0;
    qor::bdf::ErrorEstimates estimates;
    if (iernls == 0) {
      // Local error estimates at orders k, k-1 and k-2.
      estimates = qor::bdf::EstimateErrors(*k, n, phi, e, delta, sigma, norm);
      est = estimates.est;
      if (estimates.lower) knew = km1;
      const double err = ck * estimates.enorm;
      // The unknown that limits this attempt counts towards the run's report.
      int index = 1;
      findbiggest(n, delta, wt, &index);
      upcount(system, index);
      errorTestFailed = err > 1.0;
    }

    if (iernls == 0 && !errorTestFailed) {
      // Accepted.
      *idid = 1;
      ++iwm[d::iwork::NST];
      const int kdiff = *k - *kold;
      *kold = *k;
      *hold = *h;
      if (knew == km1 || *k == mxord) *iphase = 1;
      if (*iphase == 0) {
        // Start-up: raise the order and double the step while all goes well.
        *k = kp1;
        *h = *h + *h;
      } else {
        *k = qor::bdf::OrderAfterAcceptedStep(*k, knew == km1, mxord, *ns, kdiff, estimates,
                                              &est, [&] {
                                                const double *next = Column(phi, n, kp2);
                                                for (int i = 0; i < n; ++i)
                                                  delta[i] = e[i] - next[i];
                                                return norm(delta) / (*k + 2);
                                              });
        *h = qor::bdf::StepAfterAcceptedStep(*h, *k, est);
      }

      // Differences for the next step; column 1 becomes the solution at t.
      qor::bdf::UpdateHistory(phi, n, e, *kold, mxord);

      bdf[*kold - 1] += 1;
      if (*hold < *smallest) *smallest = *hold;
      if (*hold > *largest) *largest = *hold;
      SetStep(system, *hold);
      *jstart = 1;

      // The end-of-step check, skipped on the first step after program start
      // and after a restart that a check found.
      RestartHistory &history = History();
      ++history.steps_since_start;
      if (history.steps_since_start > 1) {
        ipar[d::ipar::kDiscontinuityFlag] = QOR_DISCON_CHECKING;
        int ires = 0;
        EvalRes(system, t, y, yprime, cj, delta, &ires, rpar, ipar);
        CountRestart(ipar[d::ipar::kDiscontinuityFlag]);
      }

      const AcceptedStep step{system, neq, xold, t, kold, phi, psi, delta, cj, rpar, ipar};
      const Answer answer = Classify(ipar[d::ipar::kDiscontinuityFlag]);
      if (answer == Answer::None) {
        if (is_sample_in_step(xold, *t)) {
          DTakeSample(system, *t, *t, n, *kold, yleft, ypleft, delta, phi, psi, tout);
        }
        if (ThereIsLA()) {
          LACheckLoop(system, *t, *t, y, yprime, n, *kold, phi, psi);
          // The analyses used y and y' as work: the step returns them at t.
          step.Interpolate(*t, y, yprime);
        }
        return 0;
      }

      double left = *t;
      double right = *t;
      Locate(step, answer, y, yprime, left, right);
      // Hand-over: the state just left of the discontinuity, what was due
      // before it, and the state at the restart time.
      *tdisc = left;
      step.Interpolate(left, yleft, ypleft);
      *tleft = left;
      if (is_sample_in_step(xold, left)) {
        DTakeSample(system, *t, *tdisc, n, *kold, yleft, ypleft, delta, phi, psi, tout);
      }
      if (ThereIsLA()) LACheckLoop(system, *t, left, y, yprime, n, *kold, phi, psi);
      step.Interpolate(right, y, yprime);
      *tdisc = right;
      *idid = 4;
      return 0;
    }

    // The attempt failed: back to the step start.
    *iphase = 1;
    *t = xold;
    qor::bdf::RestoreHistory(phi, n, nsp1, kp1, beta, psi, *h);

    double r = 0.25;
    bool endCall = false;
    if (iernls != 0) {
      ++iwm[d::iwork::NCFN];
      if (iernls < 0) {
        endCall = true;
      } else {
        ++ncf;
        *h *= 0.25;
        if (ncf >= kMaxCorrectorFailures || std::fabs(*h) < *hmin) {
          if (*idid == 1) *idid = -7;
          if (nef >= 3) *idid = -9;
          endCall = true;
        }
      }
    } else {
      ++nef;
      ++iwm[d::iwork::NETF];
      r = qor::bdf::ShrinkAfterErrorTestFailure(nef, knew, est, k, h);
      if (std::fabs(*h) < *hmin) {
        *idid = -6;
        endCall = true;
      }
    }
    if (endCall) {
      ddatrp_(t, t, y, yprime, neq, k, phi, psi);
      *jstart = 1;
      if (*idid >= 0) *idid = -7;
      return 0;
    }
    if (*kold == 0) {
      // Nothing accepted yet: the first difference follows the new step.
      psi[0] = *h;
      double *second = Column(phi, n, 2);
      for (int i = 0; i < n; ++i) second[i] *= r;
    }
  }
}

void qor::daskr::ResetStepRestartHistory() { History() = RestartHistory{}; }
