// The PID controller called directly through the discontinuity harness: its
// parts, the plain limiter and the three anti-windup methods with their limit
// state under the discontinuity protocol, and its checks.
#include <string>
#include <vector>

#include "circuit/submodels/submodels.h"
#include "qorpid_circuit.h"
#include "support/fixture_network.h"
#include "support/submodel_run.h"

namespace {

using qortest::FatalLines;

enum { kNothing = QOR_DISCON_CHECKING, kCrossing = QOR_DISCON_LOCATE };

// A PI controller with output limited to [0, 1]: Kp 1, Ki 0.5, back
// calculation gain 2.
struct Pid {
  double RP[7] = {1.0, 0.5, 0.0, 1.0, 0.0, 1.0, 2.0};
  int IP[3] = {2, 2, 1};
  int IS[2] = {0, 0};
  double integral = 0.0, filter = 0.0;
  double out = -9.0, dIntegral = -9.0, dFilter = -9.0, proportional = -9.0, derivative = -9.0;
  bool withIntegral = true, withFilter = false;

  void Init() {
    int n = 1;
    pid001in_(&n, RP, IP, IS, withFilter ? &filter : nullptr, withIntegral ? &integral : nullptr);
  }
  void Run(double error, int flag) {
    int n = 1;
    double *f = withFilter ? &filter : nullptr, *df = withFilter ? &dFilter : nullptr;
    double *i = withIntegral ? &integral : nullptr, *di = withIntegral ? &dIntegral : nullptr;
    pid001_(&n, &out, &error, f, df, i, di, &proportional, withFilter ? &derivative : nullptr, RP, IP, IS,
            &flag);
  }
};

struct PidTest : qortest::SubmodelRun {
  // Puts the run in the evaluation state and returns its flag.
  int Mode(qortest::Eval mode) {
    switch (mode) {
      case qortest::Eval::FirstCall: run.firstCall(); return 0;
      case qortest::Eval::Free: run.free(); return 0;
      case qortest::Eval::Locked: run.locked(); return 1;
      case qortest::Eval::Checking: run.checking(); return 2;
    }
    return 0;
  }
};

// One evaluation of a sequence: the error and integral state it sees, what it
// must give and what it must report (getnfg_ afterwards).
struct Row {
  qortest::Eval mode;
  double error, integral;
  double out, dIntegral;
  int state, report;
  const char *why;
};

void RunRows(PidTest &t, Pid &pid, std::initializer_list<Row> rows) {
  int k = 0;
  for (const Row &r : rows) {
    const int flag = t.Mode(r.mode);
    pid.integral = r.integral;
    pid.Run(r.error, flag);
    const std::string where = "row " + std::to_string(k++) + ": " + r.why;
    EXPECT_DOUBLE_EQ(pid.out, r.out) << where;
    EXPECT_DOUBLE_EQ(pid.dIntegral, r.dIntegral) << where;
    EXPECT_EQ(pid.IS[0], r.state) << where;
    if (r.mode == qortest::Eval::Checking) {
      EXPECT_EQ(t.run.reported(), r.report) << where;
    }
  }
}

using qortest::Eval;

TEST_F(PidTest, PartsOfAFullController) {
  Pid pid;
  pid.IP[0] = 1;
  pid.IP[1] = 1;
  pid.RP[2] = 3.0;   // Kd
  pid.RP[3] = 0.5;   // tau
  pid.withFilter = true;
  pid.Init();
  pid.integral = 0.25;
  pid.filter = 0.2;
  pid.Run(2.0, 0);
  EXPECT_EQ(pid.proportional, 2.0);
  EXPECT_EQ(pid.dIntegral, 1.0);
  const double dFilter = (2.0 - 0.2) / 0.5;
  EXPECT_EQ(pid.dFilter, dFilter);
  EXPECT_EQ(pid.derivative, dFilter * 3.0);
  EXPECT_EQ(pid.out, (2.0 + 0.25) + dFilter * 3.0);  // unlimited
  EXPECT_EQ(err(), "");
}

TEST_F(PidTest, AnOutputAtALimitIsAtTheLimit) {
  for (int method : {1, 2, 3}) {
    Pid pid;
    pid.IP[2] = method;
    pid.Init();
    SCOPED_TRACE("method " + std::to_string(method));
    RunRows(*this, pid,
            {{Eval::Free, 1.0, 0.0, 1.0, method == 3 ? 0.5 : 0.0, 1, 0, "unlimited output exactly 1"},
             {Eval::Free, -0.5, 0.5, 0.0, method == 3 ? -0.25 : 0.0, -1, 0, "unlimited output exactly 0"}});
  }
}

// Before the first free evaluation the state is -2: the limiter returns the
// output and method 1 stops the integrator; method 2 leaves the output alone;
// method 3 treats it as the minimum.
TEST_F(PidTest, NoStateChosenYet) {
  struct Case {
    int method;
    double out, dIntegral;
    int checkingReport;
  };
  const Case cases[] = {{1, 1.5, 0.0, kCrossing}, {2, 1.5, 0.75, kNothing}, {3, 0.0, 0.75 - 2.0 * 1.5, kCrossing}};
  for (const Case &c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method));
    Pid pid;
    pid.IP[2] = c.method;
    pid.Init();
    ASSERT_EQ(pid.IS[0], -2);
    RunRows(*this, pid,
            {{Eval::Locked, 1.5, 0.0, c.out, c.dIntegral, -2, 0, "locked: held"},
             {Eval::Checking, 1.5, 0.0, c.out, c.dIntegral, -2, c.checkingReport, "checking: held"}});
  }
  EXPECT_EQ(err(), "");
}

TEST_F(PidTest, ConditionalIntegrationHoldsWhileTheErrorDrivesOut) {
  Pid pid;
  pid.IP[2] = 2;
  pid.Init();
  RunRows(*this, pid,
          {{Eval::Free, 2.0, 0.0, 1.0, 0.0, 1, 0, "above the maximum"},
           {Eval::Free, 0.5, 0.0, 1.0, 0.0, 1, 0, "below it, the error still positive: held"},
           {Eval::Checking, -0.1, 0.5, 1.0, 0.0, 1, kCrossing, "error no longer positive: report"},
           {Eval::Locked, -0.1, 0.5, 1.0, 0.0, 1, 0, "locked: still held"},
           {Eval::Free, -0.1, 0.5, 0.4, -0.05, 0, 0, "free: leaves, integrator on"},
           {Eval::Free, -1.0, -0.5, 0.0, 0.0, -1, 0, "at the minimum"},
           {Eval::Free, -0.2, 0.5, 0.0, 0.0, -1, 0, "above it, error still negative: held"},
           {Eval::Checking, 0.1, 0.5, 0.0, 0.0, -1, kCrossing, "error positive: report"},
           {Eval::Free, 0.1, 0.5, 0.6, 0.05, 0, 0, "leaves the minimum"},
           {Eval::Checking, 0.2, 0.5, 0.7, 0.1, 0, kNothing, "inside: nothing"},
           {Eval::Checking, 0.2, 0.9, 1.1, 0.1, 0, kCrossing, "would reach the maximum"}});
}

TEST_F(PidTest, BackCalculationPullsTheIntegratorBack) {
  Pid pid;
  pid.IP[2] = 3;
  pid.Init();
  RunRows(*this, pid,
          {{Eval::Free, 1.0, 0.5, 1.0, 0.5 - 2.0 * 0.5, 1, 0, "0.5 above the maximum"},
           {Eval::Checking, 0.5, 0.4, 1.0, 0.25 - 2.0 * -0.1, 1, kCrossing, "held below it: pushed up, report"},
           {Eval::Free, 0.5, 0.4, 0.9, 0.25, 0, 0, "free: leaves"},
           {Eval::Locked, -0.5, -0.5, -1.0, -0.25, 0, 0, "locked: the state stays, the output unlimited"}});
}

TEST_F(PidTest, BackCalculationWithoutGainLetsTheIntegratorRun) {
  Pid pid;
  pid.IP[2] = 3;
  pid.RP[6] = 0.0;
  pid.Init();
  RunRows(*this, pid, {{Eval::Free, 3.0, 1.0, 1.0, 1.5, 1, 0, "at the maximum, integrator on"}});
}

TEST_F(PidTest, StopIntegratorAtALimit) {
  Pid pid;
  pid.Init();
  RunRows(*this, pid,
          {{Eval::Free, 2.0, 0.0, 1.0, 0.0, 1, 0, "at the maximum: stopped"},
           {Eval::Checking, 0.5, 0.0, 1.0, 0.0, 1, kCrossing, "held, unlimited output below it"},
           {Eval::Free, 0.5, 0.0, 0.5, 0.25, 0, 0, "free: leaves"}});
}

// P and PD controllers use the plain limiter and have no anti-windup method.
TEST_F(PidTest, ProportionalControllerUsesThePlainLimiter) {
  Pid pid;
  pid.IP[0] = 4;
  pid.IP[2] = 5;
  pid.withIntegral = false;
  pid.Init();
  EXPECT_EQ(err(), "");
  RunRows(*this, pid,
          {{Eval::Free, 1.5, 0.0, 1.0, -9.0, 1, 0, "at the maximum"},
           {Eval::Checking, 0.5, 0.0, 1.0, -9.0, 1, kCrossing, "held"},
           {Eval::Free, 0.5, 0.0, 0.5, -9.0, 0, 0, "free"}});
  EXPECT_EQ(pid.proportional, 0.5);
}

TEST_F(PidTest, UnlimitedOutput) {
  Pid pid;
  pid.IP[1] = 1;
  pid.IP[2] = 9;  // not checked without limits
  pid.Init();
  RunRows(*this, pid, {{Eval::Free, 4.0, 1.0, 5.0, 2.0, -2, 0, "no limit, state untouched"}});
}

TEST_F(PidTest, Checks) {
  struct Case {
    int IP[3];
    double tau, lo, hi;
    std::string message;
  };
  const Case cases[] = {
      {{2, 2, 5}, 1.0, 0.0, 1.0, "\nanti windup method 5 must be in range [1..3].\n"},
      {{1, 1, 1}, 0.0, 0.0, 1.0, "Time constant value (0.000000e+00) must be positive.\n"},
      {{3, 2, 1}, -1.0, 1.0, 1.0,
       "Time constant value (-1.000000e+00) must be positive.\n"
       "Minimum permitted output value (1.000000e+00) must be lower than maximum permitted output value "
       "(1.000000e+00).\n"},
      {{0, 3, 1}, 1.0, 0.0, 1.0,
       "\ncontroller type must be in range [1..4].\n\nlimit output must be in range [1..2].\n"},
  };
  for (const Case &c : cases) {
    capture.clear();
    Pid pid;
    std::copy(c.IP, c.IP + 3, pid.IP);
    pid.RP[3] = c.tau;
    pid.RP[4] = c.lo;
    pid.RP[5] = c.hi;
    EXPECT_EQ(ExitStatus([&] { pid.Init(); }), 1) << c.message;
    EXPECT_EQ(err(), c.message + FatalLines("PID001", 1));
  }
}

}  // namespace

namespace {

// The PI loop qorpid_ through the exports: set point 1, Kp 2, Ki 1, output
// limited to [0, 0.5] with conditional integration, driving T' = u from 0.
// The output stays at its maximum while the error is positive, the
// integrator stopped, so T = t / 2 until T reaches the set point at t = 2;
// there the integral is still 0 and the output falls to 0.
class PiLoop : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qorpid_"; }
  const QorCircuitDescriptor *Circuit() const override { return qorpid_circuit(); }
};

enum PiSlot { kError = 1, kT = 2, kOutput = 3, kIntegral = 4 };

TEST_F(PiLoop, SaturatesThenSettlesOnTheSetPoint) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  setfinaltime_(3.0);
  ASSERT_EQ(Init(8, 0.0, 1e-8), 0);
  for (int k = 1; k <= 6; ++k) ASSERT_EQ(Step(0.5 * k), 0) << k;
  ASSERT_EQ(STDSIMTerminate(), 0);
  const qortest::ResultsFile results = qortest::ReadResults(circuit + ".results");
  ASSERT_GT(results.rows.size(), 6u);
  for (const std::vector<double> &row : results.rows) {
    const double t = row[0];
    const double *v = &row[1];
    EXPECT_GE(v[kOutput], 0.0) << t;
    EXPECT_LE(v[kOutput], 0.5) << t;
    EXPECT_NEAR(v[kIntegral], 0.0, 1e-6) << t;
    if (t < 1.999) {
      EXPECT_NEAR(v[kOutput], 0.5, 1e-9) << t;
      EXPECT_NEAR(v[kT], 0.5 * t, 1e-6) << t;
    } else if (t > 2.001) {
      EXPECT_NEAR(v[kT], 1.0, 1e-6) << t;
      EXPECT_NEAR(v[kOutput], 0.0, 1e-6) << t;
    }
  }
  EXPECT_EQ(results.rows.back()[0], 3.0);
}

}  // namespace
