// Shared inside the gas library: the table of the run, the checked look-up
// of a gas record, and the two-phase-fluid branch of the property dispatch.
#ifndef QOR_TH_GAS_INTERNAL_H
#define QOR_TH_GAS_INTERNAL_H

#include "th/gas.h"

namespace qor::gas {

// Ends the run with the status (after the caller's messages).
[[noreturn]] void EndRun(int status);

// The table of the run, or nullptr while none exists.
PN_Gas_Props *CurrentTable();

// True when n names a created gas of the table.
bool IsCreated(const PN_Gas_Props *table, int n);

// Copies a definition's name into the record, cut to the field's size.
void CopyName(GasStruct &g, const char *name);

// Prints the equation of state's validity domain of gas n on standard output.
void PrintEosDomain(int n, const GasStruct &g);

// The record of *gas. The index goes through sagck_ while the first call of
// the run is in progress, and whenever it does not name a created gas (so an
// index is never read outside the table); sagck_ ends the run or replaces -1
// by the first gas, in the caller's variable.
GasStruct &CheckedGas(int *gas);

// The record of *gas, checked by sagck_ only when it does not name a created
// gas (for the calls that trust a valid index even on the first call).
GasStruct &CreatedGas(int *gas);

// Properties a gas of a two-phase-library fluid takes from that library.
enum class TwoPhaseProperty { Density, Cp, Enthalpy, Entropy, Viscosity, Conductivity, Cv };

// The value of a property of a code-101 gas at (p, T).
double TwoPhaseGasProperty(TwoPhaseProperty property, const double *p, const double *T,
                           GasStruct &gas);

// Quantities of a code-101 gas the two-phase library gives at a known
// specific volume v (m3/kg) and temperature T (K).
enum class TwoPhaseAtVolume { DpDv, DpDt, SoundSpeed };
double TwoPhaseGasAtVolume(TwoPhaseAtVolume quantity, double v, double T, const GasStruct &gas);

// The specific volume of the gas alone (a carried liquid set aside for the
// call), from the density function.
double GasOnlyVolume(const double *p, const double *T, int *gas, GasStruct &g);

// The real-gas record of the run (it exists once a gas exists), or nullptr.
PN_Real_Gas_Props *RealGasRecord();

// Gas properties a carried liquid is mixed into, by mass weights.
enum class MixedProperty { Density, Cp, Enthalpy, Entropy, Viscosity, Conductivity };

// The gas value mixed with the liquid of the gas's side-table entries when
// the gas carries one (liqflag, or hasliq for the conductivity, and the
// component's liqcomp); otherwise the gas value unchanged.
// The liquid-library value of the property for fluid f at p (Pa) and
// T (degC): the specific volume for the density, else the property itself.
double LiquidValue(MixedProperty property, double *p, double *T, int *f);

double MixWithLiquid(MixedProperty property, const GasStruct &g, int gas, const double *p,
                     const double *T, double gasValue);

// True when the gas carries a liquid that its properties are mixed with
// (liqflag and the component's liqcomp).
bool CarriesLiquid(const GasStruct &g, int gas);

// Partial derivatives a carried liquid is mixed into: (dv/dT)_p, (dv/dp)_T
// and (dh/dp)_T.
enum class MixedDerivative { DvDt, DvDp, DhDp };

// The gas-alone derivative mixed with the liquid's when the gas carries one,
// else unchanged.
double MixDerivativeWithLiquid(MixedDerivative derivative, const GasStruct &g, int gas,
                               const double *p, const double *T, double gasValue);

}  // namespace qor::gas
#endif
