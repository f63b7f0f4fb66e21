// The numbered Jacobian files of small linear circuits, checked value by value
// against their hand-computed linear models, their layouts, names and
// numbering, the failure paths, and the loop over requested times in a step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/jacobian_circuits.h"
#include "../../support/jacobian_file_reader.h"
#include "../../support/linearisation_circuits.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

namespace fs = std::filesystem;
using qortest::ModelSizes;
using qortest::Request;
using qortest::ExpectNear;
using qortest::Format;
using qortest::Header;
using qortest::JacobianFile;
using qortest::Printed;
using qortest::Rows;

// A run of one test circuit whose files live in a fresh directory, the
// circuit named <dir>/c_ (so the Jacobian stem is <dir>/c_.jac).
class JacobianRun {
 public:
  explicit JacobianRun(const ModelSizes &sizes, const char *extension = nullptr)
      : model_(sizes) {
    std::string pattern = (fs::temp_directory_path() / "qor_jac_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
    EXPECT_FALSE(directory_.empty());
    ConstructFileNames(model_.system(), (directory_ / "c_").c_str(), extension);
  }
  ~JacobianRun() {
    QorCallAtEnd(0);
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  JacobianRun(const JacobianRun &) = delete;
  JacobianRun &operator=(const JacobianRun &) = delete;

  GlobalSystem *system() const { return model_.system(); }
  // Controls are fixed variables of the model: the linearisation perturbs
  // their values directly.
  void FixControls(std::vector<int> controls) const {
    SetGlobalSystemFixed(model_.system(), static_cast<int>(controls.size()), controls.data());
  }
  std::string Path(const std::string &name) const { return (directory_ / name).string(); }

 private:
  qortest::TestModel model_;
  fs::path directory_;
};

// Accuracy of a finite-difference linearisation of these order-one models.
constexpr double kLinearised = 1e-8;

// --------------------------------------------------------- linear models

// The mass-spring-damper at t = 0.5: header "2 1 1", A, B, C, D, index 0 and
// the two free values exactly as the run holds them.
TEST(JacobianFiles, MassSpringDamperFileHoldsItsStateSpaceModel) {
  JacobianRun run(qortest::MassSpringDamper::Sizes());
  run.FixControls({qortest::MassSpringDamper::kForce});
  qortest::SetRequest({2, {}, {qortest::MassSpringDamper::kForce},
                       {qortest::MassSpringDamper::kPosition}});
  double y[2] = {0.3, -0.1};
  double yp[2] = {-0.1, (0.0 - 0.4 * -0.1 - 8.0 * 0.3) / 2.0};
  qortest::CaptureMessages capture;
  DDoLinearAnalysis(run.system(), 2, 0.5, y, yp);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(islinearization_(), 0);

  JacobianFile file(run.Path("c_.jac0"));
  ASSERT_EQ(file.size(), 10u);
  EXPECT_EQ(file.Next(), Header(2, 1, 1, 0.5));
  EXPECT_EQ(file.line(0), "2 1 1      5.00000000000000e-01");
  ExpectNear(file.Matrix(2, 2), {{0, 1}, {-4, -0.2}}, kLinearised, "A");
  ExpectNear(file.Matrix(2, 1), {{0}, {0.5}}, kLinearised, "B");
  ExpectNear(file.Matrix(1, 2), {{1, 0}}, kLinearised, "C");
  ExpectNear(file.Matrix(1, 1), {{0}}, kLinearised, "D");
  EXPECT_EQ(file.Next(), "Index of nilpotency is 0");
  EXPECT_EQ(file.Values(2), (std::vector<double>{0.3, -0.1}));
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(fs::exists(run.Path("c_.jac1")));
}

// Expected linear model of the RC network's two own unknowns (see
// jacobian_circuits.h).
const Rows kRcA = {{-1, 1}, {-1.0 / 3, 1.0 / 3}};
const Rows kRcB = {{0}, {0}};
const Rows kRcB1 = {{0}, {2.0 / 3}};
const Rows kRcC = {{-0.5, 0.5}, {0, -1}};
const Rows kRcD = {{0}, {1}};
const Rows kRcD1 = {{0}, {0}};

struct RcModel {
  Rows A, B, C, D, B1, D1;
  std::vector<double> free;
};

// Writes the RC network padded with `padding` decoupled states and reads the
// file back: header, A, B, C, D, index 1, B1, D1, free values.
template <int padding>
RcModel WriteRcNetwork() {
  using Circuit = qortest::RCNetwork<padding>;
  const int s = 2 + padding;
  JacobianRun run(Circuit::Sizes());
  run.FixControls({Circuit::kSource});
  qortest::SetRequest({s, {}, {Circuit::kSource}, {Circuit::kCapacitorCurrent, Circuit::kSourceCurrent}});
  std::vector<double> y(static_cast<size_t>(s)), yp(static_cast<size_t>(s));
  y[0] = 0.2;
  y[1] = 0.4 / 3.0;  // the node at u = 0: vn = (R2 u + R1 vc) / (R1 + R2)
  yp[0] = (y[1] - y[0]) / (2.0 * 0.5);
  for (int k = 2; k < s; ++k) {
    y[k] = 0.01 * k;
    yp[k] = -y[k];
  }
  qortest::CaptureMessages capture;
  DDoLinearAnalysis(run.system(), s, 0.25, y.data(), yp.data());
  EXPECT_EQ(capture.err(), "");

  JacobianFile file(run.Path("c_.jac0"));
  EXPECT_EQ(file.Next(), Header(s, 1, 2, 0.25));
  RcModel m;
  m.A = file.Matrix(s, s);
  m.B = file.Matrix(s, 1);
  m.C = file.Matrix(2, s);
  m.D = file.Matrix(2, 1);
  EXPECT_EQ(file.Next(), "Index of nilpotency is 1");
  m.B1 = file.Matrix(s, 1);
  m.D1 = file.Matrix(2, 1);
  m.free = file.Values(s);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(m.free, Printed(y));
  return m;
}

Rows Block(const Rows &m, int rows, int columns) {
  Rows out;
  for (int r = 0; r < rows; ++r) out.emplace_back(m[r].begin(), m[r].begin() + columns);
  return out;
}

// The algebraic node needs one differentiation: index 1, the source's
// derivative enters through B1, and C folds in the capacitor current C vc'.
TEST(JacobianFiles, RcNetworkWithAnAlgebraicNodeHasIndexOne) {
  const RcModel m = WriteRcNetwork<0>();
  ExpectNear(m.A, kRcA, kLinearised, "A");
  ExpectNear(m.B, kRcB, kLinearised, "B");
  ExpectNear(m.B1, kRcB1, kLinearised, "B1");
  ExpectNear(m.C, kRcC, kLinearised, "C");
  ExpectNear(m.D, kRcD, kLinearised, "D");
  ExpectNear(m.D1, kRcD1, kLinearised, "D1");
}

// Padded beyond 50 free unknowns the column-compressed path gives the same
// entries for the network's own unknowns, and the padding its own decay.
TEST(JacobianFiles, PaddedRcNetworkTakesTheColumnCompressedPathToTheSameModel) {
  const RcModel dense = WriteRcNetwork<0>();
  const RcModel padded = WriteRcNetwork<60>();
  ExpectNear(Block(padded.A, 2, 2), dense.A, 1e-10, "A");
  ExpectNear(Block(padded.B, 2, 1), dense.B, 1e-10, "B");
  ExpectNear(Block(padded.B1, 2, 1), dense.B1, 1e-10, "B1");
  ExpectNear(Block(padded.C, 2, 2), dense.C, 1e-10, "C");
  ExpectNear(padded.D, dense.D, 1e-10, "D");
  ExpectNear(padded.D1, dense.D1, 1e-10, "D1");
  for (int r = 2; r < 62; ++r) {
    for (int c = 0; c < 62; ++c) {
      EXPECT_NEAR(padded.A[r][c], r == c ? -1.0 : 0.0, kLinearised) << r << ", " << c;
    }
    EXPECT_EQ(padded.B1[r][0], 0.0);
    // The network's rows do not see the padding.
    EXPECT_EQ(padded.A[0][r], 0.0);
    EXPECT_EQ(padded.A[1][r], 0.0);
  }
}

// ------------------------------------------------------------- layouts

// No controls and no observers: the header "2 0 0", A, the index, the free
// values and nothing else.
TEST(JacobianFiles, WithoutControlsOrObserversOnlyAAndTheValuesAreWritten) {
  JacobianRun run(qortest::MassSpringDamper::Sizes());
  qortest::SetRequest({2, {}, {}, {}});
  double y[2] = {1.0, 2.0}, yp[2] = {2.0, -4.4};
  DDoLinearAnalysis(run.system(), 2, 3.0, y, yp);
  JacobianFile file(run.Path("c_.jac0"));
  EXPECT_EQ(file.Next(), Header(2, 0, 0, 3.0));
  ExpectNear(file.Matrix(2, 2), {{0, 1}, {-4, -0.2}}, kLinearised, "A");
  EXPECT_EQ(file.Next(), "Index of nilpotency is 0");
  EXPECT_EQ(file.Values(2), (std::vector<double>{1.0, 2.0}));
  EXPECT_TRUE(file.AtEnd());
}

// Every unknown fixed, with a control and two observers: "0 1 2", D, the
// index 0, and no free values.
TEST(JacobianFiles, WithEveryUnknownFixedOnlyDIsWritten) {
  using Circuit = qortest::RCNetwork<0>;
  JacobianRun run(Circuit::Sizes());
  run.FixControls({Circuit::kSource});
  qortest::SetRequest({2, {0, 1}, {Circuit::kSource}, {Circuit::kCapacitorCurrent, Circuit::kSourceCurrent}});
  double y[2] = {0.2, 0.4 / 3.0}, yp[2] = {-1.0 / 15.0, 0.0};
  qortest::CaptureMessages capture;
  DDoLinearAnalysis(run.system(), 2, 1.0, y, yp);
  EXPECT_EQ(capture.err(), "");
  JacobianFile file(run.Path("c_.jac0"));
  EXPECT_EQ(file.Next(), Header(0, 1, 2, 1.0));
  ExpectNear(file.Matrix(2, 1), kRcD, kLinearised, "D");
  EXPECT_EQ(file.Next(), "Index of nilpotency is 0");
  EXPECT_TRUE(file.AtEnd());
}

// A batch extension follows the number.
TEST(JacobianFiles, BatchExtensionFollowsTheNumber) {
  JacobianRun run(qortest::Decay::Sizes(), "b2");
  qortest::SetRequest({1, {}, {}, {}});
  double y[1] = {1.0}, yp[1] = {-1.0};
  DDoLinearAnalysis(run.system(), 1, 0.0, y, yp);
  DDoLinearAnalysis(run.system(), 1, 1.0, y, yp);
  EXPECT_TRUE(fs::exists(run.Path("c_.jac0.b2")));
  EXPECT_TRUE(fs::exists(run.Path("c_.jac1.b2")));
  EXPECT_FALSE(fs::exists(run.Path("c_.jac0")));
}

// --------------------------------------------------- numbering, failures

// x' = -x + z, 0 = u - 1 on the dense path: the reduction fails, the file
// is deleted and its number stays used; with z fixed the next one succeeds
// as .jac1.
TEST(JacobianFiles, FailedReductionDeletesItsFileAndKeepsItsNumber) {
  JacobianRun run(qortest::ControlOnlyRow::Sizes());
  run.FixControls({qortest::ControlOnlyRow::kControl});
  qortest::SetRequest({2, {}, {qortest::ControlOnlyRow::kControl}, {}});
  SetVar(qortest::ControlOnlyRow::kControl, 1.0);
  double y[2] = {1.0, 1.0}, yp[2] = {0.0, 0.0};
  qortest::CaptureMessages capture;
  DDoLinearAnalysis(run.system(), 2, 0.5, y, yp);
  EXPECT_EQ(capture.err(),
            "\n\nUnable to complete linearization.\n"
            "\n\nWas not able to reduce implicit system.\n"
            "Linearization at time 5.000000e-01 unsuccessful\n");
  EXPECT_FALSE(fs::exists(run.Path("c_.jac0")));
  EXPECT_EQ(islinearization_(), 0);

  capture.clear();
  qortest::SetRequest({2, {1}, {qortest::ControlOnlyRow::kControl}, {}});
  DDoLinearAnalysis(run.system(), 2, 0.75, y, yp);
  EXPECT_EQ(capture.err(), "");
  JacobianFile file(run.Path("c_.jac1"));
  EXPECT_EQ(file.Next(), Header(1, 1, 0, 0.75));
  ExpectNear(file.Matrix(1, 1), {{-1}}, kLinearised, "A");
  ExpectNear(file.Matrix(1, 1), {{0}}, kLinearised, "B");
  EXPECT_EQ(file.Next(), "Index of nilpotency is 0");
  EXPECT_EQ(file.Values(1), (std::vector<double>{1.0}));
  EXPECT_TRUE(file.AtEnd());
}

// A matrix routine that fails (here: a control that names no variable)
// reports itself, then the file goes and the failure line follows.
TEST(JacobianFiles, FailedMatrixRoutineDeletesItsFile) {
  JacobianRun run(qortest::MassSpringDamper::Sizes());
  qortest::SetRequest({2, {}, {99}, {}});
  double y[2] = {0.0, 0.0}, yp[2] = {0.0, 0.0};
  qortest::CaptureMessages capture;
  DDoLinearAnalysis(run.system(), 2, 2.0, y, yp);
  EXPECT_NE(capture.err().find("DComputeB"), std::string::npos) << capture.err();
  EXPECT_NE(capture.err().find("Linearization at time 2.000000e+00 unsuccessful\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(run.Path("c_.jac0")));
  EXPECT_EQ(qor::JacobianFileIndex(), 1);
  EXPECT_EQ(islinearization_(), 0);
}

// A file that does not open is reported and uses up its number.
TEST(JacobianFiles, UnopenableFileUsesUpItsNumber) {
  JacobianRun run(qortest::Decay::Sizes());
  ConstructFileNames(run.system(), run.Path("missing/c_").c_str(), nullptr);
  qortest::SetRequest({1, {}, {}, {}});
  double y[1] = {1.0}, yp[1] = {-1.0};
  qortest::CaptureMessages capture;
  DDoLinearAnalysis(run.system(), 1, 0.0, y, yp);
  EXPECT_EQ(capture.err(), "\n\nUnable to open file for linear analysis results.\n\n");
  EXPECT_EQ(qor::JacobianFileIndex(), 1);
  fs::create_directory(run.Path("missing"));
  DDoLinearAnalysis(run.system(), 1, 1.0, y, yp);
  EXPECT_TRUE(fs::exists(run.Path("missing/c_.jac1")));
  EXPECT_FALSE(fs::exists(run.Path("missing/c_.jac0")));
}

// A file that cannot be written in full (here the device that is always
// full) is not left behind as if it held a model.
TEST(JacobianFiles, FileCutShortCountsAsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  JacobianRun run(qortest::Decay::Sizes());
  fs::create_symlink("/dev/full", run.Path("c_.jac0"));
  qortest::SetRequest({1, {}, {}, {}});
  double y[1] = {1.0}, yp[1] = {-1.0};
  qortest::CaptureMessages capture;
  DDoLinearAnalysis(run.system(), 1, 0.5, y, yp);
  EXPECT_EQ(capture.err(), "Linearization at time 5.000000e-01 unsuccessful\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(run.Path("c_.jac0"))));
  EXPECT_EQ(islinearization_(), 0);
}

// The end of the run resets the numbering, so the next run starts at .jac0.
TEST(JacobianFiles, NumberingRestartsAtZeroInTheNextRun) {
  JacobianRun run(qortest::Decay::Sizes());
  qortest::SetRequest({1, {}, {}, {}});
  double y[1] = {1.0}, yp[1] = {-1.0};
  DDoLinearAnalysis(run.system(), 1, 0.0, y, yp);
  DDoLinearAnalysis(run.system(), 1, 1.0, y, yp);
  EXPECT_EQ(qor::JacobianFileIndex(), 2);
  QorCallAtEnd(0);
  EXPECT_EQ(qor::JacobianFileIndex(), 0);
  fs::remove(run.Path("c_.jac0"));
  y[0] = 0.5;
  DDoLinearAnalysis(run.system(), 1, 0.0, y, yp);
  JacobianFile file(run.Path("c_.jac0"));
  EXPECT_EQ(file.Next(), Header(1, 0, 0, 0.0));
  file.Matrix(1, 1);
  file.Next();
  EXPECT_EQ(file.Values(1), (std::vector<double>{0.5}));
}

// ------------------------------------------------------------ on demand

struct MatrixDeleter {
  void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
};
using MatrixPtr = std::unique_ptr<SparseMatrix, MatrixDeleter>;

Rows Read(SparseMatrix *m) {
  Rows out(static_cast<size_t>(m->rows), std::vector<double>(static_cast<size_t>(m->columns)));
  for (int i = 0; i < m->rows; ++i)
    for (int j = 0; j < m->columns; ++j) out[i][j] = GetMatValue(m, i, j);
  return out;
}

// The reduced model goes into the caller's matrices; the index is printed on
// standard output; no file is written.
TEST(JacobianFiles, OnDemandFillsTheCallersMatrices) {
  using Circuit = qortest::RCNetwork<0>;
  JacobianRun run(Circuit::Sizes());
  run.FixControls({Circuit::kSource});
  qortest::SetRequest({2, {}, {Circuit::kSource}, {Circuit::kCapacitorCurrent, Circuit::kSourceCurrent}});
  MatrixPtr A(GetSparseMatrixPtr(2, 2, 0)), B(GetSparseMatrixPtr(1, 2, 0)),
      C(GetSparseMatrixPtr(2, 2, 0)), D(GetSparseMatrixPtr(1, 2, 0));
  double y[2] = {0.2, 0.4 / 3.0}, yp[2] = {-1.0 / 15.0, 0.0};
  qortest::CaptureMessages capture;
  EXPECT_EQ(DDoLinearAnalysisOnDemand(run.system(), 2, 0.0, y, yp, A.get(), B.get(), C.get(),
                                      D.get()),
            1);
  EXPECT_EQ(capture.out(), "Index of nilpotency is 1\n");
  EXPECT_EQ(capture.err(), "");
  ExpectNear(Read(A.get()), kRcA, kLinearised, "A");
  ExpectNear(Read(B.get()), kRcB, kLinearised, "B");
  ExpectNear(Read(C.get()), kRcC, kLinearised, "C");
  ExpectNear(Read(D.get()), kRcD, kLinearised, "D");
  EXPECT_FALSE(fs::exists(run.Path("c_.jac0")));
  EXPECT_EQ(islinearization_(), 0);
}

TEST(JacobianFiles, OnDemandReportsAFailedReduction) {
  JacobianRun run(qortest::ControlOnlyRow::Sizes());
  run.FixControls({qortest::ControlOnlyRow::kControl});
  qortest::SetRequest({2, {}, {qortest::ControlOnlyRow::kControl}, {}});
  MatrixPtr A(GetSparseMatrixPtr(2, 2, 0)), B(GetSparseMatrixPtr(1, 2, 0));
  double y[2] = {1.0, 1.0}, yp[2] = {0.0, 0.0};
  qortest::CaptureMessages capture;
  EXPECT_EQ(DDoLinearAnalysisOnDemand(run.system(), 2, 0.0, y, yp, A.get(), B.get(), nullptr,
                                      nullptr),
            0);
  EXPECT_EQ(capture.out(), "");
}

// ------------------------------------------------- requested times in a step

// The decay y' = -y over the step [2, 2.5], its history the quadratic
// through e^-2, e^-2.25 and e^-2.5 in divided-difference form (order 2,
// psi = (0.25, 0.5)): its error against e^-t stays below 2e-4 in the step.
struct DecayHistory {
  double phi[3];
  // The integrator keeps six step sums; the interpolation reads one beyond
  // the order.
  double psi[6] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5};
  DecayHistory() {
    const double y0 = std::exp(-2.5), y1 = std::exp(-2.25), y2 = std::exp(-2.0);
    const double d01 = (y0 - y1) / 0.25, d12 = (y1 - y2) / 0.25;
    phi[0] = y0;
    phi[1] = y0 - y1;
    phi[2] = 0.25 * 0.5 * (d01 - d12) / 0.5;
  }
};

void ArmTimes(const std::vector<double> &times, double start) {
  qortest::SetRequest({1, {}, {}, {}});
  qor::LADetails &la = qor::LARequest();
  la.LA_times = times;
  la.num_LA_times = static_cast<int>(times.size());
  la.linear_analysis = 1;
  la.first_visit = 1;
  CheckForLATime(start);  // the start-up positions the cursor
}

double FreeValue(const std::string &path, double *time) {
  JacobianFile file(path);
  std::istringstream header(file.Next());
  int s = 0, nc = 0, no = 0;
  header >> s >> nc >> no >> *time;
  file.Matrix(1, 1);
  EXPECT_EQ(file.Next(), "Index of nilpotency is 0");
  return file.Values(1).at(0);
}

// Three requested times inside one step are served in time order, each at
// its own interpolated state.
TEST(JacobianFiles, RequestedTimesInsideAStepAreEachServedAtTheirOwnState) {
  JacobianRun run(qortest::Decay::Sizes());
  ArmTimes({2.1, 2.2, 2.3, 4.0}, 0.0);
  DecayHistory history;
  double y[1] = {0.0}, yp[1] = {0.0};
  LACheckLoop(run.system(), 2.5, 2.5, y, yp, 1, 2, history.phi, history.psi);
  const double times[] = {2.1, 2.2, 2.3};
  for (int k = 0; k < 3; ++k) {
    double t = 0.0;
    const double value = FreeValue(run.Path("c_.jac" + std::to_string(k)), &t);
    EXPECT_EQ(t, times[k]);
    EXPECT_NEAR(value, std::exp(-times[k]), 1e-3) << k;
    EXPECT_NEAR(value, std::exp(-times[k]), 2e-4) << k;
  }
  EXPECT_FALSE(fs::exists(run.Path("c_.jac3")));
  EXPECT_EQ(ThereIsLA(), 1);  // 4.0 is still to come
}

// A limit before the step end (a located discontinuity's left time) serves
// only the times up to it; the rest wait for the steps after the restart.
TEST(JacobianFiles, TimesBeyondTheLimitWaitForTheNextStep) {
  JacobianRun run(qortest::Decay::Sizes());
  ArmTimes({2.1, 2.3}, 0.0);
  DecayHistory history;
  double y[1] = {0.0}, yp[1] = {0.0};
  LACheckLoop(run.system(), 2.5, 2.2, y, yp, 1, 2, history.phi, history.psi);
  EXPECT_TRUE(fs::exists(run.Path("c_.jac0")));
  EXPECT_FALSE(fs::exists(run.Path("c_.jac1")));
  LACheckLoop(run.system(), 2.5, 2.5, y, yp, 1, 2, history.phi, history.psi);
  double t = 0.0;
  EXPECT_NEAR(FreeValue(run.Path("c_.jac1"), &t), std::exp(-2.3), 2e-4);
  EXPECT_EQ(t, 2.3);
}

}  // namespace
