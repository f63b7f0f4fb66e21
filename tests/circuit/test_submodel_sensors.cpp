// The two-phase sensors called directly on water volumes: the state sensor's
// macro piece and run function over subcooled, superheated, two-phase and
// supercritical states, and the flow-rate sensor's three flows.
#include <cmath>
#include <string>

#include "circuit/submodels/submodels.h"
#include "support/submodel_run.h"
#include "support/twophase_elements.h"

namespace {

using qortest::FatalLines;
using qortest::Port;

// A state sensor of water (fluid 1) observing one property.
struct StateSensor {
  // RP[0] is subtracted from the observed value and RP[1] then multiplies it. For example,
  // property 6 with offset 100 and gain 2 gives (h / 1000 - 100) x 2.
  double RP[2] = {0.0, 1.0};  // offset, gain
  // IP[0] is the declared fluid index, which the checks set to 100 or 4 to fail. IP[1] is the
  // observed property, and Init accepts only 1 to 18.
  int IP[2] = {1, 1};
  // After the macro, RS[0] holds the temperature it found for the volume, and the tests read it
  // back as T.
  double RS[18] = {};
  int IS[5] = {};
  // Both start at -9, so the tests can see that Init writes 0 into each.
  double zero1 = -9, zero2 = -9;
  // The run function's variables 1 to 24 (index 0 unused).
  double var[25] = {};

  explicit StateSensor(int property, double offset = 0.0, double gain = 1.0) {
    IP[1] = property;
    RP[0] = offset;
    RP[1] = gain;
  }
  // Returns the guarded status: 0 when Init passes, 1 when its checks end the run. n is the
  // instance number that the fatal lines name, e.g. FatalLines("TPFGS010", 3).
  int Init(int n = 1) {
    return qortest::TpfRun::Guard([&] { tpfgs010in_(&n, RP, IP, RS, IS, &zero1, &zero2); });
  }
  // Passes the volume's P, D and C by address. The subcooled test checks that the pressure is not
  // changed by the call.
  double Macro(Port &vol) {
    int n = 1;
    double out = 0.0;
    // The expectation sits inside the helper, so a run ended by the macro fails the calling test.
    EXPECT_EQ(qortest::TpfRun::Guard([&] { out = tpfgs010_macro0_(&n, &vol.P, &vol.D, &vol.C, RP, IP, RS, IS); }), 0);
    return out;
  }
  // The run function with the port variables of vol and the macro's output.
  void Run(const Port &vol, double out) {
    int n = 1;
    // The run function takes the two init outputs, the macro output and the port variables as
    // variables 3 to 8. Variables 9 to 24 are what it publishes.
    var[3] = zero1;
    var[4] = zero2;
    var[5] = out;
    var[6] = vol.P;
    var[7] = vol.D;
    var[8] = vol.C;
    double *v = var;
    // var[0] is left unused, so v[k] is the run function's k-th variable.
    tpfgs010_(&n, &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11],
              &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19], &v[20], &v[21],
              &v[22], &v[23], &v[24], RP, IP, RS, IS);
  }
};

struct Sensors : qortest::TwoPhaseElements {
  void SetUp() override {
    TwoPhaseElements::SetUp();
    Open(First);
  }
  // Each call asks the fluid library for the critical point of the fixture's fluid and keeps one
  // value; the other two are discarded.
  double Pc() const {
    double pc, vc, Tc;
    tpf_crit_(&pc, &vc, &Tc, &fluid);
    return pc;
  }
  double Tc() const {
    double pc, vc, Tc;
    tpf_crit_(&pc, &vc, &Tc, &fluid);
    return Tc;
  }
};

TEST_F(Sensors, SubcooledLiquidPublishesItsEnergiesAndAZeroFraction) {
  StateSensor sensor(6, 100.0, 2.0);
  ASSERT_EQ(sensor.Init(), 0);
  EXPECT_EQ(sensor.zero1, 0.0);
  EXPECT_EQ(sensor.zero2, 0.0);
  // The volume is at 10 bar and 323.15 K, and the macro must recover that temperature into RS[0].
  Port vol = Liquid(10.0, 323.15);
  const Port before = vol;
  const double out = sensor.Macro(vol);
  const double T = sensor.RS[0], rho = vol.D;
  EXPECT_NEAR(T, 323.15, 1e-6);
  // h and s are recomputed from the library at the volume's density and the macro's temperature,
  // so the sensor is compared with the same equation of state.
  const double h = tpf_h_2_(&rho, &T, &fluid), s = tpf_s_2_(&rho, &T, &fluid);
  // Observed property 6: (h / 1000 - offset) x gain.
  EXPECT_NEAR(out, (h / 1000.0 - 100.0) * 2.0, 1e-9 * std::fabs(out));
  EXPECT_EQ(vol.P, before.P);

  sensor.Run(vol, out);
  const double *v = sensor.var;
  // Internal energy is u = h - p v, where 10 bar = 10e5 Pa.
  const double u = h - 10e5 / rho;
  EXPECT_DOUBLE_EQ(v[9], 1.0 / rho);
  // Variable 10 is the temperature in degC: 323.15 - 273.15 = 50.
  EXPECT_NEAR(v[10], 50.0, 1e-6);
  EXPECT_NEAR(v[11], u / 1000.0, 1e-9);
  EXPECT_NEAR(v[12], h / 1000.0, 1e-9);
  EXPECT_NEAR(v[13], s / 1000.0, 1e-12);
  EXPECT_NEAR(v[16], (u - T * s) / 1000.0, 1e-9);  // free energy
  EXPECT_NEAR(v[17], (h - T * s) / 1000.0, 1e-9);  // free enthalpy
  EXPECT_EQ(v[18], 0.0);                           // subcooled: fraction clipped to 0
  EXPECT_LT(v[19], 0.0);                           // below saturation
  // Variable 20 is the distance to the critical pressure in bar, negative below it.
  EXPECT_DOUBLE_EQ(v[20], (10e5 - Pc()) / 1e5);
  // This relation ties viscosity (21), cp (14) and conductivity (22) together without needing
  // library values.
  EXPECT_NEAR(v[23], v[21] * v[14] / v[22], 1e-12 * v[23]);  // Pr = mu cp / lambda
  EXPECT_GT(v[24], 0.0);                                      // surface tension
  // Variables 1 to 8 keep their values; the zero outputs stay 0.
  EXPECT_EQ(v[3], 0.0);
  EXPECT_EQ(v[4], 0.0);
  EXPECT_EQ(v[5], out);
  EXPECT_EQ(v[6], before.P);
  EXPECT_EQ(v[7], before.D);
  EXPECT_EQ(err(), "");
}

TEST_F(Sensors, SuperheatedVapourPublishesAFractionOfOne) {
  StateSensor sensor(12);
  ASSERT_EQ(sensor.Init(), 0);
  int phase = 1, warning = 0;
  double p = 1e5, T = 450.0;
  // The port is pressure 1 (bar), the density at 1e5 Pa and 450 K, and a fresh component index as
  // C.
  Port vol{1.0, 1.0 / tpf_pt_to_v_(&p, &T, &phase, &warning, &fluid),
           static_cast<double>(NewComponent())};
  // With offset 0 and gain 1 the output is the raw property, exactly 1 for vapour, the same value
  // that variable 18 publishes.
  EXPECT_EQ(sensor.Macro(vol), 1.0);
  sensor.Run(vol, 1.0);
  EXPECT_EQ(sensor.var[18], 1.0);
  EXPECT_GT(sensor.var[19], 0.0);
}

TEST_F(Sensors, AboveTheCriticalPressureTheDistanceIsToTheCriticalTemperature) {
  StateSensor sensor(13, 1.0, 3.0);
  ASSERT_EQ(sensor.Init(), 0);
  // At 250 bar the state is above the critical pressure, so variable 19 measures from Tc instead
  // of from a saturation temperature.
  Port vol = Liquid(250.0, 673.15);
  const double out = sensor.Macro(vol);
  const double T = sensor.RS[0];
  // Property 13 with offset 1 and gain 3 gives (T - Tc - 1) x 3.
  EXPECT_NEAR(out, (T - Tc() - 1.0) * 3.0, 1e-9);
  sensor.Run(vol, out);
  EXPECT_NEAR(sensor.var[19], T - Tc(), 1e-12);
  EXPECT_NEAR(sensor.var[20], (250e5 - Pc()) / 1e5, 1e-9);
}

TEST_F(Sensors, TwoPhaseHeatCapacitiesAreMassFractionAverages) {
  StateSensor sensor(8);
  ASSERT_EQ(sensor.Init(), 0);
  const double x = 0.3;
  Port vol = Mixture(2.0, x);
  const double cp = sensor.Macro(vol);
  sensor.Run(vol, cp);
  const double *v = sensor.var;
  // The saturated phases at the mixture's temperature, from the front end.
  double T = sensor.RS[0], rho_v, rho_l, psat;
  // These are the saturated vapour and liquid densities at the temperature the macro found for the
  // mixture.
  tpf_sat3_t_(&T, &rho_v, &rho_l, &psat, &fluid);
  const double vv = 1.0 / rho_v, vl = 1.0 / rho_l;
  const double cp_v = tpf_cp_(&vv, &T, &fluid), cp_l = tpf_cp_(&vl, &T, &fluid);
  const double cv_v = tpf_cv_(&vv, &T, &fluid), cv_l = tpf_cv_(&vl, &T, &fluid);
  // Property 8 is cp, averaged by mass fraction: 0.3 cp_v + 0.7 cp_l.
  EXPECT_NEAR(cp, x * cp_v + (1 - x) * cp_l, 1e-6 * cp);
  EXPECT_NEAR(v[15], x * cv_v + (1 - x) * cv_l, 1e-6 * v[15]);
  EXPECT_NEAR(v[18], x, 1e-9);
  EXPECT_NEAR(v[19], 0.0, 1e-9);  // at saturation
  // Entropy of the mixture; the conductivity follows from the averages.
  const double s = (1 - x) * tpf_s_2_(&rho_l, &T, &fluid) + x * tpf_s_2_(&rho_v, &T, &fluid);
  EXPECT_NEAR(v[13], s / 1000.0, 1e-9);
  // Conductivity is not averaged directly; it satisfies lambda = mu cp / Pr.
  EXPECT_NEAR(v[22], v[21] * v[14] / v[23], 1e-12 * v[22]);
  const double mu_v = tpf_mu_(nullptr, &vv, &T, nullptr, &fluid);
  const double mu_l = tpf_mu_(nullptr, &vl, &T, nullptr, &fluid);
  // Viscosity is the mixture density times the mass-weighted kinematic viscosities of the two
  // phases.
  EXPECT_NEAR(v[21], vol.D * (x * mu_v / rho_v + (1 - x) * mu_l / rho_l), 1e-6 * v[21]);
}

TEST_F(Sensors, StateSensorChecks) {
  struct Case {
    int declared, property;
    std::string lines;
  };
  // Property 19 or 0 is out of range. Fluid 100 prints both the undefined-fluid line and the range
  // line, while fluid 4 is in range but not defined.
  const Case cases[] = {
      {1, 19, "\nfluid property observed at port 2  must be in range [1..18].\n"},
      {1, 0, "\nfluid property observed at port 2  must be in range [1..18].\n"},
      {100, 18, "\nIndex of fluid n\260 100 is not defined \n\nindex of fluid must be in range [1..99].\n"},
      {4, 1, "\nIndex of fluid n\260 4 is not defined \n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    ClearMessages();
    StateSensor sensor(c.property);
    sensor.IP[0] = c.declared;
    EXPECT_EQ(sensor.Init(3), 1);
    EXPECT_EQ(err(), c.lines + FatalLines("TPFGS010", 3));
  }
}

// ---- The flow-rate sensor.

struct FlowSensor {
  // RP holds the offset, the gain, and the pressure (bar) and temperature (degC) of the fixed
  // state. IP holds the observed flow (1 to 3), the fluid and the density computation (1 or 2).
  double RP[4] = {0.0, 1.0, 1.0, 20.0};  // offset, gain, bar, degC
  int IP[3] = {1, 1, 1};                  // observed flow, fluid, density computation
  double RS[2] = {};
  int IS[2] = {};
  double out1 = -9, out2 = -9;

  int Init(int n = 1) {
    return qortest::TpfRun::Guard([&] { tpfmfs01in_(&n, RP, IP, RS, IS, &out1, &out2); });
  }
  double Macro(double rho, double H, double M) {
    int n = 1;
    // This call is unguarded, so only cases whose Init succeeded reach it.
    return tpfmfs01_macro0_(&n, &rho, &H, &M, RP, IP, RS, IS);
  }
};

TEST_F(Sensors, FlowSensorObservesEachFlow) {
  struct Case {
    int observed, density;
    double offset, gain;
    double expected;  // for rho 800, H 2e5, M 0.5
    const char *why;
  };
  // With rho 800, H 2e5 and M 0.5: mass (0.5 + 0.1) x 3 = 1.8, and volume 0.5 x 60000 / 800 = 37.5
  // L/min, then (37.5 + 1) x 0.5 = 19.25.
  const Case cases[] = {
      {1, 1, 0.1, 3.0, (0.5 + 0.1) * 3.0, "mass flow: offset added, then the gain"},
      {2, 1, 5.0, 2.0, (2e5 + 5.0) * 2.0, "enthalpy flow"},
      {3, 1, 1.0, 0.5, (0.5 * 60000.0 / 800.0 + 1.0) * 0.5, "volume flow, L/min, at the density passed in"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    FlowSensor sensor;
    sensor.IP[0] = c.observed;
    sensor.IP[2] = c.density;
    sensor.RP[0] = c.offset;
    sensor.RP[1] = c.gain;
    ASSERT_EQ(sensor.Init(), 0);
    EXPECT_EQ(sensor.out1, 0.0);
    EXPECT_EQ(sensor.out2, 0.0);
    EXPECT_DOUBLE_EQ(sensor.Macro(800.0, 2e5, 0.5), c.expected);
  }
  EXPECT_EQ(err(), "");
}

TEST_F(Sensors, FlowSensorAtAFixedStateIgnoresTheDensityPassedIn) {
  FlowSensor sensor;
  sensor.IP[0] = 3;
  // Density computation 2 takes the density from the fixed state in RP[2] and RP[3] instead of
  // from the argument.
  sensor.IP[2] = 2;
  ASSERT_EQ(sensor.Init(), 0);
  EXPECT_EQ(sensor.RP[2], 1e5);  // bar to Pa, in place
  const double a = sensor.Macro(800.0, 0.0, 1.0), b = sensor.Macro(1.0, 0.0, 1.0);
  EXPECT_EQ(a, b);
  // Liquid water at 1 bar and 20 degC: about 998.2 kg/m3 (steam tables).
  EXPECT_NEAR(a, 60000.0 / 998.2, 1e-4 * a);
}

TEST_F(Sensors, OffsetsOfTheTwoSensorsHaveOppositeSigns) {
  // The state sensor subtracts its offset before the gain, while the flow sensor adds it.
  StateSensor state(2, 10.0, 2.0);  // density
  ASSERT_EQ(state.Init(), 0);
  Port vol = Liquid(1.0, 300.0);
  EXPECT_DOUBLE_EQ(state.Macro(vol), (vol.D - 10.0) * 2.0);
  FlowSensor flow;
  flow.RP[0] = 10.0;
  flow.RP[1] = 2.0;
  ASSERT_EQ(flow.Init(), 0);
  // vol.D is passed as the mass flow here, so the mass-flow output is (D + 10) x 2.
  EXPECT_DOUBLE_EQ(flow.Macro(vol.D, 0.0, vol.D), (vol.D + 10.0) * 2.0);
}

TEST_F(Sensors, FlowSensorChecks) {
  struct Case {
    int observed, fluid, density;
    double pressure, temperature;
    std::string lines;
  };
  // The temperature message carries no trailing newline. Pressure 0 and density setting 3 are both
  // reported before the run ends.
  const Case cases[] = {
      {4, 1, 1, 1.0, 20.0, "\nflow rate observed at port 2 must be in range [1..3].\n"},
      {1, 1, 1, 1.0, -300.0, "\ntemperature for density computation must be > -273.15 \xc2\xb0" "C."},
      {1, 1, 3, 0.0, 20.0,
       "\npressure for density computation must be > 0.\ndensity computation must be in range [1..2].\n"},
      {1, 0, 1, 1.0, 20.0, "\nindex of fluid must be in range [1..99].\n"},
      // Only a volume flow at a fixed state looks the fluid up.
      {3, 6, 2, 1.0, 20.0, "\nIndex of fluid n\260 6 is not defined \n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    ClearMessages();
    FlowSensor sensor;
    sensor.IP[0] = c.observed;
    sensor.IP[1] = c.fluid;
    sensor.IP[2] = c.density;
    sensor.RP[2] = c.pressure;
    sensor.RP[3] = c.temperature;
    // Init(2) makes instance 2 the one named in the fatal lines.
    EXPECT_EQ(sensor.Init(2), 1);
    EXPECT_EQ(err(), c.lines + FatalLines("TPFMFS01", 2));
  }
}

}  // namespace
