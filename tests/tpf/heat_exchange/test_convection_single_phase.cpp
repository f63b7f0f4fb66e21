// Single-phase convection inside a tube: each correlation against its
// published closed form, recomputed here, and the worked values of the
// textbook cases; the strict laminar cut-off of Gnielinski's correlation, the
// arguments each correlation ignores, and the indices outside the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tpf/tpf_core.h"

namespace {

struct Tube {
  double D = 0.02, L = 2.0, mu = 1e-3, mu_w = 6e-4, Re = 1e4, Pr = 7.0, f = 0.03;
};

double Turbulent(const Tube &t, int index) {
  return tpf_hturbsp_(&t.D, &t.L, &t.mu, &t.mu_w, &t.Re, &t.Pr, &t.f, &index);
}

// Published closed forms, written from the textbooks.
double Gnielinski(double Re, double Pr, double f) {
  return (f / 8) * (Re - 1000) * Pr / (1 + 12.7 * std::sqrt(f / 8) * (std::cbrt(Pr * Pr) - 1));
}
double Petukhov(double Re, double Pr, double f) {
  return (f / 8) * Re * Pr / (1.07 + 12.7 * std::sqrt(f / 8) * (std::cbrt(Pr * Pr) - 1));
}
// Petukhov's smooth-tube friction factor, a Darcy factor independent of the
// library's friction functions.
double PetukhovFriction(double Re) { return std::pow(0.790 * std::log(Re) - 1.64, -2.0); }

TEST(TurbulentConvection, CorrelationsFollowTheirPublishedForms) {
  const double fp = PetukhovFriction(1e4);
  const double Re = 1e4, smooth = 0.0;
  const double fc = ff_churchill_(&Re, &smooth);
  const struct {
    int index;
    Tube tube;
    double expected;
    const char *source;
  } cases[] = {
      // Dittus-Boelter, heating: 0.023 Re^0.8 Pr^0.4 (the worked value)
      {2, {}, 79.39023, "Dittus-Boelter at Re 1e4, Pr 7"},
      // Gnielinski with Petukhov's friction factor at Re 1e4, Pr 7 (hand
      // computation: f = 0.0314798)
      {0, {.f = fp}, 79.49265, "Gnielinski, Petukhov friction"},
      {4, {.f = fp}, 86.38612, "Petukhov, Petukhov friction"},
      // Gnielinski with the library's Churchill factor of a smooth tube
      // (hand computation: f = 0.03100213)
      {0, {.f = fc}, 78.69358, "Gnielinski, Churchill friction"},
      {0, {.Re = 5e4, .Pr = 0.7, .f = 0.021}, Gnielinski(5e4, 0.7, 0.021), "Gnielinski, gas"},
      {4, {.Re = 2e5, .Pr = 3.0, .f = 0.0155}, Petukhov(2e5, 3.0, 0.0155), "Petukhov"},
      {1, {.Re = 3e4, .Pr = 0.7}, 0.023 * std::pow(3e4, 0.8) * std::cbrt(0.7), "Colburn"},
      {3, {.mu = 1e-3, .mu_w = 6e-4, .Re = 2e4, .Pr = 5.0},
       0.027 * std::pow(2e4, 0.8) * std::cbrt(5.0) * std::pow(1e-3 / 6e-4, 0.14),
       "Sieder-Tate, liquid heated"},
      {3, {.mu = 2e-5, .mu_w = 2e-5, .Re = 2e4, .Pr = 0.7},
       0.027 * std::pow(2e4, 0.8) * std::cbrt(0.7), "Sieder-Tate, no wall correction"},
  };
  for (const auto &k : cases)
    EXPECT_NEAR(Turbulent(k.tube, k.index), k.expected, 2e-7 * k.expected) << k.source;
}

TEST(TurbulentConvection, GnielinskiVanishesAtTheLaminarLimit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Turbulent({.Re = 1000.0}, 0), 0.0);
  EXPECT_EQ(Turbulent({.Re = 500.0}, 0), 0.0);
  EXPECT_EQ(Turbulent({.Re = nan}, 0), 0.0);
  // Just above the limit: (f/8)(Re - 1000) Pr over the same denominator.
  const double above = Turbulent({.Re = 1000.0001}, 0);
  EXPECT_GT(above, 0.0);
  EXPECT_NEAR(above, Gnielinski(1000.0001, 7.0, 0.03), 1e-6 * above);
  EXPECT_LT(above, 1e-5);
}

// Colburn and Dittus-Boelter read only Re and Pr; no turbulent correlation
// reads D or L.
TEST(TurbulentConvection, IgnoredArgumentsDoNotMatter) {
  const Tube base;
  const Tube other{.D = 0.5, .L = 0.01, .mu = 3e-5, .mu_w = 9e-3, .f = 0.3};
  for (int index : {1, 2}) EXPECT_EQ(Turbulent(base, index), Turbulent(other, index)) << index;
  const Tube resized{.D = 0.5, .L = 0.01};
  for (int index : {0, 3, 4}) EXPECT_EQ(Turbulent(base, index), Turbulent(resized, index)) << index;
}

TEST(TurbulentConvection, UnknownIndicesGiveZero) {
  for (int index : {5, -1, 100}) EXPECT_EQ(Turbulent({}, index), 0.0) << index;
}

struct LaminarTube {
  double D = 0.01, L = 1.0, lambda = 0.6, mu = 1e-3, mu_w = 6e-4, Re = 500.0, Pr = 5.0,
         Pr_w = 4.0;
  double Gz() const { return Re * Pr * D / L; }
};

double Laminar(const LaminarTube &t, int index) {
  return tpf_hlamsp_(&t.D, &t.L, &t.lambda, &t.mu, &t.mu_w, &t.Re, &t.Pr, &t.Pr_w, &index);
}

// Gnielinski's developing-flow Nusselt number, (3.66^3 + 0.7^3 + (1.615
// Gz^(1/3) - 0.7)^3)^(1/3), with the Prandtl correction (Pr/Pr_w)^0.11.
double GnielinskiLaminar(const LaminarTube &t) {
  const double b = 1.615 * std::cbrt(t.Gz()) - 0.7;
  return std::cbrt(std::pow(3.66, 3) + std::pow(0.7, 3) + b * b * b) *
         std::pow(t.Pr / t.Pr_w, 0.11) * t.lambda / t.D;
}

TEST(LaminarConvection, CoefficientsFollowTheirPublishedForms) {
  const LaminarTube water;
  const LaminarTube oil{.D = 0.02, .L = 3.0, .lambda = 0.14, .mu = 0.05, .mu_w = 0.02,
                        .Re = 800.0, .Pr = 600.0, .Pr_w = 250.0};
  const struct {
    int index;
    LaminarTube tube;
    double expected;
    const char *source;
  } cases[] = {
      {0, water, 3.66 * 0.6 / 0.01, "fully developed, constant wall temperature"},
      {0, oil, 3.66 * 0.14 / 0.02, "fully developed, constant wall temperature"},
      // Gz = 25 (the worked value)
      {1, water, 298.5468, "Gnielinski developing flow at Gz 25"},
      {1, oil, GnielinskiLaminar(oil), "Gnielinski developing flow at Gz 3200"},
      {2, water, 1.86 * std::cbrt(water.Gz()) * std::pow(1e-3 / 6e-4, 0.14) * 0.6 / 0.01,
       "Sieder-Tate entrance region"},
      {2, oil, 1.86 * std::cbrt(oil.Gz()) * std::pow(0.05 / 0.02, 0.14) * 0.14 / 0.02,
       "Sieder-Tate entrance region"},
  };
  for (const auto &k : cases)
    EXPECT_NEAR(Laminar(k.tube, k.index), k.expected, 2e-7 * k.expected) << k.source;
}

// At a vanishing Graetz number the entrance bracket is negative; its cube
// enters with its sign and the value tends to the fully developed 3.66.
TEST(LaminarConvection, DevelopingFlowTendsToTheFullyDevelopedValue) {
  const LaminarTube tiny{.L = 1e6, .Re = 1.0, .Pr = 1.0, .Pr_w = 1.0};  // Gz = 1e-8
  EXPECT_NEAR(Laminar(tiny, 1), GnielinskiLaminar(tiny), 1e-12 * GnielinskiLaminar(tiny));
  EXPECT_NEAR(Laminar(tiny, 1), 3.66 * 0.6 / 0.01, 2e-3 * 3.66 * 0.6 / 0.01);
  const LaminarTube still{.Re = 0.0, .Pr_w = 5.0};  // Gz = 0: bracket -0.7
  EXPECT_NEAR(Laminar(still, 1), 3.66 * 0.6 / 0.01, 1e-12 * 3.66 * 0.6 / 0.01);
}

TEST(LaminarConvection, FullyDevelopedValueIgnoresTheFlow) {
  const LaminarTube a, b{.L = 0.1, .mu = 0.3, .Re = 2000.0, .Pr = 0.7, .Pr_w = 9.0};
  EXPECT_EQ(Laminar(a, 0), Laminar(b, 0));
}

TEST(LaminarConvection, UnknownIndicesGiveZero) {
  for (int index : {3, -1}) EXPECT_EQ(Laminar({}, index), 0.0) << index;
}

}  // namespace
