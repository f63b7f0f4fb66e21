// The frame every submodel checks in: the summary line by level, and the
// once-per-instance run-time warning.
#include <gtest/gtest.h>

#include "../support/capture.h"
#include "circuit/engine/check_frame.h"
#include "runtime/qorutils.h"

namespace {

using qorcircuit::CheckFrame;

// With no warnings Finish prints nothing; otherwise each Warn text reaches stderr in call order,
// then one summary line naming the type and instance, and stdout stays empty.
TEST(CheckFrame, SummaryLineFollowsTheHighestLevel) {
  struct Case {
    int warnings;
    const char *printed;
  };
  const Case cases[] = {
      {0, ""},
      {1, "\nlength must be > 0 \n\nWarning in TPFND14 instance 7.\n"},
      {2, "\nlength must be > 0 \n\nlength must be > 0 \n\nWarning in TPFND14 instance 7.\n"},
  };
  for (const Case &c : cases) {
    qortest::CaptureMessages capture;
    CheckFrame frame("TPFND14", 7);
    // Warn formats its arguments printf-style, so "%d" with 0 prints "length must be > 0".
    for (int i = 0; i < c.warnings; ++i) frame.Warn("\nlength must be > %d \n", 0);
    frame.Finish();
    EXPECT_EQ(capture.err(), c.printed);
    EXPECT_EQ(capture.out(), "");
  }
}

TEST(CheckFrame, FatalLevelPrintsAndEndsTheRun) {
  qortest::CaptureMessages capture;
  // Finish on a fatal frame leaves through the global system's exit slot, which is expected to
  // surface here as qor::ExitSignal with status 1.
  GlobalSystem *system = SetGlobalSystem(InitGlobalSystem(1, 1, 1, 0));
  system->slots.exit = &ModelQorExit;
  CheckFrame frame("THC000", 2);
  frame.Fail("\nmass must be > 0 \n");
  frame.Warn("\nsecond check \n");  // a warning after a failure keeps it fatal
  int status = -1;
  try {
    frame.Finish();
  } catch (const qor::ExitSignal &signal) {
    status = signal.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_NE(capture.err().find("\nmass must be > 0 \n\nsecond check \n"
                               "\nFatal error in THC000 instance 2.\nTerminating the program.\n"),
            std::string::npos)
      << capture.err();
  // The global system is deleted and unset so later tests start without it.
  DeleteGlobalSystem(system);
  SetGlobalSystem(nullptr);
}

// The time is printed with six decimals: 1.5 becomes "1.500000 s".
TEST(CheckFrame, OnceWarningCarriesTheTime) {
  qortest::CaptureMessages capture;
  qorcircuit::WarnOnce("TPFGTR00", 2, 1.5);
  EXPECT_EQ(capture.err(),
            "\nWarning in TPFGTR00 instance 2 (at t = 1.500000 s. This warning will not be repeated).\n");
}

}  // namespace
