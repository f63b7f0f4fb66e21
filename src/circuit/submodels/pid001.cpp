// PID controller: proportional, integral and filtered derivative parts of an
// error signal, added and optionally limited to a band. With an integrator
// the limit comes with an anti-windup method: stopping the integrator at a
// limit, conditional integration, or back-calculation. The limit state is a
// switch under the discontinuity protocol: it is chosen only in free
// evaluations and otherwise held, its leaving condition reported.
#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"
#include "runtime/qorutils.h"

using qorcircuit::CheckFrame;

namespace {

enum Type { kPID = 1, kPI, kPD, kP };
enum Real { kKp, kKi, kKd, kTau, kMin, kMax, kBackGain };
enum Integer { kType, kLimit, kAntiWindup };
enum AntiWindup { kStopIntegrator = 1, kConditional, kBackCalculation };

constexpr int kLimited = 2;
// The limit state before the first free evaluation of the run.
constexpr int kNoStateYet = -2;

bool HasIntegrator(int type) { return type == kPID || type == kPI; }
bool HasFilter(int type) { return type == kPID || type == kPD; }

// A held state whose leaving condition holds asks, in a checking
// evaluation, for the crossing to be located.
void Report(bool leaving) {
  const int condition = 1;
  if (leaving) disloc_(&condition);
}

// The unlimited output u of a controller with an integrator, limited by
// conditional integration: at a limit the integrator stops, and the output
// stays there as long as the error drives it further out.
double Conditional(double u, double error, double lo, double hi, bool high, bool low, int free,
                   int &state, double *dIntegral) {
  if (free) {
    if (high || (state == 1 && error > 0.0))
      state = 1;
    else if (low || (state == -1 && error < 0.0))
      state = -1;
    else
      state = 0;
  }
  switch (state) {
    case 0:
      Report(high || low);
      return u;
    case 1:
      if (dIntegral != nullptr) *dIntegral = 0.0;
      Report(!(high || error > 0.0));
      return hi;
    case -1:
      if (dIntegral != nullptr) *dIntegral = 0.0;
      Report(!(low || error < 0.0));
      return lo;
    default:  // no state chosen yet
      return u;
  }
}

// Back-calculation: at a limit the integrator is pulled back in proportion
// to how far the unlimited output lies beyond it. Any state but 0 and 1 is
// treated as the minimum.
double BackCalculation(double u, double lo, double hi, double gain, bool high, bool low, int free,
                       int &state, double *dIntegral) {
  if (free) state = high ? 1 : (low ? -1 : 0);
  if (state == 0) {
    Report(high || low);
    return u;
  }
  const double limit = state == 1 ? hi : lo;
  if (dIntegral != nullptr) *dIntegral -= gain * (u - limit);
  Report(state == 1 ? !high : !low);
  return limit;
}

}  // namespace

extern "C" {

void pid001in_(int *n, double *RP, int *IP, int *IS, double *, double *) {
  CheckFrame frame("PID001", *n);
  if (HasFilter(IP[kType]) && RP[kTau] <= 0.0)
    frame.Fail("Time constant value (%e) must be positive.\n", RP[kTau]);
  if (IP[kLimit] == kLimited && !(RP[kMin] < RP[kMax]))
    frame.Fail("Minimum permitted output value (%e) must be lower than maximum permitted output value (%e).\n",
               RP[kMin], RP[kMax]);
  if (IP[kType] < kPID || IP[kType] > kP) frame.Fail("\ncontroller type must be in range [1..4].\n");
  if (IP[kLimit] < 1 || IP[kLimit] > 2) frame.Fail("\nlimit output must be in range [1..2].\n");
  if (HasIntegrator(IP[kType]) && IP[kLimit] == kLimited &&
      (IP[kAntiWindup] < kStopIntegrator || IP[kAntiWindup] > kBackCalculation))
    frame.Fail("\nanti windup method %d must be in range [1..3].\n", IP[kAntiWindup]);
  frame.Finish();
  IS[0] = kNoStateYet;
}

void pid001_(int *, double *out, double *error, double *filter, double *dFilter,
             double *integral, double *dIntegral, double *proportional, double *derivative,
             double *RP, int *IP, int *IS, int *flag) {
  const double e = *error;
  const double p = RP[kKp] * e;
  if (proportional != nullptr) *proportional = p;
  double u = p;
  const bool withIntegral = integral != nullptr && dIntegral != nullptr;
  if (withIntegral) {
    *dIntegral = RP[kKi] * e;
    u += *integral;
  }
  if (filter != nullptr && dFilter != nullptr) {
    *dFilter = (e - *filter) / RP[kTau];
    const double d = *dFilter * RP[kKd];
    if (derivative != nullptr) *derivative = d;
    u += d;
  }
  if (IP[kLimit] != kLimited) {
    *out = u;
    return;
  }

  const double lo = RP[kMin], hi = RP[kMax];
  const bool high = u >= hi;
  const bool low = u <= lo;
  const int type = IP[kType];
  int &state = IS[0];
  if (!HasIntegrator(type)) {
    *out = dlimit_(&u, &lo, &hi, &state);
    return;
  }
  double *dI = withIntegral ? dIntegral : nullptr;
  switch (IP[kAntiWindup]) {
    case kStopIntegrator:
      *out = dlimit_(&u, &lo, &hi, &state);
      if (dI != nullptr && state != 0) *dI = 0.0;
      break;
    case kConditional:
      *out = Conditional(u, e, lo, hi, high, low, *flag == 0, state, dI);
      break;
    default:
      *out = BackCalculation(u, lo, hi, RP[kBackGain], high, low, *flag == 0, state, dI);
      break;
  }
}

}  // extern "C"
