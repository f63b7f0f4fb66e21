// Derived gas quantities and partial derivatives: the closed forms of a
// perfect gas, the answers of a user-defined gas, the low-pressure limit of
// the cubic laws, the averaged isentropic exponent of a real gas, and the
// liquid flag set aside and restored.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../thh/support/water203.h"
#include "realgas_test_support.h"
#include "thh/thhprops.h"

namespace {

using qortest::At;
using qortest::Gas;

struct GasDerived : qortest::GasRun {};

double AtX(double (*f)(const double *, const double *, const double *, int *), double x,
           double p, double T, int gas) {
  return f(&x, &p, &T, &gas);
}

// cp = 1000, cv = 1000/1.4: r = 285.714286, gamma = 1.4 at 300 K, 1e5 Pa.
// Closed forms: cp* = (2/2.4)^3.5, sound speed sqrt(1.4 r T), flow parameter
// sqrt(2 gamma/((gamma - 1) r) (x^(2/gamma) - x^((gamma + 1)/gamma))).
TEST_F(GasDerived, APerfectGasGivesItsClosedForms) {
  sagrpgp_(1000, 1000 / 1.4, 1.8e-5, 0.025, "gamma 1.4", 5);
  const double p = 1e5, T = 300, r = 1000 - 1000 / 1.4;
  const struct {
    const char *name;
    double value;
    double expected;
  } cases[] = {
      {"sagvc_", At(sagvc_, p, T, 5), 714.285714285714},
      {"sagg_", At(sagg_, p, T, 5), 1.4},
      {"sagsammag_", At(sagsammag_, p, T, 5), 1 / 1.4},
      {"saggs_ 0.3", AtX(saggs_, 0.3, p, T, 5), 1 / 1.4},
      {"saggs_ 0.9", AtX(saggs_, 0.9, p, T, 5), 1 / 1.4},
      {"sagcp_", At(sagcp_, p, T, 5), 0.528281787717174},
      {"sagmc_ 1", AtX(sagmc_, 1.0, p, T, 5), 0.0},
      {"sagmc_ 0.6", AtX(sagmc_, 0.6, p, T, 5), 0.0400468464233292},
      {"sagnosc_", At(sagnosc_, p, T, 5), 346.410161513775},
      {"sagZ_", At(sagZ_, p, T, 5), 1.0},
      {"sagahpla_", At(sagahpla_, p, T, 5), 1.0 / 300},
      {"sagdvdt_p_", At(sagdvdt_p_, p, T, 5), r / p},
      {"sagdvdp_t_", At(sagdvdp_t_, p, T, 5), -r * T / (p * p)},
      {"sagdpdt_v_", At(sagdpdt_v_, p, T, 5), p / T},
      {"sagun_", At(sagun_, p, T, 5), 1.8e-5 * r * T / p},
  };
  for (const auto &c : cases)
    EXPECT_NEAR(c.value, c.expected, 1e-10 * std::fabs(c.expected) + 1e-15) << c.name;
  EXPECT_NEAR(At(sagdhdp_t_, p, T, 5), 0.0, 1e-12);
}

TEST_F(GasDerived, AUserDefinedGasAnswersFromItsHooks) {
  sagsetuserd_(6);
  const double p = 2e5, T = 350;
  EXPECT_EQ(At(sagdvdt_p_, p, T, 6), -1.0);
  EXPECT_EQ(At(sagdvdp_t_, p, T, 6), -1.0);
  EXPECT_EQ(At(sagdhdp_t_, p, T, 6), 1.0);
  EXPECT_EQ(At(sagvc_, p, T, 6), 1.0);
  EXPECT_EQ(At(sagg_, p, T, 6), 1.0);
  EXPECT_EQ(At(sagsammag_, p, T, 6), 1.0) << "code 0";
  sagseteosuserd_(6);
  EXPECT_EQ(At(sagsammag_, p, T, 6), p) << "code 99: the general formula on the hooks";
  EXPECT_EQ(At(sagdpdt_v_, p, T, 6), -1.0) << "-(-1)/(-1) from the hooks";
}

// At 1 kPa every cubic law is a perfect gas to within 1e-4.
TEST_F(GasDerived, CubicLawsTendToThePerfectGasAtLowPressure) {
  const double p = 1e3, T = 300, r = qortest::N2R();
  for (int eos = 1; eos <= 4; ++eos) {
    SCOPED_TRACE("code " + std::to_string(eos));
    qortest::DefineNitrogen(eos, eos);
    EXPECT_NEAR(At(sagohr_, p, T, eos), p / (r * T), 1e-4 * p / (r * T));
    EXPECT_NEAR(At(sagpc_, p, T, eos), 3.5 * r, 1e-4 * 3.5 * r);
    EXPECT_NEAR(At(sagvc_, p, T, eos), 2.5 * r, 1e-4 * 2.5 * r);
    EXPECT_NEAR(At(sagnosc_, p, T, eos), std::sqrt(1.4 * r * T), 1e-4 * std::sqrt(1.4 * r * T));
    const double v = 1.0 / At(sagohr_, p, T, eos);
    EXPECT_LT(std::fabs(qortest::At(hres_, v, p, T, eos)), 1e-4 * r * T);
  }
}

// For a real gas the averaged exponent is the mean of -p (dv/dp)_T/(gamma v)
// at (p, T) and at the end of the expansion (x p, T x^(-e)),
// e = p (gamma - 1)/(gamma T (dp/dT)_v).
TEST_F(GasDerived, TheAveragedExponentOfARealGasMeansTwoStates) {
  qortest::DefineNitrogen(4, 4);
  auto exponent = [](double p, double T) {
    const double v = 1.0 / At(sagohr_, p, T, 4);
    return -p * At(sagdvdp_t_, p, T, 4) / (At(sagg_, p, T, 4) * v);
  };
  const double p = 5e6, T = 300, x = 0.5;
  const double gamma = At(sagg_, p, T, 4);
  const double e = p * (gamma - 1) / (gamma * T * At(sagdpdt_v_, p, T, 4));
  EXPECT_GT(e, 0.0);
  const double expected = (exponent(p, T) + exponent(x * p, T * std::pow(x, -e))) / 2;
  EXPECT_NEAR(AtX(saggs_, x, p, T, 4), expected, 1e-10 * expected);
  EXPECT_NEAR(At(sagsammag_, p, T, 4), exponent(p, T), 1e-12);
  // cv = cp - T (dv/dT)_p (dp/dT)_v, and the sound speed from the same slopes.
  const double v = 1.0 / At(sagohr_, p, T, 4);
  EXPECT_NEAR(At(sagvc_, p, T, 4),
              At(sagpc_, p, T, 4) - T * At(sagdvdt_p_, p, T, 4) * At(sagdpdt_v_, p, T, 4), 1e-9);
  EXPECT_NEAR(At(sagnosc_, p, T, 4), std::sqrt(-gamma * v * v / At(sagdvdp_t_, p, T, 4)), 1e-9);
  EXPECT_NEAR(At(sagZ_, p, T, 4), p * v / (qortest::N2R() * T), 1e-12);
}

// Side tables of gas 201 (mixture entry 200) and component entry 0: one
// component (k = 0) of weight 0.1 in liquid fluid 203, gas weight 0.9.
struct SideTables {
  double wliq[1] = {0.1};
  int liqcomp[1] = {1};
  int thhfluid[1] = {203};
  double ref[1] = {0.0};
  GasCnumEntry cnum{0.9, wliq, liqcomp, nullptr};
  std::vector<GasMixtEntry> mixt = std::vector<GasMixtEntry>(201, GasMixtEntry{});

  SideTables() {
    mixt[200] = GasMixtEntry{0, thhfluid, 0, ref, ref};
    sag2compcnum_struct_(&cnum);
    sag2compmixt_struct_(mixt.data());
  }
};

// Air carrying liquid water: the derivatives of the gas alone weighted by
// 0.9, plus 0.1 of the liquid's v alpha, -v/bm and (1 - T alpha) v, with the
// liquid's values from the liquid library at (1e5 Pa, 20 degC).
TEST_F(GasDerived, ACarriedLiquidMixesItsExpansionAndCompressibility) {
  DefineAir();
  const auto water = qortest::WaterCharacteristic();
  RegisterThFluidProp_(water.data(), "water", 203, 0);
  SideTables tables;
  Gas(201).liqflag = 1;
  double p = 1e5, Tl = 20.0;
  int f = 203;
  const double vl = tfvspti_(&p, &Tl, &f);
  const double al = tfalphapti_(&p, &Tl, &f);
  const double bml = tfbmpti_(&p, &Tl, &f);
  const double T = 293.15, v = 287.01 * T / p;
  const struct {
    const char *name;
    qortest::GasProperty f;
    double expected;
  } cases[] = {
      {"sagdvdp_t_", sagdvdp_t_, 0.9 * (-v / p) - 0.1 * vl / bml},
      {"sagdvdt_p_", sagdvdt_p_, 0.9 * (v / T) + 0.1 * vl * al},
      {"sagdhdp_t_", sagdhdp_t_, 0.1 * (1 - T * al) * vl},
      {"sagdpdt_v_", sagdpdt_v_,
       -(0.9 * (v / T) + 0.1 * vl * al) / (0.9 * (-v / p) - 0.1 * vl / bml)},
  };
  for (const auto &c : cases) {
    EXPECT_NEAR(At(c.f, p, T, 201), c.expected, 1e-9 * std::fabs(c.expected)) << c.name;
    EXPECT_EQ(Gas(201).liqflag, 1) << c.name;
  }
}

// A gas whose liquid flag is set but whose component carries no liquid: the
// derivatives are those of the gas, the flag is cleared for the volume only
// and is 1 again after each call; (dp/dT)_v then comes from the two volume
// derivatives.
TEST_F(GasDerived, TheLiquidFlagIsSetAsideAndRestored) {
  DefineAir();
  SideTables tables;
  tables.liqcomp[0] = 0;
  Gas(201).liqflag = 1;
  const double p = 1e5, T = 293.15, v = 287.01 * T / p;
  EXPECT_NEAR(At(sagdvdp_t_, p, T, 201), -v / p, 1e-12 * v / p);
  EXPECT_EQ(Gas(201).liqflag, 1);
  EXPECT_NEAR(At(sagdvdt_p_, p, T, 201), v / T, 1e-12 * v / T);
  EXPECT_EQ(Gas(201).liqflag, 1);
  EXPECT_NEAR(At(sagdhdp_t_, p, T, 201), 0.0, 1e-12);
  EXPECT_EQ(Gas(201).liqflag, 1);
  EXPECT_NEAR(At(sagdpdt_v_, p, T, 201), p / T, 1e-9 * p / T);
  EXPECT_EQ(Gas(201).liqflag, 1);
}

}  // namespace
