// Friction pipe without volume of its own between two two-phase volumes: the
// flow that balances their pressure difference against the frictional (and
// optionally the acceleration) pressure drop of a straight pipe. Both flows
// are positive from the port-2 volume into the port-1 volume; the residual
// publishes their negatives at port 2.
#include <cmath>

#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "runtime/qorutils.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

// Real parameters: gain, length (m), area (mm**2, m**2 after the
// initialisation), hydraulic diameter and roughness (mm, then m).
enum Real { kGain, kLength, kArea, kDiameter, kRoughness };
enum Integer { kFluid, kCorrelation, kAcceleration };
enum Store { kPath, kComponent1, kComponent2 };

}  // namespace

extern "C" {

void tpfrfl000in_(int *n, double *RP, int *IP, int *) {
  CheckFrame frame("TPFRFL000", *n);
  const int fluid = qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  if (!(RP[kLength] > 0.0)) frame.Fail("\nlength of the pipe must be > 0 ");
  if (!(RP[kArea] > 0.0)) frame.Fail("\ncross-sectional area of the pipe must be > 0 ");
  if (!(RP[kDiameter] > 0.0)) frame.Fail("\nhydraulic diameter of the pipe must be > 0 ");
  if (!(RP[kRoughness] >= 0.0)) frame.Fail("\nabsolute roughness must be >= 0 ");
  if (!(RP[kGain] > 0.0)) frame.Fail("\npressure drop gain must be > 0 ");
  qorcircuit::CheckHydraulicDiameter(frame, RP[kDiameter], RP[kArea], qorcircuit::kPipeDiameterTexts);
  if (qorcircuit::OutsideFluidRange(fluid)) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  if (IP[kCorrelation] < 1 || IP[kCorrelation] > 5)
    frame.Fail("\ntwo-phase flow frictional pressure drop correlation must be in range [1..5].\n");
  if (IP[kAcceleration] < 1 || IP[kAcceleration] > 2)
    frame.Fail("\nacceleration pressure drop calculation must be in range [1..2].\n");
  frame.Finish();

  RP[kArea] *= 1e-6;  // mm**2 to m**2
  RP[kDiameter] *= 1e-3;
  RP[kRoughness] *= 1e-3;
}

void tpfrfl000_(int *n, double *H, double *M, double *P1, double *D1, double *C1, double *P2,
                double *D2, double *C2, double *Re, double *dP, double *RP, int *IP, int *IS,
                int *) {
  const qorcircuit::PressuresInPa inPa{P1, P2};
  if (firstc_())
    qorcircuit::ReadNeighbours("TPFRFL000", *n, IP[kFluid],
                               {{C1, &IS[kComponent1]}, {C2, &IS[kComponent2]}});
  // The path runs from port 2 to port 1, so its flow is the flow into port 1.
  tpf_pipe_fr2_(P2, P1, D2, D1, &IS[kComponent2], &IS[kComponent1], &IP[kCorrelation],
                &IP[kAcceleration], &RP[kArea], &RP[kLength], &RP[kDiameter], &RP[kRoughness],
                &RP[kGain], Re, M, H, &IS[kPath]);
  *dP = std::fabs(*P1 - *P2) / qorcircuit::kPaPerBar;
}

}  // extern "C"
