// The transport front end on water (slot 9: polynomial viscosity and
// conductivity of rank 0, surface-tension correlation of rank 3) and on the
// simple model's slot: the volume and density forms hand the engine the same
// state, the two-phase forms are two single-phase calls, and a code without
// an engine gives 0.
#include <gtest/gtest.h>

#include "../support/tpf_fixture.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::TpfRun;

TEST(TpfTransportFrontEnd, WaterGoesToItsPolynomialsAndCorrelation) {
  TpfRun tpf;
  const int fluid = tpf.RegisterWater();
  ASSERT_EQ(fluid, 1);
  const double ignored = 0, T = 300.0;
  const int noComponent = 0, rank0 = 0;
  for (double rho : {996.612903121, 0.5, 400.0}) {
    SCOPED_TRACE(rho);
    const double v = 1.0 / rho, rhoOfV = 1.0 / v;
    const double mu = tpf_mu_(&ignored, &v, &T, &ignored, &fluid);
    EXPECT_EQ(mu, tpfmu1p_(&rhoOfV, &T, &fluid));
    EXPECT_EQ(mu, poly_mu_(&T, &rhoOfV, &rank0));
    EXPECT_EQ(tpf_nu_(&ignored, &v, &T, &ignored, &fluid), v * mu);
    const double lam = tpf_lambda_(&ignored, &v, &T, &ignored, &fluid);
    EXPECT_EQ(lam, tpflam1p_(&rhoOfV, &T, &fluid, &noComponent));
    EXPECT_EQ(lam, poly_lam_(&T, &rhoOfV, &rank0));
  }
  // The IAPWS viscosity of the liquid at 300 K is 8.5374e-4 Pa s.
  const double rhoLiquid = 996.613;
  EXPECT_NEAR(tpfmu1p_(&rhoLiquid, &T, &fluid), 8.5374e-4, 0.01 * 8.5374e-4);
  // The IAPWS surface tension with Tc = 647.096 K.
  const int rank3 = 3;
  EXPECT_EQ(tpf_sigma_(&ignored, &T, &fluid), sigma_1_(&T, &rank3));
  EXPECT_NEAR(tpf_sigma_(&ignored, &T, &fluid), 0.0716860, 1e-7);

  // Two phases at once.
  const double rho_v = 0.6, rho_l = 958.0, v_v = 1.0 / rho_v, v_l = 1.0 / rho_l;
  double a = 0, b = 0;
  tpfmu2p_(&rho_v, &rho_l, &T, &a, &b, &fluid);
  EXPECT_EQ(a, tpfmu1p_(&rho_v, &T, &fluid));
  EXPECT_EQ(b, tpfmu1p_(&rho_l, &T, &fluid));
  double na = 0, nb = 0;
  tpf_nu2p_(&ignored, &T, &v_v, &v_l, &na, &nb, &fluid);
  EXPECT_EQ(na, tpf_nu_(&ignored, &v_v, &T, &ignored, &fluid));
  EXPECT_EQ(nb, tpf_nu_(&ignored, &v_l, &T, &ignored, &fluid));
  tpflam2p_(&rho_v, &rho_l, &T, &a, &b, &fluid, &noComponent);
  EXPECT_EQ(a, tpflam1p_(&rho_v, &T, &fluid, &noComponent));
  EXPECT_EQ(b, tpflam1p_(&rho_l, &T, &fluid, &noComponent));
  tpf_lam2p_(&ignored, &T, &v_v, &v_l, &a, &b, &fluid);
  EXPECT_EQ(a, tpf_lambda_(&ignored, &v_v, &T, &ignored, &fluid));
  EXPECT_EQ(b, tpf_lambda_(&ignored, &v_l, &T, &ignored, &fluid));

  // Codes without an engine.
  TpfRun::Pair(tpf::col::kConductivityModel, qortest::kWaterSlot) = {7, 0};
  TpfRun::Pair(tpf::col::kViscosityModel, qortest::kWaterSlot) = {0, 0};
  TpfRun::Pair(tpf::col::kSurfaceTensionModel, qortest::kWaterSlot) = {0, 0};
  EXPECT_EQ(tpf_lambda_(&ignored, &v_l, &T, &ignored, &fluid), 0.0);
  EXPECT_EQ(tpflam1p_(&rho_l, &T, &fluid, &noComponent), 0.0);
  a = b = 1;
  tpflam2p_(&rho_v, &rho_l, &T, &a, &b, &fluid, &noComponent);
  EXPECT_EQ(a + b, 0.0);
  a = b = 1;
  tpf_lam2p_(&ignored, &T, &v_v, &v_l, &a, &b, &fluid);
  EXPECT_EQ(a + b, 0.0);
  EXPECT_EQ(tpf_mu_(&ignored, &v_l, &T, &ignored, &fluid), 0.0);
  a = b = 1;
  tpf_nu2p_(&ignored, &T, &v_v, &v_l, &a, &b, &fluid);
  EXPECT_EQ(a + b, 0.0);
  EXPECT_EQ(tpf_sigma_(&ignored, &T, &fluid), 0.0);
}

// The simple model takes a specific volume in both forms.
TEST(TpfTransportFrontEnd, TheSimpleModelTakesAVolume) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int fluid = TpfRun::Register(0, 1);
  ASSERT_EQ(tpf_type_(&fluid), 35);
  const double ignored = 0, T = 350.0, rho = 3.0, v = 1.0 / rho;
  const int rank = 0, noComponent = 0;
  EXPECT_EQ(tpflam1p_(&rho, &T, &fluid, &noComponent), tpf_simple_lam_(&v, &T, &rank));
  EXPECT_EQ(tpf_lambda_(&ignored, &v, &T, &ignored, &fluid), tpf_simple_lam_(&v, &T, &rank));
  EXPECT_EQ(tpfmu1p_(&rho, &T, &fluid), tpf_simple_mu_(&v, &T, &rank));
  EXPECT_EQ(tpf_sigma_(&ignored, &T, &fluid), tpf_simple_sigma_(&T, &rank));
}

}  // namespace
