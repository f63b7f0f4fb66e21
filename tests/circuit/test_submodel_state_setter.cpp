// The state setter called directly on water: the eight input and output
// pairs carried into each other, the position against saturation, and the
// clamps at the critical point with their once-only warnings.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "circuit/submodels/submodels.h"
#include "support/submodel_run.h"
#include "support/twophase_elements.h"

namespace {

using qortest::FatalLines;

// A state setter of water (fluid 1) from one setting to another.
struct Setter {
  // IP[0] is the fluid index (the checks use 200), IP[1] the input setting and IP[2] the output
  // setting, each accepted in 1 to 8.
  int IP[3] = {1, 2, 3};
  // RS[0] holds the critical pressure in Pa and RS[2] the critical temperature in K, as the
  // critical-point test reads them.
  double RS[8] = {};
  // IS[5] to IS[7] are the once-only flags of the three critical-point warnings.
  int IS[10] = {};
  // Variables 1 to 13 (index 0 unused).
  double var[14] = {};

  Setter(int input, int output) {
    IP[1] = input;
    IP[2] = output;
  }
  int Init(int n = 1) {
    return qortest::TpfRun::Guard([&] { tpfgtr00in_(&n, IP, RS, IS); });
  }
  // Returns the pair of outputs (first, second).
  std::pair<double, double> Run(double in1, double in2, int n = 1) {
    var[3] = in1;
    var[4] = in2;
    double *v = var;
    EXPECT_EQ(qortest::TpfRun::Guard([&] {
                tpfgtr00_(&n, &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                          &v[10], &v[11], &v[12], &v[13], IP, RS, IS);
              }),
              0);
    // The first output is variable 2 and the second is variable 1, hence the reversed order.
    return {var[2], var[1]};
  }
  double P() const { return var[5]; }
  double T() const { return var[6]; }
  double h() const { return var[8]; }
  double x() const { return var[10]; }
  double superheat() const { return var[11]; }
  double Tsat() const { return var[12]; }
};

struct StateSetter : qortest::TwoPhaseElements {
  void SetUp() override {
    TwoPhaseElements::SetUp();
    Open(First);
  }
  // Warnings are written only while the system is printing; the clamps themselves apply either
  // way.
  void Printing() { SetIsPrinting(tpf.run.system()); }
  void NotPrinting() { ClearIsPrinting(tpf.run.system()); }
};

TEST_F(StateSetter, PressureAndTemperatureToEnthalpyAndBack) {
  // Setting 2 is pressure (bar) with temperature (degC), and setting 3 is pressure with enthalpy
  // (kJ/kg). Each setter gets its own instance number.
  Setter there(2, 3), back(3, 2);
  ASSERT_EQ(there.Init(1), 0);
  ASSERT_EQ(back.Init(2), 0);
  const auto [p, h] = there.Run(10.0, 150.0, 1);
  EXPECT_EQ(p, 10.0);
  // Compressed liquid at 1 MPa and 150 degC: 632.7 kJ/kg in the steam tables
  // (saturated liquid 632.2 plus v dp); the library's water within 0.5 %.
  EXPECT_NEAR(h, 632.7, 0.005 * 632.7);
  EXPECT_LT(there.x(), 0.0);  // marked single-phase on the liquid side
  // The liquid side is marked by exactly -1e-12, not by a fraction clipped to 0.
  EXPECT_EQ(there.x(), -1e-12);
  const auto [p2, T] = back.Run(p, h, 2);
  EXPECT_EQ(p2, 10.0);
  EXPECT_NEAR(T, 150.0, 1e-6);
  EXPECT_NEAR(back.superheat(), 150.0 - back.Tsat(), 1e-9);
  EXPECT_EQ(err(), "");
}

// Every setting read back: a state published in setting k and read in
// setting k gives the state again (pressure and enthalpy compared).
TEST_F(StateSetter, EverySettingReadsWhatItWrites) {
  struct Base {
    int setting;
    double in1, in2;
    std::vector<int> settings;
    const char *why;
  };
  // Each base is first published in setting 3 as the reference. Single-phase bases skip the
  // fraction settings 5 and 8, and the mixture skips 2 and 4.
  const Base bases[] = {
      {2, 10.0, 250.0, {1, 2, 3, 4, 6, 7}, "superheated vapour"},
      {2, 10.0, 100.0, {1, 2, 3, 4, 6, 7}, "subcooled liquid"},
      {5, 10.0, 0.4, {1, 3, 5, 6, 7, 8}, "two-phase mixture"},
  };
  // Every Init and Run takes a fresh instance number.
  int n = 1;
  for (const Base &b : bases) {
    Setter ref(b.setting, 3);
    ASSERT_EQ(ref.Init(n), 0);
    const auto [p0, h0] = ref.Run(b.in1, b.in2, n++);
    for (int k : b.settings) {
      SCOPED_TRACE(std::string(b.why) + ", setting " + std::to_string(k));
      Setter out(b.setting, k), in(k, 3);
      ASSERT_EQ(out.Init(n), 0);
      const auto [a, c] = out.Run(b.in1, b.in2, n++);
      ASSERT_EQ(in.Init(n), 0);
      const auto [p, h] = in.Run(a, c, n++);
      EXPECT_NEAR(p, p0, 1e-6 * p0);
      EXPECT_NEAR(h, h0, 1e-6 * std::fabs(h0));
    }
  }
  EXPECT_EQ(err(), "");
}

TEST_F(StateSetter, TwoPhaseStatePublishesNoSuperheat) {
  Setter s(5, 5);
  ASSERT_EQ(s.Init(), 0);
  // Setting 5 is pressure with fraction: 10 bar at x 0.3 gives back the same pair.
  const auto [p, x] = s.Run(10.0, 0.3);
  EXPECT_EQ(p, 10.0);
  EXPECT_NEAR(x, 0.3, 1e-9);
  EXPECT_EQ(s.superheat(), 0.0);
  EXPECT_EQ(s.Tsat(), s.T());
  EXPECT_EQ(s.var[13], 10.0);
}

TEST_F(StateSetter, PressureAndSuperheatOnTheLiquidSide) {
  Setter s(4, 2), sat(5, 2);
  ASSERT_EQ(s.Init(1), 0);
  ASSERT_EQ(sat.Init(2), 0);
  // At x 0, the second output is the saturation temperature at 10 bar.
  const double Tsat = sat.Run(10.0, 0.0, 2).second;
  // Setting 4 with superheat -20 places the liquid 20 K below saturation.
  const auto [p, T] = s.Run(10.0, -20.0, 1);
  EXPECT_NEAR(T, Tsat - 20.0, 1e-6);
  EXPECT_NEAR(s.superheat(), -20.0, 1e-6);
  EXPECT_NEAR(s.Tsat(), Tsat, 1e-6);
}

TEST_F(StateSetter, PressureAboveTheCriticalOneIsResetOnceWarned) {
  Setter s(5, 3);
  ASSERT_EQ(s.Init(), 0);
  NotPrinting();
  // 250 bar exceeds 220.64, so the pressure is reset even though nothing is printed.
  s.Run(250.0, 0.5);
  EXPECT_EQ(err(), "");  // warned only when printing
  EXPECT_NEAR(s.P(), 220.64, 1e-9);
  Printing();
  // The warning line carries the current time, which the expected text takes from qortim_().
  tpf.run.system()->time = 12.5;
  s.Run(250.0, 0.5);
  const std::string lines =
      "Pressure cannot overcome critical pressure when setting thermodynamical state with \"P+x\" choice\n"
      "=> pressure at port 2 reset to PCRITA = 220.640000 barA (instead of input signal = 250.000000 barA)\n"
      "\nWarning in TPFGTR00 instance 1 (at t = " +
      std::to_string(qortim_()) + " s. This warning will not be repeated).\n";
  EXPECT_EQ(err(), lines);
  s.Run(250.0, 0.5);
  EXPECT_EQ(err(), lines);  // once
  EXPECT_NEAR(s.P(), 220.64, 1e-9);
  // The flag stays set, so later runs stay silent.
  EXPECT_EQ(s.IS[5], 1);
}

TEST_F(StateSetter, PressureAndSuperheatAboveTheCriticalPressure) {
  Setter s(4, 2);
  ASSERT_EQ(s.Init(), 0);
  Printing();
  // At 300 bar, setting 4 resets the pressure to 220.64 and gives T = 373.946 + 5.
  const auto [p, T] = s.Run(300.0, 5.0);
  EXPECT_NEAR(p, 220.64, 1e-9);
  EXPECT_NEAR(T, 373.946 + 5.0, 1e-9);
  // rfind from position 0 returning 0 checks only that err() starts with this text.
  EXPECT_EQ(err().rfind("Pressure cannot overcome critical pressure when setting thermodynamical state "
                        "with \"P+deltaT\" choice\n=> pressure at port 2 reset to PCRITA = 220.640000 "
                        "barA (instead of input signal = 300.000000 barA)\n",
                        0),
            0u);
  EXPECT_EQ(s.IS[6], 1);
}

TEST_F(StateSetter, ExactlyTheCriticalPressureIsSupercriticalWithoutReset) {
  Setter s(5, 3);
  ASSERT_EQ(s.Init(), 0);
  Printing();
  // A pressure exactly at RS[0] is not above it, so no reset or warning occurs and IS[5] stays 0.
  s.Run(s.RS[0] / 1e5, 0.5);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(s.IS[5], 0);
  // Treated as supercritical: Tsat is Tc, the fraction marks a side.
  EXPECT_NEAR(s.Tsat(), s.RS[2] - 273.15, 1e-12);
  EXPECT_TRUE(s.x() == -1e-12 || s.x() == 1.000000000001) << s.x();
  EXPECT_EQ(s.var[13], s.RS[0] / 1e5);
}

TEST_F(StateSetter, TemperatureAboveTheCriticalOneIsResetOnceWarned) {
  // Setting 8 is temperature with fraction, and output setting 1 publishes pressure and density.
  Setter s(8, 1);
  ASSERT_EQ(s.Init(), 0);
  Printing();
  s.Run(400.0, 0.5);
  // The second run adds nothing to err(), because the warning is once-only.
  s.Run(400.0, 0.5);
  EXPECT_EQ(err(),
            "Temperature cannot overcome critical temperature when setting thermodynamical state with \"T+x\" choice\n"
            "=> pressure at port 2 reset to PCRITA = 220.640000 barA and density at port 1 reset to rhocrit = "
            "322.000000 kg/m**3\n"
            "(which corresponds to Tcrit = 373.946000 degC instead of input signal = 400.000000 degC\n"
            "\nWarning in TPFGTR00 instance 1 (at t = " +
                std::to_string(qortim_()) + " s. This warning will not be repeated).\n");
  EXPECT_NEAR(s.var[2], 220.64, 1e-9);  // first output: the pressure
  EXPECT_NEAR(s.var[1], 322.0, 1e-6);   // second: the density, 1 / vc
  EXPECT_EQ(s.IS[7], 1);
}

TEST_F(StateSetter, Checks) {
  struct Case {
    int declared, input, output;
    std::string lines;
  };
  const Case cases[] = {
      {1, 0, 3, "\nthermodynamics setting at input must be in range [1..8].\n"},
      {1, 2, 9, "\nthermodynamics setting at output must be in range [1..8].\n"},
      {200, 9, 9,
       "\nIndex of fluid n\260 200 is not defined \n\nindex of fluid must be in range [1..99].\n"
       "\nthermodynamics setting at input must be in range [1..8].\n"
       "\nthermodynamics setting at output must be in range [1..8].\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    ClearMessages();
    Setter s(c.input, c.output);
    s.IP[0] = c.declared;
    EXPECT_EQ(s.Init(2), 1);
    EXPECT_EQ(err(), c.lines + FatalLines("TPFGTR00", 2));
  }
}

TEST_F(StateSetter, AnInputSettingNotCodedEndsTheRun) {
  Setter s(2, 3);
  ASSERT_EQ(s.Init(), 0);
  // IP[1] is changed after Init, so only the run function sees 9. The call is made directly
  // because Run would also expect success.
  s.IP[1] = 9;
  int n = 1;
  double *v = s.var;
  EXPECT_EQ(qortest::TpfRun::Guard([&] {
              tpfgtr00_(&n, &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                        &v[11], &v[12], &v[13], s.IP, s.RS, s.IS);
            }),
            1);
  EXPECT_EQ(err(), "thermoSetting34 = 9 is not yet coded.\n" + FatalLines("TPFGTR00", 1));
}

}  // namespace
