// Saturation by temperature as a function of temperature, for every
// catalogued fluid with a saturation table, through the front end
// (tpf_sat3_t_, and tpf_sat2_t_ at x = 0 and 1): densely near the triple
// point (or a blend's first table row), in steps of 0.001 K over the first
// 20 K, and at fixed-seed random temperatures up to 0.95 Tc.
//
// - A pure fluid's three pressures agree within 2e-4, twice the agreement of
//   the compiled rows' own phases.
// - Every pressure lies within 4e-4 of the log-linear interpolation of the
//   neighbouring rows (ln p linear in 1/T, which the Clausius-Clapeyron
//   relation makes nearly exact over a row interval: the fluids' equations
//   follow it to 6e-5); a blend's tpf_sat3_t_ against the mean of its
//   bubble and dew pressures.
// - The pressures rise with T.
// - Between rows, the answers at T and at the next representable
//   temperature agree to 1e-9, and so do those on both sides of a row.
//
// Before, the one equal-area pass could land both phases on one common
// pressure that was not the saturation pressure, and where the liquid is
// stiff its pressure after the pass carried the rounding of the equation's
// terms amplified by the liquid's bulk modulus over the pressure: the rows
// of each fluid's table hold the temperatures measured then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/saturation_rows.h"
#include "../support/tpf_fixture.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::CompiledRows;
using qortest::SaturationRow;
using qortest::TpfRun;

struct Pressures {
  double sat3, bubble, dew;  // tpf_sat3_t_, tpf_sat2_t_ at x = 0 and x = 1
};

Pressures At(double T, int fluid) {
  double rho_v = 0, rho_l = 0;
  Pressures p{};
  tpf_sat3_t_(&T, &rho_v, &rho_l, &p.sat3, &fluid);
  const double liquid = 0.0, vapour = 1.0;
  tpf_sat2_t_(&T, &liquid, &rho_v, &rho_l, &p.bubble, &fluid);
  tpf_sat2_t_(&T, &vapour, &rho_v, &rho_l, &p.dew, &fluid);
  return p;
}

double Deviation(double a, double b) { return std::fabs(a / b - 1.0); }

double LargestChange(const Pressures &a, const Pressures &b) {
  return std::max({Deviation(b.sat3, a.sat3), Deviation(b.bubble, a.bubble),
                   Deviation(b.dew, a.dew)});
}

// The worst case of one property over the scan, and how many temperatures
// broke its bound.
struct Worst {
  const char *what;
  double bound;
  double value = 0.0, T = 0.0;
  int failures = 0;
  void See(double v, double at) {
    if (!(v <= bound)) ++failures;
    if (!(v <= value)) {
      value = v;
      this->T = at;
    }
  }
  std::string Report() const {
    std::ostringstream s;
    s.precision(17);
    s << what << ": " << failures << " temperatures beyond " << bound << ", worst " << value
      << " at T = " << T << " K";
    return s.str();
  }
};

// A uniform draw in [a, b) from the engine's top 53 bits: the same
// temperatures with every standard library.
double Uniform(std::mt19937_64 &g, double a, double b) {
  return a + (b - a) * static_cast<double>(g() >> 11) * 0x1.0p-53;
}

struct FluidCase {
  int slot;
  const char *name;
  // Temperatures where the answers were measured wrong before (K).
  std::vector<double> measured;
};

void PrintTo(const FluidCase &c, std::ostream *os) { *os << "slot " << c.slot << " " << c.name; }

class SaturationAtEveryTemperature : public ::testing::TestWithParam<FluidCase> {};

TEST_P(SaturationAtEveryTemperature, IsAFunctionOfTemperature) {
  const FluidCase &c = GetParam();
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  int status = 0;
  const int fluid = TpfRun::Register(c.slot + 1, c.slot + 1, 0, &status);
  ASSERT_EQ(status, 0) << tpf.messages.err();
  const std::vector<SaturationRow> rows = CompiledRows(tpf.Pair(tpf::col::kEosModel, c.slot));
  ASSERT_GT(rows.size(), 1u);
  const bool blend = tpf::ComponentCount(tpf.Table(), c.slot) > 1;
  const double Tmin = std::max(tpf.Column(tpf::col::kTripleTemperature, c.slot), rows.front().T);
  const double Tmax = 0.95 * tpf.Column(tpf::col::kCriticalTemperature, c.slot);

  std::vector<double> temperatures = c.measured;
  for (int k = 0; k <= 20000 && Tmin + 0.001 * k <= Tmax; ++k)
    temperatures.push_back(Tmin + 0.001 * k);
  std::mt19937_64 draw(20261216u + static_cast<unsigned>(c.slot));
  for (int k = 0; k < 4000; ++k) temperatures.push_back(Uniform(draw, Tmin, Tmax));
  std::sort(temperatures.begin(), temperatures.end());

  Worst agree{blend ? "tpf_sat3_t_ against the mean of the weights 0 and 1"
                    : "the three pressures against each other",
              blend ? 4e-4 : 2e-4};
  Worst rowsFollowed{"the pressures against the rows' interpolation", 4e-4};
  Worst rises{"a pressure not above the one at the previous temperature", 0.0};
  Worst continuous{"the change to the next representable temperature", 1e-9};

  std::size_t i = 0;
  Pressures previous{};
  double previousT = 0.0;
  for (const double T : temperatures) {
    ASSERT_GE(T, Tmin);
    ASSERT_LE(T, Tmax);
    while (i + 2 < rows.size() && rows[i + 1].T <= T) ++i;
    const SaturationRow &a = rows[i], &b = rows[i + 1];
    const double f = (1 / T - 1 / a.T) / (1 / b.T - 1 / a.T);
    const double bubble = a.bubble * std::pow(b.bubble / a.bubble, f);
    const double dew = a.dew * std::pow(b.dew / a.dew, f);
    const Pressures p = At(T, fluid);

    agree.See(blend ? Deviation(p.sat3, 0.5 * (p.bubble + p.dew))
                    : std::max({Deviation(p.sat3, p.bubble), Deviation(p.sat3, p.dew),
                                Deviation(p.bubble, p.dew)}),
              T);
    rowsFollowed.See(std::max({Deviation(p.sat3, blend ? 0.5 * (bubble + dew) : dew),
                               Deviation(p.bubble, bubble), Deviation(p.dew, dew)}),
                     T);
    // Over 1e-6 K every fluid's pressure rises by more than 1e-8 (water at
    // 0.95 Tc, the flattest ln p); nearer temperatures are the continuity's.
    if (previousT > 0.0 && T - previousT > 1e-6) {
      const bool rising = p.sat3 > previous.sat3 && p.bubble > previous.bubble &&
                          p.dew > previous.dew;
      rises.See(rising ? 0.0 : 1.0, T);
    }
    const double next = std::nextafter(T, HUGE_VAL);
    if (a.T < T && next < b.T) continuous.See(LargestChange(p, At(next, fluid)), T);
    previous = p;
    previousT = T;
  }
  // Across each row: the last representable temperature below it, the row's
  // own and the first above it.
  for (const SaturationRow &r : rows) {
    if (r.T <= Tmin || r.T >= Tmax) continue;
    const Pressures below = At(std::nextafter(r.T, 0.0), fluid), at = At(r.T, fluid);
    const Pressures above = At(std::nextafter(r.T, HUGE_VAL), fluid);
    continuous.See(std::max(LargestChange(below, at), LargestChange(at, above)), r.T);
  }
  for (const Worst *w : {&agree, &rowsFollowed, &rises, &continuous})
    EXPECT_EQ(w->failures, 0) << w->Report();
}

// Every catalogued fluid with a saturation table (xenon, slot 33, has none).
// The measured temperatures: propane's MBWR equation gave tpf_sat3_t_ 1.26 %
// high at 86.036 K and tpf_sat2_t_ 1.03 % high at 87.902999999999992 K (but
// not at 87.903000000000006 K), and its pressure fell by 2.3e-3 from 87.03 K
// to 87.04 K; isobutane's 0.106 % high at 114.225 K in 114.05-114.50 K; the
// blends R410A and R407C 6.3e-4 and 7.3e-4 low in their first kelvin
// (200.07-200.34 K and 200.21-200.51 K), which the dense scan covers; and
// across the rows at 121 K (isobutane), 99.3 K (propane, MBWR) and 90.5 K
// (propane, Helmholtz) the answers jumped by up to 6.4e-5.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, SaturationAtEveryTemperature,
    ::testing::Values(
        FluidCase{0, "parahydrogen_mbwr", {}}, FluidCase{1, "R134a_mbwr", {}},
        FluidCase{2, "carbon_dioxide_mbwr", {}}, FluidCase{3, "oxygen_mbwr", {}},
        FluidCase{4, "methane_mbwr", {}}, FluidCase{5, "nitrogen_mbwr", {}},
        FluidCase{6, "R152a_mbwr", {}},
        FluidCase{7, "isobutane_mbwr", {114.05, 114.225, 114.5, 120.999, 121.0, 121.001}},
        FluidCase{8,
                  "propane_mbwr",
                  {86.036, 87.03, 87.04, 87.902999999999992, 87.903000000000006, 93.89, 99.299,
                   99.3, 99.301}},
        FluidCase{9, "water", {}}, FluidCase{10, "R134a_h01", {}}, FluidCase{11, "R1234yf", {}},
        FluidCase{12, "R134a_sh01", {}}, FluidCase{13, "R236ea", {}},
        FluidCase{14, "R236fa_mbwr", {}}, FluidCase{15, "R125", {}},
        FluidCase{16, "R245fa", {}}, FluidCase{17, "R410A", {200.07, 200.19, 200.34}},
        FluidCase{18, "R22", {}}, FluidCase{19, "propane", {90.499, 90.5, 90.501}},
        FluidCase{20, "ethanol", {}}, FluidCase{21, "R32", {}}, FluidCase{22, "ammonia", {}},
        FluidCase{23, "helium_mbwr", {}}, FluidCase{24, "nitrogen", {}},
        FluidCase{25, "ethylene", {}}, FluidCase{26, "R123_mbwr", {}},
        FluidCase{27, "R143a", {}}, FluidCase{28, "hydrogen_mbwr", {}},
        FluidCase{29, "R404A", {}}, FluidCase{30, "R507A", {}},
        FluidCase{31, "carbon_dioxide", {}}, FluidCase{32, "Halon_1301_peng_robinson", {}},
        FluidCase{34, "R407C", {200.21, 200.34, 200.51}}),
    [](const ::testing::TestParamInfo<FluidCase> &info) { return std::string(info.param.name); });

}  // namespace
