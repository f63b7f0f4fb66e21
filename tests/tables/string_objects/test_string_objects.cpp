// String objects: expressions, tables and response surfaces behind one id,
// their creation from a text, their evaluation against the objects they wrap,
// and the failures reported for texts that are neither.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../run_files_fixture.h"
#include "runtime/qorutils.h"
#include "../table_files_fixture.h"
#include "tables/response_surfaces/rsm.h"
#include "tables/spline_services.h"
#include "tables/string_objects.h"

namespace {

// Fixture for the string-object tests; it adds nothing to RunFilesTest, and the tests use its run
// and capture objects to end the run and read what was printed.
struct StringObjects : qortest::RunFilesTest {};

// The arguments of strinitu_ with modes that change nothing unless a test
// sets them: hold the ends (2), natural cubic ends (1) and straight-line
// extrapolation (1) on every axis.
struct Args {
  // Both in and out: -1 lets the file decide, and after a table is read strinit writes the
  // dimension it found back here, as the grid, T1D and T3D tests check (2, 2 and 3). A headerless
  // file with -1 is refused.
  int dim = -1;
  // Owns the name texts; names below points into their buffers.
  std::vector<std::string> nameTexts;
  // Holds pointers into nameTexts, so it stays valid only while nameTexts is changed through
  // Names, which rebuilds it after each change.
  std::vector<char *> names;
  // Names keeps this count equal to the size of names; with no names it stays 0.
  int nvars = 0;
  // Interpolation type; only 1, 2 and 3 are accepted (4 is refused in GridTableRefusals). With 2 a
  // grid table matches lsplinitnd_, and with 3 it matches splinitnd_.
  int interp = 2;
  // Two entries per axis, low end then high end. The grid test sets entries 0 to 3 for its two
  // axes, and the T1D cubic test uses entry 0 for the left and entry 1 for the right.
  int bounds[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  // Range modes, paired by end like bounds; in the T1D cubic test 1 gives a straight line beyond
  // the left end and 2 continues the end cubic on the right.
  int ends[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // End slopes, read where a bound asks for a given slope (bound 2 with slopes[0] = 1.5 in the
  // cubic test).
  double slopes[16] = {};
  // Discontinuity flag; 0 and 1 are accepted and 2 is refused.
  int disc = 0;

  // Replaces the names, rebuilds the pointer list and the count together, and returns *this so
  // that a call can be chained.
  Args &Names(std::vector<std::string> list) {
    nameTexts = std::move(list);
    names.clear();
    for (std::string &n : nameTexts) names.push_back(n.data());
    nvars = static_cast<int>(names.size());
    return *this;
  }
  // Sends every field to strinitu_, so a test changes only the field it needs. No names gives a
  // null pointer, and units are always null here. Returns the new id or -1.
  int Create(const std::string &text) {
    return strinitu_(text.c_str(), &dim, names.empty() ? nullptr : names.data(), &nvars, &interp,
                     bounds, ends, slopes, &disc, nullptr);
  }
};

// out starts at -999 so that a call that never writes it shows up. EXPECT rather than ASSERT lets
// the value still be returned and compared. in is taken by value so that data() gives the writable
// pointer the C interface asks for.
double Eval(int id, std::vector<double> in) {
  double out = -999.0;
  EXPECT_EQ(streval_(&id, in.data(), &out), 1);
  return out;
}

// dir counts inputs from 1: for 2*x+y, dir 1 gives 2 and dir 2 gives 1.
double EvalD(int id, int dir, std::vector<double> in) {
  double out = -999.0;
  EXPECT_EQ(strevald_(&id, &dir, in.data(), &out), 1);
  return out;
}

// Packs the two directions into the pair that strevald2_ reads; 1 and 2 give the mixed derivative.
double EvalD2(int id, int k, int l, std::vector<double> in) {
  double out = -999.0;
  int dirs[2] = {k, l};
  EXPECT_EQ(strevald2_(&id, dirs, in.data(), &out), 1);
  return out;
}

// ---- expressions --------------------------------------------------------------

TEST_F(StringObjects, ExpressionOverNamedVariables) {
  // The first object of a fresh run gets id 0, and an expression reports format -1. At (1, 3),
  // 2*x+y gives 5, slopes 2 and 1, and a mixed second derivative of 0.
  Args a;
  a.Names({"x", "y"});
  const int id = a.Create("2*x+y");
  ASSERT_EQ(id, 0);
  const Xpress *object = qor::tables::FindXpress(id);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->kind, XPRESS_EXPRESSION);
  EXPECT_EQ(object->inputs, 2);
  EXPECT_EQ(object->outputs, 1);
  EXPECT_EQ(object->format, -1);
  EXPECT_EQ(Eval(id, {1, 3}), 5.0);
  EXPECT_EQ(EvalD(id, 1, {1, 3}), 2.0);
  EXPECT_EQ(EvalD(id, 2, {1, 3}), 1.0);
  EXPECT_EQ(EvalD2(id, 1, 2, {1, 3}), 0.0);
  // A non-const copy, because the evaluators take the id through an int pointer.
  int sid = id;
  double x = 1, y = 3, out = 0;
  // strevalv_ takes one pointer for each input, then one for each output: here x and y, then out.
  EXPECT_EQ(strevalv_(&sid, &x, &y, &out), 1);
  EXPECT_EQ(out, 5.0);
  int dir = 1;
  EXPECT_EQ(strevalvd_(&sid, &dir, &x, &y, &out), 1);
  EXPECT_EQ(out, 2.0);
  // An expression is never looked for as a file.
  EXPECT_EQ(capture.out().find("Try to read"), std::string::npos);
  // A valid expression writes no strinit error.
  EXPECT_EQ(capture.err().find("strinit"), std::string::npos);
}

// The limit applies to the names passed, not only to those the text uses: "v0+v512" mentions two
// names but is refused while 513 are declared.
TEST_F(StringObjects, ExpressionVariablesAreLimited) {
  std::vector<std::string> names;
  // Builds v0 to v512, one name more than the limit.
  for (int i = 0; i < XPRESS_MAX_VALUES + 1; ++i) names.push_back("v" + std::to_string(i));
  Args a;
  a.Names(names);
  EXPECT_EQ(a.Create("v0+v512"), -1);
  EXPECT_EQ(capture.err(),
            "\nError in strinit: the number of variables in the expression is limited to 512.\n");
  // A refused text takes no place in the store.
  EXPECT_EQ(qor::tables::XpressCount(), 0);
  names.pop_back();
  a.Names(names);
  // With 512 names the same kind of text is accepted and gets id 0, which shows that the refused
  // attempt took no id.
  EXPECT_EQ(a.Create("v0+v511"), 0);
}

// "nothing+" fails both ways: the trailing + is not a full expression, and no such file exists in
// the run directory.
TEST_F(StringObjects, TextThatIsNeitherExpressionNorFile) {
  const std::string text = (run.directory() / "nothing+").string();
  Args a;
  a.Names({"x"});
  EXPECT_EQ(a.Create(text), -1);
  // The attempt to read a file is announced on stdout, while all the failures go to stderr.
  EXPECT_EQ(capture.out(), "\nTry to read the file " + text + "\n");
  const std::string &err = capture.err();
  const std::string opened = "\nImpossible to open file '" + text + "'.\n" +
                             "\nError in strinit: unable to open file '" + text + "'.\n";
  const std::string interpreted = "\nError in strinit: unable to interpret the string '" + text +
                                  "' as an expression or a filename.\n";
  // Also keeps the two substr calls in range: err.size() - interpreted.size() would wrap around as
  // a size_t if err were shorter. The parse messages in between are not pinned down.
  ASSERT_GT(err.size(), opened.size() + interpreted.size());  // parse errors in between
  EXPECT_EQ(err.substr(0, opened.size()), opened);
  EXPECT_EQ(err.substr(err.size() - interpreted.size()), interpreted);
  EXPECT_EQ(qor::tables::XpressCount(), 0);
}

// ---- ids and the store -----------------------------------------------------------

TEST_F(StringObjects, InvalidIdsAreReportedByEveryEvaluator) {
  // One object exists, so id 1 equals the count and is the first id past the end.
  Args a;
  a.Names({"x"});
  ASSERT_EQ(a.Create("x"), 0);
  int id = 1;  // equal to the number of objects
  // in has two slots for the array forms, and out starts at 7 so that any write could be seen.
  double in[2] = {0, 0}, out = 7;
  int dir = 1, dirs[2] = {1, 1};
  // The lambdas capture by reference and run at once in the loop; each evaluator must return 0 and
  // name itself in the message.
  const std::vector<std::pair<std::function<int()>, std::string>> calls = {
      {[&] { return streval_(&id, in, &out); }, "streval"},
      {[&] { return strevalv_(&id, &in[0], &out); }, "strevalv"},
      {[&] { return strevald_(&id, &dir, in, &out); }, "strevald"},
      {[&] { return strevalvd_(&id, &dir, &in[0], &out); }, "strevalvd"},
      {[&] { return strevald2_(&id, dirs, in, &out); }, "strevald2"},
  };
  for (const auto &[call, name] : calls) {
    // Cleared for each call, so that each message is compared alone.
    capture.clear();
    EXPECT_EQ(call(), 0) << name;
    EXPECT_EQ(capture.err(), "Call to " + name + " with an invalid index 1\n" +
                                 "No expression structure or spline has been created with this "
                                 "index\n");
  }
  // Negative ids are refused too; only the first line is compared, which is exactly 40 characters
  // long.
  id = -1;
  capture.clear();
  EXPECT_EQ(streval_(&id, in, &out), 0);
  EXPECT_EQ(capture.err().substr(0, 40), "Call to streval with an invalid index -1");
}

// endRun empties the store, so numbering starts again at 0.
TEST_F(StringObjects, IdsRestartAtZeroAfterTheEndOfTheRun) {
  Args a;
  a.Names({"x"});
  EXPECT_EQ(a.Create("x+1"), 0);
  EXPECT_EQ(a.Create("x+2"), 1);
  run.endRun();
  EXPECT_EQ(qor::tables::XpressCount(), 0);
  const int id = a.Create("x+3");
  EXPECT_EQ(id, 0);
  // 1 + 3 = 4 shows that id 0 now names "x+3", not the "x+1" created before the end of the run.
  EXPECT_EQ(Eval(id, {1}), 4.0);
}

// ---- response surfaces -----------------------------------------------------------

// Two responses of x1, x2: p = 1 + x1 + 2 x2 + x1 x2 and q = x1^2 (z'Qz).
const char *kTwoResponses =
    "Type of RSM: Second Order Response Surface\n"
    "2 factor(s):\nx1\nx2\n"
    "2 response variable(s):\np\nq\n"
    "START\n1 ; 1 ; 2\n0 ; 0 ; 1\n0 ; 0 ; 0\n"
    "START\n0 ; 0 ; 0\n0 ; 1 ; 0\n0 ; 0 ; 0\n";

// Each START block is a 3x3 matrix on z = (1, x1, x2). No names are passed; the file lists its own
// factors.
TEST_F(StringObjects, ResponseSurfaceGivesEveryResponse) {
  Args a;
  const int id = a.Create(Write("two.rsm", kTwoResponses));
  ASSERT_EQ(id, 0);
  const Xpress *object = qor::tables::FindXpress(id);
  EXPECT_EQ(object->kind, XPRESS_RESPONSE_SURFACE);
  EXPECT_EQ(object->inputs, 2);
  EXPECT_EQ(object->outputs, 2);
  // Format 12 marks a response surface; both responses come out together, one slot each.
  EXPECT_EQ(object->format, 12);
  int sid = id;
  double x[2] = {2, 3}, out[2] = {0, 0};
  EXPECT_EQ(streval_(&sid, x, out), 1);
  // At (2, 3): p = 1 + 2 + 2*3 + 2*3 = 15, and q = 2^2 = 4.
  EXPECT_EQ(out[0], 1 + 2 + 6 + 6.0);
  EXPECT_EQ(out[1], 4.0);
  int dir = 1;
  EXPECT_EQ(strevald_(&sid, &dir, x, out), 1);
  EXPECT_EQ(out[0], 1 + 3.0);  // 1 + x2
  EXPECT_EQ(out[1], 4.0);      // 2 x1
  int dirs[2] = {1, 2};
  // d2p/dx1dx2 = 1, and q has no x1 x2 term, so it gives 0.
  EXPECT_EQ(strevald2_(&sid, dirs, x, out), 1);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 0.0);
  double p = 0, q = 0;
  // Two input pointers and then two output pointers, as the object has two of each.
  EXPECT_EQ(strevalv_(&sid, &x[0], &x[1], &p, &q), 1);
  EXPECT_EQ(p, 15.0);
  EXPECT_EQ(q, 4.0);
}

// Two responses are declared but only one START block follows, so the object is refused and the
// store stays empty.
TEST_F(StringObjects, ResponseSurfaceWithAMissingBlockIsRefused) {
  const std::string path = Write("short.rsm",
                                 "Type of RSM: Second Order Response Surface\n1 factor(s):\nx\n"
                                 "2 response variable(s):\np\nq\nSTART\n1 ; 0\n0 ; 1\n");
  Args a;
  EXPECT_EQ(a.Create(path), -1);
  EXPECT_EQ(capture.err(),
            "\nFile '" + path + "' holds 1 coefficient block(s) for 2 response(s).\n");
  EXPECT_EQ(qor::tables::XpressCount(), 0);
}

// 513 responses of no factor: fine for streval_, too many for the pointer-list
// evaluators' arrays.
TEST_F(StringObjects, PointerListEvaluatorsRefuseObjectsBeyondTheirArrays) {
  // First order with no factor, so each START block is a single constant: response r is worth r.
  std::string text =
      "Type of RSM: First Order Response Surface\n0 factor(s):\n513 response variable(s):\n";
  for (int r = 0; r < 513; ++r) text += "r" + std::to_string(r) + "\n";
  for (int r = 0; r < 513; ++r) text += "START\n" + std::to_string(r) + "\n";
  Args a;
  int id = a.Create(Write("wide.rsm", text));
  ASSERT_EQ(id, 0);
  std::vector<double> out(513, -1.0);
  double none = 0;
  // streval_ still takes an input pointer even with no factor, and fills all 513 outputs.
  EXPECT_EQ(streval_(&id, &none, out.data()), 1);
  EXPECT_EQ(out[512], 512.0);
  capture.clear();
  double sink = 0;
  // Refused before any value is read, because 513 outputs exceed the 512 the pointer-list forms
  // allow.
  EXPECT_EQ(strevalv_(&id, &sink), 0);
  EXPECT_EQ(capture.err(),
            "\nError in strevalv: the object 0 has more than 512 inputs or outputs.\n");
  capture.clear();
  int dir = 1;
  EXPECT_EQ(strevalvd_(&id, &dir, &sink), 0);
  EXPECT_EQ(capture.err(),
            "\nError in strevalvd: the object 0 has more than 512 inputs or outputs.\n");
}

// ---- n-D tables ----------------------------------------------------------------------

const char *k2dTable =
    "# Table format: 2D\n"
    "3 2\n"
    "0 1 3\n"
    "10 20\n"
    "1 2 4\n"
    "5 7 6\n";

// Builds the same grid straight through the spline services, as the value to compare against.
struct NdReference {
  std::vector<int> points = {3, 2};
  std::vector<double> x1 = {0, 1, 3}, x2 = {10, 20};
  std::vector<double> values = {1, 2, 4, 5, 7, 6};
  // Uses the test's own Args, so both sides share bounds, ends, slopes and disc. Type 2 calls
  // lsplinitnd_, which takes no slopes or end modes; any other type calls splinitnd_.
  int Create(int interp, const Args &a) {
    const double *axes[2] = {x1.data(), x2.data()};
    const int n = 2;
    if (interp == 2) return lsplinitnd_(&n, points.data(), axes, values.data(), a.bounds, &a.disc);
    return splinitnd_(&n, points.data(), axes, values.data(), a.bounds, a.slopes, a.ends, &a.disc);
  }
};

// Runs once with linear and once with cubic interpolation.
TEST_F(StringObjects, GridTablesEvaluateLikeTheirInterpolation) {
  const std::string path = Write("grid.tab", k2dTable);
  for (int interp : {2, 3}) {
    Args a;
    a.interp = interp;
    // Both ends of both axes are set, so that the points outside the grid are extrapolated the
    // same way on both sides.
    a.bounds[0] = a.bounds[1] = a.bounds[2] = a.bounds[3] = 1;  // extrapolate / natural
    const int id = a.Create(path);
    ASSERT_GE(id, 0) << capture.err();
    EXPECT_EQ(a.dim, 2);
    const Xpress *object = qor::tables::FindXpress(id);
    EXPECT_EQ(object->kind, XPRESS_TABLE);
    EXPECT_EQ(object->inputs, 2);
    // Format 1 marks an n-D grid table.
    EXPECT_EQ(object->format, 1);
    NdReference reference;
    int ref = reference.Create(interp, a);
    ASSERT_GE(ref, 0);
    // (3.5, 25) lies beyond both upper ends and (-1, 5) below both lower ends, so extrapolation is
    // checked along with the inside points.
    for (const auto &p : std::vector<std::vector<double>>{{0.5, 12}, {2, 17}, {3.5, 25}, {-1, 5}}) {
      double expected = 0, slope = 0, curvature = 0;
      std::vector<double> point = p;
      ASSERT_EQ(spleval_(&ref, point.data(), &expected), 1);
      // Exact equality: the table must give the same double as the spline built directly.
      EXPECT_EQ(Eval(id, p), expected) << interp << " " << p[0] << " " << p[1];
      for (int dir : {1, 2}) {
        ASSERT_EQ(splevald_(&ref, &dir, point.data(), &slope), 1);
        EXPECT_EQ(EvalD(id, dir, p), slope);
      }
      int dirs[2] = {1, 2};
      ASSERT_EQ(splevald2_(&ref, dirs, point.data(), &curvature), 1);
      EXPECT_EQ(EvalD2(id, 1, 2, p), curvature);
    }
  }
}

TEST_F(StringObjects, GridTableRefusals) {
  const std::string path = Write("grid.tab", k2dTable);
  Args a;
  a.interp = 4;
  // Refused at spline creation, and the file is named so that its data can be checked.
  EXPECT_EQ(a.Create(path), -1);
  EXPECT_EQ(capture.err(),
            "\nAllowed values for interpolation type are 1,2 or 3.\n"
            "\nError in strinit: unable to create spline.\n"
            "\nPlease check data from file '" +
                path + "'\n");
  capture.clear();
  Args b;
  b.disc = 2;
  // The flag is checked on its own: only the range message is printed.
  EXPECT_EQ(b.Create(path), -1);
  EXPECT_EQ(capture.err(), "\nError in strinit: discontinuity flag must be in range [0,1].\n");
  // Neither refusal left an object behind.
  EXPECT_EQ(qor::tables::XpressCount(), 0);
}

// A headerless grid needs the dimension from the caller.
TEST_F(StringObjects, HeaderlessGridTakesTheDimensionAskedFor) {
  // No header: sizes 2 2, axes 0 1 and 0 1, then four values. Only dim = 2 tells strinit to read
  // it as a grid.
  const std::string path = Write("plain.tab", "2 2\n0 1\n0 1\n0 1 2 3\n");
  Args a;
  a.dim = 2;
  const int id = a.Create(path);
  ASSERT_GE(id, 0) << capture.err();
  EXPECT_EQ(qor::tables::FindXpress(id)->format, 1);
  EXPECT_DOUBLE_EQ(Eval(id, {0.5, 0.5}), 1.5);  // bilinear: x1 + 2 x2
  capture.clear();
  Args b;  // dim -1: nothing tells what the file is
  EXPECT_EQ(b.Create(path), -1);
  EXPECT_EQ(capture.err(), "\nError in strinit: unable to determine table format.\n");
}

// Points (0,0), (1,1), (2,3): the first cell has slope 1 and the second slope 2.
TEST_F(StringObjects, TableWithDiscontinuityFlagHoldsItsCellAndReportsTheCrossing) {
  const std::string path = Write("line.tab", "# Table format: 1D\n0 0\n1 1\n2 3\n");
  Args a;
  a.disc = 1;
  a.bounds[0] = a.bounds[1] = 1;
  const int id = a.Create(path);
  ASSERT_GE(id, 0) << capture.err();
  // At 1.5, the Checking step keeps the first cell's line, 1 + 0.5 * 1 = 1.5, and expects a
  // crossing to be reported; the Free step moves to the second cell, 1 + 0.5 * 2 = 2.0.
  const qortest::Step steps[] = {
      {qortest::Eval::FirstCall, 0.5, 0.5, 0, "first cell"},
      {qortest::Eval::Checking, 1.5, 1.5, 3, "first cell continued, crossing reported"},
      {qortest::Eval::Free, 1.5, 2.0, 0, "free: second cell"},
  };
  qortest::RunSteps(run, steps, [&](double x) { return Eval(id, {x}); });
}

// ---- T1D and T3D tables ------------------------------------------------------------

// z = x at y = 0, 2x at y = 1, 4x at y = 2.
const char *kT1d =
    "# Table format: T1D\n"
    "0 2\n0 0\n2 2\n"
    "1 2\n0 0\n2 4\n"
    "2 2\n0 0\n2 8\n";

// A T1D table is a list of 1D curves, one for each y; here its result is checked against msplinit_
// built from the same three slices.
TEST_F(StringObjects, T1dTableEvaluatesLikeItsMultiSpline) {
  Args a;
  const int id = a.Create(Write("t.tab", kT1d));
  ASSERT_GE(id, 0) << capture.err();
  EXPECT_EQ(a.dim, 2);
  const Xpress *object = qor::tables::FindXpress(id);
  EXPECT_EQ(object->inputs, 2);
  // Format 8 marks a T1D table.
  EXPECT_EQ(object->format, 8);

  const int n = 3, npts[3] = {2, 2, 2};
  const double x[6] = {0, 2, 0, 2, 0, 2}, y[3] = {0, 1, 2}, u[6] = {0, 2, 0, 4, 0, 8};
  // Hold at every end, with type 0; these are the modes the test expects the default Args to give.
  const int hold = 2, linear = 0;
  const double slope = 0;
  const int ref = msplinit_(&n, npts, x, y, u, &hold, &hold, &hold, &slope, &hold, &slope, &hold,
                            &hold, &linear);
  ASSERT_GE(ref, 0);
  const int flag = 0;
  // (3, 3) lies past the last x and the last y.
  for (const auto &p : std::vector<std::vector<double>>{{1, 0.5}, {1.5, 1.25}, {3, 3}}) {
    EXPECT_EQ(Eval(id, p), getmspl_(&ref, &p[0], &p[1], &flag));
    EXPECT_EQ(EvalD(id, 1, p), getmspdx_(&ref, &p[0], &p[1], &flag));
    EXPECT_EQ(EvalD(id, 2, p), getmspdy_(&ref, &p[0], &p[1], &flag));
  }
  // Direction 3 exceeds the two inputs: the call returns 0 and sets out to 0.
  int sid = id, dir = 3;
  double in[2] = {1, 1}, out = 9;
  EXPECT_EQ(strevald_(&sid, &dir, in, &out), 0);
  EXPECT_EQ(out, 0.0);
  int dirs[2] = {1, 1};
  out = 9;
  capture.clear();
  // Second derivatives are refused for T1D tables, and out is set to 0.
  EXPECT_EQ(strevald2_(&sid, dirs, in, &out), 0);
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(capture.err(), "Second derivative not implemented for T1D table.\n");
}

// Cubic curves (interp 3): the x end conditions and slopes come from bounds
// and slopes, the range modes from ends.
TEST_F(StringObjects, T1dCubicCurvesTakeTheirModesFromEnds) {
  // Entries 0 and 1 of bounds, slopes and ends serve x's left and right ends.
  Args a;
  a.interp = 3;
  a.bounds[0] = 2;  // given slope on the left ...
  a.slopes[0] = 1.5;
  a.bounds[1] = 1;  // ... natural on the right
  a.ends[0] = 1;    // straight line beyond the left end
  a.ends[1] = 2;    // end cubic continued on the right
  const int id = a.Create(Write("c.tab",
                                "# Table format: T1D\n"
                                "0 3\n0 0\n1 1\n2 4\n"
                                "1 3\n0 1\n1 3\n2 9\n"));
  ASSERT_GE(id, 0) << capture.err();
  const int n = 2, npts[2] = {3, 3};
  const double x[6] = {0, 1, 2, 0, 1, 2}, y[2] = {0, 1}, u[6] = {0, 1, 4, 1, 3, 9};
  // The same modes passed to msplinit_ by name: given slope 1.5 on the left, natural on the right,
  // a line and a cubic beyond them.
  const int top = 2, bottom = 2, given = 2, natural = 1, line = 1, cubic = 2, type = 1;
  const double leftSlope = 1.5, rightSlope = 0.0;
  const int ref = msplinit_(&n, npts, x, y, u, &top, &bottom, &given, &leftSlope, &natural,
                            &rightSlope, &line, &cubic, &type);
  ASSERT_GE(ref, 0);
  const int flag = 0;
  // x = -1 and x = 3 fall outside [0, 2] on each side, so both range modes are used.
  for (const auto &p :
       std::vector<std::vector<double>>{{-1, 0.5}, {0.5, 0.25}, {1.5, 0.75}, {3, 0.5}}) {
    EXPECT_EQ(Eval(id, p), getmspl_(&ref, &p[0], &p[1], &flag)) << p[0];
    EXPECT_EQ(EvalD(id, 1, p), getmspdx_(&ref, &p[0], &p[1], &flag)) << p[0];
  }
}

// The file's header gives 2 inputs, so dim = 3 is refused.
TEST_F(StringObjects, T1dTableRefusesAnotherDimension) {
  Args a;
  a.dim = 3;
  EXPECT_EQ(a.Create(Write("t.tab", kT1d)), -1);
  EXPECT_EQ(capture.err(),
            "\nError in strinit: table dimension (2) does not correspond to input value "
            "(dim=3).\n");
}

// At x = 1 the slices give z = 1, 2 and 4 at y = 0, 1 and 2.
TEST_F(StringObjects, T1dTableWithDiscontinuityFlagReportsSliceCrossings) {
  Args a;
  a.disc = 1;
  const int id = a.Create(Write("t.tab", kT1d));
  ASSERT_GE(id, 0);
  // First call, y = 0.5: between slices 0 and 1, 1 + 0.5 * 1 = 1.5. Checking, y = 1.5: the pair
  // 0-1 is kept and extrapolated, 1 + 1.5 * 1 = 2.5, not the 3.0 given by slices 1 and 2, and a
  // crossing is reported.
  const qortest::Step steps[] = {
      {qortest::Eval::FirstCall, 0.5, 1.5, 0, "slices 0 and 1"},
      {qortest::Eval::Checking, 1.5, 2.5, 3, "pair 0-1 extrapolated, crossing reported"},
  };
  qortest::RunSteps(run, steps, [&](double y) { return Eval(id, {1.0, y}); });
}

// Two parts at z = 0 and z = 1, each a T1D table; u = (1 + z)(1 + y) x.
const char *kT3d =
    "# Table format: T3D\n"
    "0 2\n"
    "0 2\n0 0\n1 1\n"
    "1 2\n0 0\n1 2\n"
    "1 2\n"
    "0 2\n0 0\n1 2\n"
    "1 2\n0 0\n1 4\n";

// T3D stacks T1D parts along a third input.
TEST_F(StringObjects, T3dTableEvaluatesWithFirstDerivativesOnly) {
  Args a;
  const int id = a.Create(Write("t3.tab", kT3d));
  ASSERT_GE(id, 0) << capture.err();
  EXPECT_EQ(a.dim, 3);
  EXPECT_EQ(qor::tables::FindXpress(id)->inputs, 3);
  // At (0.5, 0.5, 0.5): u = 1.5 * 1.5 * 0.5, du/dx = (1+z)(1+y) = 2.25, and du/dy = (1+z)x = du/dz
  // = (1+y)x = 0.75.
  EXPECT_DOUBLE_EQ(Eval(id, {0.5, 0.5, 0.5}), 1.5 * 1.5 * 0.5);
  EXPECT_DOUBLE_EQ(EvalD(id, 1, {0.5, 0.5, 0.5}), 1.5 * 1.5);
  EXPECT_DOUBLE_EQ(EvalD(id, 2, {0.5, 0.5, 0.5}), 1.5 * 0.5);
  EXPECT_DOUBLE_EQ(EvalD(id, 3, {0.5, 0.5, 0.5}), 1.5 * 0.5);
  // Direction 4 exceeds the three inputs: the call returns 0 and out is set to 0.
  int sid = id, dir = 4;
  double in[3] = {0.5, 0.5, 0.5}, out = 9;
  EXPECT_EQ(strevald_(&sid, &dir, in, &out), 0);
  EXPECT_EQ(out, 0.0);
  int dirs[2] = {3, 3};
  capture.clear();
  EXPECT_EQ(strevald2_(&sid, dirs, in, &out), 0);
  EXPECT_EQ(capture.err(), "Second derivative not implemented for T3D table.\n");
  Args b;
  b.dim = 2;
  capture.clear();
  // The file written above is reached again through run.directory().
  EXPECT_EQ(b.Create((run.directory() / "t3.tab").string()), -1);
  EXPECT_EQ(capture.err(),
            "\nError in strinit: table dimension (3) does not correspond to input value "
            "(dim=2).\n");
}

// ---- formats that stand for no function -------------------------------------------

TEST_F(StringObjects, XyAndValueListsAreNotFunctions) {
  // An XY header is refused by name.
  const std::string xy = Write("xy.tab", "# Table format: XY\n1 2\n3 4\n");
  Args a;
  EXPECT_EQ(a.Create(xy), -1);
  EXPECT_EQ(capture.err(), "\nError in strinit: XY table format not handled yet.\n");
  capture.clear();
  const std::string list = Write("list.tab", "# Table format: 0D\n1\n2\n");
  // A 0D value list fails without any stderr message; only the stdout line about reading the file
  // appears.
  EXPECT_EQ(a.Create(list), -1);
  EXPECT_EQ(capture.out(), "\nTry to read the file " + list + "\n");
  EXPECT_EQ(capture.err(), "");
}

// ---- the older two-input form ------------------------------------------------------

TEST_F(StringObjects, OlderFormBuildsExpressionsAndLinearTables) {
  // names points into texts, which must outlive every call that uses it.
  std::vector<std::string> texts = {"x", "y"};
  char *names[2] = {texts[0].data(), texts[1].data()};
  const int e = InterpretExpression("x*y+1", 2, names, 1, 1, 1, 1);
  ASSERT_EQ(e, 0);
  // x*y + 1 at (2, 3) = 7.
  EXPECT_EQ(ComputeExpression(e, 2, 3), 7.0);

  const std::string line = Write("l.tab", "# Table format: 1D\n0 0\n1 2\n");
  const int l = InterpretExpression(line.c_str(), 1, names, 1, 1, 0, 0);
  ASSERT_GE(l, 0) << capture.err();
  // Values (0,0), (1,2) give slope 2: 0.25 gives 0.5.
  EXPECT_EQ(ComputeExpression(l, 0.25, 0), 0.5);
  EXPECT_EQ(ComputeExpression(l, 2, 0), 4.0);  // mode 1 extrapolates

  const std::string grid = Write("g.tab", "# Table format: 2D\n2 2\n0 1\n0 1\n0 1 2 3\n");
  const int g = InterpretExpression(grid.c_str(), 2, names, 2, 2, 2, 2);
  ASSERT_GE(g, 0) << capture.err();
  // Same grid as the headerless test: 1.5 at the centre.
  EXPECT_DOUBLE_EQ(ComputeExpression(g, 0.5, 0.5), 1.5);

  const int t = InterpretExpression(Write("t.tab", kT1d).c_str(), 2, names, 2, 2, 2, 2);
  ASSERT_GE(t, 0) << capture.err();
  // At x = 1, y = 0.5: halfway between z = 1 and z = 2.
  EXPECT_DOUBLE_EQ(ComputeExpression(t, 1, 0.5), 1.5);
  EXPECT_NE(capture.out().find("InterpretExpression> read 3 tables from multi 1D file"),
            std::string::npos);
}

TEST_F(StringObjects, OlderFormRefusals) {
  // Only dimensions 1 and 2 are taken here.
  EXPECT_EQ(InterpretExpression("x", 3, nullptr, 1, 1, 1, 1), -1);
  EXPECT_EQ(capture.err(),
            "\nCall to InterpretExpression with invalid dimension 3\nThe dimension is limited to "
            "1 or 2.\n");
  capture.clear();
  const std::string xy = Write("xy.tab", "# Table format: XY\n1 2\n");
  EXPECT_EQ(InterpretExpression(xy.c_str(), 2, nullptr, 1, 1, 1, 1), -1);
  EXPECT_NE(capture.err().find("\nError in InterpretExpression: unable to read '" + xy +
                               "' as 2D data file.\n"),
            std::string::npos);

  capture.clear();
  // ComputeExpression ends the program on a bad index; the guard catches this and returns 1. The
  // lambda's value only makes the call.
  EXPECT_EQ(qor::GuardStatus("t", [] { return ComputeExpression(5, 0, 0) > 0 ? 0 : 0; }), 1);
  EXPECT_EQ(capture.err(),
            "Call to ComputeExpression with an invalid index 5\n"
            "No expression structure or spline has been created with this index\n"
            "Terminating program\n");

  Args a;
  const int rsm = a.Create(Write("two.rsm", kTwoResponses));
  ASSERT_GE(rsm, 0);
  capture.clear();
  // A response surface is a valid id but a kind this form does not evaluate.
  EXPECT_EQ(qor::GuardStatus("t", [&] { return ComputeExpression(rsm, 0, 0) > 0 ? 0 : 0; }), 1);
  EXPECT_EQ(capture.err(), "Call to ComputeExpression with unknown object type (2).\n");
}

}  // namespace

// ---- expected units -------------------------------------------------------------------

namespace {

using StringObjectUnits = qortest::TableFilesTest;

// The table's units are converted to those the caller expects before the
// interpolation is built: bar to Pa on axis 1, degC to K for the values.
TEST_F(StringObjectUnits, TablesAreBuiltInTheExpectedUnits) {
  // Axis 1 is in bar and the values in degC; axis 2 has no unit.
  const std::string path = Write("u.tab",
                                 "# Table format: 2D\n"
                                 "# axis1_unit = bar\n"
                                 "# table_unit = degC\n"
                                 "2 2\n1 2\n0 1\n10 20 30 40\n");
  Args a;
  char kelvin[] = "K", pascal[] = "Pa";
  // Target units: the values first, then axis 1; the null entry leaves axis 2 as it is.
  char *units[3] = {kelvin, pascal, nullptr};
  const int id = strinitu_(path.c_str(), &a.dim, nullptr, &a.nvars, &a.interp, a.bounds, a.ends,
                           a.slopes, &a.disc, units);
  // err() is the TableFilesTest fixture's own error text.
  ASSERT_GE(id, 0) << err();
  // 10 + 10 (x1 - 1 bar) + 20 x2 in degC, at x1 = 1.5 bar, x2 = 0.5.
  EXPECT_NEAR(Eval(id, {1.5e5, 0.5}), 25.0 + 273.15, 1e-9);
  // 10 degC per bar is 10 K per 1e5 Pa, since a step in degrees equals a step in kelvin.
  EXPECT_NEAR(EvalD(id, 1, {1.5e5, 0.5}), 10.0 / 1e5, 1e-15);
}

}  // namespace
