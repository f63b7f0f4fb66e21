// The liquid water characteristic that the moist-air library registers as
// fluid 203: format 2 (reduced polynomial laws), reference state 100000 Pa and
// 20 degC, limits [0, 5e7] Pa and [-1, 100] degC. The values are the moist-air
// library's own, so the liquid tests check the water the library registers.
#ifndef QOR_TEST_THH_WATER203_H
#define QOR_TEST_THH_WATER203_H

#include <algorithm>
#include <array>
#include <iterator>

#include "th/moistair.h"

namespace qortest {

inline std::array<double, 71> WaterCharacteristic() {
  std::array<double, 71> c{};
  std::copy(std::begin(MoistAirWaterCharacteristic), std::end(MoistAirWaterCharacteristic),
            c.begin());
  return c;
}

}  // namespace qortest

#endif
