// Reference states of water's energies and entropies: the default reference
// of the fluid-properties submodel against an independent evaluation of the
// same equation (and, loosely, the steam tables), the saturated-liquid and
// ideal-gas references, the enthalpy-only reference, and the critical and
// triple points copied into the fluid.
#include <gtest/gtest.h>

#include "../support/tpf_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::TpfRun;

class WaterReference : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fluid = tpf.RegisterWater(), 1); }
  TpfFluid &Water() { return tpf::Fluid(fluid); }
  // Enthalpy and entropy of the saturated liquid (x = 0) or vapour (x = 1).
  void Saturated(double T, double x, double *h, double *s) const {
    double rho_v = 0, rho_l = 0, psat = 0;
    tpf_sat2_t_(&T, &x, &rho_v, &rho_l, &psat, &fluid);
    const double rho = x > 0.5 ? rho_v : rho_l;
    *h = tpf_h_2_(&rho, &T, &fluid);
    *s = tpf_s_2_(&rho, &T, &fluid);
  }
  void ExpectPointsCopied() {
    EXPECT_NEAR(Water().pc, 22.064e6, 1e-12 * 22.064e6);
    EXPECT_NEAR(Water().Tc, 647.096, 1e-12 * 647.096);
    EXPECT_NEAR(Water().vc, 1.0 / 322.0, 1e-9 / 322.0);
    EXPECT_NEAR(Water().p_trip, 611.66, 1e-9 * 611.66);
    EXPECT_NEAR(Water().T_trip, 273.16, 1e-12 * 273.16);
    const double vTrip = 1.0 / (18.01528 * 55.497);
    EXPECT_NEAR(Water().v_trip, vTrip, 1e-12 * vTrip);
  }
  TpfRun tpf;
  int fluid = 0;
};

// The saturated vapour at 373.15 K after the default reference: values of an
// independent evaluation of the same equation (1e-6 relative); the steam
// tables give 2675.57 kJ/kg and 7.3541 kJ/(kg K), within 0.2 % and 0.1 %.
TEST_F(WaterReference, DefaultReferenceMatchesTheSteamTables) {
  TpfRun::DefaultReference(fluid);
  double h = 0, s = 0;
  Saturated(373.15, 1.0, &h, &s);
  EXPECT_NEAR(h, 2673439.3, 1e-6 * 2673439.3);
  EXPECT_NEAR(s, 7350.3846, 1e-6 * 7350.3846);
  EXPECT_NEAR(h, 2675.57e3, 2e-3 * 2675.57e3);
  EXPECT_NEAR(s, 7354.1, 1e-3 * 7354.1);
  ExpectPointsCopied();
  // The reference state itself reads back its values.
  const double p = 1000.0, T = 293.15;
  int phase = -1, warning = 0;
  const double v = tpf_pt_to_v_(&p, &T, &phase, &warning, &fluid);
  EXPECT_NEAR(tpf_h_(&v, &T, &fluid), 2538199.57583, 1e-9 * 2538199.57583);
  EXPECT_NEAR(tpf_s_(&v, &T, &fluid), 9060.47089882, 1e-9 * 9060.47089882);
}

TEST_F(WaterReference, SaturatedLiquidReference) {
  Water().energy_offset = 77.0;  // recomputed from zero
  Water().entropy_offset = 7.0;
  const double T = 300.0, p = 0.0, h = 200000.0, s = 1000.0, zero = 0.0;
  const int choice = 2;
  tpf_thermoref2_(&T, &p, &h, &s, &zero, &zero, &choice, &fluid);
  double hl = 0, sl = 0;
  Saturated(T, 0.0, &hl, &sl);
  EXPECT_NEAR(hl, 200000.0, 1e-9 * 200000.0);
  EXPECT_NEAR(sl, 1000.0, 1e-9 * 1000.0);
}

// The ideal gas at 298 K as the zero of enthalpy and entropy; then an
// enthalpy-only reference that leaves the entropy offset as it was.
TEST_F(WaterReference, IdealGasReferenceThenEnthalpyOnly) {
  const double T = 500.0, p = 1e5, h = 123.0, s = 4.0;
  const int idealGas = 3;
  tpf_thermoref_(&T, &p, &h, &s, &idealGas, &fluid);
  const double vGas = 1e20, Tg = 298.0;
  EXPECT_NEAR(tpf_h_(&vGas, &Tg, &fluid), 0.0, 1e-6);
  EXPECT_NEAR(tpf_s_(&vGas, &Tg, &fluid), 0.0, 1e-6);
  const double entropyOffset = Water().entropy_offset;

  const double T1 = 300.0, p1 = 1e5, h1 = 5e5;
  const int singlePhase = 1;
  tpf_enthref_(&T1, &p1, &h1, &singlePhase, &fluid);
  EXPECT_EQ(Water().entropy_offset, entropyOffset);
  int phase = -1, warning = 0;
  const double v = tpf_pt_to_v_(&p1, &T1, &phase, &warning, &fluid);
  EXPECT_NEAR(tpf_h_(&v, &T1, &fluid), 5e5, 1e-9 * 5e5);
}

TEST_F(WaterReference, AnotherChoiceLeavesTheOffsetsZero) {
  Water().energy_offset = 77.0;
  Water().entropy_offset = 7.0;
  const double T = 300.0, p = 1e5, h = 1.0, s = 1.0;
  const int choice = 4;
  tpf_thermoref_(&T, &p, &h, &s, &choice, &fluid);
  EXPECT_EQ(Water().energy_offset, 0.0);
  EXPECT_EQ(Water().entropy_offset, 0.0);
  ExpectPointsCopied();
}

}  // namespace
