// Whole runs through the host exports with a linear-analysis request: the
// numbered Jacobian files written at the requested times by the running
// integrator, with the run's own state in them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/jacobian_circuits.h"
#include "model/circuit_descriptor.h"
#include "quentorix_.h"
#include "runtime/qorutils.h"

namespace {

namespace fs = std::filesystem;

const int kNoneAlgebraic[2] = {0, 0};

// The implicit integrator runs models with at least one implicit unknown:
// the velocity (mass-spring-damper) and the decaying value are declared
// implicit, though not algebraic.

// The mass-spring-damper starts at x = 1, v = 0 with no force; the force is a
// fixed variable (the request's control), the position an observer.
const int kForceFixed[1] = {qortest::MassSpringDamper::kForce};
void MassSpringDamperStart(GlobalSystem *, double *y) {
  y[0] = 1.0;
  y[1] = 0.0;
}
const QorCircuitDescriptor kMassSpringDamper = {
    "msd_", 1, 2, 4, 0, 0, 0, nullptr, 1, kForceFixed, kNoneAlgebraic,
    &MassSpringDamperStart, nullptr, nullptr, nullptr, &qortest::MassSpringDamper::Residual,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// The decay y' = -y from y(0) = 1.
void DecayStart(GlobalSystem *, double *y) { y[0] = 1.0; }
const QorCircuitDescriptor kDecay = {
    "decay_", 0, 1, 1, 0, 0, 0, nullptr, 0, nullptr, kNoneAlgebraic,
    &DecayStart, nullptr, nullptr, nullptr, &qortest::Decay::Residual,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// A circuit registered in this process, its files in a fresh directory.
class RequestedRun : public ::testing::Test {
 protected:
  void Start(const QorCircuitDescriptor &circuit) {
    char pattern[] = "/tmp/qor_jacrun_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    name = (dir / circuit.name).string();
    QorRegisterCircuit(&circuit);
    ASSERT_EQ(_constructFileNames(name.c_str(), nullptr), 0);
  }
  void TearDown() override {
    if (GetGlobalSystem() != nullptr) QORSignalModelUnload();
    QorRegisterCircuit(nullptr);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void Request(const std::string &text) const { std::ofstream(name + ".la") << text; }
  int Init(double printInterval, double tolerance, double finalTime) {
    setfinaltime_(finalTime);
    return STDSIMInitModel(0.0, printInterval, printInterval, tolerance, 0, 0, 0, 0, 8, 0, 0, 0,
                           nullptr, nullptr);
  }
  std::string Jac(int k) const { return name + ".jac" + std::to_string(k); }

  qortest::CaptureMessages capture;
  fs::path dir;
  std::string name;
};

struct JacFile {
  int s = -1, nc = -1, no = -1;
  double t = 0.0;
  std::vector<std::string> lines;  // after the header
};

JacFile ReadJac(const std::string &path) {
  JacFile f;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return f;
  std::istringstream header(line);
  header >> f.s >> f.nc >> f.no >> f.t;
  while (std::getline(in, line)) f.lines.push_back(line);
  return f;
}

std::vector<double> Numbers(const std::string &line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// x'' + 0.2 x' + 4 x = 0 from x = 1, v = 0: x = e^(-0.1 t) (cos wt + 0.1/w
// sin wt), v = -e^(-0.1 t) (4 / w) sin wt with w = sqrt(4 - 0.01).
void Exact(double t, double *x, double *v) {
  const double w = std::sqrt(4.0 - 0.01);
  *x = std::exp(-0.1 * t) * (std::cos(w * t) + 0.1 / w * std::sin(w * t));
  *v = -std::exp(-0.1 * t) * (4.0 / w) * std::sin(w * t);
}

// Times 1.5 and 0.5 (given out of order) inside host steps of 1: .jac0 at 0.5,
// .jac1 at 1.5, each with the model and the run's state at that time; the
// next run numbers from 0 again.
TEST_F(RequestedRun, MassSpringDamperFilesAtRequestedTimes) {
  Start(kMassSpringDamper);
  Request("2\n1.5\n0.5\n0 fixed states 1\n1\n2\n1\n3\n");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    ASSERT_EQ(Init(1.0, 1e-6, 2.0), 0) << capture.err() << capture.out();
    ASSERT_EQ(STDSIMdoAStep2(1.0, 0, 0, nullptr, nullptr), 0);
    ASSERT_EQ(STDSIMdoAStep2(2.0, 0, 0, nullptr, nullptr), 0);
    ASSERT_EQ(STDSIMTerminate(), 0);

    const double times[] = {0.5, 1.5};
    for (int k = 0; k < 2; ++k) {
      const JacFile f = ReadJac(Jac(k));
      ASSERT_EQ(f.lines.size(), 9u) << Jac(k);
      EXPECT_EQ(f.s, 2);
      EXPECT_EQ(f.nc, 1);
      EXPECT_EQ(f.no, 1);
      EXPECT_EQ(f.t, times[k]);
      const std::vector<std::vector<double>> want = {{0, 1}, {-4, -0.2}, {0}, {0.5}, {1, 0}, {0}};
      for (size_t r = 0; r < want.size(); ++r) {
        const std::vector<double> got = Numbers(f.lines[r]);
        ASSERT_EQ(got.size(), want[r].size()) << "line " << r;
        for (size_t c = 0; c < got.size(); ++c) EXPECT_NEAR(got[c], want[r][c], 1e-8) << r;
      }
      EXPECT_EQ(f.lines[6], "Index of nilpotency is 0");
      double x = 0.0, v = 0.0;
      Exact(times[k], &x, &v);
      EXPECT_NEAR(Numbers(f.lines[7]).at(0), x, 1e-4) << "x at " << times[k];
      EXPECT_NEAR(Numbers(f.lines[8]).at(0), v, 1e-4) << "v at " << times[k];
    }
    EXPECT_FALSE(fs::exists(Jac(2)));
  }
  EXPECT_EQ(capture.err().find("unsuccessful"), std::string::npos) << capture.err();
}

// Requested times close together share one integrator step at this
// tolerance: each file still holds the state at its own time.
TEST_F(RequestedRun, CloseTimesInOneStepAreEachWrittenAtTheirOwnState) {
  Start(kDecay);
  Request("3\n2.2\n2.3\n2.1\n0 fixed states 1\n0\n0\n");
  ASSERT_EQ(Init(5.0, 1e-4, 5.0), 0) << capture.err() << capture.out();
  ASSERT_EQ(STDSIMdoAStep2(5.0, 0, 0, nullptr, nullptr), 0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  const double times[] = {2.1, 2.2, 2.3};
  for (int k = 0; k < 3; ++k) {
    const JacFile f = ReadJac(Jac(k));
    ASSERT_EQ(f.lines.size(), 3u) << Jac(k);
    EXPECT_EQ(f.t, times[k]);
    EXPECT_NEAR(Numbers(f.lines[0]).at(0), -1.0, 1e-8);
    EXPECT_EQ(f.lines[1], "Index of nilpotency is 0");
    EXPECT_NEAR(Numbers(f.lines[2]).at(0), std::exp(-times[k]), 1e-3) << times[k];
  }
  EXPECT_FALSE(fs::exists(Jac(3)));
}

}  // namespace
