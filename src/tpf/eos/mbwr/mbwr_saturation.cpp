/*
 * Reads a slot's critical point and freezes a rank's MBWR equation at one temperature. The
 * constructor builds the isotherm coefficients once; each later call turns mass density into molar
 * density and evaluates the frozen polynomial with that density's exponential factor.
 */
#include "mbwr_saturation.h"

#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace tpf::mbwr {

Critical CriticalOf(int slot) {
  const TpfPropertyTable &t = *tpf::PropertyTable();
  const StatePoint c = CriticalPoint(t, slot);
  // The table's pressure times 1000 and molar mass times its density give the header's Pa and
  // kg/m3.
  return {c.T, c.p * 1000.0, MolarMassEos(t, slot) * c.rho};
}

Isotherm::Isotherm(int rank, int slot, double T) {
  const Equation eq = EquationOf(rank, slot);
  // Built only here, so every later evaluation stays at this T.
  c_ = IsothermAt(eq, T);
  M_ = eq.M;
  gamma2_ = eq.gamma2;
  eps2_ = eq.eps2;
  T_ = T;
}

double Isotherm::Pressure(double rho, double) const {
  // Each evaluation divides by M_ to get the molar density the coefficients expect.
  const double D = rho / M_;
  return mbwrx_sat_pressure_(D, ET(D), &c_);
}

double Isotherm::Dpdv(double rho, double) const {
  const double D = rho / M_;
  return mbwrx_sat_dpdv_(D, gamma2_, M_, ET(D), &c_);
}

double Isotherm::D2pdv2(double rho, double) const {
  const double D = rho / M_;
  return mbwrx_sat_d2pdv2_(D, gamma2_, M_, eps2_, ET(D), &c_);
}

double Isotherm::IntPdv(double rho) const {
  const double D = rho / M_;
  return mbwrx_sat_intpdv_(D, M_, 1.0 / (T_ * T_), eps2_, ET(D), &c_);
}

}  // namespace tpf::mbwr
