// qorhost --dispatch-csv: the CSV file is held by one run at a time and
// changed only once that run's start-up has succeeded. A run refused or failed
// before leaves an earlier file of the same name byte for byte; a run started
// on a file another run holds is refused without touching it, and the holder's
// file is whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_host_run.h"
#include "platform/file_lock.h"

namespace {

using qortest::CopyDemoInputs;
using qortest::DemoHostCommand;
using qortest::HostRun;
using qortest::ReadText;
using qortest::RunDemoHost;
using qortest::WriteText;

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The shape of a CSV text: its lines and the field count of each.
struct CsvShape {
  size_t headers = 0;           // lines that start with the column names
  std::vector<size_t> fields;   // per line
};

CsvShape ShapeOf(const std::string &text) {
  CsvShape shape;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("t,", 0) == 0) ++shape.headers;
    shape.fields.push_back(1 + static_cast<size_t>(std::count(line.begin(), line.end(), ',')));
  }
  return shape;
}

// Runs of qorhost on fresh copies of the demonstration inputs in a temporary
// folder: each copy is a circuit of its own.
class CsvDispatch : public qortest::HostRunFolderTest {
 protected:
  CsvDispatch() : HostRunFolderTest("qor_csv_") {}

  // A fresh copy of the inputs in dir/name; returns its circuit path.
  std::string Copy(const std::string &name) const { return CopyDemoInputs(dir / name); }

  // The CSV of a run on a copy of its own, into a file no earlier run wrote.
  std::string CsvOfTheRunAlone(const std::string &args) {
    const std::string circuit = Copy("alone" + std::to_string(alone_++));
    const HostRun run = RunDemoHost(circuit, args + " --dispatch-csv " + circuit + ".csv");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return ReadText(circuit + ".csv");
  }

  int alone_ = 0;
};

// Who holds a file while the run is made.
enum class Held { kNothing, kResults, kCsv };

struct Refused {
  const char *what;
  const char *args;  // @C@ stands for the CSV file
  int exitCode;
  const char *message;  // @C@, @R@ the CSV and results files, @P@ this process
  Held held = Held::kNothing;
  bool csvIsResults = false;  // the CSV named is the run's own results file
};

// Each refused or failed run, on a CSV an earlier run wrote. The refusals
// come before the start (exit 2); the start-up failures after the start-up
// has received the hook and the records of its start (exit 1).
const Refused kRefused[] = {
    {"an entry the table does not have", "--tend 0.5 --dt 0.1 --set-double 99999=1", 2,
     "qorhost: --set-double 99999=1 refused: Invalid parameter index."},
    {"a value that is not finite", "--tend 0.5 --dt 0.1 --set-double 1=nan", 2,
     "The value nan of parameter 1 is not a finite number."},
    {"outputs the model does not have", "--tend 0.5 --dt 0.1 --output-count 1", 2,
     "qorhost: --output-count 1 refused: the model has 0 outputs"},
    {"inputs the model does not have", "--tend 0.5 --dt 0.1 --input-count 2", 2,
     "qorhost: --input-count 2 refused: the model has 0 inputs"},
    {"host times out of order", "--steps 0.5,0.2", 2, "--steps 0.2 must lie after 0.5"},
    {"a run type the start-up refuses", "--tend 0.5 --dt 0.1 --runtype 0", 1,
     "The runtype option is not valid"},
    {"results held by another run", "--tend 0.5 --dt 0.1", 1,
     "Cannot open results file '@R@': another run (process @P@) is writing it", Held::kResults},
    {"the CSV held by another run", "--tend 0.5 --dt 0.1", 2,
     "qorhost: cannot open CSV file '@C@': another run (process @P@) is writing it", Held::kCsv},
    // Refused before the CSV is opened: the results file is the run's own.
    {"the CSV named as the run's own results file", "--tend 0.5 --dt 0.1", 2,
     "qorhost: --dispatch-csv @R@ is this run's results file @R@; nothing written",
     Held::kNothing, true},
};

TEST_F(CsvDispatch, ARunThatDoesNotStartLeavesAnEarlierCsvByteForByte) {
  int row = 0;
  for (const Refused &c : kRefused) {
    SCOPED_TRACE(c.what);
    const std::string circuit = Copy("case" + std::to_string(row++));
    const std::string results = circuit + ".results";
    const std::string csv = c.csvIsResults ? results : circuit + ".csv";
    // An earlier run's CSV (or, named as the results file, its results).
    const HostRun earlier = RunDemoHost(
        circuit, "--tend 0.3 --dt 0.1" + (c.csvIsResults ? "" : " --dispatch-csv " + csv));
    ASSERT_EQ(earlier.exitCode, 0) << earlier.out << earlier.err;
    const std::string before = ReadText(csv);
    ASSERT_GT(before.size(), 100u);

    int lock = -1;
    if (c.held == Held::kResults) lock = qor_lock_file(results.c_str(), 0);
    if (c.held == Held::kCsv) lock = qor_lock_file(csv.c_str(), 0);
    if (c.held != Held::kNothing) {
      ASSERT_GE(lock, 0) << std::strerror(errno);
    }
    const HostRun run = RunDemoHost(circuit, std::string(c.args) + " --dispatch-csv " + csv);
    qor_unlock_file(lock);

    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    std::string message = Replace(c.message, "@C@", csv);
    message = Replace(message, "@R@", results);
    message = Replace(message, "@P@", std::to_string(getpid()));
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("STDSIMdoAStep2"), std::string::npos) << run.out;
    EXPECT_TRUE(ReadText(csv) == before) << "the earlier file was changed";
  }
}

// A CSV the run created, where there was none, goes again when no start-up
// wrote to it: after a start-up that fails (exit 1) and after a refusal that
// comes once the file is open (exit 2). An empty file that was there before
// is someone else's and stays. Before, each left an empty CSV behind.
TEST_F(CsvDispatch, ARunThatDoesNotStartLeavesNoNewCsv) {
  const struct {
    const char *what;
    const char *args;
    int exitCode;
    const char *message;
    bool emptyBefore = false;  // an empty file of that name lies there before the run
  } kRuns[] = {
      {"a run type the start-up refuses", "--tend 0.5 --dt 0.1 --runtype 0", 1,
       "The runtype option is not valid"},
      {"two runs that do not start", "--tend 0.5 --dt 0.1 --runtype 0 --runs 2", 1,
       "The runtype option is not valid"},
      {"an entry the table does not have", "--tend 0.5 --dt 0.1 --set-double 99999=1", 2,
       "qorhost: --set-double 99999=1 refused: Invalid parameter index."},
      {"a value the model refuses", "--tend 0.5 --dt 0.1 --set-double 1=nan", 2,
       "The value nan of parameter 1 is not a finite number."},
      {"a start-up that fails, an empty file there before",
       "--tend 0.5 --dt 0.1 --runtype 0", 1, "The runtype option is not valid", true},
  };
  int row = 0;
  for (const auto &r : kRuns) {
    SCOPED_TRACE(r.what);
    const std::string circuit = Copy("new" + std::to_string(row++));
    const std::string csv = circuit + ".csv";
    if (r.emptyBefore) WriteText(csv, "");
    const HostRun run = RunDemoHost(circuit, std::string(r.args) + " --dispatch-csv " + csv);
    EXPECT_EQ(run.exitCode, r.exitCode) << run.out << run.err;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
    EXPECT_EQ(std::filesystem::exists(csv), r.emptyBefore);
    if (r.emptyBefore) EXPECT_EQ(std::filesystem::file_size(csv), 0u);
  }
  // The results file held by another run: the start-up is refused.
  const std::string circuit = Copy("held");
  const std::string results = circuit + ".results";
  WriteText(results, "");
  const int lock = qor_lock_file(results.c_str(), 0);
  ASSERT_GE(lock, 0) << std::strerror(errno);
  const HostRun run = RunDemoHost(circuit, "--tend 0.5 --dt 0.1 --dispatch-csv " + circuit + ".csv");
  qor_unlock_file(lock);
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_FALSE(std::filesystem::exists(circuit + ".csv"));
}

// A run that starts empties the earlier file through the descriptor it holds:
// its file is the one the same run writes where no file was, also after an
// earlier file longer than its own.
TEST_F(CsvDispatch, ARunThatStartsReplacesAnEarlierCsvWhole) {
  const std::string alone = CsvOfTheRunAlone("--tend 0.5 --dt 0.1");
  const CsvShape shape = ShapeOf(alone);
  // One header with t and the 8 variables; the start's record, then two per
  // host step.
  ASSERT_EQ(shape.fields.size(), 12u);
  EXPECT_EQ(shape.headers, 1u);
  for (size_t fields : shape.fields) EXPECT_EQ(fields, 9u);

  const std::string circuit = Copy("longer");
  WriteText(circuit + ".csv", std::string(64 * 1024, 'x') + "\n");
  const HostRun run =
      RunDemoHost(circuit, "--tend 0.5 --dt 0.1 --dispatch-csv " + circuit + ".csv");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(ReadText(circuit + ".csv") == alone) << "not the run's own CSV";
}

// Two runs on one CSV at once, each on its own circuit: the first holds the
// file from before its start-up until it ends, so the second, started after
// the first's start-up, is refused. The first's standard output is a pipe the
// test stops reading: it cannot end before the second has been refused.
TEST_F(CsvDispatch, ASecondRunOnTheCsvIsRefusedAndTheFirstWritesItWhole) {
  const std::string args = "--tend 10 --dt 0.01";
  const std::string alone = CsvOfTheRunAlone(args);
  const std::string first = Copy("first"), second = Copy("second");
  const std::string csv = (dir / "shared.csv").string();
  WriteText(csv, "an earlier run's CSV\n");

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);  // the run's output is some 50 kB
  const std::string command =
      DemoHostCommand(first, args + " --dispatch-csv " + csv) + " 2>/dev/null";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string out;
  char chunk[256];
  ssize_t n = 0;
  while (out.find("STDSIMInitModel -> 0") == std::string::npos &&
         (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
    out.append(chunk, static_cast<size_t>(n));
  ASSERT_NE(out.find("STDSIMInitModel -> 0"), std::string::npos) << out;

  // Another run, which would write other values (the constant-rate state
  // starting from 3).
  const HostRun refused = RunDemoHost(second, args + " --set-double 1=3 --dispatch-csv " + csv);
  EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
  const std::string message = "qorhost: cannot open CSV file '" + csv +
                              "': another run (process " + std::to_string(child) +
                              ") is writing it";
  EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out.find("STDSIMInitModel"), std::string::npos) << refused.out;

  while ((n = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
    out.append(chunk, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;

  const std::string written = ReadText(csv);
  const CsvShape shape = ShapeOf(written);
  EXPECT_EQ(shape.headers, 1u);
  EXPECT_GT(shape.fields.size(), 2001u);  // the header, the start and two per host step
  for (size_t fields : shape.fields) ASSERT_EQ(fields, 9u);
  EXPECT_TRUE(written == alone) << "not the first run's CSV alone";
}

// A CSV that cannot be written whole fails the run: a run limited to files of
// one block (ulimit -f) loses its CSV's end, and says so.
TEST_F(CsvDispatch, AWriteThatFailsFailsTheRun) {
  const std::string circuit = Copy("limited");
  const std::string csv = circuit + ".csv";
  // The signal a write past the limit raises is ignored, so the write fails.
  signal(SIGXFSZ, SIG_IGN);
  const HostRun run =
      RunDemoHost(circuit, "--tend 1 --dt 0.1 --dispatch-csv " + csv, "ulimit -f 1; ");
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("qorhost: cannot write " + csv + ": "), std::string::npos) << run.err;
}

// A run stopped by a signal at any moment leaves a CSV of whole rows: each
// row reaches the file whole, and SIGINT and SIGTERM wait until it has, then
// end the run with their usual status; a kill (SIGKILL) between rows leaves
// the same. Before, the rows went through a stream buffer and the file ended
// in the middle of a row, which a CSV reader refuses. The run is long; it is
// stopped once its CSV holds some bytes: the header and the first rows, a few
// buffers full, and some hundred kilobytes.
TEST_F(CsvDispatch, ARunStoppedBySignalLeavesWholeRows) {
  const int kSignals[] = {SIGINT, SIGTERM, SIGKILL};
  const off_t kMoments[] = {1, 20000, 300000};  // CSV bytes at least when the signal is sent
  int row = 0;
  for (const int sig : kSignals) {
    for (const off_t moment : kMoments) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " after " + std::to_string(moment) + " bytes");
      const std::string circuit = Copy("stopped" + std::to_string(row++));
      const std::string csv = circuit + ".csv";
      const std::vector<std::string> args = {
          QOR_HOST, "--lib", QOR_DEMO_LIBRARY, "--circuit", circuit, "--tend", "100000",
          "--dt", "0.01", "--output-mode", "2", "--dispatch-csv", csv};
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        std::vector<char *> argv;
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
      }
      int status = 0;
      bool ended = false;
      for (;;) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(csv, ec);
        if (!ec && static_cast<off_t>(size) >= moment) break;
        if (waitpid(child, &status, WNOHANG) == child) {
          ended = true;
          break;
        }
        usleep(200);
      }
      ASSERT_FALSE(ended) << "the run ended before it was stopped";
      ASSERT_EQ(kill(child, sig), 0);
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), sig);

      const std::string text = ReadText(csv);
      ASSERT_FALSE(text.empty());
      EXPECT_EQ(text.back(), '\n') << "the last row is cut";
      std::istringstream lines(text);
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(line, "t,v0,v1,v2,v3,v4,v5,v6,v7");
      size_t rows = 0;
      while (std::getline(lines, line)) {
        ++rows;
        std::istringstream fields(line);
        std::string field;
        size_t count = 0;
        while (std::getline(fields, field, ',')) {
          ++count;
          char *end = nullptr;
          std::strtod(field.c_str(), &end);
          ASSERT_TRUE(!field.empty() && *end == '\0')
              << "row " << rows << " field " << count << ": '" << field << "'";
        }
        ASSERT_EQ(count, 9u) << "row " << rows << ": " << line;
      }
    }
  }
}

// A new results file and a new CSV get the modes the umask gives, as every
// other file a run writes; an existing one keeps its own.
TEST_F(CsvDispatch, NewFilesTakeTheUmaskAndExistingOnesKeepTheirModes) {
  const struct {
    const char *umask;
    mode_t created;
  } kMasks[] = {{"022", 0644}, {"077", 0600}, {"002", 0664}};
  auto modeOf = [](const std::string &path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };
  int row = 0;
  for (const auto &m : kMasks) {
    SCOPED_TRACE(std::string("umask ") + m.umask);
    const std::string circuit = Copy("mask" + std::to_string(row++));
    const std::string prefix = std::string("umask ") + m.umask + "; ";
    // The results file written, then the CSV with a results file of header only.
    const HostRun results = RunDemoHost(circuit, "--tend 0.2 --dt 0.1", prefix);
    EXPECT_EQ(results.exitCode, 0) << results.err;
    EXPECT_EQ(modeOf(circuit + ".results"), m.created);
    std::filesystem::remove(circuit + ".results");
    const HostRun dispatched =
        RunDemoHost(circuit, "--tend 0.2 --dt 0.1 --dispatch-csv " + circuit + ".csv", prefix);
    EXPECT_EQ(dispatched.exitCode, 0) << dispatched.err;
    EXPECT_EQ(modeOf(circuit + ".csv"), m.created);
    EXPECT_EQ(modeOf(circuit + ".results"), m.created);

    // Modes the umask would not give are kept by the next runs.
    ASSERT_EQ(chmod((circuit + ".csv").c_str(), 0640), 0);
    ASSERT_EQ(chmod((circuit + ".results").c_str(), 0604), 0);
    const HostRun again =
        RunDemoHost(circuit, "--tend 0.2 --dt 0.1 --dispatch-csv " + circuit + ".csv", prefix);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(modeOf(circuit + ".csv"), 0640u);
    EXPECT_EQ(modeOf(circuit + ".results"), 0604u);
  }
}

// --summary with a CSV tells the rows this run wrote there (the results file
// keeps only its header): before, it printed "R = 0" of the results file.
TEST_F(CsvDispatch, TheSummaryTellsTheRowsWrittenToTheCsv) {
  const struct {
    const char *what;
    const char *args;
    int exitCode;
    const char *line;  // @C@ the CSV
    size_t rows;       // in the CSV
  } kRuns[] = {
      // The start's record, then two per host step.
      {"one run", "--tend 0.5 --dt 0.1", 0,
       "summary: R = 11, N = 8, first t = 0, last t = 0.5, rows of the CSV @C@\n", 11},
      {"two runs, one after the other", "--tend 0.5 --dt 0.1 --runs 2", 0,
       "summary: R = 22, N = 8, first t = 0, last t = 0.5, rows of the CSV @C@\n", 22},
      {"a later start", "--t0 1 --steps 1.25,1.5", 0,
       "summary: R = 5, N = 8, first t = 1, last t = 1.5, rows of the CSV @C@\n", 5},
      {"a start-up that fails", "--tend 0.5 --dt 0.1 --runtype 0", 1,
       "summary: no results, the start-up failed\n", 0},
  };
  int row = 0;
  for (const auto &r : kRuns) {
    SCOPED_TRACE(r.what);
    const std::string circuit = Copy("summary" + std::to_string(row++));
    const std::string csv = circuit + ".csv";
    const HostRun run =
        RunDemoHost(circuit, std::string(r.args) + " --summary --dispatch-csv " + csv);
    EXPECT_EQ(run.exitCode, r.exitCode) << run.out << run.err;
    const std::string line = Replace(r.line, "@C@", csv);
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("summary:"), run.out.rfind("summary:")) << "one summary line";
    const CsvShape shape = ShapeOf(ReadText(csv));
    EXPECT_LE(shape.headers, 1u);
    EXPECT_EQ(shape.fields.size() - shape.headers, r.rows);
  }
}

}  // namespace
