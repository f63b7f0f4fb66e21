// Mass-flow source with imposed specific enthalpy into the volume at port 1.
// A negative command draws fluid out of the volume, at the volume's own
// enthalpy. The direction is a switch under the discontinuity protocol:
// chosen on the first evaluation and in free evaluations, otherwise held,
// with the condition for leaving it reported on every call.
#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "runtime/qorutils.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

constexpr int kFluid = 0;
enum Store { kDirection, kComponent };
enum Direction { kDelivering = 0, kDrawing = 1 };

int DirectionOf(double command) { return command < 0.0 ? kDrawing : kDelivering; }

}  // namespace

extern "C" {

void tpfmdmhs00in_(int *n, int *IP, double *, int *) {
  CheckFrame frame("TPFMDMHS00", *n);
  qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  frame.Finish();
}

void tpfmdmhs00_(int *n, double *H, double *M, double *P, double *D, double *C, double *command,
                 double *enthalpy, int *, double *, int *IS, int *flag) {
  const qorcircuit::PressuresInPa inPa{P};
  const double m = *command;
  if (firstc_()) {
    IS[kDirection] = DirectionOf(m);
    IS[kComponent] = static_cast<int>(*C);
  }
  if (*flag == 0) IS[kDirection] = DirectionOf(m);

  int leaving;
  int state = TPF_STATE_NORMAL;
  *M = m;
  if (IS[kDirection] == kDelivering) {
    *H = m * *enthalpy * 1000.0;  // kJ/kg to J/kg
    leaving = m < 0.0;
  } else {
    double T, h, x, v_v, v_l, Tsat;
    tpf_thermo_(&IS[kComponent], P, D, &T, &h, &x, &v_v, &v_l, &Tsat, &state);
    *H = m * h;
    leaving = m >= 0.0;
  }
  disloc_(&leaving);

  qorcircuit::ReportStatus("TPFMDMHS00", *n, state);
}

}  // extern "C"
