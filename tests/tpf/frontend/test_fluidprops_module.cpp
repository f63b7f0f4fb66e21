// Slot preparation and user slots: the engines a registration initialises,
// the critical temperature the surface tension receives, the fall-back
// simple-model slot, the ten user slots and their codes and ranks.
#include <gtest/gtest.h>

#include <string>

#include "../support/tpf_fixture.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::TpfRun;

TPF_fluidprops &Module(const TpfRun &tpf) {
  return *static_cast<TPF_fluidprops *>(tpf.SlotOf("TPF_fluidprops"));
}

struct Pairs {
  TpfModelPair eos, cp, mu, lam, sigma;
};
Pairs PairsOf(int slot) {
  return {TpfRun::Pair(0, slot), TpfRun::Pair(1, slot), TpfRun::Pair(2, slot),
          TpfRun::Pair(3, slot), TpfRun::Pair(4, slot)};
}
void ExpectPair(const TpfModelPair &pair, int code, int rank, const char *what) {
  EXPECT_EQ(pair.code, code) << what;
  EXPECT_EQ(pair.rank, rank) << what;
}

int AddUserSlot(int *status = nullptr) {
  int slot = -2;
  const int s = TpfRun::Guard([&slot] { slot = tpf_add_user_fluid_(); });
  if (status != nullptr) *status = s;
  return slot;
}

// Water's surface tension is the IAPWS correlation (rank 3) in 1 - T/Tc: it
// must have been handed the equation's critical temperature, 647.096 K, not
// the 647.14 K of the saturation splines' critical row.
TEST(TpfFluidprops, WaterHandsItsSurfaceTensionTheEquationsCriticalTemperature) {
  TpfRun tpf;
  ASSERT_EQ(tpf.RegisterWater(), 1);
  EXPECT_EQ(tpf::Fluid(1).slot, 9);
  const int rank = 3;
  // IAPWS (2014) surface tension of water: 58.91 mN/m at 100 degC.
  const double T = 373.15;
  EXPECT_NEAR(sigma_1_(&T, &rank), 0.05891, 5e-6);
  const double below = 647.09, above = 647.1;
  EXPECT_GT(sigma_1_(&below, &rank), 0.0);
  EXPECT_EQ(sigma_1_(&above, &rank), 0.0);
}

// R1234yf's power law takes 395.37 K whatever the equation gives (its own
// critical temperature is 367.85 K). The equation is switched off here so
// that only the surface tension is initialised.
TEST(TpfFluidprops, Slot11HandsItsPowerLaw395K) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  TpfRun::Pair(0, 11) = {0, 0};
  const TpfModelPair sigma = TpfRun::Pair(4, 11);
  ASSERT_EQ(sigma.code, 1);
  ASSERT_EQ(TpfRun::Register(12, 1), 1);
  EXPECT_EQ(tpf::Fluid(1).slot, 11);
  const double aboveTc = 390.0, above395 = 395.5;
  EXPECT_GT(sigma_0_(&aboveTc, &sigma.rank), 0.0);
  EXPECT_EQ(sigma_0_(&above395, &sigma.rank), 0.0);
}

// Slots outside the table, and user slots nobody reserved, become the next
// user slot with the simple model's pairs; it is not reserved, so every such
// fluid shares it.
TEST(TpfFluidprops, AMissingSlotFallsBackToTheSimpleModelOnTheNextUserSlot) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int firstArguments[] = {0, -5, 36, 37, 46};  // slots -1, -6, 35, 36, 45
  int fluid = 0;
  for (int slotPlusOne : firstArguments) {
    SCOPED_TRACE("slot " + std::to_string(slotPlusOne - 1));
    ASSERT_EQ(TpfRun::Register(slotPlusOne, ++fluid), fluid);
    EXPECT_EQ(tpf::Fluid(fluid).slot, 35);
    const Pairs p = PairsOf(35);
    ExpectPair(p.eos, 2, 0, "equation");
    ExpectPair(p.cp, 0, 0, "ideal gas");
    ExpectPair(p.mu, 3, 0, "viscosity");
    ExpectPair(p.lam, 4, 0, "conductivity");
    ExpectPair(p.sigma, 3, 0, "surface tension");
    EXPECT_EQ(Module(tpf).user_count, 0);
  }
  EXPECT_EQ(tpf.messages.err(), "");
}

TEST(TpfFluidprops, AReservedUserSlotIsKeptAndTheFallBackMovesPastIt) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  ASSERT_EQ(AddUserSlot(), 35);
  TpfRun::Pair(0, 35) = {7, 1};  // a code no engine initialises
  ASSERT_EQ(TpfRun::Register(36, 1), 1);
  EXPECT_EQ(tpf::Fluid(1).slot, 35);
  ExpectPair(TpfRun::Pair(0, 35), 7, 1, "the reserved slot keeps its pairs");
  ASSERT_EQ(TpfRun::Register(37, 2), 2);
  EXPECT_EQ(tpf::Fluid(2).slot, 36);
  ExpectPair(TpfRun::Pair(0, 36), 2, 0, "fall-back");
}

TEST(TpfFluidprops, TenUserSlotsThenTheRunEnds) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int k = 0; k < 10; ++k) ASSERT_EQ(AddUserSlot(), 35 + k);
  EXPECT_EQ(tpf.messages.err(), "");
  int status = 0;
  AddUserSlot(&status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tpf.messages.err(),
            "Maximum number of TPF user fluids (10) has been reached.\nTerminating program.\n");
  EXPECT_EQ(Module(tpf).user_count, 10);
}

// With the ten user slots taken the fall-back slot would be 45, past the
// table: the registration ends the run instead of writing there.
TEST(TpfFluidprops, NoFallBackSlotLeftEndsTheRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int k = 0; k < 10; ++k) ASSERT_EQ(AddUserSlot(), 35 + k);
  int status = 0;
  TpfRun::Register(0, 1, 0, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tpf.messages.err(),
            "Maximum number of TPF user fluids (10) has been reached.\nTerminating program.\n");
}

TEST(TpfFluidprops, AUserFluidGetsItsCodesAndFreshRanks) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  int slot = -1, result = 0;
  const int eos = 3, cp = 9, mu = 1, lam = 4, sigma = 2;
  TpfRun::Pair(3, 35).rank = 77;  // conductivity code 4 reserves no rank
  ASSERT_EQ(TpfRun::Guard([&] { result = tpf_set_user_fluid_(&slot, &eos, &cp, &mu, &lam, &sigma); }),
            0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(slot, 35);
  const Pairs p = PairsOf(35);
  EXPECT_EQ(p.eos.code, 3);
  ExpectPair(p.cp, 9, 0, "ideal gas");
  EXPECT_EQ(p.mu.code, 1);
  ExpectPair(p.lam, 4, 77, "conductivity keeps its rank");
  // Surface-tension user ranks are 18 to 27.
  ExpectPair(p.sigma, 2, 18, "surface tension");

  const int rank = 4;
  ASSERT_EQ(TpfRun::Guard([&] {
              result = tpf_set_simple_fluid_(&slot, &eos, &cp, &mu, &lam, &sigma, &rank);
            }),
            0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(slot, 36);
  const Pairs q = PairsOf(36);
  ExpectPair(q.eos, 3, 4, "equation");
  ExpectPair(q.cp, 9, 4, "ideal gas");
  ExpectPair(q.mu, 1, 4, "viscosity");
  ExpectPair(q.lam, 4, 4, "conductivity");
  ExpectPair(q.sigma, 2, 4, "surface tension");
  EXPECT_EQ(Module(tpf).user_count, 2);

  // The getters take a slot, not a fluid index.
  EXPECT_EQ(tpf_p_rank_(&slot), 4);
  EXPECT_EQ(tpf_sig_rank_(&slot), 4);
}

TEST(TpfFluidprops, RankGettersReadTheSlotsPairs) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int water = 9;
  // Slot 9: Helmholtz 0, ideal gas 0, polynomial viscosity 0, polynomial
  // conductivity 0, surface-tension correlation 3.
  EXPECT_EQ(tpf_p_rank_(&water), 0);
  EXPECT_EQ(tpf_cp_rank_(&water), 0);
  EXPECT_EQ(tpf_mu_rank_(&water), 0);
  EXPECT_EQ(tpf_lam_rank_(&water), 0);
  EXPECT_EQ(tpf_sig_rank_(&water), 3);
  const int r134a = 1;  // MBWR 1, ideal gas 29, composite models 0, power law 0
  EXPECT_EQ(tpf_p_rank_(&r134a), 1);
  EXPECT_EQ(tpf_cp_rank_(&r134a), 29);
  for (int outside : {-1, 45}) {
    EXPECT_EQ(tpf_p_rank_(&outside), -1);
    EXPECT_EQ(tpf_lam_rank_(&outside), -1);
  }
  EXPECT_NE(tpf.messages.err().find("Property slot 45 does not exist"), std::string::npos);
}

TEST(TpfFluidprops, ValidityModeIsAlwaysWarn) {
  int mode = 0;
  tpf_validity_error_(&mode);
  EXPECT_EQ(mode, 1);
  mode = 2;
  tpf_validity_error_(&mode);
  EXPECT_EQ(mode, 1);
}

TEST(TpfFluidprops, EveryRunStartsWithNoUserSlot) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  ASSERT_EQ(AddUserSlot(), 35);
  ASSERT_EQ(AddUserSlot(), 36);
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(AddUserSlot(), 35);
}

}  // namespace
