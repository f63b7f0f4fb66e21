// Homes of the MBWR engine's saturation tables, one per built-in rank: the
// temperature grid each table covers and, once generated, the grid array and
// the rows {p, v_l, v_v}. No rank has rows yet.
#include "tpf/eos/tpf_sat_tables.h"

namespace tpf::sat {

constexpr MbwrHome kMbwrHomes[kMbwrTableRanks] = {
    {"temp_ph2", "data_ph2", Uniform(192, 13.8, 0.1, 32.9), nullptr, nullptr},
    {"temp_r134a", "data_r134a", Uniform(409, 170.0, 0.5, 374.0), nullptr, nullptr},
    {"temp_co2", "data_co2", Uniform(175, 217.0, 0.5, 304.0), nullptr, nullptr},
    {"temp_o2", "data_o2", Uniform(201, 54.5, 0.5, 154.5), nullptr, nullptr},
    {"temp_n2", "data_n2", Uniform(252, 63.25, 0.25, 126.0), nullptr, nullptr},
    {"temp_ch4", "data_ch4", Uniform(200, 91.0, 0.5, 190.5), nullptr, nullptr},
    {"temp_he", "data_he", Uniform(302, 2.18, 0.01, 5.19), nullptr, nullptr},
    {"temp_r152a", "data_r152a", Uniform(462, 155.8, 0.5, 386.3), nullptr, nullptr},
    {"temp_r600a", "data_r600a", Uniform(588, 114.0, 0.5, 407.5), nullptr, nullptr},
    {"temp_r290", "data_r290", Uniform(569, 85.8, 0.5, 369.8), nullptr, nullptr},
    {"temp_r236fa", "data_r236fa", Uniform(437, 180.0, 0.5, 398.0), nullptr, nullptr},
    {"temp_r123", "data_r123", Uniform(582, 166.0, 0.5, 456.5), nullptr, nullptr},
    // Normal hydrogen ends on the same last row as parahydrogen.
    {"temp_H2", "data_H2", Uniform(190, 14.0, 0.1, 32.9), nullptr, nullptr},
    // 1 K steps up to 286 K, then 0.1 K steps.
    {"temp_Xenon", "data_Xenon", {125, 170.0, 1.0, 286.0, 0.1, 286.8}, nullptr, nullptr},
};

static_assert(EveryGridAddsUp(kMbwrHomes), "an MBWR saturation grid does not match its row count");

}  // namespace tpf::sat
