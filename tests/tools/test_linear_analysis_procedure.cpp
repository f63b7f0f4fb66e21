// The steam network's linear models at chosen times, asked for as the
// example's README says, on a copy of its inputs: the request file alone
// writes the linear model at its time (sized by the network's 169 unknowns,
// one control and one observer), the automatic analysis switched on in the
// copy's run settings adds its "LA;" lines and footer to the performance log,
// paramgen refuses a mode the model would end its start-up on, leaving the
// generated files byte for byte, and a request fixes the unknowns the README
// says it may, or is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/text_file.h"

namespace {

namespace fs = std::filesystem;
using qortest::ReadText;
using qortest::WriteText;

const fs::path kSource = QOR_SOURCE_DIR;
const fs::path kExample = kSource / "examples/quentorix";

// The request of the README: the time 0.5 s, no fixed unknown and the one
// implicit unknown, the collector's pressure setpoint (variable 2981, the
// output of CONS00 16) as control and its pressure (variable 2966, unknown
// 152) as observer.
const char kRequestCommand[] =
    R"(printf '1\n0.5\n0 fixed states 1\n1\n2981\n1\n2966\n' > /tmp/lasteam/quentorix_.la)";
const char kRequest[] = "1\n0.5\n0 fixed states 1\n1\n2981\n1\n2966\n";
// The run settings of the README's automatic analysis, as it shows them.
const char kPeriodLine[] = "    real la_period       s    0.1 ";
const char kModeLine[] = "    int  la_mode         -    1 ";
// What the README prints of that run's performance log: the analysis for the
// request at 0.5 s, and the footer's count of the run's 13 analyses.
const char kAnalysisLine[] =
    "LA;000005.00000000000000e-01;000003.27353726380768e+05;000003.27923386307359e+05;"
    "000001.00000000000000e+00\n";
const char kAnalysisCount[] = "<number_of_la>13</number_of_la>\n";

constexpr int kUnknowns = 169;
constexpr int kPressureUnknown = 152;    // TPFSCH00 1 p1.P, the observer
constexpr int kFilterUnknown = 153;      // PID001 9's derivative filter
constexpr int kIntegralUnknown = 154;    // PID001 9's integral
constexpr double kFilterTime = 1.0;      // s, PID001 9's derivative filter
constexpr double kIntegralGain = -0.02;  // 1/(bar s), PID001 9
constexpr double kPressureGain = 0.29;   // 1/s, the README's figure, to its two digits
constexpr double kSteadyPressure = 8.198144898;  // bar, the collector at the steady start

struct ProcessRun {
  int exitCode = -1;
  std::string out, err;
};

// A shell command, its output streams kept in files beside `tag`.
ProcessRun Shell(const std::string &command, const fs::path &tag) {
  const std::string out = tag.string() + ".out", err = tag.string() + ".err";
  const int status = std::system((command + " >" + out + " 2>" + err).c_str());
  ProcessRun run;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The blank-separated values of a line; false when one is not a finite number.
bool Values(const std::string &line, std::vector<double> *values) {
  values->clear();
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    char *end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    values->push_back(v);
  }
  return true;
}

using Matrix = std::vector<std::vector<double>>;

// A Jacobian file read in its layout: the header "s nc no t", A, B, C, D, the
// index line, the B_k and D_k of each differentiation, the free unknowns.
struct JacobianFile {
  int s = -1, nc = -1, no = -1, index = -1;
  double t = 0.0;
  Matrix A, B, C, D, state;
  std::vector<Matrix> extra;  // B1, D1, B2, D2 ...
};

// Reads `rows` lines of `columns` finite values each from lines[*at].
::testing::AssertionResult ReadMatrix(const std::vector<std::string> &lines, size_t *at,
                                      int rows, int columns, const char *name, Matrix *m) {
  m->clear();
  for (int r = 0; r < rows; ++r, ++*at) {
    std::vector<double> row;
    if (*at >= lines.size())
      return ::testing::AssertionFailure() << name << " ends at row " << r << " of " << rows;
    if (!Values(lines[*at], &row))
      return ::testing::AssertionFailure()
             << name << " row " << r << " holds a value that is not a finite number: "
             << lines[*at].substr(0, 200);
    if (static_cast<int>(row.size()) != columns)
      return ::testing::AssertionFailure()
             << name << " row " << r << " holds " << row.size() << " values, not " << columns;
    m->push_back(row);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadJacobianFile(const fs::path &path, JacobianFile *f) {
  const std::vector<std::string> lines = Lines(ReadText(path.string()));
  if (lines.empty()) return ::testing::AssertionFailure() << path << " is missing or empty";
  std::istringstream header(lines[0]);
  std::string rest;
  if (!(header >> f->s >> f->nc >> f->no >> f->t) || (header >> rest))
    return ::testing::AssertionFailure() << "header \"" << lines[0] << "\"";
  size_t at = 1;
  auto read = [&](int rows, int columns, const char *name, Matrix *m) {
    return rows > 0 && columns > 0 ? ReadMatrix(lines, &at, rows, columns, name, m)
                                   : ::testing::AssertionSuccess();
  };
  if (auto r = read(f->s, f->s, "A", &f->A); !r) return r;
  if (auto r = read(f->s, f->nc, "B", &f->B); !r) return r;
  if (auto r = read(f->no, f->s, "C", &f->C); !r) return r;
  if (auto r = read(f->no, f->nc, "D", &f->D); !r) return r;
  std::smatch m;
  if (at >= lines.size() ||
      !std::regex_match(lines[at], m, std::regex("Index of nilpotency is ([0-3])")))
    return ::testing::AssertionFailure() << "no index line at line " << at + 1;
  f->index = std::stoi(m[1]);
  ++at;
  for (int k = 1; k <= f->index; ++k) {
    f->extra.emplace_back();
    if (auto r = read(f->s, f->nc, "B_k", &f->extra.back()); !r) return r;
    f->extra.emplace_back();
    if (auto r = read(f->no, f->nc, "D_k", &f->extra.back()); !r) return r;
  }
  if (auto r = read(f->s, 1, "free unknowns", &f->state); !r) return r;
  if (at != lines.size())
    return ::testing::AssertionFailure() << lines.size() - at << " lines after the free unknowns";
  return ::testing::AssertionSuccess();
}

// The README's linear model at 0.5 s: 169 free unknowns, one control, one
// observer. The control enters the collector controller's derivative filter
// with 1 / its time constant and its integral with its integral gain; the
// observer is an unknown itself, so C is that unknown's unit row and D is 0.
void ExpectTheCollectorsLinearModel(const JacobianFile &f) {
  EXPECT_EQ(f.s, kUnknowns);
  EXPECT_EQ(f.nc, 1);
  EXPECT_EQ(f.no, 1);
  EXPECT_EQ(f.t, 0.5);
  ASSERT_EQ(f.B.size(), size_t(kUnknowns));
  EXPECT_NEAR(f.B[kFilterUnknown][0], 1.0 / kFilterTime, 1e-6);
  EXPECT_NEAR(f.B[kIntegralUnknown][0], kIntegralGain, 1e-8);
  // The pressure through the controller's command to the condenser; no other
  // unknown moves with the setpoint at once.
  EXPECT_NEAR(f.B[kPressureUnknown][0], kPressureGain, 0.005);
  for (int i = 0; i < kUnknowns; ++i) {
    if (i != kPressureUnknown && i != kFilterUnknown && i != kIntegralUnknown) {
      EXPECT_EQ(f.B[size_t(i)][0], 0.0) << "B row " << i;
    }
  }
  ASSERT_EQ(f.C.size(), 1u);
  for (int i = 0; i < kUnknowns; ++i)
    EXPECT_NEAR(f.C[0][i], i == kPressureUnknown ? 1.0 : 0.0, 1e-6) << "C column " << i;
  ASSERT_EQ(f.D.size(), 1u);
  EXPECT_NEAR(f.D[0][0], 0.0, 1e-9);
  ASSERT_EQ(f.state.size(), size_t(kUnknowns));
  EXPECT_NEAR(f.state[kPressureUnknown][0], kSteadyPressure, 1e-3);
}

class LinearAnalysisProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    alarm(200);  // a run that hangs fails the test within the sanitizers' ctest timeout
    char pattern[] = "/tmp/qor_la_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    steam = dir / "lasteam";
    fs::copy(kExample, steam, fs::copy_options::recursive);
    circuit = (steam / "quentorix_").string();
  }
  void TearDown() override {
    alarm(0);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // The README's regeneration of the copy's parameter and run-settings files.
  ProcessRun Paramgen() const {
    return Shell("cd " + kSource.string() + " && " + QOR_PARAMGEN + " --data " + circuit +
                     ".data --sim " + circuit + ".sim src/circuit/network/*.net " +
                     (steam / "params").string() + "/*.par",
                 dir / "paramgen");
  }
  // The README's run (to 0.6 s), or a shorter one.
  ProcessRun Host(const std::string &end = "0.6") const {
    return Shell("QOR=" + (kSource / "data/qor").string() + " " + QOR_HOST + " --lib " +
                     QOR_STEAM_LIBRARY + " --circuit " + circuit + " --tend " + end + " --dt 0.1",
                 dir / "qorhost");
  }

  // The run of the procedure: it succeeds silently and its first Jacobian
  // file is the collector's linear model at the requested time.
  void RunToTheCollectorsLinearModel() const {
    const ProcessRun run = Host();
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    JacobianFile f;
    ASSERT_TRUE(ReadJacobianFile(circuit + ".jac0", &f));
    ExpectTheCollectorsLinearModel(f);
  }
  // Gives the run.par line whose first words are `kind name` the value
  // `value` (its fourth word), as a user's edit of the copy does.
  void SetRunSetting(const std::string &kind, const std::string &name, const std::string &value) {
    const fs::path path = steam / "params/run.par";
    std::string text = ReadText(path.string());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        text, m, std::regex("\n +" + kind + " +" + name + " +[^ ]+ +([^ ]+) ")))
        << kind << " " << name;
    text.replace(static_cast<size_t>(m.position(1)), static_cast<size_t>(m.length(1)), value);
    WriteText(path.string(), text);
  }

  fs::path dir, steam;
  std::string circuit;
};

TEST_F(LinearAnalysisProcedure, TheReadmeShowsTheRequestAndSettingsTested) {
  const std::string readme = ReadText((kExample / "README.md").string());
  EXPECT_NE(readme.find(kRequestCommand), std::string::npos);
  EXPECT_NE(readme.find(kPeriodLine), std::string::npos);
  EXPECT_NE(readme.find(kModeLine), std::string::npos);
  EXPECT_NE(readme.find(std::string("    ") + kAnalysisLine), std::string::npos);
  EXPECT_NE(readme.find(kAnalysisCount), std::string::npos);
}

// The committed run settings (automatic analysis off) and the request: one
// file at the requested time, the earlier run's numbered files removed first,
// and no analysis lines in the performance log.
TEST_F(LinearAnalysisProcedure, TheRequestAloneWritesTheLinearModelAtItsTime) {
  WriteText(circuit + ".la", kRequest);
  WriteText(circuit + ".jac3", "left by an earlier run\n");
  WriteText(circuit + ".jacobian_notes", "not a numbered Jacobian file\n");
  RunToTheCollectorsLinearModel();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(fs::exists(circuit + ".jac1"));
  EXPECT_FALSE(fs::exists(circuit + ".jac3"));
  EXPECT_TRUE(fs::exists(circuit + ".jacobian_notes"));
  const std::string log = ReadText(circuit + ".qorperf");
  EXPECT_NE(log.find("<header run_analysis=\"false\""), std::string::npos) << log;
  EXPECT_EQ(log.find("\nLA;"), std::string::npos);
}

// la_mode 1 and la_period 0.1 s regenerated into the copy's run settings: the
// same linear model, and an analysis at every sampling time 0.1 s to 0.5 s
// and at the requested 0.5 s, each as one "LA;" line (time,
// frequency, the run's largest frequency so far, damping), counted by the
// footer.
TEST_F(LinearAnalysisProcedure, TheAutomaticAnalysisLogsEachAnalysis) {
  WriteText(circuit + ".la", kRequest);
  SetRunSetting("real", "la_period", "0.1");
  SetRunSetting("int", "la_mode", "1");
  const ProcessRun generated = Paramgen();
  ASSERT_EQ(generated.exitCode, 0) << generated.err;
  EXPECT_EQ(ReadText(circuit + ".sim"), "0 1 0.1 0.1 1e-6 0 0 0.1\n0 0 0 0 8 0 0 0 0 1\n");
  EXPECT_EQ(ReadText(circuit + ".data"), ReadText((kExample / "quentorix_.data").string()));

  RunToTheCollectorsLinearModel();
  if (HasFatalFailure()) return;

  const std::string log = ReadText(circuit + ".qorperf");
  EXPECT_NE(log.find("<header run_analysis=\"true\""), std::string::npos) << log;
  EXPECT_NE(log.find("<event_desc id=\"LA\">"), std::string::npos);
  std::vector<double> times;
  double largest = 0.0;
  const std::regex number("[-+]?[0-9]+\\.[0-9]{14}e[-+][0-9]{2,3}");
  for (const std::string &line : Lines(log)) {
    if (line.rfind("LA;", 0) != 0) continue;
    std::vector<double> v;
    std::istringstream fields(line.substr(3));
    for (std::string field; std::getline(fields, field, ';');) {
      EXPECT_EQ(field.size(), 25u) << line;
      EXPECT_TRUE(std::regex_match(field, number)) << line;
      v.push_back(std::strtod(field.c_str(), nullptr));
    }
    ASSERT_EQ(v.size(), 4u) << line;
    EXPECT_TRUE(v[0] >= 0.0 && v[0] <= 0.6) << line;
    EXPECT_GT(v[1], 0.0) << line;
    largest = std::max(largest, v[1]);
    EXPECT_EQ(v[2], largest) << line;
    EXPECT_TRUE(v[3] >= -1.0 && v[3] <= 1.0) << line;
    times.push_back(v[0]);
  }
  // The sampling at the final time itself is made or not as the
  // integrator's last step falls, so it is not asked for.
  for (double due : {0.1, 0.2, 0.3, 0.4, 0.5})
    EXPECT_GE(std::count_if(times.begin(), times.end(),
                            [&](double t) { return std::fabs(t - due) < 1e-12; }),
              due == 0.5 ? 2 : 1)
        << "analyses at " << due;
  EXPECT_NE(log.find("   <footer>\n      <euler_step_computation>not_available"
                     "</euler_step_computation>\n      <number_of_la>" +
                     std::to_string(times.size()) + "</number_of_la>\n   </footer>\n</qorperf>\n"),
            std::string::npos)
      << log.substr(log.rfind("   <footer>") == std::string::npos ? 0 : log.rfind("   <footer>"));
  // The line and the count the README prints.
  EXPECT_NE(log.find(std::string("\n") + kAnalysisLine), std::string::npos);
  EXPECT_NE(log.find(kAnalysisCount), std::string::npos);
}

// A mode the model's start-up would end the run on is refused before
// anything is written, with the allowed values.
TEST_F(LinearAnalysisProcedure, ParamgenRefusesAModeOtherThanOffOrOn) {
  SetRunSetting("int", "la_mode", "2");
  const std::string data = ReadText(circuit + ".data"), sim = ReadText(circuit + ".sim");
  const ProcessRun run = Paramgen();
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("run.par:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(": la_mode = 2: the automatic linear analysis mode (10th integer of the "
                         "run settings) must be 0 (off) or 1 (on)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadText(circuit + ".data"), data);
  EXPECT_EQ(ReadText(circuit + ".sim"), sim);
}

// Which unknowns a request may fix (the example README's request table): the
// network's 169 unknowns are its explicit states 0 to 167 and its implicit
// unknown 168, which only a fixed-states line declaring the implicit unknown
// ("F fixed states 1") lets a request fix. An accepted request writes the
// linear model of the other unknowns; a refused one says so in one line and
// leaves an earlier Jacobian file as it was.
struct FixedUnknowns {
  const char *name;
  const char *lines;        // the fixed-states line and the fixed unknowns
  bool accepted;
  std::vector<int> fixed;   // of an accepted request
  int index;                // its index of nilpotency
};

void PrintTo(const FixedUnknowns &c, std::ostream *os) { *os << c.name; }

std::vector<int> EveryUnknown() {
  std::vector<int> all(kUnknowns);
  for (int i = 0; i < kUnknowns; ++i) all[size_t(i)] = i;
  return all;
}

std::string EveryUnknownLines(int count) {
  std::string text = std::to_string(count) + " fixed states 1\n";
  for (int i = 0; i < count; ++i) text += std::to_string(i) + " ";
  return text + "\n";
}

const std::string kAllFixed = EveryUnknownLines(kUnknowns);
const std::string kMoreThanAll = EveryUnknownLines(kUnknowns + 1);

// The index of nilpotency is the network's 1 while its implicit unknown is
// free; fixed, the rest is a system of ordinary differential equations.
const FixedUnknowns kFixedUnknowns[] = {
    {"first_unknown", "1 fixed states 1\n0\n", true, {0}, 1},
    {"last_explicit_state", "1 fixed states 1\n167\n", true, {167}, 1},
    {"implicit_unknown", "1 fixed states 1\n168\n", true, {168}, 0},
    {"two_in_any_order", "2 fixed states 1\n168 0\n", true, {0, 168}, 0},
    {"every_unknown", kAllFixed.c_str(), true, EveryUnknown(), 0},
    {"explicit_state_without_the_words", "1 1\n167\n", true, {167}, 1},
    {"implicit_unknown_without_the_words", "1 1\n168\n", false, {}, 0},
    {"implicit_unknown_without_its_count", "1 fixed states\n168\n", false, {}, 0},
    {"implicit_unknown_with_none_declared", "1 fixed states 0\n168\n", false, {}, 0},
    {"beyond_the_unknowns", "1 fixed states 1\n169\n", false, {}, 0},
    {"negative", "1 fixed states 1\n-1\n", false, {}, 0},
    {"named_twice", "2 fixed states 1\n5 5\n", false, {}, 0},
    {"more_than_the_unknowns", kMoreThanAll.c_str(), false, {}, 0},
};

class RequestFixing : public LinearAnalysisProcedure,
                      public ::testing::WithParamInterface<FixedUnknowns> {
 protected:
  // The README's request at 0.1 s in a run to 0.1 s, with the given
  // fixed-states line and fixed unknowns.
  ProcessRun RunRequest(const std::string &fixedLines) const {
    WriteText(circuit + ".la", "1\n0.1\n" + fixedLines + "1\n2981\n1\n2966\n");
    return Host("0.1");
  }
};

TEST_P(RequestFixing, LeavesTheFixedUnknownsOutOrIsRefused) {
  const FixedUnknowns &c = GetParam();
  // Nothing fixed first: the whole state at 0.1 s, and the earlier file a
  // refused request must leave.
  const ProcessRun whole = RunRequest("0 fixed states 1\n");
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  ASSERT_EQ(whole.err, "");
  const std::string earlier = ReadText(circuit + ".jac0");
  JacobianFile reference;
  ASSERT_TRUE(ReadJacobianFile(circuit + ".jac0", &reference));
  ASSERT_EQ(reference.state.size(), size_t(kUnknowns));

  const ProcessRun run = RunRequest(c.lines);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  if (!c.accepted) {
    EXPECT_EQ(run.err, "Error in specification of fixed states in linear analysis file\n");
    EXPECT_EQ(ReadText(circuit + ".jac0"), earlier);
    return;
  }
  EXPECT_EQ(run.err, "");
  JacobianFile f;
  ASSERT_TRUE(ReadJacobianFile(circuit + ".jac0", &f));
  const int s = kUnknowns - static_cast<int>(c.fixed.size());
  EXPECT_EQ(f.s, s);
  EXPECT_EQ(f.nc, 1);
  EXPECT_EQ(f.no, 1);
  EXPECT_EQ(f.t, 0.1);
  EXPECT_EQ(f.index, c.index);
  // The state rows are the free unknowns in unknown order, and C observes
  // the collector's pressure in its column among them.
  std::vector<double> free;
  int pressureColumn = -1;
  for (int i = 0; i < kUnknowns; ++i) {
    if (std::find(c.fixed.begin(), c.fixed.end(), i) != c.fixed.end()) continue;
    if (i == kPressureUnknown) pressureColumn = static_cast<int>(free.size());
    free.push_back(reference.state[size_t(i)][0]);
  }
  ASSERT_EQ(f.state.size(), free.size());
  for (size_t r = 0; r < free.size(); ++r) EXPECT_EQ(f.state[r][0], free[r]) << "state row " << r;
  if (s == 0) return;
  ASSERT_EQ(f.C.size(), 1u);
  for (int j = 0; j < s; ++j)
    EXPECT_NEAR(f.C[0][size_t(j)], j == pressureColumn ? 1.0 : 0.0, 1e-6) << "C column " << j;
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestFixing, ::testing::ValuesIn(kFixedUnknowns),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
