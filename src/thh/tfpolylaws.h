// The polynomial liquid laws of a fluid characteristic, in Horner form around
// the reference state (p0, T0): the reduced forms of format 2 and the full
// forms of every other format. Pressure in Pa, temperature in degC.
#ifndef QOR_THH_TFPOLYLAWS_H
#define QOR_THH_TFPOLYLAWS_H

#include "thh/thhprops.h"

namespace qor::thh {

// Format exactly 2 selects the reduced laws.
inline bool ReducedLaws(const ThFluidProp &f) { return f.format == 2.0; }

// Specific volume of the liquid, m3/kg.
double PolyVolume(const ThFluidProp &f, double p, double T);

}  // namespace qor::thh

#endif
