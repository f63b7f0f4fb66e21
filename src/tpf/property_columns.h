/* The meaning of every column of the two-phase property table, as names.
 *
 * Engines read their fluid constants by slot through the typed readers
 * below (or through Cell/Pair with a column name), never by a bare column
 * number. Units are the table's own: molar masses in g/mol, molar gas
 * constants in J/(mol K), pressures in kPa, molar densities in mol/dm3,
 * temperatures in K; a reader converts (kPa x 1000 = Pa, mol/dm3 x column 5 =
 * kg/m3).
 *
 * Writers: init_prop_ fills every slot from the compiled catalogue,
 * init_props_user_ one slot from a user's data, and the registry the five
 * model pairs of a user slot. */
#ifndef QOR_TPF_PROPERTY_COLUMNS_H
#define QOR_TPF_PROPERTY_COLUMNS_H

#include "tpf/property_table.h"

#ifdef __cplusplus

namespace tpf {

namespace col {
/* {code, rank} pairs choosing the engines. */
inline constexpr int kEosModel = 0;
inline constexpr int kIdealGasModel = 1;
inline constexpr int kViscosityModel = 2;
inline constexpr int kConductivityModel = 3;
inline constexpr int kSurfaceTensionModel = 4;
/* Molar masses and gas constants. */
inline constexpr int kMolarMassEos = 5;         /* g/mol, equation of state */
inline constexpr int kMolarMass = 6;            /* g/mol, ideal-gas and transport engines */
inline constexpr int kGasConstantEos = 7;       /* J/(mol K) */
inline constexpr int kSpecificGasConstant = 8;  /* J/(kg K): 1000 x column 7 / column 5 */
inline constexpr int kGasConstantIdealGas = 9;  /* J/(mol K) */
/* Peng-Robinson parameters. */
inline constexpr int kPrOmega = 10;  /* acentric factor of the cubic equation */
inline constexpr int kPrA = 11;      /* Pa m6/kg2 */
inline constexpr int kPrB = 12;      /* m3/kg */
inline constexpr int kPrC = 13;      /* volume translation, m3/kg */
inline constexpr int kPrKappa = 14;
inline constexpr int kAcentricFactor = 15;
/* Triple, critical and reducing points. */
inline constexpr int kTripleTemperature = 16;
inline constexpr int kTriplePressure = 17;
inline constexpr int kTripleDensity = 18;
inline constexpr int kCriticalTemperature = 19;
inline constexpr int kCriticalPressure = 20;
inline constexpr int kCriticalDensity = 21;
inline constexpr int kReducingTemperature = 22;
inline constexpr int kReducingDensity = 23;
inline constexpr int kDensityReduction = 24; /* m3/kg: delta = rho (kg/m3) x column 24 */
/* Blend data: counts and constituents (25-26), mole fractions (27-29). */
inline constexpr int kComponents = 25;
inline constexpr int kMoleFractions = 27;
/* {viscosity reference slot, conductivity reference slot}. */
inline constexpr int kTransportReference = 30;
/* Validity limits, each set in the order pmax, Tmin, Tmax, maximum density. */
inline constexpr int kEosPmax = 31;
inline constexpr int kEosTmin = 32;
inline constexpr int kEosTmax = 33;
inline constexpr int kEosRhoMax = 34;
inline constexpr int kViscosityPmax = 35;
inline constexpr int kViscosityTmin = 36;
inline constexpr int kViscosityTmax = 37;
inline constexpr int kViscosityRhoMax = 38;
inline constexpr int kConductivityPmax = 39;
inline constexpr int kConductivityTmin = 40;
inline constexpr int kConductivityTmax = 41;
inline constexpr int kConductivityRhoMax = 42;
/* Dilute-gas collision parameters. */
inline constexpr int kCollisionDiameter = 43;      /* sigma, in the correlation's unit */
inline constexpr int kCollisionEnergy = 44;        /* epsilon/k, K */
inline constexpr int kDiluteViscosityFactor = 45;  /* includes the conversion to Pa s */
/* Critical enhancement of conductivity; column 46 <= 0 marks none. */
inline constexpr int kCritNu = 46;
inline constexpr int kCritGamma = 47;
inline constexpr int kCritR0 = 48;
inline constexpr int kCritXi0 = 49;           /* m */
inline constexpr int kCritInverseGamma = 50;  /* 1 / Gamma */
inline constexpr int kCritQD = 51;            /* 1/m */
inline constexpr int kCritReferenceT = 52;    /* K */
inline constexpr int kCritNuOverGamma = 53;
/* Boiling constants: six per slot (54-59), then four per slot (60-63). */
inline constexpr int kBoiling = 54;
inline constexpr int kSecondBoiling = 60;
}  // namespace col

/* Model codes of the pair columns, as the property front end dispatches. */
namespace code {
inline constexpr int kEosNone = 0;
inline constexpr int kEosMbwr = 1;
inline constexpr int kEosSimpleWater = 2;
inline constexpr int kEosHelmholtz = 3;
inline constexpr int kEosPengRobinson = 5;
inline constexpr int kIdealGasHelmholtz = 9;
inline constexpr int kViscosityComposite = 1;
inline constexpr int kViscosityHydrogen = 2;
inline constexpr int kViscositySimple = 3;
inline constexpr int kViscosityPolynomial = 4;
inline constexpr int kViscosityCorrespondingStates = 5;
inline constexpr int kConductivityComposite = 1;
inline constexpr int kConductivityHydrogen = 2;
inline constexpr int kConductivityYounglove = 3;
inline constexpr int kConductivitySimple = 4;
inline constexpr int kConductivityPolynomial = 5;
inline constexpr int kConductivityCorrespondingStates = 6;
inline constexpr int kSurfaceTensionPowerLaw = 1;
inline constexpr int kSurfaceTensionCorrelation = 2;
inline constexpr int kSurfaceTensionSimple = 3;
}  // namespace code

/* ---- Model pairs. The rank is handed to engines by address, so these return
 * references into the table. */
inline const TpfModelPair &EosModel(const TpfPropertyTable &t, int slot) {
  return Pair(t, col::kEosModel, slot);
}
inline const TpfModelPair &IdealGasModel(const TpfPropertyTable &t, int slot) {
  return Pair(t, col::kIdealGasModel, slot);
}
inline const TpfModelPair &ViscosityModel(const TpfPropertyTable &t, int slot) {
  return Pair(t, col::kViscosityModel, slot);
}
inline const TpfModelPair &ConductivityModel(const TpfPropertyTable &t, int slot) {
  return Pair(t, col::kConductivityModel, slot);
}
inline const TpfModelPair &SurfaceTensionModel(const TpfPropertyTable &t, int slot) {
  return Pair(t, col::kSurfaceTensionModel, slot);
}

/* ---- Molar masses and gas constants. */
inline double MolarMassEos(const TpfPropertyTable &t, int slot) {
  return Cell(t, col::kMolarMassEos, slot);
}
inline double MolarMass(const TpfPropertyTable &t, int slot) {
  return Cell(t, col::kMolarMass, slot);
}
inline double GasConstantEos(const TpfPropertyTable &t, int slot) {
  return Cell(t, col::kGasConstantEos, slot);
}
inline double SpecificGasConstant(const TpfPropertyTable &t, int slot) {
  return Cell(t, col::kSpecificGasConstant, slot);
}
inline double GasConstantIdealGas(const TpfPropertyTable &t, int slot) {
  return Cell(t, col::kGasConstantIdealGas, slot);
}

/* ---- Peng-Robinson parameters (SI by mass). */
struct PengRobinsonParameters {
  double omega, a, b, c, kappa;
};
inline PengRobinsonParameters PengRobinson(const TpfPropertyTable &t, int slot) {
  return {Cell(t, col::kPrOmega, slot), Cell(t, col::kPrA, slot), Cell(t, col::kPrB, slot),
          Cell(t, col::kPrC, slot), Cell(t, col::kPrKappa, slot)};
}

/* ---- Characteristic points: temperature (K), pressure (kPa), molar density
 * (mol/dm3). The reducing point has no pressure (0 here). */
struct StatePoint {
  double T, p, rho;
};
inline StatePoint TriplePoint(const TpfPropertyTable &t, int slot) {
  return {Cell(t, col::kTripleTemperature, slot), Cell(t, col::kTriplePressure, slot),
          Cell(t, col::kTripleDensity, slot)};
}
inline StatePoint CriticalPoint(const TpfPropertyTable &t, int slot) {
  return {Cell(t, col::kCriticalTemperature, slot), Cell(t, col::kCriticalPressure, slot),
          Cell(t, col::kCriticalDensity, slot)};
}
inline double ReducingTemperature(const TpfPropertyTable &t, int slot) {
  return Cell(t, col::kReducingTemperature, slot);
}
inline double ReducingDensity(const TpfPropertyTable &t, int slot) {
  return Cell(t, col::kReducingDensity, slot);
}
/* m3/kg: the reduced density is rho (kg/m3) times this. */
inline double DensityReduction(const TpfPropertyTable &t, int slot) {
  return Cell(t, col::kDensityReduction, slot);
}

/* ---- Blends. A pure fluid has one component, its reference slot (itself,
 * or the slot whose functional it borrows). */
inline int ComponentCount(const TpfPropertyTable &t, int slot) { return t.nc[slot]; }
inline int Constituent(const TpfPropertyTable &t, int slot, int k) {
  return t.constituants[slot][k];
}
inline double MoleFraction(const TpfPropertyTable &t, int slot, int k) {
  return t.composition[slot][k];
}

/* ---- Reference slots of the corresponding-states transport engines. */
inline int ViscosityReferenceSlot(const TpfPropertyTable &t, int slot) {
  return Pair(t, col::kTransportReference, slot).code;
}
inline int ConductivityReferenceSlot(const TpfPropertyTable &t, int slot) {
  return Pair(t, col::kTransportReference, slot).rank;
}

/* ---- Validity limits: pmax (kPa), Tmin, Tmax (K), maximum molar density
 * (mol/dm3). */
struct ValidityLimits {
  double pmax, Tmin, Tmax, rhomax;
};
namespace detail {
inline ValidityLimits LimitsFrom(const TpfPropertyTable &t, int first_column, int slot) {
  return {Cell(t, first_column, slot), Cell(t, first_column + 1, slot),
          Cell(t, first_column + 2, slot), Cell(t, first_column + 3, slot)};
}
}  // namespace detail
inline ValidityLimits EosLimits(const TpfPropertyTable &t, int slot) {
  return detail::LimitsFrom(t, col::kEosPmax, slot);
}
inline ValidityLimits ViscosityLimits(const TpfPropertyTable &t, int slot) {
  return detail::LimitsFrom(t, col::kViscosityPmax, slot);
}
inline ValidityLimits ConductivityLimits(const TpfPropertyTable &t, int slot) {
  return detail::LimitsFrom(t, col::kConductivityPmax, slot);
}

/* ---- Dilute-gas collision parameters. */
struct CollisionParameters {
  double sigma, epsilon_k, viscosity_factor;
};
inline CollisionParameters Collision(const TpfPropertyTable &t, int slot) {
  return {Cell(t, col::kCollisionDiameter, slot), Cell(t, col::kCollisionEnergy, slot),
          Cell(t, col::kDiluteViscosityFactor, slot)};
}

/* ---- Critical enhancement of conductivity. */
struct CriticalEnhancementConstants {
  double nu, gamma, R0, xi0, inverse_Gamma, qD, T_ref, nu_over_gamma;
};
inline CriticalEnhancementConstants CriticalEnhancement(const TpfPropertyTable &t, int slot) {
  return {Cell(t, col::kCritNu, slot),           Cell(t, col::kCritGamma, slot),
          Cell(t, col::kCritR0, slot),           Cell(t, col::kCritXi0, slot),
          Cell(t, col::kCritInverseGamma, slot), Cell(t, col::kCritQD, slot),
          Cell(t, col::kCritReferenceT, slot),   Cell(t, col::kCritNuOverGamma, slot)};
}
/* Fluids without these constants carry -1 in every one of them. */
inline bool HasCriticalEnhancement(const TpfPropertyTable &t, int slot) {
  return Cell(t, col::kCritNu, slot) > 0;
}

/* ---- Nucleate-boiling constants. The first correlation takes all six; the
 * second takes q0 and alpha0 from the first set and its own a, b, c and
 * fluid factor. */
struct BoilingConstants {
  double q0, alpha0, a, b, c, fluid_factor;
};
struct SecondBoilingConstants {
  double a, b, c, fluid_factor;
};
inline BoilingConstants Boiling(const TpfPropertyTable &t, int slot) {
  const double *v = t.coeff_boil_v[slot];
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}
inline SecondBoilingConstants SecondBoiling(const TpfPropertyTable &t, int slot) {
  const double *h = t.coeff_boil_h[slot];
  return {h[0], h[1], h[2], h[3]};
}

}  // namespace tpf

#endif
#endif
