// What the MBWR engine's run-time saturation and inversions share: the slot's
// critical point in the engine's units, the rank's saturation curves, and the
// rank's equation frozen at one temperature for the solvers that iterate on
// the volume there.
#ifndef QOR_TPF_EOS_MBWR_SATURATION_H
#define QOR_TPF_EOS_MBWR_SATURATION_H

#include <cstdint>

#include "mbwr_equation.h"
#include "mbwr_module.h"
#include "tpf/eos/saturation_iterations.h"
#include "tables/spline_services.h"

namespace tpf::mbwr {

// The slot's critical point from the property table: K, Pa, kg/m3.
struct Critical {
  double T, p, rho;
};
Critical CriticalOf(int slot);

// The saturation curve `handles` (one of the record's arrays) of a rank at x,
// and its slope.
inline double CurveAt(const int32_t *handles, int rank, double x) {
  const int id = handles[rank];
  return getspl_(&id, &x);
}
inline double CurveSlopeAt(const int32_t *handles, int rank, double x) {
  const int id = handles[rank];
  return getspd_(&id, &x);
}

// The rank's equation at one temperature through its isotherm record: the
// temperature functions are built once, every evaluation is a polynomial in
// the molar density. Densities in kg/m3; the temperature argument of the
// pressure functions is the isotherm's own and is ignored (the form the
// shared density Newton calls).
class Isotherm {
 public:
  Isotherm(int rank, int slot, double T);
  double Pressure(double rho, double /*T*/ = 0.0) const;
  double Dpdv(double rho, double /*T*/ = 0.0) const;
  double D2pdv2(double rho, double /*T*/ = 0.0) const;
  double IntPdv(double rho) const;  // antiderivative of p in v, J/kg
  // The phase at the specific volume v.
  eos::PhasePressure PhaseAt(double v) const {
    return {Pressure(1.0 / v), Dpdv(1.0 / v), D2pdv2(1.0 / v)};
  }
  double M() const { return M_; }

 private:
  double ET(double D) const { return IsothermExpFactor(gamma2_, D, T_); }
  MbwrIsothermCoeffs c_;
  double M_, gamma2_, eps2_, T_;
};

}  // namespace tpf::mbwr

#endif
