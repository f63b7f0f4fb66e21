// Sensitivities of a cubic gas to a, b and r: the volume derivatives against
// central differences of fresh volume solves with a changed coefficient, the
// residual-enthalpy derivatives against central differences of hres_ at
// fixed v and T, the pressure that dhresdr_ of Soave-Redlich-Kwong follows,
// and the answers of a perfect gas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "realgas_test_support.h"

namespace {

using qortest::At;
using qortest::Central;
using qortest::Coefficients;
using qortest::FreshVolume;

struct CoefficientDerivatives : qortest::GasRun {};

constexpr struct {
  double p;
  double T;
} kStates[] = {{5e6, 300}, {2e6, 200}, {1e7, 400}};

// Central difference of g() as *x moves by a relative step; *x is restored.
template <class G>
double Sensitivity(double *x, G &&g) {
  const double x0 = *x;
  const double h = 1e-5 * x0;
  const double d = Central(
      [&](double value) {
        *x = value;
        return g();
      },
      x0, h);
  *x = x0;
  return d;
}

TEST_F(CoefficientDerivatives, AgreeWithCentralDifferences) {
  for (int eos = 1; eos <= 4; ++eos) {
    const int n = eos;
    qortest::DefineNitrogen(n, eos);
    double *a = &Coefficients(n)[0];
    double *b = &Coefficients(n)[1];
    double *r = qortest::Gas(n).r;
    for (const auto s : kStates) {
      SCOPED_TRACE("code " + std::to_string(eos) + " at " + std::to_string(s.T) + " K");
      const double v = FreshVolume(s.p, s.T, n);
      auto volume = [&] { return FreshVolume(s.p, s.T, n); };
      auto hres = [&] { return At(hres_, v, s.p, s.T, n); };
      const struct {
        const char *name;
        qortest::RealGasFunction f;
        double *x;
        bool ofVolume;
      } cases[] = {{"dvda_", dvda_, a, true},        {"dvdb_", dvdb_, b, true},
                   {"dvdr_", dvdr_, r, true},        {"dhresda_", dhresda_, a, false},
                   {"dhresdb_", dhresdb_, b, false}, {"dhresdr_", dhresdr_, r, false}};
      for (const auto &c : cases) {
        const double value = At(c.f, v, s.p, s.T, n);
        const double fd = c.ofVolume ? Sensitivity(c.x, volume) : Sensitivity(c.x, hres);
        EXPECT_NEAR(value, fd, 1e-6 * std::fabs(fd)) << c.name;
      }
    }
  }
}

// Off the law, dhresdr_ of Soave-Redlich-Kwong follows the pressure given:
// T (Z - 1) + a alpha/(r (v + b)), Z = p v/(r T); the other codes do not.
TEST_F(CoefficientDerivatives, SoaveRedlichKwongFollowsTheGivenPressure) {
  qortest::DefineNitrogen(3, 3);
  qortest::DefineNitrogen(4, 4);
  const double T = 300, r = qortest::N2R();
  const double *c = Coefficients(3);
  const double v = FreshVolume(5e6, T, 3);
  const double f = 1 + c[2] * (1 - std::sqrt(T / c[3]));
  EXPECT_NEAR(At(dhresdr_, v, 5e6, T, 3), c[1] * T / (v - c[1]), 1e-8 * c[1] * T / (v - c[1]));
  const double p = 3e6, Z = p * v / (r * T);
  EXPECT_NEAR(At(dhresdr_, v, p, T, 3), T * (Z - 1) + c[0] * f * f / (r * (v + c[1])), 1e-9);
  const double v4 = FreshVolume(5e6, T, 4);
  EXPECT_EQ(At(dhresdr_, v4, 5e6, T, 4), At(dhresdr_, v4, p, T, 4));
}

TEST_F(CoefficientDerivatives, APerfectGasHasNoneButTheGasConstant) {
  DefineAir();
  const double p = 1e5, T = 300, v = 287.01 * T / p;
  for (qortest::RealGasFunction f : {dvda_, dvdb_, dhresda_, dhresdb_, dhresdr_})
    EXPECT_EQ(At(f, v, p, T, 201), 0.0);
  EXPECT_EQ(At(dvdr_, v, p, T, 201), T / p);
}

}  // namespace
