// Shared by the gas-library tests: a run with captured messages, the two
// temperature-law gases of the moist-air library (dry air 201 and water
// vapour 202, with the 18 reals the moist-air set-up passes), and
// small helpers for run-ending calls and property evaluation.
#ifndef QOR_TEST_TH_GAS_TEST_SUPPORT_H
#define QOR_TEST_TH_GAS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "runtime/qorutils.h"
#include "th/gas.h"
#include "th/moistair.h"

namespace qortest {

// sagrgp_ data of the moist-air library's two gases: 0 unused, pref, T0,
// cp0, r, mu0, lam0, Tmin, Tmax, cp law (3), viscosity law (3), conductivity
// law (3).
inline std::array<double, 18> GasData(const double (&data)[18]) {
  std::array<double, 18> copy{};
  std::copy(std::begin(data), std::end(data), copy.begin());
  return copy;
}
inline const std::array<double, 18> kAirData = GasData(MoistAirDryAirData);
inline const std::array<double, 18> kVapourData = GasData(MoistAirVapourData);

// A run in its first evaluation, with the library's messages captured.
struct GasRun : ::testing::Test {
  DiscontinuityHarness run;
  CaptureMessages capture;

  static void DefineAir() { sagrgp_(kAirData.data(), "air", 201); }
  static void DefineVapour() { sagrgp_(kVapourData.data(), "watervapour", 202); }
};

// The status a call ended the run with (0 when it returned).
template <class Call>
int EndStatus(Call &&call) {
  return qor::GuardStatus("test", [&] {
    call();
    return 0;
  });
}

// Property function of (p, T, gas) called with values.
using GasProperty = double (*)(const double *, const double *, int *);
inline double At(GasProperty f, double p, double T, int gas) { return f(&p, &T, &gas); }

inline GasStruct &Gas(int n) { return get_gas_struct_()->gases[n - 1]; }

}  // namespace qortest
#endif
