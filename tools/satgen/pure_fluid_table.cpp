/*
 * Builds a pure fluid's Helmholtz rows by marching along the grid, with each row's volumes
 * starting the equal-area refinement at the next temperature, so every refined row depends on all
 * the rows before it. Quoted rows are copied unchanged and the march continues from the last of
 * them; with none quoted, SaturationFromEquation supplies the first state. Both pressure columns
 * of a refined row hold the vapour-side pressure, and the report gathers pass counts and worst
 * errors over the refined rows.
 */
#include "pure_fluid_table.h"

#include <algorithm>
#include <cmath>

#include "equal_area.h"

namespace satgen {

namespace {

// The largest relative difference between two phase-volume pairs.
double Gap(PhaseVolumes a, PhaseVolumes b) {
  return std::max(std::fabs(a.liquid / b.liquid - 1), std::fabs(a.vapour / b.vapour - 1));
}

}  // namespace

std::vector<HelmholtzRow> PureFluidRows(const EquationOfState &eos, const tpf::sat::Grid &grid,
                                        std::span<const HelmholtzRow> quoted,
                                        double liquidDensityGuess, GenerationReport &report) {
  std::vector<HelmholtzRow> rows;
  rows.reserve(grid.rows);
  PhaseVolumes v{};
  if (!quoted.empty()) {
    rows.assign(quoted.begin(), quoted.end());
    const HelmholtzRow &last = quoted.back();
    // Column 0 of a row is T and columns 3 and 4 are v_l and v_v, so the march resumes from the
    // last quoted volumes.
    v = {last[3], last[4]};
    // The quoted rows should lie on this equation: compare the last with the
    // state found from the equation alone.
    if (const auto own = SaturationFromEquation(eos, last[0], liquidDensityGuess))
      report.firstRowGap = Gap(*own, v);
  } else {
    const auto first = SaturationFromEquation(eos, tpf::sat::GridTemperature(grid, 0),
                                              liquidDensityGuess);
    if (!first) return {};
    v = *first;
  }
  for (int i = static_cast<int>(rows.size()); i < grid.rows; ++i) {
    const double T = tpf::sat::GridTemperature(grid, i);
    const Refinement r = RefineEqualArea(eos, T, v);
    v = r.v;
    const double p = eos.Pressure(1 / v.vapour, T);  // the well-conditioned side
    rows.push_back({T, p, p, v.liquid, v.vapour});
    const EqualAreaError e = EqualAreaErrorOf(eos, T, v);
    ++report.refinedRows;
    // The count is tested before it is incremented, so only the first unconverged row sets
    // firstUnconvergedT.
    if (!r.converged && report.unconvergedRows++ == 0) report.firstUnconvergedT = T;
    report.mostPasses = std::max(report.mostPasses, r.passes);
    report.worstPressure = std::max(report.worstPressure, e.pressure);
    report.worstArea = std::max(report.worstArea, e.area);
  }
  return rows;
}

}  // namespace satgen
