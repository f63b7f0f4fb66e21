// The front end on an MBWR fluid (R134a registered on slot 1): its saturation
// by temperature and its inversions answer with the engine's numbers, turned
// into the front end's units.
#include <gtest/gtest.h>

#include "../../support/mbwr_fixture.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aRank;
using qortest::kR134aSlot;
using qortest::kR134aTc;
using qortest::TpfRun;

// Checks that the front end, called through a registered fluid handle, gives exactly the numbers
// the MBWR engine gives when called directly with R134a's rank and slot. Before each test the
// fixture starts a run and registers the fluid. Each test then calls a front-end function and its
// engine twin with the same inputs and compares them with exact equality.
constexpr int kRank = kR134aRank;
constexpr int kSlot = kR134aSlot;

class MbwrFrontEndFluid : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    int status = 0;
    // The slot passed to Register is one above the engine's slot; a nonzero status or a
    // non-positive handle stops the test before any comparison.
    fluid = TpfRun::Register(kR134aSlot + 1, 1, 0, &status);
    ASSERT_EQ(status, 0) << tpf.messages.err();
    ASSERT_GT(fluid, 0);
  }
  TpfRun tpf;
  int fluid = -1;
};

TEST_F(MbwrFrontEndFluid, SaturationByTemperatureIsTheEnginesInDensities) {
  // The temperature list runs through the critical temperature and 380 K, above it.
  for (double T : {200.0, 273.15, 350.7, kR134aTc, 380.0}) {
    double rv = 0, rl = 0, p = 0, vv = 0, vl = 0, ep = 0;
    tpf_sat3_t_(&T, &rv, &rl, &p, &fluid);
    mbwrx_sat3_t_(&T, &vv, &vl, &ep, &kRank, &kSlot);
    EXPECT_EQ(p, ep) << T;
    // The engine returns specific volumes, and the front end's densities must be exactly 1/v.
    EXPECT_EQ(rv, 1 / vv) << T;
    EXPECT_EQ(rl, 1 / vl) << T;
  }
}

TEST_F(MbwrFrontEndFluid, ThePressureAtVolumeAndTemperatureIsTheEngines) {
  for (double T : {250.0, 320.0, 400.0})
    for (double v : {8e-4, 0.01, 0.1}) {
      double psat = 0, epsat = 0;
      // Both the return values and the saturation pressures written out must match.
      EXPECT_EQ(tpf_vt_to_p_(&psat, &v, &T, &fluid),
                mbwrx_vt_to_p_(&epsat, &v, &T, &kRank, &kSlot))
          << T << " " << v;
      EXPECT_EQ(psat, epsat) << T << " " << v;
    }
}

TEST_F(MbwrFrontEndFluid, TheVolumeAndTemperatureInversionsAreTheEngines) {
  for (double p : {2e5, 1e6, 5e6})
    for (double T : {260.0, 320.0, 390.0}) {
      int phase = -1, warning = 0, ephase = -1, ewarning = 0;
      const double v = tpf_pt_to_v_(&p, &T, &phase, &warning, &fluid);
      EXPECT_EQ(v, mbwr_pt_to_v_(&p, &T, &ephase, &ewarning, &kRank, &kSlot)) << p << " " << T;
      // The volume from the first inversion becomes the density input to the temperature
      // inversion, which starts at T with the saturation start flag off.
      const double rho = 1 / v;
      double start = T;
      const int fromSaturation = 0;
      int count = 0, ecount = 0;
      EXPECT_EQ(tpf_pv_to_t_(&p, &rho, &start, &fromSaturation, &count, &fluid),
                mbwrx_pv_to_t_(&p, &rho, &start, &fromSaturation, &ecount, &kRank, &kSlot))
          << p << " " << T;
    }
}

}  // namespace
