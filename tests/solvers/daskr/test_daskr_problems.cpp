// The whole-run DAE integrator through its entry on published problems, and
// the hand-over of discontinuities as a driver sees it: a discontinuity held
// while earlier output times are served, and restarts that follow each other
// until the run ends. Each test runs in its own process: the step keeps its
// restart history for the life of the process.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/daskr_circuits.h"
#include "../../support/daskr_run.h"
#include "../../support/problems/published_problems.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;
using qortest::DaskrRun;
using qortest::Ramp;

// Reference: two independent stiff integrators at tolerance 1e-12.
TEST(DaskrProblems, RobertsonThroughTheEntry) {
  DaskrRun run(qortest::problems::Robertson::Make());
  run.rtol.assign(3, 1e-6);
  run.atol = {1e-8, 1e-12, 1e-8};
  struct Reference {
    double t;
    double y[3];
  };
  const Reference references[] = {
      {0.4, {9.8517211386e-01, 3.3863953790e-05, 1.4794022185e-02}},
      {4.0, {9.0551867858e-01, 2.2404756876e-05, 9.4458916659e-02}},
      {4e4, {3.8983377085e-02, 1.6217683159e-07, 9.6101646074e-01}},
  };
  double tout = 0.4;
  for (int k = 0; k <= 5; ++k, tout *= 10.0) {
    ASSERT_EQ(run.Call(tout), 3) << "tout = " << tout;
    EXPECT_EQ(run.t, tout);
    EXPECT_NEAR(run.y[0] + run.y[1] + run.y[2], 1.0, 1e-9) << "t = " << tout;
    for (const Reference &r : references) {
      if (r.t != tout) continue;
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(run.y[i], r.y[i], 1e-3 * r.y[i]) << "t = " << tout << ", y" << i + 1;
      }
    }
  }
}

// Reference: the published test set's solution at t = 180.
TEST(DaskrProblems, AkzoNobelToTheEnd) {
  using qortest::problems::AkzoNobel;
  DaskrRun run(AkzoNobel::Make());
  run.info[d::info::kVectorTolerances] = 0;
  run.rtol.assign(1, 1e-8);
  run.atol.assign(1, 1e-10);
  ASSERT_EQ(run.Call(AkzoNobel::kEnd), 3);
  const std::vector<double> reference = AkzoNobel::ReferenceAtEnd();
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(run.y[i], reference[i], 1e-4 * reference[i]) << "y" << i + 1;
  }
}

TEST(DaskrProblems, DiscontinuityBeyondToutIsHeldUntilItIsReached) {
  DaskrRun run(Ramp::Make(Ramp::Mode::Crossing, 0.37));
  run.info[d::info::kUseH0] = 1;
  run.rwork[d::rwork::H] = 0.2;
  ASSERT_EQ(run.Call(0.3), 3);
  EXPECT_EQ(run.t, 0.3);
  EXPECT_NEAR(run.y[0], 0.3, 1e-12);
  EXPECT_EQ(run.Nst(), 2) << "0 to 0.2, then 0.2 to 0.6, where the crossing was located";
  EXPECT_EQ(run.iwork[static_cast<size_t>(run.liw - 1)], 1) << "held pending";
  const int nst = run.Nst();
  const std::vector<double>::size_type checks = Ramp::S().checks.size();

  ASSERT_EQ(run.Call(1.0), 4);
  EXPECT_EQ(run.Nst(), nst) << "no step taken";
  EXPECT_EQ(Ramp::S().checks.size(), checks) << "nothing evaluated";
  EXPECT_EQ(run.t, std::nextafter(run.tleft, 1.0)) << "the restart time just above TLEFT";
  EXPECT_LE(std::fabs(run.tleft - 0.37), 1e-12);
  EXPECT_NEAR(run.yleft[0], run.tleft, 1e-12);
  EXPECT_NEAR(run.y[0], run.t, 1e-12);
}

TEST(DaskrProblems, DiscontinuityBeforeToutEndsTheCallThere) {
  DaskrRun run(Ramp::Make(Ramp::Mode::Crossing, 0.37));
  run.info[d::info::kUseH0] = 1;
  run.rwork[d::rwork::H] = 0.2;
  ASSERT_EQ(run.Call(1.0), 4);
  EXPECT_EQ(run.t, std::nextafter(run.tleft, 1.0));
  EXPECT_LE(std::fabs(run.tleft - 0.37), 1e-12);
  EXPECT_NEAR(run.y[0], run.t, 1e-12);
  EXPECT_NEAR(run.yleft[0], run.tleft, 1e-12);
}

// The driver after idid 4: a fresh integration from the restart time.
int Restart(DaskrRun &run, double tout) {
  run.info[d::info::kFirstCall] = 0;
  return run.Call(tout);
}

TEST(DaskrProblems, TwentiethConsecutiveRestartEndsTheRun) {
  qortest::CaptureMessages capture;
  DaskrRun run(Ramp::Make(Ramp::Mode::Always, 0.0));
  for (int restart = 1; restart < 20; ++restart) {
    ASSERT_EQ(Restart(run, 1e3), 4) << "restart " << restart;
  }
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(Restart(run, 1e3), 1001) << "status 1 of the exit path";
  const std::string head = "\n\nThere have been 20 consecutive restarts.\n";
  ASSERT_EQ(capture.err().substr(0, head.size()), head) << capture.err();
  EXPECT_NE(capture.err().find("The last ", head.size()), std::string::npos);
}

}  // namespace
