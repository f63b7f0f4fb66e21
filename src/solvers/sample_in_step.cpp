#include "solvers/sample_in_step.h"

#include <cstdio>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/messages.h"
#include "runtime/settings/registered_run_params.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"

namespace {

// Process-wide: the late-discontinuity warning is printed once per process.
int count_overdisc = 0;

// Solution and derivative at `at` from the step's history.
void Interpolate(double x, double at, double *y, double *yp, int n, int kold, double *phi,
                 double *psi) {
  ddatrp(&x, &at, y, yp, &n, &kold, phi, psi);
}

void Evaluate(GlobalSystem *system, double t, double *y, double *yp, double *delta, int *flag) {
  system->slots.residual(system, t, y, yp, delta, flag);
}

void WriteRecord(GlobalSystem *system, double t, double *y, double *yp) {
  int flag = 1;
  if (system->slots.output != nullptr) system->slots.output(system, t, y, yp, &flag);
}

// The periodic automatic analyses that fall before `before`.
void PeriodicAnalysesBefore(GlobalSystem *system, double x, double before, int n, int kold,
                            double *y, double *yp, double *phi, double *psi) {
  for (double tla = ALA_GetNextLATime(); tla < before && tla <= ALA_GetFinalTime();) {
    Interpolate(x, tla, y, yp, n, kold, phi, psi);
    ALA_TriggerALinearAnalysis(1, system, n, tla, y, yp);
    ALA_SetNextLATime();
    const double next = ALA_GetNextLATime();
    if (!(next > tla)) break;  // a sampling time that does not advance would never end
    tla = next;
  }
}

}  // namespace

int qor::LateDiscontinuityCount() { return count_overdisc; }

void qor::WarnLateDiscontinuity(int *count, double ts) {
  if (++*count != 1) return;
  qorfprintf(stderr, "Be careful!\n");
  qorfprintf(stderr, "A discontinuity has been registered too late.\n");
  qorfprintf(stderr, "No discontinuities were registered in the step\n");
  qorfprintf(stderr, "but one was registered after a sample was taken\n");
  qorfprintf(stderr, "at time %g\n", ts);
  qorfprintf(stderr, "This message will only be printed once.\n");
}

extern "C" void DTakeSample(GlobalSystem *system, double x, double limit, int n, int kold,
                            double *yw, double *ypw, double *delta, double *phi, double *psi,
                            double *tout) {
  double ts = 0.0;
  do {
    set_is_sample_time();
    ts = get_sample_time();

    // Print times before the sample, from the history: the sample evaluation
    // may change the submodels' state, so they are written first.
    while (*tout < 0.999999999999 * ts) {
      Interpolate(x, *tout, yw, ypw, n, kold, phi, psi);
      WriteRecord(system, *tout, yw, ypw);
      const double interval = gettinc_();
      if (!(interval > 0.0)) break;  // no interval, no further print times
      *tout += interval;
    }

    if (ThereIsLA()) LACheckLoop(system, x, ts, yw, ypw, n, kold, phi, psi);
    if (ALA_IsActive() && ALA_IsSamplingLinearization(ts))
      PeriodicAnalysesBefore(system, x, ts, n, kold, yw, ypw, phi, psi);

    Interpolate(x, ts, yw, ypw, n, kold, phi, psi);
    int flag = QOR_DISCON_LOCKED;
    Evaluate(system, ts, yw, ypw, delta, &flag);
    clear_is_sample_time();

    // The checking evaluation at the limit registers the next sample time and
    // reveals a discontinuity that only the sample provoked.
    Interpolate(x, limit, yw, ypw, n, kold, phi, psi);
    flag = QOR_DISCON_CHECKING;
    Evaluate(system, limit, yw, ypw, delta, &flag);
    if (flag != QOR_DISCON_CHECKING && !(flag == QOR_DISCON_TIME_EVENT && GetTimeDiscon() == limit))
      qor::WarnLateDiscontinuity(&count_overdisc, ts);
    // A sample time asked for again at the same instant has been served;
    // serving it again would never end.
  } while (is_sample_in_step(ts, limit) && get_sample_time() > ts);
}
