// The whole-run DAE integrator on its Krylov path (preconditioned GMRES inside
// the Newton iteration, incomplete-LU preconditioner) through the entry, on
// the 2-D heat equation against its exact semi-discrete solution, and the
// preconditioner's storage overflows ending the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/daskr_krylov_run.h"
#include "../../support/problems/published_problems.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;
using qortest::KrylovRun;
using qortest::problems::Heat2D;

double MaxAbs(const std::vector<double> &v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// rtol 0, atol 1e-5 everywhere, as the benchmark runs it.
void BenchmarkTolerances(KrylovRun &run) {
  std::fill(run.rtol.begin(), run.rtol.end(), 0.0);
  std::fill(run.atol.begin(), run.atol.end(), 1e-5);
}

// max|u| of the semi-discrete solution at 0.01 2^n, n = 0 ... 5, from the
// benchmark's reference output; below 1e-4 from n = 6 on.
constexpr double kMaxU[] = {0.82405551, 0.68809677, 0.47096076,
                            0.21631178, 0.045320973, 0.0019886104};

TEST(DaskrKrylovHeat2D, FollowsTheSemiDiscreteSolutionAtEveryOutput) {
  KrylovRun run(Heat2D::Make());
  BenchmarkTolerances(run);
  for (int n = 0; n <= 10; ++n) {
    const double tout = 0.01 * std::ldexp(1.0, n);
    ASSERT_EQ(run.Call(tout), 3) << "tout " << tout;
    const double maxu = MaxAbs(run.y);
    if (n <= 5) {
      EXPECT_NEAR(maxu, kMaxU[n], 1e-4) << "tout " << tout;
    } else {
      EXPECT_LT(maxu, 1e-4) << "tout " << tout;
    }
    EXPECT_NEAR(maxu, MaxAbs(Heat2D::Exact(tout)), 1e-4) << "tout " << tout;
  }
  EXPECT_GT(run.Stat(d::iwork::NNI), 0);
  EXPECT_GT(run.Stat(d::iwork::NLI), 0);
  EXPECT_GT(run.Stat(d::iwork::NPS), 0);
  EXPECT_GT(run.Stat(d::iwork::NJE), 0);
}

// Complete factors make the preconditioner the inverse of the iteration
// matrix it was built for: one GMRES iteration per Newton iteration at most.
TEST(DaskrKrylovHeat2D, ExactFactorsSolveInOneIteration) {
  KrylovRun run(Heat2D::Make());
  BenchmarkTolerances(run);
  run.ipar[5] = 99;    // lfililut
  run.rpar[0] = 0.0;   // tolilut
  for (int n = 0; n <= 10; ++n) ASSERT_EQ(run.Call(0.01 * std::ldexp(1.0, n)), 3);
  EXPECT_LE(run.Stat(d::iwork::NLI), run.Stat(d::iwork::NNI));
  EXPECT_EQ(run.Stat(d::iwork::NCFL), 0);
}

// Factors that need more than the 700 places of lenplufac = 2 stop the run.
TEST(DaskrKrylovHeat2D, FactorOverflowStopsTheRun) {
  KrylovRun run(Heat2D::Make());
  BenchmarkTolerances(run);
  run.ipar[2] = 5;     // lenpfac
  run.ipar[3] = 2;     // lenplufac
  run.ipar[5] = 99;    // lfililut
  run.rpar[0] = 0.0;   // tolilut
  run.SizePreconditioner();
  qortest::CaptureMessages capture;
  const int idid = run.Call(0.01);
  const std::string err = capture.err();
  EXPECT_EQ(idid, -11);
  const bool lower = err.find("\n\nDJILU -- Error return from ILUTP:ierr=-2\n\n"
                              "ierr=-2 --> Matrix L overflows.\n") != std::string::npos;
  const bool upper = err.find("\n\nDJILU -- Error return from ILUTP:ierr=-3\n\n"
                              "ierr=-3 --> Matrix U overflows.\n") != std::string::npos;
  EXPECT_TRUE(lower || upper) << err;
  EXPECT_NE(err.find("Increase value of LENPLUFAC if possible.\n"
                     "Otherwhise decrease the value of LFILILUT.\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("At t="), std::string::npos) << err;
  EXPECT_NE(err.find(" failed to converge due to an unrecoverable error.\n\n"),
            std::string::npos)
      << err;
}

}  // namespace
