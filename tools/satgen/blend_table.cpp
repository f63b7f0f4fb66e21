/*
 * Builds a blend's saturation table one grid row at a time. Bubble and dew pressures come from the
 * quoted rows while they last and from the blend's pressure curves after that, with the curves
 * looked up by Helmholtz rank. The equation of state's density roots at those pressures give the
 * liquid and vapour volumes. Each row's roots seed the next row's search, and the report keeps the
 * largest pressure mismatch of the roots.
 */
#include "blend_table.h"

#include <algorithm>
#include <cmath>

#include "equal_area.h"

namespace satgen {

namespace {

// Lemmon, "Pseudo-Pure Fluid Equations of State for the Refrigerant Blends
// R-410A, R-404A, R-507A, and R-407C", Int. J. Thermophys. 24 (2003) 991-1006,
// as src/tpf/data/fluids/blend_ancillaries.csv holds them.
constexpr BlendCurves kBlends[] = {
    {7,  // R410A
     {344.494, 4901200.0, {-7.2818, 2.5093, -3.2695, -2.8022}, {1.0, 1.8, 2.4, 4.9}},
     {344.494, 4901200.0, {-7.4411, 1.9883, -2.4925, -3.2633}, {1.0, 1.6, 2.4, 5.0}}},
    {16,  // R404A
     {345.27, 3734800.0, {0.061067, -6.5646, -3.6162, 3.9771}, {0.54, 0.965, 3.7, 9.0}},
     {345.27, 3734800.0, {-0.00026863, -6.5757, -4.1802, -7.9102}, {0.1, 0.972, 3.8, 9.0}}},
    {17,  // R507A
     {343.765, 3704900.0, {-7.4853, 2.0115, -2.0141, -3.7763}, {1.0, 1.5, 2.2, 4.6}},
     {343.765, 3704900.0, {-7.5459, 2.338, -2.237, -4.1535}, {1.0, 1.5, 2.1, 4.7}}},
    {19,  // R407C
     {359.345, 4631700.0, {0.48722, -6.6959, -1.4165, -2.5109}, {0.54, 0.925, 2.7, 4.7}},
     {359.345, 4631700.0, {-0.086077, -6.6364, -2.4648, -3.4776}, {0.4, 0.965, 3.1, 5.0}}},
};

}  // namespace

// When T equals Tj, theta is 0 and every term vanishes, so the curve returns pj exactly.
double PressureCurve::At(double T) const {
  const double theta = 1 - T / Tj;
  double sum = 0;
  for (int i = 0; i < 4; ++i) sum += N[i] * std::pow(theta, k[i]);
  return pj * std::exp(Tj / T * sum);
}

// Linear search over the four listed blends; any other rank gives nullopt.
std::optional<BlendCurves> BlendCurvesOf(int rank) {
  for (const BlendCurves &b : kBlends)
    if (b.rank == rank) return b;
  return std::nullopt;
}

std::vector<HelmholtzRow> BlendRows(const EquationOfState &eos, const tpf::sat::Grid &grid,
                                    const BlendCurves &curves, std::span<const HelmholtzRow> quoted,
                                    double liquidDensityGuess, BlendReport &report) {
  const double tiny = 1e-9;
  std::vector<HelmholtzRow> rows;
  rows.reserve(grid.rows);
  double rhoLiquid = liquidDensityGuess;
  double rhoVapour = 0;  // 0: start from the ideal gas at the dew pressure
  for (int i = 0; i < grid.rows; ++i) {
    const double T = tpf::sat::GridTemperature(grid, i);
    // Quoted rows supply only the pressures (columns 1 and 2); their volumes are still solved from
    // the equation.
    const bool isQuoted = i < static_cast<int>(quoted.size());
    const double pb = isQuoted ? quoted[i][1] : curves.bubble.At(T);
    const double pd = isQuoted ? quoted[i][2] : curves.dew.At(T);
    // At a density of 1e-9 the gas is ideal, so p/rho gives RT for the first vapour guess pd/RT.
    const double RT = eos.Pressure(tiny, T) / tiny;
    const auto liquid = DensityAtPressure(eos, T, pb, rhoLiquid);
    const auto vapour = DensityAtPressure(eos, T, pd, rhoVapour > 0 ? rhoVapour : pd / RT);
    // A missing root, or a vapour root not below the liquid one, empties the whole table rather
    // than cutting it short.
    if (!liquid || !vapour || !(*vapour < *liquid)) return {};
    rhoLiquid = *liquid;
    rhoVapour = *vapour;
    rows.push_back({T, pb, pd, 1 / rhoLiquid, 1 / rhoVapour});
    // The maxima start from the report's current values, so a report reused across calls keeps the
    // worst over all of them.
    report.worstLiquid =
        std::max(report.worstLiquid, std::fabs(eos.Pressure(rhoLiquid, T) / pb - 1));
    report.worstVapour =
        std::max(report.worstVapour, std::fabs(eos.Pressure(rhoVapour, T) / pd - 1));
  }
  return rows;
}

}  // namespace satgen
