/*
 * Tests the runtime's value readers. They cover reading reals, integers and texts from files, and
 * reading and evaluating them as expressions from files or string arrays. They also cover bounded
 * single values, file names resolved from a line of text, and processdata_, which rescales table
 * axes and values through expressions. Before each test, ReaderFixture creates a global system,
 * loads its empty global-parameter store and clears the capture, so only the readers' own messages
 * are compared; it deletes the system afterwards. A reader given a message ends the run on
 * failure, and Status turns that into an exit status; without a message, failure is returned as 0.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "expressions/gp/gp_store.h"
#include "expressions/expressions.h"
#include "expressions/interpreted_values.h"
#include "runtime/qorutils.h"
#include "tables/nd_table_expressions.h"
#include "../text_file.h"

namespace {

using qortest::TextFile;

// A list of heap texts released with the object.
struct HeapTexts {
  // Slots may start NULL. The readers replace the texts, so the destructor frees whatever the
  // slots hold by then.
  std::vector<char *> items;
  explicit HeapTexts(std::initializer_list<const char *> texts) {
    for (const char *t : texts) items.push_back(t ? strdup(t) : nullptr);
  }
  ~HeapTexts() {
    for (char *p : items) std::free(p);
  }
  std::vector<std::string> Strings() const {
    std::vector<std::string> out;
    for (char *p : items) out.emplace_back(p ? p : "<null>");
    return out;
  }
};

// Runs a reader that may end the run; returns the exit status (0 when it
// returned) and the reader's result.
template <class Body>
int Status(Body &&body) {
  return qor::GuardStatus("test", [&] {
    body();
    return 0;
  });
}

// A model whose global-parameter store is already loaded (empty: there are
// no parameter files), so that only the readers' own messages are captured.
struct ReaderFixture : ::testing::Test {
  qortest::CaptureMessages capture;
  // Member initialisers run before the constructor body, so the system exists when the store is
  // loaded.
  GlobalSystem *system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
  ReaderFixture() {
    GetGlobalParamValues(nullptr);
    // Drops anything the load itself reported.
    capture.clear();
  }
  ~ReaderFixture() override {
    DeleteGlobalSystem(system);
    // Reset so no later code reaches the deleted system.
    SetGlobalSystem(nullptr);
  }
};

TEST_F(ReaderFixture, GetValuesReadsRealsThenIntegers) {
  TextFile file("1.5 -2e3\n  7\n-4 rest");
  double reals[2] = {};
  int ints[2] = {};
  // All reals are read first, then all integers, across line breaks; -2e3 is read as -2000. The
  // last argument is used only as the failure message.
  EXPECT_EQ(GetValues(file.f, reals, 2, ints, 2, "unused"), 1);
  EXPECT_EQ(reals[0], 1.5);
  EXPECT_EQ(reals[1], -2000.0);
  EXPECT_EQ(ints[0], 7);
  EXPECT_EQ(ints[1], -4);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(ReaderFixture, GetValuesFailureWithoutAMessageIsAResult) {
  // A missing value, a non-number in either position, and an integer beyond int each give 0 with
  // nothing reported.
  const char *inputs[] = {"1.0", "1.0 x", "x 1", "1.0 99999999999"};
  for (const char *input : inputs) {
    TextFile file(input);
    double reals[1];
    int ints[1];
    EXPECT_EQ(GetValues(file.f, reals, 1, ints, 1, nullptr), 0) << input;
  }
  EXPECT_EQ(capture.err(), "");
}

TEST_F(ReaderFixture, GetValuesFailureWithAMessageEndsTheRun) {
  TextFile file("1.0 abc");
  double reals[2];
  // With a message, the failure prints it and ends the run with status 1, which qorExitStatus also
  // keeps.
  EXPECT_EQ(Status([&] { GetValues(file.f, reals, 2, nullptr, 0, "Bad table data"); }), 1);
  EXPECT_EQ(capture.err(), "Bad table data\n");
  EXPECT_EQ(qorExitStatus, 1);
}

TEST_F(ReaderFixture, GetIntValuesCountsWhatItRead) {
  TextFile file("3 4\n5 six 7");
  int ints[5] = {};
  // Reading stops at the first word that is not an integer, and the count of stored values is
  // returned: 3, 4, 5 before "six".
  EXPECT_EQ(GetIntValues(file.f, 5, ints), 3);
  EXPECT_EQ(ints[2], 5);
  TextFile overflow("1 2147483648");
  // 2147483648 is one past the largest int, so it is refused and only 1 is counted.
  EXPECT_EQ(GetIntValues(overflow.f, 2, ints), 1);
}

TEST_F(ReaderFixture, GetTextValuesReplacesTexts) {
  TextFile file("\n  first line\n\n second\n");
  HeapTexts texts({"old one", nullptr});
  // Empty lines before a text are skipped and each text is trimmed; the old text is replaced and
  // the NULL slot is filled.
  EXPECT_EQ(GetTextValues(file.f, texts.items.data(), 2, "msg"), 1);
  EXPECT_EQ(texts.Strings(), (std::vector<std::string>{"first line", "second"}));

  TextFile shortFile("\n only\n");
  // Too few lines: 0 without a message, the end of the run with one.
  EXPECT_EQ(GetTextValues(shortFile.f, texts.items.data(), 2, nullptr), 0);
  TextFile shortAgain("only");
  EXPECT_EQ(Status([&] { GetTextValues(shortAgain.f, texts.items.data(), 2, "Missing texts"); }),
            1);
  EXPECT_EQ(capture.err(), "Missing texts\n");
}

TEST_F(ReaderFixture, InterpretedValuesFromAFile) {
  TextFile file("2.5\n 3.9 \n-2.7");  // the last line has no line feed
  double reals[1];
  int ints[2];
  // One real, then two integers, one value per line; the unterminated last line still counts.
  EXPECT_EQ(GetAndInterpretValues(file.f, reals, 1, ints, 2, "msg"), 1);
  EXPECT_EQ(reals[0], 2.5);
  EXPECT_EQ(ints[0], 3);   // truncated
  EXPECT_EQ(ints[1], -2);  // truncated toward zero
  EXPECT_EQ(capture.err(), "");
}

TEST_F(ReaderFixture, InterpretedValueThatDoesNotEvaluate) {
  TextFile file("1\nb+1\n");
  double reals[2];
  // "b+1" cannot be evaluated in this model. The reader returns 0 and adds its own line after the
  // parser's report.
  EXPECT_EQ(GetAndInterpretValues(file.f, reals, 2, nullptr, 0, nullptr), 0);
  // The parser's own report comes first.
  EXPECT_TRUE(capture.err().ends_with("\nUnable to interpret the value for expression 'b+1'.\n"))
      << capture.err();

  capture.clear();
  TextFile shortFile("1\n");
  // One line for two reals: the missing second value ends the run with the message.
  EXPECT_EQ(Status([&] { GetAndInterpretValues(shortFile.f, reals, 2, nullptr, 0, "Short"); }),
            1);
  EXPECT_EQ(capture.err(), "Short\n");

  // An integer that does not fit is refused rather than wrapped.
  TextFile huge("3e10\n");
  int ints[1];
  EXPECT_EQ(GetAndInterpretValues(huge.f, nullptr, 0, ints, 1, nullptr), 0);
}

TEST_F(ReaderFixture, InterpretedTextsKeepEmptyLines) {
  TextFile file("  pump\n\nvalve a\n");
  HeapTexts texts({"x", "y", nullptr});
  // Unlike GetTextValues, an empty line is kept as an empty text.
  EXPECT_EQ(GetAndInterpretTextValues(file.f, texts.items.data(), 3, "msg"), 1);
  EXPECT_EQ(texts.Strings(), (std::vector<std::string>{"pump", "", "valve a"}));
  // The file is already at its end, so a further read fails with the message.
  EXPECT_EQ(Status([&] { GetAndInterpretTextValues(file.f, texts.items.data(), 1, "End"); }), 1);
  EXPECT_EQ(capture.err(), "End\n");
}

TEST_F(ReaderFixture, InterpretedValuesFromAnArrayGoOnAfterAFailure) {
  char a[] = "1.25", b[] = "oops", c[] = "4.75\n", d[] = "-8";
  char *texts[] = {a, b, c, d};
  double reals[3] = {0, 0, 0};
  int ints[1] = {0};
  int next = 0;
  // Reading starts at index next and advances it past each text used, even after "oops" fails to
  // evaluate; the overall result is then 0.
  EXPECT_EQ(qorGetAndInterpretValuesFromCharArray(texts, &next, reals, 3, ints, 1, nullptr), 0);
  EXPECT_EQ(next, 4);
  EXPECT_EQ(reals[0], 1.25);
  EXPECT_EQ(reals[2], 4.75);
  EXPECT_EQ(ints[0], -8);

  next = 2;
  // Two reals from index 2 take "4.75\n" and "-8".
  EXPECT_EQ(qorGetAndInterpretValuesFromCharArray(texts, &next, reals, 2, nullptr, 0, "m"), 1);
  EXPECT_EQ(next, 4);
  EXPECT_EQ(reals[1], -8.0);

  next = 0;
  EXPECT_EQ(Status([&] {
              qorGetAndInterpretValuesFromCharArray(texts, &next, reals, 2, nullptr, 0, "Bad");
            }),
            1);
  // Only the end is compared, since the parser's report for "oops" comes first.
  EXPECT_EQ(capture.err().substr(capture.err().size() - 4), "Bad\n");
}

TEST_F(ReaderFixture, InterpretedTextsFromAnArray) {
  char a[] = "skip", b[] = "  pump\n", c[] = "";
  char *texts[] = {a, b, c};
  HeapTexts values({"old", nullptr});
  int next = 1;
  // From index 1, two texts are taken and trimmed, the empty one kept, and next moves to 3.
  EXPECT_EQ(qorGetAndInterpretTextValuesFromCharArray(texts, &next, values.items.data(), 2), 1);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(values.Strings(), (std::vector<std::string>{"pump", ""}));
}

TEST_F(ReaderFixture, BoundedIntegerAndReal) {
  TextFile file("12 trailing words\n" "0.5 " + std::string(3000, 'x') + "\n7\n");
  // Each bounded reader takes one value at the start of a line, checks it against its bounds (12
  // in 0..100, 0.5 in 0.0..1.0), then moves to the next line.
  EXPECT_EQ(GetAsciiInteger(file.f, 0, 100, "p.txt"), 12);
  EXPECT_EQ(GetAsciiReal(file.f, 0.0, 1.0, "p.txt"), 0.5);
  EXPECT_EQ(file.Rest(), "7\n");  // the rest of each line, of any length, is discarded
  EXPECT_EQ(capture.err(), "");
}

TEST_F(ReaderFixture, BoundedValuesOutsideTheirRangeEndTheRun) {
  struct Case {
    const char *input;
    bool integer;
  };
  const Case cases[] = {
      {"101\n", true},  {"-1\n", true},  {"x\n", true},   {"", true},
      {"9999999999\n", true},  // beyond int: refused, not wrapped into range
      {"1.5\n", false}, {"nan\n", false}, {"abc\n", false},
  };
  for (const auto &c : cases) {
    capture.clear();
    TextFile file(c.input);
    const int status = Status([&] {
      if (c.integer)
        GetAsciiInteger(file.f, 0, 100, "dir/run.sim");
      else
        GetAsciiReal(file.f, 0.0, 1.0, "dir/run.sim");
    });
    EXPECT_EQ(status, 1) << c.input;
    EXPECT_EQ(capture.err(), "Invalid data in file dir/run.sim.\n") << c.input;
  }
}

TEST_F(ReaderFixture, FileNameFromTextLooksInTheParentDirectory) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs from sharing the directory tree.
  const fs::path root = fs::temp_directory_path() / ("qor_names_" + std::to_string(getpid()));
  fs::create_directories(root / "run");
  std::fclose(std::fopen((root / "table.tab").c_str(), "w"));
  std::fclose(std::fopen((root / "run" / "here.tab").c_str(), "w"));
  // The working directory changes for the rest of the process; the relative cases depend on it.
  ASSERT_EQ(chdir((root / "run").c_str()), 0);
  setenv("QOR_TEST_ROOT", root.c_str(), 1);

  struct Case {
    std::string line;
    std::string expected;
  };
  // One line is read, its CR LF dropped and an environment variable expanded. The name comes back
  // as written if it exists here, with "../" if it exists one level up, and as written otherwise,
  // as a new string.
  const Case cases[] = {
      {"here.tab\n", "here.tab"},
      {"table.tab\r\n", "../table.tab"},          // found only one level up
      {"missing.tab\n", "missing.tab"},           // found nowhere: as written
      {"$QOR_TEST_ROOT/table.tab", root.string() + "/table.tab"},
  };
  for (const auto &c : cases) {
    TextFile file(c.line);
    char *name = GetFileNameFromText(file.f);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), c.expected) << c.line;
    std::free(name);
  }
  TextFile empty("");
  // An empty file gives NULL.
  EXPECT_EQ(GetFileNameFromText(empty.f), nullptr);
  fs::remove_all(root);
}

// processdata_ parses its expressions in the current model's expression store.
struct ProcessDataFixture : ReaderFixture {};

TEST_F(ProcessDataFixture, ProcessDataAppliesPreAndPostExpressions) {
  int ndim = 2;
  int counts[] = {2, 3};
  double axes[] = {1, 2, 10, 20, 30};
  // Values are laid out first axis fastest: index i + 2j pairs x_i with y_j, so entry 0 becomes 1
  // + 2*10 = 21 using the scaled axis.
  double values[6] = {1, 2, 3, 4, 5, 6};
  char pre0[] = "x*2", x[] = "x", y[] = "y", z[] = "z";
  // A NULL pre-expression leaves the second axis unscaled.
  char *pre[] = {pre0, nullptr};
  // One name per axis, then the name of the value, z.
  char *names[] = {x, y, z};
  EXPECT_EQ(processdata_(&ndim, counts, axes, values, pre, "z+x*y", names), 1);
  EXPECT_EQ(capture.err(), "");
  const std::vector<double> scaledAxes(axes, axes + 5);
  EXPECT_EQ(scaledAxes, (std::vector<double>{2, 4, 10, 20, 30}));
  // values[i + 2j] + x_i * y_j, first axis fastest.
  const std::vector<double> processed(values, values + 6);
  EXPECT_EQ(processed, (std::vector<double>{21, 42, 43, 84, 65, 126}));
  // Both expressions were freed again.
  EXPECT_EQ(GetMasterExp(0), nullptr);
}

TEST_F(ProcessDataFixture, ProcessDataReportsRefusedExpressions) {
  // A refused pre-expression leaves its axis as it is; a refused
  // post-expression fails.
  int ndim = 2;
  int counts[] = {2, 3};
  double axes[] = {1, 2, 10, 20, 30};
  double values[6] = {1, 2, 3, 4, 5, 6};
  char pre0[] = "x*", x[] = "x", y[] = "y", z[] = "z";
  char *pre[] = {pre0, nullptr};
  char *names[] = {x, y, z};
  // Both refusals are reported. The pre-expression report gives its axis counted from 1 and its
  // variable name. The result is 0.
  EXPECT_EQ(processdata_(&ndim, counts, axes, values, pre, "z+", names), 0);
  EXPECT_EQ(capture.err(),
            "\n\nCannot add arithmetic operation\nx*\n ^\n\n"
            "Please check the input data:\n"
            "The pre-expression is 'x*' for axis 1.\n"
            "It is associated with variable name 'x'"
            "\n\nCannot add arithmetic operation\nz+\n ^\n\n"
            "Please check the post-expression string.\n");
  // Neither the axis nor the values were changed.
  EXPECT_EQ(axes[0], 1.0);
  EXPECT_EQ(values[5], 6.0);
}

}  // namespace
