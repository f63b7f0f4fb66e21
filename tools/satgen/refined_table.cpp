/*
 * Builds Peng-Robinson and MBWR rows by continuing the engine's own Refine from row to row along
 * the grid. Quoted rows are found by grid index, copied unchanged, and reset the start volumes. A
 * refined state that fails IsTwoPhaseState is retried once from SaturationBetweenSpinodals, and a
 * second failure ends the table early and records the row in the report.
 */
#include "refined_table.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "equal_area.h"

namespace satgen {

namespace {

SaturationRow RowOf(const EquationOfState &eos, double T, PhaseVolumes v) {
  return {eos.Pressure(1 / v.vapour, T), v.liquid, v.vapour};  // the well-conditioned side
}

double Gap(const SaturationRow &a, const SaturationRow &b) {
  double gap = 0;
  // Relative to b over p, v_l and v_v in turn; the caller passes the refined state as b.
  for (std::size_t k = 0; k < a.size(); ++k) gap = std::max(gap, std::fabs(a[k] / b[k] - 1));
  return gap;
}

// Linear scan: with duplicate indices, the first entry wins.
const QuotedSaturationRow *QuotedAt(std::span<const QuotedSaturationRow> quoted, int i) {
  for (const QuotedSaturationRow &q : quoted)
    if (q.index == i) return &q;
  return nullptr;
}

}  // namespace

std::vector<SaturationRow> SaturationRows(const RefiningEquation &eos, const tpf::sat::Grid &grid,
                                          std::span<const QuotedSaturationRow> quoted,
                                          double liquidDensityGuess, RefinedTableReport &report) {
  std::vector<SaturationRow> rows;
  rows.reserve(grid.rows);
  PhaseVolumes v{};
  // A quoted row 0 sets v inside the loop before any refinement, so no start from the equation is
  // needed then.
  if (QuotedAt(quoted, 0) == nullptr) {
    const std::optional<PhaseVolumes> first =
        SaturationFromEquation(eos, tpf::sat::GridTemperature(grid, 0), liquidDensityGuess);
    if (!first) return {};
    v = *first;
  }
  for (int i = 0; i < grid.rows; ++i) {
    const double T = tpf::sat::GridTemperature(grid, i);
    if (const QuotedSaturationRow *q = QuotedAt(quoted, i)) {
      rows.push_back(q->row);
      v = {q->row[1], q->row[2]};
      // How far the quoted row lies off the equation.
      report.worstQuotedGap =
          std::max(report.worstQuotedGap, Gap(q->row, RowOf(eos, T, eos.Refine(T, v))));
      continue;
    }
    const PhaseVolumes before = v;
    v = eos.Refine(T, v);
    if (!IsTwoPhaseState(eos, T, v)) {
      const std::optional<PhaseVolumes> restart =
          SaturationBetweenSpinodals(eos, T, 1 / before.vapour, 1 / before.liquid);
      if (restart) v = eos.Refine(T, *restart);
      if (!restart || !IsTwoPhaseState(eos, T, v)) {
        report.unsettledRow = i;
        return rows;
      }
      ++report.restartedRows;
    }
    rows.push_back(RowOf(eos, T, v));
    const EqualAreaError e = EqualAreaErrorOf(eos, T, v);
    ++report.refinedRows;
    report.worstPressure = std::max(report.worstPressure, e.pressure);
    report.worstArea = std::max(report.worstArea, e.area);
  }
  return rows;
}

}  // namespace satgen
