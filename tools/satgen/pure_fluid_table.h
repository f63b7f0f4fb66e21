// The rows of a pure fluid's Helmholtz table on its grid: each row refined by
// the equal-area rule from the previous one, the first from rows quoted in the
// fluid's description (kept verbatim) or else from the equation alone.
#ifndef QOR_TOOLS_SATGEN_PURE_FLUID_TABLE_H
#define QOR_TOOLS_SATGEN_PURE_FLUID_TABLE_H

#include <span>
#include <vector>

#include "equation_of_state.h"
#include "table_source.h"
#include "tpf/eos/tpf_sat_tables.h"

namespace satgen {

struct GenerationReport {
  int refinedRows = 0;
  int unconvergedRows = 0;  // rows that used every pass
  double firstUnconvergedT = 0;  // K, the lowest such row's temperature
  int mostPasses = 0;
  double worstPressure = 0;  // largest relative p_l / p_v - 1 of a refined row
  double worstArea = 0;      // largest relative equal-area error of a refined row
  double firstRowGap = -1;   // largest relative gap between the last quoted row and the
                             // same state found from the equation alone (-1: not checked)
};

// Empty when the first state cannot be found from the equation.
std::vector<HelmholtzRow> PureFluidRows(const EquationOfState &eos, const tpf::sat::Grid &grid,
                                        std::span<const HelmholtzRow> quoted,
                                        double liquidDensityGuess, GenerationReport &report);

}  // namespace satgen

#endif
