// Level vessel with three fluid ports at given heights: a rigid volume whose
// pressure and mean density are states; its volume comes from a vertical
// cylinder's diameter and height or is given. Each port's piece publishes
// the density the fluid has at the port.
#include "circuit/engine/check_frame.h"
#include "circuit/submodels/level_port.h"
#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

// The geometry parameters from kDiameter through kPort3 are scaled by 0.001 at initialisation; kP0
// goes from bar to Pa.
enum Real { kP0, kPercent, kDiameter, kVolume, kHeight, kPort1, kPort2, kPort3 };
enum Integer { kFluid, kGeometry };
// Real stores: the level, each port's band (upper, lower), the volume (m3).
constexpr int kLevel = 0;
// Each port's band takes two consecutive doubles, so the bands fill store slots 5 to 10 and the
// vessel volume follows at 11.
constexpr int kBand[3] = {5, 7, 9};
constexpr int kVesselVolume = 11;
// Geometry 1 computes the volume from diameter and height; geometry 2 takes the given volume.
constexpr int kCylinder = 1;

// Runs before the unit scaling, while the port and chamber heights are still in the same unit, so
// comparing them is consistent.
void CheckPorts(CheckFrame &frame, const double *RP) {
  for (int k = 0; k < 3; ++k) {
    const double height = RP[kPort1 + k];
    if (height < 0.0) frame.Fail("\nHeight at port %d must be >= 0.0 \n", k + 1);
    else if (height > RP[kHeight]) frame.Fail("\nHeight at port %d must be <= the chamber height \n", k + 1);
  }
}

// Port k uses its own fluid handle IS[1 + k] and its own band, while all three ports share the
// level at RS[kLevel].
double Port(int k, int *n, double *p, double *rho, double *RS, int *IS) {
  return qorcircuit::LevelPortDensity("TPFFS00", *n, p, rho, IS[0], IS[1 + k], &RS[kBand[k]],
                                      &RS[kLevel]);
}

}  // namespace

extern "C" {

void tpffs00in_(int *n, double *RP, int *IP, double *RS, int *IS, double *p, double *C1,
                double *C2, double *C3, double *rho, double *volume) {
  CheckFrame frame("TPFFS00", *n);
  const int fluid = qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  // Each port gets its own handle from a separate tpf_cnum_ call, so IS[0..3] hold four handles
  // for the same fluid.
  if (frame.level() == 0) {  // found: the parameter now holds the handle
    IS[0] = tpf_cnum_(&IP[kFluid]);
    double *published[3] = {C1, C2, C3};
    for (int k = 0; k < 3; ++k) {
      IS[1 + k] = tpf_cnum_(&IP[kFluid]);
      *published[k] = IS[1 + k];
    }
  }
  if (RP[kPercent] < 0.0) frame.Fail("\nPercentage of liquid volume must be > 0.0 \n");
  else if (RP[kPercent] > 100.0) frame.Fail("\nPercentage of liquid volume muste be <= 100%% \n");
  CheckPorts(frame, RP);
  if (RP[kHeight] <= 0.0) frame.Fail("\nChamber height must be > 0.0 \n");
  if (RP[kDiameter] <= 0.0) frame.Fail("\nChamber diameter must be > 0.0 \n");
  if (RP[kVolume] <= 0.0) frame.Fail("\nChamber volume must be > 0.0 \n");
  if (qorcircuit::OutsideFluidRange(fluid)) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  if (IP[kGeometry] < 1 || IP[kGeometry] > 2)
    frame.Fail("\ngeometry definition must be in range [1..2].\n");
  frame.Finish();

  RP[kP0] *= 100000.0;
  // For example, a diameter of 1000 and a height of 2000 become 1 and 2, so the cylinder volume is
  // pi/4 * 1 * 1 * 2 ≈ 1.571 in the store and 1571 when published.
  for (int k = kDiameter; k <= kPort3; ++k) RP[k] *= 0.001;
  const double D = RP[kDiameter];
  RS[kVesselVolume] = IP[kGeometry] == kCylinder ? 3.141592653589793 * D * D * 0.25 * RP[kHeight]
                                                 : RP[kVolume];
  tpf_vol_rd_(&IS[0], &RS[kVesselVolume]);
  *volume = RS[kVesselVolume] * 1000.0;
  // Must follow the scaling, so the port heights and the chamber height are in the same unit.
  for (int k = 0; k < 3; ++k) qorcircuit::PortBand(RP[kPort1 + k], RP[kHeight], &RS[kBand[k]]);
  *p = RP[kP0] * 0.00001;
  *rho = qorcircuit::SaturatedStartDensity(RP[kP0], RP[kPercent], IP[kFluid]);
}

double tpffs00_macro0_(int *n, double *p, double *rho, double *, int *, double *RS, int *IS) {
  return Port(0, n, p, rho, RS, IS);
}
double tpffs00_macro1_(int *n, double *p, double *rho, double *, int *, double *RS, int *IS) {
  return Port(1, n, p, rho, RS, IS);
}
double tpffs00_macro2_(int *n, double *p, double *rho, double *, int *, double *RS, int *IS) {
  return Port(2, n, p, rho, RS, IS);
}

// The port densities are among the arguments but are the pieces' results.
void tpffs00_(int *n, double *p, double *dp, double *, double *H1, double *M1, double *,
              double *H2, double *M2, double *, double *H3, double *M3, double *rho,
              double *drho, double *T, double *level, double *mass, double *, int *, double *RS,
              int *IS) {
  *p *= 100000.0;
  // The net mass and enthalpy inflows of the three ports, with no heat term, drive the
  // constant-volume derivatives.
  const double dm = (*M1 + *M2) + *M3;
  const double dH = (*H1 + *H2) + *H3;
  double TK = 0.0, h = 0.0, x = 0.0, vv = 0.0, vl = 0.0, Tsat = 0.0;
  int status = 0;
  tpf_thermo_(&IS[0], p, rho, &TK, &h, &x, &vv, &vl, &Tsat, &status);
  *T = TK - 273.15;
  qorcircuit::ReportStatus("TPFFS00", *n, status);
  // Uses the stored volume, so both geometry choices give the same path here.
  tpf_cst_vol_(&IS[0], rho, p, &RS[kVesselVolume], &dm, &dH, drho, dp);
  *level = RS[kLevel] * 100.0;
  // Computed while the pressure is still in Pa; the published mass is m * 1000.
  const double m = RS[kVesselVolume] * *rho;
  *p /= 100000.0;
  *dp /= 100000.0;
  *mass = m / 0.001;
}

}  // extern "C"
