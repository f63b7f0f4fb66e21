// Root finding of the DAE integrator: the published root demonstration run
// through the entry against its closed-form roots, roots that touch zero
// without crossing it, root functions that vanish on an interval, and the
// secant search on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/daskr_run.h"
#include "../../support/problems/daskr_problems.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;
using qortest::DaskrRun;
using qortest::problems::RootDemo;
using qortest::problems::UnitSlope;

void WithRoots(DaskrRun &run, int nrt, DaskrRootFunctions rt) {
  run.nrt = nrt;
  run.jroot.assign(static_cast<size_t>(nrt), 0);
  run.rt = reinterpret_cast<void *>(rt);
  run.Size();
}

TEST(DaskrRoots, PublishedDemonstrationMeetsItsAnalyticRoots) {
  DaskrRun run(RootDemo::Make());
  run.t = 1.0;
  run.rtol.assign(1, 1e-10);
  run.atol.assign(1, 1e-10);
  WithRoots(run, 2, &RootDemo::Roots);
  // Roots of R2: t^2 - 5t + 6.2491 = 0; R1 vanishes at the maximum t = 2.5.
  const double r2Low = (5.0 - std::sqrt(25.0 - 4.0 * 6.2491)) / 2.0;
  const double r2High = (5.0 - std::sqrt(25.0 - 4.0 * 6.2491)) / 2.0 +
                        std::sqrt(25.0 - 4.0 * 6.2491);
  struct Return {
    double tout;
    int idid;
    double t;
    int jroot[2];
  };
  const Return returns[] = {
      {2.0, 3, 2.0, {0, 0}},      {3.0, 5, r2Low, {0, 1}}, {3.0, 5, 2.5, {-1, 0}},
      {3.0, 5, r2High, {0, -1}},  {3.0, 3, 3.0, {0, 0}},
  };
  int nrte = 0;
  for (const Return &r : returns) {
    ASSERT_EQ(run.Call(r.tout), r.idid) << "towards " << r.tout << " after t = " << run.t;
    EXPECT_NEAR(run.t, r.t, 1e-6);
    if (r.idid == 5) {
      EXPECT_EQ(run.jroot[0], r.jroot[0]) << "t = " << r.t;
      EXPECT_EQ(run.jroot[1], r.jroot[1]) << "t = " << r.t;
    }
    EXPECT_NEAR(run.y[0], RootDemo::Exact(run.t), 1e-7 * RootDemo::Exact(run.t));
    EXPECT_GT(run.iwork[d::iwork::NRTE], nrte) << "root functions evaluated in every call";
    nrte = run.iwork[d::iwork::NRTE];
  }
}

// JROOT gives the direction of each crossing: +1 where a root function rises
// through zero, -1 where it falls, 0 for one that does not cross. y = t, so the
// roots are those of the functions of t below. A return without a root
// clears every entry, also right after a return at a root.
double CrossingRoots(double t, int i) {
  switch (i) {
    case 0: return t * t - 2.0;              // rises through 0 at t = sqrt(2)
    case 1: return 2.0 - t * t;              // falls through 0 there, with the first
    case 2: return (t - 1.5) * (t - 2.5);    // falls at 1.5, rises again at 2.5
    default: return t + 5.0;                 // stays positive
  }
}
int Crossings(int *, double *t, double *, double *, int *nrt, double *rval, double *, int *) {
  for (int i = 0; i < *nrt; ++i) rval[i] = CrossingRoots(*t, i);
  return 0;
}

TEST(DaskrRoots, JrootGivesTheDirectionOfEachCrossing) {
  DaskrRun run(UnitSlope::Make([](double t) { return t; }));
  run.rtol.assign(1, 1e-10);
  run.atol.assign(1, 1e-10);
  WithRoots(run, 4, &Crossings);
  struct Return {
    double tout;
    int idid;
    double t;
    int jroot[4];
  };
  const Return returns[] = {
      {3.0, 5, std::sqrt(2.0), {1, -1, 0, 0}},  // one rising, one falling in one return
      {1.45, 3, 1.45, {0, 0, 0, 0}},  // no root: every entry cleared
      {3.0, 5, 1.5, {0, 0, -1, 0}},
      {3.0, 5, 2.5, {0, 0, 1, 0}},   // the same function, now rising
      {3.0, 3, 3.0, {0, 0, 0, 0}},   // no root: every entry cleared
  };
  for (const Return &r : returns) {
    ASSERT_EQ(run.Call(r.tout), r.idid) << "after t = " << run.t;
    EXPECT_NEAR(run.t, r.t, 1e-9);
    EXPECT_NEAR(run.y[0], r.t, 1e-9);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run.jroot[i], r.jroot[i]) << "t = " << r.t << ", R" << i;
  }
}

// A root that crosses once: found, then not reported again.
TEST(DaskrRoots, CrossingIsReportedOnce) {
  DaskrRun run(UnitSlope::Make([](double t) { return t - 2.0; }));
  WithRoots(run, 1, &UnitSlope::Roots);
  ASSERT_EQ(run.Call(3.0), 5);
  EXPECT_NEAR(run.t, 2.0, 1e-8);
  EXPECT_EQ(run.jroot[0], 1);
  EXPECT_NEAR(run.y[0], run.t, 1e-8);
  ASSERT_EQ(run.Call(3.0), 3);
  EXPECT_EQ(run.t, 3.0);
}

std::string IllDefined(double t0) {
  char line[128];
  std::snprintf(line, sizeof line,
                "\n\nTwo zero values were found at very close times around t=%g!\n\n", t0);
  return "\n\nConstraint problem is ill defined!\n\n" + std::string(line);
}

// R = min(0, t - 2) reaches zero and stays there: a root where R became 0
// without a sign change, then an ill-posed root function.
TEST(DaskrRoots, ZeroWithoutCrossingThenZeroOnAnInterval) {
  DaskrRun run(UnitSlope::Make([](double t) { return std::min(0.0, t - 2.0); }));
  WithRoots(run, 1, &UnitSlope::Roots);
  ASSERT_EQ(run.Call(3.0), 5);
  EXPECT_GE(run.t, 2.0);
  EXPECT_LE(run.t, 3.0);
  EXPECT_EQ(run.jroot[0], 1) << "-sign(R0) with R0 < 0";
  qortest::CaptureMessages capture;
  EXPECT_EQ(run.Call(3.0), -33);
  EXPECT_EQ(capture.err(), IllDefined(run.rwork[d::rwork::T0]));
}

TEST(DaskrRoots, ZeroAtTheStartAndJustAfterIsIllPosed) {
  qortest::CaptureMessages capture;
  DaskrRun run(UnitSlope::Make([](double) { return 0.0; }));
  WithRoots(run, 1, &UnitSlope::Roots);
  EXPECT_EQ(run.Call(3.0), -33);
  EXPECT_EQ(run.info[d::info::kFirstCall], -1);
  EXPECT_EQ(capture.err(), IllDefined(run.rwork[d::rwork::T0]));
}

// After a return at a root, a component zero at T0 that has left zero just
// after it is no new root; one that becomes zero just after T0 is (JROOT -1),
// and the first one's mark must not be reported with it.
double &StoppedAt() {
  static double t0 = 0.0;
  return t0;
}
int LeavingAndArriving(int *, double *t, double *, double *, int *, double *rval, double *,
                       int *) {
  rval[0] = *t == StoppedAt() ? 0.0 : 1.0;  // zero at T0 only
  rval[1] = *t > StoppedAt() ? 0.0 : 1.0;   // zero from just after T0
  return 0;
}

TEST(DaskrRoots, AfterARootStopOnlyTheNewZeroIsReported) {
  int job = 2, nrt = 2, neq = 1, kold = 1, info3 = 0, irt = 7;
  double tn = 1.5, tout = 2.0, uround = 2.220446049250313e-16;
  double y[1] = {0.0}, yp[1] = {0.0}, phi[2] = {1.5, 0.5}, psi[2] = {0.5, 1.0};
  double r0[2], r1[2], rx[2];
  int jroot[2] = {9, 9};
  std::vector<double> rwork(60, 0.0);
  std::vector<int> iwork(40, 0);
  StoppedAt() = 1.25;
  rwork[d::rwork::T0] = StoppedAt();
  rwork[d::rwork::TLAST] = StoppedAt();
  iwork[d::iwork::IRFND] = 1;
  drchek_(&job, reinterpret_cast<void *>(&LeavingAndArriving), &nrt, &neq, &tn, &tout, y, yp,
          phi, psi, &kold, r0, r1, rx, jroot, &irt, &uround, &info3, rwork.data(), iwork.data(),
          nullptr, nullptr);
  EXPECT_EQ(irt, 1);
  EXPECT_EQ(jroot[0], 0);
  EXPECT_EQ(jroot[1], -1);
  EXPECT_GT(rwork[d::rwork::T0], StoppedAt());
  EXPECT_LT(rwork[d::rwork::T0], StoppedAt() + 1e-12);
  // Just past it is hminr on: (|TN| + |H|) u 100 = 2 u 100 = 4.44e-14.
  EXPECT_NEAR(rwork[d::rwork::T0], StoppedAt() + 4.440892098500626e-14, 4.5e-16);
  EXPECT_EQ(iwork[d::iwork::NRTE], 2);
}

// A root function zero at the start of the integration is looked at again
// max(hminr, 0.1 |h|) further on, hminr = (|t| + |h|) u 100 being the smallest
// step that tells two times apart. R0 vanishes from T0 up to `flat` and then
// falls: the probe must reach past the flat part, or the zero is taken for one
// that stays (IRT -1). R1 = y - (T0 + 0.3 h) crosses 0.3 h on, with y = t:
// the probe must stop short of it, or that root is skipped.
//   T0 = 1, h = 0.5: hminr = 1.5 u 100 = 3.3e-14 = 6.7e-14 h, so the probe
//     goes 0.1 h = 0.05 to 1.05, past the flat part (0.05 h); R0 there is
//     0.025 - 0.05 = -0.025, R1 = 1.05 - 1.15 = -0.1, and the root of R1 is
//     found at 1.15, rising: JROOT +1.
//   T0 = 1, h = -0.5: the same mirrored, to 0.95; R1 = 0.95 - 0.85 = 0.1 and
//     its root at 0.85 falls along the integration: JROOT -1.
//   T0 = 1000, h = 1e-10: hminr = (1000 + 1e-10) u 100 = 2.22e-11 = 0.222 h
//     outruns 0.1 h, so the probe goes 0.222 h on, past a flat part of 0.15 h
//     that a probe of 0.1 h would still see as zero; the root at 0.3 h is
//     found within hminr after it; mirrored with h = -1e-10, falling.
struct StartProbe {
  const char *what;
  double t0, h;
  double flat;    // R0 = min(0, flat - |t - T0|)
  double ahead;   // the probe's distance, worked by hand above
  int jroot;
};
const StartProbe *&Probe() {
  static const StartProbe *probe = nullptr;
  return probe;
}
int FlatThenCrossing(int *, double *t, double *y, double *, int *, double *rval, double *,
                     int *) {
  const StartProbe &p = *Probe();
  rval[0] = std::min(0.0, p.flat - std::fabs(*t - p.t0));
  rval[1] = y[0] - (p.t0 + 0.3 * p.h);
  return 0;
}

TEST(DaskrRoots, ZeroAtTheStartIsProbedTheLargerOfHminrAndATenthOfTheStepOn) {
  double uround = 2.220446049250313e-16;
  const StartProbe probes[] = {
      {"forward", 1.0, 0.5, 0.025, 0.05, 1},
      {"backward", 1.0, -0.5, 0.025, 0.05, -1},
      {"hminr outruns 0.1 h", 1000.0, 1e-10, 1.5e-11, 2.220446049250313e-11, 1},
      {"hminr outruns 0.1 |h|, backward", 1000.0, -1e-10, 1.5e-11, 2.220446049250313e-11, -1},
  };
  for (const StartProbe &p : probes) {
    SCOPED_TRACE(p.what);
    Probe() = &p;
    const double hminr = (std::fabs(p.t0) + std::fabs(p.h)) * uround * 100.0;
    const double direction = p.h > 0 ? 1.0 : -1.0;
    int job = 1, nrt = 2, neq = 1, kold = 1, info3 = 0, irt = 7;
    // y = t from the start: PHI(,1) = y(T0), PHI(,2) = h y'.
    double tn = p.t0, tout = p.t0 + 4.0 * p.h;
    double y[1] = {0.0}, yp[1] = {0.0}, phi[2] = {p.t0, p.h}, psi[2] = {p.h, 2.0 * p.h};
    double r0[2], r1[2], rx[2];
    int jroot[2] = {9, 9};
    std::vector<double> rwork(60, 0.0);
    std::vector<int> iwork(40, 0);
    rwork[d::rwork::T0] = p.t0;
    drchek_(&job, reinterpret_cast<void *>(&FlatThenCrossing), &nrt, &neq, &tn, &tout, y, yp,
            phi, psi, &kold, r0, r1, rx, jroot, &irt, &uround, &info3, rwork.data(),
            iwork.data(), nullptr, nullptr);
    ASSERT_EQ(irt, 0) << "the zero at the start left zero before the probe";
    const double probe = p.t0 + direction * p.ahead;
    EXPECT_NEAR(rwork[d::rwork::T0], probe, 4e-16 * p.t0);
    EXPECT_NEAR(y[0], probe, 4e-16 * p.t0) << "y moved with T0";
    EXPECT_NEAR(r0[0], p.flat - p.ahead, 4e-16 * p.t0) << "R at the probe";
    EXPECT_NEAR(r0[1], direction * (p.ahead - 0.3 * std::fabs(p.h)), 4e-16 * p.t0);
    EXPECT_EQ(iwork[d::iwork::NRTE], 2);

    // The first step, to T0 + h: the search from the probe finds R1's root.
    job = 3;
    tn = p.t0 + p.h;
    phi[0] = tn;
    drchek_(&job, reinterpret_cast<void *>(&FlatThenCrossing), &nrt, &neq, &tn, &tout, y, yp,
            phi, psi, &kold, r0, r1, rx, jroot, &irt, &uround, &info3, rwork.data(),
            iwork.data(), nullptr, nullptr);
    ASSERT_EQ(irt, 1);
    EXPECT_EQ(jroot[0], 0) << "the zero at the start is not reported";
    EXPECT_EQ(jroot[1], p.jroot);
    // The root reported is the right end of a bracket no wider than hminr.
    const double root = p.t0 + 0.3 * p.h;
    const double found = rwork[d::rwork::T0];
    EXPECT_GE((found - root) * direction, -4e-16 * p.t0);
    EXPECT_LE((found - root) * direction, hminr);
    EXPECT_NEAR(y[0], found, 4e-16 * p.t0);
  }
}

// The secant search driven by hand on one root function R(x).
struct Search {
  Search(double left, double right, double minimal, double (*function)(double))
      : x0(left), x1(right), hmin(minimal), r(function) {}
  double x0, x1;
  double hmin;
  double (*r)(double);
  std::vector<double> trials;
  int jflag = 0;
  int jroot = 0;
  double x = 0.0;

  void Run(int maxTrials = 200) {
    int nrt = 1;
    double r0 = r(x0), r1 = r(x1), rx = 0.0;
    jflag = 0;
    for (;;) {
      droots_(&nrt, &hmin, &jflag, &x0, &x1, &r0, &r1, &rx, &x, &jroot);
      if (jflag != 1 || static_cast<int>(trials.size()) >= maxTrials) return;
      trials.push_back(x);
      rx = r(x);
    }
  }
};

TEST(DaskrRootSearch, LocatesACrossingAtTheRightEndOfItsBracket) {
  Search s{0.0, 1.0, 1e-12, [](double x) { return std::exp(x) - 1.5; }};
  s.Run();
  ASSERT_EQ(s.jflag, 2);
  EXPECT_EQ(s.jroot, 1);
  EXPECT_EQ(s.x, s.x1);
  EXPECT_GE(std::exp(s.x) - 1.5, 0.0) << "R(x1) keeps the sign of the far side";
  EXPECT_NEAR(s.x, std::log(1.5), 2e-12);
  EXPECT_LT(s.trials.size(), 20u) << "Illinois steps converge superlinearly";
}

// Trial points closer than hmin / 2 to an end are pushed into the bracket:
// by a tenth of it when it is wider than 5 hmin, else by hmin / 2.
// The final bracket sets JROOT for every component, whatever the caller left
// there: the direction of each sign change, 0 where there is none, and for a
// component that is not a number at one end sign(R1 - R0) = sign(NaN) = -1.
// The bracket closes on x = 0.5 from both sides, so R0 is taken left of it and
// R1 right of it (or at it).
double BracketRoots(double x, int i) {
  switch (i) {
    case 0: return x - 0.5;                                                      // rises
    case 1: return 1.0 - 2.0 * x;                                                // falls
    case 2: return x + 1.0;                                                      // no change
    default: return x < 0.5 ? std::numeric_limits<double>::quiet_NaN() : 2.0;  // NaN to 2
  }
}

TEST(DaskrRootSearch, JrootCoversEveryComponentOfTheFinalBracket) {
  int nrt = 4, jflag = 0;
  double hmin = 1e-12, x0 = 0.0, x1 = 1.0, x = 0.0;
  double r0[4], r1[4], rx[4] = {};
  for (int i = 0; i < 4; ++i) {
    r0[i] = BracketRoots(x0, i);
    r1[i] = BracketRoots(x1, i);
  }
  int jroot[4] = {7, 7, 7, 7};
  for (int trials = 0; trials < 200; ++trials) {
    droots_(&nrt, &hmin, &jflag, &x0, &x1, r0, r1, rx, &x, jroot);
    if (jflag != 1) break;
    for (int i = 0; i < 4; ++i) rx[i] = BracketRoots(x, i);
  }
  ASSERT_EQ(jflag, 2);
  EXPECT_NEAR(x, 0.5, 1e-12);
  const int expected[4] = {1, -1, 0, -1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(jroot[i], expected[i]) << "R" << i;
}

TEST(DaskrRootSearch, PushesTrialPointsInsideTheBracket) {
  Search nearLeft{0.0, 1.0, 1e-3, [](double x) { return x - 1e-9; }};
  nearLeft.Run(1);
  ASSERT_EQ(nearLeft.trials.size(), 1u);
  EXPECT_DOUBLE_EQ(nearLeft.trials[0], 0.1);

  Search nearRight{0.0, 4e-3, 1e-3, [](double x) { return x - (4e-3 - 1e-9); }};
  nearRight.Run(1);
  ASSERT_EQ(nearRight.trials.size(), 1u);
  EXPECT_DOUBLE_EQ(nearRight.trials[0], 4e-3 - 0.5e-3);
}

TEST(DaskrRootSearch, ZeroAtTheRightEndWithoutSignChange) {
  Search s{0.0, 1.0, 1e-12, [](double x) { return std::min(0.0, x - 1.0); }};
  s.Run();
  EXPECT_EQ(s.jflag, 3);
  EXPECT_EQ(s.x, 1.0);
  EXPECT_EQ(s.jroot, 1);
  EXPECT_TRUE(s.trials.empty());
}

TEST(DaskrRootSearch, NoRootInTheInterval) {
  Search s{0.0, 1.0, 1e-12, [](double x) { return x + 1.0; }};
  s.jroot = 7;
  s.Run();
  EXPECT_EQ(s.jflag, 4);
  EXPECT_EQ(s.x, 1.0);
  EXPECT_TRUE(s.trials.empty());
}

}  // namespace
