// Fluid registration and look-up: what a registered fluid holds, the refusal
// of a declared index already taken, the gas library's offset, the older
// registration, the look-up's last-match rule and its failures, and the bound
// that keeps fluid indices inside the registry's per-fluid outputs.
#include <gtest/gtest.h>

#include <string>

#include "../support/tpf_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::TpfRun;

// The fall-back slot: a first argument of 0 asks for slot -1.
constexpr int kNoSlot = 0;

int FiCheck(int declared) {
  int index = declared;
  const int result = tpf_fi_check_(&index);
  EXPECT_EQ(index, result) << "the argument carries the answer";
  return result;
}

TEST(TpfFluids, LookUpWithoutAFluidPropertiesSubmodelFails) {
  TpfRun tpf;
  EXPECT_EQ(FiCheck(1), -1);
  EXPECT_EQ(tpf.messages.err(), "\nThere is no fluid properties icon on the sketch \n");
}

TEST(TpfFluids, WaterRegistersOnSlot9WithTheLimitsOfItsEquation) {
  TpfRun tpf;
  ASSERT_EQ(tpf.RegisterWater(), 1);
  EXPECT_EQ(tpf.messages.err(), "");
  const TPF_iconesp &registry = *tpf_get_iconesp_struct_();
  EXPECT_EQ(registry.fluid_count, 2);
  const TpfFluid &water = registry.fluids[1];
  EXPECT_EQ(water.slot, 9);
  EXPECT_EQ(water.declared_index, 1);
  EXPECT_EQ(water.charge_flag, 0);
  EXPECT_EQ(water.init_type, 1);
  EXPECT_EQ(water.T0, 300.0);
  EXPECT_EQ(water.charge, 0.0);
  EXPECT_EQ(water.volume, 0.0);
  EXPECT_EQ(water.level_volume, 0.0);
  EXPECT_EQ(water.level_count, 0);
  EXPECT_EQ(water.validity_mode, 1);
  // IAPWS-95's range: 1000 MPa, 1273 K widened to 1350 K, 73.96 mol/dm3.
  EXPECT_DOUBLE_EQ(water.pmax, 1e9);
  EXPECT_DOUBLE_EQ(water.Tmax, 1350.0);
  EXPECT_DOUBLE_EQ(water.vmin, 1.0 / (18.01528 * 73.96));
  EXPECT_DOUBLE_EQ(water.rhomax, 18.01528 * 73.96);
  // The registration prepared the engine: rank 0's saturation set-up ran.
  int setUp = 0;
  const int rank = 0;
  helmholtz_validity_error_(&setUp, &rank);
  EXPECT_EQ(setUp, 1);
  EXPECT_EQ(FiCheck(1), 1);
}

TEST(TpfFluids, ChargeSettingTwoMarksTheFluidForChargeInitialisation) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int fluid = TpfRun::Register(kNoSlot, 4, 0, nullptr, 2, 1.5, 290.0);
  ASSERT_EQ(fluid, 1);
  EXPECT_EQ(tpf_init_load_(&fluid), 1);
  double rho = -1, p0 = -1, T0 = -1;
  int flag = -1;
  ASSERT_EQ(tpf_init_data2_(&fluid, &rho, &p0, &T0, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(T0, 290.0);
  EXPECT_EQ(tpf::Fluid(fluid).charge, 1.5);
  // Nothing has run the charge initialisation yet: its fields hold 0, not
  // whatever the grown list held.
  EXPECT_EQ(rho, 0.0);
  EXPECT_EQ(p0, 0.0);

  const int unknown = 2;
  EXPECT_EQ(tpf_init_load_(&unknown), -1);
  EXPECT_EQ(tpf_init_data_(&unknown, &rho, &p0, &T0), -1);
  EXPECT_NE(tpf.messages.err().find("Fluid index 2 is not registered"), std::string::npos);
}

// A second fluid-properties submodel declaring the same number: refused, but
// its entry stays, and the look-up then finds the later one.
TEST(TpfFluids, ADeclaredIndexAlreadyTakenIsRefusedAndItsEntryStays) {
  TpfRun tpf;
  ASSERT_EQ(tpf.RegisterWater(), 1);
  int status = 0;
  EXPECT_EQ(TpfRun::Register(kNoSlot, 1, 0, &status), -1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tpf.messages.err(),
            "\nIndex of fluid 1 (declared as 1) already used by another fluid (index_mod = 1)"
            "\nproperty definition submodel !");
  EXPECT_EQ(tpf_get_iconesp_struct_()->fluid_count, 3);
  EXPECT_EQ(FiCheck(1), 2);
}

TEST(TpfFluids, AnUndeclaredIndexIsNotFound) {
  TpfRun tpf;
  ASSERT_EQ(tpf.RegisterWater(), 1);
  EXPECT_EQ(FiCheck(7), -1);
  EXPECT_EQ(tpf.messages.err(), "\nIndex of fluid n\xB0 7 is not defined \n");
}

// The gas library's fluids live 100 above this library's numbers.
TEST(TpfFluids, TheLibraryCodeShiftsTheDeclaredIndex) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  ASSERT_EQ(TpfRun::Register(kNoSlot, 5, 1), 1);
  EXPECT_EQ(tpf::Fluid(1).declared_index, 105);
  EXPECT_EQ(FiCheck(105), 1);
  EXPECT_EQ(FiCheck(5), -1);

  tpf.messages.clear();
  ASSERT_EQ(TpfRun::Register(kNoSlot, 5, 2), 2);
  EXPECT_EQ(tpf::Fluid(2).declared_index, -100);
  EXPECT_EQ(tpf.messages.err(),
            "Error in fluid initialization for TPF fluid index 5: non handlded lib_index "
            "(value = 2). It should be 0 for TPF, 1 for PN.\n");
}

TEST(TpfFluids, TheOlderRegistrationKeepsTheIndexAndHasItsOwnMessage) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  ASSERT_EQ(TpfRun::Register(kNoSlot, 2), 1);
  int fluid = 0;
  const auto loadInit = [&fluid] {
    const int slotPlusOne = 10, declared = 5, useCharge = 1;
    const double charge = 0.0, T0 = 300.0;
    fluid = tpf_load_init_(&slotPlusOne, &declared, &charge, &T0, &useCharge);
  };
  ASSERT_EQ(TpfRun::Guard(loadInit), 0);
  EXPECT_EQ(fluid, 2);
  EXPECT_EQ(tpf::Fluid(2).declared_index, 5);
  EXPECT_EQ(tpf::Fluid(2).slot, 9);
  EXPECT_EQ(tpf::Fluid(2).init_type, 0);
  EXPECT_EQ(tpf.messages.err(), "");

  ASSERT_EQ(TpfRun::Guard(loadInit), 0);
  EXPECT_EQ(fluid, -1);
  EXPECT_EQ(tpf.messages.err(),
            "\nIndex of fluid already used by another fluid \nproperty definition submodel ");
}

// Fluid indices index the registry's 1000 mass and volume outputs (entry 0
// unused): fluid 1000 would write past them.
TEST(TpfFluids, AtMost999FluidsRegister) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int declared = 1; declared <= 999; ++declared)
    ASSERT_EQ(TpfRun::Register(kNoSlot, declared), declared);
  EXPECT_EQ(tpf.messages.err(), "");
  EXPECT_EQ(TpfRun::Register(kNoSlot, 1000), -1);
  EXPECT_EQ(tpf.messages.err(), "\nToo many fluid definitions (at most 999).\n");
  EXPECT_EQ(tpf_get_iconesp_struct_()->fluid_count, 1000);
  EXPECT_EQ(FiCheck(999), 999);
}

// A circuit whose fluid registers before the library's start: a message and
// a refusal, not a write through a missing table.
TEST(TpfFluids, RegistrationBeforeTheLibraryStartsIsRefused) {
  TpfRun tpf;
  int status = 0;
  EXPECT_EQ(TpfRun::Register(kNoSlot, 1, 0, &status), -1);
  EXPECT_EQ(status, 0);
  EXPECT_NE(tpf.messages.err().find("before the two-phase library was started"),
            std::string::npos);
}

}  // namespace
