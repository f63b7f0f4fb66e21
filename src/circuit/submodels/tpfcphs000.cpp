// Constant-state source: a reservoir of a two-phase fluid whose state is set
// once at initialisation and published; its component is a pressure source,
// so the elements connected to it find the fixed state's properties there.
#include <algorithm>

#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

enum Real { kP, kH, kT, kX, kSuperheat };
enum Integer { kFluid, kInitType };

}  // namespace

extern "C" {

void tpfcphs000in_(int *n, double *RP, int *IP, double *, int *IS, double *p, double *rho,
                   double *component, double *dpc, double *h, double *T, double *superheat,
                   double *x) {
  CheckFrame frame("TPFCPHS000", *n);
  // The declared index stays in the parameters; the handle is a copy.
  int fluid = IP[kFluid];
  qorcircuit::ResolveFluid(frame, &fluid);
  if (frame.level() == 0) {
    IS[0] = tpf_cnum_(&fluid);
    *component = IS[0];
  }
  if (qorcircuit::OutsideFluidRange(IP[kFluid])) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  if (IP[kInitType] < 1 || IP[kInitType] > 4)
    frame.Fail("\ntype of initialization must be in range [1..4].\n");
  frame.Finish();

  RP[kP] *= 100000.0;
  RP[kH] *= 1000.0;
  *p = RP[kP];
  const double TK = RP[kT] + 273.15;
  double quality = 0.0;
  int level = 0;
  tpf_init_fluid_state2_(p, h, T, &quality, superheat, rho, &RP[kH], &TK, &RP[kX],
                         &RP[kSuperheat], &IP[kInitType], &IS[0], &level);
  frame.Raise(level);
  frame.Finish();
  *x = std::clamp(quality, 0.0, 1.0);

  double pc = 0.0, vc = 0.0, Tc = 0.0;
  tpf_crit_(&pc, &vc, &Tc, &fluid);
  *dpc = *p - pc;
  int status = 0;
  tpf_psource_(&IS[0], p, rho, T, &status);

  *p *= 0.00001;
  *h *= 0.001;
  *dpc *= 0.00001;
  *T -= 273.15;
}

}  // extern "C"
