// Shared by the gas-library tests: a run with captured messages, the two
// temperature-law gases of the moist-air library (dry air 201 and water
// vapour 202, with their 18 reals as the moist-air set-up passes them), and
// small helpers for run-ending calls and property evaluation.
#ifndef QOR_TEST_TH_GAS_TEST_SUPPORT_H
#define QOR_TEST_TH_GAS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <array>

#include "../support/capture.h"
#include "../support/discontinuity_harness.h"
#include "runtime/qorutils.h"
#include "th/gas.h"

namespace qortest {

// sagrgp_ data: 0 unused, pref, T0, cp0, r, mu0, lam0, Tmin, Tmax, cp law
// (3), viscosity law (3), conductivity law (3).
inline constexpr std::array<double, 18> kAirData = {
    3, 100000, 300, 1004.9, 287.01, 1.846e-5, 0.02624, 100, 2000, 0.989135, 0.000210493,
    -1.09872e-8, 0.0207392, 0.000711673, -3.24848e-7, 1.01735, 0.00269761, -6.58964e-7};
inline constexpr std::array<double, 18> kVapourData = {
    3, 100000, 300, 1867.75, 451.543, 9.0416e-6, 0.0180575, 250, 1073, 0.995665, 0.000241424,
    1.28466e-7, 0.0225137, 0.00139793, -7.85706e-7, 1.0, 0.00425439, 2.74407e-6};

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
