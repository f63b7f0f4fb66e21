// Saturation states of a pure fluid from its equation of state alone: the
// equal-area refinement of a near state (the same Newton iteration the
// Helmholtz engine applies to every table row at start-up), and a first state
// found without any table.
#ifndef QOR_TOOLS_SATGEN_EQUAL_AREA_H
#define QOR_TOOLS_SATGEN_EQUAL_AREA_H

#include <optional>

#include "equation_of_state.h"

namespace satgen {

struct Refinement {
  PhaseVolumes v;
  int passes;      // Newton passes run (at most kMaxPasses)
  bool converged;  // both volume steps fell below 1e-14 relative
};

inline constexpr int kMaxPasses = 10001;

// Newton on p(v_v) = p(v_l) and (v_v - v_l) p(v_l) = integral of p dv from
// v_l to v_v, liquid step first, from the start volumes.
Refinement RefineEqualArea(const EquationOfState &eos, double T, PhaseVolumes start);

// How far a state is from saturation: the relative difference of the two
// phases' pressures, and of the loop integral from the rectangle under the
// vapour pressure (p_v (v_v - v_l)).
struct EqualAreaError {
  double pressure;
  double area;
};
EqualAreaError EqualAreaErrorOf(const EquationOfState &eos, double T, PhaseVolumes v);

// The root of p(rho) = p (kg/m3) by Newton in rho from a start on the wanted
// branch; empty when the iteration leaves the branch (dp/drho <= 0) or stalls.
std::optional<double> DensityAtPressure(const EquationOfState &eos, double T, double p,
                                        double rho);

// A saturation state at T well below the critical point, from a liquid
// density guess (kg/m3) on the liquid branch: the liquid and vapour roots of
// p(rho) = p are found at a trial pressure, which is corrected until both
// phases have the same Gibbs energy; the result is then refined by
// RefineEqualArea. Empty when a root or the pressure cannot be found.
std::optional<PhaseVolumes> SaturationFromEquation(const EquationOfState &eos, double T,
                                                   double liquidDensityGuess);

// Whether v can be a saturation state of the isotherm T: finite volumes with
// the vapour's larger, both phases on their stable branches (dp/dv < 0) and
// an unstable part of the isotherm (dp/drho < 0) between them. The equal-area
// rule is also met by the collapsed state v_l = v_v, where an iteration that
// overshoots into the unstable part ends; this tells that state apart. How
// well the rule is met is the refinement's concern.
bool IsTwoPhaseState(const EquationOfState &eos, double T, PhaseVolumes v);

// A saturation state at T near the critical point, where a start from a lower
// temperature's state can lie so far outside the narrowing two-phase dome that
// an equal-area iteration overshoots into its unstable part. From densities
// rhoVapour < rhoLiquid (kg/m3) that lie outside the dome at T (the saturated
// densities of a lower temperature), the spinodals are found between them;
// the pressure lies between the spinodals' pressures, each phase's density on
// its stable branch is bracketed, and the pressure is bisected until both
// phases have the same Gibbs energy. Empty when the isotherm has no loop
// between the two densities: T is then at or above the equation's critical
// point.
std::optional<PhaseVolumes> SaturationBetweenSpinodals(const EquationOfState &eos, double T,
                                                       double rhoVapour, double rhoLiquid);

}  // namespace satgen

#endif
