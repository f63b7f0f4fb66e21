// Evaluation of thermal solids: the quadratic law, the validity-range check
// under the discontinuity protocol, the positivity limits, the totals of mass
// and energy, and the material file reader.
#include <gmock/gmock.h>

#include "solid_test_support.h"

namespace qortest {
namespace {

using ::testing::HasSubstr;

// The whole captured error stream is compared to this text, so it must be the only output. It
// carries no trailing newline and prints tMin with six decimals.
constexpr char kMinWarning[] = "\nWarning: Minimum temperature has been reached (tMin = 0.000000) using solid 7";

// The law is p0 ((1 + a1 dT) + a2 dT^2) with dT = T - T0. At T = T0 both terms vanish, so each
// property equals its reference exactly, and EXPECT_EQ holds there.
TEST_F(SolidTest, QuadraticLawGivesTheReferenceValuesAtT0AndFollowsTheLaw) {
  Material m;
  m.T0 = 20;
  m.rho0 = 7800;
  m.rhoA1 = -3e-5;
  m.rhoA2 = 1e-9;
  m.cp0 = 460;
  m.cpA1 = 2e-4;
  m.cpA2 = -1e-7;
  m.lambda0 = 45;
  m.lambdaA1 = -5e-4;
  m.lambdaA2 = 2e-7;
  ASSERT_EQ(RegisterQuadratic(m, 7), 0);
  // Free evaluation prints range warnings rather than reporting them. The test expects none,
  // because 20 and 120 lie inside the default range [-50, 500].
  run.free();
  EXPECT_EQ(Rho(20, 7), 7800);
  EXPECT_EQ(Cp(20, 7), 460);
  EXPECT_EQ(Lambda(20, 7), 45);
  // 7800 (1 - 3e-5 x 100 + 1e-9 x 100^2) = 7776.678
  EXPECT_NEAR(Rho(120, 7), 7776.678, 7776.678 * 1e-12);
  // 460 (1 + 2e-4 x 100 - 1e-7 x 100^2) = 468.74; 45 (1 - 0.05 + 0.002) = 42.84
  EXPECT_NEAR(Cp(120, 7), 468.74, 1e-10);
  EXPECT_NEAR(Lambda(120, 7), 42.84, 1e-10);
  EXPECT_EQ(err(), "");
}

TEST_F(SolidTest, DiffusivityIsConductivityOverDensityTimesSpecificHeat) {
  // The arguments are rho, cp, lambda, tMin, tMax and the solid index. The 20 degC evaluation
  // below lies inside [-50, 500].
  ASSERT_EQ(RegisterConstants(2000, 800, 16, -50, 500, 8), 0);
  run.free();
  double T = 20;
  int index = 8;
  EXPECT_DOUBLE_EQ(salpha2ti_(&T, &index), 1e-5);  // 16 / (2000 x 800)
}

// Below tMin the solid behaves by harness mode. While checking, it prints nothing and reports
// QOR_DISCON_LOCATE. In free mode it prints the warning. After that single announcement, every
// property and every later mode stays silent.
TEST_F(SolidTest, MinimumTemperatureIsLocatedWhileHeldAndAnnouncedOnceWhenFree) {
  Material m;
  m.tMin = 0;
  ASSERT_EQ(RegisterQuadratic(m, 7), 0);
  run.checking(0, 1);
  Cp(-5, 7);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCATE);

  run.free();
  Cp(-5, 7);
  EXPECT_EQ(err(), kMinWarning);

  capture.clear();
  run.free();
  Rho(-5, 7);
  Lambda(-5, 7);
  // The same out-of-range cp now reports nothing, so the harness still shows the
  // QOR_DISCON_CHECKING it was set to.
  run.checking(1, 2);
  Cp(-5, 7);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(run.reported(), QOR_DISCON_CHECKING);  // nothing reported any more
}

// With tMin = tMax = 50, T = 50 reaches both bounds at once. The first free evaluation prints the
// minimum warning, the second the maximum warning, and the third nothing. The returned density is
// 7800 each time.
TEST_F(SolidTest, BothBoundsReachedAtOnceAnnounceOneWarningPerFreeEvaluation) {
  ASSERT_EQ(RegisterConstants(7800, 500, 15, 50, 50, 7), 0);
  const char *expected[] = {
      "\nWarning: Minimum temperature has been reached (tMin = 50.000000) using solid 7",
      "\nWarning: Maximum temperature has been reached (tMax = 50.000000) using solid 7",
      "",
  };
  for (const char *text : expected) {
    capture.clear();
    run.free();
    EXPECT_EQ(Rho(50, 7), 7800);
    EXPECT_EQ(err(), text);
  }
}

TEST_F(SolidTest, ARangeCheckOnItsOwnLooksTheSolidUpAndChecks) {
  ASSERT_EQ(RegisterConstants(7800, 500, 15, 0, 100, 7), 0);
  double T = 150;
  int index = 7;
  run.checking(0, 1);
  // The range check runs on its own: 150 is above tMax = 100, so it behaves like an evaluation,
  // locating while checking and warning when free.
  thsolidcheckt_(&T, &index);
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCATE);
  run.free();
  thsolidcheckt_(&T, &index);
  EXPECT_EQ(err(),
            "\nWarning: Maximum temperature has been reached (tMax = 100.000000) using solid 7");
}

// With rhoA1 = -0.01 and T0 = 20, the density at 130 is 7800 (1 - 0.01 x 110) = -780. While
// checking, the raw value comes back and the crossing is located. In free mode the same call ends
// the run with status 1.
TEST_F(SolidTest, DensityReachingZeroIsLocatedThenEndsTheRunAtTheNextFreeEvaluation) {
  Material m;
  m.T0 = 20;
  m.rhoA1 = -0.01;  // density 0 at 120 degC
  m.tMax = 1000;
  ASSERT_EQ(RegisterQuadratic(m, 7), 0);
  run.checking(0, 1);
  EXPECT_NEAR(Rho(130, 7), -780, 1e-9);  // the value computed, not the limited one
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCATE);
  EXPECT_EQ(err(), "");

  run.free();
  EXPECT_EQ(ExitStatusOf([] { Rho(130, 7); }), 1);
  EXPECT_THAT(err(), HasSubstr("\nError in Solid 7\n\ndensity should be greater than zero"));
}

// Solid 8 has a constant cp of 0. Solid 9 is a string object with cp "0" and conductivity "-1".
// Only solid 7's quadratic cp, which is zero at 120, ends the run.
TEST_F(SolidTest, SpecificHeatIsHeldPositiveForTheQuadraticLawOnly) {
  Material m;
  m.T0 = 20;
  m.cpA1 = -0.01;  // specific heat 0 at 120 degC
  m.tMax = 1000;
  ASSERT_EQ(RegisterQuadratic(m, 7), 0);
  ASSERT_EQ(RegisterConstants(7800, 0, 15, -50, 500, 8), 0);
  const double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
  const int linear = 1, mode = 1;
  const double tMin = -50, tMax = 500;
  ASSERT_EQ(RegisterThSolidProp3_("7800", "0", "-1", "", &linear, &mode, &mode, &mode, start, end,
                                  &tMin, &tMax, 9),
            0);
  run.free();
  EXPECT_EQ(Cp(20, 8), 0);       // a constant is not tested
  EXPECT_EQ(Cp(20, 9), 0);       // nor a string object
  EXPECT_EQ(Lambda(20, 9), -1);  // conductivity never is
  EXPECT_EQ(ExitStatusOf([] { Cp(120, 7); }), 1);
  EXPECT_THAT(err(), HasSubstr("\nError in Solid 7\n\nspecific heat should be greater than zero\n"));
}

TEST_F(SolidTest, DensityIsHeldPositiveForEveryModel) {
  const double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
  const int linear = 1, mode = 1;
  const double tMin = -50, tMax = 500;
  // This string-object solid has a density of "0". Unlike cp, the density check covers this model
  // too, so the free evaluation ends the run.
  ASSERT_EQ(RegisterThSolidProp3_("0", "500", "15", "", &linear, &mode, &mode, &mode, start, end,
                                  &tMin, &tMax, 9),
            0);
  run.free();
  EXPECT_EQ(ExitStatusOf([] { Rho(20, 9); }), 1);
  EXPECT_THAT(err(), HasSubstr("\nError in Solid 9\n\ndensity should be greater than zero"));
}

TEST_F(SolidTest, MassAndEnergyAreTotalledPerSolid) {
  ASSERT_EQ(RegisterConstants(7800, 500, 15, -50, 500, 7), 0);
  ASSERT_EQ(RegisterConstants(2700, 900, 200, -50, 500, 3), 0);
  int seven = 7, three = 3;
  EXPECT_EQ(get_solidmass_(&seven), 0);
  EXPECT_EQ(get_solidenergy_(&seven), 0);
  const double m1 = 15.6, m2 = 2.4;
  // Masses accumulate per solid: 15.6 + 2.4 = 18. Solid 3 keeps 0.
  add_solidmass_(&m1, &seven);
  add_solidmass_(&m2, &seven);
  EXPECT_DOUBLE_EQ(get_solidmass_(&seven), 18.0);
  EXPECT_EQ(get_solidmass_(&three), 0);

  double energies[3] = {1, 2, 3};
  // The total follows the current values of the added variables. After energies[1] changes to 20,
  // the total becomes 1 + 20 + 3 = 24 without another add.
  for (double &e : energies) add_solidenergy_(&e, &seven);
  EXPECT_EQ(get_solidenergy_(&seven), 6);
  energies[1] = 20;  // the current values are summed
  EXPECT_EQ(get_solidenergy_(&seven), 24);
  EXPECT_EQ(get_solidenergy_(&three), 0);
}

// rtabprops_ copies only the first n values and returns 1. A file with fewer values returns 0 with
// a count message, yet still fills what it read. A missing file also returns 0.
TEST_F(SolidTest, MaterialFilesGiveTheirFirstValuesOrFailWhenShort) {
  double values[13];
  std::fill(std::begin(values), std::end(values), -1.0);
  const int n = 12;
  EXPECT_EQ(rtabprops_(Data("thirteen_values.data").c_str(), values, &n), 1);
  const double expected[12] = {20, 7800, 500, 15, 0, 500, -3e-5, 1e-9, 1e-4, 0, -1e-4, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(values[i], expected[i]) << i;
  EXPECT_EQ(values[12], -1.0);  // the thirteenth value is not copied
  EXPECT_EQ(err(), "");

  const std::string eleven = Data("eleven_values.data");
  std::fill(std::begin(values), std::end(values), -1.0);
  EXPECT_EQ(rtabprops_(eleven.c_str(), values, &n), 0);
  EXPECT_EQ(err(), "Only 11 data read from file '" + eleven + "'\n");
  EXPECT_EQ(values[10], -1e-4);  // what was read is copied all the same
  EXPECT_EQ(values[11], -1.0);

  capture.clear();
  EXPECT_EQ(rtabprops_(Data("no_such_material.data").c_str(), values, &n), 0);
  EXPECT_THAT(err(), HasSubstr("Impossible to open file"));
}

}  // namespace
}  // namespace qortest
