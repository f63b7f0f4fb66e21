// A master in the test process connected to the test child over two pipes.
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

#include "cosim_fixture.h"
#include "runtime/at_end.h"

namespace {

using qortest::CosimTest;
using qortest::StatusOf;

// Instance number passed by address to every call; the messages checked below name it as "PIPE
// instance 1".
int instance1 = 1;

// The default link of the child: 2 real and 1 integer parameters, 3 inputs, 2 outputs.
void OpenDefault(PipeChannel &ch) {
  // The child writes these back with enough digits to show the exact double, so -7.5e-3 reads back
  // as -0.0074999999999999997 and 42 as 42.
  double rp[2] = {0.25, -7.5e-3};
  int ip[1] = {42};
  // The counts are 2 real and 1 integer parameters, 3 inputs and 2 outputs; the Mismatch cases
  // make the child announce other counts against these same numbers.
  OpenPipe("PIPE", &instance1, QOR_SLAVE_CHILD, &ch, 2, rp, 1, ip, 3, 2);
}

TEST_F(CosimTest, ExchangeDoublesInputsAndLocatesTheChildsCondition) {
  // Value-initialised so every descriptor field is zero until OpenPipe fills it in.
  PipeChannel ch{};
  OpenDefault(ch);
  const int pid = childPid();
  ASSERT_GT(pid, 0);
  // OpenPipe reports the child's pid on the error stream, and the captured text must hold exactly
  // that line.
  EXPECT_NE(capture.err().find("Child is " + std::to_string(pid) + "\n"), std::string::npos);

  // The descriptor file names the child's two ends.
  char expected[64];
  // The expected text is built from the channel's own fields, so the check does not depend on
  // which descriptor numbers the kernel handed out.
  std::snprintf(expected, sizeof expected, "%d\n%d\n", ch.to_child_read, ch.from_child_write);
  EXPECT_EQ(qortest::ReadFile("QORfileind"), expected);

  run.locked();
  double in[3] = {0.5, 1.0, 2.0}, out[2] = {0, 0};
  int flag = QOR_DISCON_LOCKED;
  ProcessPipe("PIPE", &instance1, &ch, 3, in, 2, out, &flag);
  // The child answers twice input0 in out[0] (0.5 gives 1.0) and 2.0 in out[1] while inputs 1 and
  // 2 stay at 1.0 and 2.0.
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 2.0);
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCKED);

  // input0 > 1 is true in the child during a checking evaluation: locate it.
  run.checking(0.0, 0.1);
  // 1.5 makes input0 > 1 hold, so the answer carries LOCATE instead of echoing CHECKING; out[0] is
  // 2 × 1.5 = 3.0.
  in[0] = 1.5;
  flag = QOR_DISCON_CHECKING;
  ProcessPipe("PIPE", &instance1, &ch, 3, in, 2, out, &flag);
  EXPECT_EQ(out[0], 3.0);
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCATE);

  // The parameters arrived bit for bit.
  EXPECT_EQ(qortest::ReadFile("received.txt"), "0.25\n-0.0074999999999999997\n42\n");
}

// One child through a run of exchanges: what the master is told after each
// (the new flag its discontinuity record holds once the answer is read). An
// event in one checking evaluation is reported there only.
TEST_F(CosimTest, MasterIsToldOfEachEventOnceInItsOwnExchange) {
  PipeChannel ch{};
  OpenDefault(ch);
  // One row per exchange: the flag sent, input0, the flag the master must end up with, and a label
  // for SCOPED_TRACE.
  struct Exchange {
    int flag;
    double input0;  // the child notes input0 > 1
    int told;
    const char *why;
  } const exchanges[] = {
      {QOR_DISCON_CHECKING, 1.5, QOR_DISCON_LOCATE, "checking, the child's condition holds"},
      {QOR_DISCON_CHECKING, 0.5, QOR_DISCON_CHECKING, "checking, it holds no more"},
      {QOR_DISCON_CHECKING, 1.25, QOR_DISCON_LOCATE, "checking, it holds again"},
      {QOR_DISCON_LOCKED, 1.5, QOR_DISCON_LOCKED, "locked: nothing to locate"},
      {QOR_DISCON_CHECKING, 0.75, QOR_DISCON_CHECKING, "checking after a locked exchange"},
  };
  // All rows go to the same child in order, so rows 2 and 3 check that the condition is reported
  // again after it went false, and row 4 that a locked exchange never asks for location even while
  // input0 > 1.
  for (const Exchange &x : exchanges) {
    SCOPED_TRACE(x.why);
    // Each exchange prepares the record afresh for its own flag, so reported() reflects only this
    // exchange's answer.
    if (x.flag == QOR_DISCON_CHECKING) run.checking(0.0, 0.1);
    else run.locked();
    double in[3] = {x.input0, 1.0, 2.0}, out[2] = {0, 0};
    int flag = x.flag;
    ProcessPipe("PIPE", &instance1, &ch, 3, in, 2, out, &flag);
    // Every input0 in the table times 2 is exact in binary (1.25 gives 2.5), so exact equality
    // holds.
    EXPECT_EQ(out[0], 2.0 * x.input0);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(run.reported(), x.told);
  }
}

// mode is the value handed to the child in QOR_SLAVE_MODE; withAliveWord picks ProcessPipeCollect
// over ProcessPipeCollect2.
struct BigCase {
  const char *mode;
  bool withAliveWord;
};

class BigBlocks : public CosimTest, public ::testing::WithParamInterface<BigCase> {};

// 8000-byte blocks exceed the pipe's atomic size; pieces arrive with pauses.
TEST_P(BigBlocks, EveryExchangeArrivesIntact) {
  // The four counts are real parameters, integer parameters, inputs and outputs, matching the
  // OpenPipe call below (0, 0, 1000, 1000), so the open passes the count check.
  setenv("QOR_SLAVE_COUNTS", "0 0 1000 1000", 1);
  setenv("QOR_SLAVE_MODE", GetParam().mode, 1);
  PipeChannel ch{};
  OpenPipe("PIPE", &instance1, QOR_SLAVE_CHILD, &ch, 0, nullptr, 0, nullptr, 1000, 1000);
  std::vector<double> in(1000), out(1000);
  for (int round = 0; round < 3; ++round) {
    // Values shift with each round (round 2 runs from -2.0 to -1.001), so a stale or half-read
    // block from an earlier round fails the check.
    for (int i = 0; i < 1000; ++i) in[i] = 0.001 * i - round;
    run.locked();
    int flag = QOR_DISCON_LOCKED;
    // Start sends the inputs and Collect reads the outputs, so each round needs both calls in this
    // order.
    ProcessPipeStart("PIPE", &instance1, &ch, 1000, in.data(), &flag);
    // In "alive" mode the child sends an extra word ahead of its outputs, which only
    // ProcessPipeCollect reads; the other modes use ProcessPipeCollect2.
    if (GetParam().withAliveWord)
      ProcessPipeCollect("PIPE", &instance1, &ch, 1000, out.data());
    else
      ProcessPipeCollect2("PIPE", &instance1, &ch, 1000, out.data());
    // ASSERT stops at the first wrong value instead of reporting up to 1000 failures.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[i], 2.0 * in[i]) << "round " << round << " i " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BigBlocks,
                         ::testing::Values(BigCase{"", false}, BigCase{"pieces", false},
                                           BigCase{"alive", true}));

// counts gives real, integer, input and output counts in that order; line is the wording in the
// message; childCount and masterCount are the two numbers it prints.
struct MismatchCase {
  const char *counts;  // what the child announces
  const char *mode;
  const char *line;
  int childCount, masterCount;
};

class Mismatch : public CosimTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(Mismatch, StopsAtTheFirstDifferentCountAndTheEndActionsClearUp) {
  const MismatchCase &c = GetParam();
  setenv("QOR_SLAVE_COUNTS", c.counts, 1);
  setenv("QOR_SLAVE_MODE", c.mode, 1);
  PipeChannel ch{};
  // The open ends the run with status 1 at the first count that differs.
  EXPECT_EQ(StatusOf([&] { OpenDefault(ch); }), 1);
  const int pid = childPid();
  ASSERT_GT(pid, 0);
  // For "3 1 3 2", real parameters differ first, so the message says the child expects 3 and PIPE
  // instance 1 expects 2.
  const std::string expected = std::string("PIPE instance 1 number of ") + c.line +
                               " is wrong\nFatal\nExecutable " QOR_SLAVE_CHILD " expects " +
                               std::to_string(c.childCount) + ".\nPIPE instance 1 expects " +
                               std::to_string(c.masterCount) + "\n\n";
  EXPECT_NE(capture.err().find(expected), std::string::npos) << capture.err();
  // Counts are compared before any parameter is sent, so the child never writes received.txt.
  EXPECT_FALSE(std::filesystem::exists("received.txt"));  // no parameter was sent

  // The end actions must remove the descriptor file and stop and reap the child: ECHILD from
  // waitpid and ESRCH from kill(pid, 0) both appear only once the process is gone and reaped.
  run.endRun();
  EXPECT_FALSE(std::filesystem::exists("QORfileind"));
  errno = 0;
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  errno = 0;
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

// The last case keeps the default counts and relies on the wrong_outputs mode for the output
// difference; the second has the child announce 0 integer parameters against the master's 1.
INSTANTIATE_TEST_SUITE_P(
    Counts, Mismatch,
    ::testing::Values(MismatchCase{"3 1 3 2", "", "real parameters", 3, 2},
                      MismatchCase{"2 0 3 2", "", "integer parameters", 0, 1},
                      MismatchCase{"2 1 4 2", "", "inputs", 4, 3},
                      MismatchCase{"2 1 3 2", "wrong_outputs", "outputs", 3, 2}));

TEST_F(CosimTest, EndActionsRemoveTheDescriptorFileThenStopTheChild) {
  PipeChannel ch{};
  OpenDefault(ch);
  const int pid = childPid();
  // Last registered runs first: removeIndFile, then killchild.
  const AtEndRegistry *registry = QorGetAtEndRegistry(run.system());
  ASSERT_NE(registry, nullptr);
  // At least two entries must exist, and only the two newest are checked.
  const unsigned n = VectorOfFuncInfo_size(registry->functions);
  ASSERT_GE(n, 2u);
  const FuncInfo last = VectorOfFuncInfo_at(registry->functions, n - 1);
  const FuncInfo before = VectorOfFuncInfo_at(registry->functions, n - 2);
  // The registry stores each action as void(*)(void) with a separate intArgument, so the functions
  // are cast to that type for comparison.
  EXPECT_EQ(last.fn, reinterpret_cast<void (*)(void)>(&removeIndFile));
  EXPECT_EQ(before.fn, reinterpret_cast<void (*)(void)>(&killchild));
  EXPECT_EQ(last.intArgument, pid);
  EXPECT_EQ(before.intArgument, pid);

  EXPECT_TRUE(std::filesystem::exists("QORfileind"));
  run.endRun();
  EXPECT_FALSE(std::filesystem::exists("QORfileind"));
  errno = 0;
  // waitpid(-1) covers every child, so this also shows that OpenPipe left no other process behind.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child of the test remains
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(CosimTest, ADeadChildEndsTheRunInsteadOfHangingOrKillingTheHost) {
  // SIGPIPE starts at its default action, which ends the process on a write to a pipe with no
  // reader; the checks at the end show the master neither changed the handler nor left the signal
  // pending.
  struct sigaction before {};
  sigaction(SIGPIPE, nullptr, &before);
  ASSERT_EQ(before.sa_handler, SIG_DFL);
  setenv("QOR_SLAVE_MODE", "stop", 1);
  PipeChannel ch{};
  OpenDefault(ch);
  double in[3] = {0, 0, 0}, out[2] = {0, 0};
  int flag = QOR_DISCON_LOCKED;

  // Nothing is read back from the child in "stop" mode, so the collect ends with status 1 and the
  // read message instead of waiting.
  EXPECT_EQ(StatusOf([&] { ProcessPipeCollect2("PIPE", &instance1, &ch, 2, out); }), 1);
  EXPECT_NE(capture.err().find("PIPE instance 1 cannot read output from pipe\n"),
            std::string::npos);

  // Waiting until the child has exited makes sure the write meets a pipe with no reader instead of
  // landing in the pipe's buffer.
  qortest::AwaitExit(childPid());
  EXPECT_EQ(StatusOf([&] { ProcessPipeStart("PIPE", &instance1, &ch, 3, in, &flag); }), 1);
  EXPECT_NE(capture.err().find("PIPE instance 1 cannot write inputs to pipe\n"),
            std::string::npos);

  sigset_t pending;
  sigemptyset(&pending);
  ASSERT_EQ(sigpending(&pending), 0);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  struct sigaction after {};
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

// In "alive_zero" mode the alive word read by ProcessPipeCollect is 0, and the stop message must
// appear on both captured streams.
TEST_F(CosimTest, AnAliveWordOfZeroStopsTheRunOnBothStreams) {
  setenv("QOR_SLAVE_MODE", "alive_zero", 1);
  PipeChannel ch{};
  OpenDefault(ch);
  double in[3] = {0, 0, 0}, out[2] = {0, 0};
  int flag = QOR_DISCON_LOCKED;
  ProcessPipeStart("PIPE", &instance1, &ch, 3, in, &flag);
  EXPECT_EQ(StatusOf([&] { ProcessPipeCollect("PIPE", &instance1, &ch, 2, out); }), 1);
  const char *text = "Slave associated with PIPE instance 1 has stopped running.\n";
  EXPECT_NE(capture.err().find(text), std::string::npos);
  EXPECT_NE(capture.out().find(text), std::string::npos);
}

TEST_F(CosimTest, AMissingExecutableIsReportedBeforeAnythingStarts) {
  PipeChannel ch{};
  EXPECT_EQ(StatusOf([&] {
              // Zero counts and null arrays are enough because the executable check fails first.
              OpenPipe("PIPE", &instance1, "no_such_program", &ch, 0, nullptr, 0, nullptr, 0, 0);
            }),
            1);
  // Exact equality: nothing else, not even a "Child is" line, may be printed.
  EXPECT_EQ(capture.err(),
            "\n\nPIPE instance 1\nExecutable file no_such_program does not exist.\nFatal.\n\n");
  EXPECT_FALSE(std::filesystem::exists("QORfileind"));
}

TEST_F(CosimTest, AReadableFileThatCannotRunIsReportedAsNotExecutable) {
  { std::ofstream("data.txt") << "not a program\n"; }
  PipeChannel ch{};
  EXPECT_EQ(StatusOf([&] {
              OpenPipe("PIPE", &instance1, "data.txt", &ch, 0, nullptr, 0, nullptr, 0, 0);
            }),
            1);
  EXPECT_NE(capture.err().find("\n\nPIPE instance 1\nSpecified file is not executable or has "
                               "invalid executable-file format\nCan't start data.txt\n\n"),
            std::string::npos)
      << capture.err();
}

}  // namespace
