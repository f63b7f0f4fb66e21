// Variable restriction between two two-phase volumes: an orifice whose flow
// area follows the opening command and whose hydraulic diameter follows its
// square root, with a loss coefficient per flow direction and a flow
// coefficient that rises smoothly from laminar to turbulent flow. Both flows
// are positive from the port-3 volume into the port-2 volume; the residual
// publishes their negatives at port 3.
#include <algorithm>
#include <cmath>

#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "runtime/qorutils.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

// Real parameters: gain, area and hydraulic diameter at maximum opening
// (mm**2 and mm, m**2 and m after the initialisation), the loss
// coefficients of the flows 2 -> 3 and 3 -> 2, the critical Reynolds number.
enum Real { kGain, kArea, kDiameter, kLoss23, kLoss32, kCriticalRe };
constexpr int kFluid = 0;
enum Store { kPath, kUnused, kComponent2, kComponent3 };

}  // namespace

extern "C" {

void tpfmgr00in_(int *n, double *RP, int *IP, double *, int *) {
  CheckFrame frame("TPFMGR00", *n);
  qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  if (!(RP[kArea] > 0.0)) frame.Fail("\ncross-sectional area at maximum opening must be > 0 ");
  if (!(RP[kDiameter] > 0.0)) frame.Fail("\nhydraulic diameter at maximum opening must be > 0 ");
  if (!(RP[kGain] > 0.0)) frame.Fail("\npressure drop gain must be > 0 ");
  if (!(RP[kLoss23] > 0.0)) frame.Fail("\npressure drop coefficient for flow port 2 -> 3 must be > 0 ");
  if (!(RP[kLoss32] > 0.0)) frame.Fail("\npressure drop coefficient for flow port 3 -> 2 must be > 0 ");
  if (!(RP[kCriticalRe] > 0.0)) frame.Fail("\ncritical reynolds number must be > 0 ");
  qorcircuit::CheckHydraulicDiameter(frame, RP[kDiameter], RP[kArea], qorcircuit::kOpeningDiameterTexts);
  frame.Finish();

  RP[kArea] *= 1e-6;  // mm**2 to m**2
  RP[kDiameter] *= 1e-3;
}

void tpfmgr00_(int *n, double *opening, double *H, double *M, double *P2, double *D2, double *C2,
               double *P3, double *D3, double *C3, double *Re, double *K, double *dP, double *area,
               double *diameter, double *RP, int *IP, double *, int *IS, int *) {
  const qorcircuit::PressuresInPa inPa{P2, P3};
  if (firstc_())
    qorcircuit::ReadNeighbours("TPFMGR00", *n, IP[kFluid],
                               {{C2, &IS[kComponent2]}, {C3, &IS[kComponent3]}});
  const double open = std::clamp(*opening, 0.0, 1.0);
  *area = RP[kArea] * open;
  *diameter = RP[kDiameter] * std::sqrt(open);
  // The path runs from port 3 to port 2: its first direction is 3 -> 2.
  tpf_singular_(P3, P2, D3, D2, &IS[kComponent3], &IS[kComponent2], &RP[kLoss32], &RP[kLoss23],
                &RP[kCriticalRe], area, diameter, &RP[kGain], M, H, Re, K, &IS[kPath]);
  *dP = std::fabs(*P3 - *P2) / qorcircuit::kPaPerBar;
  *area /= 1e-6;  // m**2 to mm**2
  *diameter /= 1e-3;
}

}  // extern "C"
