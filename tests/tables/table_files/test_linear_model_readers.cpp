/*
 * Tests the two linear-model readers, qorreadjac_ for the linear-analysis layout and qorreadssp_
 * for state-space files, and the GetValues number reader they rely on. Each test writes a file
 * through the ReaderFiles fixture, reads it into a LinearModel holder, and checks the return
 * value, the state, input and output counts, the matrices A, B, C and D, the initial states and
 * the captured error text. A refused file gives result 0 with every pointer null and the counts
 * zero. A matrix that falls short ends the run, which ExitStatusOf reports. Initial states that
 * cannot be read are simply not handed out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../reader_files_fixture.h"
#include "runtime/exit.h"
#include "runtime/text/value_readers.h"
#include "tables/table_files/linear_model_readers.h"

namespace {

using Reader = int (*)(const char *, int *, int *, int *, double **, double **, double **,
                       double **, double **);

// What a linear-model reader hands out, released with the object. The places
// start with rubbish so that the reader's clearing is visible.
struct LinearModel {
  // Counts start at -7 so that CountsZero passes only when the reader itself wrote zeros.
  int states = -7, inputs = -7, outputs = -7;
  // The sentinel is not null, so AllNull holds only when the reader cleared every one of the five
  // pointers.
  double *a = Poison(), *b = Poison(), *c = Poison(), *d = Poison(), *x0 = Poison();
  int result = -1;

  // This address is only compared, never dereferenced.
  static double *Poison() { return reinterpret_cast<double *>(0x1); }
  void Read(Reader reader, const std::string &path) {
    // The return value is kept so that each test can check success (1) against refusal (0).
    result = reader(path.c_str(), &states, &inputs, &outputs, &a, &b, &c, &d, &x0);
  }
  // Pointers still at the sentinel were never set by the reader and are skipped. Null ones are
  // harmless to free.
  ~LinearModel() {
    for (double *p : {a, b, c, d, x0}) {
      if (p != Poison()) std::free(p);
    }
  }
  // A null pointer gives an empty vector, so X0() of a read without initial states compares equal
  // to {}.
  static std::vector<double> Values(const double *p, int n) {
    return p ? std::vector<double>(p, p + n) : std::vector<double>{};
  }
  // A is states by states in file order: 2 states give 4 values.
  std::vector<double> A() const { return Values(a, states * states); }
  // B is states by inputs: 2 by 1 gives the 2 values 5 and 6.
  std::vector<double> B() const { return Values(b, states * inputs); }
  std::vector<double> C() const { return Values(c, outputs * states); }
  std::vector<double> D() const { return Values(d, outputs * inputs); }
  std::vector<double> X0() const { return Values(x0, states); }
  bool AllNull() const { return !a && !b && !c && !d && !x0; }
  bool CountsZero() const { return states == 0 && inputs == 0 && outputs == 0; }
};

// A model of 2 states, 1 input and 1 output laid out as the explicit-model
// linear analysis writes it: a header line with the time, one matrix row per
// line, then the free state values.
const char *kJacobianMatrices =
    "2 1 1      1.50000000000000e+00\n"
    "   1.00000000000000e+00   -2.50000000000000e-01\n"
    "   3.00000000000000e+00    4.00000000000000e+00\n"
    "   5.00000000000000e+00\n"
    "   6.00000000000000e+00\n"
    "   7.00000000000000e+00    8.00000000000000e+00\n"
    "   9.00000000000000e-03\n";

class JacobianReader : public readertest::ReaderFiles {};

// The file ends right after D, so the read succeeds (1) but x0 stays null.
TEST_F(JacobianReader, MatricesInFileOrderWithoutInitialStates) {
  LinearModel m;
  m.Read(qorreadjac_, Write("m_.jac0", kJacobianMatrices));
  EXPECT_EQ(m.result, 1);
  EXPECT_EQ(m.states, 2);
  EXPECT_EQ(m.inputs, 1);
  EXPECT_EQ(m.outputs, 1);
  // The header's fourth field, 1.5, belongs to no matrix. A takes the next four numbers across two
  // lines.
  EXPECT_EQ(m.A(), (std::vector<double>{1.0, -0.25, 3.0, 4.0}));
  EXPECT_EQ(m.B(), (std::vector<double>{5.0, 6.0}));
  EXPECT_EQ(m.C(), (std::vector<double>{7.0, 8.0}));
  EXPECT_EQ(m.D(), (std::vector<double>{9e-3}));
  EXPECT_EQ(m.x0, nullptr);
  EXPECT_EQ(capture.err(), "");
}

// Each tail follows D. Initial states are handed out only when exactly `states` lines each begin
// with a number. Blank lines are skipped and text after the number is ignored, as in the second
// case. Otherwise x0 is null but the result stays 1 and D is unchanged.
TEST_F(JacobianReader, InitialStatesOnlyWhenExactlyOneLinePerState) {
  struct Case {
    const char *tail;
    std::vector<double> x0;  // empty: none handed out
  } cases[] = {
      {"   1.00000000000000e+01\n  -1.10000000000000e+01\n", {10.0, -11.0}},
      {"\n  10 first number of the line\n\n  11\n\n", {10.0, 11.0}},
      {"10\n", {}},            // one state missing
      {"10\n11\n12\n", {}},    // a line more than states
      {"10\nabc\n", {}},       // a line without a number
      {"10\nnan\n", {}},       // not a number for the file reader
  };
  // Each case gets a file of its own name.
  int n = 0;
  for (const Case &c : cases) {
    LinearModel m;
    m.Read(qorreadjac_, Write("x" + std::to_string(n++), std::string(kJacobianMatrices) + c.tail));
    // Streaming the tail names the failing case in the test output.
    EXPECT_EQ(m.result, 1) << c.tail;
    EXPECT_EQ(m.X0(), c.x0) << c.tail;
    EXPECT_EQ(m.D(), (std::vector<double>{9e-3})) << c.tail;
  }
  EXPECT_EQ(capture.err(), "");
}

// A nilpotency line after the matrices marks a DAE file. The read is refused with a message, and
// nothing is handed out.
TEST_F(JacobianReader, DaeFileIsRefused) {
  const std::string path = Write(
      "dae.jac1", std::string(kJacobianMatrices) + "Index of nilpotency is 2\n1\n2\n");
  LinearModel m;
  m.Read(qorreadjac_, path);
  EXPECT_EQ(m.result, 0);
  EXPECT_TRUE(m.AllNull());
  EXPECT_TRUE(m.CountsZero());
  EXPECT_EQ(capture.err(),
            "\nFile '" + path + "' seems to come from a DAE system. This is not authorized.\n");
}

// A zero or negative count, even with the time field present, gives the message. Too few fields, a
// word, or a fractional count are refused without one.
TEST_F(JacobianReader, BadCountsAreRefused) {
  struct Case {
    const char *first;
    bool message;  // the negative-or-nul message, else silence
  } cases[] = {
      {"2 0 1", true}, {"2 1 -1", true}, {"0 0 0 0.0", true},
      {"2 1", false},  {"two 1 1", false}, {"2 1.5 1", false},
  };
  int n = 0;
  for (const Case &c : cases) {
    // Clearing for each case makes every comparison see only that case's message.
    capture.clear();
    // The data line is present so that any refusal comes from the counts line alone.
    const std::string path = Write("c" + std::to_string(n++), std::string(c.first) + "\n1 2 3 4\n");
    LinearModel m;
    m.Read(qorreadjac_, path);
    EXPECT_EQ(m.result, 0) << c.first;
    EXPECT_TRUE(m.AllNull()) << c.first;
    EXPECT_TRUE(m.CountsZero()) << c.first;
    const std::string expected =
        c.message ? "\nFile '" + path +
                        "' contains some negative or nul dimensions. This is not authorized.\n"
                  : "";
    EXPECT_EQ(capture.err(), expected) << c.first;
  }
}

// A missing file fails to open. A file of only blank lines fails to read its counts.
TEST_F(JacobianReader, MissingOrEmptyFile) {
  const std::string missing = Path("none.jac0");
  LinearModel m;
  m.Read(qorreadjac_, missing);
  EXPECT_EQ(m.result, 0);
  EXPECT_EQ(capture.err(), "\nUnable to open '" + missing + "'\n");

  // The first message is cleared so the second is compared alone.
  capture.clear();
  const std::string blank = Write("blank.jac0", "\n   \n\n");
  LinearModel e;
  e.Read(qorreadjac_, blank);
  EXPECT_EQ(e.result, 0);
  EXPECT_TRUE(e.AllNull());
  EXPECT_EQ(capture.err(), "\nUnable to read '" + blank + "'\n");
}

// A matrix that falls short ends the run with its message; nothing is handed
// out and (under the sanitizers) nothing leaks.
TEST_F(JacobianReader, ShortMatrixEndsTheRun) {
  // With counts 2 1 1, the file needs 4+2+2+1 = 9 values. Eight values fail at D and three fail at
  // A. The "0x6" is read as 0 for B's second value, then "x6" stops C. The NaN is the ninth value,
  // so D fails.
  struct Case {
    const char *content;
    const char *message;
  } cases[] = {
      {"2 1 1\n1 2 3 4 5 6 7 8\n", "Unable to read D matrix.\n"},
      {"2 1 1\n1 2 3\n", "Unable to read A matrix.\n"},
      {"2 1 1\n1 2 inf 4 5 6 7 8 9\n", "Unable to read A matrix.\n"},
      {"2 1 1\n1 2 3 4 5 0x6 7 8 9\n", "Unable to read C matrix.\n"},
      {"2 1 1\n1 2 3 4 5 6 7 8 NaN\n", "Unable to read D matrix.\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    capture.clear();
    const std::string path = Write("s" + std::to_string(n++), c.content);
    LinearModel m;
    // The read ends the run with status 1. The out-parameters are nevertheless found nulled and
    // zeroed afterwards.
    EXPECT_EQ(readertest::ExitStatusOf([&] { m.Read(qorreadjac_, path); }), 1) << c.content;
    EXPECT_EQ(capture.err(), c.message) << c.content;
    EXPECT_TRUE(m.AllNull()) << c.content;
    EXPECT_TRUE(m.CountsZero()) << c.content;
  }
}

TEST_F(JacobianReader, LongLinesAreReadWhole) {
  // A counts line and a data line far longer than any fixed line buffer.
  std::string content = "1 1 1" + std::string(3000, ' ') + "0.0\n";
  // Counts of 1 1 1 make A, B, C and D one value each: 2, 3, 4 and 5.
  content += std::string(5000, ' ') + "2 3 4 5\n";
  LinearModel m;
  m.Read(qorreadjac_, Write("long.jac0", content));
  EXPECT_EQ(m.result, 1);
  EXPECT_EQ(m.A(), std::vector<double>{2.0});
  EXPECT_EQ(m.D(), std::vector<double>{5.0});
}

// The strict number reading of GetValues: forms glibc's scanf would take but
// table files never hold end the reading.
TEST_F(JacobianReader, GetValuesStopsAtNonNumbers) {
  // GetValues is asked for three reals. The readable count records where reading stops, but only
  // the all-or-nothing result is checked.
  struct Case {
    const char *text;
    int readable;  // how many of 3 reals are read
  } cases[] = {
      {"1 2.5e-3 -.5", 3}, {"1 inf 3", 1}, {"1 -INFINITY 3", 1},
      {"nan(1) 2 3", 0},   {"1 0x1p3 2", 2},  // "0x1p3" reads as 0 and leaves "x1p3"
      {"1 2", 2},
  };
  for (const Case &c : cases) {
    // A temporary stream stands in for a table file.
    FILE *f = std::tmpfile();
    std::fputs(c.text, f);
    std::rewind(f);
    double values[3] = {};
    const int all = GetValues(f, values, 3, nullptr, 0, nullptr);
    // The result is 1 only when all three values were read, and 0 otherwise.
    EXPECT_EQ(all, c.readable == 3 ? 1 : 0) << c.text;
    std::fclose(f);
  }
  EXPECT_EQ(capture.err(), "");
}

// ------------------------------------------------------------- state-space files

class StateSpaceReader : public readertest::ReaderFiles {};

// Values for a 2-state, 1-input, 1-output model, one per line.
const char *kStateSpaceValues =
    "1\n-2.5\n3\n4\n"  // A
    "5\n6\n"           // B
    "7\n8\n"           // C
    "0.125\n";         // D

// The counts are given in three ways: a number followed by its keyword, bare numbers taken by
// position, and keywords out of order with blank lines and leading spaces. Each way gives the same
// model.
TEST_F(StateSpaceReader, CountsByKeywordOrPosition) {
  const char *countLines[] = {
      "2 number of states\n1 number of inputs\n1 number of outputs\n",
      "2\n1\n1\n",
      "  1 number of outputs\n\n2 number of states\n  1 number of inputs\n",
  };
  int n = 0;
  for (const char *counts : countLines) {
    LinearModel m;
    // The last two lines are initial states. Text after the second number is ignored.
    m.Read(qorreadssp_, Write("m" + std::to_string(n++) + ".ssp",
                              std::string("STATSP model\n") + counts + kStateSpaceValues +
                                  "10\n  11 rest of line\n"));
    EXPECT_EQ(m.result, 1) << counts;
    EXPECT_EQ(m.states, 2) << counts;
    EXPECT_EQ(m.inputs, 1) << counts;
    EXPECT_EQ(m.outputs, 1) << counts;
    EXPECT_EQ(m.A(), (std::vector<double>{1.0, -2.5, 3.0, 4.0})) << counts;
    EXPECT_EQ(m.B(), (std::vector<double>{5.0, 6.0})) << counts;
    EXPECT_EQ(m.C(), (std::vector<double>{7.0, 8.0})) << counts;
    EXPECT_EQ(m.D(), (std::vector<double>{0.125})) << counts;
    EXPECT_EQ(m.X0(), (std::vector<double>{10.0, 11.0})) << counts;
  }
  EXPECT_EQ(capture.err(), "");
}

// A TRANSF header marks a transfer function, which is refused with its message.
TEST_F(StateSpaceReader, TransferFunctionIsRefused) {
  const std::string path = Write("tf.ssp", "TRANSF\n1\n1\n1\n");
  LinearModel m;
  m.Read(qorreadssp_, path);
  EXPECT_EQ(m.result, 0);
  EXPECT_TRUE(m.AllNull());
  EXPECT_EQ(capture.err(),
            "\nFile '" + path + "' contains a transfer function. State space model required.\n");
}

// Every head leaves a count unset or not positive, and gets the same message. A line with an
// unknown keyword is passed over, so the inputs are never set. "MODEL" is neither accepted header.
TEST_F(StateSpaceReader, MissingCountsAreRefused) {
  const char *heads[] = {
      "STATSP\n2\n0\n1\n",                                      // a nul count
      "STATSP\n2\n-1\n1\n",                                     // negative like nul
      "STATSP\n2 number of states\n1 number of x\n1 number of outputs\n",  // line passed over
      "STATSP\n2\nabc\n1\n",                                    // no integer: count unset
      "MODEL\n2\n1\n1\n",                                       // neither keyword
  };
  int n = 0;
  for (const char *head : heads) {
    capture.clear();
    const std::string path = Write("n" + std::to_string(n++), std::string(head) + kStateSpaceValues);
    LinearModel m;
    m.Read(qorreadssp_, path);
    EXPECT_EQ(m.result, 0) << head;
    EXPECT_TRUE(m.AllNull()) << head;
    EXPECT_EQ(capture.err(),
              "\nFile '" + path + "' contains some nul dimensions. This is not authorized.\n")
        << head;
  }
}

TEST_F(StateSpaceReader, ShortFilesGiveNothingSilently) {
  const std::string values(kStateSpaceValues);
  // The substring keeps the first 10 characters, "1\n-2.5\n3\n4", so the file ends before B.
  // Failures while reading counts or matrices give 0 and no message. Faults only in the initial
  // states keep the result 1 and leave x0 null.
  struct Case {
    std::string content;
    int result;
    bool x0;
  } cases[] = {
      {"STATSP\n2\n1\n", 0, false},                              // end among the counts
      {"STATSP\n2\n1\n1\n" + values.substr(0, 10), 0, false},   // end among the values
      {"STATSP\n2\n1\n1\n1\n2\nthree\n" + values, 0, false},    // a value line without a number
      {"STATSP\n2\n1\n1\n" + values + "10\n", 1, false},         // one initial state missing
      {"STATSP\n2\n1\n1\n" + values + "10\ninf\n", 1, false},    // not a number
      {"STATSP\n2\n1\n1\n" + values, 1, false},                  // no initial states
  };
  int n = 0;
  for (const Case &c : cases) {
    LinearModel m;
    m.Read(qorreadssp_, Write("e" + std::to_string(n++), c.content));
    EXPECT_EQ(m.result, c.result) << c.content;
    // Only a successful read has a D to compare.
    if (c.result == 0) {
      EXPECT_TRUE(m.AllNull()) << c.content;
    } else {
      EXPECT_EQ(m.D(), std::vector<double>{0.125}) << c.content;
      EXPECT_EQ(m.x0, nullptr) << c.content;
    }
  }
  EXPECT_EQ(capture.err(), "");
}

// A missing file and a zero-byte file give the open and read messages of the Jacobian reader.
TEST_F(StateSpaceReader, MissingOrEmptyFile) {
  const std::string missing = Path("none.ssp");
  LinearModel m;
  m.Read(qorreadssp_, missing);
  EXPECT_EQ(m.result, 0);
  EXPECT_EQ(capture.err(), "\nUnable to open '" + missing + "'\n");

  capture.clear();
  const std::string empty = Write("empty.ssp", "");
  LinearModel e;
  e.Read(qorreadssp_, empty);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(capture.err(), "\nUnable to read '" + empty + "'\n");
}

}  // namespace
