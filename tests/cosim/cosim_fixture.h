// Fixture of the co-simulation tests: a run with a current global system
// (discontinuity harness), a fresh working directory, captured messages, and a
// watchdog that ends a test hung in a pipe read.
#ifndef QOR_TEST_COSIM_FIXTURE_H
#define QOR_TEST_COSIM_FIXTURE_H

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "../support/capture.h"
#include "../support/discontinuity_harness.h"
#include "cosim/cosim.h"

namespace qortest {

struct CosimTest : ::testing::Test {
  CaptureMessages capture;
  DiscontinuityHarness run;
  std::filesystem::path previous;
  std::filesystem::path scratch;

  void SetUp() override {
    alarm(20);  // a hang in a transfer fails the test instead of blocking ctest
    previous = std::filesystem::current_path();
    scratch = run.directory() / "work";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    unsetenv("QOR_SLAVE_MODE");
    unsetenv("QOR_SLAVE_COUNTS");
  }
  void TearDown() override {
    run.endRun();
    std::filesystem::current_path(previous);
    alarm(0);
  }

  // The pid of the last "Child is <pid>" message, or -1.
  int childPid() const {
    const std::string &err = capture.err();
    const size_t at = err.rfind("Child is ");
    return at == std::string::npos ? -1 : std::atoi(err.c_str() + at + 9);
  }
};

// Status the fatal-error path ended body with (0 when it returned normally).
template <class Body>
int StatusOf(Body &&body) {
  return qor::GuardStatus("test", [&] {
    body();
    return 0;
  });
}

inline std::string ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until the file exists (the child writes it) or two seconds have passed.
inline bool AwaitFile(const std::filesystem::path &path) {
  for (int i = 0; i < 400 && !std::filesystem::exists(path); ++i) usleep(5000);
  return std::filesystem::exists(path);
}

// Bytes waiting on fd within timeoutMs (0: none arrived).
inline bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

// Waits for the child to end without reaping it (the end actions reap it).
inline void AwaitExit(int pid) {
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
}

}  // namespace qortest
#endif
