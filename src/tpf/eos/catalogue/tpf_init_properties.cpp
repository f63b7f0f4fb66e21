// Filling the property table: every slot from the compiled catalogue
// (init_prop_), or one slot from a user's fluid data (init_props_user_).
//
// The derived columns are formed with the exact operation order below so the
// table holds the same doubles whatever reads it; the empty user slots get
// infinities or NaN there (divisions by zero), which nothing reads while
// the slot has no engine codes.
#include <cstdio>

#include "runtime/qorutils.h"
#include "tpf/eos/catalogue/tpf_catalogue_data.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace {

namespace cat = tpf::catalogue;
namespace col = tpf::col;

static_assert(cat::kTpfSlots == TPF_PROPERTY_SLOTS);

TpfPropertyTable *TableToFill() {
  TpfPropertyTable *table = tpf::PropertyTable();
  if (table == nullptr)
    qorfprintf(stderr, "\nThe two-phase property table does not exist yet: "
                       "the fluid library has not been started.\n");
  return table;
}

// Peng-Robinson a, b and kappa from the specific gas constant (column 8),
// the critical point (K, kPa) and omega (column 10), already stored.
void StorePengRobinson(TpfPropertyTable &t, int s, double Tc, double pc_kPa) {
  const double rs = tpf::Cell(t, col::kSpecificGasConstant, s);
  const double omega = tpf::Cell(t, col::kPrOmega, s);
  tpf::Cell(t, col::kPrA, s) = (rs * 0.45724 * rs * Tc * Tc) / (pc_kPa * 1000);
  tpf::Cell(t, col::kPrB, s) = (rs * 0.0778 * Tc) / (pc_kPa * 1000);
  tpf::Cell(t, col::kPrKappa, s) = omega * 1.54226 + 0.37464 + omega * omega * (-0.26992);
}

// Critical enhancement (nu, gamma, R0, xi0, Gamma, qD, Tref) with Gamma
// stored inverted and the exponent nu/gamma formed once.
void StoreCriticalEnhancement(TpfPropertyTable &t, int s, const double lamcrit[7]) {
  for (int k = 0; k < 4; ++k) tpf::Cell(t, col::kCritNu + k, s) = lamcrit[k];
  tpf::Cell(t, col::kCritInverseGamma, s) = 1 / lamcrit[4];
  tpf::Cell(t, col::kCritQD, s) = lamcrit[5];
  tpf::Cell(t, col::kCritReferenceT, s) = lamcrit[6];
  tpf::Cell(t, col::kCritNuOverGamma, s) =
      tpf::Cell(t, col::kCritNu, s) / tpf::Cell(t, col::kCritGamma, s);
}

void StoreBoiling(TpfPropertyTable &t, int s, const double first[6], const double second[4]) {
  for (int k = 0; k < 6; ++k) t.coeff_boil_v[s][k] = first[k];
  for (int k = 0; k < 4; ++k) t.coeff_boil_h[s][k] = second[k];
}

// Limits are kept as {Tmin, Tmax, pmax, rhomax} in the catalogue and stored
// as pmax, Tmin, Tmax, rhomax.
void StoreLimits(TpfPropertyTable &t, int s, int first_column, const double limits[4]) {
  tpf::Cell(t, first_column, s) = limits[2];
  tpf::Cell(t, first_column + 1, s) = limits[0];
  tpf::Cell(t, first_column + 2, s) = limits[1];
  tpf::Cell(t, first_column + 3, s) = limits[3];
}

void FillFromCatalogue(TpfPropertyTable &t, int s) {
  for (int m = 0; m < 5; ++m)
    tpf::Pair(t, col::kEosModel + m, s) = {cat::fluid_info[s][2 * m],
                                           cat::fluid_info[s][2 * m + 1]};

  tpf::Cell(t, col::kMolarMassEos, s) = cat::Masse_mol_eos[s];
  tpf::Cell(t, col::kMolarMass, s) = cat::Masse_mol[s];
  tpf::Cell(t, col::kGasConstantEos, s) = cat::constant_R_eos[s];
  tpf::Cell(t, col::kSpecificGasConstant, s) =
      (tpf::Cell(t, col::kGasConstantEos, s) / tpf::Cell(t, col::kMolarMassEos, s)) * 1000;
  tpf::Cell(t, col::kGasConstantIdealGas, s) = cat::constant_R_gp[s];
  tpf::Cell(t, col::kPrOmega, s) = cat::PR[s][0];
  tpf::Cell(t, col::kPrC, s) = cat::PR[s][1] / tpf::Cell(t, col::kMolarMassEos, s);
  tpf::Cell(t, col::kAcentricFactor, s) = cat::Acentric_Factor[s];
  StorePengRobinson(t, s, cat::crit[s][0], cat::crit[s][1]);

  for (int k = 0; k < 3; ++k) {
    tpf::Cell(t, col::kTripleTemperature + k, s) = cat::trip[s][k];
    tpf::Cell(t, col::kCriticalTemperature + k, s) = cat::crit[s][k];
  }
  tpf::Cell(t, col::kReducingTemperature, s) = cat::red[s][0];
  tpf::Cell(t, col::kReducingDensity, s) = cat::red[s][1];
  tpf::Cell(t, col::kDensityReduction, s) =
      1 / (tpf::Cell(t, col::kReducingDensity, s) * tpf::Cell(t, col::kMolarMassEos, s));

  t.nc[s] = cat::nc[s];
  for (int k = 0; k < 3; ++k) {
    t.constituants[s][k] = cat::constituants[s][k];
    t.composition[s][k] = cat::composition[s][k];
  }
  tpf::Pair(t, col::kTransportReference, s) = {cat::transport[s][0], cat::transport[s][1]};

  StoreLimits(t, s, col::kEosPmax, cat::validity_eos[s]);
  StoreLimits(t, s, col::kViscosityPmax, cat::validity_visc[s]);
  StoreLimits(t, s, col::kConductivityPmax, cat::validity_thc[s]);

  for (int k = 0; k < 3; ++k) tpf::Cell(t, col::kCollisionDiameter + k, s) = cat::coeff_omega[s][k];
  StoreCriticalEnhancement(t, s, cat::coeff_lamcrit[s]);
  StoreBoiling(t, s, cat::coeff_boil_v[s], cat::coeff_boil_h[s]);
}

}  // namespace

extern "C" int init_prop_(void) {
  TpfPropertyTable *table = TableToFill();
  if (table == nullptr) return 0;
  for (int s = 0; s < TPF_PROPERTY_SLOTS; ++s) FillFromCatalogue(*table, s);
  return 1;
}

// SI-by-mass inputs: M in g/mol, R in bar dm3/(mol K), pressures in Pa,
// temperatures in K, densities in kg/m3. The table keeps kPa and mol/dm3.
extern "C" void init_props_user_(
    const int *slot, const int *eos_code, const double *M, const double *R, const double *p_tr,
    const double *T_tr, const double *rho_tr, const double *p_c, const double *T_c,
    const double *rho_c, const double *p_max, const double *T_max, const double *rho_max,
    const double *mu_pmax, const double *mu_Tmin, const double *mu_Tmax, const double *mu_rhomax,
    const double *lam_pmax, const double *lam_Tmin, const double *lam_Tmax,
    const double *lam_rhomax, const double *omega1, const double *omega2, const double *omega3,
    const double *lamcrit1, const double *lamcrit2, const double *lamcrit3,
    const double *lamcrit4, const double *lamcrit5, const double *lamcrit6,
    const double *lamcrit7, const double *boil_v1, const double *boil_v2, const double *boil_v3,
    const double *boil_v4, const double *boil_v5, const double *boil_v6, const double *boil_h1,
    const double *boil_h2, const double *boil_h3, const double *boil_h4) {
  const int s = *slot;
  if (s < 0 || s >= TPF_PROPERTY_SLOTS) {
    qorfprintf(stderr, "\nUser fluid slot %d is outside the property table (0 to 44).\n", s);
    return;
  }
  TpfPropertyTable *table = TableToFill();
  if (table == nullptr) return;
  TpfPropertyTable &t = *table;
  const double m = *M;

  // The registry assigns the rank; the other model pairs stay as they are.
  tpf::Pair(t, col::kEosModel, s) = {*eos_code, -1};

  tpf::Cell(t, col::kMolarMassEos, s) = m;
  tpf::Cell(t, col::kMolarMass, s) = m;
  tpf::Cell(t, col::kGasConstantEos, s) = *R * 100;  // bar dm3 = 100 J
  tpf::Cell(t, col::kGasConstantIdealGas, s) = *R * 100;
  tpf::Cell(t, col::kSpecificGasConstant, s) = tpf::Cell(t, col::kGasConstantEos, s) / m * 1000;

  tpf::Cell(t, col::kPrOmega, s) = cat::PR[s][0];
  tpf::Cell(t, col::kPrC, s) = cat::PR[s][1] / tpf::Cell(t, col::kMolarMassEos, s);
  tpf::Cell(t, col::kAcentricFactor, s) = cat::Acentric_Factor[s];
  StorePengRobinson(t, s, *T_c, *p_c / 1000);

  tpf::Cell(t, col::kTripleTemperature, s) = *T_tr;
  tpf::Cell(t, col::kTriplePressure, s) = *p_tr / 1000;
  tpf::Cell(t, col::kTripleDensity, s) = *rho_tr / m;
  tpf::Cell(t, col::kCriticalTemperature, s) = *T_c;
  tpf::Cell(t, col::kCriticalPressure, s) = *p_c / 1000;
  tpf::Cell(t, col::kCriticalDensity, s) = *rho_c / m;

  // No reducing point: a user fluid's functional is not reduced by the table.
  tpf::Cell(t, col::kReducingTemperature, s) = -1.0;
  tpf::Cell(t, col::kReducingDensity, s) = -1.0;
  tpf::Cell(t, col::kDensityReduction, s) = 1 / (-1 * m);

  t.nc[s] = 1;
  t.constituants[s][0] = s;
  t.constituants[s][1] = -1;
  t.constituants[s][2] = -1;
  t.composition[s][0] = 1;
  t.composition[s][1] = 0;
  t.composition[s][2] = 0;
  tpf::Pair(t, col::kTransportReference, s) = {s, s};

  // The equation's lower temperature limit is the triple point.
  const double eos_limits[4] = {*T_tr, *T_max, *p_max / 1000, *rho_max / m};
  const double mu_limits[4] = {*mu_Tmin, *mu_Tmax, *mu_pmax / 1000, *mu_rhomax / m};
  const double lam_limits[4] = {*lam_Tmin, *lam_Tmax, *lam_pmax / 1000, *lam_rhomax / m};
  StoreLimits(t, s, col::kEosPmax, eos_limits);
  StoreLimits(t, s, col::kViscosityPmax, mu_limits);
  StoreLimits(t, s, col::kConductivityPmax, lam_limits);

  tpf::Cell(t, col::kCollisionDiameter, s) = *omega1;
  tpf::Cell(t, col::kCollisionEnergy, s) = *omega2;
  tpf::Cell(t, col::kDiluteViscosityFactor, s) = *omega3;
  const double lamcrit[7] = {*lamcrit1, *lamcrit2, *lamcrit3, *lamcrit4,
                             *lamcrit5, *lamcrit6, *lamcrit7};
  StoreCriticalEnhancement(t, s, lamcrit);
  const double first[6] = {*boil_v1, *boil_v2, *boil_v3, *boil_v4, *boil_v5, *boil_v6};
  const double second[4] = {*boil_h1, *boil_h2, *boil_h3, *boil_h4};
  StoreBoiling(t, s, first, second);
}
