// Range checks of a liquid state and the submodel limiters: once-only
// messages in free evaluations, crossings reported in checking ones.
#include <gtest/gtest.h>

#include <string>

#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

// Wraps thcheckpt_, which takes its arguments by pointer, so tests can pass literals. Fluid 203 is
// the default because Water() with no argument registers water under that number. Any clamping of
// T is applied to the local copy and lost, so tests that need the clamped value call thcheckpt_
// directly.
int Check(double p, double T, int n = 203) { return thcheckpt_(&p, &T, &n); }

// Combines the gtest fixture with ThhRun so each test can use run, capture, Water() and Fluid()
// directly.
struct RangeChecks : ::testing::Test, ThhRun {};

// The once-only water message for the temperature limit, expected in several tests below.
const char kWaterMaxT[] =
    "\nMaximum temperature has been reached for liquid water in environmental moist air\n";

TEST_F(RangeChecks, WaterMaximumTemperatureIsAnnouncedOnceAndLocatedUntilThen) {
  Water();
  // In a checking evaluation, 150 degC lies above the water limit, which the message cases below
  // reach at 100 degC.
  run.checking();
  (void)Check(1e5, 150.0);
  EXPECT_EQ(capture.err(), "");
  // The crossing is only reported for location: nothing is printed and TmaxWarnGiven stays 0, so
  // the next free evaluation still announces it.
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCATE);
  EXPECT_EQ(Fluid(203).TmaxWarnGiven, 0);

  run.free();
  (void)Check(1e5, 150.0);
  EXPECT_EQ(capture.err(), kWaterMaxT);
  // The free evaluation prints the message and sets the flag, and later free evaluations stay
  // silent.
  EXPECT_EQ(Fluid(203).TmaxWarnGiven, 1);

  capture.clear();
  // Two rounds show that alternating free and checking evaluations does not rearm the message once
  // the flag is set.
  for (int k = 0; k < 2; ++k) {
    run.free();
    EXPECT_EQ(Check(1e5, 150.0), 0);
    run.checking();
    (void)Check(1e5, 120.0);
    // With the warning already given, a checking crossing reports QOR_DISCON_CHECKING instead of
    // QOR_DISCON_LOCATE.
    EXPECT_EQ(run.reported(), QOR_DISCON_CHECKING);
  }
  EXPECT_EQ(capture.err(), "");
}

TEST(RangeCheckMessages, ByLimitForWaterAndForOtherFluids) {
  struct Case {
    double p, T;
    const char *water;
    const char *other;
  };
  // Pressure and temperature messages are independent; a limit counts when
  // the state reaches it exactly.
  const Case cases[] = {
      {0.0, 20.0,
       "\nMinimum pressure has been reached for liquid water in environmental moist air\n",
       "\nMinimum pressure has been reached using thermal-hydraulic fluid 7\n"},
      {5e7, 20.0,
       "\nMaximum pressure has been reached for liquid water in environmental moist air\n",
       "\nMaximum pressure has been reached using thermal-hydraulic fluid 7\n"},
      {1e5, -1.0,
       "\nMinimum temperature has been reached for liquid water in environmental moist air\n",
       "\nMinimum temperature has been reached using thermal-hydraulic fluid 7\n"},
      {1e5, 100.0, kWaterMaxT,
       "\nMaximum temperature has been reached using thermal-hydraulic fluid 7\n"},
      {6e7, 101.0,
       "\nMaximum pressure has been reached for liquid water in environmental moist air\n"
       "\nMaximum temperature has been reached for liquid water in environmental moist air\n",
       "\nMaximum pressure has been reached using thermal-hydraulic fluid 7\n"
       "\nMaximum temperature has been reached using thermal-hydraulic fluid 7\n"},
  };
  for (const Case &k : cases) {
    // Each case builds its own run, so a once-only flag set by an earlier case cannot hide this
    // case's message.
    qortest::ThhRun fresh;
    ThhRun::Water(203);
    // The same characteristic is registered as 203 and as 7, so the two texts differ only in how
    // the fluid is named. At (6e7, 101) both limits are crossed and the pressure message comes
    // first.
    ThhRun::Water(7);
    fresh.run.free();
    (void)Check(k.p, k.T, 203);
    EXPECT_EQ(fresh.capture.err(), k.water) << k.p << ", " << k.T;
    fresh.capture.clear();
    (void)Check(k.p, k.T, 7);
    EXPECT_EQ(fresh.capture.err(), k.other) << k.p << ", " << k.T;
  }
}

TEST_F(RangeChecks, OwnerLineFollowsTheMessageOfANamedNode) {
  Water(7);
  Water(203);
  for (int n : {7, 203}) {
    double p = 1e5, T = 150.0;
    ThhNode node;
    // tfnodepti_ fills the node from p, T and n. The name and instance are set afterwards, and
    // thcheckptnode_ reads them for the owner line.
    tfnodepti_(&node, &p, &T, &n);
    std::snprintf(node.name, sizeof node.name, "PIPE");
    node.instance = 2;
    (void)thcheckptnode_(&node);
  }
  // The owner line follows fluid 7's message only, and fluid 203's water message carries none.
  EXPECT_EQ(capture.err(),
            "\nMaximum temperature has been reached using thermal-hydraulic fluid 7\n"
            "Warning in submodel PIPE instance 2\n" +
                std::string(kWaterMaxT));
}

TEST_F(RangeChecks, LockedEvaluationsNeitherPrintNorSetFlags) {
  Water();
  run.locked();
  // 6e7 Pa and -5 degC lie past the pressure and temperature limits of the message cases, yet the
  // locked evaluation returns 0.
  EXPECT_EQ(Check(6e7, -5.0), 0);  // a locked evaluation reports nothing
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCKED);
  EXPECT_EQ(capture.err(), "");
  // Neither flag is set, so a later free evaluation would still print both messages.
  EXPECT_EQ(Fluid(203).pmaxWarnGiven + Fluid(203).TminWarnGiven, 0);
}

TEST_F(RangeChecks, ChecksOffLetsAnyStatePassAndOnClampsBelowAbsoluteZero) {
  Water();
  int off = 1, saved = -1;
  // The first argument is the new setting and the second receives the previous one. Passing 1
  // switches the checks off.
  displayTHHwarnings_(&off, &saved);
  double p = 1e5, T = -300.0;
  int n = 203;
  EXPECT_EQ(thcheckpt_(&p, &T, &n), 1);  // the flag itself comes back
  EXPECT_EQ(T, -300.0);
  EXPECT_EQ(capture.err(), "");
  // Restores the saved setting; off now receives the value that was in force, 1.
  displayTHHwarnings_(&saved, &off);
  EXPECT_EQ(off, 1);
  (void)thcheckpt_(&p, &T, &n);
  // With the checks on, -300 degC is raised to absolute zero, -273.15, and the minimum-temperature
  // message is printed.
  EXPECT_EQ(T, -273.15);
  EXPECT_EQ(capture.err(),
            "\nMinimum temperature has been reached for liquid water in environmental moist air\n");
}

TEST_F(RangeChecks, UndefinedFluidEndsTheRun) {
  Water();
  // Status runs the call and returns 1 here because fluid 12 was never registered and the run
  // ends.
  EXPECT_EQ(Status([&] { (void)Check(1e5, 20.0, 12); }), 1);
  EXPECT_EQ(
      capture.err(),
      "\nThermoFluid 12 not set. You should define\nthis fluid in a TH FLUID submodel TFFDx.\n");
}

// The two-int state array is kept by the caller across calls and remembers which limit was last
// announced. A limit is announced again only after the other one has been reached.
TEST_F(RangeChecks, TemperatureLimiterReportsEachLimitUntilTheOtherIsReached) {
  Water();
  struct Step {
    double T;
    double clipped;
    int result;
    const char *printed;
  };
  const std::string lines = "\nfor submodel PIPE instance 2\nusing ThermoFluid 203\n";
  const std::string maxLines = "\nWarning: Maximum temperature has been reached" + lines;
  const std::string minLines = "\nWarning: Minimum temperature has been reached" + lines;
  // 120 is clipped to 100 with result 1 and a message. 130 is clipped silently. -5 is clipped to
  // -1 with result -1 and a message. 110 is announced again because the minimum came in between.
  const Step steps[] = {
      {120.0, 100.0, 1, maxLines.c_str()},
      {130.0, 100.0, 1, ""},
      {-5.0, -1.0, -1, minLines.c_str()},
      {110.0, 100.0, 1, maxLines.c_str()},
  };
  int state[2] = {0, 0};
  int n = 203, instance = 2;
  for (const Step &s : steps) {
    capture.clear();
    // Each step is a free evaluation: in a checking one, the limiter holds the value instead of
    // clipping it, as the next test shows.
    run.free();
    double T = s.T;
    EXPECT_EQ(thdlimitt_(&T, &n, "PIPE", &instance, state), s.result) << s.T;
    EXPECT_EQ(T, s.clipped) << s.T;
    EXPECT_EQ(capture.err(), s.printed) << s.T;
  }
}

TEST_F(RangeChecks, PressureLimiterHoldsItsBranchInACheckingEvaluation) {
  Water();
  int state[2] = {0, 0};
  int n = 203, instance = 1;
  run.checking();
  double p = 6e7;
  // In a checking evaluation the limiter returns 0, leaves p at 6e7 and only reports the crossing
  // for location.
  EXPECT_EQ(thdlimitp_(&p, &n, "VOLUME", &instance, state), 0);
  EXPECT_EQ(p, 6e7);  // held inside: not clipped yet
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCATE);
  EXPECT_EQ(capture.err(), "");
  run.free();
  // The same state array, now in a free evaluation: p is clipped to the 5e7 limit, 1 is returned
  // and the message names the submodel and fluid.
  EXPECT_EQ(thdlimitp_(&p, &n, "VOLUME", &instance, state), 1);
  EXPECT_EQ(p, 5e7);
  EXPECT_EQ(capture.err(),
            "\nWarning: Maximum pressure has been reached\nfor submodel VOLUME instance 1"
            "\nusing ThermoFluid 203\n");
}

}  // namespace
