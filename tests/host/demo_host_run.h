// qorhost run as a separate process on the demonstration library, on copies
// of its inputs: its exit code and what it printed. The test program defines
// QOR_HOST, QOR_DEMO_LIBRARY and QOR_DEMO_INPUTS.
#ifndef QOR_TEST_DEMO_HOST_RUN_H
#define QOR_TEST_DEMO_HOST_RUN_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "../support/text_file.h"

namespace qortest {

struct HostRun {
  int exitCode = -1;
  std::string out, err;
};

// A fresh copy of the demonstration inputs in `folder` (created); returns its
// circuit path.
inline std::string CopyDemoInputs(const std::filesystem::path &folder) {
  std::filesystem::create_directory(folder);
  for (const auto &entry : std::filesystem::directory_iterator(QOR_DEMO_INPUTS))
    if (entry.path().extension() != ".txt")
      std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
  return (folder / "qordemo_").string();
}

// The command line of qorhost on a circuit, shell-ready.
inline std::string DemoHostCommand(const std::string &circuit, const std::string &args) {
  return std::string(QOR_HOST) + " --lib " + QOR_DEMO_LIBRARY + " --circuit " + circuit + " " +
         args;
}

// Runs a shell command whose streams it sends to the files out and err
// ("/dev/null" drops one), and reads them back.
inline HostRun RunShell(const std::string &command, const std::string &out,
                        const std::string &err) {
  const int status = std::system((command + " >" + out + " 2>" + err).c_str());
  HostRun run;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

// Runs qorhost on `circuit` through the shell, the command put after
// `prefix` (a ulimit, say). Standard output is kept unless a prefix is given,
// the error stream always, beside the circuit's files.
inline HostRun RunDemoHost(const std::string &circuit, const std::string &args,
                           const std::string &prefix = "") {
  return RunShell(prefix + DemoHostCommand(circuit, args),
                  prefix.empty() ? circuit + ".host_out" : "/dev/null", circuit + ".host_err");
}

// Tests that run qorhost on copies of inputs in a fresh temporary folder,
// `dir`, removed after the test. A run that hangs ends the test process by
// the alarm instead of blocking ctest.
class HostRunFolderTest : public ::testing::Test {
 protected:
  // The folder is /tmp/<prefix> followed by mkdtemp's letters.
  explicit HostRunFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    alarm(60);
    std::string pattern = "/tmp/" + prefix_ + "XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    alarm(0);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::filesystem::path dir;

 private:
  std::string prefix_;
};

}  // namespace qortest

#endif
