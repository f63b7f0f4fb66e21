// Level vessel with two fluid ports at given heights and a thermal port: a
// rigid volume whose pressure and mean density are states, heated through
// its thermal port, which publishes the fluid's temperature.
#include "circuit/engine/check_frame.h"
#include "circuit/submodels/level_port.h"
#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

enum Real { kP0, kPercent, kVolume, kHeight, kPort1, kPort3 };
enum Integer { kFluid };
// Real stores: the level and the bands (upper, lower) of ports 1 and 3.
constexpr int kLevel = 0;
constexpr int kBand1 = 5, kBand3 = 7;

void CheckPort(CheckFrame &frame, double height, double H, int port) {
  if (height <= 0.0) frame.Fail("\nHeight at port %d must be > 0.0 \n", port);
  else if (height > H) frame.Fail("\nHeight at port %d must be <= the chamber height \n", port);
}

}  // namespace

extern "C" {

void tpfsch00in_(int *n, double *RP, int *IP, double *RS, int *IS, double *p, double *C1,
                 double *C3, double *rho) {
  CheckFrame frame("TPFSCH00", *n);
  const int fluid = qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  if (frame.level() == 0) {  // found: the parameter now holds the handle
    IS[0] = tpf_cnum_(&IP[kFluid]);
    IS[1] = tpf_cnum_(&IP[kFluid]);
    IS[2] = tpf_cnum_(&IP[kFluid]);
    *C1 = IS[1];
    *C3 = IS[2];
  }
  if (RP[kVolume] <= 0.0) frame.Fail("\nthe volume of the component must be > 0 ");
  if (RP[kPercent] < 0.0) frame.Fail("\nPercentage of liquid volume must be > 0.0 \n");
  else if (RP[kPercent] > 100.0) frame.Fail("\nPercentage of liquid volume muste be <= 100%% \n");
  if (RP[kHeight] <= 0.0) frame.Fail("\nChamber height must be > 0.0 \n");
  CheckPort(frame, RP[kPort1], RP[kHeight], 1);
  CheckPort(frame, RP[kPort3], RP[kHeight], 3);
  if (qorcircuit::OutsideFluidRange(fluid)) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  frame.Finish();

  RP[kP0] *= 100000.0;
  for (int k = kVolume; k <= kPort3; ++k) RP[k] *= 0.001;
  tpf_vol_rd_(&IS[0], &RP[kVolume]);
  qorcircuit::PortBand(RP[kPort1], RP[kHeight], &RS[kBand1]);
  qorcircuit::PortBand(RP[kPort3], RP[kHeight], &RS[kBand3]);
  *p = RP[kP0] * 0.00001;
  *rho = qorcircuit::SaturatedStartDensity(RP[kP0], RP[kPercent], IP[kFluid]);
}

double tpfsch00_macro0_(int *n, double *p, double *rho, double *, int *, double *RS, int *IS) {
  return qorcircuit::LevelPortDensity("TPFSCH00", *n, p, rho, IS[0], IS[1], &RS[kBand1],
                                      &RS[kLevel]);
}
double tpfsch00_macro1_(int *, double *p, double *rho, double *, int *, double *, int *IS) {
  return qorcircuit::VesselTemperature(p, rho, IS[0]);
}
double tpfsch00_macro2_(int *n, double *p, double *rho, double *, int *, double *RS, int *IS) {
  return qorcircuit::LevelPortDensity("TPFSCH00", *n, p, rho, IS[0], IS[2], &RS[kBand3],
                                      &RS[kLevel]);
}

// The port densities and the port-2 temperature are the pieces' results.
void tpfsch00_(int *, double *p, double *dp, double *, double *H1, double *M1, double *,
               double *Q2, double *, double *H3, double *M3, double *rho, double *drho,
               double *level, double *mass, double *RP, int *, double *RS, int *IS) {
  *p *= 100000.0;
  const double dm = *M1 + *M3;
  const double dH = (*H1 + *Q2) + *H3;
  tpf_cst_vol_(&IS[0], rho, p, &RP[kVolume], &dm, &dH, drho, dp);
  *level = RS[kLevel] * 100.0;
  const double m = *rho * RP[kVolume];
  *p /= 100000.0;
  *dp /= 100000.0;
  *mass = m / 0.001;
}

}  // extern "C"
