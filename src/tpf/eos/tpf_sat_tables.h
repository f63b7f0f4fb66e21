/* The compiled saturation tables of the Helmholtz, MBWR and Peng-Robinson
 * engines, one home per built-in rank. A home records the temperature grid
 * its table must cover and points at the rows once they have been generated
 * (tools/satgen); until then its rows are null and the hand-out of the rank
 * says so instead of handing out invented states.
 *
 * Units: temperature K, pressure Pa, specific volume m3/kg. */
#ifndef QOR_TPF_EOS_TPF_SAT_TABLES_H
#define QOR_TPF_EOS_TPF_SAT_TABLES_H

#include <array>

#include "tpf/tpf_eos.h"

namespace tpf::sat {

/* A temperature grid: `step` from `first` up to `fineFrom`, then `fineStep`
 * up to `last` (a uniform grid has fineFrom == last). */
struct Grid {
  int rows;
  double first;
  double step;
  double fineFrom;
  double fineStep;
  double last;
};

constexpr Grid Uniform(int rows, double first, double step, double last) {
  return {rows, first, step, last, step, last};
}

/* Rows on the coarse part of the grid, the row at fineFrom included. */
constexpr int CoarseRows(const Grid &g) {
  return 1 + static_cast<int>((g.fineFrom - g.first) / g.step + 0.5);
}

/* Temperature of row i (0 <= i < rows). */
constexpr double GridTemperature(const Grid &g, int i) {
  const int coarse = CoarseRows(g);
  return i < coarse ? g.first + g.step * i : g.fineFrom + g.fineStep * (i - coarse + 1);
}

/* The grid's steps fill its temperature range with exactly its row count. */
constexpr bool GridAddsUp(const Grid &g) {
  const int fine = static_cast<int>((g.last - g.fineFrom) / g.fineStep + 0.5);
  const double end = GridTemperature(g, g.rows - 1);
  const double gap = end > g.last ? end - g.last : g.last - end;
  return CoarseRows(g) + fine == g.rows && gap < 1e-9 * g.last;
}

/* The temperatures of a grid's N rows, made at compile time where the grid
 * is defined, so that a grid exists once and no generated table repeats it. */
template <int N>
constexpr std::array<double, N> GridTemperatures(const Grid &g) {
  std::array<double, N> t{};
  for (int i = 0; i < N; ++i) t[i] = GridTemperature(g, i);
  return t;
}

/* Every home's grid adds up (checked at compile time where homes are defined). */
template <class Home, int N>
constexpr bool EveryGridAddsUp(const Home (&homes)[N]) {
  for (const Home &home : homes)
    if (!GridAddsUp(home.grid)) return false;
  return true;
}

/* Rows {T, bubble p, dew p, v_l, v_v}; the temperatures are in the rows. */
struct HelmholtzHome {
  const char *table;
  Grid grid;
  const HelmholtzSatData *rows; /* null until generated */
};

/* A temperature array `temperatures` (made from the grid) and rows
 * {p, v_l, v_v}. */
struct MbwrHome {
  const char *gridName;
  const char *table;
  Grid grid;
  const double *temperatures; /* null until generated */
  const double *rows;         /* three doubles a row; null until generated */
};

/* Rows {p, v_l, v_v} on a uniform grid handed out as its first temperature
 * and step. */
struct PengRobinsonHome {
  const char *table;
  Grid grid;
  const double *rows; /* three doubles a row; null until generated */
};

inline constexpr int kHelmholtzTableRanks = 20;
inline constexpr int kMbwrTableRanks = 14;
inline constexpr int kPengRobinsonTableRanks = 2;

extern const HelmholtzHome kHelmholtzHomes[kHelmholtzTableRanks];
extern const MbwrHome kMbwrHomes[kMbwrTableRanks];
extern const PengRobinsonHome kPengRobinsonHomes[kPengRobinsonTableRanks];

/* Test hook: the hand-out of Helmholtz rank `rank` gives no rows while
 * hidden, as for a rank whose table has not been generated. */
void HideHelmholtzTableForTesting(int rank, bool hidden);

/* Generated tables; the MBWR temperature arrays are made from their homes'
 * grids (tpf_mbwr_data.cpp). */
inline constexpr int kWaterRows = 748;
extern const HelmholtzSatData data_H2O[kWaterRows];
extern const HelmholtzSatData data_R134a_h01[407];
extern const HelmholtzSatData data_1234yf[511];
extern const HelmholtzSatData data_R134a_sh01[407];
extern const HelmholtzSatData data_R236ea[340];
extern const HelmholtzSatData data_R125[333];
extern const HelmholtzSatData data_R245fa[512];
extern const HelmholtzSatData data_R410a[289];
extern const HelmholtzSatData data_R22[507];
extern const HelmholtzSatData data_PROPANE[569];
extern const HelmholtzSatData data_ETHANOL[528];
extern const HelmholtzSatData data_R32[430];
extern const HelmholtzSatData data_N2[125];
extern const HelmholtzSatData data_NH3[420];
extern const HelmholtzSatData data_ETHYLENE[357];
extern const HelmholtzSatData data_R143A[369];
extern const HelmholtzSatData data_R404A[291];
extern const HelmholtzSatData data_R507A[288];
extern const HelmholtzSatData data_CO2[350];
extern const HelmholtzSatData data_R407C[319];
inline constexpr int kHalonRows = 468;
extern const double data_HALON_1301_PR[kHalonRows][3];
inline constexpr int kR134aMbwrRows = 409;
extern const std::array<double, kR134aMbwrRows> temp_r134a;
extern const double data_r134a[kR134aMbwrRows][3];
extern const std::array<double, 192> temp_ph2;
extern const double data_ph2[192][3];
extern const std::array<double, 175> temp_co2;
extern const double data_co2[175][3];
extern const std::array<double, 201> temp_o2;
extern const double data_o2[201][3];
extern const std::array<double, 252> temp_n2;
extern const double data_n2[252][3];
extern const std::array<double, 200> temp_ch4;
extern const double data_ch4[200][3];
extern const std::array<double, 302> temp_he;
extern const double data_he[302][3];
extern const std::array<double, 462> temp_r152a;
extern const double data_r152a[462][3];
extern const std::array<double, 588> temp_r600a;
extern const double data_r600a[588][3];
extern const std::array<double, 569> temp_r290;
extern const double data_r290[569][3];
extern const std::array<double, 437> temp_r236fa;
extern const double data_r236fa[437][3];
extern const std::array<double, 582> temp_r123;
extern const double data_r123[582][3];
extern const std::array<double, 190> temp_H2;
extern const double data_H2[190][3];

}  // namespace tpf::sat

#endif
