// Entry of the BDF integrator: argument checks, the initial step, the step
// loop with its output decisions (output time, stop time, a discontinuity
// found inside a step, possibly beyond the output time) and the error exits
// with their messages.
#include "solvers/dassl/ddassl.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/discontinuities/discontinuity.h"
#include "solvers/bdf_integrator.h"
#include "solvers/dassl/dassl_support.h"
#include "linalg/linpack.h"
#include "solvers/stop_advice.h"
#include "solvers/time_resolution.h"
#include "solvers/wallclock.h"

namespace qor {

void BdfIntegratorState::Reserve(int n) {
  const size_t need = static_cast<size_t>(n > 0 ? n : 1);
  if (fixed.size() >= need) return;
  try {
    wt.resize(need);
    wt2.resize(need);
    phi.resize(need * 6);
    // A new size is a new system: none of its unknowns has been seen moving.
    fixed.assign(need, 1);
  } catch (const std::bad_alloc &) {
    MemoryError("ddassl");
  }
}

BdfIntegratorState &BdfState() {
  static BdfIntegratorState state;
  return state;
}

void ResetBdfIntegrator() {
  BdfState() = BdfIntegratorState{};
  ResetBdfStep();
}

}  // namespace qor

namespace {

// Calls in one integration may take at most this many steps; the step-limit
// message names the same number.
constexpr int kStepLimit = 500000;

constexpr const char *kHeader = "\n\nError detected in DASSL\n\n";

// Offsets of the coefficient vectors in the real work vector.
constexpr int kAlpha = 10, kBeta = 16, kGamma = 22, kPsi = 28, kSigma = 34;

// The pieces of one call.
struct Call {
  GlobalSystem *system;
  SparseMatrix *matrix;
  int n;
  double *t;
  double *y;
  double *yp;
  double *tout; /* the caller's output time: the sample service may advance it */
  int *info;
  double *rtol;
  double *atol;
  int *idid;
  double *rwork;
  int *iwork;
  int liw;
  double *tleft;
  double *yleft;
  double *ypleft;
};

int &PendingDiscontinuity(const Call &c) { return c.iwork[c.liw - 1]; }

// Ends the call on illegal input; a second one in a row ends the run.
void IllegalInput(const Call &c) {
  qor::BdfIntegratorState &state = qor::BdfState();
  *c.idid = -33;
  if (c.info[0] == -1 || state.previousCallIllegal != 0) {
    qorfprintf(stderr, "\n\nRepeated illegal input values.\n");
    QorExit(1);
  }
  state.lastCallIllegal = 1;
  c.info[0] = -1;
}

void Interpolate(const Call &c, double xout, double *y, double *yp) {
  qor::BdfIntegratorState &state = qor::BdfState();
  int n = c.n;
  double x = state.tn;
  ddatrp(&x, &xout, y, yp, &n, &c.iwork[7], state.phi.data(), c.rwork + kPsi);
}

void PrintErrorMessages(const Call &c) {
  const qor::BdfIntegratorState &state = qor::BdfState();
  const double tn = state.tn;
  const double h = state.h;
  switch (*c.idid) {
    case -1:
      qorfprintf(stderr, "%s", kHeader);
      qorfprintf(stderr, "At t=%g 500000 steps taken without reaching %g.\n\n", tn, *c.tout);
      break;
    case -2:
      qorfprintf(stderr, "%s", kHeader);
      qorfprintf(stderr, "Too much accuracy requested for precision of machine.\n\n");
      qorfprintf(stderr, "Try again with a increased tolerance.\n\n");
      break;
    case -3:
      qorfprintf(stderr, "%s", kHeader);
      qorfprintf(stderr, "At t=%g an invalid number has been generated.\n", tn);
      qorfprintf(stderr,
                 "This is usually the result of an invalid operation like a division by "
                 "zero.\n\n");
      break;
    case -6:
      qorfprintf(stderr, "%s", kHeader);
      qorfprintf(stderr, "At t=%g and step size h=%g the error test has failed repeatedly.\n",
                 tn, h);
      qorfprintf(stderr, "You could try a continuation run with a increased tolerance.\n\n");
      break;
    case -7:
      if (getredstep() == 1) {
        // A submodel keeps asking for smaller steps: say which, and why that
        // usually happens.
        qor::PrintPanicStepAdvice(tn, h);
      } else {
        qorfprintf(stderr, "%s", kHeader);
        qorfprintf(stderr,
                   "At t=%g and step size h=%g the corrector has failed to converge "
                   "repeatedly.\n\n",
                   tn, h);
      }
      break;
    case -8:
      qorfprintf(stderr, "%s", kHeader);
      qorfprintf(stderr, "At t=%g and step size h=%g the Jacobian matrix is repeatedly singular\n",
                 tn, h);
      qor::PrintSingularJacobianAdvice();
      break;
    case -11:
      qorfprintf(stderr, "%s", kHeader);
      qorfprintf(stderr, "At t=%g and step size h=%g the step is\n", tn, h);
      qorfprintf(stderr, " unacceptably small.\n\n");
      break;
    default:
      qorfprintf(stderr, "%s", kHeader);
      qorfprintf(stderr, "\n\nIllegal value of itemp=%d\n\n", std::abs(*c.idid));
      QorExit(1);
  }
}

// Leaves the call at the integrator's time after a failure (with its
// message) or on the host's stop request (without one).
void ErrorExit(const Call &c, bool withMessage) {
  qor::BdfIntegratorState &state = qor::BdfState();
  if (withMessage) PrintErrorMessages(c);
  c.info[0] = -1;
  *c.t = state.tn;
  c.rwork[3] = state.tn;
  c.rwork[2] = state.h;
}

void NormalReturn(const Call &c) {
  const qor::BdfIntegratorState &state = qor::BdfState();
  c.rwork[3] = state.tn;
  c.rwork[2] = state.h;
}

void LimitToMaximumStep(const Call &c, double &h) {
  // A maximum step that is not positive was refused at the start; one set
  // so later is ignored rather than dividing the step away.
  if (c.info[6] == 0 || !(c.rwork[1] > 0.0)) return;
  const double ratio = std::fabs(h) / c.rwork[1];
  if (ratio > 1.0) h /= ratio;
}

// A largest step below the smallest step the time can resolve between tn
// and where this call may step to (tout, or the stop time before it): steps
// capped to it leave tn where it is, or move it an ulp at a time, and every
// call would end on its step limit at the same time for as long as the
// caller asks again. The step is too small for the time, as one that the
// time no longer moves by.
bool MaximumStepUnresolved(const Call &c) {
  const qor::BdfIntegratorState &state = qor::BdfState();
  if (c.info[6] == 0 || !(c.rwork[1] > 0.0)) return false;
  const double reach = c.info[3] != 0 ? std::fmin(*c.tout, state.tstop) : *c.tout;
  return c.rwork[1] < qor::TimeResolution(state.tn, reach, state.uround);
}

// Near the stop time within rounding: return exactly there.
bool AtStopTime(double tn, double tstop, double h, double u) {
  return std::fabs(tn - tstop) <= 100.0 * u * (std::fabs(tn) + std::fabs(h));
}

enum class Decision { Step, Return };

// What to do with the state the last step left: return at tout or at the
// stop time, or take another step (with h cut not to pass the stop time).
// afterStep is false for the decisions made on entry to a continuation.
Decision OutputDecision(const Call &c, bool afterStep) {
  qor::BdfIntegratorState &state = qor::BdfState();
  const double tn = state.tn;
  const double h = state.h;
  const bool reachedTout = qor::SignOfProduct(tn - *c.tout, h) >= 0.0;
  if (c.info[2] == 0 || !afterStep) {
    if (c.info[2] != 0) {
      // Intermediate output on entry: a step taken past t is reported first.
      if (qor::SignOfProduct(tn - *c.t, h) > 0.0) {
        if (!reachedTout) {
          Interpolate(c, tn, c.y, c.yp);
          *c.t = tn;
          *c.idid = 1;
        } else {
          Interpolate(c, *c.tout, c.y, c.yp);
          *c.t = *c.tout;
          *c.idid = 3;
        }
        return Decision::Return;
      }
    } else if (reachedTout) {
      Interpolate(c, *c.tout, c.y, c.yp);
      *c.t = *c.tout;
      *c.idid = 3;
      return Decision::Return;
    }
    if (c.info[3] == 0) return Decision::Step;
    if (AtStopTime(tn, state.tstop, h, state.uround)) {
      Interpolate(c, state.tstop, c.y, c.yp);
      *c.t = state.tstop;
      *c.idid = 2;
      return Decision::Return;
    }
    if (qor::SignOfProduct((tn + h) - state.tstop, h) > 0.0) state.h = state.tstop - tn;
    return Decision::Step;
  }
  // Intermediate output after a step: every step returns.
  if (reachedTout) {
    Interpolate(c, *c.tout, c.y, c.yp);
    *c.t = *c.tout;
    *c.idid = 3;
  } else if (c.info[3] != 0 && AtStopTime(tn, state.tstop, h, state.uround)) {
    Interpolate(c, state.tstop, c.y, c.yp);
    *c.t = state.tstop;
    *c.idid = 2;
  } else {
    *c.t = tn;
    *c.idid = 1;
  }
  return Decision::Return;
}

// The checks of a start; false after an illegal-input exit or when the call
// is already over (tout equal to t).
bool CheckStart(const Call &c, int lrw) {
  int *info = c.info;
  int *iwork = c.iwork;
  for (int i = 1; i <= 10; ++i) {
    if (info[i] != 0 && info[i] != 1) {
      qorfprintf(stderr, "\n\nSome element of the info vector is 0\n\n");
      IllegalInput(c);
      return false;
    }
  }
  if (c.n < 1) {
    qorfprintf(stderr, "\n\nIllegal value of neq %d\n\n", c.n);
    IllegalInput(c);
    return false;
  }
  if (info[8] != 0) {
    if (iwork[2] < 1 || iwork[2] > 5) {
      qorfprintf(stderr, "\n\nIllegal value of maximum order %d\n\n", iwork[2]);
      IllegalInput(c);
      return false;
    }
  } else {
    iwork[2] = 5;
  }
  int ml = 0, mu = 0;
  if (info[5] != 0) {
    ml = iwork[0];
    mu = iwork[1];
    if (ml < 0 || ml >= c.n) {
      qorfprintf(stderr, "\n\nThe value of ml=%d should be between 0 and %d inclusive\n\n", ml,
                 c.n);
      IllegalInput(c);
      return false;
    }
    if (mu < 0 || mu >= c.n) {
      qorfprintf(stderr, "\n\nThe value of mj=%d should be between 0 and %d inclusive\n\n", mu,
                 c.n);
      IllegalInput(c);
      return false;
    }
    // The banded iteration matrix has no storage in this system.
    qorfprintf(stderr, "\n\nA banded iteration matrix is not available: set info[5] to 0\n\n");
    IllegalInput(c);
    return false;
  }
  iwork[3] = info[4] != 0 ? 1 : 2;
  const long long n = c.n;
  iwork[15] = static_cast<int>(n * n);
  const long long realNeeded = 40 + (iwork[2] + 4LL) * n + n * n;
  const long long intNeeded = n + 20;
  if (lrw < realNeeded) {
    qorfprintf(stderr, "\n\nNot enough real storage space\n\n");
    IllegalInput(c);
    return false;
  }
  if (c.liw < intNeeded) {
    qorfprintf(stderr, "\n\nNot enough integer storage space\n\n");
    IllegalInput(c);
    return false;
  }
  if (*c.tout == *c.t) {
    *c.idid = 3;
    return false;
  }
  if (info[6] != 0 && c.rwork[1] <= 0.0) {
    qorfprintf(stderr, "\n\nThe value of hmax (%g) is -ve\n\n", c.rwork[1]);
    IllegalInput(c);
    return false;
  }
  for (int i = 9; i <= 12; ++i) iwork[i] = 0;
  *c.idid = 1;
  return true;
}

bool CheckTolerances(const Call &c) {
  for (int i = 0; i < c.n; ++i) {
    if (c.rtol[i] < 0.0) {
      qorfprintf(stderr, "Value of rtol -ve\n\n");
      IllegalInput(c);
      return false;
    }
    if (c.atol[i] < 0.0) {
      qorfprintf(stderr, "Value of atol -ve\n\n");
      IllegalInput(c);
      return false;
    }
    if (c.rtol[i] <= 0.0 && c.atol[i] <= 0.0) {
      qorfprintf(stderr, "Values of rtol and atol zero\n\n");
      IllegalInput(c);
      return false;
    }
  }
  return true;
}

// Weights from y; false when one is not a positive number.
bool FormWeights(const Call &c, double *y) {
  qor::BdfIntegratorState &state = qor::BdfState();
  int n = c.n;
  ddawts(&n, c.rtol, c.atol, y, state.wt.data());
  for (int i = 0; i < n; ++i) {
    if (!(state.wt[static_cast<size_t>(i)] > 0.0)) return false;
  }
  ddawt2(&n, c.rtol, c.atol, y, state.wt.data(), state.wt2.data());
  return true;
}

// The first step of a start: weights, the initial step and the history.
// Returns false when the call ends here.
bool StartIntegration(const Call &c) {
  qor::BdfIntegratorState &state = qor::BdfState();
  int n = c.n;
  const double t = *c.t;
  state.tn = t;
  *c.idid = 1;
  if (!FormWeights(c, c.y)) {
    qorfprintf(stderr, "\n\nSome value of the wt array is zero\n\n");
    IllegalInput(c);
    return false;
  }
  state.uround = d1mach();
  c.rwork[8] = state.uround;
  const double tdist = std::fabs(*c.tout - t);
  state.hmin = 4.0 * state.uround * std::fmax(std::fabs(t), std::fabs(*c.tout));
  if (tdist < state.hmin) {
    *c.idid = 3;
    return false;
  }
  double h0;
  if (c.info[7] != 0) {
    h0 = c.rwork[2];
    if (h0 <= 0.0) {
      qorfprintf(stderr, "\n\nThe value of info[7]=1 and ho=0\n\n");
      IllegalInput(c);
      return false;
    }
    if (*c.tout < t) {
      qorfprintf(stderr, "\n\nThe value of tout=%g is less than t=%g\n\n", *c.tout, t);
      IllegalInput(c);
      return false;
    }
  } else {
    h0 = 0.001 * tdist;
    const double ypnorm = ddanrm(&n, c.yp, state.wt.data());
    if (ypnorm > 0.5 / h0) h0 = 0.5 / ypnorm;
    h0 = std::copysign(h0, *c.tout - t);
  }
  LimitToMaximumStep(c, h0);
  if (c.info[3] != 0) {
    state.tstop = c.rwork[0];
    if (state.tstop < t) {
      qorfprintf(stderr, "\n\nThe value of info[3]=1 and tstop=%g is less than t=%g\n\n",
                 state.tstop, t);
      IllegalInput(c);
      return false;
    }
    if (t + h0 > state.tstop) h0 = state.tstop - t;
  }
  state.h = h0;
  c.rwork[2] = h0;
  double *phi1 = state.phi.data();
  double *phi2 = phi1 + n;
  for (int i = 0; i < n; ++i) {
    phi1[i] = c.y[i];
    phi2[i] = h0 * c.yp[i];
  }
  return true;
}

// Entry of a continuation: a discontinuity kept from the last call, or an
// output that the last step already covers. Returns false when the call ends
// here.
bool ContinueIntegration(const Call &c) {
  qor::BdfIntegratorState &state = qor::BdfState();
  state.uround = c.rwork[8];
  state.tn = c.rwork[3];
  state.h = c.rwork[2];
  LimitToMaximumStep(c, state.h);
  int &pending = PendingDiscontinuity(c);
  if (pending == 1 && *c.tout >= state.tdisc) {
    Interpolate(c, state.tdisc, c.y, c.yp);
    Interpolate(c, *c.tleft, c.yleft, c.ypleft);
    *c.t = state.tdisc;
    *c.idid = 4;
    pending = 0;
    return false;
  }
  if (*c.tout == *c.t) {
    *c.idid = 3;
    return false;
  }
  if (*c.t > *c.tout) {
    qorfprintf(stderr, "\n\nThe value of tout=%g is less than t=%g\n\n", *c.tout, *c.t);
    IllegalInput(c);
    return false;
  }
  if (c.info[3] != 0) {
    state.tstop = c.rwork[0];
    if (qor::SignOfProduct(state.tn - state.tstop, state.h) > 0.0) {
      qorfprintf(stderr, "\n\nThe value of info[3]=1 and tstop=%g is less than t=%g\n\n",
                 state.tstop, state.tn);
      IllegalInput(c);
      return false;
    }
  }
  if (OutputDecision(c, false) == Decision::Return) {
    NormalReturn(c);
    return false;
  }
  return true;
}

void StepLoop(const Call &c, double *smallestStep, double *largestStep, int64_t *bdfCounts,
              const int *isConstraint) {
  qor::BdfIntegratorState &state = qor::BdfState();
  int n = c.n;
  double *rwork = c.rwork;
  int *iwork = c.iwork;
  for (;;) {
    if (iwork[10] - iwork[9] >= kStepLimit) {
      *c.idid = -1;
      ErrorExit(c, true);
      return;
    }
    double *phi1 = state.phi.data();
    if (!FormWeights(c, phi1)) {
      *c.idid = -3;
      ErrorExit(c, true);
      return;
    }
    const double r = ddanrm(&n, phi1, state.wt.data()) * 100.0 * state.uround;
    if (r > 1.0) {
      // Ask for no more than the machine can give: the caller's tolerances
      // are scaled up in place.
      for (int i = 0; i < n; ++i) {
        c.rtol[i] *= r;
        c.atol[i] *= r;
      }
      *c.idid = -2;
      ErrorExit(c, true);
      return;
    }
    state.hmin = 4.0 * state.uround * std::fmax(std::fabs(state.tn), std::fabs(*c.tout));
    LimitToMaximumStep(c, state.h);
    if (MaximumStepUnresolved(c)) {
      *c.idid = -11;
      ErrorExit(c, true);
      return;
    }

    ddastp(c.system, c.matrix, &state.tn, &state.tdisc, c.y, c.yp, &n, &state.h,
           state.wt.data(), c.info, c.idid, phi1, iwork, rwork + kAlpha, rwork + kBeta,
           rwork + kGamma, rwork + kPsi, rwork + kSigma, rwork + 4, rwork + 5, rwork + 6,
           rwork + 7, &state.hmin, &state.uround, &iwork[5], &iwork[4], &iwork[6], &iwork[7],
           &iwork[8], smallestStep, largestStep, bdfCounts, state.wt2.data(), isConstraint,
           state.fixed.data(), c.tleft, c.yleft, c.ypleft, c.tout);
    SyncVarStepSolverWithWallClock(state.tn);

    // A failed step reports its failure even when the host asked to stop at
    // the same moment; otherwise the stop request ends the call quietly.
    if (*c.idid < 0) {
      ErrorExit(c, true);
      return;
    }
    if (c.system->stopRequest != 0) {
      if (*c.idid == 4) {
        // y, y' hold the state right of the discontinuity: report its time.
        for (int i = 0; i < n; ++i) state.fixed[static_cast<size_t>(i)] = 1;
        ErrorExit(c, false);
        *c.t = state.tdisc;
        return;
      }
      ErrorExit(c, false);
      return;
    }
    if (state.tn + 1000.0 * state.h == state.tn) {
      *c.idid = -11;
      ErrorExit(c, true);
      return;
    }
    if (*c.idid == 4) {
      for (int i = 0; i < n; ++i) state.fixed[static_cast<size_t>(i)] = 1;
      if (state.tdisc <= *c.tout) {
        state.tn = state.tdisc;
        *c.t = state.tdisc;
        return;
      }
      // The output time comes first; the discontinuity waits for the call
      // whose output time reaches it.
      PendingDiscontinuity(c) = 1;
    }
    if (OutputDecision(c, true) == Decision::Return) {
      NormalReturn(c);
      return;
    }
  }
}

}  // namespace

extern "C" void ddassl(GlobalSystem *system, SparseMatrix *matrix, int *neq, double *t, double *y,
                       double *yprime, double *tout, int *info, double *rtol, double *atol,
                       int *idid, double *rwork, int *lrw, int *iwork, int *liw,
                       double *smallestStep, double *largestStep, int64_t *bdfCounts,
                       const int *isConstraint, double *tleft, double *yleft, double *ypleft) {
  qor::BdfIntegratorState &state = qor::BdfState();
  Call c{system, matrix, *neq, t, y, yprime, tout, info, rtol, atol, idid, rwork, iwork, *liw,
         tleft, yleft, ypleft};
  state.previousCallIllegal = state.lastCallIllegal;
  state.lastCallIllegal = 0;

  if (info[0] != 0 && info[0] != 1) {
    if (info[0] == -1) {
      qorfprintf(stderr, "%s", kHeader);
      qorfprintf(stderr, "The last step terminated with idid = %d\n", *idid);
      qorfprintf(stderr, "\nRun terminating\n\n");
      QorExit(1);
    }
    qorfprintf(stderr, "\n\nSome element of the info vector is 0\n\n");
    IllegalInput(c);
    return;
  }
  const bool start = info[0] == 0;
  if (start) {
    if (*liw >= 1) PendingDiscontinuity(c) = 0;
    state.tdisc = 1e30;
    if (!CheckStart(c, *lrw)) return;
  } else {
    iwork[9] = iwork[10];
  }
  if (!CheckTolerances(c)) return;
  state.Reserve(c.n);

  if (start) {
    if (!StartIntegration(c)) return;
  } else if (!ContinueIntegration(c)) {
    return;
  }
  StepLoop(c, smallestStep, largestStep, bdfCounts, isConstraint);
}
