// The friction pipe against an independent scalar solve of the pipe equation
// from the components' cached states, its Newton start under the
// discontinuity protocol, the set-up functions, and the inertial pipe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "runtime/evaluation_memory.h"
#include "../support/flow_fixture.h"

namespace {

constexpr double kL = 10.0, kD = 0.02, kEps = 1e-5;
const double kA = std::numbers::pi * 0.01 * 0.01;

struct PipeOut {
  double m = 0, H = 0, Re = 0;
  int status = 0;
};

class FrictionPipe : public qortest::WaterFlow {
 protected:
  void SetUp() override {
    WaterFlow::SetUp();
    c1 = NewComponent();
    c2 = NewComponent();
  }

  PipeOut Pipe(double p1, double p2, double rho1, double rho2, int index = 1, int accel = 1,
               double A = kA, double gain = 1.0) {
    PipeOut r;
    const double L = kL, D = kD, eps = kEps;
    r.status = qortest::TpfRun::Guard([&] {
      tpf_pipe_fr2_(&p1, &p2, &rho1, &rho2, &c1, &c2, &index, &accel, &A, &L, &D, &eps, &gain,
                    &r.Re, &r.m, &r.H, &path);
    });
    return r;
  }

  // dm/dt of the inertial pipe of the same geometry at the given flow m.
  double Inertial(double m, int accel, double p1, double p2, double rho1, double rho2,
                  double *H = nullptr, double *Re = nullptr) {
    double A = kA, L = kL, D = kD, eps = kEps, gain = 1, h = 0, re = 0;
    int index = 1;
    const double dmdt = tpf_pipe_i2_(&p1, &p2, &rho1, &rho2, &c1, &c2, &index, &accel, &A, &L, &D,
                                     &m, &h, &eps, &gain, &re, &path);
    if (H != nullptr) *H = h;
    if (Re != nullptr) *Re = re;
    return dmdt;
  }

  // The pipe equation solved by bisection on the mass flux from the upstream
  // component's cached state: dP = f(Re) (L/D) G^2 v / 2 + zeta v G^2 / 2 +
  // acceleration G^2, with f from Churchill's equation.
  static double ExpectedFlux(double dP, const TpfComponent &up, double zeta, double accel_dv) {
    double mu = up.mu;
    auto losses = [&](double G) {
      double Re = G * kD / mu, eps_rel = kEps / kD;
      const double f = ff_churchill_(&Re, &eps_rel);
      return f * (kL / kD) * G * G * up.v / 2.0 + 0.5 * zeta * up.v * G * G + accel_dv * G * G;
    };
    double lo = 0.0, hi = 1e5;
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (lo + hi);
      (losses(mid) < dP ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  }

  int c1 = -1, c2 = -1, path = -1;
};

TEST_F(FrictionPipe, LiquidFlowMatchesTheScalarPipeEquation) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 300.0);
  Evaluation(First);
  const PipeOut r = Pipe(2e5, 1e5, rho1, rho2);
  ASSERT_EQ(r.status, 0);
  const TpfComponent &up = Record(c1);
  const double G = ExpectedFlux(1e5, up, 0.0, 0.0);
  EXPECT_NEAR(r.m, kA * G, 1e-9 * kA * G);
  EXPECT_NEAR(r.m, 1.3913794, 1e-7);  // the same solve, done once by hand
  EXPECT_DOUBLE_EQ(r.H, r.m * up.h);
  EXPECT_NEAR(r.Re, kD * G / up.mu, 1e-9 * r.Re);
  EXPECT_EQ(PathAt(path).singular_type, 0);
  EXPECT_EQ(PathAt(path).zeta_12, 0.0);
  EXPECT_EQ(PathAt(path).zeta_21, 0.0);
  EXPECT_EQ(PathAt(path).eps, kEps);

  Evaluation(Free);
  const PipeOut back = Pipe(1e5, 2e5, rho2, rho1);  // the same pair, pressures swapped
  const double Gback = ExpectedFlux(1e5, Record(c2), 0.0, 0.0);
  EXPECT_NEAR(back.m, -kA * Gback, 1e-9 * kA * Gback);
  EXPECT_LT(back.H, 0.0);
}

TEST_F(FrictionPipe, SingularLossesAccelerationAndGravityEnterTheBalance) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 360.0);
  const double v1 = 1.0 / rho1, v2 = 1.0 / rho2;
  const struct {
    const char *why;
    bool add_losses;
    double angle;
    int accel;
    double p1, p2;
  } rows[] = {
      {"singular loss of the forward direction", true, 0.0, 1, 2e5, 1e5},
      {"acceleration into the lighter downstream liquid", false, 0.0, 2, 2e5, 1e5},
      {"a pipe falling from the first end", false, std::numbers::pi / 2, 1, 1.5e5, 1.5e5},
      {"all together", true, std::numbers::pi / 6, 2, 2e5, 1.2e5},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    c1 = NewComponent();
    c2 = NewComponent();
    Evaluation(First);
    const double A = 1e-4;
    if (row.add_losses) {
      const double z12 = 0.5, z21 = 1.0;
      tpf_pipe_add_(&c1, &c2, &z12, &z21, &A);
    }
    tpf_pipe_gravity_(&c1, &c2, &row.angle);
    const PipeOut r = Pipe(row.p1, row.p2, rho1, rho2, 1, row.accel, A);
    ASSERT_EQ(r.status, 0);
    const TpfFlowPath &p = PathAt(path);
    EXPECT_DOUBLE_EQ(p.zeta_12, row.add_losses ? 0.5 : 0.0);
    EXPECT_DOUBLE_EQ(p.zeta_21, row.add_losses ? 1.0 : 0.0);
    EXPECT_EQ(p.singular_type, row.add_losses ? 1 : 0);
    const double dP = row.p1 - row.p2 + (rho1 + rho2) * std::sin(row.angle) * kL * 0.5 * 9.81;
    const double G = ExpectedFlux(dP, Record(c1), p.zeta_12, row.accel == 2 ? v2 - v1 : 0.0);
    EXPECT_NEAR(r.m, A * G, 1e-9 * A * G);
  }
}

TEST_F(FrictionPipe, OnlyEvaluationsThatAreNotLockedMoveTheNewtonStart) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 300.0);
  Evaluation(First);
  const PipeOut first = Pipe(2e5, 1e5, rho1, rho2);
  const double start = PathAt(path).G_start;
  EXPECT_DOUBLE_EQ(start, first.m / kA);

  Evaluation(Locked);
  const PipeOut locked = Pipe(2.5e5, 1e5, rho1, rho2);
  EXPECT_GT(locked.m, first.m);
  EXPECT_EQ(PathAt(path).G_start, start);
  EXPECT_DOUBLE_EQ(PathAt(path).G, locked.m / kA);

  Evaluation(Free);
  const PipeOut free = Pipe(2.5e5, 1e5, rho1, rho2);
  EXPECT_NEAR(free.m, locked.m, 1e-12 * locked.m);
  EXPECT_DOUBLE_EQ(PathAt(path).G_start, free.m / kA);
}

// The paths are evaluation memories: a free evaluation between a save and a
// restore moves the start and the friction factors, and the restore puts
// the path back byte for byte, so the next solve starts where the saved one
// would have.
TEST_F(FrictionPipe, AFreeEvaluationBetweenSaveAndRestoreLeavesNoTrace) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 300.0);
  Evaluation(First);
  Pipe(2e5, 1e5, rho1, rho2);
  Evaluation(Free);
  const PipeOut base = Pipe(2e5, 1e5, rho1, rho2);
  std::vector<unsigned char> saved(sizeof(TpfFlowPath));
  std::memcpy(saved.data(), &PathAt(path), saved.size());

  qor::SaveEvaluationMemories();
  Pipe(3e5, 1e5, rho1, rho2);
  EXPECT_GT(PathAt(path).G_start, base.m / kA);
  qor::RestoreEvaluationMemories();
  EXPECT_EQ(std::memcmp(saved.data(), &PathAt(path), saved.size()), 0);
}

// Two pipes, each written between a save and a restore by a solve or
// through the whole path list: the restore puts each back byte for byte,
// the one written and the one only read alike.
TEST_F(FrictionPipe, EveryWayOfWritingAPathIsPutBack) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 300.0);
  const int c3 = NewComponent();
  int other = -1;
  const auto otherPipe = [&](double p1) {
    double pa = p1, pb = 1e5, ra = rho1, rb = rho2, A = kA, L = kL, D = kD, eps = kEps, gain = 1;
    double Re = 0, m = 0, H = 0;
    int index = 1, accel = 1;
    return qortest::TpfRun::Guard([&] {
      tpf_pipe_fr2_(&pa, &pb, &ra, &rb, &c1, &c3, &index, &accel, &A, &L, &D, &eps, &gain, &Re,
                    &m, &H, &other);
    });
  };
  Evaluation(First);
  Pipe(2e5, 1e5, rho1, rho2);
  ASSERT_EQ(otherPipe(2e5), 0);
  ASSERT_NE(other, path);
  Evaluation(Free);
  const struct {
    const char *what;
    std::function<void()> write;
  } routes[] = {
      {"a solve", [&] { Pipe(3e5, 1e5, rho1, rho2); }},
      {"the whole list", [&] { tpf_flow_getdebit_()[path].G_start = 123.0; }},
  };
  using Bytes = std::vector<unsigned char>;
  const auto bytes = [](int p) {
    Bytes b(sizeof(TpfFlowPath));
    std::memcpy(b.data(), &PathAt(p), b.size());
    return b;
  };
  for (const auto &route : routes) {
    SCOPED_TRACE(route.what);
    Pipe(2e5, 1e5, rho1, rho2);
    ASSERT_EQ(otherPipe(2e5), 0);
    const Bytes base = bytes(path), otherBase = bytes(other);
    qor::JacobianMemoryScope jacobian;
    jacobian.BeforePerturbation();
    route.write();
    EXPECT_NE(bytes(path), base);
    jacobian.BeforePerturbation();
    EXPECT_EQ(bytes(path), base);
    ASSERT_EQ(otherPipe(2.5e5), 0);
    jacobian.Finish();
    EXPECT_EQ(bytes(path), base);
    EXPECT_EQ(bytes(other), otherBase);
  }
}

TEST_F(FrictionPipe, EqualPressuresGiveNoFlowWithoutIterating) {
  const double rho = LiquidDensity(1e5, 300.0);
  Evaluation(First);
  const PipeOut r = Pipe(1e5, 1e5, rho, rho);
  EXPECT_EQ(r.m, 0.0);
  EXPECT_EQ(r.H, 0.0);
  EXPECT_EQ(r.Re, 0.0);
  EXPECT_EQ(PathAt(path).f_l, 6.4e7);
  EXPECT_EQ(PathAt(path).f_v, 6.4e7);
  EXPECT_EQ(tpf.run.reported(), 0);  // the pipe reports no crossing
}

TEST_F(FrictionPipe, TheZeroOneFormAddsOneToTheAccelerationSetting) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 360.0);
  Evaluation(First);
  for (int accel : {0, 1}) {
    const PipeOut two = Pipe(2e5, 1e5, rho1, rho2, 1, accel + 1);
    PipeOut one;
    double p1 = 2e5, p2 = 1e5, r1 = rho1, r2 = rho2, A = kA, L = kL, D = kD, eps = kEps, gain = 1;
    int index = 1;
    tpf_pipe_fr_(&p1, &p2, &r1, &r2, &c1, &c2, &index, &accel, &A, &L, &D, &eps, &gain, &one.Re,
                 &one.m, &one.H, &path);
    EXPECT_NEAR(one.m, two.m, 1e-12 * two.m) << "accel " << accel;
  }
}

TEST_F(FrictionPipe, TwoPhaseUpstreamUsesTheCorrelationParameter) {
  const double rho1 = MixtureDensity(2e5, 0.2), rho2 = LiquidDensity(1e5, 300.0);
  Evaluation(First);
  const PipeOut r = Pipe(2e5, 1e5, rho1, rho2, 5);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(Flow().is_tpf, 1);
  EXPECT_EQ(PathAt(path).has_lo_vo, 1);  // the two-factor interpolation ran
  EXPECT_GT(r.m, 0.0);
  EXPECT_EQ(Flow().is_nan, 0);
}

// Friedel's multiplier adds a G^0.84 term: at low flux the drop is concave in
// G, and Newton's method started from a flux far above the root steps past
// zero, where G^-0.16 is not a number. A pipe of boiling water at 10 bar
// (x = 0.002) that carried ~100 kg/(m2 s) before its ends equalised to a
// few hundredths of a pascal must still give the flow of a cold start (same
// law, start at rest), not a NaN that stays because it is never stored.
TEST_F(FrictionPipe, FriedelFlowAtATinyDropAfterALargeOneIsTheColdStartsFlow) {
  constexpr int kFriedel = 4;
  const double p = 10e5, rho1 = MixtureDensity(p, 0.002), rho2 = LiquidDensity(p, 450.0);
  const double drops[] = {0.0188, 0.02, 1.0, 1e-6};  // Pa
  Evaluation(First);
  const PipeOut large = Pipe(p, p - 0.3e5, rho1, rho2, kFriedel);
  const int warm1 = c1, warm2 = c2, warmPath = path;
  const double start = PathAt(warmPath).G_start;
  ASSERT_GT(start, 50.0) << "a large stored flux";
  // Each drop on a fresh pair of the same volumes: the Newton start is 0.
  std::vector<double> cold;
  for (double dP : drops) {
    c1 = NewComponent();
    c2 = NewComponent();
    path = -1;
    cold.push_back(Pipe(p, p - dP, rho1, rho2, kFriedel).m);
    ASSERT_GT(cold.back(), 0.0) << dP;
  }
  // Locked evaluations keep the large start for every drop.
  Evaluation(Locked);
  c1 = warm1;
  c2 = warm2;
  path = warmPath;
  for (size_t k = 0; k < std::size(drops); ++k) {
    const PipeOut after = Pipe(p, p - drops[k], rho1, rho2, kFriedel);
    EXPECT_EQ(PathAt(warmPath).G_start, start);
    EXPECT_NEAR(after.m, cold[k], 1e-9 * cold[k]) << drops[k] << " Pa";
    EXPECT_EQ(Flow().is_nan, 0) << drops[k] << " Pa";
  }
  (void)large;
}

TEST_F(FrictionPipe, InertialPipeIsAtRestOnTheFrictionPipesFlow) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 300.0);
  Evaluation(First);
  const PipeOut steady = Pipe(2e5, 1e5, rho1, rho2);
  const auto dmdt = [&](double m, int accel, double *H, double *Re) {
    return Inertial(m, accel, 2e5, 1e5, rho1, rho2, H, Re);
  };
  double H = 0, Re = 0;
  // Driving force A dP / L = 1.57 kg/s2: the steady flow leaves a residue
  // far below it.
  EXPECT_NEAR(dmdt(steady.m, 1, &H, &Re), 0.0, 1e-8);
  EXPECT_DOUBLE_EQ(H, steady.H);
  EXPECT_NEAR(Re, steady.Re, 1e-9 * Re);
  // At rest the whole driving difference accelerates the column.
  EXPECT_DOUBLE_EQ(dmdt(0.0, 1, &H, &Re), kA * 1e5 / kL);
  EXPECT_EQ(H, 0.0);
  // A reverse flow against the pressure difference is braked by friction.
  EXPECT_GT(dmdt(-steady.m, 1, &H, &Re), kA * 1e5 / kL);
}

// The inertial pipe counts the acceleration drop for a flow into the lighter
// end, like the friction pipe, and turns its gravity term with the flow.
TEST_F(FrictionPipe, InertialPipeAccelerationAndGravityFollowTheFlow) {
  const double rho1 = LiquidDensity(2e5, 300.0), rho2 = LiquidDensity(1e5, 360.0);
  const double p1 = 1.2e5, p2 = 1e5, m = 0.5, angle = std::numbers::pi / 2;
  const auto dmdt = [&](double flow, int accel) {
    return Inertial(flow, accel, p1, p2, rho1, rho2);
  };
  Evaluation(First);
  tpf_pipe_gravity_(&c1, &c2, &angle);
  const double without = dmdt(m, 1);
  Evaluation(Free);  // registered: the slope is scaled once
  // Flowing into the lighter liquid costs G^2 (v2 - v1) of the driving difference.
  const double G = m / kA, dv = Record(c2).v - Record(c1).v;
  ASSERT_GT(dv, 0.0);
  EXPECT_NEAR(dmdt(m, 2) - without, -kA * G * G * dv / kL, 1e-9 * std::fabs(without));

  // The column's weight drives a flow from the first end down to the second,
  // and is subtracted for a reverse flow (the sign taken for the inertial pipe).
  const double weight = (rho1 + rho2) * 9.81 * kL / 2;
  EXPECT_NEAR(dmdt(0.0, 1), kA * (p1 - p2 + weight) / kL, 1e-12 * kA * weight / kL);
  EXPECT_NEAR(dmdt(-1e-12, 1), kA * (p1 - p2 - weight) / kL, 1e-9 * kA * weight / kL);
}

}  // namespace
