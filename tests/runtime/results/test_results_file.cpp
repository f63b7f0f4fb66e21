// The binary results file, checked with a reader written here from the file
// layout: R and N as 32-bit little-endian integers, the saved indices when N
// is negative, R records of time and saved values, and for a subset one
// trailing full record.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../support/outputs_fixture.h"

namespace {

struct ResultsImage {
  int32_t records = 0;
  int32_t n = 0;
  std::vector<int32_t> indices;
  std::vector<std::vector<double>> rows;  // time first
  std::vector<double> trailingFull;       // empty when every variable is saved
  size_t bytes = 0;
};

std::vector<unsigned char> Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int32_t Int32At(const std::vector<unsigned char> &b, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | b.at(at + static_cast<size_t>(k));
  return static_cast<int32_t>(v);
}

double DoubleAt(const std::vector<unsigned char> &b, size_t at) {
  uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = (v << 8) | b.at(at + static_cast<size_t>(k));
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

ResultsImage ReadResults(const std::string &path, int variables) {
  const std::vector<unsigned char> b = Bytes(path);
  ResultsImage image;
  image.bytes = b.size();
  image.records = Int32At(b, 0);
  image.n = Int32At(b, 4);
  size_t at = 8;
  int perRecord = image.n;
  if (image.n < 0) {
    perRecord = -image.n;
    for (int k = 0; k < perRecord; ++k, at += 4) image.indices.push_back(Int32At(b, at));
  }
  for (int r = 0; r < image.records; ++r) {
    std::vector<double> row;
    for (int k = 0; k <= perRecord; ++k, at += 8) row.push_back(DoubleAt(b, at));
    image.rows.push_back(row);
  }
  if (image.n < 0)
    for (int k = 0; k <= variables; ++k, at += 8) image.trailingFull.push_back(DoubleAt(b, at));
  EXPECT_EQ(at, b.size()) << "bytes left after the layout";
  return image;
}

// Values of variable i at record r, distinct everywhere.
double ValueOf(int r, int i) { return 1000.0 * (r + 1) + i + 0.25; }

struct ResultsFileTest : ::testing::Test {
  static constexpr int V = 8;
  qortest::CaptureMessages capture;
  std::unique_ptr<qortest::OutputsModel> model = std::make_unique<qortest::OutputsModel>(V);
  GlobalSystem *system() { return model->system; }
  void SetUp() override { capture.clear(); }

  // Start-up of a run: returns the start time after the open slot.
  double Open(double t0 = 0.0) {
    double t = t0;
    QorReadFile(system(), &t, system()->y);
    return t;
  }
  void WriteRecords(int first, int count, double dt = 0.5) {
    for (int r = first; r < first + count; ++r) {
      for (int i = 0; i < V; ++i) system()->variables[i] = ValueOf(r, i);
      QORResOutputResults(system(), dt * (r + 1));
    }
  }
  int Guarded(const std::function<void()> &body) {
    return qor::GuardStatus("test", [&] {
      body();
      return 0;
    });
  }
  // A new run's file of three records (0.5, 1 and 1.5 s), closed: of every
  // variable, or of variables 5 and 7 with the trailing full record.
  void WriteOldFile(bool subset) {
    model->SetContinuation(false);
    model->SetUseFinalValues(false);
    if (subset)
      SaveOnly({5, 7});
    else
      SaveOnly({0, 1, 2, 3, 4, 5, 6, 7});
    Open();
    WriteRecords(0, 3);
    CloseResultsFile(system());
  }
  void SaveOnly(const std::vector<int> &saved, int lines = V) {
    std::string text;
    for (int j = 0; j < lines; ++j) {
      bool on = false;
      for (int s : saved) on = on || s == j;
      text += std::string(on ? "1" : "0") + " sub instance 1 var" + std::to_string(j) + " \n";
    }
    model->Write(".ssf", text);
  }
};

TEST_F(ResultsFileTest, AllVariablesSavedGivesWholeRecords) {
  const int k = 3;
  Open();
  WriteRecords(0, k);
  CloseResultsFile(system());

  const ResultsImage image = ReadResults(model->Path(".results"), V);
  EXPECT_EQ(image.bytes, 8u + 8u * (V + 1) * k);
  EXPECT_EQ(image.records, k);
  EXPECT_EQ(image.n, V);
  ASSERT_EQ(image.rows.size(), static_cast<size_t>(k));
  for (int r = 0; r < k; ++r) {
    EXPECT_EQ(image.rows[r][0], 0.5 * (r + 1));
    for (int i = 0; i < V; ++i) EXPECT_EQ(image.rows[r][i + 1], ValueOf(r, i)) << r << "," << i;
  }
  EXPECT_EQ(capture.out(), "Time = 0.5\nTime = 1\nTime = 1.5\n");
  EXPECT_EQ(system()->resultsOutput->lastOutputTime, 1.5);
}

// A new file gets the modes the umask gives, as every other file a run writes.
TEST_F(ResultsFileTest, FileIsReadableAfterEveryRecordWithTheUmasksModes) {
  const mode_t mask = umask(022);
  Open();
  umask(mask);
  for (int r = 0; r < 3; ++r) {
    WriteRecords(r, 1);
    const ResultsImage image = ReadResults(model->Path(".results"), V);
    EXPECT_EQ(image.records, r + 1);
  }
  struct stat info{};
  ASSERT_EQ(stat(model->Path(".results").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(ResultsFileTest, SubsetKeepsSavedValuesAndOneTrailingFullRecord) {
  SaveOnly({5, 7});
  const int k = 4;
  Open();
  WriteRecords(0, k);
  CloseResultsFile(system());

  const ResultsImage image = ReadResults(model->Path(".results"), V);
  EXPECT_EQ(image.bytes, 16u + 24u * k + 8u * (V + 1));
  EXPECT_EQ(image.records, k);
  EXPECT_EQ(image.n, -2);
  EXPECT_EQ(image.indices, (std::vector<int32_t>{5, 7}));
  for (int r = 0; r < k; ++r)
    EXPECT_EQ(image.rows[r], (std::vector<double>{0.5 * (r + 1), ValueOf(r, 5), ValueOf(r, 7)}));
  std::vector<double> full{0.5 * k};
  for (int i = 0; i < V; ++i) full.push_back(ValueOf(k - 1, i));
  EXPECT_EQ(image.trailingFull, full);
}

TEST_F(ResultsFileTest, ContinuationAppendsFromTheLastFullRecord) {
  SaveOnly({5, 7});
  Open();
  WriteRecords(0, 3);
  CloseResultsFile(system());

  // A second run in the same process continues the file.
  for (int i = 0; i < V; ++i) system()->variables[i] = -1.0;
  model->SetContinuation(true);
  const double t0 = Open(0.0);
  EXPECT_EQ(t0, 1.5);
  for (int i = 0; i < V; ++i) EXPECT_EQ(system()->variables[i], ValueOf(2, i));
  EXPECT_TRUE(model->Continuation());
  EXPECT_EQ(capture.err(), "");

  WriteRecords(3, 2);
  CloseResultsFile(system());
  const ResultsImage image = ReadResults(model->Path(".results"), V);
  EXPECT_EQ(image.records, 5);
  EXPECT_EQ(image.bytes, 16u + 24u * 5 + 8u * (V + 1));
  for (int r = 0; r < 5; ++r) EXPECT_EQ(image.rows[r][0], 0.5 * (r + 1));
  EXPECT_EQ(image.rows[2][1], ValueOf(2, 5));
  EXPECT_EQ(image.rows[4][2], ValueOf(4, 7));
  EXPECT_EQ(image.trailingFull.front(), 2.5);
  EXPECT_EQ(image.trailingFull.back(), ValueOf(4, V - 1));
}

TEST_F(ResultsFileTest, ContinuationOfAFullFileAppendsWholeRecords) {
  Open();
  WriteRecords(0, 2);
  CloseResultsFile(system());
  model->SetContinuation(true);
  EXPECT_EQ(Open(), 1.0);
  for (int i = 0; i < V; ++i) EXPECT_EQ(system()->variables[i], ValueOf(1, i));
  WriteRecords(2, 1);
  CloseResultsFile(system());
  const ResultsImage image = ReadResults(model->Path(".results"), V);
  EXPECT_EQ(image.records, 3);
  EXPECT_EQ(image.rows[2][0], 1.5);
  EXPECT_EQ(image.bytes, 8u + 8u * (V + 1) * 3);
}

struct MismatchCase {
  const char *what;
  std::vector<int> newFlags;  // variables saved by the second run
  bool continuation;
  const char *expected;
};

TEST_F(ResultsFileTest, OldFileThatDoesNotFitTheSaveFlagsEndsTheRun) {
  const MismatchCase cases[] = {
      {"other variables, continuation", {5, 6}, true,
       "\nVariables to be saved are not the same as in the"
       "\nprevious run: cannot perform continuation run.\n"},
      {"other variables, old final values", {5, 6}, false,
       "\nVariables to be saved are not the same as in the"
       "\nprevious run: cannot use old final values.\n"},
      {"three variables, continuation", {1, 5, 7}, true,
       "\nNumber of variables to be saved has changed,\ncannot perform continuation run.\n"},
      {"all variables, old final values", {0, 1, 2, 3, 4, 5, 6, 7}, false,
       "\nNumber of variables to be saved has changed,\ncannot use old final values.\n"},
  };
  for (const MismatchCase &c : cases) {
    SCOPED_TRACE(c.what);
    model->SetContinuation(false);
    model->SetUseFinalValues(false);
    SaveOnly({5, 7});
    Open();
    WriteRecords(0, 2);
    CloseResultsFile(system());

    SaveOnly(c.newFlags);
    model->SetContinuation(c.continuation);
    model->SetUseFinalValues(!c.continuation);
    capture.clear();
    EXPECT_EQ(Guarded([&] { Open(); }), 1);
    EXPECT_EQ(capture.err(), c.expected);
    EXPECT_EQ(system()->resultsOutput->fileDescriptor, -1);
  }
}

// Headers of foreign or damaged files: each must be refused before its
// indices are used.
TEST_F(ResultsFileTest, DamagedSavedIndicesAreRefused) {
  const std::vector<int32_t> headers[] = {
      {1, -2, 5, 8},        // index beyond the variables
      {1, -2, 5, 1000000},  // far beyond
      {1, -2, -3, 5},       // negative
      {1, -2, 7, 5},        // not ascending
      {1, -2, 5, 5},        // repeated
  };
  SaveOnly({5, 7});
  model->SetContinuation(true);
  for (const auto &header : headers) {
    std::string bytes(reinterpret_cast<const char *>(header.data()), header.size() * 4);
    bytes += std::string(8 * 3 + 8 * (V + 1), '\0');
    model->Write(".results", bytes);
    capture.clear();
    EXPECT_EQ(Guarded([&] { Open(); }), 1);
    EXPECT_EQ(capture.err(),
              "\nVariables to be saved are not the same as in the"
              "\nprevious run: cannot perform continuation run.\n");
  }
}

// The header says what is wrong with it: a save set of another size is the
// save flags' fault; a file without records, or with a negative count, says so.
TEST_F(ResultsFileTest, OldFileWithoutRecordsOrForeignCountEndsTheRun) {
  struct Case {
    std::vector<int32_t> header;
    bool continuation;
    std::string expected;  // <F> for the file's name
  };
  const Case cases[] = {
      {{0, V}, true,  // created, then left before the first record
       "\nThe old results file '<F>' holds no records,\ncannot perform continuation run.\n"},
      {{0, V}, false,
       "\nThe old results file '<F>' holds no records,\ncannot use old final values.\n"},
      {{-4, V}, true,
       "\nThe old results file '<F>' has a negative record count,\ncannot perform continuation "
       "run.\n"},
      {{1, V + 1}, true,  // saved every variable of a larger model
       "\nNumber of variables to be saved has changed,\ncannot perform continuation run.\n"},
      {{0, V + 1}, true,  // no record, and the save set differs all the same
       "\nNumber of variables to be saved has changed,\ncannot perform continuation run.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    model->SetContinuation(c.continuation);
    model->SetUseFinalValues(!c.continuation);
    std::string bytes(reinterpret_cast<const char *>(c.header.data()), c.header.size() * 4);
    bytes += std::string(8 * (V + 2), '\0');
    model->Write(".results", bytes);
    capture.clear();
    EXPECT_EQ(Guarded([&] { Open(); }), 1);
    std::string expected = c.expected;
    if (const size_t at = expected.find("<F>"); at != std::string::npos)
      expected.replace(at, 3, model->Path(".results"));
    EXPECT_EQ(capture.err(), expected);
    EXPECT_EQ(Bytes(model->Path(".results")),
              std::vector<unsigned char>(bytes.begin(), bytes.end()))
        << "the old file stays as it was";
  }
}

// A file shorter than its header says (cut by a copy, or by hand) is not
// taken for a missing one: the run ends with a message and the file stays as
// it was, where a new run would have truncated the results to go on from.
TEST_F(ResultsFileTest, OldFileCutShortEndsTheRunAndStaysAsItWas) {
  struct Case {
    const char *what;
    bool subset;           // saves variables 5 and 7 only
    bool continuation;
    int cutFromEnd;        // bytes cut from the end of a file of three records
    int keep;              // or, when not negative, the bytes kept
  };
  // Full form: 8 + 3 x 8 (V + 1) bytes; subset: 16 + 3 x 24 + 8 (V + 1).
  const Case cases[] = {
      {"empty file", false, true, 0, 0},
      {"header cut inside N", false, true, 0, 6},
      {"saved indices cut", true, true, 0, 12},
      {"last record cut", false, true, 4, -1},
      {"last record cut, old final values", false, false, 4, -1},
      {"trailing full record cut", true, true, 8, -1},
      {"trailing full record missing", true, false, 8 * (V + 1), -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteOldFile(c.subset);
    const std::string path = model->Path(".results");
    const std::vector<unsigned char> whole = Bytes(path);
    const size_t kept = c.keep >= 0 ? static_cast<size_t>(c.keep) : whole.size() - static_cast<size_t>(c.cutFromEnd);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kept)), 0);

    for (int i = 0; i < V; ++i) system()->variables[i] = -7.0;
    model->SetContinuation(c.continuation);
    model->SetUseFinalValues(!c.continuation);
    capture.clear();
    EXPECT_EQ(Guarded([&] { Open(2.0); }), 1);
    EXPECT_EQ(capture.err(), "\nThe old results file '" + path + "' is cut short," +
                                 (c.continuation ? "\ncannot perform continuation run.\n"
                                                 : "\ncannot use old final values.\n"));
    EXPECT_EQ(Bytes(path), std::vector<unsigned char>(whole.begin(), whole.begin() + kept));
    // Nothing of the damaged record reached the variables.
    for (int i = 0; i < V; ++i) EXPECT_EQ(system()->variables[i], -7.0);
    EXPECT_EQ(system()->resultsOutput->fileDescriptor, -1);
  }
}

// The time a continuation goes on from is checked before it is trusted: a
// last record whose time is no finite number, or earlier than the record
// written before it (for a subset, the trailing full record against the last
// counted one), is refused with the file's name and that time, and the file
// and the variables stay as they were. An equal time goes on (a host step
// that ends on a print time writes two records at it). A run from old final
// values drops the time: it refuses a time that is no number, whose record
// the writer did not write, but takes the values of a record that is only
// earlier. The three records of the old file are at 0.5, 1 and 1.5 s.
TEST_F(ResultsFileTest, LastTimeOfTheOldFileIsCheckedBeforeItIsTrusted) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *what;
    bool subset;        // saves variables 5 and 7 only
    bool continuation;  // else a run from old final values
    double last;        // written over the time of the last full record
    const char *fault;  // nullptr: the record is taken
  };
  const Case cases[] = {
      {"NaN", false, true, kNan, "ends at the time nan, not a finite time"},
      {"infinite", false, true, kInf, "ends at the time inf, not a finite time"},
      {"minus infinite", false, true, -kInf, "ends at the time -inf, not a finite time"},
      {"earlier than the record before", false, true, -5.0,
       "ends at the time -5, before its record at 1"},
      {"one ulp earlier", false, true, std::nextafter(1.0, 0.0),
       "ends at the time 0.9999999999999999, before its record at 1"},
      {"the time of the record before", false, true, 1.0, nullptr},
      {"subset, NaN", true, true, kNan, "ends at the time nan, not a finite time"},
      {"subset, before the last counted record", true, true, 1.25,
       "ends at the time 1.25, before its record at 1.5"},
      {"old final values, NaN", false, false, kNan, "ends at the time nan, not a finite time"},
      {"old final values, earlier", false, false, -5.0, nullptr},
  };
  const std::string path = model->Path(".results");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteOldFile(c.subset);
    const size_t at = c.subset ? 16 + 3 * 24 : 8 + 2 * 8 * (V + 1);
    {
      std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(static_cast<std::streamoff>(at));
      file.write(reinterpret_cast<const char *>(&c.last), sizeof c.last);
    }
    const std::vector<unsigned char> before = Bytes(path);

    for (int i = 0; i < V; ++i) system()->variables[i] = -7.0;
    model->SetContinuation(c.continuation);
    model->SetUseFinalValues(!c.continuation);
    capture.clear();
    double t0 = 0.0;
    const int status = Guarded([&] { t0 = Open(0.0); });
    if (c.fault == nullptr) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(capture.err(), "");
      EXPECT_EQ(t0, c.continuation ? c.last : 0.0);
      for (int i = 0; i < V; ++i) EXPECT_EQ(system()->variables[i], ValueOf(2, i));
      CloseResultsFile(system());
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(capture.err(), "\nThe old results file '" + path + "' " + c.fault + "," +
                                 (c.continuation ? "\ncannot perform continuation run.\n"
                                                 : "\ncannot use old final values.\n"));
    EXPECT_EQ(Bytes(path), before);
    for (int i = 0; i < V; ++i) EXPECT_EQ(system()->variables[i], -7.0);
    EXPECT_EQ(system()->resultsOutput->fileDescriptor, -1);
  }
}

// A run killed while it wrote a record leaves part of one after the records
// it counted: that is no cut, and the continuation writes over it.
TEST_F(ResultsFileTest, PartialRecordAfterTheCountedOnesIsWrittenOver) {
  Open();
  WriteRecords(0, 2);
  CloseResultsFile(system());
  const std::string path = model->Path(".results");
  { std::ofstream(path, std::ios::binary | std::ios::app) << std::string(20, 'x'); }

  model->SetContinuation(true);
  EXPECT_EQ(Open(), 1.0);
  EXPECT_EQ(capture.err(), "");
  for (int i = 0; i < V; ++i) EXPECT_EQ(system()->variables[i], ValueOf(1, i));
  WriteRecords(2, 1);
  CloseResultsFile(system());
  const ResultsImage image = ReadResults(path, V);
  EXPECT_EQ(image.records, 3);
  EXPECT_EQ(image.rows[2][0], 1.5);
  EXPECT_EQ(image.rows[2][V], ValueOf(2, V - 1));
}

// A header in subset form that lists every variable is one this writer never
// writes (it lists the saved variables only when some are left out). A
// continuation would read the file at the offsets of that header and append
// at those of the shorter full-form header, over the index list: it is
// refused and the file stays as it was. A run from old final values only
// reads the file, at the offsets of its own header, so it may use it.
TEST_F(ResultsFileTest, SubsetHeaderListingEveryVariableIsNotContinued) {
  const int k = 2;
  std::vector<int32_t> header{k, -V};
  for (int i = 0; i < V; ++i) header.push_back(i);
  std::string bytes(reinterpret_cast<const char *>(header.data()), header.size() * 4);
  const auto addRecord = [&](int r) {
    std::vector<double> row{0.5 * (r + 1)};
    for (int i = 0; i < V; ++i) row.push_back(ValueOf(r, i));
    bytes.append(reinterpret_cast<const char *>(row.data()), row.size() * 8);
  };
  for (int r = 0; r < k; ++r) addRecord(r);
  addRecord(k - 1);  // the trailing full record
  model->Write(".results", bytes);
  const std::vector<unsigned char> before = Bytes(model->Path(".results"));

  model->SetContinuation(true);
  EXPECT_EQ(Guarded([&] { Open(); }), 1);
  EXPECT_EQ(capture.err(), "\nThe old results file '" + model->Path(".results") +
                               "' lists every variable as a saved subset,"
                               "\ncannot perform continuation run.\n");
  EXPECT_EQ(Bytes(model->Path(".results")), before);

  model->SetContinuation(false);
  model->SetUseFinalValues(true);
  capture.clear();
  EXPECT_EQ(Open(0.0), 0.0);
  EXPECT_TRUE(model->UseFinalValues());
  EXPECT_EQ(capture.err(), "");
  for (int i = 0; i < V; ++i) EXPECT_EQ(system()->variables[i], ValueOf(k - 1, i));
}

TEST_F(ResultsFileTest, ContinuationWithoutOldFileStartsANewFile) {
  model->SetContinuation(true);
  EXPECT_EQ(Open(3.0), 3.0);
  EXPECT_FALSE(model->Continuation());
  WriteRecords(0, 1);
  EXPECT_EQ(ReadResults(model->Path(".results"), V).records, 1);
}

TEST_F(ResultsFileTest, OldFinalValuesAreReadAndANewFileWritten) {
  Open();
  WriteRecords(0, 2);
  CloseResultsFile(system());
  model->SetUseFinalValues(true);
  EXPECT_EQ(Open(0.0), 0.0);  // the old time is dropped
  EXPECT_TRUE(model->UseFinalValues());
  for (int i = 0; i < V; ++i) EXPECT_EQ(system()->variables[i], ValueOf(1, i));
  const ResultsImage image = ReadResults(model->Path(".results"), V);
  EXPECT_EQ(image.records, 0);
}

TEST_F(ResultsFileTest, MissingOldFileClearsUseOfOldFinalValues) {
  model->SetUseFinalValues(true);
  Open();
  EXPECT_FALSE(model->UseFinalValues());
}

TEST_F(ResultsFileTest, ContinuationWithEmptyIntervalWarnsAndGoesOn) {
  Open();
  WriteRecords(0, 4);  // last time 2
  CloseResultsFile(system());
  model->SetFinalTime(2.0);
  model->SetContinuation(true);
  capture.clear();
  EXPECT_EQ(Open(), 2.0);
  EXPECT_EQ(capture.err(),
            "\nWarning: continuation run with empty time interval\nstart time = 2 s\nfinal time = "
            "2 s\n");
  EXPECT_TRUE(model->Continuation());
}

TEST_F(ResultsFileTest, SaveFlagsLongerThanTheModelSetOnlyItsVariables) {
  SaveOnly({1, 3, V + 2, V + 5}, V + 10);
  Open();
  EXPECT_EQ(system()->resultsOutput->savedVariables, 2);
  WriteRecords(0, 1);
  CloseResultsFile(system());
  const ResultsImage image = ReadResults(model->Path(".results"), V);
  EXPECT_EQ(image.n, -2);
  EXPECT_EQ(image.indices, (std::vector<int32_t>{1, 3}));
}

TEST_F(ResultsFileTest, NoResultsFlagWritesNothing) {
  model->SetNoResults(true);
  int calls = 0;
  static int *counter;
  counter = &calls;
  system()->slots.residual = [](GlobalSystem *, double, double *, double *, double *, int *) {
    ++*counter;
  };
  Open();
  int flag = 1;
  QORResOutput(system(), 1.0, system()->y, system()->yp, &flag);
  QORResOutputResults(system(), 1.0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(std::filesystem::exists(model->Path(".results")));
  EXPECT_EQ(capture.out(), "");
}

TEST_F(ResultsFileTest, OutputModeTwoAndSettlingRunsPrintNoProgress) {
  Open();
  model->SetOutputMode(2);
  WriteRecords(0, 1);
  model->SetOutputMode(0);
  model->SetSettling(true);
  WriteRecords(1, 1);
  EXPECT_EQ(capture.out(), "");
  EXPECT_EQ(ReadResults(model->Path(".results"), V).records, 2);
}

// The output slot evaluates the model once more with the printing flag set
// and writes a record only when the evaluation left the flag alone.
TEST_F(ResultsFileTest, OutputEvaluatesWithPrintingFlagAndRespectsAChangedFlag) {
  struct Seen {
    int calls = 0;
    bool printing = false;
    double *delta = nullptr;
    int setFlag = 1;
  };
  static Seen seen;
  seen = Seen{};
  system()->slots.residual = [](GlobalSystem *s, double t, double *, double *, double *delta,
                                int *flag) {
    ++seen.calls;
    seen.printing = isprint_() != 0;
    seen.delta = delta;
    s->variables[0] = 10 * t;  // an output-only quantity
    *flag = seen.setFlag;
  };
  Open();
  int flag = 1;
  QORResOutput(system(), 2.0, system()->y, system()->yp, &flag);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_TRUE(seen.printing);
  EXPECT_FALSE(model->Printing());
  EXPECT_EQ(seen.delta, system()->variableCopy);

  seen.setFlag = 3;
  flag = 1;
  QORResOutput(system(), 3.0, system()->y, system()->yp, &flag);
  EXPECT_EQ(seen.calls, 2);
  const ResultsImage image = ReadResults(model->Path(".results"), V);
  ASSERT_EQ(image.records, 1);
  EXPECT_EQ(image.rows[0][0], 2.0);
  EXPECT_EQ(image.rows[0][1], 20.0);
}

TEST_F(ResultsFileTest, FatalErrorInTheOutputEvaluationClearsThePrintingFlag) {
  system()->slots.residual = [](GlobalSystem *, double, double *, double *, double *, int *) {
    QorExit(3);
  };
  Open();
  int flag = 1;
  EXPECT_EQ(Guarded([&] { QORResOutput(system(), 1.0, system()->y, system()->yp, &flag); }), 3);
  EXPECT_FALSE(model->Printing());
}

TEST_F(ResultsFileTest, UnopenableFileNamesTheWholePath) {
  const std::string longDir = model->dir + "/" + std::string(300, 'd');
  model->NameFiles(longDir + "/circ");  // the directory does not exist
  EXPECT_EQ(Guarded([&] { Open(); }), 1);
  EXPECT_EQ(capture.err(), "Cannot open results file '" + longDir + "/circ.results'\n");
}

TEST_F(ResultsFileTest, FailedWritesEndTheRunWithTheFileName) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  model->NameResultsFile("/dev/full");  // every write fails with no space left
  EXPECT_EQ(Guarded([&] { Open(); }), 1);
  EXPECT_EQ(capture.err(), "Cannot write to file '/dev/full'\n");
}

TEST_F(ResultsFileTest, FailedRecordWriteEndsTheRun) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Open();
  ResultsOutput *output = system()->resultsOutput;
  ::close(output->fileDescriptor);
  output->fileDescriptor = ::open("/dev/full", O_RDWR);
  capture.clear();
  EXPECT_EQ(Guarded([&] { WriteRecords(0, 1); }), 1);
  EXPECT_EQ(capture.err(), "Cannot write to file `" + model->Path(".results") + "'\n");
}

TEST_F(ResultsFileTest, TwoGigabyteGuardStopsTheRun) {
  Open();
  // As if the file had almost reached the limit: the next record would pass it.
  system()->resultsOutput->doublesWritten = 2147483647 / 8 - V;
  EXPECT_EQ(Guarded([&] { WriteRecords(0, 1); }), 1);
  EXPECT_EQ(capture.err(),
            "The simulation has been stopped before\n"
            "the results file exceeds the 2 GigaBytes limit.\n"
            "To avoid this problem, reduce the number of saved variables\n"
            "or increase the communication interval.\n\n");
  EXPECT_EQ(ReadResults(model->Path(".results"), V).records, 0);
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST_F(ResultsFileTest, OpenFileIsClosedByCloseSlotByRestartAndByDeletion) {
  Open();
  const int first = system()->resultsOutput->fileDescriptor;
  ASSERT_TRUE(IsOpen(first));
  Open();  // a new start-up without terminate
  const int second = system()->resultsOutput->fileDescriptor;
  if (second != first) {
    EXPECT_FALSE(IsOpen(first));
  }
  CloseResultsFile(system());
  EXPECT_FALSE(IsOpen(second));
  EXPECT_EQ(system()->resultsOutput->fileDescriptor, -1);
  CloseResultsFile(system());  // a second close does nothing

  Open();
  const int third = system()->resultsOutput->fileDescriptor;
  model.reset();  // the host unloads without terminating
  EXPECT_FALSE(IsOpen(third));
}

}  // namespace
