// The two-phase volumes called directly on water: the chamber's balances and
// published state, the level vessels' start, volume, port bands and port
// densities, their balances and outputs, and the checks of all three.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qorboil_circuit.h"
#include "qortpf_circuit.h"
#include "support/fixture_network.h"
#include "support/submodel_run.h"
#include "support/two_phase_parts.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::Chamber;
using qortest::FatalLines;
using qortest::FluidDefinition;
using qortest::HeatedVessel;
using qortest::LevelVessel;
using qortest::Saturation;
using qortest::WarningLine;

struct Volumes : qortest::SubmodelRun {
  FluidDefinition water;
  int one = 1;
  void SetUp() override { water.Init(); }
};

// ---- Chamber

TEST_F(Volumes, ChamberStartsFromItsOwnStateInSIUnits) {
  Chamber c;
  c.Init();
  ASSERT_EQ(err(), "");
  EXPECT_EQ(c.p, 5.0) << "the pressure state stays in bar";
  // IAPWS-95 at 0.5 MPa and 200 degC: 2.35277 kg/m3; the library's water
  // stays within 0.5 % of it.
  EXPECT_NEAR(c.rho, 2.3527667638663, 5e-3 * 2.35);
  EXPECT_EQ(c.component, 0.0);
  EXPECT_EQ(c.RP[0], 500000.0);
  EXPECT_EQ(c.RP[5], 0.001);
  EXPECT_EQ(c.IP[0], 1) << "the handle of fluid 1";
  EXPECT_EQ(tpf_get_first_cnum_()[0].is_volume, 1);
  EXPECT_EQ(tpf_get_first_fluid_()[1].volume, 0.001);
}

TEST_F(Volumes, ClosedChamberWithoutHeatStandsStill) {
  Chamber c;
  c.Init();
  water.Run();
  c.Run();
  EXPECT_EQ(c.dp, 0.0);
  EXPECT_EQ(c.drho, 0.0);
  EXPECT_EQ(c.p, 5.0) << "back in bar";
  EXPECT_NEAR(c.T, 200.0, 1e-6);
  EXPECT_EQ(c.x, 1.0) << "superheated";
  EXPECT_NEAR(c.superheat, 200.0 - (Saturation(5e5).Tsat - 273.15), 1e-9);
  EXPECT_GT(c.superheat, 0.0);
  EXPECT_NEAR(c.h, 2855.9, 5e-3 * 2855.9) << "IAPWS-95: 2855.9 kJ/kg at 0.5 MPa and 200 degC";
  EXPECT_EQ(c.mass, c.rho * 0.001);
  EXPECT_EQ(water.mass, c.mass);
  EXPECT_EQ(water.volume, 1.0);
}

// Heat alone into a closed rigid volume: dT/dt = Q / (m cv), so
// dp/dt = (dp/dT)v Q / (m cv), and the density stays.
TEST_F(Volumes, HeatRaisesThePressureOfAClosedChamber) {
  Chamber c;
  c.RP[6] = 1000.0;
  c.Init();
  water.Run();
  c.Run();
  EXPECT_EQ(c.drho, 0.0);
  const int f = 1;
  const double T = c.T + 273.15, m = c.rho * 0.001;
  const double expected = tpf_dpdt_2_(&c.rho, &T, &f) * 1000.0 / (m * tpf_dudt_2_(&c.rho, &T, &f)) / 100000.0;
  EXPECT_NEAR(c.dp, expected, 1e-9 * expected);
  EXPECT_NEAR(c.dp, 3.0705, 1e-2 * 3.0705) << "IAPWS-95, within the library's 0.5 % in cv and (dp/dT)v";
}

TEST_F(Volumes, SubcooledChamberPublishesNoVapour) {
  Chamber c;
  c.RP[2] = 50.0;
  c.Init();
  water.Run();
  c.Run();
  EXPECT_EQ(c.x, 0.0);
  EXPECT_NEAR(c.superheat, 50.0 - (Saturation(5e5).Tsat - 273.15), 1e-9);
  EXPECT_LT(c.superheat, 0.0);
}

// Flows entering at the ports: the mass balance gives d(rho)/dt = sum m / V.
TEST_F(Volumes, PortFlowsFillTheChamber) {
  Chamber c;
  c.Init();
  c.M1 = 0.002;
  c.M2 = -0.0005;
  c.H1 = 0.002 * 2855.9e3;
  c.H2 = -0.0005 * 2855.9e3;
  water.Run();
  c.Run();
  EXPECT_NEAR(c.drho, 1.5, 1e-9);
}

TEST_F(Volumes, ChamberChecksEndTheStartUp) {
  struct Case {
    const char *name;
    double volume;
    int fluid, type;
    std::string message;
  };
  const Case cases[] = {
      {"volume 0 L", 0.0, 1, 2, "\nthe volume of the component must be > 0 "},
      {"type 5", 1.0, 1, 5, "\ntype of initialization must be in range [1..4].\n"},
      {"undeclared fluid", 1.0, 3, 2, "\nIndex of fluid n\xB0 3 is not defined \n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    capture.clear();
    Chamber c;
    c.RP[5] = k.volume;
    c.IP[0] = k.fluid;
    c.IP[1] = k.type;
    EXPECT_EQ(ExitStatus([&] { c.Init(); }), 1);
    EXPECT_EQ(err(), k.message + FatalLines("TPFCH000", 1));
  }
  // A state the library refuses prints its reason, then the fatal lines.
  capture.clear();
  Chamber zero;
  zero.RP[0] = 0.0;
  EXPECT_EQ(ExitStatus([&] { zero.Init(); }), 1);
  EXPECT_NE(err().find("\npressure must be > 0 barA "), std::string::npos) << err();
  EXPECT_NE(err().find(FatalLines("TPFCH000", 1)), std::string::npos);
}

// ---- Level vessels

TEST_F(Volumes, VesselStartsSaturatedWithItsShareOfLiquid) {
  LevelVessel v;
  v.Init();
  ASSERT_EQ(err(), "");
  const Saturation sat(1e6);
  EXPECT_EQ(v.rho, (50.0 * sat.rho_l + 50.0 * sat.rho_v) * 0.01);
  EXPECT_NEAR(v.rho, (887.13 + 5.145) / 2.0, 5e-3 * 446.14) << "IAPWS-95";
  EXPECT_EQ(v.p, 10.0);
  EXPECT_EQ(v.volume, 2.0);
  EXPECT_EQ(v.RS[11], 0.002);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(v.C[k], k + 1.0) << "after the vessel's component 0";
  EXPECT_EQ(tpf_get_first_cnum_()[0].is_level_chamber, 1);
  EXPECT_EQ(tpf_get_first_cnum_()[1].is_level_chamber, 0) << "ports are never volumes";
  EXPECT_EQ(tpf_get_first_fluid_()[1].level_volume, 0.002);
  EXPECT_EQ(tpf_get_first_fluid_()[1].level_count, 1);

  for (const double percent : {0.0, 100.0}) {
    LevelVessel empty;
    empty.RP[1] = percent;
    empty.Init();
    EXPECT_EQ(empty.rho, percent == 0.0 ? sat.rho_v : sat.rho_l);
  }
}

TEST_F(Volumes, CylinderGeometryGivesTheVolume) {
  LevelVessel v;
  v.IP[1] = 1;
  v.RP[2] = 1000.0;  // D = H = 1 m
  v.RP[3] = 7.0;     // not used, still checked
  v.Init();
  EXPECT_NEAR(v.volume, 785.3981633974483, 1e-12 * 785.4);
  EXPECT_EQ(v.RS[11], v.volume * 0.001);
  EXPECT_EQ(v.RP[2], 1.0);
  EXPECT_EQ(v.RP[4], 1.0);
}

TEST_F(Volumes, PortBandsFollowThePortHeights) {
  struct Case {
    double height, lower, upper;
  };
  const Case cases[] = {{0.0, 0.0, 0.01},     {4.0, 0.0, 0.01},   {500.0, 0.495, 0.505},
                        {1000.0, 0.99, 1.0},  {996.0, 0.99, 1.0}, {250.0, 0.245, 0.255}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.height);
    LevelVessel v;
    v.RP[6] = k.height;
    v.Init();
    EXPECT_NEAR(v.lower(1), k.lower, 1e-15);
    EXPECT_NEAR(v.upper(1), k.upper, 1e-15);
  }
}

// The port at half height sees vapour until the level reaches its band,
// a linear blend across it and liquid above it; the ports at the bottom and
// the top see liquid and vapour meanwhile. The choice is made afresh in
// every call, whatever the evaluation's flag.
TEST_F(Volumes, PortDensityFollowsTheLevelAcrossTheBand) {
  LevelVessel v;
  v.Init();
  const Saturation sat(1e6);
  const double span = sat.rho_l - sat.rho_v;
  struct Case {
    double alpha, middle;
  };
  const Case cases[] = {{0.3, sat.rho_v},
                        {0.495, sat.rho_v},
                        {0.5, (sat.rho_v + sat.rho_l) / 2.0},
                        {0.5025, sat.rho_v + 0.75 * span},
                        {0.505, sat.rho_l},
                        {0.7, sat.rho_l}};
  // in a locked evaluation too: the port density holds no branch
  run.locked();
  water.Run(1);
  for (const Case &k : cases) {
    SCOPED_TRACE(k.alpha);
    v.rho = sat.rho_v + k.alpha * span;
    v.Ports();
    EXPECT_NEAR(v.D[1], k.middle, 1e-9 * sat.rho_l);
    EXPECT_EQ(v.D[0], sat.rho_l) << "bottom port under the liquid";
    EXPECT_EQ(v.D[2], sat.rho_v) << "top port in the vapour";
    EXPECT_NEAR(v.RS[0], k.alpha, 1e-12);
    EXPECT_EQ(v.p, 10.0) << "back in bar";
    // the port's component holds the port's state
    EXPECT_EQ(tpf_get_first_cnum_()[2].rho, v.D[1]);
    EXPECT_EQ(tpf_get_first_cnum_()[2].p, 1e6);
    v.Run();
    EXPECT_NEAR(v.level, 100.0 * k.alpha, 1e-9);
  }
  EXPECT_EQ(err(), "");
}

TEST_F(Volumes, SinglePhaseContentsGiveTheMeanDensityAtEveryPort) {
  LevelVessel v;
  v.Init();
  water.Run();
  struct Case {
    double rho, level;
  };
  // subcooled liquid above rho_l, superheated vapour below rho_v at 10 bar
  for (const Case &k : {Case{950.0, 100.0}, Case{4.0, 0.0}}) {
    SCOPED_TRACE(k.rho);
    v.rho = k.rho;
    v.Ports();
    for (int port = 0; port < 3; ++port) EXPECT_EQ(v.D[port], k.rho);
    v.Run();
    EXPECT_EQ(v.level, k.level);
  }
}

TEST_F(Volumes, VesselRunPublishesItsStateAndAddsToTheTotals) {
  LevelVessel v;
  v.Init();
  water.Run();
  v.Ports();
  v.Run();
  const Saturation sat(1e6);
  EXPECT_EQ(v.dp, 0.0);
  EXPECT_EQ(v.drho, 0.0);
  EXPECT_NEAR(v.T, sat.Tsat - 273.15, 1e-9);
  EXPECT_EQ(v.level, 50.0);
  EXPECT_EQ(v.mass, 0.002 * v.rho / 0.001) << "grams";
  EXPECT_EQ(water.mass, 0.002 * v.rho);
  EXPECT_EQ(water.volume, 2.0);

  // 1 L at 1000 kg/m3 is 1 kg: 1000 g; 1000 L make 1000000 g.
  for (const double litres : {1.0, 1000.0}) {
    LevelVessel w;
    w.RP[3] = litres;
    w.Init();
    w.rho = 1000.0;
    w.Ports();
    w.Run();
    EXPECT_NEAR(w.mass, litres * 1000.0, 1e-12 * litres * 1000.0);
  }
  // Flows entering at all three ports add up.
  v.M[0] = 0.001;
  v.M[1] = 0.002;
  v.M[2] = -0.0005;
  v.Run();
  EXPECT_NEAR(v.drho, 0.0025 / 0.002, 1e-9);
}

TEST_F(Volumes, VesselChecksEndTheStartUp) {
  struct Case {
    const char *name;
    int real;
    double value;
    std::string message;
  };
  const Case cases[] = {
      {"percentage -1", 1, -1.0, "\nPercentage of liquid volume must be > 0.0 \n"},
      {"percentage 101", 1, 101.0, "\nPercentage of liquid volume muste be <= 100% \n"},
      {"port 1 below", 5, -1.0, "\nHeight at port 1 must be >= 0.0 \n"},
      {"port 2 above", 6, 1001.0, "\nHeight at port 2 must be <= the chamber height \n"},
      {"port 3 below", 7, -1.0, "\nHeight at port 3 must be >= 0.0 \n"},
      {"diameter", 2, 0.0, "\nChamber diameter must be > 0.0 \n"},
      {"volume", 3, 0.0, "\nChamber volume must be > 0.0 \n"},
      {"chamber height", 4, 0.0,
       "\nHeight at port 2 must be <= the chamber height \n"
       "\nHeight at port 3 must be <= the chamber height \n"
       "\nChamber height must be > 0.0 \n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    capture.clear();
    LevelVessel v;
    v.RP[k.real] = k.value;
    EXPECT_EQ(ExitStatus([&] { v.Init(); }), 1);
    EXPECT_EQ(err(), k.message + FatalLines("TPFFS00", 1));
  }
  capture.clear();
  LevelVessel geometry;
  geometry.IP[1] = 3;
  EXPECT_EQ(ExitStatus([&] { geometry.Init(); }), 1);
  EXPECT_EQ(err(), "\ngeometry definition must be in range [1..2].\n" + FatalLines("TPFFS00", 1));
}

// A port at height 0 is fatal for the heated vessel, which the three-port
// vessel accepts.
TEST_F(Volumes, HeatedVesselRefusesAPortAtTheBottom) {
  HeatedVessel h;
  h.RP[4] = 0.0;
  EXPECT_EQ(ExitStatus([&] { h.Init(); }), 1);
  EXPECT_EQ(err(), "\nHeight at port 1 must be > 0.0 \n" + FatalLines("TPFSCH00", 1));

  struct Case {
    const char *name;
    int real;
    double value;
    std::string message;
  };
  const Case cases[] = {
      {"volume", 2, 0.0, "\nthe volume of the component must be > 0 "},
      {"percentage 101", 1, 101.0, "\nPercentage of liquid volume muste be <= 100% \n"},
      {"chamber height", 3, -1.0,
       "\nChamber height must be > 0.0 \n\nHeight at port 1 must be <= the chamber height \n"
       "\nHeight at port 3 must be <= the chamber height \n"},
      {"port 3", 5, 1001.0, "\nHeight at port 3 must be <= the chamber height \n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    capture.clear();
    HeatedVessel v;
    v.RP[k.real] = k.value;
    EXPECT_EQ(ExitStatus([&] { v.Init(); }), 1);
    EXPECT_EQ(err(), k.message + FatalLines("TPFSCH00", 1));
  }
}

TEST_F(Volumes, HeatedVesselBoilsUnderItsThermalPort) {
  HeatedVessel v;
  v.Init();
  ASSERT_EQ(err(), "");
  EXPECT_EQ(v.C1, 1.0);
  EXPECT_EQ(v.C3, 2.0);
  EXPECT_NEAR(v.RS[5], 0.105, 1e-15);
  EXPECT_NEAR(v.RS[6], 0.095, 1e-15);
  EXPECT_NEAR(v.RS[7], 0.905, 1e-15);
  EXPECT_NEAR(v.RS[8], 0.895, 1e-15);
  const Saturation sat(4e5);
  v.Q2 = 500.0;
  water.Run();
  v.Ports();
  v.Run();
  EXPECT_GT(v.dp, 0.0);
  EXPECT_EQ(v.drho, 0.0);
  EXPECT_NEAR(v.T2, sat.Tsat - 273.15, 1e-9);
  EXPECT_NEAR(v.T2, 143.61, 0.5) << "IAPWS-95 saturation at 0.4 MPa";
  EXPECT_EQ(v.D1, sat.rho_l);
  EXPECT_EQ(v.D3, sat.rho_v);
  EXPECT_NEAR(v.level, 50.0, 1e-12);
  EXPECT_EQ(v.mass, v.rho * 0.002 / 0.001);
  EXPECT_EQ(water.volume, 2.0);
  EXPECT_EQ(v.p, 4.0);
}

// The status of a volume's component goes through its submodel: 1 (out of
// the equation's validity domain) prints the warning line and the call goes
// on, 2 (invalid) prints the fatal lines and ends the run. The heated
// vessel's run and its port-2 piece examine no status.
TEST_F(Volumes, ComponentStatusIsReportedByItsSubmodel) {
  Chamber c;
  c.Init();
  LevelVessel v;
  v.Init();
  HeatedVessel hv;
  hv.Init();
  struct Case {
    const char *name;
    int component;  // the volume's component
    std::function<void()> call;
    const char *type;  // nullptr: no report
  };
  const Case cases[] = {
      {"chamber run", 0, [&] { c.Run(); }, "TPFCH000"},
      {"vessel run", 1, [&] { v.Run(); }, "TPFFS00"},
      {"vessel port piece", 1, [&] { v.Ports(); }, "TPFFS00"},
      {"heated vessel port piece", 5, [&] { hv.D1 = tpfsch00_macro0_(&one, &hv.p, &hv.rho, hv.RP, hv.IP, hv.RS, hv.IS); }, "TPFSCH00"},
      {"heated vessel temperature piece", 5, [&] { hv.T2 = tpfsch00_macro1_(&one, &hv.p, &hv.rho, hv.RP, hv.IP, hv.RS, hv.IS); }, nullptr},
      {"heated vessel run", 5, [&] { hv.Run(); }, nullptr},
  };
  const double Tmax = tpf_get_first_fluid_()[1].Tmax;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    TpfComponent &record = tpf_get_first_cnum_()[k.component];
    // Warning: a state twice as hot as the equation's range, in a free
    // evaluation, noticed once by the library.
    water.Run(0);
    record.noticed = 0;
    record.state = 0;
    double *rho = k.component == 0 ? &c.rho : (k.component == 1 ? &v.rho : &hv.rho);
    const double p = k.component == 0 ? c.p : (k.component == 1 ? v.p : hv.p);
    const double saved = *rho;
    *rho = p * 100000.0 / (461.5 * 2.0 * Tmax);
    capture.clear();
    EXPECT_EQ(ExitStatus(k.call), -1);
    if (k.type != nullptr) {
      // the library's notice, then the warning line; the port pieces then
      // set the port's state, which the library may notice in turn
      const size_t notice = err().find("exceeds the validity domain");
      const size_t warning = err().find(WarningLine(k.type, 1));
      EXPECT_NE(warning, std::string::npos) << err();
      EXPECT_LT(notice, warning) << err();
    }
    *rho = saved;
    // Fatal: an invalid component.
    record.state = 2;
    capture.clear();
    EXPECT_EQ(ExitStatus(k.call), k.type != nullptr ? 1 : -1);
    EXPECT_EQ(err(), k.type != nullptr ? FatalLines(k.type, 1) : "");
    record.state = 0;
  }
}

}  // namespace

// ---- The fixture networks, run through the exports

namespace {

// Slots of qortpf_ and qorboil_ (netgen --report).
namespace charged {
enum Slot {
  kMass = 0, kVolume = 1, kChamberP = 8, kChamberRho = 9, kChamberX = 18, kChamberMass = 20,
  kVesselP = 23, kVesselRho = 36, kLevel = 38, kVesselMass = 39, kVesselVolume = 40,
  kSourceP = 43, kSourceRho = 44, kSourceX = 50
};
}  // namespace charged
namespace boil {
enum Slot {
  kMass = 0, kChamberP = 8, kChamberRho = 9, kChamberH = 17, kChamberMass = 20, kPortT = 21,
  kHeat = 22, kVesselP = 23, kVesselRho = 33, kVesselMass = 35
};
}  // namespace boil

class ChargedNetwork : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qortpf_"; }
  const QorCircuitDescriptor *Circuit() const override { return qortpf_circuit(); }
};

// Water: 1 kg at 100 degC in 1 L of chamber and 2 L of level vessel. The
// chamber holds saturated vapour at the charge's pressure, the vessel the
// rest; the chamber's own 50 bar and 300 degC are overridden, the source is
// not touched.
TEST_F(ChargedNetwork, FirstEvaluationTakesTheStatesFromTheCharge) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(Init(), 0) << err();
  const TpfFluid &water = tpf_get_first_fluid_()[1];
  int f = 1;
  double T0 = 373.15, rho_v = 0, rho_l = 0, psat = 0;
  tpf_sat3_t_(&T0, &rho_v, &rho_l, &psat, &f);
  EXPECT_EQ(Var(charged::kChamberP), water.p0 / 100000.0);
  EXPECT_NEAR(water.p0, psat, 1e-6 * psat) << "saturated at 100 degC";
  EXPECT_EQ(Var(charged::kChamberRho), water.rho_mean);
  EXPECT_NEAR(water.rho_mean, rho_v, 1e-6 * rho_v);
  EXPECT_EQ(Var(charged::kVesselP), water.p0 / 100000.0);
  EXPECT_EQ(Var(charged::kVesselRho), water.level_mass / 0.002);
  EXPECT_NEAR(water.level_mass, 1.0 - rho_v * 0.001, 1e-12);
  EXPECT_NEAR(Var(charged::kMass), 1.0, 1e-9);
  EXPECT_NEAR(Var(charged::kVolume), 3.0, 1e-12);
  // the fixed state keeps its own start
  EXPECT_EQ(Var(charged::kSourceP), 10.0);
  EXPECT_EQ(Var(charged::kSourceX), 0.5);
  EXPECT_EQ(err().find("Warning"), std::string::npos) << err();
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// Nothing flows: the charged states hold through a run and the fluid's total
// stays 1 kg in every record.
TEST_F(ChargedNetwork, ChargedStatesHoldThroughARun) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  const qortest::ResultsFile results = RunToOne();
  ASSERT_GT(results.rows.size(), 10u) << err();
  const std::vector<double> &first = results.rows.front();
  for (const std::vector<double> &row : results.rows) {
    const double *v = &row[1];
    EXPECT_EQ(v[charged::kChamberP], first[1 + charged::kChamberP]) << row[0];
    EXPECT_EQ(v[charged::kVesselRho], first[1 + charged::kVesselRho]) << row[0];
    EXPECT_NEAR(v[charged::kMass], 1.0, 1e-9) << row[0];
    EXPECT_NEAR(v[charged::kChamberMass] + v[charged::kVesselMass] * 0.001, 1.0, 1e-9) << row[0];
    EXPECT_EQ(v[charged::kChamberX], 1.0) << "saturated vapour";
    EXPECT_GT(v[charged::kLevel], 50.0) << row[0];
    EXPECT_EQ(v[charged::kVesselVolume], 2.0);
  }
  EXPECT_EQ(err().find("Warning"), std::string::npos) << err();
}

// A host-set index of fluid: the chamber, vessel and source look it up and
// the first two replace it by the fluid's handle in place, yet the second run
// of the process finds the declared index again and starts as the first.
TEST_F(ChargedNetwork, HostSetIndexOfFluidHoldsOverTwoRuns) {
  ASSERT_NE(Create(), nullptr);
  // the integer entries of the index of fluid (netgen --entries)
  for (const int entry : {0, 20, 32, 48}) ASSERT_EQ(QORSetParam_int(entry, 7), 1) << entry;
  std::vector<double> runs[2];
  for (std::vector<double> &last : runs) {
    const qortest::ResultsFile results = RunToOne();
    ASSERT_FALSE(results.rows.empty());
    last = results.rows.back();
    EXPECT_NEAR(last[1 + charged::kMass], 1.0, 1e-9);
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(err().find("Fatal"), std::string::npos) << err();
}

class BoilingNetwork : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qorboil_"; }
  const QorCircuitDescriptor *Circuit() const override { return qorboil_circuit(); }
};

// Heat into closed rigid volumes: their densities stay, their pressures
// rise, and the chamber's internal energy grows by the heat it received.
TEST_F(BoilingNetwork, HeatRaisesPressuresAtFixedMass) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  const qortest::ResultsFile results = RunToOne(1e-8);
  ASSERT_GT(results.rows.size(), 10u);
  const double *start = &results.rows.front()[1];
  const auto u = [](const double *v) {  // J/kg, from kJ/kg, bar and kg/m3
    return v[boil::kChamberH] * 1000.0 - v[boil::kChamberP] * 100000.0 / v[boil::kChamberRho];
  };
  double lastP = 0.0, lastT = 0.0;
  for (const std::vector<double> &row : results.rows) {
    const double t = row[0], *v = &row[1];
    EXPECT_EQ(v[boil::kChamberRho], start[boil::kChamberRho]) << t;
    EXPECT_EQ(v[boil::kVesselRho], start[boil::kVesselRho]) << t;
    EXPECT_EQ(v[boil::kHeat], 500.0);
    const double m = v[boil::kChamberMass];
    EXPECT_NEAR(m * (u(v) - u(start)), 1000.0 * t, 1e-4 * 1000.0) << t;
    EXPECT_NEAR(v[boil::kMass], m + v[boil::kVesselMass] * 0.001, 1e-12) << t;
    EXPECT_GE(v[boil::kVesselP], lastP) << t;
    EXPECT_GE(v[boil::kPortT], lastT) << t;
    lastP = v[boil::kVesselP];
    lastT = v[boil::kPortT];
  }
  EXPECT_GT(lastP, 4.0);
  EXPECT_GT(lastT, 143.0);
  EXPECT_GT(results.rows.back()[1 + boil::kChamberP], 7.0) << "about 3 bar/s at the start";
  EXPECT_EQ(err().find("Warning"), std::string::npos) << err();
}

}  // namespace
