// Saturation by pressure of the MBWR fluids near their triple points, where
// it reads the rank's saturation curves alone: at the pressure that
// saturation by temperature gives at T (phase equilibrium of the fluid's own
// equation, found from the pressure side where the liquid is stiff), the
// curves give back T and the two phase densities.
//
// At a row of the compiled grid the curves pass through the row's knot, so
// the answer is the knot's: T within 1e-10 and the densities within 5e-10
// (the equilibrium tolerance of saturation by temperature, 1e-10 of the
// pressure, taken through the slope of the curve). Half-way between rows the
// cubic curves interpolate: within 1e-4 (6.7e-5 over oxygen's first
// interval, the largest).
//
// Before, each knot held the equation's pressure at its row's liquid
// density, which near a triple point carries the rounding of that density
// amplified by the liquid's bulk modulus over the pressure (up to 1e13): the
// knots were up to 3.6 % off in pressure (propane at 85.8 K), and the
// temperature read back 1.3e-3 off (propane), 1.4e-5 (isobutane), 7.7e-8
// (R123), 2.4e-9 (R152a), 2.2e-9 (R236fa), 7.4e-10 (oxygen), the densities
// up to 4.6 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/saturation_rows.h"
#include "../../support/tpf_fixture.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::CompiledRows;
using qortest::SaturationRow;
using qortest::TpfRun;

constexpr double kRowTemperature = 1e-10;
constexpr double kRowDensity = 5e-10;
constexpr double kBetweenRows = 1e-4;

// The rows looked at: from the triple point over this span, below
// 0.9 Tc (helium's whole dome is 3 K wide).
constexpr double kSpan = 10.0;  // K

struct FluidCase {
  int slot;
  const char *name;
};

void PrintTo(const FluidCase &c, std::ostream *os) { *os << "slot " << c.slot << " " << c.name; }

double Deviation(double a, double b) { return std::fabs(a / b - 1.0); }

class MbwrSaturationByPressure : public ::testing::TestWithParam<FluidCase> {};

TEST_P(MbwrSaturationByPressure, GivesBackTheTemperatureNearTheTriplePoint) {
  const FluidCase &c = GetParam();
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  int status = 0;
  const int fluid = TpfRun::Register(c.slot + 1, c.slot + 1, 0, &status);
  ASSERT_EQ(status, 0) << tpf.messages.err();
  const std::vector<SaturationRow> rows = CompiledRows(tpf.Pair(tpf::col::kEosModel, c.slot));
  ASSERT_GT(rows.size(), 1u);
  const double Tt = tpf.Column(tpf::col::kTripleTemperature, c.slot);
  const double Tc = tpf.Column(tpf::col::kCriticalTemperature, c.slot);
  const double Tmax = std::min(Tt + kSpan, 0.9 * Tc);

  int looked = 0;
  for (std::size_t i = 0; i + 1 < rows.size() && rows[i].T <= Tmax; ++i) {
    for (const bool atRow : {true, false}) {
      const double T = atRow ? rows[i].T : 0.5 * (rows[i].T + rows[i + 1].T);
      if (T < Tt) continue;
      double rho_v = 0, rho_l = 0, p = 0;
      tpf_sat3_t_(&T, &rho_v, &rho_l, &p, &fluid);
      double Tsat = 0, rv = 0, rl = 0;
      tpf_dpdtsat_2_(&p, &rv, &rl, &Tsat, &fluid);
      ++looked;
      std::ostringstream at;
      at.precision(17);
      at << "T = " << T << " K, p = " << p << " Pa";
      if (atRow) {
        EXPECT_LT(Deviation(Tsat, T), kRowTemperature) << at.str();
        EXPECT_LT(Deviation(rv, rho_v), kRowDensity) << "vapour, " << at.str();
        EXPECT_LT(Deviation(rl, rho_l), kRowDensity) << "liquid, " << at.str();
      } else {
        EXPECT_LT(Deviation(Tsat, T), kBetweenRows) << at.str();
      }
    }
  }
  EXPECT_GT(looked, 4);
}

// Every catalogued fluid of the MBWR engine with a saturation table.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, MbwrSaturationByPressure,
    ::testing::Values(FluidCase{0, "parahydrogen"}, FluidCase{1, "R134a"},
                      FluidCase{2, "carbon_dioxide"}, FluidCase{3, "oxygen"},
                      FluidCase{4, "methane"}, FluidCase{5, "nitrogen"}, FluidCase{6, "R152a"},
                      FluidCase{7, "isobutane"}, FluidCase{8, "propane"},
                      FluidCase{14, "R236fa"}, FluidCase{23, "helium"}, FluidCase{26, "R123"},
                      FluidCase{28, "hydrogen"}),
    [](const ::testing::TestParamInfo<FluidCase> &info) { return std::string(info.param.name); });

}  // namespace
