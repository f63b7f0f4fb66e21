/* The fluid database of the two-phase fluid definition: which property slot
 * a database index (with its equation-of-state choice) names, and where the
 * zero of enthalpy and entropy lies by default. */
#ifndef QOR_CIRCUIT_TPF_FP01_H
#define QOR_CIRCUIT_TPF_FP01_H

namespace qorcircuit {

// The chosen fluid and its working reference: the property slot counted
// from 1 (the catalogue row plus one), the reference state (1 to 4) and the
// reference temperature (degC), pressure (Pa), enthalpy (J/kg) and entropy
// (J/(kg K)).
struct FluidChoice {
  int slot;
  int reference;
  double T, p, h, s;
};

// From the definition's parameters after their conversion to SI. Reference
// state 1 takes the database's default; a default on the saturated liquid
// becomes reference state 3 at 100000 Pa (a pressure that kind ignores).
FluidChoice ChooseFluid(const double *RP, const int *IP);

}  // namespace qorcircuit

#endif
