#include "peng_robinson_table.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "equal_area.h"
#include "tpf/tpf_eos.h"

namespace satgen {

namespace {

// The engine's refinement from the volumes v at T.
PhaseVolumes Refine(const PengRobinsonSlot &eos, double T, PhaseVolumes v) {
  double rhoV = 1 / v.vapour;
  double rhoL = 1 / v.liquid;
  double pLiquid = 0;
  const int slot = eos.slot();
  peng_robinson_refine_sat_init_(T, &rhoV, &rhoL, &pLiquid, &slot);
  return {1 / rhoL, 1 / rhoV};
}

PengRobinsonRow RowOf(const PengRobinsonSlot &eos, double T, PhaseVolumes v) {
  return {eos.Pressure(1 / v.vapour, T), v.liquid, v.vapour};  // the well-conditioned side
}

double Gap(const PengRobinsonRow &a, const PengRobinsonRow &b) {
  double gap = 0;
  for (std::size_t k = 0; k < a.size(); ++k) gap = std::max(gap, std::fabs(a[k] / b[k] - 1));
  return gap;
}

const QuotedPengRobinsonRow *QuotedAt(std::span<const QuotedPengRobinsonRow> quoted, int i) {
  for (const QuotedPengRobinsonRow &q : quoted)
    if (q.index == i) return &q;
  return nullptr;
}

}  // namespace

std::vector<PengRobinsonRow> PengRobinsonRows(const PengRobinsonSlot &eos,
                                              const tpf::sat::Grid &grid,
                                              std::span<const QuotedPengRobinsonRow> quoted,
                                              double liquidDensityGuess,
                                              PengRobinsonReport &report) {
  std::vector<PengRobinsonRow> rows;
  rows.reserve(grid.rows);
  PhaseVolumes v{};
  if (QuotedAt(quoted, 0) == nullptr) {
    const std::optional<PhaseVolumes> first =
        SaturationFromEquation(eos, tpf::sat::GridTemperature(grid, 0), liquidDensityGuess);
    if (!first) return {};
    v = *first;
  }
  for (int i = 0; i < grid.rows; ++i) {
    const double T = tpf::sat::GridTemperature(grid, i);
    if (const QuotedPengRobinsonRow *q = QuotedAt(quoted, i)) {
      rows.push_back(q->row);
      v = {q->row[1], q->row[2]};
      // How far the quoted row lies off the equation.
      report.worstQuotedGap =
          std::max(report.worstQuotedGap, Gap(q->row, RowOf(eos, T, Refine(eos, T, v))));
      continue;
    }
    v = Refine(eos, T, v);
    rows.push_back(RowOf(eos, T, v));
    const EqualAreaError e = EqualAreaErrorOf(eos, T, v);
    ++report.refinedRows;
    report.worstPressure = std::max(report.worstPressure, e.pressure);
    report.worstArea = std::max(report.worstArea, e.area);
  }
  return rows;
}

}  // namespace satgen
