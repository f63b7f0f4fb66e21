// Initialisation of a water circuit (slot 9, default reference) from its
// charge and one temperature: the initial pressure and the mean density of
// the ordinary volumes, the mass the level chambers collect, the state every
// volume takes in the first evaluation, and the charges the circuit refuses.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "runtime/settings/run_type_flags.h"
#include "../support/component_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::Answer;
using qortest::TpfRun;

// psat(373.15 K) of the rank-0 water equation by an independent solve;
// IAPWS-95 gives 101418 Pa (within 0.5 %).
constexpr double kP0 = 101235.995;
// The saturated vapour density there; IAPWS-95 0.5981 kg/m3.
constexpr double kRhoV = 0.5985469;

// The circuit: ordinary volumes and level chambers of one charge-initialised
// fluid.
struct Circuit {
  double charge, T0;
  double V;       // one ordinary volume (m3), none when 0
  double Vl;      // one level chamber (m3), none when < 0
  int initType;   // 1 or 2
};

class ChargeInit : public qortest::WaterVolumes {
 protected:
  void SetUp() override {}  // the fluid is registered by Build

  // Registers water with charge setting 2 and declares the volumes; the
  // component of the ordinary volume and of the level chamber (-1: none).
  void Build(const Circuit &k) {
    ASSERT_EQ(tpf.Start(), 0);
    int status = 0;
    ASSERT_EQ(fluid = TpfRun::Register(qortest::kWaterSlot + 1, 1, 0, &status, 2, k.charge, k.T0),
              1);
    TpfRun::DefaultReference(fluid);
    Fluid().init_type = k.initType;
    if (k.V > 0.0) {
      volume_ = NewComponent();
      tpf_vol_sum_(&volume_, &k.V);
    }
    if (k.Vl >= 0.0) {
      level_ = NewComponent();
      tpf_vol_rd_(&level_, &k.Vl);
    }
  }
  static TpfFluid &Fluid() { return tpf_get_first_fluid_()[1]; }
  // The first evaluation's bookkeeping: its status.
  int FirstEvaluation() {
    tpf.run.firstCall();
    return Bookkeep(0);
  }
  double Saturated(double T, bool liquid) const {
    double rho_v = 0, rho_l = 0, psat = 0;
    tpf_sat3_t_(&T, &rho_v, &rho_l, &psat, &fluid);
    return liquid ? rho_l : rho_v;
  }

  int volume_ = -1, level_ = -1;
};

TEST_F(ChargeInit, OrdinaryVolumesHoldTheMeanDensityAtThePressureOfT0) {
  Build({10.0, 373.15, 1.0, -1.0, 1});
  ASSERT_EQ(FirstEvaluation(), 0) << tpf.messages.err();
  EXPECT_EQ(Fluid().rho_mean, 10.0);
  EXPECT_NEAR(Fluid().p0, kP0, 1e-6 * kP0);
  EXPECT_NEAR(Fluid().p0, 101418.0, 5e-3 * 101418.0);

  // The volume's state request takes the charge's state and writes it into
  // the caller's variables.
  Answer a;
  a.p = 2e5;
  a.rho = 500.0;
  tpf_thermo_(&volume_, &a.p, &a.rho, &a.T, &a.h, &a.x, &a.rho_v, &a.rho_l, &a.Tsat, &a.state);
  EXPECT_EQ(a.p, Fluid().p0);
  EXPECT_EQ(a.rho, 10.0);
  EXPECT_NEAR(a.T, 373.15, 1e-6);
  EXPECT_GT(a.x, 0.0);
  EXPECT_LT(a.x, 1.0);
}

TEST_F(ChargeInit, ARestartedRunKeepsItsStates) {
  Build({10.0, 373.15, 1.0, -1.0, 1});
  for (const int bits : {QOR_RUN_CONTINUATION, QOR_RUN_USE_FINAL_VALUES}) {
    SCOPED_TRACE(bits);
    ValidateRuntype(QOR_RUN_DYNAMIC | bits);
    Fluid().rho_mean = -3.0;  // a value the charge would replace
    ASSERT_EQ(FirstEvaluation(), 0);
    EXPECT_EQ(Fluid().rho_mean, -3.0);
    double p = 2e5, rho = 500.0;
    Answer a;
    tpf_thermo_(&volume_, &p, &rho, &a.T, &a.h, &a.x, &a.rho_v, &a.rho_l, &a.Tsat, &a.state);
    EXPECT_EQ(p, 2e5);
    EXPECT_EQ(rho, 500.0);
  }
}

TEST_F(ChargeInit, LevelChambersCollectTheLiquidOfATwoPhaseCharge) {
  Build({100.0, 373.15, 1.0, 0.5, 1});
  ASSERT_EQ(FirstEvaluation(), 0) << tpf.messages.err();
  EXPECT_NEAR(Fluid().rho_mean, kRhoV, 1e-6 * kRhoV);
  EXPECT_NEAR(Fluid().level_mass, 100.0 - kRhoV * 1.0, 1e-6);
  EXPECT_NEAR(Fluid().p0, kP0, 1e-6 * kP0);

  double p = 2e5, rho = 500.0;
  Answer a;
  tpf_thermo_(&level_, &p, &rho, &a.T, &a.h, &a.x, &a.rho_v, &a.rho_l, &a.Tsat, &a.state);
  EXPECT_EQ(p, Fluid().p0);
  EXPECT_EQ(rho, Fluid().level_mass / 0.5);
}

// The three shares of procedure B and the level chambers of procedure A with
// init type 2, against the saturated densities at T0. One run per circuit.
struct ShareCase {
  const char *what;
  Circuit circuit;
  // Expected from m, V, Vl and the saturated liquid density rho_l.
  double (*rho_mean)(double m, double V, double Vl, double rho_l);
  double (*level_mass)(double m, double V, double Vl, double rho_l);
};

class LevelShares : public ChargeInit, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(LevelShares, FromTheSaturatedDensities) {
  const ShareCase &k = GetParam();
  Build(k.circuit);
  ASSERT_EQ(FirstEvaluation(), 0) << tpf.messages.err();
  const double rho_l = Saturated(k.circuit.T0, true);
  const Circuit &c = k.circuit;
  EXPECT_NEAR(Fluid().rho_mean, k.rho_mean(c.charge, c.V, c.Vl, rho_l), 1e-7 * Fluid().rho_mean);
  EXPECT_NEAR(Fluid().level_mass, k.level_mass(c.charge, c.V, c.Vl, rho_l),
              1e-7 * Fluid().level_mass);
}

double Mean(double m, double V, double Vl, double) { return m / (V + Vl); }
double MeanShare(double m, double V, double Vl, double) { return m / (V + Vl) * Vl; }

INSTANTIATE_TEST_SUITE_P(
    ChargeInit, LevelShares,
    ::testing::Values(
        // (V + Vl) rho_l = 1437.5 kg at 373.15 K: 1437 kg overfills the
        // chambers, which hold saturated liquid; the rest fills the volume.
        ShareCase{"overflow", {1437.0, 373.15, 1.0, 0.5, 1},
                  [](double m, double, double Vl, double rho_l) { return m - Vl * rho_l; },
                  [](double, double, double Vl, double rho_l) { return Vl * rho_l; }},
        // Below the saturated-vapour charge (1.5 x 0.5985 kg): no liquid.
        ShareCase{"no liquid", {0.5, 373.15, 1.0, 0.5, 1}, &Mean, &MeanShare},
        ShareCase{"init type 2 spreads evenly", {100.0, 373.15, 1.0, 0.5, 2}, &Mean, &MeanShare}),
    [](const ::testing::TestParamInfo<ShareCase> &info) {
      std::string name = info.param.what;
      for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Refusals end the run with their lines and the fatal lines. One run per
// circuit.
struct RefusalCase {
  const char *what;
  Circuit circuit;
  const char *lines;
};

class RefusedCharge : public ChargeInit, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedCharge, EndsTheRunWithItsLines) {
  const RefusalCase &k = GetParam();
  Build(k.circuit);
  tpf.messages.clear();
  EXPECT_EQ(FirstEvaluation(), 1);
  EXPECT_EQ(tpf.messages.err(), std::string(k.lines) + "\nFatal error \nTerminating the program.\n");
}

#define FLUID_1 "\nTemperature and charge initialisation: index of fluid = 1"
INSTANTIATE_TEST_SUITE_P(
    ChargeInit, RefusedCharge,
    ::testing::Values(
        RefusalCase{"no_volume", {10.0, 373.15, 0.0, -1.0, 1},
                    FLUID_1 "\nThere is no volume in your system  "},
        RefusalCase{"negative_charge_level_chambers", {-1.0, 373.15, 1.0, 0.5, 1},
                    FLUID_1 "\nThe refrigerant charge must be strictly positive  "},
        RefusalCase{"zero_charge", {0.0, 373.15, 1.0, -1.0, 1},
                    FLUID_1 "\nThe refrigerant charge must be strictly positive  "},
        RefusalCase{"below_the_triple_point", {10.0, 270.0, 1.0, -1.0, 1},
                    FLUID_1 "\nThe temperature (270.00 K) exceeds the validity domain"
                            "\nMin = 273.16 K\n"},
        RefusalCase{"below_the_triple_point_level_chambers", {10.0, 270.0, 1.0, 0.5, 1},
                    FLUID_1 "\nThe temperature (270.00 K) exceeds the validity domain"
                            "\nMin = 273.16 K\n"},
        // A level chamber takes level_mass / level_volume: without volume it
        // has no state.
        RefusalCase{"level_chambers_without_volume", {10.0, 373.15, 1.0, 0.0, 1},
                    FLUID_1 "\nThe level chambers have no volume  "},
        RefusalCase{"level_chambers_without_volume_init_type_2", {10.0, 373.15, 1.0, 0.0, 2},
                    FLUID_1 "\nThe level chambers have no volume  "},
        // rho_l(373.15 K) = 958.1 kg/m3 (IAPWS-95 958.35).
        RefusalCase{"above_the_liquid_charge", {2000.0, 373.15, 1.0, -1.0, 1},
                    "\nThe initial charge: 2.000e+03 kg "
                    "\nis greater than the charge at liquid saturation: 9.581e+02 kg "},
        RefusalCase{"above_the_liquid_charge_level_chambers", {2000.0, 373.15, 1.0, 0.5, 1},
                    "\nThe initial charge: 2.000e+03 kg "
                    "\nis greater than the charge at liquid saturation: 1.437e+03 kg "},
        // Init type 2 checks (V + Vl) rho_l first.
        RefusalCase{"above_the_liquid_charge_init_type_2", {2000.0, 373.15, 1.0, 0.5, 2},
                    "\nThe initial charge: 2.000e+03 kg "
                    "\nis greater than the charge at liquid saturation: 1.437e+03 kg "},
        RefusalCase{"supercritical_too_hot", {10.0, 5000.0, 1.0, -1.0, 1},
                    "\nThe temperature (5000.00 K) exceeds the validity domain"
                    "\nMax = 1350.00 K\n"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.what); });

}  // namespace
