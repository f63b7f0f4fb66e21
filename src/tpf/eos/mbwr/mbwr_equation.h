// The kernel of the 32-term modified Benedict-Webb-Rubin equation, shared by
// the engine's files:
//
//   p (bar) = sum_{n=1..9} a_n D^n + E sum_{j=0..5} a_{10+j} D^{2j+3},
//   E = exp(gamma2 D^2),
//
// in molar density D (mol/dm3), with fifteen functions a_n of temperature built
// from b1..b32 and a1 = R T. Every derivative and energy of the engine is one
// of three sums over these terms, fed with a_n or one of its temperature
// derivatives:
//   - the volume brackets B_k = (D^2 d/dD)^k p / D^(k+1), from which
//     d^k p/dv^k = 1e5 (-M)^k D^(k+1) B_k;
//   - the residual integral, int_0^D (p - D R T)/D^2 dD, whose exponential part
//     is the sum of a_{10+k} J_k, J_k = int_0^D x^(2k+1) exp(gamma2 x^2) dx.
// The exponential factor is an input, so that the variant that reuses a stored
// factor computes exactly what the plain operations compute.
#ifndef QOR_TPF_EOS_MBWR_EQUATION_H
#define QOR_TPF_EOS_MBWR_EQUATION_H

#include <array>

#include "mbwr_module.h"

namespace tpf::mbwr {

// What one evaluation reads from the tables: the rank's coefficients and
// exponential constants, and the slot's constants.
struct Equation {
  const double *b;  // b1..b32
  double R;         // L bar/(mol K): constant_R_eos / 100
  double M;         // kg/kmol: Masse_mol_eos
  double R_spec;    // J/(kg K), the slot's specific gas constant
  double gamma2;
  double eps2;
};

// Ends the run with a message for a rank outside 0 to 23 or not initialised,
// or a slot the property table does not hold.
Equation EquationOf(int rank, int slot);

// Which function of temperature the fifteen a_n carry.
enum class TemperatureForm {
  kValue,         // a_n
  kFirst,         // da_n/dT
  kSecond,        // d2a_n/dT2
  kEnergy,        // a_n - T da_n/dT
  kHeatCapacity,  // -T d2a_n/dT2
};
using TemperatureFunctions = std::array<double, 16>;  // index n = 1..15; [0] unused
TemperatureFunctions Temperature(const Equation &eq, double T, TemperatureForm form);

// A state of the equation: molar density, temperature and the exponential
// factor that goes with them (computed, or stored by the caller).
struct State {
  Equation eq;
  double D;
  double T;
  double E;
};
State StateAt(double rho, double T, int rank, int slot);
State StateWithFactor(double rho, double T, int rank, int slot, double E);

// d^order p / dv^order at constant T of the pressure-like sum of `a`, in Pa
// (m3/kg)^-order; order 0 to 3.
double VolumeDerivative(int order, const TemperatureFunctions &a, const State &s);
// int_0^D of the residual pressure-like sum of `a` over D^2, in L bar/mol.
double ResidualIntegral(const TemperatureFunctions &a, const State &s);

// The operations at a state, in the engine's outside units.
double Pressure(const State &s);
double Dpdv(const State &s);
double Dpdt(const State &s);
double IntPdv(const State &s);
double IntDpdtdv(const State &s);

// An operation of the engine at the (rho, T, rank, slot) its C function
// receives by address.
using Operation = double (*)(const State &);
inline double At(Operation op, const double *rho, const double *T, const int *rank,
                 const int *slot) {
  return op(StateAt(*rho, *T, *rank, *slot));
}

// The isotherm record of the saturation solvers at T, and the exponential
// factor they pass with it, exp(gamma2 D^2) / T^2.
MbwrIsothermCoeffs IsothermAt(const Equation &eq, double T);
double IsothermExpFactor(double gamma2, double D, double T);

}  // namespace tpf::mbwr

#endif
