// Pipe with heat exchange: one control volume of fixed geometry whose
// pressure and density are states. Fluid enters at port 1 with the flows the
// upstream element delivers and leaves at port 2 through a friction path to
// the next volume, with singular losses when asked; heat passes to the wall
// at port 3 with the coefficient of the single-phase, condensation or boiling
// correlation. The balance of the volume gives the derivatives of its
// states. Units at the boundary: length in m, area in mm**2, diameters and
// roughness in mm.
#include <algorithm>
#include <cmath>

#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "runtime/qorutils.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

// Real parameters: the initial state (bar, kJ/kg, degC, fraction, K), the
// gains, the laminar Nusselt number, the geometry (m, mm**2, mm, mm) and the
// singular loss coefficients of the flows 1 -> 2 and 2 -> 1.
enum Real {
  kP0, kH0, kT0, kX0, kSuperheat0, kDropGain, kHeatGain, kNuLaminar, kLength, kArea, kDiameter,
  kRoughness, kLoss12, kLoss21
};
enum Integer { kFluid, kFriction, kCondensation, kBoiling, kAcceleration, kDropType, kInitType };
enum RealStore { kVolume, kWettedArea };
enum IntegerStore { kPath, kComponent, kUnused, kComponent2 };
constexpr int kFrictionOnly = 1;

constexpr double kKelvin = 273.15;

bool Outside(int value, int last) { return value < 1 || value > last; }

void CheckParameters(CheckFrame &frame, const double *RP, const int *IP, int fluid) {
  if (!(RP[kLength] > 0.0)) frame.Fail("\nlength of the pipe must be > 0 ");
  if (!(RP[kArea] > 0.0)) frame.Fail("\ncross-sectional area of the pipe must be > 0 ");
  if (!(RP[kDiameter] > 0.0)) frame.Fail("\nhydraulic diameter of the pipe must be > 0 ");
  if (!(RP[kRoughness] >= 0.0)) frame.Fail("\nabsolute roughness must be >= 0 ");
  if (!(RP[kDropGain] > 0.0)) frame.Fail("\npressure drop gain must be > 0 ");
  if (!(RP[kHeatGain] >= 0.0)) frame.Fail("\nheat transfer gain must be >= 0 ");
  if (!(RP[kNuLaminar] >= 0.0)) frame.Fail("\nsingle-phase laminar Nusselt number must be >= 0 ");
  qorcircuit::CheckHydraulicDiameter(frame, RP[kDiameter], RP[kArea], qorcircuit::kPipeDiameterTexts);
  if (qorcircuit::OutsideFluidRange(fluid)) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  if (Outside(IP[kFriction], 5))
    frame.Fail("\ntwo-phase flow frictional pressure drop correlation must be in range [1..5].\n");
  if (Outside(IP[kCondensation], 3)) frame.Fail("\ncondensation correlation must be in range [1..3].\n");
  if (Outside(IP[kBoiling], 3)) frame.Fail("\nboiling correlation must be in range [1..3].\n");
  if (Outside(IP[kAcceleration], 2))
    frame.Fail("\nacceleration pressure drop calculation must be in range [1..2].\n");
  if (Outside(IP[kDropType], 2)) frame.Fail("\ntype of pressure drop must be in range [1..2].\n");
  if (Outside(IP[kInitType], 4)) frame.Fail("\ntype of initialization must be in range [1..4].\n");
}

}  // namespace

extern "C" {

void tpfphe0001in_(int *n, double *RP, int *IP, double *RS, int *IS, double *pressure,
                   double *density, double *componentOut) {
  *pressure = RP[kP0];
  CheckFrame frame("TPFPHE0001", *n);
  const int fluid = qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  if (IP[kFluid] > 0) {
    IS[kComponent] = tpf_cnum_(&IP[kFluid]);
    *componentOut = IS[kComponent];
  }
  CheckParameters(frame, RP, IP, fluid);
  frame.Finish();

  RP[kP0] *= qorcircuit::kPaPerBar;
  RP[kH0] *= 1000.0;  // kJ/kg to J/kg
  RP[kArea] *= 1e-6;  // mm**2 to m**2
  RP[kDiameter] *= 1e-3;
  RP[kRoughness] *= 1e-3;
  const double T0 = RP[kT0] + kKelvin;
  RS[kWettedArea] = 4.0 * RP[kArea] * RP[kLength] / RP[kDiameter];
  RS[kVolume] = RP[kArea] * RP[kLength];
  tpf_vol_sum_(&IS[kComponent], &RS[kVolume]);

  double h = 0.0, T = 0.0, x = 0.0, superheat = 0.0;
  int level = 0;
  tpf_init_fluid_state2_(&RP[kP0], &h, &T, &x, &superheat, density, &RP[kH0], &T0, &RP[kX0],
                         &RP[kSuperheat0], &IP[kInitType], &IS[kComponent], &level);
  qorcircuit::ReportStatus("TPFPHE0001", *n, level);
}

void tpfphe0001_(int *n, double *P, double *dPdt, double *D, double *dDdt, double *H1, double *M1,
                 double *Q, double *Tw, double *H2, double *M2, double *P2, double *D2, double *C2,
                 double *T, double *x, double *dTsat, double *Re, double *htc, double *dP,
                 double *RP, int *IP, double *RS, int *IS, int *) {
  const qorcircuit::PressuresInPa inPa{P, P2};
  if (firstc_()) qorcircuit::ReadNeighbours("TPFPHE0001", *n, IP[kFluid], {{C2, &IS[kComponent2]}});
  const double TwK = *Tw + kKelvin;

  double TK, h, xs, v_v, v_l, Tsat;
  int state = TPF_STATE_NORMAL;
  tpf_thermo_(&IS[kComponent], P, D, &TK, &h, &xs, &v_v, &v_l, &Tsat, &state);
  double T2, h2, x2, v_v2, v_l2, Tsat2;
  int state2 = TPF_STATE_NORMAL;
  tpf_thermo_(&IS[kComponent2], P2, D2, &T2, &h2, &x2, &v_v2, &v_l2, &Tsat2, &state2);

  if (IP[kDropType] != kFrictionOnly)
    tpf_pipe_add_(&IS[kComponent], &IS[kComponent2], &RP[kLoss12], &RP[kLoss21], &RP[kArea]);
  tpf_pipe_fr2_(P, P2, D, D2, &IS[kComponent], &IS[kComponent2], &IP[kFriction], &IP[kAcceleration],
                &RP[kArea], &RP[kLength], &RP[kDiameter], &RP[kRoughness], &RP[kDropGain], Re, M2, H2,
                &IS[kPath]);
  const double m = *M2;
  *htc = tpf_heatflux_C_(P, D, &IS[kComponent], &IS[kComponent2], &TwK, &IP[kCondensation],
                         &IP[kBoiling], &RP[kArea], &RP[kLength], &RP[kDiameter], &RP[kRoughness],
                         &RP[kNuLaminar], &m, &IS[kPath]);
  *Q = *htc * RS[kWettedArea] * (TK - TwK) * RP[kHeatGain];

  const double netMass = *M1 - *M2;
  const double netEnergy = *H1 - *H2 - *Q;
  tpf_cst_vol_(&IS[kComponent], D, P, &RS[kVolume], &netMass, &netEnergy, dDdt, dPdt);

  *x = std::clamp(xs, 0.0, 1.0);
  *dTsat = TK - Tsat;
  *T = TK - kKelvin;
  *dP = std::fabs(*P - *P2) / qorcircuit::kPaPerBar;
  *dPdt /= qorcircuit::kPaPerBar;  // Pa/s to bar/s

  // The worse state of the two volumes decides: an invalid state on either
  // side ends the run even when the other side only warns.
  qorcircuit::ReportStatus("TPFPHE0001", *n, std::max(state, state2));
}

}  // extern "C"
