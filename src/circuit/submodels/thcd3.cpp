// Controlled heat path: the heat flow into port 1 is a function of a limited
// signal x and of the scaled temperature difference dT = (T2 - T1) / gain,
// given as an expression of "x" and "dT" or as a table file over them, times
// the heat-flow gain. A flow against the temperature difference would break
// the second principle and is cut to 0, with one warning per run.
#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"
#include "runtime/qorutils.h"
#include "tables/string_objects.h"

using qorcircuit::CheckFrame;

namespace {

// Real parameters (from 0) and integer-store slots.
enum Real { kFlowGain, kTemperatureGain, kLower, kUpper };
enum Store { kObject, kLimitState, kWarned };

// A table file takes the discontinuity flag 0 (no interval report) or 1
// (report); the parameter says 1 for no and 2 for yes.
int StringObjectFlag(int parameter) { return parameter - 1; }

}  // namespace

extern "C" {

void thcd3in_(int *n, double *RP, int *IP, char **TP, double *, int *IS) {
  CheckFrame frame("THCD3", *n);
  if (RP[kUpper] - RP[kLower] < 0.0) frame.Fail("\nupper limit < lower limit for signal input \n");
  if (RP[kTemperatureGain] <= 0.0) frame.Fail("\ntemperature gain must be positive \n");
  if (RP[kFlowGain] < 0.0) frame.Fail("\nheat flow rate gain cannot be negative \n");
  if (RP[kFlowGain] == 0.0) frame.Warn("\nheat flow rate gain = 0.0 \n");
  if (IP[0] < 1 || IP[0] > 2)
    frame.Fail("\ndiscontinuity handling for linear splines must be in range [1..2].\n");
  if (IP[1] < 1 || IP[1] > 2) frame.Fail("\ninput data out of range must be in range [1..2].\n");
  frame.Finish();

  const char *text = TP[0] != nullptr ? TP[0] : "";
  char x[] = "x", dT[] = "dT";
  char *names[] = {x, dT};
  char flowUnit[] = "W", signalUnit[] = "null", temperatureUnit[] = "degC";
  char *units[] = {flowUnit, signalUnit, temperatureUnit};
  int dim = -1, nvars = 2, interp = 2;
  int bounds[4] = {IP[1], IP[1], IP[1], IP[1]};
  int ends[4] = {1, 1, 1, 1};
  double slopes[4] = {0.0, 0.0, 0.0, 0.0};
  int disc = StringObjectFlag(IP[0]);
  IS[kObject] = strinitu_(text, &dim, names, &nvars, &interp, bounds, ends, slopes, &disc, units);
  if (IS[kObject] < 0) {
    frame.Fail("Invalid expression/filename %s\n", text);
    frame.Finish();
  }
  IS[kWarned] = 0;
}

void thcd3_(int *n, double *signal, double *Q, double *T1, double *T2, double *RP, int *,
            char **, double *, int *IS) {
  double x = dlimit_(signal, &RP[kLower], &RP[kUpper], &IS[kLimitState]);
  double dT = (*T2 - *T1) / RP[kTemperatureGain];
  strevalv_(&IS[kObject], &x, &dT, Q);
  *Q *= RP[kFlowGain];
  if (-dT * *Q > 0.0) {
    if (IS[kWarned] == 0) {
      CheckFrame frame("THCD3", *n);
      frame.Warn("\nThe enthalpy at port2 is in violation of 2nd principle of thermodynamics.\n");
      frame.Warn("\nThe enthalpy at port2 is limited to zero to respect 2nd principle of thermodynamics.\n");
      frame.Warn("This warning will not be repeated.\n");
      frame.Finish();
      IS[kWarned] = 1;
    }
    *Q = 0.0;
  }
}

}  // extern "C"
