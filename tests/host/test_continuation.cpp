// qorhost --runtype 9 (a dynamic continuation) on the demonstration model:
// the host steps from the old results file's last time, whatever --t0 it was
// not given, and the records it appends follow the old ones without a gap or
// a step back, ending where a single run over the whole span ends. A start
// the file contradicts, a file that cannot be continued and --runs above 1
// are refused before the model is loaded: exit 2, the file byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "demo_host_run.h"

namespace {

using qortest::CopyDemoInputs;
using qortest::HostRun;
using qortest::ReadText;
using qortest::RunDemoHost;
using qortest::WriteText;

// A results file whose every variable is saved: R, N and the records.
struct Results {
  int32_t records = 0, n = 0;
  std::vector<std::vector<double>> rows;  // time, then the N values
};

Results Parse(const std::string &bytes) {
  Results results;
  if (bytes.size() < 8) return results;
  std::memcpy(&results.records, bytes.data(), 4);
  std::memcpy(&results.n, bytes.data() + 4, 4);
  const size_t width = static_cast<size_t>(results.n) + 1;
  for (size_t at = 8; at + 8 * width <= bytes.size(); at += 8 * width) {
    std::vector<double> row(width);
    std::memcpy(row.data(), bytes.data() + at, 8 * width);
    results.rows.push_back(row);
  }
  return results;
}

// A results file's bytes from R, N and doubles.
std::string FileOf(int32_t records, int32_t n, const std::vector<double> &values) {
  std::string bytes(8 + 8 * values.size(), '\0');
  std::memcpy(bytes.data(), &records, 4);
  std::memcpy(bytes.data() + 4, &n, 4);
  // An empty vector's data() may be null, which memcpy may not be given.
  if (!values.empty()) std::memcpy(bytes.data() + 8, values.data(), 8 * values.size());
  return bytes;
}

class Continuation : public qortest::HostRunFolderTest {
 protected:
  Continuation() : HostRunFolderTest("qor_cont_") {}

  // A fresh copy of the inputs; its circuit path.
  std::string Copy() { return CopyDemoInputs(dir / ("run" + std::to_string(copies_++))); }

  // A copy whose results file a run with `args` wrote.
  std::string CopyAfter(const std::string &args) {
    const std::string circuit = Copy();
    const HostRun run = RunDemoHost(circuit, args);
    EXPECT_EQ(run.exitCode, 0) << args << "\n" << run.out << run.err;
    return circuit;
  }

 private:
  int copies_ = 0;
};

// The obvious command after a 2 s run: host steps 2.1 ... 3, 21 records
// appended (the start's and two per host step) after the old file's 42,
// which stay as they were; times never step back; the end as a single 3 s
// run's within the integration's tolerance.
TEST_F(Continuation, GoesOnFromTheLastTimeOfTheFile) {
  const std::string circuit = CopyAfter("--tend 2 --dt 0.1");
  const std::string old = ReadText(circuit + ".results");
  const HostRun run = RunDemoHost(circuit, "--runtype 9 --tend 3 --dt 0.1 --summary");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("qorhost: continuing " + circuit +
                         ".results (R = 42) from its last time 2 s\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("STDSIMdoAStep2 2.1 -> 0\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("STDSIMdoAStep2 3 -> 0\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("STDSIMdoAStep2 0.1 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("summary: this run appended 21 records, t = 2 to 3; the file holds "
                         "R = 63, N = 8, first t = 0, last t = 3\n"),
            std::string::npos)
      << run.out;

  const std::string now = ReadText(circuit + ".results");
  ASSERT_GT(now.size(), old.size());
  EXPECT_EQ(now.compare(8, old.size() - 8, old, 8, old.size() - 8), 0)
      << "the old records changed";
  const Results results = Parse(now);
  ASSERT_EQ(results.records, 63);
  ASSERT_EQ(results.rows.size(), 63u);
  for (size_t k = 1; k < results.rows.size(); ++k)
    EXPECT_GE(results.rows[k][0], results.rows[k - 1][0]) << "record " << k;
  EXPECT_EQ(results.rows[42][0], 2.0);  // the continuation's start
  EXPECT_EQ(results.rows[43][0], 2.1);  // its first print time
  EXPECT_EQ(results.rows.back()[0], 3.0);

  const Results single = Parse(ReadText(CopyAfter("--tend 3 --dt 0.1") + ".results"));
  ASSERT_EQ(single.rows.size(), 62u);
  ASSERT_EQ(single.rows.back()[0], 3.0);
  for (size_t i = 1; i < single.rows.back().size(); ++i) {
    const double a = results.rows.back()[i], b = single.rows.back()[i];
    EXPECT_NEAR(a, b, 1e-5 * std::fabs(b) + 1e-9) << "variable " << i - 1;
  }
}

// With a subset saved (variables 0, 2 and 7 of the save-flags file) the file's
// last full record trails its records: the host starts from its time too.
TEST_F(Continuation, GoesOnFromTheTrailingFullRecordOfASubset) {
  const std::string circuit = Copy();
  WriteText(circuit + ".ssf", "1\n0\n1\n0\n0\n0\n0\n1\n");
  ASSERT_EQ(RunDemoHost(circuit, "--tend 2 --dt 0.1").exitCode, 0);
  const HostRun run = RunDemoHost(circuit, "--runtype 9 --tend 3 --dt 0.1 --summary");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("from its last time 2 s\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("summary: this run appended 21 records, t = 2 to 3; the file holds "
                         "R = 63, N = -3, first t = 0, last t = 3\n"),
            std::string::npos)
      << run.out;
}

// Every start the file agrees with gives the same file: no --t0, --t0 at the
// file's last time, one ulp either side of it (within the times' resolution);
// so does a final time at the last host time or after it. --steps start
// after the same time.
TEST_F(Continuation, AStartThatAgreesWithTheFileIsTheFilesStart) {
  const std::string old = ReadText(CopyAfter("--tend 2 --dt 0.1") + ".results");
  auto continued = [&](const std::string &args) {
    const std::string circuit = Copy();
    WriteText(circuit + ".results", old);
    const HostRun run = RunDemoHost(circuit, args);
    EXPECT_EQ(run.exitCode, 0) << args << "\n" << run.out << run.err;
    return ReadText(circuit + ".results");
  };
  const std::string reference = continued("--runtype 9 --tend 3 --dt 0.1");
  for (const char *t0 : {"2", "2.0000000000000004", "1.9999999999999998"}) {
    SCOPED_TRACE(t0);
    EXPECT_TRUE(continued(std::string("--runtype 9 --tend 3 --dt 0.1 --t0 ") + t0) == reference);
  }
  // A final time at the last host time, or after it, is the run without one.
  for (const char *final : {"3", "3.5"}) {
    SCOPED_TRACE(std::string("--final-time ") + final);
    EXPECT_TRUE(continued(std::string("--runtype 9 --tend 3 --dt 0.1 --final-time ") + final) ==
                reference);
  }
  const Results steps = Parse(continued("--runtype 9 --steps 2.5,3"));
  ASSERT_EQ(steps.rows.size(), 42u + 5u);
  EXPECT_EQ(steps.rows[42][0], 2.0);
  EXPECT_EQ(steps.rows[43][0], 2.5);
  EXPECT_EQ(steps.rows.back()[0], 3.0);
}

// Refused before the model is loaded, the file byte for byte. A file ending
// at 2 (a 2 s run) unless the case brings its own bytes.
TEST_F(Continuation, RefusedBeforeAnythingIsWritten) {
  const std::string ended_at_2 = ReadText(CopyAfter("--tend 2 --dt 0.1") + ".results");
  const std::string ended_at_half = ReadText(CopyAfter("--tend 0.5 --dt 0.1") + ".results");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *what;
    std::string file;
    std::string args;
    std::string message;  // @R@ stands for the results file's path
  } cases[] = {
      {"a start before the file's end", ended_at_half, "--runtype 9 --t0 1 --tend 2 --dt 0.1",
       "--t0 1 refused: the continuation goes on from 0.5, the last time of @R@ (leave --t0 "
       "out or pass 0.5)"},
      {"a start after it", ended_at_2, "--runtype 9 --t0 0 --tend 3 --dt 0.1",
       "--t0 0 refused: the continuation goes on from 2, the last time of @R@"},
      // 4 u 3 = 2.7e-15 s at the run's end, 3 s.
      {"a start off by more than the resolution", ended_at_2,
       "--runtype 9 --t0 2.000000000000003 --tend 3 --dt 0.1", "--t0 2.000000000000003 refused"},
      {"a start that is no number", ended_at_2, "--runtype 9 --t0 nan --tend 3 --dt 0.1",
       "--t0 nan is not a finite number"},
      {"runs one after another", ended_at_2, "--runs 2 --runtype 9 --tend 3 --dt 0.1",
       "--runs 2 with a continuation (--runtype bit 1)"},
      {"an end at the file's end", ended_at_2, "--runtype 9 --tend 2 --dt 0.1",
       "--tend 2 must lie after the start 2"},
      {"steps before the file's end", ended_at_2, "--runtype 9 --steps 1.5,3",
       "--steps 1.5 must lie after the start 2"},
      // A first host time one ulp past the model's start: a step the
      // integrator cannot take.
      {"a step one ulp past the file's end", ended_at_2,
       "--runtype 9 --steps 2.0000000000000004,3",
       "--steps 2.0000000000000004 follows 2 by less than the resolution"},
      {"a final time before the file's end", ended_at_2,
       "--runtype 9 --tend 3 --dt 0.1 --final-time 1", "--final-time 1 lies before the start 2"},
      // Before, the model warned of an empty time interval and the run went on.
      {"a final time at the file's end", ended_at_2,
       "--runtype 9 --tend 3 --dt 0.1 --final-time 2",
       "--final-time 2 lies before the last host time 3 (--tend)"},
      {"a final time between the file's end and the last host time", ended_at_2,
       "--runtype 9 --steps 2.5 --final-time 2.4999999999999996",
       "--final-time 2.4999999999999996 lies before the last host time 2.5 (the last of --steps)"},
      {"a file without records", FileOf(0, 8, {}), "--runtype 9 --tend 3 --dt 0.1",
       "qorhost: cannot continue from the results file @R@: it holds no records\n"},
      {"a file cut in its header", std::string("\x2a\0\0\0\x08", 5),
       "--runtype 9 --tend 3 --dt 0.1", "it is cut short"},
      {"a file cut in its last record", ended_at_2.substr(0, ended_at_2.size() - 1),
       "--runtype 9 --tend 3 --dt 0.1", "qorhost: cannot continue from the results file @R@: "
       "it is cut short\n"},
      {"a file ending at no time", FileOf(1, 1, {nan, 1}), "--runtype 9 --tend 3 --dt 0.1",
       "it ends at the time nan, not a finite time\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string circuit = Copy();
    const std::string path = circuit + ".results";
    WriteText(path, c.file);
    const HostRun run = RunDemoHost(circuit, c.args + " --summary");
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    std::string message = c.message;
    if (const size_t at = message.find("@R@"); at != std::string::npos)
      message.replace(at, 3, path);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("STDSIMInitModel"), std::string::npos) << run.out;
    EXPECT_TRUE(ReadText(path) == c.file) << "the results file changed";
  }
}

// Without --circuit the host does not know the file the model would go on
// from: refused, and nothing written where the run was started.
TEST_F(Continuation, NeedsTheCircuitWhoseFileItContinues) {
  const std::string folder = std::filesystem::path(Copy()).parent_path().string();
  auto count = [&folder] {
    size_t files = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder)) ++files;
    return files;
  };
  const size_t inputs = count();
  const std::string command = "cd " + folder + " && " + QOR_HOST + " --lib " + QOR_DEMO_LIBRARY +
                              " --runtype 9 --tend 1 --dt 0.1 >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(ReadText(folder + "/err.txt")
                .find("qorhost: a continuation (--runtype bit 1) needs --circuit"),
            std::string::npos);
  EXPECT_EQ(count(), inputs + 2) << "the demonstration's inputs and the two streams";
}

// Without an earlier file the continuation says so and is the new run a
// dynamic run is, byte for byte, from --t0 or 0.
TEST_F(Continuation, WithoutAnEarlierFileANewRunSaysSo) {
  for (const std::string t0 : {"", "0.5"}) {
    SCOPED_TRACE(t0);
    const std::string start = t0.empty() ? "" : " --t0 " + t0;
    const std::string circuit = Copy();
    const HostRun run = RunDemoHost(circuit, "--runtype 9 --tend 1 --dt 0.1" + start);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("qorhost: no results file " + circuit +
                           ".results to continue: a new run from " + (t0.empty() ? "0" : t0) +
                           " s\n"),
              std::string::npos)
        << run.out;
    const std::string single = CopyAfter("--tend 1 --dt 0.1" + start);
    EXPECT_TRUE(ReadText(circuit + ".results") == ReadText(single + ".results"));
  }
}

// A run from the old file's final values starts a new file at --t0: it takes
// no start from the file.
TEST_F(Continuation, OldFinalValuesStartANewFileAtT0) {
  const std::string circuit = CopyAfter("--tend 2 --dt 0.1");
  const HostRun run = RunDemoHost(circuit, "--runtype 10 --tend 1 --dt 0.1 --summary");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("continu"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("summary: R = 22, N = 8, first t = 0, last t = 1\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
