// The two-phase flow elements, sensors and flow source in fixture networks
// run through the exports: a liquid line through two restrictions and two
// sensors, a heated pipe in a closed circuit, and a flow source on a level
// vessel. What they must show is physics: mass and energy conserved, flow
// from high to low pressure, heat from the hot wall into the fluid, sensors
// reading the states they sit on.
#include <cmath>
#include <string>
#include <vector>

#include "qorline_circuit.h"
#include "qorpipe_circuit.h"
#include "qorsrc_circuit.h"
#include "support/fixture_network.h"
#include "support/submodel_run.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::FatalLines;

constexpr int kWater = 1;  // the fluid handle of the first fluid definition

// Specific internal energy (J/kg) of water at p (Pa) and mean density rho,
// by the library's equation of state: inside the saturation dome the
// equilibrium mixture of saturated vapour and liquid, outside it the single
// phase at the temperature of (p, rho).
double InternalEnergy(double p, double rho) {
  double rho_v = 0.0, rho_l = 0.0, Tsat = 0.0;
  tpf_dpdtsat_2_(&p, &rho_v, &rho_l, &Tsat, &kWater);
  if (rho > rho_v && rho < rho_l) {
    const double x = (1.0 / rho - 1.0 / rho_l) / (1.0 / rho_v - 1.0 / rho_l);
    double u_v = 0.0, u_l = 0.0;
    tpf_u_2p_(&Tsat, &rho_v, &rho_l, &u_v, &u_l, &kWater);
    return x * u_v + (1.0 - x) * u_l;
  }
  double Tstart = Tsat;
  const int start = 0;
  int unused = 0;
  const double T = tpf_pv_to_t_(&p, &rho, &Tstart, &start, &unused, &kWater);
  return tpf_u_2_(&rho, &T, &kWater);
}

// ---- A liquid line: source, restriction, chamber, sensors, restriction, sink

// Slots of qorline_ (netgen --report).
namespace line {
enum Slot {
  kSourceP = 14, kSourceRho = 15, kSourceH = 18, kSinkP = 24, kOutletH = 22, kOutletM = 23,
  kChamberP = 33, kChamberRho = 34, kInletH = 36, kInletM = 37, kSensedFlow = 63, kSensed = 64,
  kSensorT = 73, kSensorH = 75, kChamberT = 88, kChamberH = 89
};
// netgen --entries: the source's index of fluid.
constexpr int kSourceFluidEntry = 40;
}  // namespace line

class LiquidLine : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qorline_"; }
  const QorCircuitDescriptor *Circuit() const override { return qorline_circuit(); }
};

// Water at 20 degC from 3 bar to 1 bar through two equal restrictions
// (100 mm**2, K = 2, fully turbulent flow coefficient) with a 10 mL chamber
// between them: within a few milliseconds both pass the same flow, the
// orifice flow A sqrt(2 rho dp / K) of half the drop each, and the chamber
// holds the source's enthalpy. The state sensor reads the chamber's
// pressure, the flow sensor the flow entering the chamber at its port.
TEST_F(LiquidLine, SettlesAtTheOrificeFlowOfHalfTheDrop) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  const qortest::ResultsFile results = RunToOne();
  ASSERT_GT(results.rows.size(), 10u);
  for (const std::vector<double> &row : results.rows) {
    const double t = row[0], *v = &row[1];
    // from high to low pressure
    EXPECT_GT(v[line::kChamberP], v[line::kSinkP]) << t;
    EXPECT_LT(v[line::kChamberP], v[line::kSourceP]) << t;
    EXPECT_GT(v[line::kInletM], 0.0) << t;
    EXPECT_GT(v[line::kOutletM], 0.0) << t;
    // the sensors read the chamber they sit on
    EXPECT_DOUBLE_EQ(v[line::kSensed], v[line::kChamberP]) << t;
    EXPECT_DOUBLE_EQ(v[line::kSensorT], v[line::kChamberT]) << t;
    EXPECT_DOUBLE_EQ(v[line::kSensorH], v[line::kChamberH]) << t;
    EXPECT_EQ(v[line::kSensedFlow], -v[line::kOutletM]) << t;
  }
  const double *v = &results.rows.back()[1];
  const double m = v[line::kInletM];
  EXPECT_NEAR(v[line::kOutletM], m, 1e-6 * m) << "steady: what enters leaves";
  const double rho = v[line::kSourceRho], dp = (v[line::kSourceP] - v[line::kChamberP]) * 1e5;
  EXPECT_NEAR(m, 1e-4 * std::sqrt(2.0 * rho * dp / 2.0), 1e-6 * m);
  // IAPWS-95: 998.30 kg/m3 at 0.3 MPa and 293.15 K; half of 2 bar through
  // 1e-4 m2 with K = 2: 1e-4 sqrt(998.30 x 1e5) = 0.99915 kg/s.
  EXPECT_NEAR(m, 0.99915, 1e-3);
  EXPECT_NEAR(v[line::kChamberP], 2.0, 1e-3) << "equal restrictions, nearly equal densities";
  EXPECT_NEAR(v[line::kInletH], m * v[line::kSourceH] * 1000.0, 1e-9 * std::fabs(v[line::kInletH]));
  // a throttled steady flow keeps its enthalpy
  EXPECT_NEAR(v[line::kChamberH], v[line::kSourceH], 1e-6 * v[line::kSourceH]);
  EXPECT_NEAR(v[line::kOutletH], m * v[line::kChamberH] * 1000.0, 1e-5 * std::fabs(v[line::kOutletH]));
  EXPECT_EQ(err().find("Warning"), std::string::npos) << err();
}

// Water declared again under index of fluid 2 for the source: the inlet
// restriction between the source and the chamber finds two fluids and ends
// the run at the first evaluation.
TEST_F(LiquidLine, TwoFluidsAcrossTheInletRestrictionEndTheRun) {
  ASSERT_NE(Create(), nullptr);
  ASSERT_EQ(QORSetParam_int(line::kSourceFluidEntry, 2), 1);
  EXPECT_EQ(Init(), 1);
  const std::string expected =
      "\nThere are at least two components connected together"
      "\nwich have two different index of fluid "
      "\nThis is not allowed. \n" +
      FatalLines("TPFMGR00", 1);
  // the continuity lines and the restriction's fatal lines end the output
  const std::string text = err();
  const size_t at = text.find(expected);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at), expected);
  EXPECT_EQ(text.find("Fatal"), at + expected.find("Fatal")) << "one fatal error only: " << text;
}

// ---- A heated pipe between a chamber and a level vessel, with a steel wall

// Slots of qorpipe_ (netgen --report).
namespace pipe {
enum Slot {
  kMass = 0, kPipeP = 8, kPipeRho = 9, kInletM = 12, kChamberP = 13, kChamberRho = 14,
  kVesselP = 20, kOutletM = 24, kHeat = 25, kWallT = 26, kPipeT = 27, kChamberMass = 50,
  kVesselRho = 61, kVesselMass = 64
};
constexpr double kPipeVolume = 78.5398163397448e-6;  // 1 m of 78.54 mm**2, m3
constexpr double kVesselVolume = 0.002;              // m3
constexpr double kWallCapacity = 1.0 * 500.0;        // 1 kg of a solid of 500 J/(kg K), J/K
}  // namespace pipe

class HeatedPipeCircuit : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qorpipe_"; }
  const QorCircuitDescriptor *Circuit() const override { return qorpipe_circuit(); }

  // The fluid's mass (kg) in the chamber, the pipe and the vessel.
  double FluidMass() const {
    return Var(pipe::kChamberMass) + Var(pipe::kPipeRho) * pipe::kPipeVolume +
           Var(pipe::kVesselMass) * 0.001;
  }
  // The energy (J) of the fluid in the three volumes and of the wall, the
  // wall's counted from 0 degC.
  double Energy() const {
    const double chamber = Var(pipe::kChamberMass) *
                           InternalEnergy(Var(pipe::kChamberP) * 1e5, Var(pipe::kChamberRho));
    const double inPipe = Var(pipe::kPipeRho) * pipe::kPipeVolume *
                          InternalEnergy(Var(pipe::kPipeP) * 1e5, Var(pipe::kPipeRho));
    const double vessel = Var(pipe::kVesselRho) * pipe::kVesselVolume *
                          InternalEnergy(Var(pipe::kVesselP) * 1e5, Var(pipe::kVesselRho));
    return chamber + inPipe + vessel + pipe::kWallCapacity * Var(pipe::kWallT);
  }
};

// Vapour at 3 bar and 200 degC flows through a thin friction pipe into a
// pipe of vapour at 2 bar and 150 degC whose 300 degC steel wall heats it,
// and on into a vessel of boiling water at 2 bar. The circuit is closed and
// rigid: its mass and its energy (fluid and wall) stay; every flow runs from
// the higher to the lower pressure; heat only leaves the wall.
TEST_F(HeatedPipeCircuit, ConservesMassAndEnergyWhileTheWallHeatsTheFlow) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(Init(), 0) << err();
  const double mass0 = FluidMass(), energy0 = Energy(), chamberMass0 = Var(pipe::kChamberMass);
  const double wall0 = Var(pipe::kWallT);
  EXPECT_EQ(wall0, 300.0);
  EXPECT_NEAR(Var(pipe::kMass), mass0, 1e-12 * mass0);
  double transferred = 0.0, lastWall = wall0;
  for (int k = 1; k <= 10; ++k) {
    const double t = 0.1 * k;
    ASSERT_EQ(Step(t), 0) << t << err();
    EXPECT_NEAR(Var(pipe::kMass), mass0, 1e-9 * mass0) << t;
    EXPECT_NEAR(FluidMass(), mass0, 1e-9 * mass0) << t;
    // flows from high to low pressure
    EXPECT_GT(Var(pipe::kInletM) * (Var(pipe::kChamberP) - Var(pipe::kPipeP)), 0.0) << t;
    EXPECT_GE(Var(pipe::kOutletM) * (Var(pipe::kPipeP) - Var(pipe::kVesselP)), 0.0) << t;
    // heat from the hot wall into the fluid, never back
    EXPECT_LT(Var(pipe::kPipeT), Var(pipe::kWallT)) << t;
    EXPECT_LT(Var(pipe::kHeat), 0.0) << "positive from the fluid into the wall, t = " << t;
    EXPECT_LT(Var(pipe::kWallT), lastWall) << t;
    lastWall = Var(pipe::kWallT);
    transferred = pipe::kWallCapacity * (wall0 - lastWall);
    // the first law for the closed rigid circuit: what the wall lost, the
    // fluid gained
    EXPECT_NEAR(Energy(), energy0, 1e-3 * transferred) << t;
  }
  EXPECT_GT(transferred, 1.0) << "the wall gave a measurable heat";
  EXPECT_LT(Var(pipe::kChamberMass), chamberMass0) << "the chamber drains";
  EXPECT_GT(Var(pipe::kPipeT), 150.0) << "the pipe's vapour is heated";
  EXPECT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(err().find("Warning"), std::string::npos) << err();
}

// ---- A flow source on a level vessel

// Slots of qorsrc_ (netgen --report).
namespace source {
enum Slot {
  kMass = 0, kVesselP = 8, kPortRho = 9, kH = 11, kM = 12, kVesselRho = 23, kLevel = 25,
  kVesselMass = 26
};
constexpr double kVesselVolume = 0.002;  // m3
constexpr int kCommandEntry = 20;        // netgen --entries: CONS00 1's value, kg/s
}  // namespace source

class FlowSourceOnVessel : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qorsrc_"; }
  const QorCircuitDescriptor *Circuit() const override { return qorsrc_circuit(); }

  double VesselEnergy() const {
    return Var(source::kVesselRho) * source::kVesselVolume *
           InternalEnergy(Var(source::kVesselP) * 1e5, Var(source::kVesselRho));
  }
};

// 0.1 kg/s of water at 400 kJ/kg into 2 L of boiling water at 5 bar: the
// vessel's mass grows by the flow times the time, its energy by the
// enthalpy flow times the time (a rigid vessel does no work), its level
// rises.
TEST_F(FlowSourceOnVessel, DeliversItsFlowAndEnthalpy) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(Init(8, 0.0, 1e-8), 0) << err();
  const double mass0 = Var(source::kVesselMass) * 0.001, energy0 = VesselEnergy();
  double lastLevel = Var(source::kLevel);
  for (int k = 1; k <= 10; ++k) {
    const double t = 0.1 * k;
    ASSERT_EQ(Step(t), 0) << t << err();
    EXPECT_EQ(Var(source::kM), 0.1);
    EXPECT_DOUBLE_EQ(Var(source::kH), 0.1 * 400e3);
    EXPECT_NEAR(Var(source::kVesselMass) * 0.001, mass0 + 0.1 * t, 1e-9) << t;
    EXPECT_NEAR(Var(source::kMass), mass0 + 0.1 * t, 1e-9) << t;
    const double added = 0.1 * 400e3 * t;
    EXPECT_NEAR(VesselEnergy(), energy0 + added, 1e-5 * added) << t;
    EXPECT_GT(Var(source::kLevel), lastLevel) << t;
    lastLevel = Var(source::kLevel);
  }
  EXPECT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(err().find("Warning"), std::string::npos) << err();
}

// A negative command from the start: the source draws 0.1 kg/s at the
// enthalpy of the water at its port, the saturated liquid at the bottom of
// the vessel, and the vessel's mass falls by the flow times the time.
TEST_F(FlowSourceOnVessel, DrawsAtTheVesselsOwnEnthalpy) {
  ASSERT_NE(Create(), nullptr);
  ASSERT_EQ(QORSetParam_double(source::kCommandEntry, -0.1), 1);
  ASSERT_EQ(Init(), 0) << err();
  const double mass0 = Var(source::kVesselMass) * 0.001;
  double lastLevel = Var(source::kLevel);
  for (int k = 1; k <= 10; ++k) {
    const double t = 0.1 * k;
    ASSERT_EQ(Step(t), 0) << t << err();
    EXPECT_EQ(Var(source::kM), -0.1);
    EXPECT_NEAR(Var(source::kVesselMass) * 0.001, mass0 - 0.1 * t, 1e-9) << t;
    // the saturated liquid at the vessel's pressure
    double p = Var(source::kVesselP) * 1e5, rho_v = 0, rho_l = 0, Tsat = 0;
    tpf_dpdtsat_2_(&p, &rho_v, &rho_l, &Tsat, &kWater);
    EXPECT_NEAR(Var(source::kPortRho), rho_l, 1e-9 * rho_l) << t;
    const double h_l = tpf_h_2_(&rho_l, &Tsat, &kWater);
    EXPECT_NEAR(Var(source::kH), -0.1 * h_l, 1e-9 * 0.1 * h_l) << t;
    EXPECT_LT(Var(source::kLevel), lastLevel) << t;
    lastLevel = Var(source::kLevel);
  }
  // IAPWS-95: the saturated liquid at 5 bar holds 640.09 kJ/kg; drawing
  // flashes the vessel a little below its start.
  EXPECT_LT(Var(source::kVesselP), 5.0);
  EXPECT_NEAR(-Var(source::kH) / 0.1, 640.09e3, 0.03 * 640.09e3);
  EXPECT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(err().find("Warning"), std::string::npos) << err();
}

}  // namespace
