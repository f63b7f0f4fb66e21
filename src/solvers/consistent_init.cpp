// Consistent initial values by a damped Newton method inside a pseudo-time
// continuation: the search loop, its step-size, failure and restart laws, the
// Newton step, the damping law and the end of a search.
#include "solvers/consistent_init.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/evaluation_memory.h"
#include "runtime/messages.h"
#include "runtime/state_writeback.h"
#include "linalg/scalar_functions.h"
#include "runtime/perf_log.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/run_stats.h"
#include "solvers/accurate_jacobian.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/init_state.h"
#include "solvers/linear_analysis/jacobian_structure.h"

namespace {

constexpr int kMaxPseudoSteps = 10000;
constexpr int kMaxGrowingSteps = 200;
constexpr int kMaxConsecutiveFailures = 50;
constexpr double kHuge = 1e30;
constexpr double kExtremeValue = 1e10;

// The storage of one search, grown to the number of unknowns of each call,
// and the state of the search in progress. first_call spans searches: 1 until
// the first search of a run has ended.
struct SearchState {
  std::vector<double> wt, phi, delta, ytest, yptest, factor;
  std::vector<int> FIXED;

  double h = 0.0, x = 0.0, xold = 0.0;
  int jcalc = -1;
  int conv = 1;
  int goes = 0;
  int steps_same_h = 0;
  int steps_since_restart = 0;
  int consec_easy = 0;
  int diverge_count = 0;
  int consec_restarts = 0;
  int consec_failures = 0;
  double ynorm = 0.0, oldynorm = 0.0;
  double fact = 1.01;
  int m = 0;
  int MAXIT = 20;
  int first_call = 1;
  int call_output = 0;
};

SearchState &Search() {
  static SearchState state;
  return state;
}

template <typename T>
void GrowTo(std::vector<T> &v, int n) {
  const size_t need = static_cast<size_t>(n > 0 ? n : 1);
  if (v.size() >= need) return;
  try {
    v.resize(need);
  } catch (const std::bad_alloc &) {
    MemoryError("myaini");
  }
}

bool ValueUnknown(int mode) { return mode == 0 || mode == 1; }

// The Newton unknown of unknown i: its value for modes 0 and 1, its
// derivative for modes 2 and 3.
double &Unknown(int i, double *y, double *yp) {
  return ValueUnknown(qor::InitState().ModeOf(i)) ? y[i] : yp[i];
}

void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta, int flag) {
  system->slots.residual(system, t, y, yp, delta, &flag);
}

// phi := the Newton unknowns, wt := their weights.
void Remember(int n, double *y, double *yp, const double *rtol, const double *atol) {
  SearchState &s = Search();
  for (int i = 0; i < n; ++i) {
    const double u = Unknown(i, y, yp);
    s.phi[static_cast<size_t>(i)] = u;
    s.wt[static_cast<size_t>(i)] = rtol[i] * std::fabs(u) + atol[i];
  }
}

// Held explicit states take the computed derivative; their residual is spent.
void TakeComputedDerivatives(int nStates, double *yp) {
  SearchState &s = Search();
  const qor::ConsistentInitState &init = qor::InitState();
  for (int i = 0; i < nStates; ++i) {
    if (init.ModeOf(i) != 2) continue;
    yp[i] += s.delta[static_cast<size_t>(i)];
    s.delta[static_cast<size_t>(i)] = 0.0;
  }
}

void ResetStepCounters(SearchState &s) {
  s.steps_same_h = 0;
  s.diverge_count = 0;
  s.consec_easy = 0;
}

// A run starts as the first run of the process did. The working switches a
// search turns on (the cautious search after repeated failures, the locking
// of non-propagating states after slow convergence) go back to the options,
// the condition estimate and damping to their initial values, and the mode
// analysis assigns the modes afresh from the run's own type. Kept over, a
// first run that had to turn cautious would make the second run search
// cautiously from its start and land on other consistent values (within the
// tolerance, but not the same bits), and a stabilising second run would start
// from the modes the first run's last restart left.
void StartOfRun(qor::ConsistentInitSettings &settings) {
  settings.LOCKNONPROP = (settings.OPTIONS & 1) != 0;
  settings.CAUTIOUSBIS = settings.CAUTIOUS;
  settings.ZEROCOLUMN = 0;
  settings.RCOND = 1.0;
  settings.DAMP = 0.75;
  qor::ResetJacobianStructure();
}

}  // namespace

namespace qor {

ConsistentInitSettings &InitSettings() {
  static ConsistentInitSettings settings;
  return settings;
}

void ResetConsistentInit() {
  InitSettings() = ConsistentInitSettings{};
  Search() = SearchState{};
}

}  // namespace qor

extern "C" void SetDamping(double /*h*/) {
  qor::ConsistentInitSettings &settings = qor::InitSettings();
  if (settings.RCOND < 1e-7) {
    settings.DAMP = 0.1;
  } else if (settings.RCOND > 1e-5) {
    settings.DAMP = 0.75;
  } else {
    // Joins 0.1 at 1e-7 and 0.75 at 1e-5 continuously.
    settings.DAMP = 0.325 * (std::log10(settings.RCOND) + 7.0) + 0.1;
  }
}

extern "C" void FinishMyaini(GlobalSystem *system, double t, double *y, double *yp,
                             double *delta) {
  ClearStabilizingRun();
  ClearConsistSVrun();
  // Let the submodels settle their branches at the values found.
  if (system->stopRequest == 0) Residual(system, t, y, yp, delta, 0);
}

extern "C" void NewtonSearch(GlobalSystem *system, SparseMatrix *matrix, int *m, int *neq,
                             double *y, double *yp, double *phi, double *delta, double *wt,
                             double *factor, int *iwork, double *t, double *h, int *jcalc,
                             int goes, int *status, int *converged, int *conv, double *uround,
                             double *rtol, double *atol) {
  SearchState &s = Search();
  qor::ConsistentInitSettings &settings = qor::InitSettings();
  int *modes = qor::InitState().MODE.data();
  const int n = *neq;
  *conv = 0;
  *m = 0;
  int matricesBuilt = 0;
  if (goes == 1) s.MAXIT = std::max(5 * n, 20);

  for (int i = 0; i < n; ++i) wt[i] = rtol[i] * std::fabs(Unknown(i, y, yp)) + atol[i];
  s.ynorm = ddanrm(neq, phi, wt);
  double rate = 0.0;
  double oldnrm = 0.0;
  SetFirstCallOfStep();

  int mm = 0;  // iterations with the current matrix
  for (int k = 1;; ++k) {
    *m = k;
    ++mm;
    int flag = 1;
    qor::evalfunc(system, *t, y, yp, delta, &flag);
    if (k == 1) ClearFirstCallOfStep();
    if (getredstep() != 0) return;

    if (goes > 1 && mm == 1 && k == 1 && ddanrmbis(neq, delta, wt) <= 1e5 * *uround * s.ynorm) {
      *status = 0;
      *converged = 1;
      return;
    }
    for (int i = 0; i < n; ++i) {
      int &fixed = s.FIXED[static_cast<size_t>(i)];
      fixed = (fixed == 1 && delta[i] == 0.0) ? 1 : 0;
    }
    if (*jcalc == -1) {
      int ier = 0;
      myjac(system, matrix, neq, t, y, yp, delta, &ier, wt, uround, h, modes, factor);
      mm = 1;
      ++matricesBuilt;
      if (ier != 0) return;
      *jcalc = 0;
      SetDamping(*h);
    }
    for (int i = 0; i < n; ++i) {
      delta[i] = factor[i] == 0.0 ? 0.0 : (Unknown(i, y, yp) - phi[i]) / factor[i] - delta[i];
    }
    ddaslv(matrix, neq, delta, iwork);
    if (ContainsBadNum(n, delta) != 0) return;
    // Unknowns whose residual stayed exactly zero are left where they are.
    for (int i = 0; i < n; ++i) {
      if (s.FIXED[static_cast<size_t>(i)] == 0) Unknown(i, y, yp) -= settings.DAMP * delta[i];
    }
    const double delnrm = ddanrm(neq, delta, wt) / settings.DAMP;
    if (delnrm <= 100.0 * *uround * s.ynorm) {
      *conv = 1;
      return;
    }
    if (mm == 1) {
      oldnrm = 1.5 * delnrm;
    } else {
      rate = std::pow(delnrm / oldnrm, 1.0 / (mm - 1));
      if (matricesBuilt > 5 && rate > 0.99) return;
      if (rate > 0.9) {
        *jcalc = -1;
      } else if (mm > 5 && rate > 0.8 &&
                 0.8 * std::log(100.0 * *uround * s.ynorm / oldnrm) / std::log(rate) > n + mm) {
        // The iterations still needed exceed the budget.
        *jcalc = -1;
      }
      for (int i = 0; i < n; ++i) delta[i] = Unknown(i, y, yp);
      s.ynorm = ddanrm(neq, delta, wt);
      if (rate < 1.0 && rate * delnrm <= 0.33 * (1.0 - rate)) {
        *conv = 1;
        return;
      }
    }
    if (k + 1 <= s.MAXIT) continue;
    if (rate < 0.9 && k + 1 < 25 * s.MAXIT) continue;
    return;
  }
}

namespace {

// What the search loop decided.
enum class Outcome { Running, Success, GaveUp };

struct SearchCall {
  GlobalSystem *system;
  SparseMatrix *matrix;
  int nStates;
  double *t;
  double *y, *yp;
  int *neq;
  int *iwork;
  double *uround;
  double *rtol, *atol;
  int64_t *bdfCounts;
  const int *isConstraint;
  int *newtonFailures;
  int64_t *discontinuityCount;
  int *status;

  int n() const { return *neq; }
  int *modes() const { return qor::InitState().MODE.data(); }

  int RunComputeMode(double *scratch) {
    SearchState &s = Search();
    return ComputeMode(system, matrix, n(), nStates, *t, y, yp, scratch, modes(), s.factor.data(),
                       isConstraint, &s.h, &s.jcalc);
  }

  void RestoreFromPhi() {
    SearchState &s = Search();
    for (int i = 0; i < n(); ++i) Unknown(i, y, yp) = s.phi[static_cast<size_t>(i)];
    Remember(n(), y, yp, rtol, atol);
  }

  Outcome Failure() {
    SearchState &s = Search();
    qor::ConsistentInitSettings &settings = qor::InitSettings();
    ++*newtonFailures;
    s.x = s.xold;
    s.jcalc = -1;
    s.consec_restarts = 0;
    if (s.steps_same_h >= 1) {
      s.h = s.consec_easy >= 4 ? s.h / 2.0 : s.h / 10.0;
      s.consec_failures = 0;
    } else {
      ++s.consec_failures;
      if (s.consec_failures > kMaxConsecutiveFailures) {
        *status = 2;
        return Outcome::GaveUp;
      }
      if (settings.CAUTIOUSBIS == 0 && s.consec_failures == 5) settings.CAUTIOUSBIS = 1;
      if (s.goes == 1 && s.h > 1.0) {
        s.h = 1.0;
        s.consec_failures = 0;
      } else {
        s.h = s.consec_failures == 1 ? s.h / 10.0 : s.h / 1000.0;
      }
    }
    s.steps_since_restart = 0;
    ResetStepCounters(s);
    RestoreFromPhi();
    return Outcome::Running;
  }

  void Restart(int flag, int &modeResult) {
    SearchState &s = Search();
    ++*discontinuityCount;
    s.consec_restarts = s.steps_since_restart == 1 ? s.consec_restarts + 1 : 0;
    s.steps_since_restart = 0;
    LocateDiscontinuity(system, n(), *t, y, yp, s.phi.data(), s.delta.data(), &flag);
    s.x = s.xold;
    s.jcalc = -1;
    ResetStepCounters(s);
    for (int i = 0; i < nStates; ++i) yp[i] = 0.0;
    std::fill(s.FIXED.begin(), s.FIXED.end(), 1);
    // Restarts in a row: force the submodels to take the new branch values.
    const bool force = s.consec_restarts > 1;
    if (force) EnableForce();
    Residual(system, *t, y, yp, s.delta.data(), 0);
    if (force) DisableForce();
    TakeComputedDerivatives(nStates, yp);
    Remember(n(), y, yp, rtol, atol);
    modeResult = RunComputeMode(s.ytest.data());
  }

  // Step size after an accepted step without a discontinuity.
  Outcome GrowthAndStepSize() {
    SearchState &s = Search();
    s.ynorm = ddanrm(neq, s.phi.data(), s.wt.data());
    if (s.ynorm >= s.fact * s.oldynorm) {
      ++s.diverge_count;
      if (s.diverge_count == 10) s.jcalc = -1;
      if (s.diverge_count == kMaxGrowingSteps) {
        *status = 2;
        return Outcome::GaveUp;
      }
    } else {
      s.diverge_count = 0;
    }
    s.oldynorm = s.ynorm;
    s.xold = s.x;
    if ((s.m <= s.MAXIT / 4 && s.consec_easy > 10) || s.steps_same_h > 25) {
      s.h *= 10.0;
      ResetStepCounters(s);
      // From 1e10 on the pseudo-time term no longer changes the matrix.
      if (s.h < 1e10) s.jcalc = -1;
    } else if (s.m > s.MAXIT / 2) {
      s.jcalc = -1;
      s.consec_easy = 0;
    } else {
      ++s.consec_easy;
    }
    return Outcome::Running;
  }

  Outcome Accepted(int &modeResult) {
    SearchState &s = Search();
    if (s.call_output == 1 && (s.goes - 1) % 100 == 0) {
      if (isstabrun_() == 0 && system->slots.output != nullptr) {
        int flag = 1;
        system->slots.output(system, *t, y, yp, &flag);
      }
      PerfAnalyzer_SaveStateCount(system);
    }
    ++*bdfCounts;
    ++s.steps_since_restart;
    ++s.steps_same_h;
    s.consec_failures = 0;

    int flag = 2;
    qor::evalfunc(system, *t, y, yp, s.delta.data(), &flag);
    if (!(flag == 5 || flag < 3)) {
      Restart(flag, modeResult);
      return Outcome::Running;
    }
    s.consec_restarts = 0;
    for (int i = 0; i < n(); ++i) s.phi[static_cast<size_t>(i)] = Unknown(i, y, yp);
    if (qor::InitSettings().CAUTIOUSBIS == 0 && s.goes <= 9) {
      Residual(system, *t, y, yp, s.delta.data(), 0);
      modeResult = RunComputeMode(s.ytest.data());
    }
    if (s.goes > 1 && s.x > kHuge) {
      *status = 0;
      return Outcome::Success;
    }
    return GrowthAndStepSize();
  }

  Outcome Pass(int &modeResult) {
    SearchState &s = Search();
    qor::ConsistentInitSettings &settings = qor::InitSettings();
    s.x = s.xold + s.h;
    if (settings.LOCKNONPROP == 0 && settings.ZEROCOLUMN == 1 && s.goes > 1000 &&
        s.steps_since_restart > 100 && s.h < 1e6) {
      qorfprintf(stderr, "\n\tConvergence is very slow. The run will continue\n");
      qorfprintf(stderr, "\twith non-propagating states locked.\n");
      settings.LOCKNONPROP = 1;
      s.jcalc = -1;
    }
    int converged = 0;
    NewtonSearch(system, matrix, &s.m, neq, y, yp, s.phi.data(), s.delta.data(), s.wt.data(),
                 s.factor.data(), iwork, t, &s.h, &s.jcalc, s.goes, status, &converged, &s.conv,
                 uround, rtol, atol);
    if (converged == 1) {
      *status = 0;
      ++*bdfCounts;
      return Outcome::Success;
    }
    if (s.conv == 0) return Failure();
    return Accepted(modeResult);
  }

  void ReportExtremeValues() {
    bool first = true;
    for (int i = 0; i < n(); ++i) {
      if (!(std::fabs(y[i]) > kExtremeValue)) continue;
      if (first) {
        first = false;
        *status = 2;
        qorfprintf(stderr, "\n\tExtreme value(s) detected in state variables vector.\n");
        qorfprintf(stderr, "\tConfidence in the results is low.\n");
      }
      qorfprintf(stderr, "The following state variable has reached: %e \n", y[i]);
      PrintStateTitle(stderr, i + 1);
    }
  }
};

}  // namespace

extern "C" void myaini(GlobalSystem *system, SparseMatrix *matrix, int *nStates, double *t,
                       double *y, double *yp, int *neq, double *rwork, int *iwork,
                       double *uround, double *rtol, double *atol, double *runLength,
                       int64_t *bdfCounts, const int *isConstraint, int *newtonFailures,
                       int64_t *discontinuityCount, int options, int *status, int minDisHan,
                       int initial) {
  SearchState &s = Search();
  qor::ConsistentInitSettings &settings = qor::InitSettings();
  qor::ConsistentInitState &init = qor::InitState();
  const int n = *neq;
  *status = 0;

  if (isstabrun_() == 0) SetConsistSVrun();
  for (auto *v : {&s.wt, &s.phi, &s.delta, &s.ytest, &s.yptest, &s.factor}) GrowTo(*v, n);
  GrowTo(s.FIXED, n);
  GrowTo(init.MODE, n);
  std::fill(s.FIXED.begin(), s.FIXED.end(), 1);
  s.jcalc = -1;
  iwork[3] = 2;
  s.conv = 1;
  s.oldynorm = s.x = s.xold = 0.0;
  s.h = kHuge;
  if (initial == 1) s.first_call = 1;
  s.call_output = (s.first_call == 1 && isconrun_() == 0) ? 1 : 0;
  s.fact = 1.01;
  // A time certainly before t, so that nothing counts as already passed.
  SetTimeAtLastStep(*t >= 0.0 ? -2.0 * *t - 0.1 : 2.0 * *t - 0.1);
  SetTimeAtThisStep(*t);
  if (!settings.optionsTaken) {
    settings.optionsTaken = true;
    settings.OPTIONS = options;
    settings.LOCKNONPROP = (options & 1) != 0;
    settings.DIAGNOSTICS = (options & 2) != 0;
    settings.CAUTIOUS = (options & 4) != 0;
    settings.CAUTIOUSBIS = settings.CAUTIOUS;
    init.NEQ = n;
    init.MINDISHAN = minDisHan;
  }
  if (initial == 1) StartOfRun(settings);
  ClearStatesChanged();

  double *delta = s.delta.data();
  if (s.first_call == 1) {
    for (int i = 0; i < n; ++i) yp[i] = 0.0;
    Residual(system, *t, y, yp, delta, 0);
  } else {
    CopyVars(system);
    Residual(system, *t, y, yp, delta, 1);
    // The free evaluation may switch branches, and the third evaluation then
    // shows it. It also moves the libraries' warm starts (a pipe's start
    // flux), and solves restarted from those come out a few ulps apart,
    // which sums downstream amplify beyond the change test's rounding: the
    // third evaluation starts from the memories the first one met.
    qor::SaveEvaluationMemories();
    Residual(system, *t, y, yp, delta, 0);
    qor::RestoreEvaluationMemories();
    Residual(system, *t, y, yp, delta, 1);
    if (AreVarsChanged(system) == 0) {
      // Nothing moved: the explicit states only need their derivatives.
      for (int i = 0; i < *nStates; ++i) yp[i] += delta[i];
      FinishMyaini(system, *t, y, yp, delta);
      *status = 0;
      return;
    }
  }

  SearchCall call{system, matrix,   *nStates,   t,   y,  yp,   neq,   iwork,
                  uround, rtol,     atol,       bdfCounts, isConstraint, newtonFailures,
                  discontinuityCount, status};
  // A negative step asks the mode analysis to start from the plain Newton matrix.
  s.h = settings.CAUTIOUSBIS != 0 ? 1.0 : -1.0;
  int modeResult = call.RunComputeMode(s.phi.data());
  for (int i = 0; i < n; ++i) {
    if (init.ModeOf(i) == 0) yp[i] = 0.0;
  }
  if (s.jcalc == -1 || s.h <= 0.0) s.h = 1.0;
  TakeComputedDerivatives(*nStates, yp);
  Remember(n, y, yp, rtol, atol);

  s.steps_same_h = s.steps_since_restart = s.consec_easy = s.diverge_count = 0;
  s.consec_restarts = s.consec_failures = 0;
  s.m = 0;
  s.goes = 1;
  Outcome outcome = Outcome::Running;
  while (s.goes <= kMaxPseudoSteps && system->stopRequest == 0) {
    outcome = call.Pass(modeResult);
    if (outcome != Outcome::Running) break;
    ++s.goes;
  }

  if (system->stopRequest == 0) {
    if (outcome == Outcome::Success) {
      call.ReportExtremeValues();
      if (isstabrun_() == 0 && s.first_call == 1 && modeResult == 1) {
        // Implicit differential unknowns: derivatives from one implicit step.
        double h0 = 0.001 * *runLength;
        double hmin = 1e-10 * *runLength;
        int nonneg = 0;
        int ntemp = n + 1;
        int idid = 0;
        ddaini(system, matrix, t, y, yp, s.ytest.data(), s.yptest.data(), neq, &h0,
               s.wt.data(), &idid, delta, rwork, iwork, &hmin, uround, &nonneg, &ntemp, rtol,
               atol);
        if (idid >= 0) {
          for (int i = *nStates; i < n; ++i) {
            const int mode = init.ModeOf(i);
            if (mode == 1 || mode == 2) yp[i] = s.yptest[static_cast<size_t>(i)];
          }
        }
      }
    } else {
      qorfprintf(stderr, "No good solution obtained for stabilizing/consistent");
      qorfprintf(stderr, " starting values run.\n");
      *status = 1;
    }
  }
  s.first_call = 0;
  FinishMyaini(system, *t, y, yp, delta);
}
