// Helpers of the network tests: paths of the network data, small networks
// written to scratch files, and netgen run as a program.
#ifndef QOR_TESTS_CIRCUIT_NET_TEST_SUPPORT_H
#define QOR_TESTS_CIRCUIT_NET_TEST_SUPPORT_H

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "circuit/netlib/net_build.h"
#include "circuit/netlib/net_parser.h"

namespace nettest {

inline std::string Source(const std::string &relative) {
  return std::string(QOR_SOURCE_DIR) + "/" + relative;
}
inline std::string TypesFile() { return Source("src/circuit/network/types.net"); }
inline std::string SteamFile() { return Source("src/circuit/network/quentorix_.net"); }
inline std::string SteamFacts() { return Source("tests/circuit/data/expected/quentorix_"); }
inline std::vector<std::string> FixtureFiles() {
  return {TypesFile(), Source("tests/circuit/support/fixture_types.net"),
          Source("tests/circuit/support/qornetfix_.net")};
}

// A scratch directory of its own per test process, removed when the process
// ends. A forked child (a death test) that leaves through exit() must not
// remove it under its parent, so only the process that made it removes it.
inline std::filesystem::path ScratchDir() {
  struct Scratch {
    pid_t owner = getpid();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qornet_test_" + std::to_string(getpid()));
    ~Scratch() {
      std::error_code ignored;
      if (getpid() == owner) std::filesystem::remove_all(dir, ignored);
    }
  };
  static Scratch scratch;
  std::filesystem::create_directories(scratch.dir);
  return scratch.dir;
}

inline std::string WriteScratch(const std::string &name, const std::string &text) {
  std::filesystem::path path = ScratchDir() / name;
  std::ofstream(path) << text;
  return path.string();
}

// A network read and numbered; the built form holds its own copy of it.
struct Numbered {
  qornet::Network net;
  qornet::BuiltNetwork built;
};

inline std::unique_ptr<Numbered> Number(const std::vector<std::string> &files) {
  auto n = std::make_unique<Numbered>();
  n->net = qornet::ReadNetwork(files);
  n->built = qornet::BuildNetwork(n->net);
  return n;
}

struct ProgramResult {
  int status = -1;
  std::string out;
};

// Runs netgen with the given arguments (each quoted), standard error dropped.
inline ProgramResult RunNetgen(const std::vector<std::string> &args) {
  std::string command = QOR_NETGEN;
  for (const std::string &a : args) command += " '" + a + "'";
  command += " 2>/dev/null";
  ProgramResult result;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace nettest

#endif
