// qorhost --dispatch-csv never writes over a file of the run: a CSV named as
// one of the files the run reads (by its name, another spelling, a symbolic
// link or a hard link), as the model library, as the host itself or as a file
// the run writes is refused with exit 2 before the model is given anything,
// and every file stays byte for byte, none made. Before, a CSV over the
// parameter file replaced it (exit 0, the next run's start-up failed), and one
// over the loaded library emptied it and died of SIGBUS.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <sys/wait.h>

#include "demo_host_run.h"

namespace {

namespace fs = std::filesystem;
using qortest::CopyDemoInputs;
using qortest::HostRun;
using qortest::ReadText;
using qortest::WriteText;

// Every file under a folder with its bytes, a symbolic link by its target.
// The copies of the library and the host, some megabytes each, go by their
// size and their time of last change, which any write moves.
std::map<std::string, std::string> Snapshot(const fs::path &folder) {
  std::map<std::string, std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    struct stat info {};
    if (entry.is_symlink()) {
      files[path] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file() && stat(path.c_str(), &info) == 0 &&
               info.st_size > (1 << 20)) {
      files[path] = std::to_string(info.st_size) + " bytes, changed at " +
                    std::to_string(info.st_mtim.tv_sec) + "." +
                    std::to_string(info.st_mtim.tv_nsec);
    } else if (entry.is_regular_file()) {
      files[path] = ReadText(path);
    }
  }
  return files;
}

// Runs `host` in `cwd` with the arguments; its output goes to `logs`, out of
// the folders the test watches.
HostRun RunHost(const std::string &host, const fs::path &cwd, const std::string &args,
                const fs::path &logs) {
  return qortest::RunShell("cd " + cwd.string() + " && " + host + " " + args,
                           (logs / "out").string(), (logs / "err").string());
}

// How the CSV names the file.
enum class Named { kDirectly, kOtherSpelling, kSymlink, kHardLink, kRelative };

struct Case {
  const char *what;
  const char *file;  // in the work folder: the circuit's files, lib/, bin/
  Named named;
  const char *says;  // what the message calls the file
  const char *args = "";
  bool noCircuit = false;  // the run names no circuit: the library's own, in the work folder
  bool qor = false;        // QOR names work/qor, as the steam network's runs have it
  const char *library = "lib/libqordemo.so";
};

// The circuit is work/qordemo_ (with a .gp, a .la and a .jac0 beside the
// demonstration's inputs, and an earlier run's results and performance log);
// lib/ holds a copy of the model library (also named model.so), bin/ a copy
// of the host that runs.
const Case kCases[] = {
    {"the parameter file", "qordemo_.data", Named::kDirectly, "would write over the parameter file"},
    {"the parameter file, spelt otherwise", "qordemo_.data", Named::kOtherSpelling,
     "would write over the parameter file"},
    {"the parameter file through a link", "qordemo_.data", Named::kSymlink,
     "would write over the parameter file"},
    {"the parameter file through a hard link", "qordemo_.data", Named::kHardLink,
     "would write over the parameter file"},
    {"the run settings", "qordemo_.sim", Named::kDirectly, "would write over the run-settings file"},
    {"the run settings through a link", "qordemo_.sim", Named::kSymlink,
     "would write over the run-settings file"},
    {"the run settings through a hard link", "qordemo_.sim", Named::kHardLink,
     "would write over the run-settings file"},
    {"the state locks", "qordemo_.lock", Named::kDirectly, "would write over the state-lock file"},
    {"the state locks through a link", "qordemo_.lock", Named::kSymlink,
     "would write over the state-lock file"},
    {"the state locks through a hard link", "qordemo_.lock", Named::kHardLink,
     "would write over the state-lock file"},
    {"the global parameters", "qordemo_.gp", Named::kDirectly,
     "would write over the global-parameter file"},
    {"the global parameters through a link", "qordemo_.gp", Named::kSymlink,
     "would write over the global-parameter file"},
    {"the global parameters through a hard link", "qordemo_.gp", Named::kHardLink,
     "would write over the global-parameter file"},
    {"the linear-analysis requests", "qordemo_.la", Named::kDirectly,
     "would write over the linear-analysis request file"},
    {"the linear-analysis requests through a link", "qordemo_.la", Named::kSymlink,
     "would write over the linear-analysis request file"},
    {"the linear-analysis requests through a hard link", "qordemo_.la", Named::kHardLink,
     "would write over the linear-analysis request file"},
    // A missing input: a CSV made there would be read as it.
    {"the save flags, which do not exist", "qordemo_.ssf", Named::kDirectly,
     "would be read as the save-flags file"},
    {"the batch's parameter file", "qordemo_.data.b", Named::kDirectly,
     "would write over the parameter file", "--ext b"},
    {"the model library", "lib/libqordemo.so", Named::kDirectly,
     "would write over the model library"},
    {"the model library through a link", "lib/libqordemo.so", Named::kSymlink,
     "would write over the model library"},
    {"the model library through a hard link", "lib/libqordemo.so", Named::kHardLink,
     "would write over the model library"},
    {"this program", "bin/qorhost", Named::kDirectly, "would write over this program,"},
    {"this program through a link", "bin/qorhost", Named::kSymlink,
     "would write over this program,"},
    {"this program through a hard link", "bin/qorhost", Named::kHardLink,
     "would write over this program,"},
    {"the results file", "qordemo_.results", Named::kDirectly, "is this run's results file"},
    {"the results file through a link", "qordemo_.results", Named::kSymlink,
     "is this run's results file"},
    {"the results file through a hard link", "qordemo_.results", Named::kHardLink,
     "is this run's results file"},
    {"the batch's results file, not made yet", "qordemo_.results.b", Named::kDirectly,
     "is this run's results file", "--ext b"},
    {"the performance log", "qordemo_.qorperf", Named::kDirectly,
     "is this run's performance log"},
    {"the error counts", "qordemo_.err", Named::kDirectly, "is this run's error-count file"},
    {"a Jacobian file through a hard link", "qordemo_.jac0", Named::kHardLink,
     "is one of this run's Jacobian files,"},
    {"a Jacobian file not made yet", "qordemo_.jac12", Named::kDirectly,
     "is one of this run's Jacobian files,"},
    // Named as typed, relative to the folder the run is started in: the
    // message repeats that spelling (before, it gave the absolute path).
    {"a Jacobian file typed without its folder", "qordemo_.jac0", Named::kRelative,
     "is one of this run's Jacobian files, qordemo_.jac0;", "", true},
    {"a Jacobian file not made yet, typed without its folder", "qordemo_.jac3",
     Named::kRelative, "is one of this run's Jacobian files, qordemo_.jac3;", "", true},
    {"the default circuit's performance log typed without its folder", "qordemo_.qorperf",
     Named::kRelative, "is this run's performance log qordemo_.qorperf;", "", true},
    // The installation folder, whose files (the materials of the thermal
    // solids) the steam network reads as its parameter file asks.
    {"a file of the folder QOR names", "qor/libth/data/steel.data", Named::kDirectly,
     "would write over", "", false, true},
    {"a file of the folder QOR names through a link", "qor/libth/data/steel.data",
     Named::kSymlink, "would write over", "", false, true},
    {"a file of the folder QOR names through a hard link", "qor/libth/data/steel.data",
     Named::kHardLink, "would write over", "", false, true},
    {"a new file in the folder QOR names", "qor/libth/run.csv", Named::kDirectly,
     "would write into the folder QOR names,", "", false, true},
    // Without --circuit the library runs its own circuit in the current folder.
    {"the default circuit's parameter file", "qordemo_.data", Named::kDirectly,
     "would write over the parameter file", "", true},
    {"the default circuit's results file", "qordemo_.results", Named::kSymlink,
     "is this run's results file", "", true},
    // A copy of the library under a name that is not its circuit's.
    {"the default circuit's state locks, the library renamed", "qordemo_.lock", Named::kDirectly,
     "would write over the state-lock file", "", true, false, "lib/model.so"},
    {"the default circuit's results file, the library renamed", "qordemo_.results",
     Named::kHardLink, "is this run's results file", "", true, false, "lib/model.so"},
};

class CsvOverRunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qor_csv_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    work = dir / "work";
    logs = dir / "logs";
    fs::create_directories(logs);
    circuit = CopyDemoInputs(work);
    fs::create_directories(work / "lib");
    fs::create_directories(work / "bin");
    fs::copy_file(QOR_DEMO_LIBRARY, work / "lib/libqordemo.so");
    fs::create_hard_link(work / "lib/libqordemo.so", work / "lib/model.so");
    fs::copy_file(QOR_HOST, work / "bin/qorhost");
    fs::copy_file(circuit + ".data", circuit + ".data.b");
    // An earlier run's results and performance log.
    const HostRun earlier = RunHost(Host(), work, Lib() + " --circuit " + circuit + " --tend 0.2 --dt 0.1",
                                    logs);
    ASSERT_EQ(earlier.exitCode, 0) << earlier.out << earlier.err;
    ASSERT_TRUE(fs::exists(circuit + ".results"));
    ASSERT_TRUE(fs::exists(circuit + ".qorperf"));
    WriteText(circuit + ".gp", "global parameters\n");
    WriteText(circuit + ".la", "0.5\n");
    WriteText(circuit + ".jac0", "a Jacobian\n");
    fs::create_directories(work / "qor/libth/data");
    WriteText((work / "qor/libth/data/steel.data").string(), "a material\n");
    fs::create_directories(dir / "links");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  std::string Host() const { return (work / "bin/qorhost").string(); }
  std::string Lib() const { return "--lib " + (work / "lib/libqordemo.so").string(); }

  // The CSV path that names `file` as the case says; links go in links/.
  std::string CsvNaming(const fs::path &file, Named named, int row) const {
    const fs::path link = dir / "links" / ("csv" + std::to_string(row));
    switch (named) {
      case Named::kDirectly:
        return file.string();
      case Named::kRelative:
        return file.lexically_relative(work).string();
      case Named::kOtherSpelling:
        return (dir / "links" / ".." / "work" / "." / file.filename()).string();
      case Named::kSymlink:
        fs::create_symlink(file, link);
        return link.string();
      case Named::kHardLink:
        fs::create_hard_link(file, link);
        return link.string();
    }
    return "";
  }

  fs::path dir, work, logs;
  std::string circuit;
};

TEST_F(CsvOverRunFiles, ACsvOverAFileOfTheRunIsRefusedAndEveryFileStays) {
  int row = 0;
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const fs::path file = work / c.file;
    const std::string csv = CsvNaming(file, c.named, row++);
    const std::map<std::string, std::string> before = Snapshot(dir / "work");
    const std::map<std::string, std::string> linksBefore = Snapshot(dir / "links");

    const std::string lib = "--lib " + (work / c.library).string();
    const std::string circuitArg = c.noCircuit ? "" : " --circuit " + circuit;
    const std::string host = c.qor ? "QOR=" + (work / "qor").string() + " " + Host() : Host();
    const HostRun run = RunHost(host, work,
                                lib + circuitArg + " --tend 0.3 --dt 0.1 --summary " + c.args +
                                    " --dispatch-csv " + csv,
                                logs);

    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    // Both files named: the CSV as given, the run's file as the run names it.
    EXPECT_NE(run.err.find("qorhost: --dispatch-csv " + csv + " " + c.says), std::string::npos)
        << run.err;
    std::string named = c.noCircuit ? std::string(c.file) : file.string();
    if (std::string(c.file) == "bin/qorhost") named = fs::weakly_canonical(file).string();
    if (c.qor && !fs::exists(file)) named = (work / "qor").string();
    EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; nothing written\n"), std::string::npos) << run.err;
    if (c.named == Named::kRelative) {
      EXPECT_EQ(run.err.find(work.string()), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.out.find("STDSIMInitModel"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("_setProviderHookC"), std::string::npos) << run.out;
    EXPECT_TRUE(Snapshot(dir / "work") == before) << "a file of the run was changed or made";
    EXPECT_TRUE(Snapshot(dir / "links") == linksBefore) << "a link was changed";
  }
}

// A CSV beside the run's files under a name the run does not use is written.
TEST_F(CsvOverRunFiles, ACsvBesideTheRunFilesIsWritten) {
  for (const char *fixture : {".gp", ".la", ".jac0"}) fs::remove(circuit + fixture);
  for (const char *name : {"qordemo_.data.csv", "qordemo_.jac", "qordemo_.jacobian", "other_.data"}) {
    SCOPED_TRACE(name);
    const std::string csv = (work / name).string();
    const HostRun run = RunHost(Host(), work,
                            Lib() + " --circuit " +
                                circuit + " --tend 0.3 --dt 0.1 --dispatch-csv " + csv,
                            logs);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadText(csv).rfind("t,v0,", 0), 0u);
  }
}

}  // namespace
