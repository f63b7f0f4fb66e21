// Shared inside the moist-air library: its fixed constants, the values the
// set-up derives once per run, and the parts of a state (dry air, vapour,
// liquid water) referred to the library's enthalpy zeros.
#ifndef QOR_TH_MOIST_INTERNAL_H
#define QOR_TH_MOIST_INTERNAL_H

namespace qor::moist {

constexpr int da_index = 201;  // dry air in the gas table
constexpr int wv_index = 202;  // water vapour in the gas table
constexpr int lw_index = 203;  // liquid water in the liquid library

constexpr double LvRef = 2500900.0;  // J/kg, latent heat at the reference point
constexpr double pRefA = 611.0;      // Pa, reference pressure of the enthalpy zero
constexpr double tRefK = 273.16;     // K, reference temperature of the gases
constexpr double tRefC = 0.01;       // degC, the same for the liquid library
constexpr double tmin = 253.15;      // K, ends of the inverse saturation table
constexpr double tmax = 647.13;
constexpr double EPS_PRESS = 1e-9;   // Pa, smallest admitted p - psat
constexpr double INV_EPS_PRESS = 1e9;
constexpr double ln10 = 2.302585092994046;
// The smooth maximum keeps this stored value of ln 2, not the full-precision
// one: its results depend on it.
constexpr double ln2 = 0.69314718056;
// The liquid library takes degC: T - 273.15 with this literal.
constexpr double kCelsiusZero = 273.15;

// Values the set-up derives from the gas table and the liquid library.
struct Derived {
  double r_da, r_wv;        // J/(kg K)
  double mmol_da, mmol_wv;  // kg/mol
  double h0_da, h0_wv;      // J/kg, enthalpies of the gases at (pRefA, tRefK)
  double h0_lw;             // J/kg, enthalpy of the liquid at (pRefA, tRefC)
  double cst_a;             // molar-mass ratio vapour / dry air
  double cst_b, cst_c, cst_d;  // Wilke mixing constants
};

// Runs the set-up when the run has not done it yet, then gives the values.
const Derived &Guarded();

// Saturation pressure of water (Pa) and its temperature derivative at T (K).
double Psat(double T);
double DPsat(double T);
// Saturation humidity at (p, T), whatever the floor status.
double Xsat(double p, double T);
// Start of a Newton search for the temperature at which the saturation
// pressure is p: the inverse saturation spline at p.
double SaturationStart(double p);

// Saturation humidity with its temperature and pressure derivatives.
struct Saturation {
  double xs;
  double dxsdT;
  double dxsdp;
};
Saturation SaturationAt(double p, double T);

// Parts of a state at (p, T), referred to the library's zeros: dry air,
// vapour (without the latent heat), liquid water; specific heats; and the
// viscosities and conductivities of the gases; the
// liquid's specific volume, expansion coefficient and bulk modulus.
struct Parts {
  double p, T;
  double Ha() const;
  double Hv() const;
  double Hl() const;
  double CpA() const;
  double CpV() const;
  double CpL() const;
  double MuA() const;
  double MuV() const;
  double LamA() const;
  double LamV() const;
  double Vl() const;
  double AlphaL() const;
  double BulkL() const;
};

}  // namespace qor::moist
#endif
