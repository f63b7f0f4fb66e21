// The simple water/steam model: its saturation anchors at the normal boiling
// point, the Clapeyron constant's life in a run, and over a table of (v, T)
// samples in each region the thermodynamic identities that make its energies,
// entropies and inversions consistent with its pressure law.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../support/tpf_fixture.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::TpfRun;

constexpr double kK = 4888.60574259656;   // the model's Clapeyron constant (K)
constexpr double kRv = 461.90777777777777;
constexpr double kBeta = 1650220.0;
constexpr int kRank = 0;

using Property = double (*)(const double *, const double *, const int *);

double Eval(Property f, double v, double T) { return f(&v, &T, &kRank); }

struct Sat {
  double p, v_v, v_l;
};
Sat AtT(double T) {
  Sat s{};
  tpf_simple_satt_(&T, &s.v_v, &s.v_l, &s.p);
  return s;
}

double ClapeyronK(const TpfRun &tpf) {
  return static_cast<TPF_simplef *>(tpf.SlotOf("TPF_simplef"))->clapeyron_k;
}

// Central difference of f in v at constant T, or in T at constant v.
double DerivativeInV(Property f, double v, double T) {
  const double h = 1e-6 * v;
  return (Eval(f, v + h, T) - Eval(f, v - h, T)) / (2 * h);
}
double DerivativeInT(Property f, double v, double T) {
  const double h = 1e-4;
  return (Eval(f, v, T + h) - Eval(f, v, T - h)) / (2 * h);
}

void ExpectRelative(double got, double want, double tolerance, const char *what) {
  EXPECT_NEAR(got, want, tolerance * std::fabs(want)) << what;
}

class SimpleWater : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tpf.Start(), 0); }
  TpfRun tpf;
};

// The normal boiling point: 101320 Pa at 373.15 K, the saturated volumes the
// model is built on, and K from the entropy of vaporisation there.
TEST_F(SimpleWater, SaturationPassesThroughTheNormalBoilingPoint) {
  EXPECT_EQ(ClapeyronK(tpf), 0.0);
  const Sat s = AtT(373.15);
  EXPECT_NEAR(s.p, 101320.0, 1e-12 * 101320.0);
  EXPECT_DOUBLE_EQ(s.v_v, 1.701153644668158);
  EXPECT_DOUBLE_EQ(s.v_l, 1.0 / 958.39);
  EXPECT_NEAR(ClapeyronK(tpf), kK, 1e-12 * kK);

  double T = 0, v_v = 0, v_l = 0;
  const double p0 = 101320.0;
  const double slope = tpf_simple_satp_(&p0, &v_v, &v_l, &T);
  EXPECT_NEAR(T, 373.15, 1e-9);
  EXPECT_NEAR(slope, kK * p0 / (373.15 * 373.15), 1e-9 * slope);
  // T_sat(1 MPa) = 1 / (1/T0 - ln(p/p0) / K).
  const double p1 = 1e6;
  tpf_simple_satp_(&p1, &v_v, &v_l, &T);
  EXPECT_NEAR(T, 452.16964, 1e-5);
  EXPECT_DOUBLE_EQ(v_v, kRv * T / p1);
  // p_sat(400 K) = p0 exp(-K (1/400 - 1/T0)).
  EXPECT_NEAR(AtT(400.0).p, 244125.54, 0.01);
}

// K is formed during the run's first call and whenever it is still 0, kept
// afterwards, and cleared at the end of the run.
TEST_F(SimpleWater, TheClapeyronConstantLivesForOneRun) {
  tpf.run.free();
  AtT(400.0);  // after the first call, with K still 0
  EXPECT_NEAR(ClapeyronK(tpf), kK, 1e-12 * kK);

  static_cast<TPF_simplef *>(tpf.SlotOf("TPF_simplef"))->clapeyron_k = 5000.0;
  EXPECT_NEAR(AtT(400.0).p, 101320.0 * std::exp(-5000.0 * (1 / 400.0 - 1 / 373.15)), 1e-6);
  EXPECT_EQ(ClapeyronK(tpf), 5000.0);
  tpf.run.firstCall();
  AtT(400.0);
  EXPECT_NEAR(ClapeyronK(tpf), kK, 1e-12 * kK);

  ASSERT_EQ(tpf.EndRun(), 0);
  EXPECT_EQ(ClapeyronK(tpf), 0.0);
}

enum class Phase { kLiquid, kVapour };

struct Sample {
  Phase phase;
  double T;
  double factor;  // v over the saturated volume of its phase at T
};

// Compressed liquid just inside the saturated-liquid volume, and vapour from
// near saturation to dilute, from 300 K to 550 K.
constexpr Sample kSamples[] = {
    {Phase::kLiquid, 300.0, 0.999},  {Phase::kLiquid, 373.15, 0.9999},
    {Phase::kLiquid, 450.0, 0.995},  {Phase::kLiquid, 550.0, 0.999},
    {Phase::kVapour, 300.0, 1.001},  {Phase::kVapour, 373.15, 1.5},
    {Phase::kVapour, 450.0, 4.0},    {Phase::kVapour, 550.0, 1.2},
};

std::string Describe(const Sample &s) {
  return std::string(s.phase == Phase::kLiquid ? "liquid" : "vapour") + " at " +
         std::to_string(s.T) + " K, factor " + std::to_string(s.factor);
}

double VolumeOf(const Sample &s) {
  const Sat sat = AtT(s.T);
  return s.factor * (s.phase == Phase::kLiquid ? sat.v_l : sat.v_v);
}

TEST_F(SimpleWater, PressureDerivativesMatchThePressureLaw) {
  for (const Sample &s : kSamples) {
    SCOPED_TRACE(Describe(s));
    const double v = VolumeOf(s), T = s.T;
    ExpectRelative(Eval(tpf_simple_dpdv_, v, T), DerivativeInV(tpf_simple_p_, v, T), 1e-6, "dp/dv");
    ExpectRelative(Eval(tpf_simple_dpdt_, v, T), DerivativeInT(tpf_simple_p_, v, T), 1e-6, "dp/dT");
    ExpectRelative(Eval(tpf_simple_dpdrho_, v, T), -v * v * Eval(tpf_simple_dpdv_, v, T), 1e-14,
                   "dp/drho");
    const double dpdt = s.phase == Phase::kLiquid ? kBeta : kRv / v;
    ExpectRelative(Eval(tpf_simple_dpdt_, v, T), dpdt, 1e-14, "dp/dT law");
  }
}

// u and s come from one Helmholtz function: (du/dv)_T = T (dp/dT)_v - p,
// (ds/dv)_T = (dp/dT)_v, and T (ds/dT)_v = (du/dT)_v = cv.
TEST_F(SimpleWater, EnergyAndEntropyAreConsistentWithThePressureLaw) {
  for (const Sample &s : kSamples) {
    SCOPED_TRACE(Describe(s));
    const double v = VolumeOf(s), T = s.T;
    const double p = Eval(tpf_simple_p_, v, T), dpdt = Eval(tpf_simple_dpdt_, v, T);
    const double cv = Eval(tpf_simple_dudt_, v, T);
    if (s.phase == Phase::kLiquid)
      ExpectRelative(Eval(tpf_simple_dudv_, v, T), T * dpdt - p, 1e-12, "du/dv");
    else
      EXPECT_EQ(Eval(tpf_simple_dudv_, v, T), 0.0) << "a perfect gas";
    // Relative to T (dp/dT): the difference vanishes for the perfect gas.
    EXPECT_NEAR(DerivativeInV(tpf_simple_u_, v, T), T * dpdt - p, 1e-5 * T * dpdt) << "du/dv";
    ExpectRelative(DerivativeInV(tpf_simple_s_, v, T), dpdt, 1e-6, "ds/dv");
    ExpectRelative(DerivativeInT(tpf_simple_u_, v, T), cv, 1e-6, "du/dT");
    ExpectRelative(T * DerivativeInT(tpf_simple_s_, v, T), cv, 1e-6, "T ds/dT");
    ExpectRelative(Eval(tpf_simple_h_, v, T), Eval(tpf_simple_u_, v, T) + p * v, 1e-14, "h");
  }
}

TEST_F(SimpleWater, InversionsFromPressureGiveTheStateBack) {
  for (const Sample &s : kSamples) {
    SCOPED_TRACE(Describe(s));
    const double v = VolumeOf(s);
    const double p = Eval(tpf_simple_p_, v, s.T);
    double T = 0.0;
    int count = 7, phase = 5;
    EXPECT_NEAR(tpf_simple_pv_(&p, &v, &T, nullptr, nullptr), s.T, 1e-9 * s.T);
    EXPECT_NEAR(T, s.T, 1e-9 * s.T);
    EXPECT_NEAR(tpf_simple_pt_(&p, &s.T, &phase, &count, &kRank), v, 1e-9 * v);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(phase, 5);
  }
}

// The entropy's anchors at 400 K: (ds/dv)_T = beta in the liquid and Rv/v in
// the vapour, and the entropy of vaporisation (v_v - v_l) dp_sat/dT.
TEST_F(SimpleWater, EntropyOfVaporisationFollowsClapeyron) {
  const double T = 400.0;
  const Sat s = AtT(T);
  EXPECT_NEAR(s.p, 244125.54, 0.01);
  ExpectRelative(DerivativeInV(tpf_simple_s_, 0.999 * s.v_l, T), kBeta, 1e-6, "liquid");
  const double v = 2.0 * s.v_v;
  ExpectRelative(DerivativeInV(tpf_simple_s_, v, T), kRv / v, 1e-6, "vapour");
  const double sfg = Eval(tpf_simple_s_, s.v_v, T) - Eval(tpf_simple_s_, s.v_l, T);
  ExpectRelative(sfg, (s.v_v - s.v_l) * kK * s.p / (T * T), 1e-9, "s_v - s_l");
}

// Strictly between the saturated volumes the model answers for the
// saturated mixture; the saturated volumes themselves belong to their phase.
TEST_F(SimpleWater, InsideTheDomeTheMixtureFollowsTheLeverRule) {
  const double T = 400.0;
  const Sat s = AtT(T);
  const double x = 0.25, v = s.v_l + x * (s.v_v - s.v_l);
  EXPECT_EQ(Eval(tpf_simple_p_, v, T), s.p);
  EXPECT_EQ(Eval(tpf_simple_dpdv_, v, T), 0.0);
  EXPECT_EQ(Eval(tpf_simple_dpdrho_, v, T), 0.0);
  ExpectRelative(Eval(tpf_simple_dpdt_, v, T), kK * s.p / (T * T), 1e-14, "Clapeyron slope");
  EXPECT_EQ(Eval(tpf_simple_dudv_, v, T), 0.0);
  EXPECT_EQ(Eval(tpf_simple_dudt_, v, T), Eval(tpf_simple_dudt_, s.v_l, T));
  const Property levered[] = {tpf_simple_u_, tpf_simple_h_, tpf_simple_s_};
  for (Property f : levered) {
    const double at_l = Eval(f, s.v_l, T), at_v = Eval(f, s.v_v, T);
    EXPECT_NEAR(Eval(f, v, T), at_l + x * (at_v - at_l), 1e-9 * std::fabs(at_v));
  }
  EXPECT_EQ(Eval(tpf_simple_mu_, v, T), 2.819e-4);
  EXPECT_EQ(Eval(tpf_simple_lam_, v, T), 0.679);
  double Tp = 0.0;
  EXPECT_NEAR(tpf_simple_pv_(&s.p, &v, &Tp, nullptr, nullptr), T, 1e-9 * T);

  // On the saturated volumes both phase laws give the saturation pressure.
  ExpectRelative(Eval(tpf_simple_p_, s.v_l, T), s.p, 1e-9, "liquid law at v_l");
  EXPECT_EQ(Eval(tpf_simple_dpdv_, s.v_l, T), -2.2e9 / s.v_l);
  ExpectRelative(Eval(tpf_simple_p_, s.v_v, T), s.p, 1e-14, "vapour law at v_v");
  EXPECT_EQ(Eval(tpf_simple_dpdv_, s.v_v, T), -kRv * T / (s.v_v * s.v_v));
  // At T_sat(p) the volume from (p, T) is the liquid's.
  double Tsat = 0, v_v = 0, v_l = 0;
  tpf_simple_satp_(&s.p, &v_v, &v_l, &Tsat);
  int count = 1;
  EXPECT_EQ(tpf_simple_pt_(&s.p, &Tsat, nullptr, &count, &kRank), v_l);
}

TEST_F(SimpleWater, TransportAndConstants) {
  const Sat s = AtT(350.0);
  EXPECT_EQ(Eval(tpf_simple_mu_, s.v_l, 350.0), 2.819e-4);
  EXPECT_EQ(Eval(tpf_simple_mu_, s.v_v, 350.0), 1.227e-5);
  EXPECT_EQ(Eval(tpf_simple_lam_, s.v_l, 350.0), 0.679);
  EXPECT_EQ(Eval(tpf_simple_lam_, s.v_v, 350.0), 0.025);
  const double T = 350.0;
  EXPECT_EQ(tpf_simple_sigma_(&T, &kRank), 0.05892);
  // The vapour's cv is 2000 - Rv.
  EXPECT_DOUBLE_EQ(Eval(tpf_simple_dudt_, 2.0 * s.v_v, T), 2000.0 - kRv);
}

}  // namespace
