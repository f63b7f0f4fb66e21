// Cubic equations of state: the volume solve (roots, cache), the residual
// properties and the partial derivatives against thermodynamic identities
// and finite differences of the pressure laws, the perfect-gas answers of
// code 0, and the end of the run for a code without an equation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "realgas_test_support.h"

namespace {

using qortest::At;
using qortest::Central;
using qortest::Coefficients;
using qortest::FreshVolume;
using qortest::LawPressure;

constexpr int kGas = 7;

struct RealGas : qortest::GasRun {};

// Nitrogen as a van der Waals gas (omega 0): the coefficients from the
// critical data, and the largest root of the cubic. Roots checked against
// numpy.roots of v^3 - (b + rT/p) v^2 + (a/p) v - ab/p.
TEST_F(RealGas, VanDerWaalsNitrogenSolvesForTheLargestRoot) {
  qortest::DefineNitrogen(kGas, 1, 0.0);
  EXPECT_NEAR(Coefficients(kGas)[0], 174.301, 1e-3);
  EXPECT_NEAR(Coefficients(kGas)[1], 0.00137879, 1e-8);
  // 110 K, 1.4 MPa: three real roots 0.0024586, 0.0037827, 0.0184578.
  EXPECT_NEAR(FreshVolume(1.4e6, 110, kGas), 0.0184578311, 1e-8 * 0.0184578311);
  // 300 K, 5 MPa: one real root.
  EXPECT_NEAR(FreshVolume(5e6, 300, kGas), 0.0173361335, 1e-8 * 0.0173361335);
}

TEST_F(RealGas, TheLastSolveIsServedFromTheCacheUntilTheStateChanges) {
  qortest::DefineNitrogen(kGas, 1, 0.0);
  const double v = FreshVolume(5e6, 300, kGas);
  Coefficients(kGas)[0] = 0.0;  // a = 0: the law becomes p (v - b) = r T
  double p = 5e6, T = 300, out = 0.0;
  int gas = kGas;
  v_pti_(&out, &p, &T, &gas);
  EXPECT_EQ(out, v) << "same (p, T, gas): cached";
  p = 4e6;
  v_pti_(&out, &p, &T, &gas);
  const double b = Coefficients(kGas)[1];
  EXPECT_NEAR(out, b + qortest::N2R() * T / p, 1e-12) << "another p: solved again";
}

// A pressure that is not a number gives a discriminant that is not one:
// nothing is solved and the caller's volume stays.
TEST_F(RealGas, ANonNumericStateLeavesTheVolumeAsItWas) {
  qortest::DefineNitrogen(kGas, 3);
  double p = std::nan(""), T = 300, out = 0.125;
  int gas = kGas;
  v_pti_(&out, &p, &T, &gas);
  EXPECT_EQ(out, 0.125);
  v_pti_(&out, &p, &T, &gas);
  EXPECT_EQ(out, 0.125) << "a NaN never matches the cache";
}

// A gas whose coefficients come from the component table neither reads nor
// writes the cache.
TEST_F(RealGas, AGasOfTheComponentTableBypassesTheCache) {
  qortest::DefineNitrogen(kGas, 1, 0.0);
  double block[4];
  for (int i = 0; i < 4; ++i) block[i] = Coefficients(kGas)[i];
  GasCnumEntry entry{1.0, nullptr, nullptr, block};
  rg2compcnum_struct_(&entry);
  qortest::Gas(kGas).cnumflag = 1;
  double p = 5e6, T = 300, out = 0.0;
  int gas = kGas;
  v_pti_(&out, &p, &T, &gas);
  EXPECT_NEAR(out, 0.0173361335, 1e-8 * 0.0173361335);
  block[0] = 0.0;
  v_pti_(&out, &p, &T, &gas);
  EXPECT_NEAR(out, block[1] + qortest::N2R() * T / p, 1e-12);
}

// Reference volumes at 300 K and 5 MPa, omega 0.0372, from numpy.roots of
// each law's cubic with the coefficients of the gas definition.
TEST_F(RealGas, VolumesOfTheOtherLaws) {
  const struct {
    int eos;
    double v;
  } cases[] = {{2, 0.0175960587}, {3, 0.0178729683}, {4, 0.0175703003}};
  for (const auto &c : cases) {
    qortest::DefineNitrogen(kGas + c.eos, c.eos);
    EXPECT_NEAR(FreshVolume(5e6, 300, kGas + c.eos), c.v, 1e-8 * c.v) << "code " << c.eos;
  }
  // Redlich-Kwong reads neither m nor Tc.
  Coefficients(kGas + 2)[2] = 5.0;
  Coefficients(kGas + 2)[3] = 999.0;
  EXPECT_NEAR(FreshVolume(5e6, 300, kGas + 2), 0.0175960587, 1e-8 * 0.0175960587);
}

struct State {
  double p;
  double T;
};
constexpr State kStates[] = {{5e6, 300}, {2e6, 200}, {1e7, 400}, {1.4e6, 150}};

// Identities every law must satisfy at a solved volume, and agreement with
// finite differences of the pressure law and of the residual functions.
TEST_F(RealGas, ResidualsAndDerivativesSatisfyTheIdentities) {
  for (int eos = 1; eos <= 4; ++eos) {
    const int n = 10 + eos;
    qortest::DefineNitrogen(n, eos);
    const double r = qortest::N2R();
    for (const State s : kStates) {
      SCOPED_TRACE("code " + std::to_string(eos) + " at " + std::to_string(s.T) + " K");
      const double v = FreshVolume(s.p, s.T, n);
      EXPECT_NEAR(LawPressure(n, v, s.T), s.p, 1e-9 * s.p) << "root of the law";
      const double u = At(ures_, v, s.p, s.T, n);
      const double h = At(hres_, v, s.p, s.T, n);
      EXPECT_NEAR(h - u, s.p * v - r * s.T, 1e-10 * r * s.T);

      const double dvdp = At(dvdp_t_, v, s.p, s.T, n);
      const double dpdt = At(dpdt_v_, v, s.p, s.T, n);
      const double dvdt = At(dvdt_p_, v, s.p, s.T, n);
      EXPECT_NEAR(dvdt, -dvdp * dpdt, 1e-10 * std::fabs(dvdt));
      const double dpdv = Central([&](double x) { return LawPressure(n, x, s.T); }, v, 1e-6 * v);
      EXPECT_NEAR(dvdp, 1.0 / dpdv, 1e-7 * std::fabs(dvdp));
      const double dpdtFd = Central([&](double x) { return LawPressure(n, v, x); }, s.T, 1e-4);
      EXPECT_NEAR(dpdt, dpdtFd, 1e-7 * std::fabs(dpdt));

      // Along the isobar: d hres/dT = Cpres and d sres/dT = Cpres/T.
      auto along = [&](qortest::RealGasFunction f) {
        return [&, f](double T) { return At(f, FreshVolume(s.p, T, n), s.p, T, n); };
      };
      const double cp = At(Cpres_, v, s.p, s.T, n);
      const double dT = 1e-3 * s.T / 100.0;
      EXPECT_NEAR(Central(along(hres_), s.T, dT), cp, 1e-6 * std::fabs(cp) + 1e-9);
      EXPECT_NEAR(Central(along(sres_), s.T, dT), cp / s.T, 1e-6 * std::fabs(cp / s.T) + 1e-12);
    }
  }
}

// The residual energy and enthalpy take the pressure from the law.
TEST_F(RealGas, ResidualsDoNotReadThePressure) {
  qortest::DefineNitrogen(kGas, 4);
  const double v = FreshVolume(5e6, 300, kGas);
  EXPECT_EQ(At(hres_, v, 5e6, 300, kGas), At(hres_, v, 1.0, 300, kGas));
  EXPECT_EQ(At(ures_, v, 5e6, 300, kGas), At(ures_, v, 123.0, 300, kGas));
}

// A perfect gas (code 0, the moist-air gas 201) through the real-gas functions.
TEST_F(RealGas, APerfectGasGetsThePerfectGasAnswers) {
  DefineAir();
  const double p = 1e5, T = 300, r = 287.01;
  const double v = r * T / p;
  EXPECT_EQ(At(ures_, v, p, T, 201), 0.0);
  EXPECT_EQ(At(hres_, v, p, T, 201), 0.0);
  EXPECT_EQ(At(Cpres_, v, p, T, 201), 0.0);
  EXPECT_EQ(At(dvdp_t_, v, p, T, 201), -v / p);
  EXPECT_EQ(At(dpdt_v_, v, p, T, 201), p / T);
  EXPECT_EQ(At(dvdt_p_, v, p, T, 201), v / T);
  EXPECT_NEAR(At(rgZfactor_, v, p, T, 201), 1.0, 1e-15);
  const double gamma = At(sagpc_, p, T, 201) / (At(sagpc_, p, T, 201) - r);
  EXPECT_NEAR(At(asound_, v, p, T, 201), std::sqrt(gamma * r * T), 1e-10);
}

// The library's density, specific heat, enthalpy and entropy of a cubic gas
// are the perfect-gas values plus the residual parts at the solved volume.
TEST_F(RealGas, PropertyFunctionsIncludeTheResidualPart) {
  qortest::DefineNitrogen(kGas, 4);
  const double p = 5e6, T = 300, r = qortest::N2R();
  const double v = FreshVolume(p, T, kGas);
  EXPECT_NEAR(At(sagohr_, p, T, kGas), 1.0 / v, 1e-12 / v);
  EXPECT_NEAR(At(sagpc_, p, T, kGas), 3.5 * r + At(Cpres_, v, p, T, kGas), 1e-9);
  const double h0 = At(sagh_, 1.0, T, kGas) - At(hres_, FreshVolume(1.0, T, kGas), 1.0, T, kGas);
  EXPECT_NEAR(At(sagh_, p, T, kGas), h0 + At(hres_, v, p, T, kGas), 1e-6);
  EXPECT_NE(At(sags_, p, T, kGas), At(sags_, 2 * p, T, kGas)) << "entropy depends on p";
}

// A gas of a code with no equation of state (99 without the user-defined
// hooks, or 5) ends the run at its first density, enthalpy or (dp/dT)_v,
// in a child process with a time limit so that a loop would show.
TEST_F(RealGas, ACodeWithoutAnEquationEndsTheRun) {
  struct Case {
    const char *what;
    int code;
  } const cases[] = {{"density", 99}, {"enthalpy", 99}, {"dpdt", 99}, {"law dpdt", 99}, {"density", 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          alarm(5);
          if (c.code == 99) {
            sagrpgp_(1000, 700, 1.8e-5, 0.025, "x", 3);
            sagseteosuserd_(3);
          } else {
            qortest::DefineNitrogen(3, 5);
          }
          const std::string what = c.what;
          const int status = qortest::EndStatus([&] {
            if (what == "density") qortest::At(sagohr_, 1e5, 300, 3);
            if (what == "enthalpy") qortest::At(sagh_, 1e5, 300, 3);
            if (what == "dpdt") qortest::At(sagdpdt_v_, 1e5, 300, 3);
            if (what == "law dpdt") At(dpdt_v_, 1.0, 1e5, 300, 3);
          });
          std::fputs(capture.err().c_str(), stderr);
          std::_Exit(status);
        },
        ::testing::ExitedWithCode(1),
        c.code == 99 ? "Real gas 3: no equation of state for code 99."
                     : "Real gas 3: no equation of state for code 5.");
  }
}

}  // namespace
