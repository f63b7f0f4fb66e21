// Homes of the Peng-Robinson engine's saturation tables: the uniform grid of
// each built-in rank and its rows {p, v_l, v_v} once generated. No rank has
// rows yet.
#include "tpf/eos/tpf_sat_tables.h"

namespace tpf::sat {

constexpr PengRobinsonHome kPengRobinsonHomes[kPengRobinsonTableRanks] = {
    {"data_HALON_1301_PR", Uniform(468, 105.5, 0.5, 339.0), nullptr},
    {"data_R134A", Uniform(405, 170.0, 0.5, 372.0), nullptr},
};

namespace {
// The engine hands out a first temperature and a step, so every grid is uniform.
constexpr bool EveryGridIsUniform() {
  for (const PengRobinsonHome &home : kPengRobinsonHomes)
    if (home.grid.fineFrom != home.grid.last) return false;
  return true;
}
static_assert(EveryGridAddsUp(kPengRobinsonHomes) && EveryGridIsUniform(),
              "a Peng-Robinson saturation grid is not uniform over its rows");
}  // namespace

}  // namespace tpf::sat
