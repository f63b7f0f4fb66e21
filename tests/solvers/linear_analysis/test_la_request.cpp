/*
 * Tests reading of the linear-analysis request file into the shared request, then the queries on
 * it: counts, tolerances and flags through GetNumbers and the getters, the time cursor
 * CheckForLATime, the exact error messages that leave the request empty, the automatic-analysis
 * switch, and removal of old numbered Jacobian files. RequestRun gives each test a model, a fresh
 * temporary directory and file names under it. Each test writes a request and then reads it, as
 * start-up does, before querying. RequestRun's destructor ends the run with QorCallAtEnd, which
 * resets the cursor so the next reading starts over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "../../support/capture.h"
#include "../../support/linearisation_circuits.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_linearise.h"

namespace {

namespace fs = std::filesystem;
using qortest::ChainCircuit;

// The value CheckForLATime returns in these tests when no requested time is due at the call.
constexpr double kNone = 1e30;

// A complete eight-line request: times 1.5 and 0.5, no fixed unknown, one
// implicit unknown, control 12, observers 40 and 41.
constexpr const char *kExample = "2\n1.5\n0.5\n0 fixed states 1\n1\n12\n2\n40 41\n";

// A run of the chain circuit (2 explicit states, 1 implicit unknown, 42
// variables) whose files live in a fresh directory, named <dir>/<circuit>.
class RequestRun {
 public:
  // The chain circuit has 3 unknowns (indices 0 to 2) and 42 variables (indices 0 to 41), the
  // bounds that the error cases probe.
  explicit RequestRun(const std::string &directoryName = "qor_la_XXXXXX",
                      const char *extension = nullptr)
      : model_(ChainCircuit::Sizes()) {
    // The pattern must end in XXXXXX, which mkdtemp rewrites in place; that is why it works on the
    // string's own buffer.
    std::string pattern = (fs::temp_directory_path() / directoryName).string();
    // If mkdtemp fails, directory_ stays empty and the expectation below reports it.
    if (mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
    EXPECT_FALSE(directory_.empty());
    circuit_ = (directory_ / "m_").string();
    // The optional batch extension changes which old Jacobian names are removed; see
    // OldJacobianFiles.
    ConstructFileNames(model_.system(), circuit_.c_str(), extension);
  }
  // The end of the run, as the termination runs it.
  ~RequestRun() {
    // Ending the run puts first_visit back to 1, so a later RequestRun in the same loop reads and
    // positions its cursor afresh.
    QorCallAtEnd(0);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  // Copying is disabled because each copy's destructor would end the run and delete the same
  // directory.
  RequestRun(const RequestRun &) = delete;
  RequestRun &operator=(const RequestRun &) = delete;

  void WriteRequest(const std::string &text) const { Touch(GetLAFileName(), text); }
  void Touch(const std::string &path, const std::string &text = "") const {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next Read.
    std::ofstream(path) << text;
  }
  // Reads the request as the start-up does, with start time t0.
  void Read(double t0 = 0.0) const {
    // The 2 comes back as trueStates and the 42 bounds control and observer indices, so observer
    // 42 is refused; 1e-6, 1e-8 and 10.0 come back from GetNumbers as rtol, atol and range.
    SetLADetails(GetLAFileName(), 2, 42, t0, 1e-6, 1e-8, 10.0);
  }
  const fs::path &directory() const { return directory_; }
  const std::string &circuit() const { return circuit_; }
  GlobalSystem *system() const { return model_.system(); }

 private:
  qortest::TestModel model_;
  fs::path directory_;
  std::string circuit_;
};

// Fields in the order of GetNumbers's out-parameters.
struct Numbers {
  int fixed, control, observer, trueStates;
  double rtol, atol, range;
};

Numbers ReadNumbers() {
  Numbers n{};
  GetNumbers(&n.fixed, &n.control, &n.observer, &n.trueStates, &n.rtol, &n.atol, &n.range);
  return n;
}

// The state after any refused request: zero counts, not armed, no times, no unknown flags, and -1
// from the control and observer getters.
void ExpectEmptyRequest() {
  const Numbers n = ReadNumbers();
  EXPECT_EQ(n.fixed, 0);
  EXPECT_EQ(n.control, 0);
  EXPECT_EQ(n.observer, 0);
  EXPECT_EQ(ThereIsLA(), 0);
  EXPECT_EQ(qor::LARequest().num_LA_times, 0);
  EXPECT_TRUE(qor::LARequest().LA_times.empty());
  EXPECT_TRUE(qor::LARequest().LA_states.empty());
  EXPECT_EQ(GetLAControl(0), -1);
  EXPECT_EQ(GetLAObserver(0), -1);
}

// ------------------------------------------------------------- reading

TEST(LARequest, ExampleIsArmedWithSortedTimesAndItsVariables) {
  RequestRun run;
  qortest::CaptureMessages capture;
  run.WriteRequest(kExample);
  run.Read();
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(ThereIsLA(), 1);
  // The file lists 1.5 before 0.5; the stored times are sorted ascending.
  EXPECT_EQ(qor::LARequest().LA_times, (std::vector<double>{0.5, 1.5}));
  const Numbers n = ReadNumbers();
  EXPECT_EQ(n.fixed, 0);
  EXPECT_EQ(n.control, 1);
  EXPECT_EQ(n.observer, 2);
  EXPECT_EQ(n.trueStates, 2);
  EXPECT_EQ(n.rtol, 1e-6);
  EXPECT_EQ(n.atol, 1e-8);
  EXPECT_EQ(n.range, 10.0);
  EXPECT_EQ(GetLAControl(0), 12);
  EXPECT_EQ(GetLAObserver(0), 40);
  EXPECT_EQ(GetLAObserver(1), 41);
  // With no fixed unknown, both explicit states and the implicit unknown are flagged free.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetLAState(i), 1) << i;
  EXPECT_EQ(qor::LARequest().filename, run.circuit());

  // The request drives the linearisation: w = 3 x1 + 5 v + 7 x2' and x3
  // depend on v by 5 and 0.
  double y[3] = {0.8, -0.3, 0.5};
  double yp[3] = {0.1, 0.2, 0.3};
  // Two rows for observers 40 and 41 by one column for control 12; the arguments are columns
  // first, then rows.
  std::unique_ptr<SparseMatrix, void (*)(SparseMatrix *)> D(GetSparseMatrixPtr(1, 2, 0),
                                                            &FreeSparseMatrix);
  // Three unknowns, two observers and one control at time 0; the rows and columns come from the
  // request just read.
  ASSERT_EQ(DComputeD(run.system(), 3, 2, 1, 0.0, y, yp, D.get()), 1);
  // A finite-difference result, so it is within a tolerance of 5; the row of x3 is checked as
  // exactly zero.
  EXPECT_NEAR(GetMatValue(D.get(), 0, 0), 5.0, 5e-8);
  EXPECT_EQ(GetMatValue(D.get(), 1, 0), 0.0);
}

TEST(LARequest, FixedUnknownsClearTheirFlags) {
  RequestRun run;
  // Leading blanks on the fixed-states line and a blank line before the indices are accepted;
  // unknowns 0 and 2 become fixed.
  run.WriteRequest("1\n2\n  2 fixed states 1\n\n0 2\n0\n1\n41\n");
  run.Read();
  EXPECT_EQ(ThereIsLA(), 1);
  EXPECT_EQ(GetLAState(0), 0);
  EXPECT_EQ(GetLAState(1), 1);
  EXPECT_EQ(GetLAState(2), 0);
  EXPECT_EQ(ReadNumbers().fixed, 2);
  EXPECT_EQ(GetLAState(3), 1);  // beyond the model: no flag, free
}

// Without its second number the fixed-states line keeps the implicit count
// of the reading before.
TEST(LARequest, FixedStatesLineWithoutImplicitCountKeepsThePreviousOne) {
  RequestRun run;
  run.WriteRequest("1\n2\n0 fixed states 1\n0\n1\n41\n");
  run.Read();
  EXPECT_EQ(qor::LARequest().num_implicit, 1);
  // The fixed-states line here is only "0", so the implicit count stays at 1 from the first
  // reading.
  run.WriteRequest("1\n2\n0\n0\n1\n41\n");
  run.Read();
  EXPECT_EQ(qor::LARequest().num_implicit, 1);
  EXPECT_EQ(ThereIsLA(), 1);
}

TEST(LARequest, NegativeControlAndObserverCountsAreHandedOn) {
  RequestRun run;
  qortest::CaptureMessages capture;
  // A negative count is taken as it stands and reads no index line: after control count -2, the
  // next line "-1" is the observer count.
  run.WriteRequest("1\n2\n0 fixed states 1\n-2\n-1\n");
  run.Read();
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(ThereIsLA(), 1);
  EXPECT_EQ(ReadNumbers().control, -2);
  EXPECT_EQ(ReadNumbers().observer, -1);
}

// --------------------------------------------------------- the cursor

TEST(LACursor, ReportsEachDueTimeOnceInOrder) {
  // calls and expected run in parallel: the k-th call to CheckForLATime must return the k-th
  // expected value.
  struct Case {
    const char *name;
    const char *times;  // count line and time lines
    double start;
    std::vector<double> calls;
    std::vector<double> expected;
  } cases[] = {
      {"start 0, times 0 and 1", "2\n0\n1\n", 0.0, {0, 0.5, 1, 2}, {0, kNone, 1, kNone}},
      {"any order, done ascending", "3\n3\n1\n2\n", 0.0, {1, 2, 3}, {1, 2, 3}},
      {"one time per call", "3\n3\n1\n2\n", 0.0, {5, 5, 5, 5}, {1, 2, 3, kNone}},
      {"times before the start are skipped", "2\n1\n2\n", 1.5, {1.5, 2, 3}, {kNone, 2, kNone}},
      {"equal times give one report each", "2\n1\n1\n", 0.0, {1, 1, 1}, {1, 1, kNone}},
  };
  // Each call reports at most one time: the earliest unreported time not after the call. For times
  // 3, 1, 2 and four calls at 5, that gives 1, 2, 3, then kNone. A time equal to the start is kept
  // (start 0 reports 0), while a time earlier than the start is dropped (start 1.5 skips 1).
  for (const Case &c : cases) {
    RequestRun run;
    run.WriteRequest(std::string(c.times) + "0 fixed states 1\n0\n1\n41\n");
    run.Read(c.start);
    for (size_t k = 0; k < c.calls.size(); ++k) {
      EXPECT_EQ(CheckForLATime(c.calls[k]), c.expected[k]) << c.name << ", call " << k;
    }
  }
}

TEST(LACursor, StaysArmedUntilACallFindsTheListExhausted) {
  RequestRun run;
  run.WriteRequest(std::string("2\n0\n1\n") + "0 fixed states 1\n0\n1\n41\n");
  run.Read(0.0);  // its own first call positions the cursor, reporting nothing
  EXPECT_EQ(ThereIsLA(), 1);
  // After the last time is reported the request stays armed; only the next call, which finds
  // nothing left, disarms it.
  EXPECT_EQ(CheckForLATime(0.0), 0.0);
  EXPECT_EQ(CheckForLATime(0.5), kNone);
  EXPECT_EQ(CheckForLATime(1.0), 1.0);
  EXPECT_EQ(ThereIsLA(), 1);
  EXPECT_EQ(CheckForLATime(1.0), kNone);
  EXPECT_EQ(ThereIsLA(), 0);
}

TEST(LACursor, EveryTimeBeforeTheStartLeavesNothingToDo) {
  RequestRun run;
  run.WriteRequest("2\n1\n2\n0 fixed states 1\n0\n1\n41\n");
  // Both times fall before the start 5.0, so the reading itself leaves nothing armed.
  run.Read(5.0);
  EXPECT_EQ(ThereIsLA(), 0);
  EXPECT_EQ(CheckForLATime(6.0), kNone);
}

// The end of the run makes the next run's first call position the cursor
// afresh.
TEST(LACursor, NextRunStartsFromTheBeginning) {
  RequestRun run;
  run.WriteRequest("2\n1\n2\n0 fixed states 1\n0\n1\n41\n");
  run.Read(0.0);
  EXPECT_EQ(CheckForLATime(3.0), 1.0);
  EXPECT_EQ(CheckForLATime(3.0), 2.0);
  // Both times were reported; ending the run reopens the list from its first time for the next
  // reading.
  QorCallAtEnd(0);
  EXPECT_EQ(qor::LARequest().first_visit, 1);
  run.Read(0.0);
  EXPECT_EQ(ThereIsLA(), 1);
  EXPECT_EQ(CheckForLATime(1.0), 1.0);
}

// ------------------------------------------------------------- errors

struct ErrorCase {
  const char *name;
  const char *file;
  const char *message;
};

const char *const kCantRead = "Can't read linear analysis file\n";
const char *const kBadFixed = "Error in specification of fixed states in linear analysis file\n";
const char *const kBadControl = "Error in specification of control variable in linear analysis file\n";
const char *const kBadObserver =
    "Error in specification of observer variable in linear analysis file\n";

// Each file breaks one rule. An index equal to its bound is refused, a NaN time counts as
// unreadable, and a count larger than the lines that follow is unreadable, not a range error.
const ErrorCase kErrors[] = {
    {"observer index equal to the number of variables", "2\n1\n2\n0 fixed states 1\n0\n1\n42\n",
     kBadObserver},
    {"every unknown fixed, no controls, no observers", "1\n1\n3 fixed states 1\n0 1 2\n0\n0\n",
     "Arrays A, B, C and D are all null, can't do linear analysis\n\n"},
    {"a time line missing", "3\n1\n2\n", kCantRead},
    {"a time that is no number", "2\n1\nsoon\n0 fixed states 1\n0\n0\n", kCantRead},
    {"a time that is not a number at all (NaN)", "2\n1\nnan\n0 fixed states 1\n0\n0\n", kCantRead},
    {"no fixed-states line", "1\n1\n", kCantRead},
    {"fixed-states line without a number", "1\n1\nfixed states 1\n0\n0\n", kCantRead},
    {"negative fixed count", "1\n1\n-1 fixed states 1\n0\n0\n", kBadFixed},
    {"negative implicit count", "1\n1\n0 fixed states -1\n0\n0\n", kBadFixed},
    {"more fixed unknowns than unknowns", "1\n1\n4 fixed states 1\n0 1 2 0\n0\n0\n", kBadFixed},
    {"fixed index equal to the number of unknowns", "1\n1\n1 fixed states 1\n3\n0\n1\n41\n",
     kBadFixed},
    {"the same unknown fixed twice", "1\n1\n2 fixed states 1\n1 1\n0\n1\n41\n", kBadFixed},
    {"fewer fixed indices than announced", "1\n1\n2 fixed states 1\n1\n", kCantRead},
    {"no control line", "1\n1\n0 fixed states 1\n", kCantRead},
    {"control index negative", "1\n1\n0 fixed states 1\n1\n-1\n0\n", kBadControl},
    {"fewer controls than announced", "1\n1\n0 fixed states 1\n3\n1 2\n", kCantRead},
    {"no observer line", "1\n1\n0 fixed states 1\n1\n12\n", kCantRead},
    {"a count far beyond the file", "1\n1\n0 fixed states 1\n2000000000\n1 2 3\n", kCantRead},
};

// Every error clears the request, including one that an earlier reading of
// the process had armed, and nothing is deleted.
TEST(LARequestErrors, MessageAndAnEmptyRequest) {
  // Each case first arms the request with the valid example, so the error must also clear a
  // request that was armed before.
  for (const ErrorCase &c : kErrors) {
    RequestRun run;
    run.WriteRequest(kExample);
    run.Read();
    ASSERT_EQ(ThereIsLA(), 1) << c.name;
    // This file is created after the successful reading; the failed reading must leave it in
    // place.
    run.Touch(run.circuit() + ".jac0");
    qortest::CaptureMessages capture;
    run.WriteRequest(c.file);
    run.Read();
    EXPECT_EQ(capture.err(), c.message) << c.name;
    ExpectEmptyRequest();
    EXPECT_TRUE(fs::exists(run.circuit() + ".jac0")) << c.name;
  }
}

TEST(LARequestErrors, NoUnknownsAtAllIsRefusedBySize) {
  RequestRun run;
  qortest::CaptureMessages capture;
  run.WriteRequest("1\n1\n0 fixed states 0\n0\n0\n");
  // Calls SetLADetails directly with 0 true states and implicit count 0, so there are no unknowns
  // at all.
  SetLADetails(GetLAFileName(), 0, 42, 0.0, 1e-6, 1e-8, 1.0);
  EXPECT_EQ(capture.err(), "Arrays A, B, C and D are all null, can't do linear analysis\n\n");
  EXPECT_EQ(ThereIsLA(), 0);
}

// One time read is enough for the report: a request that names a time is not
// dropped silently.
TEST(LARequestErrors, OneTimeWithABadFixedIndexIsReported) {
  RequestRun run;
  qortest::CaptureMessages capture;
  // A single time is read before index 7, which lies outside the 3 unknowns, is refused.
  run.WriteRequest("1\n1\n1 fixed states 1\n7\n0\n1\n41\n");
  run.Read();
  EXPECT_EQ(capture.err(), kBadFixed);
  ExpectEmptyRequest();
}

// The file's own implicit count cannot stretch the flags beyond the model.
TEST(LARequestErrors, FixedIndexBeyondTheModelIsRefused) {
  RequestRun run;
  qortest::CaptureMessages capture;
  run.WriteRequest("1\n1\n1 fixed states 5\n4\n0\n1\n41\n");
  run.Read();
  EXPECT_EQ(capture.err(), kBadFixed);
  ExpectEmptyRequest();
}

TEST(LARequestErrors, NoFileAndNoEarlierRequestIsSilent) {
  RequestRun run;
  qortest::CaptureMessages capture;
  // No request file is written here.
  run.Read();
  EXPECT_EQ(capture.err(), "");
  ExpectEmptyRequest();
}

TEST(LARequestErrors, UnreadableCountIsReportedAfterAnEarlierRequest) {
  RequestRun run;
  run.WriteRequest(kExample);
  run.Read();
  qortest::CaptureMessages capture;
  run.WriteRequest("many\n");
  run.Read();
  EXPECT_EQ(capture.err(), kCantRead);  // the count of the reading before is 2
  ExpectEmptyRequest();
}

// ------------------------------------------ automatic linear analysis

TEST(LARequestErrors, AutomaticAnalysisIsSwitchedOffWhenTheRequestCannotBeRead) {
  RequestRun run;
  // The arguments are mode, eigenvalue output and period, as the switch test below shows.
  ALA_Setparam(1, 0, 0.5);
  ASSERT_EQ(ALA_IsActive(), 1);
  qortest::CaptureMessages capture;
  // Without a request file, the same missing file that is silent in
  // NoFileAndNoEarlierRequestIsSilent is reported once the automatic analysis is on, and the
  // analysis is switched off.
  run.Read();
  EXPECT_EQ(capture.err(),
            "Can't read linear analysis file\nAutomated linearization has been disabled.\n");
  EXPECT_EQ(ALA_IsActive(), 0);
}

TEST(LARequestErrors, ErrorAfterTimesIsPrintedOnceWithTheAnalysisOn) {
  RequestRun run;
  ALA_Setparam(1, 0, 0.5);
  qortest::CaptureMessages capture;
  // Two times are read before observer 42 is refused; the message still appears only once,
  // followed by the note that the analysis was disabled.
  run.WriteRequest("2\n1\n2\n0 fixed states 1\n0\n1\n42\n");
  run.Read();
  EXPECT_EQ(capture.err(), std::string(kBadObserver) + "Automated linearization has been disabled.\n");
  EXPECT_EQ(ALA_IsActive(), 0);
}

TEST(LARequest, CountZeroRequestsNothingAndLeavesTheAnalysisOn) {
  RequestRun run;
  ALA_Setparam(1, 0, 0.5);
  run.Touch(run.circuit() + ".jac0");
  qortest::CaptureMessages capture;
  // A count of zero is no error: no message, the automatic analysis stays on, and the old .jac0
  // file is kept.
  run.WriteRequest("0\n");
  run.Read();
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(ALA_IsActive(), 1);
  EXPECT_EQ(qor::LARequest().num_LA_times, 0);
  EXPECT_TRUE(fs::exists(run.circuit() + ".jac0"));
}

TEST(AutomaticAnalysisSwitch, ModeOneOnZeroOffAnyOtherEndsTheRun) {
  RequestRun run;
  ALA_Setparam(1, 1, 0.25);
  EXPECT_EQ(ALA_IsActive(), 1);
  EXPECT_EQ(run.system()->ala->period, 0.25);
  EXPECT_EQ(run.system()->ala->eigenvalueOutput, 1);
  ALA_Setparam(0, 0, 0.1);
  EXPECT_EQ(ALA_IsActive(), 0);
  qortest::CaptureMessages capture;
  // GuardStatus returns 1 for the lambda because ALA_Setparam with mode 2 ends the run; the
  // analysis switched off earlier stays off.
  EXPECT_EQ(qor::GuardStatus("test", [] {
              ALA_Setparam(2, 0, 0.1);
              return 0;
            }),
            1);
  EXPECT_NE(capture.err().find("Invalid value for Automatic Linear analysis mode in LASetParam\n"),
            std::string::npos);
  EXPECT_EQ(ALA_IsActive(), 0);
}

// ------------------------------------------------ old Jacobian files

struct OldFilesCase {
  const char *name;
  const char *directory;  // mkdtemp pattern
  const char *extension;
  std::vector<std::string> deleted;
  std::vector<std::string> kept;
};

// Only files named <circuit>.jac<digits>, followed by .<extension> when a batch extension is set,
// are removed. So m_.jac1x, m_.jac-1, m_.jac3.b22 and other_.jac3 all stay.
TEST(OldJacobianFiles, ExactlyTheNumberedFilesOfTheCircuitGo) {
  const OldFilesCase cases[] = {
      {"no batch extension",
       "qor_la_XXXXXX",
       nullptr,
       {"m_.jac0", "m_.jac7", "m_.jac12", "m_.jac100"},
       {"m_.jac", "m_.jacobian", "other_.jac3", "m_.jac3.b2", "m_.jac1x", "m_.jac-1", "m_.la",
        "xm_.jac3"}},
      {"batch extension b2",
       "qor_la_XXXXXX",
       "b2",
       {"m_.jac3.b2", "m_.jac10.b2"},
       {"m_.jac3", "m_.jac.b2", "m_.jac3.b22", "m_.jac3.b", "other_.jac3.b2"}},
      {"a path with a blank and quotes",
       "qor la 'q\" $(x)_XXXXXX",
       nullptr,
       {"m_.jac0", "m_.jac100"},
       {"m_.jac", "other_.jac3"}},
  };
  for (const OldFilesCase &c : cases) {
    RequestRun run(c.directory, c.extension);
    // The files exist before the reading; the valid request read below is what removes the
    // numbered ones.
    for (const auto &name : c.deleted) run.Touch((run.directory() / name).string());
    for (const auto &name : c.kept) run.Touch((run.directory() / name).string());
    run.WriteRequest(kExample);
    run.Read();
    ASSERT_EQ(ThereIsLA(), 1) << c.name;
    for (const auto &name : c.deleted) EXPECT_FALSE(fs::exists(run.directory() / name)) << c.name << ": " << name;
    for (const auto &name : c.kept) EXPECT_TRUE(fs::exists(run.directory() / name)) << c.name << ": " << name;
  }
}

TEST(OldJacobianFiles, ADirectoryOfThatNameStays) {
  RequestRun run;
  // A directory named like a numbered Jacobian file is not removed.
  fs::create_directory(run.directory() / "m_.jac5");
  run.WriteRequest(kExample);
  run.Read();
  EXPECT_TRUE(fs::is_directory(run.directory() / "m_.jac5"));
}

}  // namespace
