// Lock flags from "<circuit>.lock" and the per-run enable flags.
#include "demo_fixture.h"

namespace {

using qortest::DemoRun;

struct LockCase {
  const char *name;
  const char *file;  // nullptr: no lock file
  int locked0, locked1;
  const char *messages;  // the whole error-stream text, <D> for the circuit path
};

// The lines of the error stream about the lock file (other start-up messages,
// such as a missing global-parameter file, are not this test's concern).
std::string LockLines(const std::string &err) {
  std::string lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.find(".lock") != std::string::npos || line.find("explicit state") != std::string::npos)
      lines += line + "\n";
  return lines;
}

std::string WithPath(std::string text, const std::string &circuit) {
  for (size_t at; (at = text.find("<D>")) != std::string::npos;) text.replace(at, 3, circuit);
  return text;
}

TEST_F(DemoRun, LockFileIsReadAtStartUp) {
  const LockCase cases[] = {
      {"BothGiven", "1 0\n", 1, 0, ""},
      {"OneFlagALine", "0\n1\n\n", 0, 1, ""},
      // A flag other than 0 and 1 still locks its state, with a notice that
      // names its line and value.
      {"FlagTwo", "1\n2\n", 1, 2,
       "Lock flag 2 on line 2 of file <D>.lock is neither 0 nor 1.\n"
       "Will assume explicit state 2 is locked.\n"},
      {"FlagMinusOne", "-1 0\n", -1, 0,
       "Lock flag -1 on line 1 of file <D>.lock is neither 0 nor 1.\n"
       "Will assume explicit state 1 is locked.\n"},
      // One flag more than there are states, as 169 flags for 168 states.
      {"OneFlagTooMany", "0\n1\n\n1\n", 0, 1,
       "Line 4 of file <D>.lock holds a lock flag (1) beyond the 2 explicit states.\n"
       "Will ignore the lock flags after explicit state 2.\n"},
      {"ExtraValuesIgnored", "0 3 1 1 1\n", 0, 3,
       "Lock flag 3 on line 1 of file <D>.lock is neither 0 nor 1.\n"
       "Will assume explicit state 2 is locked.\n"
       "Line 1 of file <D>.lock holds a lock flag (1) beyond the 2 explicit states.\n"
       "Will ignore the lock flags after explicit state 2.\n"},
      // What follows the flags without being one is not read.
      {"TrailingText", "1 1\nend\n", 1, 1, ""},
      {"ShortFile", "1",
       1, 0, "Cannot read file <D>.lock.\nWill assume explicit states 2 to 2 are unlocked.\n"},
      {"Unreadable", "x 1", 0, 0,
       "Cannot read file <D>.lock.\nWill assume explicit states 1 to 2 are unlocked.\n"},
      {"Missing", nullptr, 0, 0, "Unable to open file <D>.lock\n"},
  };
  ASSERT_EQ(Create(), 0);
  for (const LockCase &c : cases) {
    // Flags left by the previous case show that a missing file keeps them
    // unchanged only where the case says so; start each case from zero.
    GetGlobalSystem()->lockFlags[0] = GetGlobalSystem()->lockFlags[1] = 0;
    std::filesystem::remove(Path(".lock"));
    if (c.file != nullptr) Write(".lock", c.file);
    capture.clear();
    ASSERT_EQ(Init(), 0) << c.name;
    EXPECT_EQ(LockLines(capture.err()), WithPath(c.messages, circuit)) << c.name;
    EXPECT_EQ(IsStateLocked(0), c.locked0) << c.name;
    EXPECT_EQ(IsStateLocked(1), c.locked1) << c.name;
    ASSERT_EQ(STDSIMTerminate(), 0);
  }
}

TEST_F(DemoRun, MissingLockFileKeepsTheFlagsOfTheLastReading) {
  Write(".lock", "1 1\n");
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  std::filesystem::remove(Path(".lock"));
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(IsStateLocked(0), 1);
  EXPECT_EQ(IsStateLocked(1), 1);
}

TEST_F(DemoRun, BadIndexForIsStateLockedIsFatalWithItsFourParts) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  capture.clear();
  EXPECT_EQ(qor::GuardStatus("t", [] { return IsStateLocked(2); }), 1);
  EXPECT_EQ(capture.err(),
            "Fatal error in IsStateLocked.\nRequest for status of explicit state number 3 but "
            "there are 2 explicit states.\nTerminating the simulation.\n\n");
  capture.clear();
  EXPECT_EQ(qor::GuardStatus("t", [] { return IsStateLocked(-1); }), 1);
  EXPECT_EQ(capture.err(),
            "Fatal error in IsStateLocked.\nRequest for status of explicit state number 0"
            ".\nTerminating the simulation.\n\n");
  EXPECT_EQ(qorExitStatus, 1);
}

TEST_F(DemoRun, LongCircuitPathsNameTheirLockFile) {
  const std::filesystem::path deep = dir / std::string(200, 'd') / std::string(200, 'e') / std::string(200, 'f');
  std::filesystem::create_directories(deep);
  for (const char *suffix : {".data", ".sim"})
    std::filesystem::copy_file(Path(suffix), deep / (std::string("qordemo_") + suffix));
  std::ofstream(deep / "qordemo_.lock") << "1\n";
  circuit = (deep / "qordemo_").string();
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  EXPECT_NE(capture.err().find("Cannot read file " + circuit + ".lock.\n"), std::string::npos);
  EXPECT_EQ(IsStateLocked(0), 1);
}

TEST_F(DemoRun, EnableFlagsLiveForOneRun) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  const int slot = QorGetPropertyIndex("QOR_STATE_STATUS");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(getStateStatus_(&i), 1);
  auto *status = static_cast<StateStatus *>(GetGlobalSystem()->propertySlots[slot]);
  ASSERT_NE(status, nullptr);

  const int off = 0, on = 1, bad = 2;
  EXPECT_EQ(enableState_(&GetGlobalSystem()->y[1], &off), 1);
  EXPECT_EQ(enableState_(&GetGlobalSystem()->y[1], &off), 1);
  EXPECT_EQ(status->disabledCount, 1);  // disabling twice counts once
  EXPECT_EQ(enableState_(&GetGlobalSystem()->y[1], &bad), 0);
  const int one = 1;
  EXPECT_EQ(getStateStatus_(&one), 0);

  double values[3] = {2.0, 3.0, 4.0};
  applyStateStatus(values, 3, nullptr);
  EXPECT_EQ(values[0], 2.0);
  EXPECT_EQ(values[1], 0.0);
  EXPECT_EQ(values[2], 4.0);

  double outside = 0.0;
  capture.clear();
  EXPECT_EQ(enableState_(&outside, &on), 0);
  EXPECT_EQ(capture.err(), "\nEnableState error: variable not found in Y array.\n");

  ASSERT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(GetGlobalSystem()->propertySlots[slot], nullptr);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(getStateStatus_(&one), 1);  // every run starts all enabled
}

}  // namespace
