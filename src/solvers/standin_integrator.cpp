// Temporary stand-in for the implicit integrator's driver, so that the model's
// life cycle runs end to end until the variable-order implicit integrator
// replaces this file. It takes explicit Euler steps between print times and
// solves the algebraic unknowns row by row with Newton iterations.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/discontinuity.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "runtime/run_stats.h"
#include "solvers/integrator_driver.h"

namespace {

struct StandInMember {
  double startTime;
  double printInterval;
};

StandInMember *Member(GlobalSystem *system) { return static_cast<StandInMember *>(system->solver); }

void Evaluate(GlobalSystem *system, double t, double *y, double *yp, double *delta, int flag) {
  system->slots.residual(system, t, y, yp, delta, &flag);
}

bool AllFinite(const double *v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Newton iterations on the rows of the algebraic unknowns, each with the
// finite-difference slope of its own row.
bool SolveAlgebraic(GlobalSystem *system, double t, double *y, const int *isConstraint, int n,
                    double uround) {
  if (isConstraint == nullptr) return true;
  std::vector<double> yp(static_cast<size_t>(n), 0.0), delta(static_cast<size_t>(n)),
      perturbed(static_cast<size_t>(n));
  const double root = std::sqrt(uround);
  for (int iteration = 0; iteration < 50; ++iteration) {
    Evaluate(system, t, y, yp.data(), delta.data(), QOR_DISCON_FREE);
    bool converged = true;
    for (int j = 0; j < n; ++j) {
      if (isConstraint[j] != 1) continue;
      const double saved = y[j];
      const double h = root * std::fmax(1.0, std::fabs(saved));
      y[j] = saved + h;
      Evaluate(system, t, y, yp.data(), perturbed.data(), QOR_DISCON_LOCKED);
      y[j] = saved;
      const double slope = (perturbed[j] - delta[j]) / h;
      if (slope == 0.0 || !std::isfinite(slope)) continue;
      const double correction = delta[j] / slope;
      y[j] = saved - correction;
      if (std::fabs(correction) > 1e-12 * (1.0 + std::fabs(y[j]))) converged = false;
    }
    if (!AllFinite(y, n)) return false;
    if (converged) return true;
  }
  return true;
}

// One explicit Euler step of the explicit states; the derivatives are the
// residual at y' = 0.
bool EulerStep(GlobalSystem *system, double t, double h, double *y, double *yp, int numExplicit,
               int n, const int *isConstraint, double uround) {
  std::vector<double> zero(static_cast<size_t>(n), 0.0), delta(static_cast<size_t>(n));
  Evaluate(system, t, y, zero.data(), delta.data(), QOR_DISCON_FREE);
  for (int i = 0; i < numExplicit; ++i) {
    yp[i] = delta[i];
    y[i] += h * delta[i];
  }
  if (!SolveAlgebraic(system, t + h, y, isConstraint, n, uround)) return false;
  SetTimeAtLastStep(t + h);
  return AllFinite(y, n) && AllFinite(yp, numExplicit);
}

// Steps from t to tEnd, in steps no longer than the maximum step.
bool Advance(GlobalSystem *system, double t, double tEnd, double maxStep, double *y, double *yp,
             int numExplicit, int n, const int *isConstraint, double uround) {
  const double span = tEnd - t;
  if (span <= 0.0) return true;
  long steps = 1;
  if (maxStep > 0.0 && std::isfinite(maxStep)) steps = static_cast<long>(std::ceil(span / maxStep));
  if (steps < 1) steps = 1;
  for (long s = 0; s < steps; ++s) {
    const double from = t + span * static_cast<double>(s) / static_cast<double>(steps);
    const double to = s + 1 == steps ? tEnd : t + span * static_cast<double>(s + 1) / static_cast<double>(steps);
    if (!EulerStep(system, from, to - from, y, yp, numExplicit, n, isConstraint, uround))
      return false;
  }
  return true;
}

void WriteRecord(GlobalSystem *system, double t, double *y, double *yp) {
  int flag = 1;
  if (system->slots.output != nullptr) system->slots.output(system, t, y, yp, &flag);
}

}  // namespace

extern "C" int DIntegrateInit(GlobalSystem *system, int /*numExplicit*/, double t0,
                              double /*finalTime*/, double printInterval, double *y, double *yp,
                              double /*maxStep*/, int n, int * /*iwork*/, double uround,
                              int /*discontinuityPrintout*/, int /*liw*/, int /*lrw*/,
                              int /*stabilizingOptions*/, int /*outputMode*/, int /*minDisHan*/,
                              const int *isConstraint) {
  if (system->solver == nullptr) system->solver = std::calloc(1, sizeof(StandInMember));
  if (system->solver == nullptr) MemoryError("DIntegrateInit");
  StandInMember &member = *Member(system);
  member.startTime = t0;
  member.printInterval = std::fabs(printInterval);

  ProcessTime(0);
  SetIsInit_();
  SolveAlgebraic(system, t0, y, isConstraint, n, uround);
  SetTimeAtLastStep(t0);
  // The start-up search is over: what follows is the dynamic run.
  ClearStabilizingRun();
  ClearConsistSVrun();
  WriteRecord(system, t0, y, yp);
  ClearIsInit_();
  return 1;
}

extern "C" int DIntegrateStep(GlobalSystem *system, int numExplicit, double t, double target,
                              double /*printInterval*/, double *y, double *yp, double maxStep,
                              int n, int * /*iwork*/, double uround, int /*discontinuityPrintout*/,
                              int /*liw*/, int /*lrw*/, int /*stabilizingOptions*/,
                              int /*outputMode*/, int /*minDisHan*/, int /*coldStart*/,
                              const int *isConstraint, int *stopRequest) {
  StandInMember *member = Member(system);
  if (member == nullptr) {
    qorfprintf(stderr, "DIntegrateStep> the run was not initialised\n");
    return 0;
  }
  if (!isdynrun_()) return 1;
  const double t0 = member->startTime;
  const double interval = member->printInterval;
  double now = t;
  if (interval > 0.0 && std::isfinite(interval)) {
    // Print times are t0 + k x interval, computed, never summed.
    long k = static_cast<long>(std::floor((now - t0) / interval)) + 1;
    if (k < 1) k = 1;
    while (k > 1 && t0 + static_cast<double>(k - 1) * interval > now) --k;
    while (t0 + static_cast<double>(k) * interval <= now) ++k;
    for (double p = t0 + static_cast<double>(k) * interval; p < target;
         p = t0 + static_cast<double>(++k) * interval) {
      if (stopRequest != nullptr && *stopRequest) return 1;
      if (!Advance(system, now, p, maxStep, y, yp, numExplicit, n, isConstraint, uround)) return 0;
      now = p;
      WriteRecord(system, now, y, yp);
    }
  }
  if (stopRequest != nullptr && *stopRequest) return 1;
  return Advance(system, now, target, maxStep, y, yp, numExplicit, n, isConstraint, uround) ? 1 : 0;
}

extern "C" int DIntegrateEnd(GlobalSystem *, int, double, double, double, double *, double *,
                             double, int, int *, double, int, int, int, int, int, int, int,
                             const int *, int *) {
  return 1;
}

extern "C" void FreeImplicitSolverMember(GlobalSystem *system) {
  if (system == nullptr || system->solver == nullptr) return;
  std::free(system->solver);
  system->solver = nullptr;
}
