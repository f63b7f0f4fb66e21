// Flow-rate sensor in a two-phase line: the mass flow, the enthalpy flow or
// the volume flow (L/min) passing through it, plus an offset, times a gain.
// The volume flow takes the density of the neighbouring volume or that of the
// fluid at a fixed pressure and temperature. The flows pass through unchanged;
// the residual copies them.
#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

// Real parameters: offset, gain, the pressure (bar, Pa after the
// initialisation) and temperature (degC) of the fixed density.
enum Real { kOffset, kGain, kPressure, kTemperature };
enum Integer { kObserved, kFluid, kDensity };
enum Observed { kMassFlow = 1, kEnthalpyFlow, kVolumeFlow };
enum Density { kPassedIn = 1, kFixedState };
constexpr int kPhase = 0;  // integer store: the phase hint of the fixed state

constexpr double kLitresPerMinute = 60000.0;  // m**3/s to L/min

}  // namespace

extern "C" {

void tpfmfs01in_(int *n, double *RP, int *IP, double *, int *, double *out1, double *out2) {
  *out1 = 0.0;
  *out2 = 0.0;
  CheckFrame frame("TPFMFS01", *n);
  int fluid = IP[kFluid];
  if (IP[kObserved] == kVolumeFlow && IP[kDensity] != kPassedIn)
    fluid = qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  if (RP[kTemperature] <= -273.15)
    frame.Fail("\ntemperature for density computation must be > -273.15 \xc2\xb0" "C.");
  if (RP[kPressure] <= 0.0) frame.Fail("\npressure for density computation must be > 0.");
  if (IP[kObserved] < kMassFlow || IP[kObserved] > kVolumeFlow)
    frame.Fail("\nflow rate observed at port 2 must be in range [1..3].\n");
  if (qorcircuit::OutsideFluidRange(fluid)) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  if (IP[kDensity] < kPassedIn || IP[kDensity] > kFixedState)
    frame.Fail("\ndensity computation must be in range [1..2].\n");
  frame.Finish();
  RP[kPressure] *= qorcircuit::kPaPerBar;
}

double tpfmfs01_macro0_(int *, double *D, double *H, double *M, double *RP, int *IP, double *,
                        int *IS) {
  double value;
  switch (IP[kObserved]) {
    case kMassFlow:
      value = *M;
      break;
    case kEnthalpyFlow:
      value = *H;
      break;
    case kVolumeFlow:
      if (IP[kDensity] == kPassedIn) {
        value = *M * kLitresPerMinute / *D;
      } else if (IP[kDensity] == kFixedState) {
        const double T = RP[kTemperature] + 273.15;
        int warning = 0;
        value = *M * kLitresPerMinute * tpf_pt_to_v_(&RP[kPressure], &T, &IS[kPhase], &warning, &IP[kFluid]);
      } else {
        return 0.0;
      }
      break;
    default:
      return 0.0;
  }
  return (value + RP[kOffset]) * RP[kGain];
}

}  // extern "C"
