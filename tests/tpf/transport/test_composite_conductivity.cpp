// The composite thermal conductivity lambda0 + lambda_r + lambda_c: the
// zero-density forms at 300 K against their worked values and published
// dilute conductivities, the residual forms where they change branch or have
// a limit to take, xenon's critical part and the sum on analytic fluids behind
// the front-end seam, and the user ranks with their law files and callbacks.
//
// Reference values marked "oracle" come from tools/oracles/composite_conductivity.py,
// an independent evaluation of the forms.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../support/fake_frontend.h"
#include "../support/coefficient_files.h"
#include "../support/tpf_fixture.h"
#include "tpf/transport/tpf_comp_lam.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::FakeFluid;
using qortest::FakeFrontend;
using qortest::TpfRun;
using qortest::WriteText;
using tpf::complam::val_limit_;

constexpr int kFluid = 2, kComponent = 4;
constexpr int kXenonSlot = 33, kXenonRank = 17;
constexpr double kXenonM = 131.3;

double Lambda0(double T, int rank, int slot) { return zero_dens_cal_(&T, &rank, &slot); }
double LambdaR(double T, double rho_m, int rank, int slot, int fluid = kFluid) {
  return thc_res1_(&T, &rho_m, &rank, &fluid, &slot);
}

void ExpectRelative(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected));
}

// ---- Zero-density terms. ----

TEST(TpfCompositeConductivity, ZeroDensityTermsAt300K) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  struct Case {
    const char *fluid;
    int rank, slot;
    double expected;
  } cases[] = {
      {"R134a", 0, 1, 0.01350466},
      {"carbon dioxide", 1, 2, 0.01672945},
      {"ammonia", 4, 22, 0.02498782},
      {"helium", 12, 23, 0.15589563},
      {"xenon", 17, 33, 0.00551774},
      // On the dilute viscosity of the slot (and for methane the Younglove
      // ideal-gas cv): published methane about 0.0343, nitrogen about 0.0259.
      {"methane", 6, 4, 0.03432078},
      {"nitrogen", 3, 5, 0.02593609},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fluid);
    ExpectRelative(Lambda0(300.0, c.rank, c.slot), c.expected, 1e-6);
  }
  // Ethylene's residual form is its whole conductivity.
  for (double T : {110.0, 300.0, 450.0}) EXPECT_EQ(Lambda0(T, 13, 25), 0.0);
}

// ---- Residual terms. ----

// Ethylene at zero density keeps its whole dilute conductivity (oracle;
// published ethylene at 300 K and 0.1 MPa: about 0.0205 W/(m K)). Its terms
// of some 1e5 cancel to 20 mW/(m K), so rounding shows at 1e-12.
TEST(TpfCompositeConductivity, EthyleneResidualIsTheWholeConductivity) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  ExpectRelative(LambdaR(300.0, 0.0, 13, 25), 0.020457911964080266, 1e-10);
}

// Every other form vanishes at zero density; helium's r ln r terms take
// their limit 0 there, so its residual is 0 rather than NaN.
TEST(TpfCompositeConductivity, ResidualFormsVanishAtZeroDensity) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int slots[17] = {1, 2, 3, 5, 22, 8, 4, 6, 20, 15, 21, 26, 23, 25, 16, 7, 11};
  for (int rank = 0; rank <= 16; ++rank) {
    if (rank == 13) continue;
    EXPECT_EQ(LambdaR(300.0, 0.0, rank, slots[rank]), 0.0) << "rank " << rank;
  }
  for (double T : {4.0, 300.0}) EXPECT_EQ(LambdaR(T, 0.0, 12, 23), 0.0);
  // ... and it approaches 0 continuously, linearly in the density.
  const double small = LambdaR(300.0, 1e-9, 12, 23);
  EXPECT_LT(std::fabs(small), 1e-11);
  EXPECT_NEAR(LambdaR(300.0, 1e-10, 12, 23), small / 10, 1e-3 * std::fabs(small));
}

// Methane's delta^2 term is damped by exp(S) only below both its critical
// temperature (190.551 K) and density (10.139 mol/dm3); oracle values.
TEST(TpfCompositeConductivity, MethaneDampingBelowBothCriticalValues) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  struct Case {
    double T, rho_m, expected;
  } cases[] = {
      {150.0, 5.0, 0.03151210342779553},     // below both: damped
      {185.0, 9.0, 0.03042810404305403},     // below both: damped
      {190.551, 5.0, 0.010163654311398191},  // at Tc
      {150.0, 10.139, 0.026895621051163103}, // at rhoc
      {250.0, 5.0, 0.010159197601956384},    // above Tc
      {150.0, 20.0, 0.08796311896911686},    // above rhoc
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.T) + " K, " + std::to_string(c.rho_m) + " mol/dm3");
    ExpectRelative(LambdaR(c.T, c.rho_m, 6, 4), c.expected, 1e-12);
  }
}

// ---- The sum, and xenon's critical part, on analytic fluids. ----

// Nitrogen (slot 5, rank 3) near the critical point of a van der Waals fluid
// of nitrogen's critical temperature and pressure, so that lambda_c counts.
TEST(TpfCompositeConductivity, SumOfTheThreeTerms) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  FakeFluid f = FakeFluid::VanDerWaals(296.8, 126.192, 3.3958e6, 743.0);
  const double T = 130.0, rho = f.CriticalDensity(), rho_m = rho / TpfRun::Column(6, 5);
  f.cachedViscosity = 3.0 * f.Viscosity(rho, T);
  FakeFrontend fake(f);
  const int rank = 3, slot = 5, fluid = kFluid, component = kComponent;
  const double lambdaC = lam_crit_(&T, &rho, &fluid, &slot);
  const double lambdaC2 = lam_crit_2_(&T, &rho, &fluid, &slot, &component);
  ASSERT_GT(lambdaC, 0.0);
  ASSERT_NE(lambdaC, lambdaC2);
  const double base = Lambda0(T, rank, slot) + LambdaR(T, rho_m, rank, slot);
  EXPECT_EQ(compo1_lam_(&T, &rho, &rank, &fluid, &slot), base + lambdaC);
  EXPECT_EQ(compo1_lam_2_(&T, &rho, &rank, &fluid, &slot, &component), base + lambdaC2);
  EXPECT_EQ(fake.lastComponent, kComponent);
}

// Xenon's viscosity for a van der Waals fluid of xenon's critical point.
FakeFluid XenonLike() { return FakeFluid::VanDerWaals(8314.472 / kXenonM, 289.74, 5.821e6, 95.0); }

// Background and critical parts against the oracle, single phase.
TEST(TpfCompositeConductivity, XenonResidualWithItsCriticalPart) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  FakeFrontend fake(XenonLike());
  struct Case {
    double T, rho_m, expected;  // oracle
  } cases[] = {{300.0, 8.0, 0.017395661956752538}, {320.0, 4.0, 0.00554778360097749}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.T) + " K");
    ExpectRelative(LambdaR(c.T, c.rho_m, kXenonRank, kXenonSlot), c.expected, 1e-10);
  }
  EXPECT_EQ(fake.calls.mu1p, 2);
  EXPECT_EQ(fake.calls.mu2p, 0);
  EXPECT_EQ(fake.lastFluid, kFluid);
}

// The dilute limit: every part of the residual vanishes at zero density,
// the critical part included, whose formula there is 0/0.
TEST(TpfCompositeConductivity, XenonResidualVanishesAtZeroDensity) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  FakeFrontend fake(XenonLike());
  EXPECT_EQ(LambdaR(300.0, 0.0, kXenonRank, kXenonSlot), 0.0);
  // Approached continuously (the excess term goes as rho^0.1).
  const double nearZero = LambdaR(300.0, 1e-9, kXenonRank, kXenonSlot);
  EXPECT_GT(nearZero, 0.0);
  EXPECT_LT(nearZero, 1e-6);
}

// Where (dp/drho)_T <= 0 the critical part is 0 and the background alone
// remains (oracle): a van der Waals fluid whose critical point lies at this
// density and at twice this temperature is inside its spinodal.
TEST(TpfCompositeConductivity, XenonCriticalPartVanishesWithoutCompressibility) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double T = 300.0, rho_m = 8.0, rho = kXenonM * rho_m;
  FakeFluid f = XenonLike();
  f.b = 1.0 / (3.0 * rho);
  f.a = 27.0 / 8.0 * f.b * f.Rs * (2.0 * T);
  ASSERT_LT(f.DpDrho(rho, T), 0.0);
  FakeFrontend fake(f);
  ExpectRelative(LambdaR(T, rho_m, kXenonRank, kXenonSlot), 0.009420059032181738, 1e-12);
}

// Inside the saturation dome the viscosity is that of the mixture,
// rho (x mu_v/rho_v + (1 - x) mu_l/rho_l); the critical part goes as 1/eta.
TEST(TpfCompositeConductivity, XenonInsideTheDomeUsesTheMixtureViscosity) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double T = 300.0, rho_m = 8.0, rho = kXenonM * rho_m;
  const double background = 0.009420059032181738;  // oracle
  double single = 0.0;
  {
    FakeFrontend fake(XenonLike());
    single = LambdaR(T, rho_m, kXenonRank, kXenonSlot) - background;
  }
  FakeFluid f = XenonLike();
  const double rhoV = 400.0, rhoL = 2000.0;
  f.dome = qortest::FakeDome{rhoV, rhoL, 5e6};
  FakeFrontend fake(f);
  const double inDome = LambdaR(T, rho_m, kXenonRank, kXenonSlot) - background;
  EXPECT_EQ(fake.calls.mu2p, 1);
  EXPECT_EQ(fake.calls.mu1p, 0);
  const double x = rhoV * (rhoL - rho) / (rho * (rhoL - rhoV));
  const double mix = rho * (x * f.Viscosity(rhoV, T) / rhoV + (1 - x) * f.Viscosity(rhoL, T) / rhoL);
  ExpectRelative(inDome, single * f.Viscosity(rho, T) / mix, 1e-9);

  // On the dome's edge the state counts as single phase.
  for (double edge : {rhoV, rhoL}) {
    FakeFluid g = f;
    g.dome = qortest::FakeDome{edge == rhoV ? rho : rhoV, edge == rhoL ? rho : rhoL, 5e6};
    FakeFrontend edgeFake(g);
    LambdaR(T, rho_m, kXenonRank, kXenonSlot);
    EXPECT_EQ(edgeFake.calls.mu2p, 0);
    EXPECT_EQ(edgeFake.calls.mu1p, 1);
  }
}

// ---- User ranks. ----

TEST(TpfCompositeConductivityUser, TenUserRanksPerRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(comp_lam_add_user_fluid_(), 18 + k);
  EXPECT_EQ(comp_lam_add_user_fluid_(), -1);
  EXPECT_EQ(tpf.messages.err(), "\nReaching the maximum number of TPF user fluids (10).\n");
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(comp_lam_add_user_fluid_(), 18);  // the next run counts afresh
}

// Arguments of comp_lam_user_init_ with defaults.
struct UserSetUp {
  double Tmin = 200.0, Tmax = 400.0, pmax = 5e6, maxDensity = 20.0, check = 1.0;
  const char *dilute = nullptr;
  const char *residual = nullptr;
  TpfCompLamCallback diluteCallback = nullptr, residualCallback = nullptr;
  int datum = -1;
  int Run(int rank) const {
    return comp_lam_user_init_(&rank, &Tmin, &Tmax, &pmax, &maxDensity, &check, dilute, residual,
                               diluteCallback, residualCallback, &datum);
  }
};

// Laws written as ordinary text lines, over "temp" and "temp", "rho" (mol/dm3).
TEST(TpfCompositeConductivityUser, ExpressionLaws) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = comp_lam_add_user_fluid_();
  ASSERT_EQ(rank, 18);
  const std::string dilute = WriteText(tpf, "dilute.txt", "0.01+1e-4*temp\n");
  const std::string residual = WriteText(tpf, "residual.txt", "0.002*rho\n");
  UserSetUp u;
  u.dilute = dilute.c_str();
  u.residual = residual.c_str();
  ASSERT_EQ(u.Run(rank), 0) << tpf.messages.err();
  const int slot = 5;
  EXPECT_NEAR(Lambda0(300.0, rank, slot), 0.04, 1e-15);
  EXPECT_NEAR(LambdaR(300.0, 5.0, rank, slot), 0.01, 1e-15);
  // The limits are kept, pmax in kPa.
  EXPECT_EQ(val_limit_[rank][0], 200.0);
  EXPECT_EQ(val_limit_[rank][1], 400.0);
  EXPECT_EQ(val_limit_[rank][2], 5000.0);
  EXPECT_EQ(val_limit_[rank][3], 20.0);
}

std::vector<std::vector<double>> gSeen;
int gSeenDatum = 0;
double DiluteLaw(int *datum, double *args) {
  gSeenDatum = *datum;
  gSeen.push_back({args[0]});
  return 1e-4 * args[0];
}
double ResidualLaw(int *datum, double *args) {
  gSeenDatum = *datum;
  gSeen.push_back({args[0], args[1]});
  return 0.001 * args[1];
}

// Callbacks receive the datum and their arguments; the slot preparation
// evaluates the dilute law at 51 temperatures from Tmin to Tmax.
TEST(TpfCompositeConductivityUser, CallbackLawsAndTheSlotPreparation) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = comp_lam_add_user_fluid_();
  UserSetUp u;
  u.diluteCallback = &DiluteLaw;
  u.residualCallback = &ResidualLaw;
  u.datum = 42;
  ASSERT_EQ(u.Run(rank), 0);
  gSeen.clear();
  const int slot = 5;
  EXPECT_NEAR(LambdaR(250.0, 3.0, rank, slot), 0.003, 1e-15);
  EXPECT_EQ(gSeenDatum, 42);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0], (std::vector<double>{250.0, 3.0}));

  gSeen.clear();
  compo1_lam_init_(&rank, &slot);
  ASSERT_EQ(gSeen.size(), 51u);
  EXPECT_EQ(gSeen.front()[0], 200.0);
  EXPECT_DOUBLE_EQ(gSeen[25][0], 300.0);
  EXPECT_EQ(gSeen.back()[0], 400.0);
}

TEST(TpfCompositeConductivityUser, RefusedSetUps) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = comp_lam_add_user_fluid_();
  const std::string missing = (tpf.run.directory() / "missing.txt").string();
  const std::string bad = WriteText(tpf, "bad.txt", "0.01+(\n");
  const std::string good = WriteText(tpf, "good.txt", "0.01\n");
  struct Case {
    const char *why;
    const char *dilute;
    const char *residual;
    std::string message;
  } cases[] = {
      {"missing dilute file", missing.c_str(), nullptr,
       "\nUnable to initialize expression for fluid thermal conductivity.\n"},
      {"bad dilute law", bad.c_str(), nullptr,
       "\nUnable to initialize expression for fluid dilute gas thermal conductivity.\n"
       "\nExpression is '0.01+('.\n"},
      {"missing residual file", good.c_str(), missing.c_str(),
       "\nUnable to initialize expression for fluid thermal conductivity.\n"},
      {"bad residual law", good.c_str(), bad.c_str(),
       "\nUnable to initialize expression for fluid thermal conductivity residual term.\n"
       "\nExpression is '0.01+('.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    tpf.messages.clear();
    UserSetUp u;
    u.dilute = c.dilute;
    u.residual = c.residual;
    EXPECT_EQ(u.Run(rank), -1);
    const std::string &err = tpf.messages.err();
    // The line reader and the expression parser may say more first; ours
    // comes last.
    ASSERT_GE(err.size(), c.message.size()) << err;
    EXPECT_EQ(err.substr(err.size() - c.message.size()), c.message) << err;
  }
  // A dilute law that was compiled stays when the residual one is refused.
  EXPECT_NEAR(Lambda0(300.0, rank, 5), 0.01, 1e-15);

  // A check value of 0: refused silently, nothing stored.
  tpf.messages.clear();
  UserSetUp zero;
  zero.check = 0.0;
  zero.Tmin = 1.0;
  zero.dilute = bad.c_str();
  const int other = comp_lam_add_user_fluid_();
  EXPECT_EQ(zero.Run(other), -1);
  EXPECT_EQ(tpf.messages.err(), "");
  EXPECT_EQ(val_limit_[other][0], 0.0);
}

// A user rank handed out but never set up has no law: the run ends with the
// expression store's message, in this run and in a later one.
TEST(TpfCompositeConductivityUser, UnsetUserRankEndsTheRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = comp_lam_add_user_fluid_();
  EXPECT_EQ(TpfRun::Guard([&] { Lambda0(300.0, rank, 5); }), 1);
  EXPECT_NE(tpf.messages.err().find("Call to EvaluateExpression with invalid index -1"),
            std::string::npos)
      << tpf.messages.err();
  const std::string dilute = WriteText(tpf, "dilute2.txt", "2*temp");
  UserSetUp u;
  u.dilute = dilute.c_str();
  u.residualCallback = &ResidualLaw;
  ASSERT_EQ(u.Run(rank), 0);
  EXPECT_EQ(Lambda0(300.0, rank, 5), 600.0);
  // Gone in the next run, where expression ids start again from 0.
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  tpf.messages.clear();
  EXPECT_EQ(TpfRun::Guard([&] { Lambda0(300.0, rank, 5); }), 1);
  EXPECT_EQ(TpfRun::Guard([&] { LambdaR(300.0, 1.0, rank, 5); }), 1);
  EXPECT_NE(tpf.messages.err().find("invalid index -1"), std::string::npos) << tpf.messages.err();
}

TEST(TpfCompositeConductivity, RankOutsideTheTables) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int rank : {28, -1}) {
    const std::string message =
        "\nComposite conductivity rank " + std::to_string(rank) + " is outside 0 to 27.\n";
    tpf.messages.clear();
    EXPECT_EQ(TpfRun::Guard([&] { Lambda0(300.0, rank, 5); }), 1);
    EXPECT_EQ(tpf.messages.err(), message);
    tpf.messages.clear();
    EXPECT_EQ(TpfRun::Guard([&] { LambdaR(300.0, 1.0, rank, 5); }), 1);
    EXPECT_EQ(tpf.messages.err(), message);
    tpf.messages.clear();
    UserSetUp u;
    EXPECT_EQ(u.Run(rank), -1);
    EXPECT_EQ(tpf.messages.err(), message);
    // The slot preparation passes such a rank by.
    tpf.messages.clear();
    const int slot = 5;
    EXPECT_EQ(TpfRun::Guard([&] { compo1_lam_init_(&rank, &slot); }), 0);
    EXPECT_EQ(tpf.messages.err(), "");
  }
}

}  // namespace
