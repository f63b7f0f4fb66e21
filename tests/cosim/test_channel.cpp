// The transfer primitives, the descriptor file and the slave side of the
// protocol, seen from a hand-made master.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cosim_fixture.h"
#include "platform/process.h"

namespace {

using qortest::CosimTest;
using qortest::StatusOf;

// A pipe that both ends of one test share. closeWrite and closeRead let a test close one end
// early, and the destructor still closes both slots, whatever they hold.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(qor_pipe(fds, 0, 0), 0); }
  ~Pipe() {
    qor_close(fds[0]);
    qor_close(fds[1]);
  }
  int &r() { return fds[0]; }
  int &w() { return fds[1]; }
  void closeWrite() {
    qor_close(fds[1]);
    fds[1] = -1;
  }
  void closeRead() {
    qor_close(fds[0]);
    fds[0] = -1;
  }
};

// Three doubles, two ints and a zero-count block are written and then read back in the same order.
// Exact values such as 1e300 and -2.25 show the bytes arrive unchanged.
TEST_F(CosimTest, PrimitivesMoveExactlyTheBlockAndACountOfZeroMovesNothing) {
  Pipe p;
  double reals[3] = {1.5, -2.25, 1e300};
  int ints[2] = {7, -9};
  int three = 3, two = 2, zero = 0;
  sendouble(&p.w(), &three, reals);
  sendinteger(&p.w(), &two, ints);
  sendouble(&p.w(), &zero, reals);
  double gotReals[3] = {};
  int gotInts[2] = {};
  getdouble(&p.r(), &three, gotReals);
  getinteger(&p.r(), &two, gotInts);
  EXPECT_EQ(gotReals[2], 1e300);
  EXPECT_EQ(gotReals[1], -2.25);
  EXPECT_EQ(gotInts[1], -9);
  EXPECT_FALSE(qortest::Readable(p.r(), 0));  // nothing more than the two blocks
  p.closeWrite();
  // If a zero count did read, the closed writer would give end of file and a fatal message, so an
  // empty error stream shows no read took place.
  getdouble(&p.r(), &zero, gotReals);  // no read at all, so no end of file either
  EXPECT_EQ(capture.err(), "");
}

// Each case gives the direction, the element type and the exact text the fatal path prints.
struct PrimitiveFailure {
  const char *what;
  bool write;
  bool reals;
  const char *message;
};

class PrimitiveFailures : public CosimTest,
                          public ::testing::WithParamInterface<PrimitiveFailure> {};

// A half-delivered block (reads) or a vanished reader (writes) is fatal.
TEST_P(PrimitiveFailures, AnIncompleteTransferEndsTheRunWithItsMessage) {
  const PrimitiveFailure &c = GetParam();
  Pipe p;
  int two = 2;
  double reals[2] = {1, 2};
  int ints[2] = {1, 2};
  // With the read end closed, the next write has no reader.
  if (c.write) {
    p.closeRead();
  } else {
    // Five bytes are fewer than one block of two ints (8 bytes) or two doubles (16 bytes), so
    // after the writer closes, the read meets end of file partway through the block.
    const char half[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(write(p.w(), half, sizeof half), 5);
    p.closeWrite();
  }
  // StatusOf returns 1 when the primitive takes the fatal path and 0 when it returns normally.
  const int status = StatusOf([&] {
    if (c.write && c.reals) sendouble(&p.w(), &two, reals);
    if (c.write && !c.reals) sendinteger(&p.w(), &two, ints);
    if (!c.write && c.reals) getdouble(&p.r(), &two, reals);
    if (!c.write && !c.reals) getinteger(&p.r(), &two, ints);
  });
  EXPECT_EQ(status, 1) << c.what;
  EXPECT_EQ(capture.err(), c.message) << c.what;
  // After a failed write, no SIGPIPE may be left pending in this process.
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveFailures,
    ::testing::Values(
        PrimitiveFailure{"getdouble", false, true,
                         "\n\nCannot read real numbers from pipe.\nFatal.\n"},
        PrimitiveFailure{"getinteger", false, false,
                         "\n\nCannot read integer numbers from pipe.\nFatal.\n"},
        PrimitiveFailure{"sendouble", true, true,
                         "\n\nCannot write real numbers to pipe.\nFatal.\n"},
        PrimitiveFailure{"sendinteger", true, false,
                         "\n\nCannot write integer numbers to pipe.\nFatal.\n"}));

struct DescriptorFileCase {
  const char *content;  // nullptr: no file
  int status;
  const char *message;
};

class DescriptorFile : public CosimTest,
                       public ::testing::WithParamInterface<DescriptorFileCase> {};

// The child program connecting from its working directory.
TEST_P(DescriptorFile, TheChildReadsItsTwoDescriptorsOrStops) {
  // The child is started with only its own path, so it takes the branch that reads QORfileind from
  // the working directory.
  const DescriptorFileCase &c = GetParam();
  if (c.content != nullptr) {
    std::FILE *file = std::fopen("QORfileind", "w");
    std::fputs(c.content, file);
    std::fclose(file);
  }
  int err[2];
  ASSERT_EQ(qor_pipe(err, 0, 0), 0);
  char program[] = QOR_SLAVE_CHILD;
  char *argv[] = {program, nullptr};
  pid_t pid = -1;
  ASSERT_EQ(qor_spawn(program, argv, 0, -1, err[1], &pid), 0);
  // The parent closes its copy of the write end, so the read below reaches end of file once the
  // child is gone.
  qor_close(err[1]);
  std::string text;
  char buffer[256];
  // The loop stops on end of file, on a read error, or after five seconds with nothing new.
  while (qortest::Readable(err[0], 5000)) {
    const ssize_t n = read(err[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  qor_close(err[0]);
  int status = 0;
  // The child is reaped only after its output has been drained.
  ASSERT_EQ(qor_wait_child(pid, &status), 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.status);
  EXPECT_NE(text.find(c.message), std::string::npos) << text;
}

// The three cases are: no file, a single number, and two numbers that are not open descriptors.
// With the last, connecting fails at its first integer write.
INSTANTIATE_TEST_SUITE_P(
    Files, DescriptorFile,
    ::testing::Values(
        DescriptorFileCase{nullptr, 1, "\n\nCannot open file QORfilind\nFatal\n\n"},
        DescriptorFileCase{"5\n", 1, "\n\nCannot read file numbers from QORfilind\nFatal\n\n"},
        // Numbers that are no open descriptors: the first transfer fails.
        DescriptorFileCase{"900\n901\n", 1,
                           "\n\nCannot write integer numbers to pipe.\nFatal.\n"}));

// getfino takes the two numbers from QORfileind in the scratch directory, in file order.
TEST_F(CosimTest, GetfinoReadsTheDescriptorPair) {
  { std::ofstream("QORfileind") << "11\n12\n"; }
  int fds[2] = {-1, -1};
  getfino(fds);
  EXPECT_EQ(fds[0], 11);
  EXPECT_EQ(fds[1], 12);
}

// With no parameters, inputs or outputs only the counts and the confirmation
// travel at connection, and each exchange carries only the two flags.
TEST_F(CosimTest, AnEmptyLinkCarriesOnlyCountsConfirmationAndFlags) {
  // All four counts are zero, so the child sends no parameters and its loop sends no inputs or
  // outputs.
  setenv("QOR_SLAVE_COUNTS", "0 0 0 0", 1);
  int toChild[2], fromChild[2];
  ASSERT_EQ(qor_pipe(toChild, 1, 0), 0);
  ASSERT_EQ(qor_pipe(fromChild, 0, 1), 0);
  { std::ofstream("QORfileind") << toChild[0] << "\n" << fromChild[1] << "\n"; }
  char program[] = QOR_SLAVE_CHILD;
  char *argv[] = {program, nullptr};
  pid_t pid = -1;
  ASSERT_EQ(qor_spawn(program, argv, 0, -1, -1, &pid), 0);
  qor_close(toChild[0]);
  qor_close(fromChild[1]);

  // On connection the child sends four count words and then the confirmation: exactly 20 bytes,
  // and nothing more arrives within 100 ms.
  int words[5] = {-1, -1, -1, -1, -1};
  ASSERT_TRUE(qortest::Readable(fromChild[0], 5000));
  ASSERT_EQ(qor_read_block(fromChild[0], words, sizeof words), 0);
  // The test sums the counts, so the check does not depend on the order they are sent in.
  EXPECT_EQ(words[0] + words[1] + words[2] + words[3], 0);
  EXPECT_EQ(words[4], 1);  // the confirmation
  EXPECT_FALSE(qortest::Readable(fromChild[0], 100));

  // With no inputs, each exchange carries only the flag word in and one event word out. The child
  // never calls chedis_ when nin is 0, so the event is 0 for both flags.
  for (int flag : {QOR_DISCON_CHECKING, QOR_DISCON_LOCKED}) {
    ASSERT_EQ(qor_write_block(toChild[1], &flag, sizeof flag), 0);
    int event = -1;
    ASSERT_TRUE(qortest::Readable(fromChild[0], 5000));
    ASSERT_EQ(qor_read_block(fromChild[0], &event, sizeof event), 0);
    EXPECT_EQ(event, 0);
    EXPECT_FALSE(qortest::Readable(fromChild[0], 100));
  }
  qor_close(toChild[1]);  // the child sees end of file and stops
  qor_close(fromChild[0]);
  EXPECT_EQ(qor_wait_child(pid, nullptr), 0);
}

// conditions are passed one at a time to chedis_ between reading the inputs and sending the
// outputs.
struct EventCase {
  int flag;
  int conditions[2];
  int event;
  const char *why;
};

class SlaveEvents : public CosimTest, public ::testing::WithParamInterface<EventCase> {};

// The slave's routines in this process, fed by a pipe.
TEST_P(SlaveEvents, OnlyATrueConditionInACheckingEvaluationIsReported) {
  // The slave routines run in this process: getinp_ reads one double and the flag from in, and
  // senout_ writes one double and then the event word to out.
  const EventCase &c = GetParam();
  Pipe in, out;
  double inputs[1] = {0.5};
  int one = 1;
  int flag = c.flag;
  sendouble(&in.w(), &one, inputs);
  sendinteger(&in.w(), &one, &flag);
  int received = -1;
  getinp_(&in.r(), &one, inputs, &received);
  EXPECT_EQ(received, c.flag);
  for (int condition : c.conditions) chedis_(&condition);
  double outputs[1] = {4.0};
  senout_(&out.w(), &one, outputs);
  double gotOutput = 0;
  int event = -1;
  getdouble(&out.r(), &one, &gotOutput);
  getinteger(&out.r(), &one, &event);
  EXPECT_EQ(gotOutput, 4.0);
  EXPECT_EQ(event, c.event) << c.why;
}

// By the why strings, flag 2 is checking, 1 locked, 0 free and 3 locating. Only flag 2 with at
// least one non-zero condition gives an event of 1.
INSTANTIATE_TEST_SUITE_P(
    Flags, SlaveEvents,
    ::testing::Values(EventCase{2, {1, 1}, 1, "two true conditions: a single event"},
                      EventCase{2, {0, 0}, 0, "checking, nothing became true"},
                      EventCase{2, {0, 5}, 1, "any non-zero condition counts"},
                      EventCase{1, {1, 1}, 0, "locked evaluation"},
                      EventCase{0, {1, 1}, 0, "free evaluation"},
                      EventCase{3, {1, 1}, 0, "already locating"}));

// One slave in this process through a run of exchanges: each exchange starts
// from the flag it receives, so an event reported in one checking evaluation
// is not reported again by the next exchange unless its own condition holds.
TEST_F(CosimTest, EachExchangeReportsOnlyItsOwnEvent) {
  // The same two pipes serve every exchange, so any word left over from one exchange would be read
  // by the next.
  struct Exchange {
    int flag;
    std::vector<int> conditions;
    int event;
    const char *why;
  } const exchanges[] = {
      {2, {1}, 1, "checking, the condition became true"},
      {2, {0}, 0, "checking again, nothing became true: the last event is not repeated"},
      {2, {}, 0, "checking without a condition"},
      {1, {1}, 0, "locked, right after two checking evaluations"},
      {2, {0, 1}, 1, "checking, the second condition"},
      {0, {1}, 0, "free"},
      {2, {0}, 0, "checking after a free evaluation"},
  };
  Pipe in, out;
  int one = 1;
  for (const Exchange &x : exchanges) {
    SCOPED_TRACE(x.why);
    // Each input is unique to its exchange. For example, flag 2 sends 2.5 and expects 5.0 back,
    // which equals 2 * 2 + 1.
    double inputs[1] = {x.flag + 0.5};
    int flag = x.flag;
    sendouble(&in.w(), &one, inputs);
    sendinteger(&in.w(), &one, &flag);
    int received = -1;
    double got[1] = {0.0};
    getinp_(&in.r(), &one, got, &received);
    EXPECT_EQ(received, x.flag);
    EXPECT_EQ(got[0], x.flag + 0.5);
    for (int condition : x.conditions) chedis_(&condition);
    double outputs[1] = {2.0 * got[0]};
    senout_(&out.w(), &one, outputs);
    double gotOutput = 0;
    int event = -1;
    getdouble(&out.r(), &one, &gotOutput);
    getinteger(&out.r(), &one, &event);
    EXPECT_EQ(gotOutput, 2.0 * x.flag + 1.0);
    EXPECT_EQ(event, x.event);
    EXPECT_FALSE(qortest::Readable(out.r(), 0)) << "outputs and one event word, nothing more";
  }
}

// The child writes IsSlaveSystem() before and after connecting. "0 1" means it is not a slave
// until it connects.
TEST_F(CosimTest, TheChildBecomesASlaveWithItsConfirmation) {
  EXPECT_EQ(IsSlaveSystem(), 0);  // the test process never connects as a slave
  setenv("QOR_SLAVE_MODE", "report_slave", 1);
  setenv("QOR_SLAVE_COUNTS", "0 0 0 0", 1);
  PipeChannel ch{};
  int instance = 1;
  OpenPipe("PIPE", &instance, QOR_SLAVE_CHILD, &ch, 0, nullptr, 0, nullptr, 0, 0);
  ASSERT_TRUE(qortest::AwaitFile("slave_state.txt"));
  // The file can appear before the child has written its line.
  usleep(20000);  // let the child finish the line
  EXPECT_EQ(qortest::ReadFile("slave_state.txt"), "0 1\n");
}

}  // namespace
