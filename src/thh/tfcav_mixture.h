// The quantities shared by the standard mixture laws at one node: the
// pressure region, the gas-release and vapour fractions, the gas and vapour
// densities and the volumes of the reference-volume form.
#ifndef QOR_THH_TFCAV_MIXTURE_H
#define QOR_THH_TFCAV_MIXTURE_H

#include "thh/thhprops.h"

namespace qor::thh {

// R1 all gas dissolved (p >= psat), R2 gas release (pvaph <= p < psat),
// R3 vaporisation (pvapl < p < pvaph), R4 all vaporised (p <= pvapl).
enum class CavRegion { Dissolved, Release, Vaporisation, Vapour };

CavRegion RegionOf(const ThFluidProp &f, double p);

// A non-positive pressure at the node becomes 0, with a step reduction asked
// for; the pressure the law goes on with.
double CavEntryPressure(ThhNode *node);

struct StandardMixture {
  ThhNode *node;
  const ThFluidProp *f;
  CavRegion region;
  double p, TK, xg, xu;
  double theta, phi;
  double rhoG, rhoV;  // gas and vapour densities at the node's state
  // Reference-volume form, per unit volume of the reference state.
  double uStar;       // free-gas volume fraction of the reference state
  double mass;        // its mass
  double G, W;        // gas and vapour volumes per kelvin, if all released
  double Vg, Vv;      // gas and vapour volumes, if all released
  bool massFractions; // gas option 3

  // Everything but the liquid volume; p is the pressure to evaluate at.
  StandardMixture(ThhNode *node, double p);
  double LiquidVolume(double rhoL) const;  // V_l
  double Volume(double rhoL) const;        // V of the reference-volume form
  double SpecificVolume(double rhoL) const;  // v of the mass-fraction form
};

}  // namespace qor::thh

#endif
