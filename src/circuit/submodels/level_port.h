/* The fluid ports of a level vessel: liquid settles under the vapour, so a
 * port draws vapour, liquid or, while the level crosses the port's narrow
 * height band, a blend of both. Shared by the vessel types; their real
 * store 1 holds the relative liquid level the port pieces find. */
#ifndef QOR_CIRCUIT_LEVEL_PORT_H
#define QOR_CIRCUIT_LEVEL_PORT_H

namespace qorcircuit {

// The transition band of a port at `height` in a vessel of height H (same
// unit): the upper edge into band[0], the lower into band[1], as fractions
// of the height. It is 1 % of the height wide, held inside [0, 1].
void PortBand(double height, double H, double *band);

// The density of a vessel that starts saturated at p (Pa) with `percent` of
// its volume liquid.
double SaturatedStartDensity(double p, double percent, int fluid);

// One fluid-port piece: the state of the vessel's component at the vessel
// pressure (bar, converted in place and back) and mean density, the level
// stored in *level, the port density set into the port's component and
// returned. The vessel status is reported in the vessel's name.
double LevelPortDensity(const char *type, int instance, double *p, double *rho, int vessel,
                        int port, const double *band, double *level);

// The vessel's temperature (degC) at its pressure (bar, in place) and mean
// density.
double VesselTemperature(double *p, double *rho, int vessel);

}  // namespace qorcircuit

#endif
