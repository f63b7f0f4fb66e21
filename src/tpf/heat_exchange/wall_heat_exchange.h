// What the wall heat exchange of a two-phase pipe shares between its regimes:
// the saturated state of the exchanging volume with the dimensionless groups
// its correlations read, the single-phase references floored by the laminar
// Nusselt number, and the condensation and flow-boiling correlation families.
#ifndef QOR_TPF_WALL_HEAT_EXCHANGE_H
#define QOR_TPF_WALL_HEAT_EXCHANGE_H

#include <optional>

#include "tpf/components/components.h"
#include "tpf/flow/flow_record.h"

namespace tpf {

inline constexpr double kOneThird = 1.0 / 3.0;
inline constexpr double kTwoThirds = 2.0 / 3.0;
inline constexpr double kWallGravity = 9.81;  // m/s2, buoyancy of the condensate film

// The two-phase state of the exchanging volume as the correlations see it.
// The saturated transport properties and Prandtl numbers are those the flow
// record holds for this call; correlation 3 of boiling leaves its dry-out and
// bracketing coefficients in the record's scratch fields.
struct TwoPhaseWall {
  TPF_flow &flow;
  const TpfFlowPath &path;  // fluid, roughness, critical point, boiling constants
  // The component whose saturated internal energies give Chen's latent heat,
  // or nullptr to take the enthalpy difference from the front end at T.
  const TpfComponent *energies;
  double p;             // pressure of the exchanging volume (Pa)
  double Tw;            // wall temperature (K)
  double D, L;          // hydraulic diameter and length (m)
  double Nu_lam;        // laminar Nusselt number under every turbulent value
  double G;             // mass flux (kg/(m2 s))
  double x;             // vapour mass fraction
  double R;             // rho_l / rho_v
  double Re_lo, Re_vo;  // the whole flow as liquid and as vapour
  double Re_l, Re_v;    // the liquid and the vapour part of the flow
  double Xtt;           // Martinelli parameter, both phases turbulent
};

// A turbulent Nusselt number of the single-phase tube correlations (index 0
// Gnielinski, 1 Colburn, 2 Dittus-Boelter) at a Reynolds and Prandtl number
// with the Darcy factor f.
double TubeNusselt(int index, const TwoPhaseWall &w, double mu, double Re, double Pr,
                   double f = 0.0);
// The turbulent value b floored smoothly by the laminar Nusselt number.
double LaminarFloor(double Nu_lam, double b);
// The Darcy factor of a Gnielinski value at Re: Churchill's at the path's
// relative roughness, or the liquid-only (vapour-only) factor the friction
// correlation left on the path when it keeps such factors.
double WallFriction(const TpfFlowPath &path, double Re, bool vapourSide);
// The liquid-only coefficient, its friction factor taken at ReFriction, and
// the vapour-only coefficient (W/(m2 K)).
double LiquidOnlyCoefficient(const TwoPhaseWall &w, double ReFriction);
double VapourOnlyCoefficient(const TwoPhaseWall &w);

// The two-phase coefficient of a condensation (1 to 6) or boiling (1 to 3)
// correlation; none for an unknown index. A boiling result that is not a
// number becomes 0 with the flow record's not-a-number flag set.
std::optional<double> CondensationCoefficient(const TwoPhaseWall &w, int index);
std::optional<double> BoilingCoefficient(const TwoPhaseWall &w, int index);

// The per-run constants of boiling correlation 2 or 3 on the path, whose
// fluid, slot and critical point are already stored: the nucleate reference
// corrected for diameter and roughness (eps in m) and, for 3, the critical
// heat flux at a tenth of the critical pressure.
void StoreBoilingConstants(TpfFlowPath &path, int index, double D, double eps);

}  // namespace tpf

#endif
