// Gas mixtures: one species reproduces itself; the mole fractions, gas
// constant and heat capacity of two species against the mass-weighted
// means; the heat-capacity range; Wilke's rule against the moist-air
// library's own mixing of air and vapour; cubic mixtures (critical
// temperature and m term, identical species, the critical-temperature
// warning, validity domains, mixed equations of state); and every fatal,
// warning and fallback case of the two creation calls.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../moist_air/moist_test_support.h"
#include "realgas_test_support.h"

namespace {

using qortest::At;
using qortest::EndStatus;
using qortest::DefineNitrogen;
using qortest::Gas;

struct GasMixture : qortest::GasRun {};

// sagcmxp_ with the mass fractions of the given species (slots 1 on), the
// sampling pressure and the range.
void PerfectMixture(int g, const std::vector<std::pair<int, double>> &species, double p,
                    double tlo, double thi) {
  double data[13] = {};
  int index[11] = {g};
  for (size_t i = 0; i < species.size(); ++i) {
    index[1 + i] = species[i].first;
    data[i] = species[i].second;
  }
  data[10] = p;
  data[11] = tlo;
  data[12] = thi;
  sagcmxp_(data, index);
}

void Mixture(int g, std::vector<double> w, std::vector<int> species, double p = 1e5) {
  const int n = static_cast<int>(species.size());
  sagcmxp2_(w.data(), species.data(), &p, &n, &g);
}

// A temperature-law gas from the dry-air data with another gas constant,
// validity range or cp law.
void DefineLawGas(int n, double r, double tmin, double tmax, double cp0 = 1004.9) {
  std::array<double, 18> data = qortest::kAirData;
  data[3] = cp0;
  data[4] = r;
  data[7] = tmin;
  data[8] = tmax;
  sagrgp_(data.data(), "law gas", n);
}

// Nitrogen-like cubic gas of code eos with another critical temperature and
// validity domain of its equation of state.
void DefineCubic(int n, int eos, double tc, double eostmin = 50.0, double eostmax = 1000.0) {
  const std::array<double, 6> critical = {qortest::kN2Molar, tc, qortest::kN2Pc,
                                          qortest::kN2Omega, eostmin, eostmax};
  std::array<double, 19> polynomial{1e5, 298.15, 100.0, 1000.0, 500.0};
  polynomial[5] = polynomial[12] = 3.5;
  std::array<double, 18> laws{};
  laws[2] = 300.0;
  laws[5] = 1.78e-5;
  laws[6] = 0.0259;
  laws[7] = 50.0;
  laws[8] = 1000.0;
  laws[15] = 1.0;
  sagrrgp_("cubic", critical.data(), polynomial.data(), laws.data(), &eos, &n);
}

double Relative(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

// ---- one species ---------------------------------------------------------

// Air alone over 250-1000 K: its laws are quadratic in T (log10 of the
// viscosity ratio and the conductivity ratio), so the fitted parabolas
// reproduce them about the new reference temperature.
TEST_F(GasMixture, OneSpeciesReproducesIt) {
  DefineAir();
  PerfectMixture(210, {{201, 1.0}}, 1e5, 250, 1000);
  int mix = 210;
  EXPECT_DOUBLE_EQ(sagr_(&mix), 287.01);
  for (double T : {300.0, 800.0})
    EXPECT_LE(Relative(At(sagpc_, 1e5, T, 210), At(sagpc_, 1e5, T, 201)), 1e-12) << T;
  for (double T : {300.0, 600.0, 900.0}) {
    EXPECT_LE(Relative(At(sagum_, 1e5, T, 210), At(sagum_, 1e5, T, 201)), 1e-9) << T;
    EXPECT_LE(Relative(At(sagmal_, 1e5, T, 210), At(sagmal_, 1e5, T, 201)), 1e-9) << T;
  }
  const GasStruct &m = Gas(210);
  EXPECT_EQ(m.defkind, GAS_DEF_TEMPERATURE_LAWS);
  EXPECT_EQ(m.eos, GAS_EOS_PERFECT);
  EXPECT_EQ(m.cpdeg, 4);
  EXPECT_EQ(m.tref, 625.0);
  EXPECT_EQ(m.pref, 1e5);
  EXPECT_EQ(m.valtmin, 250.0);
  EXPECT_EQ(m.valtmax, 1000.0);
  EXPECT_EQ(m.eoscoef, nullptr);
  EXPECT_STREQ(m.name, "gas mixture 210");
  EXPECT_DOUBLE_EQ(*m.mmol, 8.3145 / 287.01);
  EXPECT_EQ(capture.err(), "");
}

// ---- two species ---------------------------------------------------------

// r2 = 2 r1 and equal mass fractions: x = 1/3, 2/3, r_mix = 1.5 r1, and the
// mixture's cp is the mass-weighted mean of the species' cp.
TEST_F(GasMixture, MoleFractionsGasConstantAndHeatCapacity) {
  DefineAir();
  DefineLawGas(5, 2 * 287.01, 100, 2000, 1500.0);
  for (int call = 0; call < 2; ++call) {
    const int g = 30 + call;
    if (call == 0)
      PerfectMixture(g, {{201, 0.5}, {5, 0.5}}, 1e5, 200, 1500);
    else
      Mixture(g, {0.5, 0.5}, {201, 5});
    int mix = g;
    EXPECT_NEAR(sagr_(&mix), 1.5 * 287.01, 1e-12 * 287.01) << g;
    // mole fractions 1/3 and 2/3 weight the per-r coefficients
    EXPECT_NEAR(Gas(g).cpcoef[0], Gas(201).cpcoef[0] / 3 + 2 * Gas(5).cpcoef[0] / 3, 1e-12) << g;
    for (double T : {200.0, 450.0, 800.0, 1499.0}) {
      const double mean = 0.5 * At(sagpc_, 1e5, T, 201) + 0.5 * At(sagpc_, 1e5, T, 5);
      EXPECT_LE(Relative(At(sagpc_, 1e5, T, g), mean), 1e-12) << g << " at " << T;
    }
    // mu0 is the mixing rule at the mid temperature, with those mole fractions
    const double x[] = {1.0 / 3, 2.0 / 3}, p = 1e5, tm = Gas(g).tref;
    EXPECT_EQ(tm, call == 0 ? 850.0 : 1050.0) << "mid range: given, or common to the species";
    const int species[] = {201, 5}, n = 2;
    EXPECT_LE(Relative(*Gas(g).mu0, sag_mixing_rule_mu_(&p, &tm, x, species, &n)), 1e-12) << g;
    EXPECT_LE(Relative(*Gas(g).lam0, sag_mixing_rule_lam_(&p, &tm, x, species, &n)), 1e-12) << g;
  }
  // equal gas constants give equal mole fractions
  DefineLawGas(6, 287.01, 100, 2000, 1500.0);
  PerfectMixture(32, {{201, 0.5}, {6, 0.5}}, 1e5, 200, 1500);
  EXPECT_NEAR(Gas(32).cpcoef[0], 0.5 * (Gas(201).cpcoef[0] + Gas(6).cpcoef[0]), 1e-12);
  EXPECT_EQ(capture.err(), "");
}

// A species reaching beyond the first one's cptmax makes the mixture's
// cptmax Thi (800 K here, below both species' ends): above it the specific
// heat is the tangent line at 800 K.
TEST_F(GasMixture, HeatCapacityRangeEndsAtThi) {
  DefineLawGas(1, 287.01, 100, 1000);
  DefineLawGas(2, 451.543, 100, 2000, 1867.75);
  PerfectMixture(3, {{1, 0.4}, {2, 0.6}}, 1e5, 300, 800);
  EXPECT_EQ(Gas(3).cptmax, 800.0);
  EXPECT_EQ(Gas(3).cptmin, 100.0);
  // Species cp are quadratic: their central differences are exact slopes.
  auto mean = [](double T) { return 0.4 * At(sagpc_, 1e5, T, 1) + 0.6 * At(sagpc_, 1e5, T, 2); };
  const double slope = (mean(801.0) - mean(799.0)) / 2.0;
  const double tangent = mean(800.0) + slope * 100.0;
  EXPECT_LE(Relative(At(sagpc_, 1e5, 900, 3), tangent), 1e-9);
  EXPECT_GT(Relative(mean(900.0), tangent), 1e-7) << "the species' own cp bends away";
}

// ---- Wilke's rule --------------------------------------------------------

// Air and vapour at 101325 Pa, 20 degC and 0.01 kg/kg (mole fractions of the
// humidity): the moist-air library mixes them by the same rule.
struct MixingRules : qortest::MoistRun {};

TEST_F(MixingRules, WilkeAgreesWithMoistAir) {
  const double p = 101325, tc = 20, humidity = 0.01;
  double mu = 0, lam = 0;
  moist_trans_(&p, &tc, &humidity, &mu, &lam);  // defines 201 and 202
  const double T = 293.15, x[] = {0.984511025333, 0.015488974667};
  const int species[] = {201, 202}, n = 2;
  const double ruleMu = sag_mixing_rule_mu_(&p, &T, x, species, &n);
  const double ruleLam = sag_mixing_rule_lam_(&p, &T, x, species, &n);
  EXPECT_LE(Relative(ruleMu, mu), 1e-9);
  EXPECT_LE(Relative(ruleLam, lam), 1e-9);
  EXPECT_LE(Relative(ruleMu, 1.89712017e-5), 1e-8);  // the values moist air gives
  EXPECT_LE(Relative(ruleLam, 0.0260362150), 1e-8);
  // A species of fraction 0 takes no part.
  const double airOnly[] = {1.0, 0.0};
  EXPECT_EQ(sag_mixing_rule_mu_(&p, &T, airOnly, species, &n), At(sagum_, p, T, 201));
}

// ---- cubic mixtures ------------------------------------------------------

TEST_F(GasMixture, CriticalTemperatureInvertsTheCoefficients) {
  for (int eos = 1; eos <= 4; ++eos) {
    DefineNitrogen(eos, eos);
    const double *c = qortest::Coefficients(eos);
    const double r = qortest::N2R();
    EXPECT_LE(Relative(sag_mixt_tc_(&c[0], &c[1], &r, &eos), qortest::kN2Tc), 1e-12) << eos;
    EXPECT_DOUBLE_EQ(sag_mixt_m_(&qortest::kN2Omega, &eos), c[2]) << eos;
  }
}

TEST_F(GasMixture, CriticalTemperatureAndMTermOfOtherCodesEndTheRun) {
  DefineNitrogen(7, 5);
  const double a = 1, b = 1, r = 300, w = 0.1;
  const int seven = 7;
  EXPECT_EQ(EndStatus([&] { sag_mixt_tc_(&a, &b, &r, &seven); }), 1);
  EXPECT_EQ(capture.err(),
            "Calculation of the critical temperature of a mixture is not implemented for the "
            "selected eos (eos = 5, mixture 7).Fatal error.");
  capture.clear();
  DefineAir();
  const int air = 201;
  EXPECT_EQ(EndStatus([&] { sag_mixt_m_(&w, &air); }), 1);
  EXPECT_EQ(capture.err(),
            "Calculation of the \"m\" term of a mixture is not implemented for the selected eos "
            "(eos = 0, mixture 201).Fatal error.");
}

// Two identical Peng-Robinson species mix into the same gas.
TEST_F(GasMixture, IdenticalCubicSpecies) {
  DefineNitrogen(21, 4);
  DefineNitrogen(22, 4);
  Mixture(23, {0.3, 0.7}, {21, 22});
  const int g = 23;
  EXPECT_NEAR(sag_mixt_m_(&qortest::kN2Omega, &g), 0.431638546, 1e-9);
  const double *own = qortest::Coefficients(21), *mixed = qortest::Coefficients(23);
  for (int k = 0; k < 4; ++k) EXPECT_LE(Relative(mixed[k], own[k]), 1e-12) << k;
  EXPECT_EQ(Gas(23).eos, 4);
  EXPECT_EQ(Gas(23).eostmin, 50.0);
  EXPECT_EQ(Gas(23).eostmax, 1000.0);
  const double v21 = qortest::FreshVolume(5e6, 300, 21);
  const double v23 = qortest::FreshVolume(5e6, 300, 23);
  EXPECT_LE(Relative(v23, v21), 1e-10);
  EXPECT_LE(Relative(v23, 0.0175703003), 1e-9);
  EXPECT_EQ(capture.err(), "");
}

// The warning compares upward with the first species' Tc and is printed at
// most once per call.
TEST_F(GasMixture, CriticalTemperatureWarning) {
  struct Row {
    std::vector<double> tcFactors;  // of the species after the first
    bool warns;
  };
  const Row rows[] = {
      {{2.0}, true},
      {{2.0, 3.0}, true},   // once, though the third differs too
      {{1.5, 2.5}, true},   // the third one warns
      {{1.99}, false},
      {{0.4, 0.3}, false},  // far below: no warning
  };
  int g = 0;
  for (const Row &row : rows) {
    g += 10;  // each row in gas indices of its own: mixture g, species g+1 on
    capture.clear();
    std::vector<int> species = {g + 1};
    DefineCubic(g + 1, 4, 126.2);
    for (double factor : row.tcFactors) {
      species.push_back(species.back() + 1);
      DefineCubic(species.back(), 4, 126.2 * factor);
    }
    Mixture(g, std::vector<double>(species.size(), 1.0), species);
    const std::string lines =
        "Mixture index " + std::to_string(g) +
        " does mix gas species having really different critical temperature\n"
        "This could lead to trouble in computed mixture properties and/or slow down drastically "
        "computations time.\n"
        "This warning will not be again displayed.\n";
    EXPECT_EQ(capture.err(), row.warns ? lines : "") << g;
  }
}

TEST_F(GasMixture, NoCommonValidityDomainEndsTheRun) {
  DefineCubic(1, 4, 126.2, 100, 200);
  DefineCubic(2, 4, 126.2, 300, 400);
  EXPECT_EQ(EndStatus([] { Mixture(7, {0.5, 0.5}, {1, 2}); }), 1);
  EXPECT_EQ(capture.err(),
            "\nThe gas mixture index 7 couldn't be resolved\n"
            "\nA common validity domain in temperature for all the compounds can not be "
            "defined.\n");
}

TEST_F(GasMixture, SpeciesOfAnotherEquationOfStateEndTheRun) {
  DefineCubic(1, 4, 126.2);
  DefineCubic(2, 3, 126.2);
  EXPECT_EQ(EndStatus([] { Mixture(7, {0.5, 0.5}, {1, 2}); }), 1);
  EXPECT_EQ(capture.err(),
            "\nError in gas mixture of PN gas with index 7:\n"
            "\nall species in the mixture should have the same equation of state, which is not "
            "the case for specie #2.\n");
}

// A gas of the two-phase library (code 101) cannot be mixed by either call.
TEST_F(GasMixture, TwoPhaseLibraryGasesEndTheRun) {
  DefineAir();
  DefineVapour();
  Gas(202).eos = GAS_EOS_TWO_PHASE_FLUID;
  EXPECT_EQ(EndStatus([] { PerfectMixture(7, {{201, 0.5}, {202, 0.5}}, 1e5, 300, 600); }), 1);
  EXPECT_EQ(capture.err(),
            "\nError in pneumatic data of gas mixture 7.\n"
            "\nSubmodel PNGM01 cannot be used with real gas 202 because its equation of state "
            "(TPF properties) is not handled for gas mixtures.\n");
  capture.clear();
  Gas(201).eos = GAS_EOS_TWO_PHASE_FLUID;
  EXPECT_EQ(EndStatus([] { Mixture(8, {0.5, 0.5}, {201, 202}); }), 1);
  EXPECT_EQ(capture.err(),
            "\nError in gas mixture of PN gas with index 8:\n"
            "\nSubmodel PNGM001 cannot be used with real gas 201 because its equation of state "
            "(TPF properties) is not handled for gas mixtures.\n");
}

// Perfect species mixed by sagcmxp2_ make no cubic block; the range is the
// one the species' validity domains share.
TEST_F(GasMixture, PerfectSpeciesOfOneEquationOfState) {
  DefineAir();
  DefineVapour();
  Mixture(7, {0.9, 0.1}, {201, 202});
  const GasStruct &m = Gas(7);
  EXPECT_EQ(m.eoscoef, nullptr);
  EXPECT_EQ(m.eosblock, nullptr);
  EXPECT_EQ(m.eostmin, 0.0);
  EXPECT_EQ(m.eostmax, 0.0);
  EXPECT_EQ(m.valtmin, 250.0);  // vapour's lower end
  EXPECT_EQ(m.valtmax, 1073.0); // vapour's upper end
  EXPECT_EQ(m.cptmax, 2000.0);  // air's: the vapour's 1073 K does not reach beyond it
  int mix = 7;
  EXPECT_NEAR(sagr_(&mix), 0.9 * 287.01 + 0.1 * 451.543, 1e-10);
  EXPECT_EQ(capture.err(), "");
}

// ---- fallbacks and decided failures ---------------------------------------

std::string NoFractions(int g, int count) {
  char text[512];
  std::snprintf(text, sizeof text,
                "\nWarning in gas mixture of PN gas with index %d:\n"
                "\nsum of mass fractions of all %d species is negative or null (0.000000 <= 0) "
                "which is not allowed.\n"
                "\nmass fraction of first specie (index 201) has been arbitrarily set to 1. All "
                "other mass fractions have been arbitrarily set to 0.\n",
                g, count);
  return text;
}

// Both calls build the mixture from the first species alone; sagcmxp_
// counts its ten slots.
TEST_F(GasMixture, FractionsSummingToZeroKeepTheFirstSpecies) {
  DefineAir();
  DefineVapour();
  Mixture(7, {0, 0}, {201, 202});
  EXPECT_EQ(capture.err(), NoFractions(7, 2));
  capture.clear();
  PerfectMixture(8, {{201, 0.0}, {202, 0.0}}, 1e5, 300, 600);
  EXPECT_EQ(capture.err(), NoFractions(8, 10));
  for (int mix : {7, 8}) {
    EXPECT_EQ(sagr_(&mix), 287.01) << mix;
    EXPECT_LE(Relative(At(sagpc_, 1e5, 500, mix), At(sagpc_, 1e5, 500, 201)), 1e-12) << mix;
  }
}

TEST_F(GasMixture, DecidedFailuresEndTheRun) {
  DefineAir();
  DefineVapour();
  struct Row {
    const char *why;
    void (*call)();
    std::string message;
  };
  const Row rows[] = {
      {"a range of one temperature", [] { PerfectMixture(7, {{201, 1.0}}, 1e5, 300, 300); },
       "\nGas mixture 7: its transport laws cannot be fitted over [300 K, 300 K].\n"},
      {"an inverted range", [] { PerfectMixture(7, {{201, 1.0}}, 1e5, 600, 300); },
       "\nGas mixture 7: its transport laws cannot be fitted over [600 K, 300 K].\n"},
      {"an undefined species", [] { Mixture(7, {0.5, 0.5}, {201, 9}); },
       "\nPneumatic gas type index 9 is not set."
       "\nYou should define this gas in a PNGD00x submodel of gas properties.\n"},
      {"an undefined species in a perfect-gas mixture",
       [] { PerfectMixture(7, {{201, 0.5}, {9, 0.5}}, 1e5, 300, 600); },
       "\nPneumatic gas type index 9 is not set."
       "\nYou should define this gas in a PNGD00x submodel of gas properties.\n"},
      {"an undefined first slot of fraction 0",
       [] { PerfectMixture(7, {{9, 0.0}, {201, 1.0}}, 1e5, 300, 600); },
       "\nPneumatic gas type index 9 is not set."
       "\nYou should define this gas in a PNGD00x submodel of gas properties.\n"},
      {"eleven species", [] { Mixture(7, std::vector<double>(11, 0.1), std::vector<int>(11, 201)); },
       "\nGas mixture 7: 11 species given, 1 to 10 allowed.\n"},
      {"no species", [] { Mixture(7, {}, {}); }, "\nGas mixture 7: 0 species given, 1 to 10 allowed.\n"},
      {"a mixture index already defined", [] { Mixture(202, {1.0}, {201}); },
       "Warning: gas with index 202 is already defined\nFatal Error\n"},
  };
  for (const Row &row : rows) {
    capture.clear();
    EXPECT_EQ(EndStatus(row.call), 1) << row.why;
    EXPECT_EQ(capture.err(), row.message) << row.why;
  }
}

}  // namespace
