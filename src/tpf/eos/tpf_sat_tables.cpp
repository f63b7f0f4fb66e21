// The hand-outs of the compiled saturation tables: plain selections of a
// rank's home. A rank whose rows have not been generated yet gets no rows, so
// the engine's initialisation stops on its own empty-table messages rather
// than building splines on invented states.
#include "tpf/eos/tpf_sat_tables.h"

#include <cstdio>

#include "runtime/messages.h"

namespace {

using namespace tpf::sat;

// Helmholtz ranks whose table a test has hidden.
bool hiddenHelmholtz[kHelmholtzTableRanks] = {};

// The home of rank, or nullptr (with a line on the error stream) when the rank
// is in range but its rows are missing (or hidden); nullptr silently when out
// of range.
template <class Home, int N>
const Home *HomeWithRows(const Home (&homes)[N], int rank, const char *engine,
                         const bool *hidden = nullptr) {
  if (rank < 0 || rank >= N) return nullptr;
  const Home &home = homes[rank];
  if (home.rows == nullptr || (hidden != nullptr && hidden[rank])) {
    qorfprintf(stderr, "\nNo compiled saturation table for %s rank %d in this library build.\n",
               engine, rank);
    return nullptr;
  }
  return &home;
}

}  // namespace

namespace tpf::sat {

void HideHelmholtzTableForTesting(int rank, bool hidden) {
  if (rank >= 0 && rank < kHelmholtzTableRanks) hiddenHelmholtz[rank] = hidden;
}

}  // namespace tpf::sat

extern "C" void helmholtz_sat_data_(const int *rank, int *rows, const HelmholtzSatData **table) {
  const HelmholtzHome *home = HomeWithRows(kHelmholtzHomes, *rank, "Helmholtz", hiddenHelmholtz);
  *rows = home != nullptr ? home->grid.rows : 0;
  if (home != nullptr) *table = home->rows;
}

extern "C" void mbwr_sat_data_(const int *rank, int *rows, const double **temperatures,
                               const double **table) {
  const MbwrHome *home = HomeWithRows(kMbwrHomes, *rank, "MBWR");
  *rows = home != nullptr ? home->grid.rows : 0;
  if (home == nullptr) return;
  *temperatures = home->temperatures;
  *table = home->rows;
}

extern "C" void peng_robinson_sat_data_(const int *rank, int *rows, double *T0, double *dT,
                                        const double **table) {
  const PengRobinsonHome *home = HomeWithRows(kPengRobinsonHomes, *rank, "Peng-Robinson");
  *rows = home != nullptr ? home->grid.rows : 0;
  if (home == nullptr) return;
  *T0 = home->grid.first;
  *dT = home->grid.step;
  *table = home->rows;
}
