// The composite viscosity eta0 (1 + B rho_m) + delta-eta: the residual forms
// at zero density (where only helium's and ethylene's remain, being whole
// viscosities), dense liquids against published viscosities, the reference
// slot of the form without its dilute term, and the user ranks with their
// files, expressions and callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "../support/coefficient_files.h"
#include "../support/tpf_fixture.h"
#include "tpf/transport/tpf_comp_mu.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::TpfRun;
using qortest::WriteText;

double Relative(double got, double expected) { return std::fabs(got / expected - 1.0); }

double Mu(double T, double rho, int rank, int slot) { return compo1_mu_(&T, &rho, &rank, &slot); }
double MuB(double T, double rho_m, int rank, int slot) {
  return compo1_muB_(&T, &rho_m, &rank, &slot);
}
double Eta0(double T, int rank, int slot) { return chapman_enskog1_(&T, &rank, &slot); }

struct RankSlot {
  int rank, slot;
};
// A slot of each built-in rank (rank 8 has none: nitrogen's constants serve).
constexpr RankSlot kBuiltIn[] = {{0, 1},   {1, 2},   {2, 3},   {3, 5},   {4, 22},
                                 {5, 8},   {6, 4},   {7, 7},   {8, 5},   {9, 20},
                                 {10, 15}, {11, 26}, {14, 33}};

// Helium and ethylene: their residual forms are the whole viscosity.
TEST(TpfCompositeViscosity, WholeViscosityFormsAtZeroDensity) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_LT(Relative(Mu(300, 0, 12, 23), 1.992619e-5), 1e-6);
  EXPECT_LT(Relative(Mu(50, 0, 12, 23), 6.340970e-6), 1e-6);
  EXPECT_LT(Relative(Mu(300, 0, 13, 25), 1.036079e-5), 1e-6);
  EXPECT_EQ(MuB(300, 0, 12, 23), Mu(300, 0, 12, 23));
}

// Every other residual form vanishes at zero density, so the viscosity is the
// dilute term and the form without it is 0 (R123's form leaves
// -176.2849 + 322295.1/1828.263 = -3.3e-5 uPa s).
TEST(TpfCompositeViscosity, ResidualFormsVanishAtZeroDensity) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (const RankSlot &r : kBuiltIn) {
    for (double T : {200.0, 300.0, 450.0}) {
      SCOPED_TRACE(testing::Message() << "rank " << r.rank << " T " << T);
      const double eta0 = Eta0(T, r.rank, r.slot);
      EXPECT_NEAR(Mu(T, 0, r.rank, r.slot), eta0, 4e-11);
      EXPECT_NEAR(visc_res1_(T, 0, r.rank), 0.0, 4e-11);
    }
  }
  EXPECT_NEAR(visc_res1_(300, 0, 11), (-176.2849 + 322295.1 / 1828.263) * 1e-6, 1e-16);
}

// Saturated liquids at their published viscosities (NIST REFPROP tables):
// R134a at 273.15 K (1294.8 kg/m3, 266.5 uPa s), nitrogen at 77.35 K
// (806.1 kg/m3, 161.1 uPa s), methane at 111.67 K (422.4 kg/m3, 116.6 uPa s).
// The band catches a broken form, not the correlations' own deviations.
TEST(TpfCompositeViscosity, DenseLiquidsNearPublishedValues) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  struct Row {
    int rank, slot;
    double T, rho, eta;
  };
  const Row rows[] = {
      {0, 1, 273.15, 1294.8, 266.5e-6},
      {3, 5, 77.35, 806.1, 161.1e-6},
      {6, 4, 111.67, 422.4, 116.6e-6},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "rank " << r.rank);
    EXPECT_LT(Relative(Mu(r.T, r.rho, r.rank, r.slot), r.eta), 0.05);
  }
}

// B(T) by its definitions: kind 1 a polynomial in sqrt(epsilon/T), kind 2 in
// quarter powers of epsilon/T with the two extra powers 2.5 and 5.5.
TEST(TpfCompositeViscosity, InitialDensityTerms) {
  for (double T : {200.0, 300.0, 500.0}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    const double x = std::sqrt(386.0 / T);
    double sum = 0;
    for (int k = 0; k < 13; ++k) sum += init_dens1_[4][k] * std::pow(x, k);
    EXPECT_LT(Relative(init_visc1_(T, 4), 0.015570557 * sum), 1e-9);  // 13 terms cancel
    const double c = 299.363 / T;
    sum = 0;
    for (int i = 0; i < 7; ++i) sum += init_dens1_[0][i] * std::pow(c, i / 4.0);
    sum += init_dens1_[0][7] * std::pow(c, 2.5) + init_dens1_[0][8] * std::pow(c, 5.5);
    EXPECT_LT(Relative(init_visc2_(T, 0), 0.0620984 * sum), 1e-11);
  }
}

// The form without the dilute term takes eta0 from the slot's viscosity
// reference slot: pointing slot 3 at nitrogen's constants changes it so.
TEST(TpfCompositeViscosity, FormWithoutDiluteTermUsesTheReferenceSlot) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double T = 250, rho_m = 8.0;
  for (int reference : {3, 5}) {
    tpf.Pair(30, 3).code = reference;
    const double M = tpf.Column(6, reference);
    // rank 0 has a B term, so eta0 shows
    const double expected = Mu(T, rho_m * M, 0, reference) - Eta0(T, 0, reference);
    EXPECT_LT(Relative(MuB(T, rho_m, 0, 3), expected), 1e-12) << reference;
  }
  EXPECT_NE(init_yorn_[0], 0);
}

// ---- User ranks ----

struct UserSetUp {
  int densityKind = 0;
  double epsk = 1.0, NAsigma3 = 1.0;
  int collisionKind = 3;
  std::string collisionFile, densityFile;
  const char *residualFile = nullptr;
  TpfCompMuCallback callback = nullptr;
  int datum = -1;
  int Run(int rank) const {
    return comp_mu_user_init_(&rank, nullptr, nullptr, nullptr, nullptr, nullptr, &densityKind,
                              &epsk, &NAsigma3, &collisionKind, nullptr, nullptr, nullptr,
                              collisionFile.c_str(), densityFile.c_str(), residualFile, callback,
                              &datum);
  }
};

TEST(TpfCompositeViscosityUser, TenUserRanksPerRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(comp_mu_add_user_fluid_(), 15 + k);
  EXPECT_EQ(comp_mu_add_user_fluid_(), -1);
  EXPECT_EQ(tpf.messages.err(),
            "\nReaching the maximum number of TPF Composite viscosity user fluids (10).\n");
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(comp_mu_add_user_fluid_(), 15);  // the next run counts afresh
}

// An expression law in "temp" and "rho" (uPa s) from a file written as an
// ordinary text line; collision kind 3 and no initial-density term, whose
// file is then not read (it does not exist).
TEST(TpfCompositeViscosityUser, ExpressionLaw) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = comp_mu_add_user_fluid_();
  UserSetUp u;
  u.collisionFile = WriteText(tpf, "collision3.tab", "# Table format: 0D\n1\n");
  u.densityFile = (tpf.run.directory() / "absent.tab").string();
  const std::string law = WriteText(tpf, "law_rho.txt", "10*rho\n");
  u.residualFile = law.c_str();
  ASSERT_EQ(u.Run(rank), 0) << tpf.messages.err();
  EXPECT_EQ(init_yorn_[rank], 0);
  const int slot = 5;
  const double M = tpf.Column(6, slot);
  for (double rho_m : {0.0, 2.0, 20.0}) {
    const double eta = Mu(300, rho_m * M, rank, slot);
    EXPECT_NEAR(eta - Eta0(300, rank, slot), 1e-5 * rho_m, 1e-15) << rho_m;
  }
  // The three-term collision integral with the slot's constants.
  const double Tstar = 300 / tpf.Column(44, slot);
  EXPECT_LT(Relative(Eta0(300, rank, slot) * omega3_(&Tstar),
                     tpf.Column(45, slot) * std::sqrt(300.0) /
                         (tpf.Column(43, slot) * tpf.Column(43, slot))),
            1e-13);
}

double gSeenDatum = 0, gSeenT = 0, gSeenRho = 0;
double Law(int *datum, double *args) {
  gSeenDatum = *datum;
  gSeenT = args[0];
  gSeenRho = args[1];
  return 2.0 * args[1] + args[0] / 100;
}

// A callback law receives its datum and {T, rho_m}; a kind-1 collision
// integral and a kind-2 initial-density term come from their files.
TEST(TpfCompositeViscosityUser, CallbackLawWithCoefficientFiles) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = comp_mu_add_user_fluid_();
  UserSetUp u;
  u.collisionKind = 1;
  u.collisionFile = WriteText(tpf, "nitrogen_omega.tab",
                          "# Table format: 0D\n0.431\n-0.4623\n0.08406\n0.005341\n-0.00331\n9\n");
  u.densityKind = 2;
  u.epsk = 299.363;
  u.NAsigma3 = 0.0620984;
  u.densityFile = WriteText(tpf, "r134a_b.tab",
                        "# Table format: 0D\n-19.572881\n219.73999\n-1015.3226\n2471.0125\n"
                        "-3375.1717\n2491.6597\n-787.26086\n14.085455\n-0.34664158\n");
  u.callback = &Law;
  u.datum = 42;
  ASSERT_EQ(u.Run(rank), 0) << tpf.messages.err();
  // Nitrogen's collision integral at nitrogen's slot: nitrogen's eta0.
  EXPECT_LT(Relative(Eta0(300, rank, 5), Eta0(300, 3, 5)), 1e-15);
  EXPECT_LT(Relative(init_visc2_(260, rank), init_visc2_(260, 0)), 1e-15);
  const int slot = 5;
  const double rho_m = 3.0, M = tpf.Column(6, slot);
  const double eta = Mu(260, rho_m * M, rank, slot);
  EXPECT_EQ(gSeenDatum, 42);
  EXPECT_EQ(gSeenT, 260);
  EXPECT_NEAR(gSeenRho, rho_m, 1e-14);
  const double eta0 = Eta0(260, rank, slot);
  EXPECT_LT(Relative(eta, (init_visc2_(260, 0) * rho_m + 1) * eta0 + (2 * rho_m + 2.6) * 1e-6),
            1e-12);
}

// Files that cannot serve, and kinds and ranks that have no meaning, are
// refused with their messages.
TEST(TpfCompositeViscosityUser, RefusedSetUps) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = comp_mu_add_user_fluid_();
  const std::string three = WriteText(tpf, "three.tab", "# Table format: 0D\n1\n2\n3\n");
  const std::string five = WriteText(tpf, "five.tab", "# Table format: 0D\n1\n2\n3\n4\n5\n");
  const std::string missing = (tpf.run.directory() / "missing.tab").string();
  const std::string badLaw = WriteText(tpf, "bad_law.txt", "10*rho+(\n");
  struct Case {
    const char *why;
    int collisionKind;
    std::string collisionFile;
    int densityKind;
    std::string densityFile;
    const char *law;
    std::string message;
  };
  const Case cases[] = {
      {"short collision file", 1, three, 0, "", nullptr,
       "Not enough coefficients (3) read in " + three + ".\n5 coefficients are needed.\n "},
      {"kind 2 needs nine", 2, five, 0, "", nullptr,
       "Not enough coefficients (5) read in " + five + ".\n9 coefficients are needed.\n "},
      {"unreadable collision file", 3, missing, 0, "", nullptr,
       "\nUnable to read user TPF composite MU coefficients.\n"},
      {"density kind 3", 3, five, 3, five, nullptr,
       "\nInvalid initial density dependency type (3) for TPF composite MU.\n"},
      {"unreadable density file", 3, five, 1, missing, nullptr,
       "\nUnable to read user TPF composite MU dependency coefficients.\n"},
      {"short density file", 3, five, 1, five, nullptr,
       "Not enough coefficients (5) read in " + five + ".\n13 coefficients are needed.\n "},
      {"missing law file", 3, five, 0, "", missing.c_str(),
       "\nUnable to initialize expression for fluid residual viscosity.\n"},
      {"bad law", 3, five, 0, "", badLaw.c_str(),
       "\nUnable to initialize expression for fluid residual viscosity.\n"
       "\nExpression is '10*rho+('.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    tpf.messages.clear();
    UserSetUp u;
    u.collisionKind = c.collisionKind;
    u.collisionFile = c.collisionFile;
    u.densityKind = c.densityKind;
    u.densityFile = c.densityFile;
    u.residualFile = c.law;
    EXPECT_EQ(u.Run(rank), -1);
    const std::string &err = tpf.messages.err();
    // The table and line readers may say more first; ours comes last.
    ASSERT_GE(err.size(), c.message.size()) << err;
    EXPECT_EQ(err.substr(err.size() - c.message.size()), c.message) << err;
  }
  // Outside the user ranks.
  tpf.messages.clear();
  UserSetUp u;
  u.collisionFile = five;
  EXPECT_EQ(u.Run(3), -1);
  EXPECT_EQ(tpf.messages.err(), "\nComposite viscosity rank 3 is outside the tables.\n");
}

// A user rank handed out but never set up has no law: the run ends with the
// expression store's message, in this run and in a later one (where the
// store's ids start again and an old id would name another expression).
TEST(TpfCompositeViscosityUser, UnsetUserRankEndsTheRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = comp_mu_add_user_fluid_();
  EXPECT_EQ(TpfRun::Guard([&] { visc_res1_(300, 1, rank); }), 1);
  EXPECT_NE(tpf.messages.err(), "");
  // Set up in this run ...
  UserSetUp u;
  u.collisionFile = WriteText(tpf, "one.tab", "# Table format: 0D\n1\n");
  const std::string law = WriteText(tpf, "law_two.txt", "2*rho");
  u.residualFile = law.c_str();
  ASSERT_EQ(u.Run(rank), 0);
  EXPECT_NEAR(visc_res1_(300, 1, rank), 2e-6, 1e-18);
  // ... and gone in the next.
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  tpf.messages.clear();
  EXPECT_EQ(TpfRun::Guard([&] { visc_res1_(300, 1, rank); }), 1);
  EXPECT_NE(tpf.messages.err(), "");
}

TEST(TpfCompositeViscosity, RankOutsideTheTablesEndsTheRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(TpfRun::Guard([] { visc_res1_(300, 1, 30); }), 1);
  EXPECT_EQ(tpf.messages.err(), "\nComposite viscosity rank 30 is outside the tables.\n");
  for (int rank : {25, -1}) {
    tpf.messages.clear();
    EXPECT_EQ(TpfRun::Guard([&] { Mu(300, 1, rank, 5); }), 1);
    EXPECT_EQ(tpf.messages.err(), "\nComposite viscosity rank " + std::to_string(rank) +
                                      " is outside the tables.\n");
  }
}

}  // namespace
