// The property table: allocated and filled from the catalogue at every start
// of the library, water in slot 9, user slots without models.
#include <gtest/gtest.h>

#include <cmath>

#include "support/tpf_fixture.h"

namespace {

using qortest::kWaterSlot;
using qortest::TpfRun;

TEST(TpfPropertyTable, WaterSlotHoldsItsModelsAndConstants) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(TpfRun::Pair(0, kWaterSlot).code, 3);  // Helmholtz
  EXPECT_EQ(TpfRun::Pair(0, kWaterSlot).rank, 0);
  EXPECT_EQ(TpfRun::Pair(1, kWaterSlot).code, 9);  // ideal-gas part
  EXPECT_EQ(TpfRun::Pair(1, kWaterSlot).rank, 0);

  // Specific gas constant 8.314472 / 18.01528 x 1000.
  EXPECT_NEAR(TpfRun::Column(8, kWaterSlot), 461.52332908508777, 461.52332908508777 * 1e-15);
  // Reduced density 1 at the critical density 322 kg/m3 = 17.87371609 mol/dm3 x 18.01528.
  EXPECT_NEAR(TpfRun::Column(24, kWaterSlot) * 322.0, 1.0, 1e-11);
  EXPECT_DOUBLE_EQ(TpfRun::Column(24, kWaterSlot), 1.0 / (18.01528 * 17.87371609));
  // Equation limits in column order pmax (kPa), Tmin, Tmax (K), rho max (mol/dm3).
  EXPECT_EQ(TpfRun::Column(31, kWaterSlot), 1000000.0);
  EXPECT_EQ(TpfRun::Column(32, kWaterSlot), 273.16);
  EXPECT_EQ(TpfRun::Column(33, kWaterSlot), 1350.0);
  EXPECT_EQ(TpfRun::Column(34, kWaterSlot), 73.96);
}

TEST(TpfPropertyTable, UserSlotsHaveNoModels) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int slot = TPF_FIRST_USER_SLOT; slot < TPF_PROPERTY_SLOTS; ++slot) {
    for (int column : {0, 1, 2, 3, 4}) {
      EXPECT_EQ(TpfRun::Pair(column, slot).code, 0) << "slot " << slot << " column " << column;
      EXPECT_EQ(TpfRun::Pair(column, slot).rank, 0) << "slot " << slot << " column " << column;
    }
  }
}

// Registrations change the table during a run (user slots get codes); every
// later fluid-properties initialisation refills it from the catalogue. The
// table may move: readers take it from the getter.
TEST(TpfPropertyTable, EveryStartRefillsTheTableFromTheCatalogue) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  TpfRun::Column(8, kWaterSlot) = -1.0;
  TpfRun::Pair(0, kWaterSlot) = {5, 7};
  TpfRun::Pair(0, 40) = {3, 21};
  ASSERT_EQ(TpfRun::Guard([] { tpfqor_props_init_(); }), 0);
  EXPECT_NEAR(TpfRun::Column(8, kWaterSlot), 461.52332908508777, 1e-12);
  EXPECT_EQ(TpfRun::Pair(0, kWaterSlot).code, 3);
  EXPECT_EQ(TpfRun::Pair(0, kWaterSlot).rank, 0);
  EXPECT_EQ(TpfRun::Pair(0, 40).code, 0);
}

}  // namespace
