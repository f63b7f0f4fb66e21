// Saturation by temperature between the compiled rows of every catalogued
// fluid's table, through the front end (tpf_sat3_t_, tpf_sat2_t_), from the
// triple point to 0.95 Tc. The reference at a midpoint is the log-linear
// interpolation of the two neighbouring rows' pressures, which the fluids'
// own equations follow to about 3e-4 at 0.5 K spacing (the curvature of
// ln p in T); near the triple point the single equal-area pass of the
// engines used to miss it by up to factors of 1e8 where the liquid's
// pressure is ill-conditioned in its volume.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/saturation_rows.h"
#include "../support/tpf_fixture.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::CompiledRows;
using qortest::TpfRun;
using Row = qortest::SaturationRow;

struct State {
  double rho_v = 0, rho_l = 0, p = 0;
};

State Sat3(double T, int fluid) {
  State s;
  tpf_sat3_t_(&T, &s.rho_v, &s.rho_l, &s.p, &fluid);
  return s;
}

State Sat2(double T, double x, int fluid) {
  State s;
  tpf_sat2_t_(&T, &x, &s.rho_v, &s.rho_l, &s.p, &fluid);
  return s;
}

double LogMean(double a, double b) { return std::sqrt(a * b); }

// Every catalogued fluid with a saturation table (xenon, slot 33, has none).
TEST(SaturationBetweenRows, PressureFollowsTheRowsFromTheTriplePointTo95PercentOfTc) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  int fluids = 0, midpoints = 0;
  for (int slot = 0; slot < 35; ++slot) {
    if (slot == 33) continue;
    SCOPED_TRACE("slot " + std::to_string(slot));
    int status = 0;
    const int fluid = TpfRun::Register(slot + 1, slot + 1, 0, &status);
    ASSERT_EQ(status, 0) << tpf.messages.err();
    const std::vector<Row> rows = CompiledRows(tpf.Pair(tpf::col::kEosModel, slot));
    ASSERT_GT(rows.size(), 1u);
    ++fluids;
    const bool blend = tpf::ComponentCount(tpf.Table(), slot) > 1;
    const double Tmin = tpf.Column(tpf::col::kTripleTemperature, slot);
    const double Tmax = 0.95 * tpf.Column(tpf::col::kCriticalTemperature, slot);
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      const Row &a = rows[i], &b = rows[i + 1];
      if (a.T < Tmin || b.T > Tmax) continue;
      const double T = 0.5 * (a.T + b.T);
      const double bubble = LogMean(a.bubble, b.bubble), dew = LogMean(a.dew, b.dew);
      const State s3 = Sat3(T, fluid), s0 = Sat2(T, 0.0, fluid), s1 = Sat2(T, 1.0, fluid);
      EXPECT_NEAR(s3.p / (blend ? 0.5 * (bubble + dew) : dew), 1.0, 1e-3) << "T " << T;
      EXPECT_NEAR(s0.p / bubble, 1.0, 1e-3) << "T " << T;
      EXPECT_NEAR(s1.p / dew, 1.0, 1e-3) << "T " << T;
      // The densities are the state's: between their rows' values, and the
      // vapour's equation pressure is the state's.
      for (const State &s : {s3, s0, s1}) {
        EXPECT_NEAR(s.rho_v / LogMean(1 / a.v_v, 1 / b.v_v), 1.0, 1e-3) << "T " << T;
        EXPECT_NEAR(s.rho_l / (0.5 * (1 / a.v_l + 1 / b.v_l)), 1.0, 1e-4) << "T " << T;
        if (!blend) {
          EXPECT_NEAR(tpf_p_2_(&s.rho_v, &T, &fluid) / s.p, 1.0, 1e-3) << "T " << T;
        }
      }
      ++midpoints;
    }
  }
  EXPECT_EQ(fluids, 34);
  EXPECT_GT(midpoints, 5000);
}

// At the rows themselves the states are the compiled ones: the pressure of
// every weight within 1e-4 of the row's (the two phases' pressures after the
// pass agree within that, or the state is taken from the pressure side,
// which meets the row's refined pressure to 1e-12), the densities the row's
// (as the start-up refinement left them: parahydrogen's first row moves by
// 2e-9).
// Before, the rows of propane and isobutane near their triple points gave
// the liquid's pressure, noise of the liquid's rounding, up to 0.8 % off.
TEST(SaturationBetweenRows, RowsKeepTheirCompiledStates) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int slot = 0; slot < 35; ++slot) {
    if (slot == 33) continue;
    SCOPED_TRACE("slot " + std::to_string(slot));
    int status = 0;
    const int fluid = TpfRun::Register(slot + 1, slot + 1, 0, &status);
    ASSERT_EQ(status, 0) << tpf.messages.err();
    const bool blend = tpf::ComponentCount(tpf.Table(), slot) > 1;
    const double Tmin = tpf.Column(tpf::col::kTripleTemperature, slot);
    const double Tmax = 0.95 * tpf.Column(tpf::col::kCriticalTemperature, slot);
    for (const Row &r : CompiledRows(tpf.Pair(tpf::col::kEosModel, slot))) {
      if (r.T < Tmin || r.T > Tmax) continue;
      const State s3 = Sat3(r.T, fluid), s0 = Sat2(r.T, 0.0, fluid), s1 = Sat2(r.T, 1.0, fluid);
      EXPECT_NEAR(s3.p / (blend ? 0.5 * (r.bubble + r.dew) : r.dew), 1.0, 1e-4) << "T " << r.T;
      EXPECT_NEAR(s0.p / r.bubble, 1.0, 1e-4) << "T " << r.T;
      EXPECT_NEAR(s1.p / r.dew, 1.0, 1e-4) << "T " << r.T;
      EXPECT_NEAR(s3.rho_v * r.v_v, 1.0, 1e-6) << "T " << r.T;
      EXPECT_NEAR(s3.rho_l * r.v_l, 1.0, 1e-7) << "T " << r.T;
    }
  }
}

}  // namespace
