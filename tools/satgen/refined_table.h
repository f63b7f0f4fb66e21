// The rows {p, v_l, v_v} of a Peng-Robinson or MBWR table on its grid: rows
// quoted in the fluid's description kept verbatim, every other row the
// equal-area state of the engine's equation at its temperature, found by the
// engine's own start-up refinement continued from the row before.
#ifndef QOR_TOOLS_SATGEN_REFINED_TABLE_H
#define QOR_TOOLS_SATGEN_REFINED_TABLE_H

#include <span>
#include <vector>

#include "equation_of_state.h"
#include "table_source.h"
#include "tpf/eos/tpf_sat_tables.h"

namespace satgen {

struct QuotedSaturationRow {
  int index;  // row on the grid
  SaturationRow row;
};

struct RefinedTableReport {
  int refinedRows = 0;
  double worstPressure = 0;   // largest relative p_l / p_v - 1 of a refined row
  double worstArea = 0;       // largest relative equal-area error of a refined row
  double worstQuotedGap = 0;  // largest relative gap between a quoted row and the state
                              // refined from it (volumes and vapour-side pressure)
  int restartedRows = 0;      // rows started between the spinodals (near the critical point)
  int unsettledRow = -1;      // the first row without a saturation state; the rows end before it
};

// Each row starts from the row before. Where that start lies so far outside
// the row's two-phase dome (near the critical point) that the refinement
// leaves the saturation state, the row starts again from the state found
// between the isotherm's spinodals. Empty when the grid's first row is not
// quoted and cannot be found from the equation (liquidDensityGuess in kg/m3
// starts its liquid branch); the rows end before a row that has no
// saturation state (report.unsettledRow).
std::vector<SaturationRow> SaturationRows(const RefiningEquation &eos, const tpf::sat::Grid &grid,
                                          std::span<const QuotedSaturationRow> quoted,
                                          double liquidDensityGuess, RefinedTableReport &report);

}  // namespace satgen

#endif
