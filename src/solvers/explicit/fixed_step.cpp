// Fixed-step Adams-Bashforth and Runge-Kutta integration of an explicit model.
// The steps advance t by repeated addition of h and are never shortened: a
// record falls on the first step that reaches each communication time.
#include "solvers/explicit/fixed_step.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/process_time.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"

namespace {

// Flag words handed to the explicit-derivatives slot, one per caller; they
// stay 0 (free evaluation) and are shared by every system of the process.
int abStartFlag = 0;
int rkStageFlag = 0;
int integrateFlag = 0;

// Adams-Bashforth coefficients by order, newest derivative first.
constexpr double kAB[4][4] = {
    {1.0, 0.0, 0.0, 0.0},
    {3.0 / 2.0, -1.0 / 2.0, 0.0, 0.0},
    {23.0 / 12.0, -4.0 / 3.0, 5.0 / 12.0, 0.0},
    {55.0 / 24.0, -59.0 / 24.0, 37.0 / 24.0, -3.0 / 8.0},
};

// After 9999998 the count goes back to 10, past the start-up values.
constexpr int kStepCountWrap = 9999998;
constexpr int kStepCountRestart = 10;

void NextStepCount(FixedStepState &s) {
  s.stepcount = s.stepcount >= kStepCountWrap ? kStepCountRestart : s.stepcount + 1;
}

// An order below 1 would leave y unchanged or write before the caller's
// derivative array, so it ends the run before anything is touched.
void RequireValidOrder(int order) {
  if (order >= 1) return;
  qorfprintf(stderr, "Fixed step integration: order %d is not valid.\n", order);
  QorExit(1);
}

// The stepping routines may be called without InitFixedStepIntegrate; they
// then start up exactly as after it.
FixedStepState &StateOf(GlobalSystem *sys) {
  if (sys->fixedStep == nullptr) InitFixedStepIntegrate(sys);
  return *sys->fixedStep;
}

FixedStepState *CurrentState() {
  GlobalSystem *sys = GetGlobalSystem();
  return sys != nullptr ? sys->fixedStep : nullptr;
}

void Derivatives(GlobalSystem *sys, double *dy, const double *y, double t, int *flag) {
  // An implicit model leaves the slot empty; it cannot be run here.
  if (sys->slots.explicitDerivatives == nullptr) {
    qorfprintf(stderr, "Fixed step integration: the model has no explicit derivatives.\n");
    QorExit(1);
  }
  sys->slots.explicitDerivatives(sys, dy, y, t, flag);
}

// stage = y + h * sum_j a[j] * k_j over the stage derivatives a names.
void FormStage(int n, double *stage, const double *y, double h, const double *f,
               std::initializer_list<double> a) {
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    int j = 0;
    for (double aj : a) sum += aj * f[j++ * n + i];
    stage[i] = y[i] + h * sum;
  }
}

void Update(int n, double *y, double h, const double *f, std::initializer_list<double> b) {
  FormStage(n, y, y, h, f, b);
}

void RungeKuttaStages(GlobalSystem *sys, int n, int order, bool firstSet, double t, double h,
                      double *y, double *f) {
  double *k2 = f + n;
  double *k3 = f + 2 * n;
  double *k4 = f + 3 * n;
  double *stage = f + static_cast<long>(order) * n;
  switch (order) {
    case 1:
      Update(n, y, h, f, {1.0});
      break;
    case 2: {
      const double c = firstSet ? 1.0 : 0.5;
      FormStage(n, stage, y, h, f, {c});
      Derivatives(sys, k2, stage, t + c * h, &rkStageFlag);
      if (firstSet) Update(n, y, h, f, {0.5, 0.5});
      else Update(n, y, h, f, {0.0, 1.0});
      break;
    }
    case 3:
      if (firstSet) {
        FormStage(n, stage, y, h, f, {0.5});
        Derivatives(sys, k2, stage, t + h / 2.0, &rkStageFlag);
        FormStage(n, stage, y, h, f, {0.0, 0.75});
        Derivatives(sys, k3, stage, t + 0.75 * h, &rkStageFlag);
        Update(n, y, h, f, {2.0 / 9.0, 3.0 / 9.0, 4.0 / 9.0});
      } else {
        FormStage(n, stage, y, h, f, {1.0 / 3.0});
        Derivatives(sys, k2, stage, t + h / 3.0, &rkStageFlag);
        FormStage(n, stage, y, h, f, {0.0, 2.0 / 3.0});
        Derivatives(sys, k3, stage, t + 2.0 * h / 3.0, &rkStageFlag);
        Update(n, y, h, f, {0.25, 0.0, 0.75});
      }
      break;
    default:
      if (firstSet) {  // the classical fourth-order method
        FormStage(n, stage, y, h, f, {0.5});
        Derivatives(sys, k2, stage, t + h / 2.0, &rkStageFlag);
        FormStage(n, stage, y, h, f, {0.0, 0.5});
        Derivatives(sys, k3, stage, t + h / 2.0, &rkStageFlag);
        FormStage(n, stage, y, h, f, {0.0, 0.0, 1.0});
        Derivatives(sys, k4, stage, t + h, &rkStageFlag);
        Update(n, y, h, f, {1.0 / 6.0, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0});
      } else {  // the 3/8 rule: its own stages belong to the 1/8, 3/8 weights
        FormStage(n, stage, y, h, f, {1.0 / 3.0});
        Derivatives(sys, k2, stage, t + h / 3.0, &rkStageFlag);
        FormStage(n, stage, y, h, f, {-1.0 / 3.0, 1.0});
        Derivatives(sys, k3, stage, t + 2.0 * h / 3.0, &rkStageFlag);
        FormStage(n, stage, y, h, f, {1.0, -1.0, 1.0});
        Derivatives(sys, k4, stage, t + h, &rkStageFlag);
        Update(n, y, h, f, {1.0 / 8.0, 3.0 / 8.0, 3.0 / 8.0, 1.0 / 8.0});
      }
      break;
  }
}

bool IsPrintStep(double t, double tprint, double tinc) {
  return t >= tprint || (tprint - t) / tinc < 1e-10;
}

}  // namespace

extern "C" void InitFixedStepIntegrate(GlobalSystem *sys) {
  if (sys->fixedStep == nullptr) {
    sys->fixedStep = static_cast<FixedStepState *>(std::calloc(1, sizeof(FixedStepState)));
    if (sys->fixedStep == nullptr) MemoryError("InitFixedStepIntegrate");
  }
  sys->fixedStep->RKMode = 0;
  sys->fixedStep->stepcount = 0;
  sys->fixedStep->intermstep = 0;
}

extern "C" void setRKMode(int mode) {
  if (FixedStepState *s = CurrentState()) s->RKMode = mode;
}

extern "C" int getRKMode(void) {
  const FixedStepState *s = CurrentState();
  return s != nullptr ? s->RKMode : 0;
}

extern "C" int setintermstep(GlobalSystem *sys, int value) {
  if (sys == nullptr || sys->fixedStep == nullptr) return 0;
  sys->fixedStep->intermstep = value;
  return 1;
}

extern "C" int isintermstep_(void) {
  const FixedStepState *s = CurrentState();
  return s != nullptr ? s->intermstep : 0;
}

extern "C" void DoAnABStep(GlobalSystem *sys, int n, int order, double *t, double h, double *y,
                           double *f) {
  RequireValidOrder(order);
  FixedStepState &s = StateOf(sys);
  NextStepCount(s);
  const int q = std::min({order, s.stepcount, 4});
  if (s.stepcount == 1) Derivatives(sys, f, y, *t, &abStartFlag);
  const double *beta = kAB[q - 1];
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < q; ++j) sum += beta[j] * f[j * n + i];
    y[i] += h * sum;
  }
  // Age the history one block; the caller puts f at the new point in block 0.
  if (order > 1)
    std::memmove(f + n, f, sizeof(double) * static_cast<size_t>(order - 1) * static_cast<size_t>(n));
  *t += h;
}

extern "C" void DoAnRKStep(GlobalSystem *sys, int n, int order, double *t, double h, double *y,
                           double *f) {
  RequireValidOrder(order);
  FixedStepState &s = StateOf(sys);
  const bool firstSet = s.RKMode == 1;
  if (s.stepcount == 0) Derivatives(sys, f, y, *t, &rkStageFlag);
  NextStepCount(s);
  s.intermstep = 1;
  RungeKuttaStages(sys, n, order, firstSet, *t, h, y, f);
  s.intermstep = 0;
  *t += h;
}

extern "C" void PrintStepSizeMessage(double h, double tinc) {
  qorfprintf(stdout, "\n\nFixed step integration:\n");
  qorfprintf(stdout, "   The step size (%g) is not an integer submultiple\n", h);
  qorfprintf(stdout, "   of the communication interval (%g).\n", tinc);
  qorfprintf(stdout, "   Output will occur at the next integration step after\n");
  qorfprintf(stdout, "   the communication time.\n\n");
}

extern "C" double FindNewTinc(double h, double tinc) {
  const double recorded = gettinc_();
  if (recorded == tinc) return recorded;
  const double r = recorded / h;
  const double fraction = r - std::floor(r);
  // Just short of a whole number of steps: stay a hair below so the count
  // of steps reaches the interval.
  if (fraction > 0.999999) return r * h * 0.99999999;
  if (fraction > 1e-6) {
    double k = std::floor(r);
    while (recorded > k * h) k += 1.0;
    return k * h;
  }
  return recorded;
}

extern "C" double GetNextPrintTime(double *tincout, double t, double tend, double tinc, double h) {
  *tincout = FindNewTinc(h, tinc);
  const double next = t + *tincout;
  return next > tend ? tend : next;
}

extern "C" int FixedStepIntegrate(GlobalSystem *sys, int n, double t, double tend, double tinc,
                                  double *y, double *f, int method, int order, double h) {
  RequireValidOrder(order);
  ProcessTime(0);

  if (h > tinc) {
    PrintStepSizeMessage(h, tinc);
  } else {
    const double r = tinc / h;
    const double fraction = r - std::floor(r);
    if (fraction > 0.999999) tinc = r * h * 0.99999999;
    else if (fraction > 1e-6) PrintStepSizeMessage(h, tinc);
  }

  sys->slots.output(sys, t, y, f, &integrateFlag);

  tinc = FindNewTinc(h, tinc);
  // A zero interval (none recorded for the run) would never let the print
  // time move past a step: the loop below would not end.
  if (!(tinc > 0.0)) {
    qorfprintf(stderr, "Fixed step integration: the communication interval %g is not positive.\n",
               tinc);
    QorExit(1);
  }
  double tprint = std::min(t + tinc, tend);

  while (t <= tend && (tend - t) / tinc > 1e-10 && sys->stopRequest == 0) {
    const double hn = getfixedtimestep_();
    if (hn > 0.0) h = hn;
    // Neither the caller nor the run gave a positive step: t would never
    // reach the final time.
    if (!(h > 0.0)) {
      qorfprintf(stderr, "Fixed step integration: the step %g is not positive.\n", h);
      QorExit(1);
    }
    if (method == 1) DoAnABStep(sys, n, order, &t, h, y, f);
    else DoAnRKStep(sys, n, order, &t, h, y, f);

    const bool printStep = IsPrintStep(t, tprint, tinc);
    if (printStep) {
      ProcessTime(1);
      SetIsPrinting(sys);
    }
    Derivatives(sys, f, y, t, &integrateFlag);
    if (printStep) {
      ClearIsPrinting(sys);
      sys->slots.resultsWriter(sys, t);
      tinc = FindNewTinc(h, tinc);
      while (IsPrintStep(t, tprint, tinc)) tprint += tinc;
      tprint = std::min(tprint, tend);
    }
  }
  return 1;
}
