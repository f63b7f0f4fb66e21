// One step of the fixed-leading-coefficient BDF method of orders 1 to 5:
// prediction from the divided-difference history, modified Newton corrector,
// error estimates at neighbouring orders, order and step selection, and around
// that core the discontinuity check after every accepted step.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/state_writeback.h"
#include "linalg/scalar_functions.h"
#include "runtime/perf_log.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/run_stats.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/bdf_history.h"
#include "solvers/bdf_integrator.h"
#include "solvers/dassl/dassl_support.h"

namespace {

constexpr double kXrate = 0.25;  // convergence rate below which the matrix is kept
constexpr int kMaxit = 4;        // Newton iterations per corrector attempt

struct StepWork {
  std::vector<double> delta;  // residuals, Newton corrections, error differences
  std::vector<double> e;      // accumulated correction: the error estimate
  std::vector<double> inverseWeights;
};

StepWork &Work(int n) {
  static StepWork work;
  const size_t need = static_cast<size_t>(n > 0 ? n : 1);
  if (work.delta.size() < need) {
    try {
      work.delta.resize(need);
      work.e.resize(need);
      work.inverseWeights.resize(need);
    } catch (const std::bad_alloc &) {
      MemoryError("ddastp");
    }
  }
  return work;
}

using qor::bdf::Column;

// Results of a checking evaluation that end the step at a discontinuity.
// 5 (perturbation) and 7 (logged only) carry no discontinuity.
bool IsDiscontinuity(int flag) {
  return flag == QOR_DISCON_LOCATE || flag == QOR_DISCON_RESTART ||
         flag == QOR_DISCON_TIME_EVENT || flag == QOR_DISCON_SMOOTH_EVENT;
}

// Restarts found by a checking evaluation: counted when they follow each other
// with one unchecked step between, limited, and forcing state resets from the
// second one on.
void CountRestart(int flag) {
  qor::StepCounters &counters = qor::BdfStepCounters();
  if (flag != QOR_DISCON_LOCATE && flag != QOR_DISCON_RESTART) return;
  if (counters.stepsSinceStart == 2) {
    ++counters.consecRestarts;
    if (counters.consecRestarts == 2) {
      EnableForce();
    } else if (counters.consecRestarts == getAllowedConsRestarts()) {
      qorfprintf(stderr, "\n\nThere have been %d consecutive restarts.\n",
                 counters.consecRestarts);
      PrintMessages(1);
      QorExit(1);
    }
  } else if (counters.stepsSinceStart > 2) {
    DisableForce();
    counters.consecRestarts = 0;
  }
  counters.stepsSinceStart = 0;
}

}  // namespace

namespace qor {

StepCounters &BdfStepCounters() {
  static StepCounters counters;
  return counters;
}

void ResetBdfStep() {
  BdfStepCounters() = StepCounters{};
  StepWork &work = Work(1);
  work = StepWork{};
}

}  // namespace qor

extern "C" void ddastp(GlobalSystem *system, SparseMatrix *matrix, double *x, double *tdisc,
                       double *y, double *yprime, int *neq, double *h, double *wt, int *info,
                       int *idid, double *phi, int *iwork, double *alpha, double *beta,
                       double *gamma, double *psi, double *sigma, double *cj, double *cjold,
                       double *hold, double *s, double *hmin, double *uround, int *iphase,
                       int *jcalc, int *k, int *kold, int *ns, double *smallestStep,
                       double *largestStep, int64_t *bdfCounts, double *wt2,
                       const int *isConstraint, int *fixed, double *tleft, double *yleft,
                       double *ypleft, double *tout) {
  int n = *neq;
  StepWork &work = Work(n);
  double *delta = work.delta.data();
  double *e = work.e.data();
  int *skip = const_cast<int *>(isConstraint);
  const int maxord = iwork[2];
  int &errorTestFailures = iwork[13];
  int &convergenceFailures = iwork[14];
  int &residualCount = iwork[11];
  int &matrixCount = iwork[12];
  int &acceptedSteps = iwork[10];

  // Entry.
  *idid = 1;
  const double xold = *x;
  SetTimeAtLastStep(*x);
  int nsf = 0;
  int nef = 0;
  if (info[0] == 0) {
    errorTestFailures = 0;
    convergenceFailures = 0;
    *k = 1;
    *kold = 0;
    *hold = 0.0;
    info[0] = 1;
    psi[0] = *h;
    *cjold = 1.0 / *h;
    *cj = *cjold;
    *s = 100.0;
    *jcalc = -1;
    *iphase = 0;
    *ns = 0;
  }

  int lastFlag = QOR_DISCON_LOCKED;
  qor::bdf::ErrorEstimates estimates;
  double est = 0.0;
  int knew = *k;
  bool converged = false;
  int ier = 0;

  for (;;) {  // one attempt of the step
    // Coefficients of the formulas for this step.
    const int kp1 = *k + 1;
    const int kp2 = *k + 2;
    const int km1 = *k - 1;
    const int nsp1 =
        qor::bdf::StepCoefficients(*k, *h, *hold, *kold, ns, psi, alpha, beta, gamma, sigma);
    const double cjlast = *cj;
    const qor::bdf::FormulaConstants formula = qor::bdf::CorrectorConstants(*k, *h, alpha);
    *cj = formula.cj;
    const double ck = formula.ck;
    {
      const double r1 = (1.0 - kXrate) / (1.0 + kXrate);
      const double ratio = *cj / *cjold;
      if (ratio < r1 || ratio > 1.0 / r1) *jcalc = -1;
      if (*cj != cjlast) *s = 100.0;
    }
    qor::bdf::ScaleHistory(phi, n, nsp1, kp1, beta);
    *x += *h;
    const bool movesTime = *x != xold;

    // Prediction and corrector; a failure with an old matrix predicts again
    // with a new one.
    ier = 0;
    for (;;) {
      qor::bdf::Predict(phi, n, kp1, gamma, y, yprime);
      const double pnorm = ddanrm(&n, y, wt2);

      converged = true;
      int m = 0;
      ++residualCount;
      lastFlag = QOR_DISCON_LOCKED;
      SetTimeAtThisStep(*x);
      SetFirstCallOfStep();
      qor::evalfunc(system, *x, y, yprime, delta, &lastFlag);
      ClearFirstCallOfStep();

      bool newMatrix = false;
      if (*jcalc == -1) {
        ++matrixCount;
        *jcalc = 0;
        newMatrix = true;
        int ntemp = iwork[15] + 1;
        ddajac(system, matrix, &n, x, y, yprime, delta, cj, h, &ier, wt, e, nullptr, iwork,
               uround, &ntemp);
        *cjold = *cj;
        *s = 100.0;
        if (ier != 0) converged = false;
      }
      if (converged) {
        if (newMatrix) {
          nsf = 0;
          if (ALA_IsActive() &&
              (ALA_IsFullAnalysisMode() || ALA_IsJacTriggerALinearization(*x))) {
            ALA_TriggerALinearAnalysis(1, system, n, *x, y, yprime);
          }
        }
        std::fill(e, e + n, 0.0);
        double oldnrm = 0.0;
        for (;;) {  // Newton iteration
          const double temp = 2.0 / (1.0 + *cj / *cjold);
          for (int i = 0; i < n; ++i) {
            if (fixed[i] == 1 && delta[i] != 0.0) fixed[i] = 0;
            delta[i] *= temp;
          }
          ddaslv(matrix, &n, delta, iwork);
          if (ContainsBadNum(n, delta) != 0 || BadNum(*cj) != 0) {
            converged = false;
            break;
          }
          for (int i = 0; i < n; ++i) {
            if (fixed[i] == 1) delta[i] = 0.0;
            y[i] -= delta[i];
            e[i] -= delta[i];
            yprime[i] -= *cj * delta[i];
          }
          const double delnrm = ddanrm(&n, delta, wt2);
          if (delnrm <= 100.0 * *uround * pnorm) break;
          if (m > 0) {
            const double rate = std::pow(delnrm / oldnrm, 1.0 / m);
            if (rate > 0.9) {
              converged = false;
              break;
            }
            *s = rate / (1.0 - rate);
          } else {
            oldnrm = delnrm;
          }
          if (*s * delnrm <= 0.33) break;
          ++m;
          if (m >= kMaxit) {
            converged = false;
            break;
          }
          ++residualCount;
          lastFlag = QOR_DISCON_LOCKED;
          SetTimeAtThisStep(*x);
          qor::evalfunc(system, *x, y, yprime, delta, &lastFlag);
        }
      }
      if (!converged && *jcalc != 0) {
        *jcalc = -1;
        continue;
      }
      break;
    }

    if (converged) {
      // A submodel asked for a smaller step during the iteration.
      if (getredstep() == 1) converged = false;
    }
    if (converged && info[9] != 0) {
      for (int i = 0; i < n; ++i) delta[i] = std::min(y[i], 0.0);
      if (ddanrm(&n, delta, wt2) > 0.33) {
        converged = false;
      } else {
        for (int i = 0; i < n; ++i) e[i] -= delta[i];
      }
    }
    *jcalc = 1;

    bool errorTestFailed = false;
    if (converged) {
      // Error estimates at orders k, k-1, k-2; algebraic unknowns are left out.
      estimates = qor::bdf::EstimateErrors(*k, n, phi, e, delta, sigma,
                                           [&](double *v) { return ddanrm2(&n, v, wt, skip); });
      est = estimates.est;
      knew = estimates.lower ? km1 : *k;
      const double err = ck * estimates.enorm;
      // The unknown that limits the step.
      double *inverse = work.inverseWeights.data();
      for (int i = 0; i < n; ++i) inverse[i] = 1.0 / wt[i];
      int limiting = 1;
      findbiggest(n, delta, inverse, &limiting);
      if (system->stepLimitCount != nullptr && limiting <= system->numUnknowns) {
        upcount(system, limiting);
      }
      errorTestFailed = err > 1.0;
    }

    if (converged && !errorTestFailed) {
      // Accepted: choose the order and step of the next one.
      *idid = 1;
      ++acceptedSteps;
      const int kdiff = *k - *kold;
      *kold = *k;
      *hold = *h;
      const int kused = *k;
      if (knew == km1 || *k == maxord) *iphase = 1;
      if (*iphase == 0) {
        *k = kp1;
        *h *= 2.0;
      } else {
        *k = qor::bdf::OrderAfterAcceptedStep(
            *k, knew == km1, maxord, *ns, kdiff, estimates, &est, [&] {
              const double *phik2 = Column(phi, n, kp2);
              for (int i = 0; i < n; ++i) delta[i] = e[i] - phik2[i];
              return (1.0 / (*k + 2)) * ddanrm2(&n, delta, wt, skip);
            });
        *h = qor::bdf::StepAfterAcceptedStep(*h, *k, est);
      }
      // Update the differences for the next step.
      qor::bdf::UpdateHistory(phi, n, e, kused, maxord);

      // Statistics.
      bdfCounts[*kold - 1] += 1;
      int64_t total = 0;
      for (int i = 0; i < 5; ++i) total += bdfCounts[i];
      if ((total - 1) % 1000 == 0) PerfAnalyzer_SaveStateCount(system);
      *smallestStep = std::min(*smallestStep, *hold);
      *largestStep = std::max(*largestStep, *hold);
      SetStep(system, *hold);

      // Discontinuity check: every accepted step but the first after a
      // restart found by a checking evaluation.
      qor::StepCounters &counters = qor::BdfStepCounters();
      ++counters.stepsSinceStart;
      int flag = lastFlag;
      if (counters.stepsSinceStart > 1) {
        flag = QOR_DISCON_CHECKING;
        qor::evalfunc(system, *x, y, yprime, delta, &flag);
        CountRestart(flag);
      }
      qor::AcceptedStep step{system, n, xold, *x, *kold, phi, psi, delta, y, yprime, tout};
      if (!IsDiscontinuity(flag)) {
        if (qor::ServeDueInStep(step, *x, yleft, ypleft)) {
          // Analyses moved the solution off the step end; put it back.
          double xout = *x;
          ddatrp(x, &xout, y, yprime, &n, kold, phi, psi);
        }
        return;
      }
      *tdisc = qor::RestartAtDiscontinuity(step, flag, tleft, yleft, ypleft);
      *idid = 4;
      return;
    }

    // The step failed: restore x, phi and psi, then act on the cause.
    *iphase = 1;
    if (ALA_IsActive()) ALA_ClearJob_After_Time(xold);
    *x = xold;
    qor::bdf::RestoreHistory(phi, n, nsp1, kp1, beta, psi, *h);

    bool giveUp = false;
    if (!converged) {
      ++convergenceFailures;
      if (ier == 0) {
        // The corrector failed with a current matrix: the entry retries with
        // a tenth of the step.
        *h /= 10.0;
        if (*h <= 0.0) {
          *idid = -7;
        } else if (movesTime && xold + *h == xold) {
          // A tenth of the failed step no longer moves the time. Steps that
          // short would be evaluated at the old time, where the residual is
          // still good, and accepted without progress; the step control
          // would grow them back into the failure, over and over, and the
          // entry would end every call at its step limit at this same time
          // (a residual that stays NaN beyond it). Such steps test nothing,
          // so the remaining tenths are taken at once, down to the step the
          // entry refuses as too small for the time.
          while (xold + 1000.0 * *h != xold) *h /= 10.0;
        }
        giveUp = true;
      } else {
        ++nsf;
        *h *= 0.25;
        if (nsf > 2 || std::fabs(*h) < *hmin) {
          *idid = -8;
          giveUp = true;
        }
      }
    } else {
      ++nef;
      ++errorTestFailures;
      qor::bdf::ShrinkAfterErrorTestFailure(nef, knew, est, k, h);
      if (std::fabs(*h) < *hmin) {
        *idid = -6;
        giveUp = true;
      }
    }
    if (giveUp) {
      double xout = *x;
      ddatrp(x, &xout, y, yprime, &n, k, phi, psi);
      return;
    }
  }
}
