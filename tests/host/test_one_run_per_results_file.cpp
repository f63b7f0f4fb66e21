// One run at a time per results file: a run started through the exports holds
// its file, and qorhost started on the same circuit meanwhile is refused
// before it touches the file; a killed run leaves the file to the next.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../lifecycle/demo_fixture.h"
#include "demo_host_run.h"

namespace {

using qortest::DemoRun;
using qortest::HostTimes;
using qortest::ReadText;

using qortest::CopyDemoInputs;
using qortest::HostRun;
using qortest::RunDemoHost;

// The same run alone, by qorhost on a fresh copy of the inputs.
std::string ResultsOfTheRunAlone(const std::filesystem::path &dir) {
  const std::string circuit = CopyDemoInputs(dir / "alone");
  const HostRun run = RunDemoHost(circuit, "--tend 1 --dt 0.1");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  return ReadText(circuit + ".results");
}

TEST_F(DemoRun, SecondRunOnTheFileIsRefusedAndTheFirstWritesWhatItWouldAlone) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  const std::vector<double> times = HostTimes(0.0, 0.1, 10);
  for (size_t k = 0; k < 3; ++k) ASSERT_EQ(Step(times[k]), 0);
  const std::string before = ReadText(Path(".results"));

  // A second run on the same circuit while this one holds the file, one that
  // would write other values (the constant-rate state starting from 3).
  const HostRun second = RunDemoHost(circuit, "--tend 1 --dt 0.1 --set-double 1=3 --summary");
  EXPECT_EQ(second.exitCode, 1) << second.out << second.err;
  const std::string message = "Cannot open results file '" + Path(".results") +
                              "': another run (process " + std::to_string(getpid()) +
                              ") is writing it";
  EXPECT_NE(second.err.find(message), std::string::npos) << second.err;
  EXPECT_NE(second.out.find("STDSIMInitModel -> 1"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("STDSIMdoAStep2"), std::string::npos) << second.out;
  // Its summary speaks of its own run, which wrote nothing.
  EXPECT_NE(second.out.find("summary: no results"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("summary: R ="), std::string::npos) << second.out;
  EXPECT_EQ(ReadText(Path(".results")), before);

  for (size_t k = 3; k < times.size(); ++k) ASSERT_EQ(Step(times[k]), 0) << times[k];
  ASSERT_EQ(STDSIMTerminate(), 0);
  const std::string first = ReadText(Path(".results"));
  EXPECT_EQ(Results().records, 22);
  EXPECT_TRUE(first == ResultsOfTheRunAlone(dir)) << "the first run's file differs";

  // Once the first run has ended, the file is free for the next.
  const HostRun next = RunDemoHost(circuit, "--tend 1 --dt 0.1 --summary");
  EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
  EXPECT_NE(next.out.find("summary: R = 22"), std::string::npos) << next.out;
}

TEST_F(DemoRun, AKilledRunLeavesAReadableFileToTheNextRun) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The run ends in the middle, as a killed host's run does.
    if (Create() == 0 && Init() == 0 && Step(0.1) == 0 && Step(0.2) == 0) kill(getpid(), SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child's run failed before it was killed";

  // The start's two records and two per host step, all whole.
  const qortest::ResultsFile killed = Results();
  EXPECT_EQ(killed.records, 6);
  EXPECT_EQ(killed.rows.size(), 6u);
  EXPECT_EQ(ReadText(Path(".results")).size(), 8u + 6u * 8u * (killed.n + 1));

  const HostRun next = RunDemoHost(circuit, "--tend 1 --dt 0.1 --summary");
  EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
  EXPECT_NE(next.out.find("summary: R = 22, N = 8, first t = 0, last t = 1"), std::string::npos)
      << next.out;
}

}  // namespace
