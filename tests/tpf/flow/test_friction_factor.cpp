// Churchill's friction factor over its laminar, transition and turbulent
// ranges, and the exact derivative of phi = f G the pipes' Newton solve uses.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "tpf/tpf_core.h"

namespace {

double Churchill(double Re, double eps_rel) { return ff_churchill_(&Re, &eps_rel); }

struct FactorRow {
  double Re, eps_rel, expected, rel_tol;
  const char *source;
};

TEST(TpfFrictionFactor, MatchesLaminarLawAndPublishedTurbulentValues) {
  const FactorRow rows[] = {
      {100.0, 0.0, 0.64, 1e-15, "64/Re at the end of the laminar range"},
      {1e-7, 0.0, 6.4e7, 0.0, "standing fluid: finite factor instead of 64/Re"},
      {0.0, 0.0, 6.4e7, 0.0, "standing fluid"},
      {1000.0, 0.0, 0.064, 1e-4, "laminar 64/Re through the full equation"},
      {1e5, 0.0, 0.01787482, 1e-6, "Churchill's equation, smooth pipe"},
      // Colebrook's implicit equation, solved by fixed-point iteration.
      {1e5, 0.0, 0.017990, 0.01, "Colebrook, smooth pipe"},
      {1e4, 0.0, 0.030883, 0.01, "Colebrook, smooth pipe"},
      {1e6, 1e-3, 0.019943, 0.01, "Colebrook, eps/D 1e-3 (fully turbulent limit)"},
      {3e5, 1e-4, 0.015431, 0.01, "Colebrook, eps/D 1e-4"},
      {5e4, 1e-2, 0.039082, 0.015, "Colebrook, eps/D 1e-2"},
  };
  for (const FactorRow &row : rows) {
    EXPECT_NEAR(Churchill(row.Re, row.eps_rel), row.expected, row.rel_tol * row.expected)
        << "Re " << row.Re << ", eps/D " << row.eps_rel << ": " << row.source;
  }
}

// Between Re 2000 and 10000 the transition term B = (37530/Re)^16 of
// Churchill's equation (Chem. Eng. 84(24), 1977: f = 8 [(8/Re)^12 +
// (A + B)^-1.5]^(1/12), A = [-2.457 ln((7/Re)^0.9 + 0.27 eps/D)]^16) weighs
// in: at Re 2500 it is ten times A, at 5000 still a part in 4e4. The values
// are that formula evaluated by hand in 40-digit decimal arithmetic.
TEST(TpfFrictionFactor, TransitionRangeMatchesChurchillsEquation) {
  const FactorRow rows[] = {
      {2500.0, 0.0, 0.03514509162912667, 1e-11, "Churchill 1977, B ten times A"},
      {3000.0, 0.0, 0.04297465631774578, 1e-11, "Churchill 1977, B a third of A"},
      {5000.0, 0.0, 0.03788724208501019, 1e-11, "Churchill 1977, B a part in 4e4 of A"},
      {3000.0, 1e-2, 0.04794933126185705, 1e-11, "Churchill 1977, eps/D 1e-2"},
      {8000.0, 1e-3, 0.0345285090017771, 1e-11, "Churchill 1977, eps/D 1e-3"},
  };
  for (const FactorRow &row : rows) {
    EXPECT_NEAR(Churchill(row.Re, row.eps_rel), row.expected, row.rel_tol * row.expected)
        << "Re " << row.Re << ", eps/D " << row.eps_rel << ": " << row.source;
  }
}

TEST(TpfFrictionFactor, FullEquationMeetsTheFullyTurbulentLimitWithoutAStep) {
  for (double eps_rel : {0.0, 1e-4, 1e-2}) {
    const double limit = Churchill(130000.0, eps_rel);
    const double below = Churchill(std::nextafter(130000.0, 0.0), eps_rel);
    EXPECT_NEAR(below, limit, 1e-7 * limit) << "eps/D " << eps_rel;
  }
}

TEST(TpfFrictionFactor, TransitionIsContinuousAndBetweenItsNeighbours) {
  // Between laminar flow at 2300 and turbulent flow at 3000 the factor falls
  // from the laminar branch onto the turbulent one without a jump.
  double previous = Churchill(2000.0, 0.0);
  for (double Re = 2000.0; Re <= 4000.0; Re += 1.0) {
    const double f = Churchill(Re, 0.0);
    EXPECT_LT(std::fabs(f - previous), 1e-4) << "Re " << Re;
    EXPECT_GT(f, 0.02);
    EXPECT_LT(f, 0.05);
    previous = f;
  }
}

// The factors are remembered for the Reynolds numbers last asked for: an
// answer must not depend on what was asked before it (an entry of another Re
// sharing its place, the same Re at another roughness).
TEST(TpfFrictionFactor, RepeatedRequestGivesTheSameBitsWhateverWasAskedBetween) {
  const double rows[][2] = {{2500.0, 0.0}, {2500.0, 1e-2}, {5000.0, 1e-3}, {1e5, 0.0},
                            {1e5, 1e-4},   {1e5, 1e-2},    {2e5, 0.0},     {2e5, 5e-2}};
  double first[std::size(rows)];
  for (size_t i = 0; i < std::size(rows); ++i) first[i] = Churchill(rows[i][0], rows[i][1]);
  EXPECT_NE(first[3], first[5]) << "one Re, two roughnesses";
  EXPECT_NE(first[6], first[7]) << "one Re, two roughnesses, fully turbulent";
  for (int k = 0; k < 4000; ++k) Churchill(150.0 + 37.0 * k, (k % 3) * 1e-3);  // every place reused
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(Churchill(rows[i][0], rows[i][1]), first[i]) << "Re " << rows[i][0];
    EXPECT_EQ(Churchill(rows[i][0], rows[i][1]), first[i]) << "Re " << rows[i][0] << ", again";
  }
  // The derivative comes from the same entry as the factor.
  const double D = 0.02, mu = 1e-3, G = 1e5 * mu / D, eps_rel = 1e-4;
  double f1 = 0, phi1 = 0, dphi1 = 0, f2 = 0, phi2 = 0, dphi2 = 0;
  tpf_iter_dp_(&G, &f1, &phi1, &dphi1, &D, &mu, &eps_rel);
  Churchill(1e5, 1e-2);
  tpf_iter_dp_(&G, &f2, &phi2, &dphi2, &D, &mu, &eps_rel);
  EXPECT_EQ(f2, f1);
  EXPECT_EQ(dphi2, dphi1);
}

struct Phi {
  double f, phi, dphi;
};
Phi IterDp(double G, double D, double mu, double eps_rel) {
  Phi r{};
  tpf_iter_dp_(&G, &r.f, &r.phi, &r.dphi, &D, &mu, &eps_rel);
  return r;
}

TEST(TpfFrictionFactor, IterDpDerivativeEqualsACentralDifference) {
  const double D = 0.02, mu = 1e-3;
  const double cases[][2] = {{150.0, 0.0},    {1000.0, 0.0},   {2500.0, 1e-3}, {5000.0, 0.0},
                             {3e4, 1e-2},     {1e5, 1e-4},     {129000.0, 0.0}, {131000.0, 1e-3},
                             {1e6, 0.0},      {5e6, 5e-2}};
  for (const auto &c : cases) {
    const double G = c[0] * mu / D, eps_rel = c[1];
    const Phi at = IterDp(G, D, mu, eps_rel);
    EXPECT_NEAR(at.f, Churchill(c[0], eps_rel), 1e-12 * at.f);
    EXPECT_NEAR(at.phi, at.f * G, 1e-12 * at.phi);
    const double h = 1e-5 * G;
    const double central = (IterDp(G + h, D, mu, eps_rel).phi - IterDp(G - h, D, mu, eps_rel).phi) /
                           (2.0 * h);
    // dphi = f + G df/dG: two terms of the size of f, which may cancel
    // (laminar-dominated rows), so f sets the scale of the tolerance.
    EXPECT_NEAR(at.dphi, central, 1e-6 * std::fmax(std::fabs(central), at.f))
        << "Re " << c[0] << ", eps/D " << c[1];
  }
}

TEST(TpfFrictionFactor, IterDpKeepsTheLaminarPhiForASlowOrStandingFluid) {
  const double D = 0.01, mu = 2e-3;
  for (double G : {0.0, 1e-9, 1.0, 20.0}) {  // Re = 0, 5e-9, 5, 100
    const Phi r = IterDp(G, D, mu, 0.0);
    EXPECT_EQ(r.phi, 64.0 * mu / D) << "G " << G;
    EXPECT_EQ(r.dphi, 0.0);
    const double Re = G * D / mu;
    EXPECT_DOUBLE_EQ(r.f, Re < 1e-6 ? 6.4e7 : 64.0 / Re);
  }
}

TEST(TpfFrictionFactor, NoiterDpGivesTheFactorAndPhi) {
  double G = 500.0, D = 0.02, mu = 1e-3, eps_rel = 1e-4, f = 0, phi = 0;
  tpf_noiter_dp_(&G, &f, &phi, &D, &mu, &eps_rel);
  EXPECT_EQ(f, Churchill(1e4, eps_rel));
  EXPECT_EQ(phi, f * G);
}

}  // namespace
