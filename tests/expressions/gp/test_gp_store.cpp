// The global-parameter store: loading from a model's files, precedence of the
// host's values, text expansion, hidden records and the failure paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../../support/capture.h"
#include "../../support/global_parameters_file.h"
#include "expressions/gp/gp_store.h"
#include "expressions/hidden/hidden_cipher.h"
#include "quentorix_.h"
#include "runtime/at_end.h"
#include "runtime/circuit_binding.h"
#include "runtime/settings/file_names.h"
#include "runtime/qorutils.h"

namespace {

namespace fs = std::filesystem;

using qortest::kGlobalParametersFile;

// Each test gets its own directory, named by process id and test name, so runs of different tests
// never share files.
struct StoreFixture : ::testing::Test {
  qortest::CaptureMessages capture;
  GlobalSystem *system = nullptr;
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qor_gp_store_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    QorBindCircuit("m_", nullptr);
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    // File names are built from dir/m_, so Write("m_.gp") lands where the store reads; the
    // missing-file message later calls the model 'm'.
    ASSERT_EQ(_constructFileNames((dir / "m_").string().c_str(), nullptr), 0);
    // Set-up messages are dropped so that each test checks only its own output.
    capture.clear();
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    QorBindCircuit(nullptr, nullptr);
    fs::remove_all(dir);
  }
  void Write(const std::string &name, const std::string &text) {
    std::ofstream(dir / name) << text;
  }
  // The returned text is a heap copy freed here; a null result reads as "(null)".
  static std::string Text(const char *query) {
    char *t = GetTextGlobalParam(query);
    std::string s = t ? t : "(null)";
    std::free(t);
    return s;
  }
  // -999 stays only if the lookup fails, and that case is already flagged by the expected return
  // of 1.
  static double Real(const char *text) {
    double v = -999;
    EXPECT_EQ(GetRealExpressionValue(text, &v), 1) << text;
    return v;
  }
};

TEST_F(StoreFixture, LoadsNumericAndTextParametersInFileOrder) {
  Write("m_.gp", kGlobalParametersFile);
  EXPECT_DOUBLE_EQ(Real("b+1"), 8.0);  // b = a*3.5 with a = 2
  EXPECT_EQ(Text("f"), "/data/t.txt");
  EXPECT_EQ(Text("F"), "/data/t.txt");
  EXPECT_EQ(Text("x ${Dir}"), "x /data");
  EXPECT_EQ(Text("plain"), "plain");
  EXPECT_EQ(capture.err(), "");
}

TEST_F(StoreFixture, HostValuesWinBeforeLoadingAndDoNotRecomputeAfter) {
  Write("m_.gp", kGlobalParametersFile);
  // Set before the first lookup loads the file, so b is computed with a = 5: 5 × 3.5 = 17.5.
  EXPECT_EQ(ChangeOrAddIntGlobalParamValue("a", 5, 1), 1);
  EXPECT_DOUBLE_EQ(Real("b"), 17.5);
  // After loading, a new a replaces its value, but b keeps the value it was computed with.
  EXPECT_EQ(ChangeOrAddIntGlobalParamValue("a", 6, 1), 1);
  EXPECT_DOUBLE_EQ(Real("a"), 6.0);
  EXPECT_DOUBLE_EQ(Real("b"), 17.5);
  // With 0 as the last argument an unknown name is not added: the result is 0, and looking up "zz"
  // gives the query back unchanged.
  EXPECT_EQ(ChangeOrAddTextGlobalParamValue("zz", "v", 0), 0);
  EXPECT_EQ(Text("zz"), "zz");
}

TEST_F(StoreFixture, EndOfRunAndClearEmptyTheStoreAndTheFilesAreReadAgain) {
  Write("m_.gp", kGlobalParametersFile);
  ChangeOrAddRealGlobalParamValue("a", 5, 1);
  EXPECT_DOUBLE_EQ(Real("b"), 17.5);
  // The end-of-run actions empty the store; the next lookup reads the file again, so b = 2 × 3.5 =
  // 7.
  QorCallAtEnd(0);
  EXPECT_DOUBLE_EQ(Real("b"), 7.0);  // the host value is forgotten too
  ChangeOrAddRealGlobalParamValue("a", 4, 0);
  // ClearGPs also empties the store, so the changed a = 4 is lost and the file's a = 2 returns.
  ClearGPs();
  EXPECT_DOUBLE_EQ(Real("a"), 2.0);
}

TEST_F(StoreFixture, RecordsThatFailAreRefusedAndTheOthersAdded) {
  Write("m_.gp",
        "# integer parameters\n"
        "n N 2.5 0 10 2\n"
        "# real parameters\n"
        "early E late*2 0 1 0 -\n"
        "late L 3 0 9 3 -\n"
        "n N 9 0 9 9 -\n"
        "# text parameters\n"
        "late X text x\n"
        "self S ${self}/x x\n");
  // The later "n N 9" record does not replace the first n, and 'early' fails because 'late' is
  // defined after it.
  EXPECT_DOUBLE_EQ(Real("n"), 2.5);  // integers are not truncated
  EXPECT_DOUBLE_EQ(Real("late"), 3.0);
  EXPECT_EQ(capture.err().find("\nUnable to evaluate expression 'late*2'\n\n") != std::string::npos,
            true)
      << capture.err();
  // A text that refers to itself is left unexpanded.
  EXPECT_EQ(Text("self"), "${self}/x");
}

TEST_F(StoreFixture, HiddenRecordCarriesNameAndValue) {
  unsigned capacity = 0;
  // qorhydfets builds the title text of a hidden record; "h1 4.25" carries a name and a value,
  // while "oneword" has no value.
  char *title = qorhydfets(nullptr, &capacity, "h1 4.25");
  char *bad = qorhydfets(nullptr, &capacity, "oneword");
  Write("m_.gp", std::string("# integer parameters\n# real parameters\nzz__HIDDEN_1 ") + title +
                     " 0 0 1 0 -\nzz__HIDDEN_2 " + bad + " 0 0 1 0 -\n# text parameters\n");
  std::free(title);
  std::free(bad);
  EXPECT_DOUBLE_EQ(Real("h1*2"), 8.5);
  // The refusal names the hidden record but never prints the text hidden inside it.
  EXPECT_NE(capture.err().find("'zz__HIDDEN_2'"), std::string::npos) << capture.err();
  EXPECT_EQ(capture.err().find("oneword"), std::string::npos);
}

TEST_F(StoreFixture, MissingFilesAreReportedOnceAndUnknownNamesFail) {
  double v = 0;
  // No file was written, so the lookup fails after a report of the missing files.
  EXPECT_EQ(GetRealExpressionValue("zz", &v), 0);
  const std::string expected = "####### ReadGlobalParamFile: Failed to read global parameters for '" +
                               dir.string() + "' / 'm' ('')\n";
  const std::string err = capture.err();
  EXPECT_NE(err.find(expected), std::string::npos) << err;
  // find and rfind agree only when the missing-files report appears exactly once.
  EXPECT_EQ(err.find(expected), err.rfind(expected));
  EXPECT_NE(err.find("\nUnable to interpret the value for expression 'zz'.\n"), std::string::npos);
}

TEST_F(StoreFixture, CyclesBetweenHostTextsStopWithOneMessage) {
  ChangeOrAddTextGlobalParamValue("A", "${B}", 1);
  ChangeOrAddTextGlobalParamValue("B", "${A}", 1);
  const std::string result = Text("${A}");
  // The cycle may be cut at either name, so both results are accepted.
  EXPECT_TRUE(result == "${A}" || result == "${B}") << result;
  const std::string err = capture.err();
  const std::string marker = "do not resolve";
  EXPECT_NE(err.find(marker), std::string::npos);
  EXPECT_EQ(err.find(marker), err.rfind(marker));
}

TEST(GpText, ReplacementAndLookupRules) {
  char n0[] = "root", n1[] = "Sub", n2[] = "loop";
  char v0[] = "/r", v1[] = "${ROOT}/s", v2[] = "x${loop}";
  char *names[] = {n0, n1, n2};
  char *values[] = {v0, v1, v2};
  const struct {
    const char *text;
    const char *expected;
  } rows[] = {
      {"${root}/a", "/r/a"},
      {"${ROOT}${root}", "/r/r"},
      {"sub", "/r/s"},          // a name, in another case, gives its value expanded
      {"${loop}", "${loop}"},  // a value holding its own reference is not substituted
      {"${none}", "${none}"},
      {"", ""},
  };
  for (const auto &row : rows) {
    // Three name and value pairs are given; lookup by name ignores case, as "sub" and "${ROOT}"
    // show.
    char *r = EvaluateText(row.text, names, values, 3, 0);
    EXPECT_STREQ(r, row.expected) << row.text;
    std::free(r);
  }
  // A null text gives a null result.
  EXPECT_EQ(EvaluateText(nullptr, names, values, 3, 0), nullptr);
}

}  // namespace

namespace {

TEST_F(StoreFixture, OneLineFormatSectionsAndRecords) {
  // Loading the empty store first means the lines below add records to it instead of starting a
  // later load.
  GetGlobalParamValues(nullptr);  // no files: loaded empty
  capture.clear();
  const struct {
    const char *line;
    int result;
    int sectionAfter;
    const char *message;
  } rows[] = {
      {"x X 1 0 1 1 -", 1, 0, ""},  // before any section: free text
      {"### real parameters ###", 1, 1, ""},
      {"x X 2.5 0 10 2.5 m", 1, 1, ""},
      {"y Y x*2 0 10 0", 0, 1, "Error in reading global parameter file\n"},  // unit missing
      {"   \n", 1, 1, ""},
      {"w W zz+1 0 1 0 -", 0, 1, "Unable to evaluate expression 'zz+1'\n"},
      {"### integer parameters ###", 1, 2, ""},
      {"n N x+1 0 10 3", 1, 2, ""},
      {"m M 3 zero 10 3", 0, 2, "Error in reading global parameter file\n"},
      {"### text parameters ###", 1, 3, ""},
      {"t T /data/x /d", 1, 3, ""},
      {"u U onlythree", 0, 3, "Error in reading global parameter file\n"},
  };
  // The section is 0 before any heading, then 1 for real, 2 for integer and 3 for text parameters,
  // as the rows show.
  int section = 0;
  // One message buffer is passed to every call and freed once at the end; each call leaves it
  // non-null, empty on success.
  char *message = nullptr;
  for (const auto &row : rows) {
    EXPECT_EQ(DealWithOneLineFromGlobalParamFile(row.line, &message, &section), row.result)
        << row.line;
    EXPECT_EQ(section, row.sectionAfter) << row.line;
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, row.message) << row.line;
  }
  std::free(message);
  EXPECT_DOUBLE_EQ(Real("x"), 2.5);
  // n is x + 1 = 2.5 + 1 = 3.5, using the x added two rows above.
  EXPECT_DOUBLE_EQ(Real("n"), 3.5);  // an integer record keeps its evaluated value
  EXPECT_EQ(Text("t"), "/data/x");
  double v = 0;
  // Rows refused by the reader leave their names unknown.
  EXPECT_EQ(GetRealExpressionValue("y", &v), 0);
  EXPECT_EQ(GetRealExpressionValue("m", &v), 0);
}

}  // namespace
