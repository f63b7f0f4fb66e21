// The polynomial liquid laws of a fluid characteristic, in Horner form around
// the reference state (p0, T0): the reduced forms of format 2 and the full
// forms of every other format. Pressure in Pa, temperature in degC; the
// enthalpy and entropy are zero at (p0, T0).
#ifndef QOR_THH_TFPOLYLAWS_H
#define QOR_THH_TFPOLYLAWS_H

#include "thh/thhprops.h"

namespace qor::thh {

// Format exactly 2 selects the reduced laws.
inline bool ReducedLaws(const ThFluidProp &f) { return f.format == 2.0; }

// Specific volume of the liquid, m3/kg, and its partial derivatives.
double PolyVolume(const ThFluidProp &f, double p, double T);
double PolyVolumeSlopeT(const ThFluidProp &f, double p, double T);  // at constant p
double PolyVolumeSlopeP(const ThFluidProp &f, double p, double T);  // at constant T
// Dynamic viscosity, Pa s.
double PolyViscosity(const ThFluidProp &f, double p, double T);
// Specific heat, J/(kg K).
double PolySpecificHeat(const ThFluidProp &f, double p, double T);
// Thermal conductivity, W/(m K).
double PolyConductivity(const ThFluidProp &f, double p, double T);
// Specific enthalpy, J/kg, from the coefficients derived at registration.
double PolyEnthalpy(const ThFluidProp &f, double p, double T);
// Specific entropy, J/(kg K): the integral of cp(p0, T)/T from T0, less the
// integral of dv/dT over the pressure from p0.
double PolyEntropy(const ThFluidProp &f, double p, double T);

}  // namespace qor::thh

#endif
