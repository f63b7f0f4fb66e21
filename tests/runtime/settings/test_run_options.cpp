/*
 * Tests how run options become settings. qorSetOptions stores the host's values in the system's
 * SimOptions; tolerances follow the error type; the maximum step can only decrease; UpgradeTout
 * places output times. The file also covers the .sim reader, the copy of cosimulation parameters
 * and the option exports. Registered run parameters and process flags are process-wide, so the
 * fixtures reset them through qor::ResetRunParams and qor::ResetProcessRunFlags. Calls that end
 * the run are wrapped in qor::GuardStatus, which returns the exit status (1 in these tests)
 * instead of leaving the process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "../../support/capture.h"
#include "../current_system_fixture.h"
#include "quentorix_.h"
#include "runtime/qorutils.h"
#include "runtime/settings/registered_run_params.h"

namespace {

// Every comparison with NaN is false, which the interval and step cases rely on.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct OptionsFixture : qortest::CurrentSystemTest {
  // The option exports switch process-wide flags (the optimised Jacobian);
  // the next test starts from them as at load.
  void TearDown() override {
    qor::ResetProcessRunFlags();
    qortest::CurrentSystemTest::TearDown();
  }
  // The current system's option record, which the exports and the initialisation read and write.
  SimOptions &options() { return *system->options; }
  // The host's options as the start-up passes them; 0 or the exit status.
  int SetOptions(double interval, double maxStep, double tol, int errorType, int runType = 8,
                 int cautious = 0) {
    return qor::GuardStatus("test", [&] {
      // The fixed 2, 1, 1 come back as outputMode, discontinuityPrintout and statistics in
      // HostOptionsAreStored.
      qorSetOptions(system, interval, maxStep, tol, errorType, 2, 1, 1, runType, cautious);
      return 0;
    });
  }
  // What every initialisation does with the stored options.
  void CheckAtInitialisation() {
    // Rebuilds the tolerances and maximum step from the stored options, as each initialisation
    // does.
    CheckSimParams(&options().absTolerance, &options().relTolerance, &options().maxStep);
  }
};

struct ToleranceCase {
  int errorType;
  double absolute, relative;
};

// Mixed applies the tolerance both ways; relative keeps a tiny absolute floor
// so that a state at zero does not demand an exact zero; absolute has no
// relative part.
const ToleranceCase kToleranceCases[] = {
    {0, 1e-5, 1e-5},
    {1, 1e-16, 1e-5},
    {2, 1e-5, 0.0},
};

TEST_F(OptionsFixture, TolerancesFollowTheErrorType) {
  for (const ToleranceCase &c : kToleranceCases) {
    SCOPED_TRACE(c.errorType);
    ASSERT_EQ(SetOptions(0.1, 1.0, 1e-5, c.errorType), 0);
    EXPECT_EQ(options().absTolerance, c.absolute);
    EXPECT_EQ(options().relTolerance, c.relative);
    // Spoils the derived tolerances first, so that the check shows the initialisation recomputes
    // them rather than keeping them.
    options().absTolerance = options().relTolerance = -1;
    CheckAtInitialisation();
    EXPECT_EQ(options().absTolerance, c.absolute);
    EXPECT_EQ(options().relTolerance, c.relative);
    double atol[3], rtol[3];
    // Per-state arrays for three states get the run's pair when no state has its own mode.
    AssignTolerances(atol, rtol, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(atol[i], c.absolute);
      EXPECT_EQ(rtol[i], c.relative);
    }
  }
}

TEST_F(OptionsFixture, HostOptionsAreStored) {
  // A negative interval is stored as its absolute value, 0.1, and sets noResults.
  ASSERT_EQ(SetOptions(-0.1, 0.5, 1e-4, 0, 8 | 16, 0), 0);
  EXPECT_EQ(options().printInterval, 0.1);
  EXPECT_EQ(options().noResults, 1);
  EXPECT_EQ(options().maxStep, 0.5);
  EXPECT_EQ(options().tolerance, 1e-4);
  EXPECT_EQ(options().outputMode, 2);
  EXPECT_EQ(options().discontinuityPrintout, 1);
  EXPECT_EQ(options().statistics, 1);
  EXPECT_EQ(options().runType, 8 | 16);
  EXPECT_EQ(holdinputs_(), 1);
  // The registered interval carries ten ulps of slack.
  EXPECT_EQ(gettinc_(), 0.1 * (1 + 10 * std::ldexp(1.0, -52)));
}

TEST_F(OptionsFixture, NoResultsFlagForZeroAndNegativeIntervalsOnly) {
  const struct {
    double interval;
    int noResults;
  } cases[] = {{-0.1, 1}, {0.0, 1}, {-0.0, 1}, {0.5, 0}, {kNaN, 0}};
  // Covers 0.0 and -0.0, which compare equal. NaN fails the non-positive test, so it leaves
  // results on.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.interval);
    ASSERT_EQ(SetOptions(c.interval, 1.0, 1e-5, 0), 0);
    EXPECT_EQ(options().noResults, c.noResults);
  }
}

TEST_F(OptionsFixture, CautiousLimitsTheMaximumStepToThePrintInterval) {
  ASSERT_EQ(SetOptions(0.01, 1.0, 1e-5, 0, 8, 1), 0);
  double registered = 1e30;
  // With cautious set, a registered step of 1e30 is cut to the print interval 0.01.
  CheckMaxStep(&registered);
  EXPECT_EQ(registered, 0.01);
  CheckAtInitialisation();
  EXPECT_EQ(options().maxStep, 0.01);

  // Without cautious the next run registers its own maximum step again.
  ASSERT_EQ(SetOptions(0.01, 1.0, 1e-5, 0, 8, 0), 0);
  CheckAtInitialisation();
  EXPECT_EQ(options().maxStep, 1.0);
}

TEST_F(OptionsFixture, BadRunTypeEndsTheOptions) {
  // Run type 0 selects neither kind of run, so the options end with status 1.
  EXPECT_EQ(SetOptions(0.1, 1.0, 1e-5, 0, 0), 1);
  EXPECT_EQ(capture.err(),
            "\nThe runtype option is not valid\n"
            "Dynamic or Stabilizing, or both, needs to be selected\n");
}

TEST_F(OptionsFixture, FinalTimeKeepsItsValueAcrossRuns) {
  EXPECT_EQ(getfinaltime_(), 100.0);
  EXPECT_EQ(QORSetFinalTime(5.0), 1);
  // The final time of 5 set earlier survives a later qorSetOptions.
  ASSERT_EQ(SetOptions(0.1, 1.0, 1e-5, 0), 0);
  EXPECT_EQ(getfinaltime_(), 5.0);
  setstarttime_(2.0);
  EXPECT_EQ(getstarttime_(), 2.0);
}

// Reference: the registered interval is 1 + 10 * 2^-52; pulling tout = 10
// back to within one interval of t = 0 takes nine subtractions, each rounded.
double NineSubtractions(double tout) {
  // Ten ulps over 1: the tinc that recordtinc_(1.0) registers, per HostOptionsAreStored.
  const double tinc = 1.0 + 10.0 * std::ldexp(1.0, -52);
  for (int i = 0; i < 9; ++i) tout -= tinc;
  return tout;
}

std::string Printed(double x) {
  char text[64];
  // Sixteen significant digits make the rounding of the repeated subtractions visible.
  std::snprintf(text, sizeof text, "%.16g", x);
  return text;
}

// The registered run parameters are the process's: these tests start from a
// freshly loaded library's and leave them so.
struct RunParams : ::testing::Test {
  void SetUp() override { qor::ResetRunParams(); }
  void TearDown() override { qor::ResetRunParams(); }
};
using CosimRunParams = RunParams;

TEST(UpgradeTout, PullsTheOutputTimeBackByWholeIntervals) {
  recordtinc_(1.0);
  const struct {
    double tout;
    const char *expected;  // worked values of the output-time placement
  } cases[] = {{10.0, "0.9999999999999822"}, {1.0, "1"}, {1.5, "0.4999999999999978"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tout);
    double tinc = 0, tout = c.tout;
    UpgradeTout(0.0, &tinc, &tout, 0.0);
    // The interval handed back is the registered tinc, not the 1.0 that was passed.
    EXPECT_EQ(tinc, gettinc_());
    EXPECT_EQ(Printed(tout), c.expected);
  }
  double tinc = 0, tout = 10.0;
  UpgradeTout(0.0, &tinc, &tout, 0.0);
  EXPECT_EQ(tout, NineSubtractions(10.0));
  // A margin lets tout stay up to that much further out.
  tout = 10.3;
  // 10.3 minus nine intervals is about 1.3, which is within the interval plus the 0.5 margin, so
  // it stops there. Without the margin a tenth subtraction brings it to about 0.3.
  UpgradeTout(0.0, &tinc, &tout, 0.5);
  EXPECT_EQ(tout, NineSubtractions(10.3));
  tout = 10.3;
  UpgradeTout(0.0, &tinc, &tout, 0.0);
  EXPECT_EQ(tout, NineSubtractions(10.3) - tinc);
}

TEST(UpgradeTout, FarOutputTimesEndQuickly) {
  recordtinc_(1.0);
  double tinc = 0, tout = 1e12;
  UpgradeTout(0.0, &tinc, &tout, 0.0);
  // Even 1e12 ends in (0, tinc].
  EXPECT_GT(tout, 0.0);
  EXPECT_LE(tout, tinc);
  tout = 1e300;  // no interval moves it: stays where it is
  UpgradeTout(0.0, &tinc, &tout, 0.0);
  EXPECT_TRUE(std::isfinite(tout));
}

TEST(UpgradeTout, NonPositiveIntervalEndsTheRun) {
  qortest::CaptureMessages capture;
  const struct {
    double interval;
    const char *shown;
  } cases[] = {{0.0, "0"}, {-1.0, "-1"}, {kNaN, "nan"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shown);
    capture.clear();
    recordtinc_(c.interval);
    double tinc = 0, tout = 3.0;
    // Zero, negative and NaN intervals end the run with status 1 and print the value; tout keeps
    // 3.0.
    EXPECT_EQ(qor::GuardStatus("test", [&] {
                UpgradeTout(0.0, &tinc, &tout, 0.0);
                return 0;
              }),
              1);
    EXPECT_EQ(capture.err(), std::string("\nIllegal communication interval detected (") +
                                 c.shown + ").\nValue should be positive.\n");
    EXPECT_EQ(tout, 3.0);
  }
}

TEST_F(RunParams, MaximumStepOnlyDecreases) {
  qortest::CaptureMessages capture;
  const double big = 5.0, small = 0.5, zero = 0.0;
  // The arguments are positional; the test relies on no single field of them.
  RegisterRunParams(0, 1e-5, 0, 0, 0, 0, 8, 2, 1.0, 0, 0, 1.0);
  // 5.0 is not taken (0) and 0.5 is (1); zero and NaN are refused with -1 and a message each.
  EXPECT_EQ(setmaxstep_(&big), 0);
  EXPECT_EQ(setmaxstep_(&small), 1);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(setmaxstep_(&zero), -1);
  EXPECT_EQ(setmaxstep_(&kNaN), -1);
  EXPECT_EQ(capture.err(), "Invalid value for maximum time step in setmaxstep\n"
                           "Invalid value for maximum time step in setmaxstep\n");
  double h = 2.0;
  // CheckMaxStep then lowers 2.0 to the 0.5 that setmaxstep_ accepted.
  CheckMaxStep(&h);
  EXPECT_EQ(h, 0.5);
}

TEST_F(RunParams, SetIntolChecksItsValues) {
  qortest::CaptureMessages capture;
  RegisterRunParams(0, 1e-5, 0, 0, 0, 0, 8, 2, 1.0, 0, 0, 1.0);
  const double bad = 0.0, good = 1e-3;
  const int mixed = 0, absolute = 2, wrong = 3;
  // A zero tolerance and an error type of 3 are each reported and ignored, so mode 0 still maps to
  // 1e-5.
  setintol_(&bad, &mixed);
  setintol_(&good, &wrong);
  EXPECT_EQ(capture.err(), "Invalid value for error tolerance in setintol\n"
                           "Invalid value error test in setintol\n");
  double atol = -1, rtol = -1;
  MapToleranceWithError(&atol, &rtol, 0);
  EXPECT_EQ(atol, 1e-5);
  // A good value with type 2 (absolute) gives per-state 1e-3 and a relative part of 0.
  setintol_(&good, &absolute);
  double a[2], r[2];
  AssignTolerances(a, r, 2);
  EXPECT_EQ(a[1], 1e-3);
  EXPECT_EQ(r[1], 0.0);
}

TEST_F(OptionsFixture, UnregisteredToleranceComesFromTheOptions) {
  options().tolerance = 1e-3;
  options().errorType = 2;
  double atol = -1, rtol = -1;
  // Without registered parameters the tolerance comes from the options record's tolerance and
  // type.
  MapToleranceWithError(&atol, &rtol, 2);
  EXPECT_EQ(atol, 1e-3);
  EXPECT_EQ(rtol, 0.0);
  // A type outside 0..2 writes nothing.
  atol = rtol = -1;
  MapToleranceWithError(&atol, &rtol, 5);
  EXPECT_EQ(atol, -1);
  EXPECT_EQ(rtol, -1);
}

TEST_F(OptionsFixture, PerStateErrorModeOverridesTheRunTolerance) {
  ASSERT_EQ(SetOptions(0.1, 1.0, 1e-5, 0), 0);
  // The state is named by its address in y; only y[1] becomes relative and gets the 1e-16 absolute
  // floor.
  EnforceErrorMode_(&system->y[1], 1);
  double atol[3], rtol[3];
  AssignTolerances(atol, rtol, 3);
  EXPECT_EQ(atol[0], 1e-5);
  EXPECT_EQ(rtol[0], 1e-5);
  EXPECT_EQ(atol[1], 1e-16);
  EXPECT_EQ(rtol[1], 1e-5);
  EXPECT_EQ(atol[2], 1e-5);
  // The arrays live for one run.
  QorCallAtEnd(0);
  AssignTolerances(atol, rtol, 3);
  EXPECT_EQ(atol[1], 1e-5);
}

TEST_F(OptionsFixture, ErrorModeRefusesUnknownStatesAndModes) {
  double outside = 0;
  EXPECT_EQ(qor::GuardStatus("test", [&] {
              // An address outside y cannot be ranked, so the call ends with status 1.
              EnforceErrorMode_(&outside, 0);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(), "Unable to locate given variable in state array\n"
                           "while trying to enforce error test mode.\n");
  capture.clear();
  EXPECT_EQ(qor::GuardStatus("test", [&] {
              // Mode 3 is outside 0..2; the message gives the state's rank, 2.
              EnforceErrorMode_(&system->y[2], 3);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(), "Trying to enforce invalid mode for error test and var. rank 2.\n"
                           "Valid values are 0:mixed, 1:relative, 2:absolute.\n");
}

TEST(ErrorMode, NeedsAModelInstance) {
  qortest::CaptureMessages capture;
  double state = 0;
  EXPECT_EQ(qor::GuardStatus("test", [&] {
              EnforceErrorMode_(&state, 0);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(), "no structure to record error tst. Exiting ! \n");
}

TEST_F(RunParams, InitialStepAndIntervalModifier) {
  qortest::CaptureMessages capture;
  // Prints the new initial step and keeps it for getQORInitStep.
  EnforceQORInitStep(0.001);
  EXPECT_EQ(capture.out(), "Setting time stepping initial value to 0.001...\n");
  EXPECT_EQ(getQORInitStep(), 0.001);
  // Registration succeeds once; a second call returns 0.
  EXPECT_EQ(registertincmodifier_(), 1);
  EXPECT_EQ(registertincmodifier_(), 0);
  EXPECT_EQ(getAllowedConsRestarts(), 20);
  setAllowedConsRestarts(3);
  EXPECT_EQ(getAllowedConsRestarts(), 3);
  // The reset restores the restart allowance of 20 and the final time of 100.
  qor::ResetRunParams();
  EXPECT_EQ(getAllowedConsRestarts(), 20);
  EXPECT_EQ(getfinaltime_(), 100.0);
}

std::filesystem::path WriteTemp(const std::string &name, const std::string &text) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("qor_sim_" + std::to_string(::getpid()) + "_" + name);
  std::FILE *f = std::fopen(path.c_str(), "wb");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return path;
}

TEST(SimFile, FillsTheScratchRecordByTheFieldMap) {
  const std::string path = std::string(QOR_TEST_DATA_DIR) + "/settings.sim";
  SimOptions o{};
  char message[QOR_SIM_MESSAGE_SIZE] = "untouched";
  // Success returns 1 and leaves the message buffer unwritten.
  ASSERT_EQ(readsimfile(&o, path.c_str(), message), 1);
  EXPECT_STREQ(message, "untouched");
  EXPECT_EQ(o.simReal1, 1.5);
  EXPECT_EQ(o.simReal2, 20.0);
  EXPECT_EQ(o.printInterval, 0.1);
  EXPECT_EQ(o.maxStep, 0.05);
  EXPECT_EQ(o.tolerance, 1e-6);
  EXPECT_EQ(o.simReal6, 6.25);
  EXPECT_EQ(o.simReal7, -2);  // -2.7 truncated toward zero
  EXPECT_EQ(o.laPeriod, 0.5);
  EXPECT_EQ(o.errorType, 1);
  EXPECT_EQ(o.outputMode, 2);
  EXPECT_EQ(o.discontinuityPrintout, 1);
  EXPECT_EQ(o.statistics, 1);
  // The run type is read as one integer; the two flags that follow are derived from its bits.
  EXPECT_EQ(o.runType, 0x20 | 0x40 | 8);
  EXPECT_EQ(o.simRunTypeBit20, 1);
  EXPECT_EQ(o.simRunTypeBit40Clear, 0);
  EXPECT_EQ(o.cautious, 1);
  EXPECT_EQ(o.stabilizingOptions, 3);
  EXPECT_EQ(o.minDisHan, 1);
  EXPECT_EQ(o.printBits, 7);
  EXPECT_EQ(o.laMode, 1);
}

TEST(SimFile, MissingOrShortFileLeavesTheRecord) {
  SimOptions o{};
  o.printBits = 5;
  char message[QOR_SIM_MESSAGE_SIZE] = "";
  const std::string missing = "/nonexistent/dir/m_.sim";
  // A missing file returns 0 with "Unable to open"; a null message buffer is accepted.
  EXPECT_EQ(readsimfile(&o, missing.c_str(), message), 0);
  EXPECT_EQ(std::string(message), "Unable to open file " + missing + "\n");
  EXPECT_EQ(readsimfile(&o, missing.c_str(), nullptr), 0);

  // Seventeen values: one integer short.
  const auto shortFile =
      WriteTemp("short.sim", "1 2 0.1 0.05 1e-6 6 7 0.5\n1 2 1 1 8 1 3 1 7\n");
  EXPECT_EQ(readsimfile(&o, shortFile.c_str(), message), 0);
  EXPECT_EQ(std::string(message), "Unable to read file " + shortFile.string() + "\n");
  // A failed read leaves the record alone: printBits stays 5.
  EXPECT_EQ(o.printBits, 5);
  const auto textFile = WriteTemp("text.sim", "1 2 0.1 x\n");
  EXPECT_EQ(readsimfile(&o, textFile.c_str(), message), 0);
  // printInterval keeps the 0 from o{} although both files give 0.1 as the third value.
  EXPECT_EQ(o.printInterval, 0.0);
  std::filesystem::remove(shortFile);
  std::filesystem::remove(textFile);
}

TEST(SimFile, LongPathIsCutToTheMessageBuffer) {
  SimOptions o{};
  char message[QOR_SIM_MESSAGE_SIZE + 8];
  std::fill(std::begin(message), std::end(message), '#');
  const std::string path = "/nonexistent/" + std::string(2000, 'a');
  EXPECT_EQ(readsimfile(&o, path.c_str(), message), 0);
  // The path is cut to QOR_SIM_MESSAGE_SIZE - 1 characters plus the terminator; the '#' just past
  // the buffer shows nothing wrote beyond it.
  EXPECT_EQ(std::strlen(message), static_cast<size_t>(QOR_SIM_MESSAGE_SIZE - 1));
  EXPECT_EQ(message[QOR_SIM_MESSAGE_SIZE], '#');
}

TEST_F(CosimRunParams, SlaveTakesTheMasterRegisteredParameters) {
  RegisterRunParams(2, 1e-4, 1, 1, 0, 1, 8 | 4 | 16, 2, 0.5, 0, 0, 0.25);
  // A first entry of 1 asks for the registered parameters; entry 10 (42) is copied to slave[7].
  const int master[11] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42};
  int slave[8] = {};
  double out[3] = {};
  setcosimrunparams(master, slave, nullptr, out);
  // The registered run type 8|4|16 comes out as 8|16.
  const int expected[8] = {2, 2, 1, 1, 1, 0, 8 | 16, 42};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(slave[i], expected[i]) << i;
  // Step, interval and tolerance come from the registration: 0.25, the registered tinc and 1e-4.
  EXPECT_EQ(out[0], 0.25);
  EXPECT_EQ(out[1], gettinc_());
  EXPECT_EQ(out[2], 1e-4);
}

TEST_F(CosimRunParams, SlaveSettingsFromTheMasterRecord) {
  const int master[11] = {0, 3, 1, 0, 1, 1, 1, 0, 1, 1, 9};
  const double local[3] = {0.1, 1e-6, 0.02};
  int slave[8] = {};
  double out[3] = {};
  // A first entry of 0 takes the local doubles: interval 0.1, tolerance 1e-6, step 0.02. The run
  // type is built from the master entries as 8+1+256+16.
  setcosimrunparams(master, slave, local, out);
  const int expected[8] = {2, 0, 1, 1, 0, 0, 8 + 1 + 256 + 16, 9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(slave[i], expected[i]) << i;
  EXPECT_EQ(out[0], 0.02);
  EXPECT_EQ(out[1], 0.1);
  EXPECT_EQ(out[2], 1e-6);
}

TEST_F(CosimRunParams, MasterParametersNeedARegisteredTolerance) {
  qortest::CaptureMessages capture;
  const int master[11] = {1};
  int slave[8] = {};
  double out[3] = {};
  // Asking for registered parameters when none were registered ends with status 1.
  EXPECT_EQ(qor::GuardStatus("test", [&] {
              setcosimrunparams(master, slave, nullptr, out);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(),
            "Impossible to load master run parameters when using this cosimulation\n"
            "interface. Change slave settings to use local run parameters.\n");
}

TEST_F(OptionsFixture, OptionExportsWriteTheCurrentRecord) {
  EXPECT_EQ(QORSetStabilizingOptions(6), 1);
  EXPECT_EQ(options().stabilizingOptions, 6);
  EXPECT_EQ(QORSetMinDisHanOption(0), 1);
  EXPECT_EQ(options().minDisHan, 0);
  // A min-dis-han value of 3 is stored as 1.
  EXPECT_EQ(QORSetMinDisHanOption(3), 1);
  EXPECT_EQ(options().minDisHan, 1);
  EXPECT_EQ(QORDisableOptimizedSolver(0), 1);
  EXPECT_EQ(IsIntOptDisabled(), 0);
  // Disabling the optimised solver sets a process flag; the fixture's TearDown resets it for the
  // next test.
  EXPECT_EQ(QORDisableOptimizedSolver(1), 1);
  EXPECT_EQ(IsIntOptDisabled(), 1);
  EXPECT_EQ(QORSetUpFixedStepSolver(0.1, 1, 2, 3, 4, 0.5, 0.6), 1);
  EXPECT_EQ(QORSetUpFixedStepSolver2(0.1, 1, 2, 3, 4, 5, 0.5, 0.6), 1);
  EXPECT_EQ(capture.err(), "");
}

TEST(OptionExports, RecordOptionsNeedAModelInstance) {
  qortest::CaptureMessages capture;
  // Without an instance, the record options return 0 and print one line each.
  EXPECT_EQ(QORSetStabilizingOptions(4), 0);
  EXPECT_EQ(QORSetMinDisHanOption(1), 0);
  EXPECT_EQ(capture.err(),
            "QORSetStabilizingOptions: no model instance exists; create it first with "
            "_constructFileNames.\n"
            "QORSetMinDisHanOption: no model instance exists; create it first with "
            "_constructFileNames.\n");
  // The final time is process-wide and needs no instance.
  EXPECT_EQ(QORSetFinalTime(12.0), 1);
  EXPECT_EQ(getfinaltime_(), 12.0);
}

}  // namespace
