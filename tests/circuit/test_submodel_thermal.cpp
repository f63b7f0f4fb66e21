// The thermal submodels called directly: the solid definition, the capacity,
// the conduction, the controlled heat path and the temperature source.
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "circuit/submodels/submodels.h"
#include "qorwall_circuit.h"
#include "support/fixture_network.h"
#include "support/submodel_run.h"
#include "th/thsolid.h"

namespace {

using qortest::FatalLines;
using qortest::WarningLine;

// One solid definition's parameters: a solid of constants by default.
struct Solid {
  // RP[2] is the density (zeroed in the checks), RP[3] the specific heat and RP[4] the
  // conductivity.
  double RP[11] = {-100.0, 1000.0, 7800.0, 500.0, 50.0, 0, 0, 0, 0, 0, 0};
  // IP[0] is the solid index 7 and IP[2] the type of definition (2 is a user file, 3 expressions).
  // IP[3] and IP[6] are checked even for constants.
  int IP[7] = {7, 1, 1, 1, 1, 1, 1};
  std::vector<std::string> texts = {"", "", "", "", ""};
  // TP points into texts, so it must be rebuilt whenever texts is replaced, as the tests do.
  std::vector<char *> TP;
  double RS[1] = {0.0};
  int IS[1] = {0};
  Solid() {
    for (std::string &t : texts) TP.push_back(t.data());
  }
  // Init is not guarded, so tests expecting the run to end wrap it in ExitStatus.
  void Init(int n) { thsd00in_(&n, RP, IP, TP.data(), RS, IS); }
  void Run(double *mass, double *energy) {
    int n = 1;
    thsd00_(&n, mass, energy, RP, IP, TP.data(), RS, IS);
  }
};

// One capacity of solid 7; by default 2 kg given directly, at 20 degC.
struct Capacity {
  // RP[0] is the mass in kg and RP[1] the volume in m**3. IP holds the solid index, the
  // energy-state option (1 or 2) and mass (1) or volume (2).
  double RP[2] = {2.0, 0.0};
  int IP[3] = {7, 1, 1};
  double RS[1] = {0.0};
  int IS[1] = {0};
  double T = 20.0;
  // The energy pointer is used only when IP[1] is 2. When the capacity is given by volume, RS[0]
  // receives the derived mass.
  void Init(int n, double *energy = nullptr) { thc000in_(&n, RP, IP, RS, IS, &T, energy, nullptr, nullptr); }
};

struct Thermal : qortest::SubmodelRun {};

TEST_F(Thermal, CapacityIntegratesTheFourPortFlows) {
  Solid solid;
  solid.Init(1);
  Capacity c;
  c.Init(1);
  double Q[4] = {100.0, -50.0, 0.0, 25.0};
  double dT = 0.0, power = -1.0, mass = -1.0;
  int n = 1;
  thc000_(&n, &c.T, &dT, &Q[0], &Q[1], &Q[2], &Q[3], nullptr, nullptr, nullptr, nullptr, &power,
          nullptr, nullptr, &mass, c.RP, c.IP, c.RS, c.IS);
  // The port flows sum to 100 - 50 + 0 + 25 = 75 W, over 2 kg x 500 J/kg/K.
  EXPECT_EQ(dT, 75.0 / (2.0 * 500.0));  // 0.075 degC/s
  EXPECT_EQ(power, -1.0) << "power quantities not asked for";
  EXPECT_EQ(mass, -1.0) << "mass given directly: never written";

  // Power is published only while printing.
  Printing(2);
  thc000_(&n, &c.T, &dT, &Q[0], &Q[1], &Q[2], &Q[3], nullptr, nullptr, nullptr, nullptr, &power,
          nullptr, nullptr, &mass, c.RP, c.IP, c.RS, c.IS);
  EXPECT_EQ(power, 75.0);
  EXPECT_EQ(mass, -1.0);
  EXPECT_EQ(err(), "");
}

// The specific heat follows the temperature in every call; the mass stays.
TEST_F(Thermal, CapacityTakesTheSpecificHeatAtItsCurrentTemperature) {
  // cp = 500 (1 + 0.001 (T - 20)), in the order of a material file
  const double m[12] = {20.0, 7800.0, 500.0, 50.0, -100.0, 1000.0, 0.0, 0.0, 0.001, 0.0, 0.0, 0.0};
  // Fills the solid's properties in material-file order, so cp at 220 degC is 500 x (1 + 0.001 x
  // 200) = 600.
  ASSERT_EQ(RegisterThSolidProp_(&m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9],
                                 &m[10], &m[11], "", 7),
            0);
  Capacity c;
  c.Init(1);
  double Q = 600.0, zero = 0.0, dT = 0.0;
  int n = 1;
  c.T = 220.0;  // cp = 600
  thc000_(&n, &c.T, &dT, &Q, &zero, &zero, &zero, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, c.RP, c.IP, c.RS, c.IS);
  // This equals 600 W / (2 kg x 600 J/kg/K) = 0.5 degC/s.
  EXPECT_DOUBLE_EQ(dT, 600.0 / (2.0 * 600.0));
}

TEST_F(Thermal, VolumeDefinedMassJoinsTheSolidTotal) {
  Solid solid;
  solid.Init(1);
  Capacity given;
  given.Init(1);
  Capacity byVolume;
  byVolume.RP[1] = 0.002;
  byVolume.IP[2] = 2;
  byVolume.Init(2);
  EXPECT_DOUBLE_EQ(byVolume.RS[0], 15.6);  // 7800 kg/m**3 x 0.002 m**3

  double mass = -1.0, energy = -1.0;
  // On this first, non-printing evaluation the solid writes neither mass nor energy.
  solid.Run(&mass, &energy);  // first evaluation, not printing
  EXPECT_EQ(mass, -1.0);
  EXPECT_EQ(energy, -1.0);
  run.free();
  const double more = 5.0;
  int index = 7;
  add_solidmass_(&more, &index);  // taken on the first evaluation only
  Printing();
  solid.Run(&mass, &energy);
  // 2 kg given plus 15.6 kg by volume. The 5 kg added after the first evaluation is not counted.
  EXPECT_DOUBLE_EQ(mass, 17.6);
  // Neither capacity has an energy state, so the sum is 0.
  EXPECT_EQ(energy, 0.0);

  double Q = 0.0, dT = 0.0, published = -1.0;
  int n = 2;
  thc000_(&n, &byVolume.T, &dT, &Q, &Q, &Q, &Q, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, &published, byVolume.RP, byVolume.IP, byVolume.RS, byVolume.IS);
  EXPECT_EQ(published, byVolume.RS[0]);
}

TEST_F(Thermal, EnergyStatesAddUpInTheSolid) {
  Solid solid;
  solid.Init(1);
  double e1 = 1000.0, e2 = 250.0;
  Capacity a, b;
  // With IP[1] = 2, Init keeps the energy pointer. The solid reads the values at each run: 1000 +
  // 250, then 1000 + 750.
  a.IP[1] = b.IP[1] = 2;
  a.Init(1, &e1);
  b.Init(2, &e2);
  Printing();
  double mass = 0.0, energy = 0.0;
  solid.Run(&mass, &energy);
  EXPECT_EQ(energy, 1250.0);
  e2 = 750.0;
  solid.Run(&mass, &energy);
  EXPECT_EQ(energy, 1750.0);

  double Q1 = 10.0, zero = 0.0, dT = 0.0, dE = 0.0;
  int n = 1;
  thc000_(&n, &a.T, &dT, &Q1, &zero, &zero, &zero, &e1, &dE, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, a.RP, a.IP, a.RS, a.IS);
  // The energy derivative is the sum of the port flows, here 10.
  EXPECT_EQ(dE, 10.0);
}

// The optional accumulated state integrates |P|, the second energy state P.
TEST_F(Thermal, OptionalStatesOfTheCapacity) {
  Solid solid;
  solid.Init(1);
  Capacity c;
  c.Init(1);
  double Q1 = -40.0, zero = 0.0, dT = 0.0, acc = 0.0, dAcc = 0.0, e2 = 0.0, dE2 = 0.0;
  int n = 1;
  thc000_(&n, &c.T, &dT, &Q1, &zero, &zero, &zero, nullptr, nullptr, &acc, &dAcc, nullptr, &e2, &dE2,
          nullptr, c.RP, c.IP, c.RS, c.IS);
  // The accumulated state integrates |-40| = 40, while the second energy state takes the signed
  // -40.
  EXPECT_EQ(dAcc, 40.0);
  EXPECT_EQ(dE2, -40.0);
}

TEST_F(Thermal, CapacityChecks) {
  struct Case {
    double mass, T;
    int IP[3];
    const char *message;
  };
  // Mass 0 fails even by volume, exactly -273.15 fails, and option 2 fails when no energy pointer
  // is given.
  const Case cases[] = {
      {0.0, 20.0, {7, 1, 2}, "\nmass of the material must be > 0 \n"},  // tested even by volume
      {1.0, -273.15, {7, 1, 1}, "\nmaterial temperature below absolute zero \n"},
      {1.0, 20.0, {100, 1, 1}, "\nsolid type index must be in range [1..99].\n"},
      {1.0, 20.0, {7, 3, 1}, "\nadding energy state variable must be in range [1..2].\n"},
      {1.0, 20.0, {7, 1, 0}, "\nmass or volume must be in range [1..2].\n"},
      {1.0, 20.0, {7, 2, 1}, "\nadding energy state variable is 2 but this instance has no energy state.\n"},
  };
  for (const Case &c : cases) {
    capture.clear();
    Capacity cap;
    cap.RP[0] = c.mass;
    cap.T = c.T;
    std::copy(c.IP, c.IP + 3, cap.IP);
    EXPECT_EQ(ExitStatus([&] { cap.Init(4); }), 1) << c.message;
    EXPECT_EQ(err(), c.message + FatalLines("THC000", 4));
  }
}

// A capacity whose solid nobody registered ends the run in the lookup.
TEST_F(Thermal, CapacityByVolumeOfAnUnknownSolidEndsTheRun) {
  Solid solid;
  solid.Init(1);
  Capacity c;
  // Solid 8 is never registered, and by volume its density must be looked up.
  c.IP[0] = 8;
  c.IP[2] = 2;
  EXPECT_EQ(ExitStatus([&] { c.Init(1); }), 1);
  EXPECT_NE(err().find("\nSolid 8 not set. You should define"), std::string::npos) << err();
}

TEST_F(Thermal, SecondSolidOnTheSameIndexIsFatal) {
  // Both default to index 7, so the second definition collides with the first.
  Solid first, second;
  first.Init(1);
  EXPECT_EQ(ExitStatus([&] { second.Init(2); }), 1);
  EXPECT_EQ(err(), "\nSolid type index 7 is already defined.\n" + FatalLines("THSD00", 2));
}

// Every integer is checked whatever the definition; each failure prints its
// line, and the template ends the run after all of them.
TEST_F(Thermal, SolidChecksEveryIntegerAndItsConstants) {
  Solid s;
  // Three out-of-range integers: each prints its line before the fatal lines.
  s.IP[0] = 0;
  s.IP[3] = 3;  // spline type, unused by constants
  s.IP[6] = 0;
  EXPECT_EQ(ExitStatus([&] { s.Init(1); }), 1);
  EXPECT_EQ(err(), "\nsolid type index must be in range [1..99].\n"
                   "\ntype of spline must be in range [1..2].\n"
                   "\ndata out of range mode for cubic splines must be in range [1..2].\n" +
                       FatalLines("THSD00", 1));

  // A density of 0: the message, the solid registered all the same, then the
  // fatal lines.
  capture.clear();
  Solid zero;
  zero.IP[0] = 9;
  zero.RP[2] = 0.0;
  EXPECT_EQ(ExitStatus([&] { zero.Init(1); }), 1);
  EXPECT_EQ(err(), "\ndensity of the material (value = 0.000000) must be > 0 \n" + FatalLines("THSD00", 1));
  int index = 9;
  // Despite the fatal end, solid 9 can be looked up, because it was registered before the check
  // failed.
  EXPECT_NE(GetAndCheckTHSolid(&index), nullptr);
}

class SolidFromFiles : public Thermal {
 protected:
  // QOR points at the test data for the fixture's lifetime and is removed again afterwards.
  SolidFromFiles() { setenv("QOR", QOR_SOURCE_DIR "/tests/circuit/data/qor", 1); }
  ~SolidFromFiles() override { unsetenv("QOR"); }
};

// The library's gold file is read whatever the type of definition says; the
// texts are never parsed. This installation's gold file is short.
TEST_F(SolidFromFiles, LibraryMaterialIgnoresTheUserDefinition) {
  Solid s;
  s.IP[1] = 5;
  s.IP[2] = 3;
  s.texts = {"((", "T*", "nofile.tbl", ")", ""};
  s.TP.clear();
  for (std::string &t : s.texts) s.TP.push_back(t.data());
  EXPECT_EQ(ExitStatus([&] { s.Init(1); }), 1);
  const std::string line = "Only 11 data read from file '";
  // The read error must start err().
  ASSERT_EQ(err().find(line), 0u) << err();
  EXPECT_NE(err().find("/libth/data/gold.data'\n" + FatalLines("THSD00", 1)), std::string::npos) << err();
}

// A user material file is read as a library file is.
TEST_F(SolidFromFiles, UserMaterialFile) {
  Solid s;
  // Type 2 reads the user material file named in texts[0]. TP[0] is reset because the string was
  // replaced.
  s.IP[2] = 2;
  s.texts[0] = QOR_SOURCE_DIR "/data/qor/libth/data/pure_copper.data";
  s.TP[0] = s.texts[0].data();
  s.Init(1);
  EXPECT_EQ(err(), "");
  int index = 7;
  const ThSolidProp *solid = GetAndCheckTHSolid(&index);
  EXPECT_EQ(solid->modelType, TH_SOLID_QUADRATIC);
  EXPECT_GT(solid->lambda0, 300.0);  // copper
}

TEST_F(Thermal, SolidOfExpressionsOfT) {
  Solid s;
  // With type 3, texts[1] to texts[3] are expressions of T for density, specific heat and
  // conductivity: at T 100 the density is 7100.
  s.IP[2] = 3;
  s.texts = {"", "7000+T", "400", "20", ""};
  s.TP.clear();
  for (std::string &t : s.texts) s.TP.push_back(t.data());
  s.Init(1);
  EXPECT_EQ(err(), "");
  int index = 7;
  double T = 100.0;
  EXPECT_EQ(srhoti_(&T, &index), 7100.0);
  EXPECT_EQ(slamti_(&T, &index), 20.0);
}

// ---- Conduction

struct Conduction {
  // area 20000 mm**2, thickness 10 mm, layers 5 and 10 mm, shape factor 2 m,
  // coefficient 10 W/m**2/K, contact 0.01 K/W, cylinder 1000 mm, 20 / 40 mm
  double RP[10] = {20000.0, 10.0, 5.0, 10.0, 2.0, 10.0, 0.01, 1000.0, 20.0, 40.0};
  // IP[0] is the setting (1 to 5), IP[1] the solid used by settings 2 to 4, and IP[2] and IP[3]
  // the solids of the two layers for setting 5.
  int IP[4] = {1, 7, 7, 8};
  // These start at -1 to show which conductivities a setting writes.
  double lambda = -1.0, lambda1 = -1.0, lambda2 = -1.0;
  // Init converts the lengths in RP from mm to m in place.
  void Init() {
    int n = 1;
    thcd00in_(&n, RP, IP);
  }
  double Run(double T1, double T2) {
    int n = 1;
    double Q = 0.0;
    // Q is the conductance times (T2 - T1): setting 1 gives 10 x 0.02 x 5 = 1 W.
    thcd00_(&n, &Q, &T1, &T2, &lambda, &lambda1, &lambda2, RP, IP);
    return Q;
  }
};

TEST_F(Thermal, ConductionBySetting) {
  const double tMin = -100.0, tMax = 1000.0;
  ASSERT_EQ(RegisterThSolidProp2_(7800.0, 500.0, 50.0, "", &tMin, &tMax, 7), 0);
  ASSERT_EQ(RegisterThSolidProp2_(2700.0, 900.0, 200.0, "", &tMin, &tMax, 8), 0);
  struct Case {
    int setting;
    double T1, T2, Q;
    const char *source;
  };
  // Setting 2 gives 50 x 0.02 / 0.01 = 100. Setting 5's resistances are 0.005 + 0.0025 + 0.01 =
  // 0.0175 K/W, so 10 K gives about 571.4 W.
  const Case cases[] = {
      {1, 20.0, 25.0, 1.0, "10 W/m2/K x 0.02 m2 x 5 K"},
      {2, 20.0, 21.0, 50.0 * 0.02 / 0.01, "plane wall: lambda A / e"},
      {3, 20.0, 21.0, 453.2360141827194, "cylinder: 2 pi 50 x 1 / ln 2"},
      {4, 20.0, 22.0, 50.0 * 2.0 * 2.0, "lambda x shape factor x 2 K"},
      {5, 20.0, 30.0, 10.0 / (0.005 / (50.0 * 0.02) + 0.01 / (200.0 * 0.02) + 0.01), "two layers and a contact"},
  };
  for (const Case &c : cases) {
    Conduction k;
    k.IP[0] = c.setting;
    k.Init();
    EXPECT_NEAR(k.Run(c.T1, c.T2), c.Q, 1e-12 * c.Q) << c.source;
    EXPECT_EQ(k.Run(35.0, 35.0), 0.0) << "equal temperatures, setting " << c.setting;
    // Swapping the ports flips the sign exactly.
    EXPECT_EQ(k.Run(c.T2, c.T1), -k.Run(c.T1, c.T2)) << "heat from port 1 to port 2";
    if (c.setting == 1) {
      EXPECT_EQ(k.lambda, -1.0);
      EXPECT_EQ(k.lambda1, -1.0);
      EXPECT_EQ(k.lambda2, -1.0);
    } else if (c.setting == 5) {
      EXPECT_EQ(k.lambda1, 50.0);
      EXPECT_EQ(k.lambda2, 200.0);
    } else {
      EXPECT_EQ(k.lambda, 50.0);
    }
  }
  EXPECT_EQ(err(), "");
}

TEST_F(Thermal, ConductionConvertsItsLengthsOnce) {
  Conduction k;
  k.Init();
  // mm**2 is divided by 1e6 and mm by 1000, while the shape factor, coefficient and contact stay
  // as given.
  const double expected[10] = {0.02, 0.01, 0.005, 0.01, 2.0, 10.0, 0.01, 1.0, 0.02, 0.04};
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(k.RP[i], expected[i]) << i;
}

TEST_F(Thermal, ConductionChecks) {
  Conduction k;
  // Equal diameters fail even for setting 2, which does not use them.
  k.RP[8] = k.RP[9] = 0.0;
  k.IP[0] = 2;
  EXPECT_EQ(ExitStatus([&] { k.Init(); }), 1);
  EXPECT_EQ(err(), "\nExternal diameter (0.000000) must be > internal diameter (0.000000) \n" +
                       FatalLines("THCD00", 1));

  capture.clear();
  Conduction bad;
  // All four integers are wrong, and each line prints before the fatal lines.
  bad.IP[0] = 6;
  bad.IP[1] = 0;
  bad.IP[2] = 100;
  bad.IP[3] = -1;
  EXPECT_EQ(ExitStatus([&] { bad.Init(); }), 1);
  EXPECT_EQ(err(), "\nsetting must be in range [1..5].\n"
                   "\nsolid type index must be in range [1..99].\n"
                   "\nsolid type index for material at port 1 must be in range [1..99].\n"
                   "\nsolid type index for material at port 2 must be in range [1..99].\n" +
                       FatalLines("THCD00", 1));
}

// ---- Controlled heat path and temperature source

struct HeatPath {
  // RP[2] and RP[3] are the lower and upper limits of the signal.
  double RP[4] = {1.0, 1.0, 0.0, 1.0};  // flow gain, temperature gain, limits
  int IP[2] = {1, 1};
  // x is the limited signal and dT the temperature difference divided by the temperature gain.
  std::string text = "x*dT*2000";
  char *TP[1] = {nullptr};
  double RS[5] = {};
  int IS[5] = {};
  void Init() {
    int n = 1;
    // TP is set at Init, so a text replaced after construction is the one used.
    TP[0] = text.data();
    thcd3in_(&n, RP, IP, TP, RS, IS);
  }
  double Run(double signal, double T1, double T2) {
    int n = 1;
    double Q = 0.0;
    thcd3_(&n, &signal, &Q, &T1, &T2, RP, IP, TP, RS, IS);
    return Q;
  }
};

TEST_F(Thermal, HeatPathFollowsItsFunctionOfTheLimitedSignal) {
  HeatPath path;
  path.Init();
  // 1.5 is limited to 1 and dT is 80 - 20 = 60, so 1 x 60 x 2000 = 120000.
  EXPECT_EQ(path.Run(1.5, 20.0, 80.0), 120000.0);  // 1 x 60 x 2000
  EXPECT_EQ(path.Run(0.5, 20.0, 80.0), 60000.0);
  path.RP[0] = 0.5;
  path.RP[1] = 2.0;
  // The gains are read at each run: dT = 60 / 2 = 30, and the function's value is halved by the
  // flow gain.
  EXPECT_EQ(path.Run(0.5, 20.0, 80.0), 0.5 * (0.5 * 30.0 * 2000.0));
  EXPECT_EQ(err(), "");
}

// A flow from the colder to the warmer port is cut, with one warning per run;
// at equal temperatures the function's value stands.
TEST_F(Thermal, HeatPathNeverCarriesHeatFromColdToHot) {
  HeatPath path;
  path.text = "1000+x";
  path.Init();
  // Port 1 is the warmer one here, so the positive value 1000.5 is cut to 0.
  EXPECT_EQ(path.Run(0.5, 80.0, 20.0), 0.0);
  const std::string warning =
      "\nThe enthalpy at port2 is in violation of 2nd principle of thermodynamics.\n"
      "\nThe enthalpy at port2 is limited to zero to respect 2nd principle of thermodynamics.\n"
      "This warning will not be repeated.\n" +
      WarningLine("THCD3", 1);
  EXPECT_EQ(err(), warning);
  EXPECT_EQ(path.Run(0.5, 80.0, 20.0), 0.0);
  EXPECT_EQ(err(), warning);
  // At equal temperatures or with port 2 warmer, the value 1000 + 0.5 stands.
  EXPECT_EQ(path.Run(0.5, 50.0, 50.0), 1000.5);
  EXPECT_EQ(path.Run(0.5, 20.0, 80.0), 1000.5);
}

TEST_F(Thermal, HeatPathGainZeroWarnsAndTheRunGoesOn) {
  HeatPath path;
  path.RP[0] = 0.0;
  path.Init();
  // A flow gain of 0 only warns; Init still returns.
  EXPECT_EQ(err(), "\nheat flow rate gain = 0.0 \n" + WarningLine("THCD3", 1));
  EXPECT_EQ(path.Run(1.0, 20.0, 80.0), 0.0);
}

TEST_F(Thermal, HeatPathChecks) {
  struct Case {
    double RP[4];
    int IP[2];
    const char *text;
    std::string message;
  };
  // Reversed limits, zero temperature gain and negative flow gain each fail. A zero gain prints
  // its warning line before the IP[0] error.
  const Case cases[] = {
      {{1, 1, 1, 0}, {1, 1}, "x", "\nupper limit < lower limit for signal input \n"},
      {{1, 0, 0, 1}, {1, 1}, "x", "\ntemperature gain must be positive \n"},
      {{-1, 1, 0, 1}, {1, 1}, "x", "\nheat flow rate gain cannot be negative \n"},
      {{0, 1, 0, 1}, {3, 1}, "x",
       "\nheat flow rate gain = 0.0 \n\ndiscontinuity handling for linear splines must be in range [1..2].\n"},
      {{1, 1, 0, 1}, {1, 0}, "x", "\ninput data out of range must be in range [1..2].\n"},
  };
  for (const Case &c : cases) {
    capture.clear();
    HeatPath path;
    std::copy(c.RP, c.RP + 4, path.RP);
    std::copy(c.IP, c.IP + 2, path.IP);
    EXPECT_EQ(ExitStatus([&] { path.Init(); }), 1) << c.message;
    EXPECT_EQ(err(), c.message + FatalLines("THCD3", 1));
  }
}

TEST_F(Thermal, HeatPathWithoutAFunctionIsFatal) {
  HeatPath path;
  path.text = "no_such_file.tbl";
  EXPECT_EQ(ExitStatus([&] { path.Init(); }), 1);
  EXPECT_NE(err().find("Invalid expression/filename no_such_file.tbl\n" + FatalLines("THCD3", 1)),
            std::string::npos)
      << err();
}

TEST_F(Thermal, TemperatureSourceAboveAbsoluteZero) {
  int n = 1;
  // 1e-9 above absolute zero passes, while exactly -273.15 ends the run.
  double T = -273.15 + 1e-9;
  thts1in_(&n, &T);
  EXPECT_EQ(err(), "");
  T = -273.15;
  EXPECT_EQ(ExitStatus([&] { thts1in_(&n, &T); }), 1);
  EXPECT_EQ(err(), "\ntemperature port 1 below absolute zero !\n" + FatalLines("THTS1", 1));
}

}  // namespace

// ---- The wall fixture network, run through the exports

namespace {
namespace wall {

// Slots of qorwall_ (netgen --report) and parameter entries (--entries).
enum Slot {
  // These are indices into a results row after its time column.
  kSolidMass = 0, kSolidEnergy = 1, kInnerT = 2, kAirT = 5, kHotT = 7, kConductionQ = 10, kMiddleT = 11,
  kOuterT = 18, kConvectionWallT = 23, kConvectionQ = 24, kH = 30, kPathT = 31, kPathQ = 32, kMiddleMass = 42
};
enum Entry { kInnerArea = 31 };

}  // namespace wall

class WallNetwork : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qorwall_"; }
  const QorCircuitDescriptor *Circuit() const override { return qorwall_circuit(); }

  // One run from 0 to 1 s in host steps of 0.1 s, Jacobians by columns.
  qortest::ResultsFile RunWall() {
    // Dynamic run from t = 0 with tolerance 1e-8, then ten host steps of 0.1 s. Results are read
    // from the circuit's .results file.
    EXPECT_EQ(Init(QOR_RUN_DYNAMIC, 0.0, 1e-8), 0);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(Step(0.1 * k), 0) << k;
    EXPECT_EQ(STDSIMTerminate(), 0);
    return qortest::ReadResults(circuit + ".results");
  }
};

TEST_F(WallNetwork, RecordsFollowTheSubmodels) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  const qortest::ResultsFile results = RunWall();
  ASSERT_GT(results.rows.size(), 10u);
  double lastInner = 0.0;
  for (const std::vector<double> &row : results.rows) {
    const double t = row[0];
    const double *v = &row[1];
    // Masses are display quantities, so they are checked only after t = 0.
    if (t > 0.0) {  // display quantities: not in the consistent start
      // 2 kg + 7800 x 0.002 + 1 kg = 18.6.
      EXPECT_DOUBLE_EQ(v[wall::kSolidMass], 18.6) << t;  // 2 + 7800 x 0.002 + 1 kg
      EXPECT_DOUBLE_EQ(v[wall::kMiddleMass], 15.6) << t;
    }
    EXPECT_EQ(v[wall::kSolidEnergy], 0.0) << t;
    EXPECT_EQ(v[wall::kPathT], v[wall::kInnerT]) << t;
    EXPECT_EQ(v[wall::kConvectionWallT], v[wall::kOuterT]) << t;
    // 0.5 x (80 - T) x 2 through the controlled heat path, the implicit
    // unknown: the integrator's value
    EXPECT_NEAR(v[wall::kPathQ], v[wall::kHotT] - v[wall::kInnerT], 1e-6) << t;
    // 500 W/m2/K x 0.02 m2 between inner and middle layer
    EXPECT_NEAR(v[wall::kConductionQ], 10.0 * (v[wall::kMiddleT] - v[wall::kInnerT]), 1e-9) << t;
    // convection on a cylinder of radius 55 mm and length 1 m
    EXPECT_NEAR(v[wall::kConvectionQ],
                v[wall::kH] * 2.0 * std::numbers::pi * 0.055 * (v[wall::kAirT] - v[wall::kOuterT]), 1e-9)
        << t;
    EXPECT_GE(v[wall::kInnerT], lastInner) << t;
    lastInner = v[wall::kInnerT];
  }
  EXPECT_GT(lastInner, 20.1) << "heated at 0.16 K/s at first";
  EXPECT_EQ(err().find("Warning"), std::string::npos) << err();
}

// An area the host set is converted once in every run: both runs give the
// same conduction.
TEST_F(WallNetwork, HostSetAreaHoldsOverTwoRuns) {
  ASSERT_NE(Create(), nullptr);
  // 40000 mm**2 doubles the area, so the conduction coefficient becomes 20 instead of 10.
  ASSERT_EQ(QORSetParam_double(wall::kInnerArea, 40000.0), 1);
  std::vector<double> first, second;
  for (std::vector<double> *last : {&first, &second}) {
    const qortest::ResultsFile results = RunWall();
    ASSERT_FALSE(results.rows.empty());
    *last = results.rows.back();
  }
  const double *v = &first[1];
  EXPECT_NEAR(v[wall::kConductionQ], 20.0 * (v[wall::kMiddleT] - v[wall::kInnerT]), 1e-9);
  EXPECT_LT(v[wall::kConductionQ], -0.1);
  // Identical final rows show that the area is not converted a second time in the second run.
  EXPECT_EQ(first, second);
}

}  // namespace
