// Two-phase chamber: a rigid volume whose pressure and density are states,
// driven by the mass and enthalpy flows entering at its two ports and a
// fixed heat flow into the fluid.
#include <algorithm>

#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

enum Real { kP0, kH0, kT0, kX0, kSuperheat0, kVolume, kHeat };
enum Integer { kFluid, kInitType };

}  // namespace

extern "C" {

void tpfch000in_(int *n, double *RP, int *IP, int *IS, double *p, double *rho, double *component) {
  CheckFrame frame("TPFCH000", *n);
  const int fluid = qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  if (frame.level() == 0) {  // found: the parameter now holds the handle
    IS[0] = tpf_cnum_(&IP[kFluid]);
    *component = IS[0];
  }
  *p = RP[kP0];
  if (RP[kVolume] <= 0.0) frame.Fail("\nthe volume of the component must be > 0 ");
  if (qorcircuit::OutsideFluidRange(fluid)) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  if (IP[kInitType] < 1 || IP[kInitType] > 4)
    frame.Fail("\ntype of initialization must be in range [1..4].\n");
  frame.Finish();

  RP[kP0] *= 100000.0;
  RP[kH0] *= 1000.0;
  RP[kVolume] *= 0.001;
  const double T0 = RP[kT0] + 273.15;
  tpf_vol_sum_(&IS[0], &RP[kVolume]);

  // Only the density is kept: the pressure state stays as given.
  double h = 0.0, T = 0.0, x = 0.0, superheat = 0.0;
  int level = 0;
  tpf_init_fluid_state2_(&RP[kP0], &h, &T, &x, &superheat, rho, &RP[kH0], &T0, &RP[kX0],
                         &RP[kSuperheat0], &IP[kInitType], &IS[0], &level);
  frame.Raise(level);
  frame.Finish();
}

void tpfch000_(int *n, double *p, double *dp, double *rho, double *drho, double *H1, double *M1,
               double *H2, double *M2, double *T, double *h, double *x, double *superheat,
               double *mass, double *RP, int *, int *IS) {
  *p *= 100000.0;
  const double dm = *M1 + *M2;
  const double dH = (*H1 + *H2) + RP[kHeat];
  double TK = 0.0, hJ = 0.0, quality = 0.0, vv = 0.0, vl = 0.0, Tsat = 0.0;
  int status = 0;
  tpf_thermo_(&IS[0], p, rho, &TK, &hJ, &quality, &vv, &vl, &Tsat, &status);
  *T = TK;
  *h = hJ;
  tpf_cst_vol_(&IS[0], rho, p, &RP[kVolume], &dm, &dH, drho, dp);
  *mass = *rho * RP[kVolume];
  *x = std::clamp(quality, 0.0, 1.0);
  *superheat = TK - Tsat;
  *T = TK - 273.15;
  qorcircuit::ReportStatus("TPFCH000", *n, status);
  *p /= 100000.0;
  *dp /= 100000.0;
  *h /= 1000.0;
}

}  // extern "C"
