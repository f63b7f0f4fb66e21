// The Peng-Robinson equation of state of slot 32 (Halon 1301): the worked
// pressures, the characteristic points, the thermodynamic identities that tie
// the eleven functions together (checked against finite differences and
// quadrature of the pressure, not against the formulas), the volume
// translation, and the module record's life over two runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../../support/tpf_fixture.h"
#include "tpf/eos/peng_robinson/tpf_pr.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::TpfRun;

constexpr int kHalonSlot = 32;
constexpr double kM = 148.9099;  // g/mol, catalogue column 5 of slot 32
constexpr double kTc = 340.15;

double Relative(double got, double expected) { return std::fabs(got / expected - 1.0); }

using PrFunction = double (*)(const double *, const double *, const int *);

double Call(PrFunction f, double rho, double T, int slot = kHalonSlot) {
  return f(&rho, &T, &slot);
}
double P(double rho, double T) { return Call(&peng_robinson_pressure_, rho, T); }
double PofV(double v, double T) { return P(1 / v, T); }

class PengRobinson : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tpf.Start(), 0); }
  TpfRun tpf;
};

// States in the vapour, near-critical and liquid regions, below and above Tc.
struct State {
  double rho;
  double T;
};
const State kStates[] = {
    {1.0, 150.0},    {1.0, 300.0},    {50.0, 300.0},   {300.0, 330.0},
    {745.0, kTc},    {1200.0, 250.0}, {1500.0, 300.0}, {1800.0, 150.0},
    {2000.0, 120.0}, {100.0, 500.0},  {900.0, 600.0},
};

TEST_F(PengRobinson, PressureOfTheWorkedStates) {
  struct Row {
    double rho, T, p;
  };
  // Values worked from slot 32's catalogue parameters (R = 55.8355891717 J/(kg K),
  // a = 41.5448185189, b = 3.72195114886e-4, c = -2.67060819999e-5, kappa = 0.629555804447).
  const Row rows[] = {{50, 300, 746301.7397425664}, {1500, 300, 2629649.6711223125}};
  for (const Row &r : rows) EXPECT_LT(Relative(P(r.rho, r.T), r.p), 1e-10) << "rho " << r.rho;
}

TEST_F(PengRobinson, CharacteristicPointsComeFromTheCatalogueColumns) {
  using PointFunction = void (*)(double *, double *, double *, const int *);
  struct Row {
    PointFunction f;
    double p, v, T;
    const char *what;
  };
  const Row rows[] = {
      {&peng_robinson_critxy_, 3970000.0, 1 / (kM * 5.0), kTc, "critical point"},
      {&peng_robinson_tripxy_, 500.0, 1 / (kM * 15.0), 105.15, "triple point"},
      {&peng_robinson_max_, 5e7, 1 / (kM * 20.0), 600.0, "validity maximum"},
  };
  const int slot = kHalonSlot;
  for (const Row &r : rows) {
    double p = 0, v = 0, T = 0;
    r.f(&p, &v, &T, &slot);
    EXPECT_DOUBLE_EQ(p, r.p) << r.what;
    EXPECT_DOUBLE_EQ(v, r.v) << r.what;
    EXPECT_DOUBLE_EQ(T, r.T) << r.what;
  }
}

// du/dv at constant T is T (dp/dT) - p for any equation of state.
TEST_F(PengRobinson, EnergyVolumeDerivativeIsTheThermodynamicIdentity) {
  for (const State &s : kStates) {
    const double expected = s.T * Call(&peng_robinson_dpdt_, s.rho, s.T) - P(s.rho, s.T);
    EXPECT_LT(Relative(Call(&peng_robinson_dudv_, s.rho, s.T), expected), 1e-12)
        << "rho " << s.rho << " T " << s.T;
  }
}

// Adaptive Simpson quadrature of f on [a, b].
double Simpson(const std::function<double(double)> &f, double a, double b, double fa, double fm,
               double fb, double whole, double tol, int depth) {
  const double m = (a + b) / 2;
  const double lm = (a + m) / 2;
  const double rm = (m + b) / 2;
  const double flm = f(lm);
  const double frm = f(rm);
  const double left = (m - a) / 6 * (fa + 4 * flm + fm);
  const double right = (b - m) / 6 * (fm + 4 * frm + fb);
  if (depth <= 0 || std::fabs(left + right - whole) <= 15 * tol)
    return left + right + (left + right - whole) / 15;
  return Simpson(f, a, m, fa, flm, fm, left, tol / 2, depth - 1) +
         Simpson(f, m, b, fm, frm, fb, right, tol / 2, depth - 1);
}
double Integrate(const std::function<double(double)> &f, double a, double b, double tol) {
  const double fa = f(a), fb = f(b), fm = f((a + b) / 2);
  return Simpson(f, a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), tol, 50);
}

// The work integral of the equal-area rule: intpdv is an antiderivative of p in v.
TEST_F(PengRobinson, PressureIntegralDifferencesEqualTheQuadratureOfThePressure) {
  struct Pair {
    double rho1, rho2, T;
  };
  const Pair pairs[] = {
      {1.0, 50.0, 300.0},       // vapour
      {1400.0, 1600.0, 250.0},  // liquid
      {5.0, 1500.0, 250.0},     // across the dome, through the van der Waals loop
      {20.0, 1000.0, 500.0},    // supercritical
  };
  for (const Pair &c : pairs) {
    const double v1 = 1 / c.rho1, v2 = 1 / c.rho2;
    const double expected = Integrate([&](double v) { return PofV(v, c.T); }, v1, v2,
                                      1e-12 * std::fabs(v2 - v1) * std::fabs(P(c.rho2, c.T)));
    const double got =
        Call(&peng_robinson_intpdv_, c.rho2, c.T) - Call(&peng_robinson_intpdv_, c.rho1, c.T);
    EXPECT_LT(Relative(got, expected), 1e-9) << "rho " << c.rho1 << " to " << c.rho2;
  }
}

// Richardson-extrapolated central differences: first and second derivative of g at x.
double FirstDerivative(const std::function<double(double)> &g, double x, double h) {
  const auto d = [&](double k) { return (g(x + k) - g(x - k)) / (2 * k); };
  return (4 * d(h / 2) - d(h)) / 3;
}
double SecondDerivative(const std::function<double(double)> &g, double x, double h) {
  const auto d = [&](double k) { return (g(x + k) - 2 * g(x) + g(x - k)) / (k * k); };
  return (4 * d(h / 2) - d(h)) / 3;
}

TEST_F(PengRobinson, VolumeDerivativesMatchDifferencesOfThePressure) {
  for (const State &s : kStates) {
    const double v = 1 / s.rho;
    const auto p = [&](double x) { return PofV(x, s.T); };
    EXPECT_LT(Relative(Call(&peng_robinson_dpdv_, s.rho, s.T), FirstDerivative(p, v, 1e-4 * v)),
              1e-6)
        << "dp/dv at rho " << s.rho << " T " << s.T;
    EXPECT_LT(Relative(Call(&peng_robinson_d2pdv2_, s.rho, s.T), SecondDerivative(p, v, 1e-3 * v)),
              1e-6)
        << "d2p/dv2 at rho " << s.rho << " T " << s.T;
  }
}

// The residual cv is -T d2f/dT2, s = -df/dT, u = f + T s, and dp/dT is the
// temperature derivative of the pressure.
TEST_F(PengRobinson, TemperatureDerivativesOfTheHelmholtzEnergy) {
  for (const State &s : kStates) {
    const auto f = [&](double T) { return Call(&peng_robinson_f_, s.rho, T); };
    const double h = 1e-3 * s.T;
    const double cv = -s.T * SecondDerivative(f, s.T, h);
    EXPECT_LT(Relative(Call(&peng_robinson_dudt_, s.rho, s.T), cv), 1e-6)
        << "cv at rho " << s.rho << " T " << s.T;
    EXPECT_LT(Relative(Call(&peng_robinson_s_, s.rho, s.T), -FirstDerivative(f, s.T, h)), 1e-7)
        << "s at rho " << s.rho << " T " << s.T;
    const double u = Call(&peng_robinson_u_, s.rho, s.T);
    EXPECT_LT(Relative(u, f(s.T) + s.T * Call(&peng_robinson_s_, s.rho, s.T)), 1e-12)
        << "u at rho " << s.rho << " T " << s.T;
    const auto p = [&](double T) { return P(s.rho, T); };
    EXPECT_LT(Relative(Call(&peng_robinson_dpdt_, s.rho, s.T), FirstDerivative(p, s.T, h)), 1e-8)
        << "dp/dT at rho " << s.rho << " T " << s.T;
  }
}

TEST_F(PengRobinson, AlphaAtTheCriticalTemperatureAndTheSplitOfThePressure) {
  const int slot = kHalonSlot;
  const double kappa = TpfRun::Column(14, slot);
  double alpha = 0, alpha1 = 0;
  const double Tc = kTc;
  peng_robinson_temperature_coeff_(&Tc, &alpha, &alpha1, &slot);
  EXPECT_DOUBLE_EQ(alpha, 1.0);
  EXPECT_DOUBLE_EQ(alpha1, -kappa / kTc);
  // p = A(v) T + B(v) alpha(T), the form the temperature inversion uses.
  for (const State &s : kStates) {
    const double v = 1 / s.rho;
    double A = 0, B = 0;
    peng_robinson_density_coeff_(&v, &A, &B, &slot);
    peng_robinson_temperature_coeff_(&s.T, &alpha, &alpha1, &slot);
    EXPECT_LT(Relative(A * s.T + B * alpha, P(s.rho, s.T)), 1e-12) << "rho " << s.rho;
    const double dalpha = FirstDerivative(
        [&](double T) {
          double a = 0, a1 = 0;
          peng_robinson_temperature_coeff_(&T, &a, &a1, &slot);
          return a;
        },
        s.T, 1e-3 * s.T);
    EXPECT_LT(Relative(alpha1, dalpha), 1e-8) << "T " << s.T;
  }
}

// Every term is evaluated at v' = 1/rho + c: the translated equation at rho is
// the untranslated one at 1/(1/rho + c), except the p v product of h, which
// takes the true volume.
TEST_F(PengRobinson, TheTranslationShiftsEveryTermButTheEnthalpyVolume) {
  const PrFunction shifted[] = {
      &peng_robinson_pressure_, &peng_robinson_dpdt_, &peng_robinson_dpdv_, &peng_robinson_d2pdv2_,
      &peng_robinson_u_,        &peng_robinson_f_,    &peng_robinson_s_,    &peng_robinson_intpdv_,
      &peng_robinson_dudv_,     &peng_robinson_dudt_,
  };
  double &c = TpfRun::Column(13, kHalonSlot);
  const double translation = c;
  ASSERT_LT(translation, 0.0);
  for (const State &s : kStates) {
    c = translation;
    double translated[10];
    for (int k = 0; k < 10; ++k) translated[k] = Call(shifted[k], s.rho, s.T);
    const double h = Call(&peng_robinson_h_, s.rho, s.T);
    EXPECT_LT(Relative(h, translated[4] + translated[0] / s.rho), 1e-13) << "h, rho " << s.rho;
    c = 0.0;
    const double rhoShifted = 1 / (1 / s.rho + translation);
    for (int k = 0; k < 10; ++k)
      EXPECT_LT(Relative(translated[k], Call(shifted[k], rhoShifted, s.T)), 1e-11)
          << "function " << k << ", rho " << s.rho << " T " << s.T;
  }
  c = translation;
}

TEST_F(PengRobinson, ValidityFlagsOfRanksNeverInitialised) {
  for (int rank : {0, 1, 11, 12, -1, 1000}) {
    int flag = -7;
    peng_robinson_validity_error_(&flag, &rank);
    EXPECT_EQ(flag, 0) << "rank " << rank;
  }
}

TEST(PengRobinsonRecord, LivesInItsSlotAndIsClearedAtEveryRunEnd) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  auto *record = static_cast<TPF_pr *>(tpf.SlotOf("TPF_pr"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(start_pr_(), record);        // the start finds the same record
  record->spline[TPF_PR_T_OF_P][0] = 5;  // as a rank's initialisation would leave it
  record->spline[TPF_PR_DRHO_OF_P][1] = 9;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(tpf.EndRun(), 0);
    EXPECT_EQ(tpf.SlotOf("TPF_pr"), record) << "run " << run;
    for (const auto &kind : record->spline)
      for (int handle : kind) EXPECT_EQ(handle, 0) << "run " << run;
    // The next run's start registers the reset again.
    EXPECT_EQ(start_pr_(), record);
    record->spline[TPF_PR_P_OF_T][0] = 3;
  }
}

TEST(PengRobinsonRecord, AnUnknownSlotOrAMissingTableEndsTheRun) {
  TpfRun tpf;
  const int slot = 45;
  const double rho = 10, T = 300;
  EXPECT_EQ(TpfRun::Guard([&] { peng_robinson_pressure_(&rho, &T, &slot); }), 1);  // no table
  ASSERT_EQ(tpf.Start(), 0);
  tpf.messages.clear();
  EXPECT_EQ(TpfRun::Guard([&] { peng_robinson_pressure_(&rho, &T, &slot); }), 1);
  EXPECT_EQ(tpf.messages.err(), "\nPeng-Robinson equation: no property table entry for slot 45.\n");
}

}  // namespace
