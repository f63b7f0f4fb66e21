// The BDF integrator on published test problems against their reference
// values, and the closed-form reference of the heat problem itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "../support/bdf_run.h"
#include "../support/problems/published_problems.h"

namespace {

using qortest::BdfRun;
namespace problems = qortest::problems;

// Significant correct digits in the test set's mixed measure: the error of
// each component divided by atol/rtol + |reference|, the worst one counted.
double MixedScd(const std::vector<double> &y, const std::vector<double> &ref, double ratio) {
  // worst starts at 0, so an exact match on every component gives -log10(0) = +infinity, which
  // passes any minimum. y must hold at least ref.size() values. Example with ratio 1: reference
  // 1e-4 and error 1e-9 give 1e-9 / (1 + 1e-4), about 1e-9, so 9 digits.
  double worst = 0.0;
  for (size_t i = 0; i < ref.size(); ++i)
    worst = std::max(worst, std::fabs(y[i] - ref[i]) / (ratio + std::fabs(ref[i])));
  return -std::log10(worst);
}

// rtol and atol are set equal, so atol/rtol is 1, the ratio the reference test passes to MixedScd.
// Next returning -1 means one call hit its step limit, so the loop calls again. Any other value
// ends the loop and must be 3, with t landing exactly on tEnd.
std::vector<double> IntegrateTo(const problems::Problem &p, int kind, double tol, double tEnd) {
  BdfRun run(p, kind);
  run.SetTolerances(tol, tol);
  int idid = 0;
  do idid = run.Next(tEnd);
  while (idid == -1);  // step limit of one call: continue
  EXPECT_EQ(idid, 3);
  EXPECT_EQ(run.t, tEnd);
  return run.y;
}

struct ReferenceCase {
  std::string name;
  problems::Problem (*make)();
  double tEnd;
  std::vector<double> reference;
  // The digit count the integrator must reach at that tolerance, in MixedScd's measure.
  double minimumScd;  // at rtol = atol = 1e-8
};

void PrintTo(const ReferenceCase &c, std::ostream *os) { *os << c.name; }

class PublishedReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(PublishedReferenceTest, ReachesTheReferenceToTheExpectedDigits) {
  const ReferenceCase &c = GetParam();
  // Matrix kind 0, at the same 1e-8 that minimumScd is stated for.
  const std::vector<double> y = IntegrateTo(c.make(), 0, 1e-8, c.tEnd);
  EXPECT_GE(MixedScd(y, c.reference, 1.0), c.minimumScd) << c.name;
}

// The lambda names each generated test after the case's name field, and PrintTo prints the same
// name in failure messages.
INSTANTIATE_TEST_SUITE_P(
    Problems, PublishedReferenceTest,
    ::testing::Values(
        ReferenceCase{"Robertson4e10", &problems::Robertson::Make, 4e10,
                      problems::Robertson::ReferenceAt4e10(), 5.0},
        ReferenceCase{"Robertson1e11", &problems::Robertson::Make, 1e11,
                      problems::RobertsonReferenceAt1e11(), 5.0},
        ReferenceCase{"AkzoNobel", &problems::AkzoNobel::Make, problems::AkzoNobel::kEnd,
                      problems::AkzoNobel::ReferenceAtEnd(), 5.0},
        ReferenceCase{"VanDerPol", &problems::VanDerPol::Make, problems::VanDerPol::kEnd,
                      problems::VanDerPol::ReferenceAtEnd(), 4.0}),
    [](const auto &info) { return info.param.name; });

TEST(Heat2DReference, SineExpansionReproducesTheInitialFieldAndItsDerivative) {
  const problems::Problem p = problems::Heat2D::Make();
  const std::vector<double> u0 = problems::Heat2D::Exact(0.0);
  // Exact(0) must reproduce the problem's initial state to 1e-13 in every component.
  for (size_t k = 0; k < u0.size(); ++k) EXPECT_NEAR(u0[k], p.y0[k], 1e-13) << k;
  // A central difference in time of the expansion gives the discrete Laplacian.
  const double dt = 1e-7;
  const std::vector<double> up = problems::Heat2D::Exact(dt), um = problems::Heat2D::Exact(-dt);
  for (size_t k = 0; k < u0.size(); ++k)
    EXPECT_NEAR((up[k] - um[k]) / (2 * dt), p.yp0[k], 1e-5 * (1 + std::fabs(p.yp0[k]))) << k;
}

TEST(Heat2DReference, ColumnCompressedRunStaysWithinTenAtol) {
  const problems::Problem p = problems::Heat2D::Make();
  BdfRun run(p, 1);
  // Kind 1 must actually give a kind-1 matrix; otherwise the run would not test the
  // column-compressed path at all.
  ASSERT_EQ(run.matrix->kind, 1);
  const double tol = 1e-6;
  run.SetTolerances(tol, tol);
  double worst = 0.0;
  // Output times are 0.01 x 2^n for n = 0 to 10, which is 11 stops ending at 10.24. The 1e-9 slack
  // keeps the last stop in case doubling the double 0.01 ten times lands just above the literal
  // 10.24.
  for (double tout = 0.01; tout <= 10.24 + 1e-9; tout *= 2.0) {
    ASSERT_EQ(run.Next(tout), 3) << tout;
    const std::vector<double> exact = problems::Heat2D::Exact(tout);
    for (size_t k = 0; k < exact.size(); ++k)
      worst = std::max(worst, std::fabs(run.y[k] - exact[k]));
  }
  // The worst error over every component at every output time must stay below 10 x atol = 1e-5.
  EXPECT_LT(worst, 10 * tol);
}

}  // namespace
