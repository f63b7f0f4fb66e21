// The two-phase fluid definition and the constant-state source called
// directly: water's published constants, its enthalpy and entropy reference
// by every reference state, the database mapping, the checks, the
// per-evaluation hand-over to the two-phase library, and the fixed states a
// source publishes.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "circuit/submodels/tpf_fp01.h"
#include "support/submodel_run.h"
#include "support/two_phase_parts.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::FatalLines;
using qortest::FluidDefinition;
using qortest::Saturation;
using qortest::StateSource;

struct Fluid : qortest::SubmodelRun {
  static double H(double p, double T, int fluid) {
    int phase = -1, warning = 0;
    const double v = tpf_pt_to_v_(&p, &T, &phase, &warning, &fluid);
    return tpf_h_(&v, &T, &fluid);
  }
  static double S(double p, double T, int fluid) {
    int phase = -1, warning = 0;
    const double v = tpf_pt_to_v_(&p, &T, &phase, &warning, &fluid);
    return tpf_s_(&v, &T, &fluid);
  }
  static const TpfFluid &Record(int handle) { return tpf_get_first_fluid_()[handle]; }
};

TEST_F(Fluid, WaterPublishesItsCriticalPointAndMolarMass) {
  FluidDefinition water;
  water.RP[3] = 2.5;
  water.RP[4] = 1.5;
  water.RP[5] = 0.25;
  water.RP[6] = 3.0;
  water.RP[7] = 0.5;
  water.Init();
  EXPECT_EQ(err(), "");
  EXPECT_EQ(water.handle(), 1);
  EXPECT_EQ(Record(1).slot, 9) << "catalogue row 9";
  // Water's critical point and molar mass as the catalogue gives them.
  EXPECT_NEAR(water.pc, 220.64, 1e-12 * 220.64);
  EXPECT_NEAR(water.Tc, 647.096 - 273.15, 1e-12 * 373.946);
  EXPECT_NEAR(water.rhoc, 18.01528 * 17.87371609, 1e-12 * 322.0);
  EXPECT_EQ(water.molarMass, 18.01528);
  // The parameters converted in place: the reference pressure to Pa, the
  // four reference values times 1000, the rest untouched.
  const std::vector<double> expected = {20.0, 0.0, 20.0, 250000.0, 1500.0, 250.0, 3000.0, 500.0};
  EXPECT_EQ(std::vector<double>(water.RP, water.RP + 8), expected);
}

// Where the zero of enthalpy and entropy lies, by reference state. The
// default (state 1) is the steam-table zero: vapour at 20 degC and 1000 Pa
// with h and s of IAPWS-95; a default on the saturated liquid ignores the
// parameters; states 2 to 4 take the user's values at their point.
struct ReferenceCase {
  const char *name;
  int database, state;
  double Tref, pref, href, sref, hIdeal, sIdeal;  // degC, bar, kJ/kg, kJ/(kg K), MJ/kg, MJ/(kg K)
  enum Point { kAtState, kSaturatedLiquid, kIdealGas } point;
  double T, p;  // where h and s are evaluated (K, Pa)
  double h, s;  // what they must be there
};

const ReferenceCase kReferences[] = {
    {"default: vapour at 20 degC and 1000 Pa", 9, 1, 80.0, 3.0, 7.0, 1.0, 0, 0,
     ReferenceCase::kAtState, 293.15, 1000.0, 2538199.57583, 9060.47089882},
    {"user's single-phase point", 9, 2, 50.0, 1.0, 200.0, 0.7, 0, 0, ReferenceCase::kAtState,
     323.15, 100000.0, 200000.0, 700.0},
    {"saturated liquid at 20 degC", 9, 3, 20.0, 1.0, 100.0, 0.3, 0, 0,
     ReferenceCase::kSaturatedLiquid, 293.15, 0.0, 100000.0, 300.0},
    // the ideal-gas values reach the reference step as 10^6 x the parameter
    {"ideal gas at 298 K", 9, 4, 20.0, 1.0, 0.0, 0.0, 0.5, 0.002, ReferenceCase::kIdealGas,
     298.0, 0.0, 500000.0, 2000.0},
};

TEST_F(Fluid, ReferenceStatesPlaceTheZeroOfEnthalpyAndEntropy) {
  int index = 0;  // one fluid definition per case, each its own index
  for (const ReferenceCase &k : kReferences) {
    SCOPED_TRACE(k.name);
    FluidDefinition fluid;
    fluid.IP[0] = ++index;
    fluid.IP[1] = k.database;
    fluid.IP[5] = k.state;
    const double values[] = {k.Tref, k.pref, k.href, k.sref, k.hIdeal, k.sIdeal};
    for (int i = 0; i < 6; ++i) fluid.RP[2 + i] = values[i];
    fluid.Init();
    ASSERT_EQ(err(), "");
    const int f = fluid.handle();
    double h = 0, s = 0, T = k.T;
    switch (k.point) {
      case ReferenceCase::kAtState:
        h = H(k.p, T, f);
        s = S(k.p, T, f);
        break;
      case ReferenceCase::kSaturatedLiquid: {
        double rho_v = 0, rho_l = 0, psat = 0;
        tpf_sat3_t_(&T, &rho_v, &rho_l, &psat, &f);
        h = tpf_h_2_(&rho_l, &T, &f);
        s = tpf_s_2_(&rho_l, &T, &f);
        break;
      }
      case ReferenceCase::kIdealGas: {
        const double v = 1e20;
        h = tpf_h_(&v, &T, &f);
        s = tpf_s_(&v, &T, &f);
        break;
      }
    }
    EXPECT_NEAR(h, k.h, 1e-9 * std::fabs(k.h));
    EXPECT_NEAR(s, k.s, 1e-9 * std::fabs(k.s));
  }
}

// The run function, first in every evaluation: the flag goes to the library
// unchanged and the totals open at 0, filled by the volumes after it.
TEST_F(Fluid, RunHandsTheFlagOverAndOpensTheTotals) {
  FluidDefinition water;
  water.Init();
  for (const int flag : {0, 1, 2}) {
    water.mass = water.volume = -1.0;
    water.Run(flag);
    EXPECT_EQ(tpf_get_iconesp_struct_()->fp_flag, flag);
    EXPECT_EQ(water.mass, 0.0) << "no volume: nothing to add";
    EXPECT_EQ(water.volume, 0.0);
  }
  qortest::Chamber chamber;
  chamber.Init();
  water.Run(0);
  chamber.Run();
  EXPECT_DOUBLE_EQ(water.mass, chamber.rho * 0.001);
  EXPECT_DOUBLE_EQ(water.volume, 1.0);
  EXPECT_EQ(err(), "");
}

// Each failing check prints its line, all of them before the fatal lines.
struct CheckCase {
  const char *name;
  int real = -1;
  double value = 0;
  int integer = -1, ivalue = 0;
  std::string message;
};

TEST_F(Fluid, ChecksEndTheStartUp) {
  const CheckCase cases[] = {
      {"reference temperature", 2, -273.15, -1, 0, "\nreference temperature must be > -273.15 \xB0" "C "},
      {"reference pressure", 3, 0.0, -1, 0, "\nreference pressure must be > 0  "},
      {"charge with use charge 2", 1, 0.0, 6, 2, "\ninitial charge must be > 0  "},
      {"initial temperature", 0, -300.0, -1, 0, "\ninitial temperature must be > -273.15 \xB0" "C  "},
      {"index of fluid", -1, 0, 0, 100, "\nindex of fluid must be in range [1..99].\n"},
      {"database index", -1, 0, 1, 31, "\nfluid index in database must be in range [1..30].\n"},
      {"equation of state 4", -1, 0, 2, 4, "\nequation of state must be in range [1..3].\n"},
      {"equation of state 23", -1, 0, 3, 3, "\nequation of state must be in range [1..2].\n"},
      {"equation of state 5", -1, 0, 4, 0, "\nequation of state must be in range [1..2].\n"},
      {"reference state", -1, 0, 5, 5, "\nreference state must be in range [1..4].\n"},
      {"use charge", -1, 0, 6, 3, "\nuse charge and temperature must be in range [1..2].\n"},
      {"global initialisation", -1, 0, 7, 0,
       "\ntype of global initialization must be in range [1..2].\n"},
  };
  for (const CheckCase &k : cases) {
    SCOPED_TRACE(k.name);
    capture.clear();
    FluidDefinition fluid;
    if (k.real >= 0) fluid.RP[k.real] = k.value;
    if (k.integer >= 0) fluid.IP[k.integer] = k.ivalue;
    EXPECT_EQ(ExitStatus([&] { fluid.Init(); }), 1);
    EXPECT_EQ(err(), k.message + FatalLines("TPF_FP01", 1));
    EXPECT_EQ(tpf_get_iconesp_struct_(), nullptr) << "nothing registered";
  }
  // Without the charge setting a charge of 0 is no error.
  FluidDefinition noCharge;
  capture.clear();
  EXPECT_EQ(ExitStatus([&] { noCharge.Init(); }), -1);
  EXPECT_EQ(err(), "");
}

TEST_F(Fluid, SecondDefinitionOfAnIndexEndsTheStartUp) {
  FluidDefinition first, second;
  first.Init(1);
  EXPECT_EQ(ExitStatus([&] { second.Init(2); }), 1);
  EXPECT_EQ(err(),
            "\nIndex of fluid 1 (declared as 1) already used by another fluid (index_mod = 1)"
            "\nproperty definition submodel !" +
                FatalLines("TPF_FP01", 2));
}

// The database as a table: the property slot (counted from 1) of every
// database index with its equation-of-state choices, and the default
// reference. Defaults on the saturated liquid use 0 degC, h 200 kJ/kg and
// s 1 kJ/(kg K) as reference state 3 at 100000 Pa, whatever the parameters
// hold; the others a state at 20 degC and 1000 Pa (1 MPa for index 30).
TEST(FluidDatabase, IndexAndEquationChooseTheSlotAndDefaultReference) {
  // slot by database index with every equation parameter 1
  const int slots[30] = {1,  29, 24, 2,  3,  4,  5,  23, 10, 6,  21, 26, 19, 22, 27,
                         16, 33, 28, 7,  14, 15, 17, 9,  8,  12, 30, 35, 18, 31, 34};
  const std::set<int> saturated = {4,  5,  11, 13, 14, 15, 16, 18, 19, 20,
                                   21, 22, 23, 24, 25, 26, 27, 28, 29};
  // parameters as the definition leaves them in SI: 60 degC, 7e5 Pa,
  // 9e5 J/kg, 5000 J/(kg K)
  const double RP[8] = {20.0, 0.0, 60.0, 7e5, 9e5, 5000.0, 0.0, 0.0};
  for (int index = 1; index <= 30; ++index) {
    SCOPED_TRACE(index);
    const int IP[8] = {1, index, 1, 1, 1, 1, 1, 1};
    const qorcircuit::FluidChoice c = qorcircuit::ChooseFluid(RP, IP);
    EXPECT_EQ(c.slot, slots[index - 1]);
    if (saturated.count(index) != 0) {
      EXPECT_EQ(c.reference, 3);
      EXPECT_EQ(c.T, 0.0);
      EXPECT_EQ(c.p, 100000.0);
      EXPECT_EQ(c.h, 200000.0);
      EXPECT_EQ(c.s, 1000.0);
    } else {
      EXPECT_EQ(c.reference, 1);
      EXPECT_EQ(c.T, 20.0);
      EXPECT_EQ(c.p, index == 30 ? 1000000.0 : 1000.0);
    }
  }
  const int waterIP[8] = {1, 9, 1, 1, 1, 1, 1, 1};
  const qorcircuit::FluidChoice water = qorcircuit::ChooseFluid(RP, waterIP);
  EXPECT_EQ(water.h, 2538199.57583);
  EXPECT_EQ(water.s, 9060.47089882);

  // The equation parameters act on database indices 4, 23 and 5 only.
  struct Case {
    int database, eos4, eos23, eos5, slot;
  };
  const Case cases[] = {{23, 1, 2, 1, 20}, {23, 3, 1, 2, 9}, {4, 3, 1, 1, 13}, {4, 2, 2, 2, 11},
                        {4, 1, 2, 2, 2},   {5, 3, 2, 2, 32}, {5, 2, 1, 1, 3},  {9, 3, 2, 2, 10}};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "database index " << k.database);
    const int IP[8] = {1, k.database, k.eos4, k.eos23, k.eos5, 1, 1, 1};
    EXPECT_EQ(qorcircuit::ChooseFluid(RP, IP).slot, k.slot);
  }

  // Other reference states take the parameters as they are.
  for (const int state : {2, 3, 4}) {
    const int IP[8] = {1, 4, 1, 1, 1, state, 1, 1};
    const qorcircuit::FluidChoice c = qorcircuit::ChooseFluid(RP, IP);
    EXPECT_EQ(c.reference, state);
    EXPECT_EQ(c.T, 60.0);
    EXPECT_EQ(c.p, 7e5);
    EXPECT_EQ(c.h, 9e5);
    EXPECT_EQ(c.s, 5000.0);
  }
}

// ---- The constant-state source

struct Source : Fluid {
  FluidDefinition water;
  void SetUp() override { water.Init(); }
};

TEST_F(Source, TwoPhaseStateAtAVapourFraction) {
  StateSource source;
  source.Init();
  ASSERT_EQ(err(), "");
  const Saturation sat(1e6);
  EXPECT_EQ(source.p, 10.0);
  EXPECT_EQ(source.superheat, 0.0);
  EXPECT_EQ(source.x, 0.5);
  EXPECT_NEAR(source.dpc, 10.0 - 220.64, 1e-12);
  EXPECT_NEAR(source.T, sat.Tsat - 273.15, 1e-9);
  EXPECT_NEAR(source.T, 179.88, 0.5) << "IAPWS-95 saturation at 1 MPa";
  // the mixture's density: its specific volume is the mean of the phases'
  EXPECT_NEAR(1.0 / source.rho, 0.5 / sat.rho_v + 0.5 / sat.rho_l, 1e-9 / source.rho);
  EXPECT_EQ(source.component, 0.0);
  EXPECT_EQ(source.IS[0], 0);
  const TpfComponent &c = tpf_get_first_cnum_()[0];
  EXPECT_EQ(c.is_psource, 1);
  EXPECT_EQ(c.is_volume, 0) << "the charge initialisation never reaches a source";
  EXPECT_EQ(c.p, 1e6) << "the cached state is the published one";
  EXPECT_EQ(c.rho, source.rho);
  // The parameters hold Pa and J/kg; the index of fluid stays declared.
  EXPECT_EQ(source.RP[0], 1e6);
  EXPECT_EQ(source.IP[0], 1);
}

TEST_F(Source, PublishedStateByTypeOfInitialisation) {
  const Saturation sat(1e6);
  const double Tsat = sat.Tsat - 273.15;
  struct Case {
    const char *name;
    int type;
    double h, T, superheat;             // parameters (kJ/kg, degC, K)
    double xOut, TOut, superheatOut;  // published
  };
  const Case cases[] = {
      {"superheat 10 K", 4, 0, 0, 10.0, 1.0, Tsat + 10.0, 10.0},
      {"superheat 0", 4, 0, 0, 0.0, 0.0, Tsat, 0.0},
      {"vapour at 200 degC", 2, 0, 200.0, 0, 1.0, 200.0, 200.0 - Tsat},
      {"liquid at 100 degC", 2, 0, 100.0, 0, 0.0, 100.0, 100.0 - Tsat},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    StateSource source;
    source.IP[1] = k.type;
    source.RP[1] = k.h;
    source.RP[2] = k.T;
    source.RP[4] = k.superheat;
    source.Init();
    ASSERT_EQ(err(), "");
    EXPECT_EQ(source.x, k.xOut);
    EXPECT_NEAR(source.T, k.TOut, 1e-9);
    EXPECT_NEAR(source.superheat, k.superheatOut, 1e-9);
    EXPECT_LT(source.dpc, 0.0);
  }
  // IAPWS-95 at 1 MPa: h = 2828.26 kJ/kg at 200 degC, 419.84 kJ/kg at
  // 100 degC. The library's water is a shorter multiparameter equation; its
  // enthalpies differ from IAPWS-95 by 0.3 % in the vapour and 1.4 % in the
  // liquid here.
  StateSource vapour, liquid;
  vapour.IP[1] = liquid.IP[1] = 2;
  vapour.RP[2] = 200.0;
  liquid.RP[2] = 100.0;
  vapour.Init();
  liquid.Init();
  EXPECT_NEAR(vapour.h, 2828.26, 5e-3 * 2828.26);
  EXPECT_NEAR(liquid.h, 419.84, 2e-2 * 419.84);
  // By enthalpy, the liquid's own enthalpy gives its temperature back.
  StateSource byEnthalpy;
  byEnthalpy.IP[1] = 1;
  byEnthalpy.RP[1] = liquid.h;
  byEnthalpy.Init();
  EXPECT_NEAR(byEnthalpy.T, 100.0, 1e-6);
  EXPECT_NEAR(byEnthalpy.rho, liquid.rho, 1e-6 * liquid.rho);
  EXPECT_EQ(byEnthalpy.x, 0.0);
}

TEST_F(Source, RejectedStatesEndTheStartUp) {
  struct Case {
    const char *name;
    int fluid, type;
    double p;
    std::string message;
  };
  const Case cases[] = {
      {"above the critical point", 1, 3, 250.0,
       "\nPressure is above the critical point (220.64 barA).\n"
       "This is not compatible with two-phase flow.\n"},
      {"type of initialisation", 1, 5, 10.0, "\ntype of initialization must be in range [1..4].\n"},
      {"undeclared fluid", 2, 3, 10.0, "\nIndex of fluid n\xB0 2 is not defined \n"},
      {"index of fluid", 100, 3, 10.0,
       "\nIndex of fluid n\xB0 100 is not defined \n\nindex of fluid must be in range [1..99].\n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    capture.clear();
    StateSource source;
    source.IP[0] = k.fluid;
    source.IP[1] = k.type;
    source.RP[0] = k.p;
    EXPECT_EQ(ExitStatus([&] { source.Init(); }), 1);
    EXPECT_EQ(err(), k.message + FatalLines("TPFCPHS000", 1));
    EXPECT_EQ(source.IP[0], k.fluid) << "the declared index stays";
  }
}

}  // namespace
