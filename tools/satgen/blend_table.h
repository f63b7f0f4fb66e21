// The rows of a blend's Helmholtz table: bubble and dew pressures from the
// blend's own pressure equations, the liquid volume the pseudo-pure
// equation's liquid root at the bubble pressure, the vapour volume its vapour
// root at the dew pressure. A blend is no pure fluid: its two phases do not
// meet the equal-area rule at one pressure, so no refinement applies.
#ifndef QOR_TOOLS_SATGEN_BLEND_TABLE_H
#define QOR_TOOLS_SATGEN_BLEND_TABLE_H

#include <optional>
#include <span>
#include <vector>

#include "equation_of_state.h"
#include "table_source.h"
#include "tpf/eos/tpf_sat_tables.h"

namespace satgen {

// p = p_j exp((T_j / T) sum N_i theta^k_i), theta = 1 - T / T_j, in Pa.
struct PressureCurve {
  double Tj, pj;
  double N[4], k[4];
  double At(double T) const;
};

struct BlendCurves {
  int rank;  // Helmholtz rank of the blend's pseudo-pure equation
  PressureCurve bubble, dew;
};

// The published curves of the blend of this Helmholtz rank, if it is one.
std::optional<BlendCurves> BlendCurvesOf(int rank);

struct BlendReport {
  double worstLiquid = 0;  // largest relative p(v_l) / p_bubble - 1
  double worstVapour = 0;  // largest relative p(v_v) / p_dew - 1
};

// Empty when a root cannot be found. Quoted rows are kept verbatim, their
// volumes taken from the equation when they carry none (zero).
std::vector<HelmholtzRow> BlendRows(const EquationOfState &eos, const tpf::sat::Grid &grid,
                                    const BlendCurves &curves, std::span<const HelmholtzRow> quoted,
                                    double liquidDensityGuess, BlendReport &report);

}  // namespace satgen

#endif
