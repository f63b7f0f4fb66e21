// The thermodynamic front end on water (slot 9, Helmholtz rank 0 with its
// ideal-gas part): twins that hand the engine the same density, the derived
// quantities, independent anchors of the equation, the reference offsets, and
// slots without an equation or without ideal-gas data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/tpf_fixture.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::TpfRun;

using ByState = double (*)(const double *, const double *, const int *);

double At(ByState f, double x, double T, int fluid) { return f(&x, &T, &fluid); }

struct WaterState {
  const char *name;
  double rho, T;
};

// Liquid, vapour and supercritical states.
constexpr WaterState kStates[] = {
    {"liquid", 996.612903121, 300.0},
    {"vapour", 4.54587464589, 500.0},
    {"dense supercritical", 400.0, 700.0},
    {"dilute supercritical", 20.0, 1000.0},
};

class WaterFrontEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fluid = tpf.RegisterWater(), 1); }
  TpfFluid &Water() { return tpf::Fluid(fluid); }
  TpfRun tpf;
  int fluid = 0;
};

// The volume form hands the engine 1/v, so with rho = 1/v both forms see the
// same density and agree to the bit.
TEST_F(WaterFrontEnd, TwinsAgreeExactly) {
  struct Twin {
    const char *name;
    ByState byVolume, byDensity;
  };
  const Twin twins[] = {
      {"p", tpf_p_, tpf_p_2_},       {"dp/dv", tpf_dpdv_, tpf_dpdv_2_},
      {"dp/dT", tpf_dpdt_, tpf_dpdt_2_}, {"du/dv", tpf_dudv_, tpf_dudv_2_},
      {"cv", tpf_dudt_, tpf_dudt_2_}, {"u", tpf_u_, tpf_u_2_},
      {"h", tpf_h_, tpf_h_2_},       {"s", tpf_s_, tpf_s_2_},
  };
  for (const WaterState &state : kStates) {
    const double v = 1.0 / state.rho, rho = 1.0 / v;
    for (const Twin &twin : twins)
      EXPECT_EQ(At(twin.byVolume, v, state.T, fluid), At(twin.byDensity, rho, state.T, fluid))
          << twin.name << ", " << state.name;
    EXPECT_EQ(At(tpf_dpdrho_, v, state.T, fluid),
              -v * v * At(tpf_dpdv_, v, state.T, fluid))
        << state.name;
    EXPECT_EQ(At(tpf_dpdrho_2_, rho, state.T, fluid),
              -At(tpf_dpdv_2_, rho, state.T, fluid) / (rho * rho))
        << state.name;
  }
}

TEST_F(WaterFrontEnd, DerivedQuantitiesFollowFromTheDispatchedOnes) {
  for (const WaterState &state : kStates) {
    SCOPED_TRACE(state.name);
    const double v = 1.0 / state.rho, T = state.T;
    const double cv = At(tpf_dudt_, v, T, fluid);
    EXPECT_EQ(At(tpf_cv_, v, T, fluid), cv);
    const double dpdt = At(tpf_dpdt_, v, T, fluid), dpdv = At(tpf_dpdv_, v, T, fluid);
    const double cp = cv - T * dpdt * dpdt / dpdv;
    EXPECT_EQ(At(tpf_cp_, v, T, fluid), cp);
    EXPECT_EQ(At(tpf_sound_, v, T, fluid), v * std::sqrt(-dpdv * cp / cv));
    const double u = At(tpf_u_, v, T, fluid), h = At(tpf_h_, v, T, fluid);
    const double s = At(tpf_s_, v, T, fluid);
    EXPECT_EQ(At(tpf_f_, v, T, fluid), u - T * s);
    EXPECT_EQ(At(tpf_g_, v, T, fluid), h - T * s);
    // The engine's enthalpy carries the whole p v.
    EXPECT_NEAR(h, u + At(tpf_p_, v, T, fluid) * v, 1e-9 * std::fabs(h));
    // (du/dv)_T = T (dp/dT)_v - p.
    const double p = At(tpf_p_, v, T, fluid);
    EXPECT_NEAR(At(tpf_dudv_, v, T, fluid), T * dpdt - p, 1e-8 * std::fabs(T * dpdt));
  }
  EXPECT_EQ(tpf_type_(&fluid), 9);
}

// Values of the rank-0 equation with its ideal part, evaluated independently
// of this code.
TEST_F(WaterFrontEnd, MatchesAnIndependentEvaluationOfTheEquation) {
  struct Anchor {
    const char *what;
    ByState f;
    double rho, T, value;
  };
  const Anchor anchors[] = {
      {"h", tpf_h_, 996.612903121, 300.0, 6831014.847},
      {"s", tpf_s_, 996.612903121, 300.0, -1340.655397},
      {"cp", tpf_cp_, 996.612903121, 300.0, 4388.286249},
      {"speed of sound", tpf_sound_, 996.612903121, 300.0, 1486.897682},
      {"p", tpf_p_, 4.54587464589, 500.0, 1.0e6},
      {"h", tpf_h_, 4.54587464589, 500.0, 9600217.356},
      {"cp", tpf_cp_, 4.54587464589, 500.0, 2330.074401},
  };
  for (const Anchor &a : anchors)
    EXPECT_NEAR(At(a.f, 1.0 / a.rho, a.T, fluid), a.value, 1e-9 * std::fabs(a.value))
        << a.what << " at " << a.rho << " kg/m3, " << a.T << " K";
  // A dilute gas is ideal.
  const double rho = 1e-6, T = 500.0;
  const int slot = 9;
  EXPECT_NEAR(tpf_z_(&rho, &T, &slot), 1.0, 1e-6);
}

TEST_F(WaterFrontEnd, OffsetsMoveOnlyTheirOwnQuantities) {
  const double v = 1.0 / 996.612903121, T = 300.0;
  const ByState all[] = {tpf_u_, tpf_h_, tpf_s_, tpf_cv_, tpf_cp_, tpf_f_, tpf_g_, tpf_p_};
  double before[8];
  for (int k = 0; k < 8; ++k) before[k] = At(all[k], v, T, fluid);

  Water().energy_offset = 1000.0;
  const double rise[8] = {1000, 1000, 0, 0, 0, 1000, 1000, 0};
  for (int k = 0; k < 8; ++k)
    EXPECT_NEAR(At(all[k], v, T, fluid), before[k] + rise[k], 1e-9 * std::fabs(before[k])) << k;
  EXPECT_EQ(At(tpf_s_, v, T, fluid), before[2]);
  EXPECT_EQ(At(tpf_cv_, v, T, fluid), before[3]);
  EXPECT_EQ(At(tpf_cp_, v, T, fluid), before[4]);

  Water().energy_offset = 0.0;
  Water().entropy_offset = 1.0;
  const double shift[8] = {0, 0, 1, 0, 0, -T, -T, 0};
  for (int k = 0; k < 8; ++k)
    EXPECT_NEAR(At(all[k], v, T, fluid), before[k] + shift[k], 1e-9 * std::fabs(before[k])) << k;
  EXPECT_EQ(At(tpf_u_, v, T, fluid), before[0]);
  EXPECT_EQ(At(tpf_h_, v, T, fluid), before[1]);
}

// A slot whose equation code no engine has: no engine term, but the ideal
// part and the offsets.
TEST_F(WaterFrontEnd, ASlotWithoutAnEquationGivesTheIdealPartAlone) {
  TpfRun::Pair(tpf::col::kEosModel, 9) = {0, 0};
  Water().energy_offset = 250.0;
  Water().entropy_offset = 2.0;
  const double v = 0.01, rho = 100.0, T = 450.0;
  const int slot = 9, cpRank = 0;
  for (ByState f : {tpf_p_, tpf_dpdv_, tpf_dpdt_, tpf_dpdrho_, tpf_dudv_})
    EXPECT_EQ(At(f, v, T, fluid), 0.0);
  EXPECT_EQ(tpf_z_(&rho, &T, &slot), 0.0);
  EXPECT_EQ(tpf_fres_(&rho, &T, &slot), 0.0);
  EXPECT_EQ(At(tpf_u_, v, T, fluid), cpexp_helmholtz_u_(&T, &cpRank, &slot) + 250.0);
  EXPECT_EQ(At(tpf_h_, v, T, fluid), cpexp_helmholtz_u_(&T, &cpRank, &slot) + 250.0);
  EXPECT_EQ(At(tpf_s_, v, T, fluid), cpexp_helmholtz_s_(&rho, &T, &cpRank, &slot) + 2.0);
  EXPECT_EQ(At(tpf_cv_, v, T, fluid), cpexp_helmholtz_cv_(&T, &cpRank, &slot));
  EXPECT_EQ(tpf_cv_ideal_(&T, &slot), cpexp_helmholtz_cv_(&T, &cpRank, &slot));
}

TEST_F(WaterFrontEnd, ResidualHelmholtzEnergyIsReducedByRT) {
  const int slot = 9, rank = 0;
  const double rho = 300.0, T = 650.0;
  const double R = TpfRun::Column(tpf::col::kSpecificGasConstant, 9);
  EXPECT_EQ(tpf_fres_(&rho, &T, &slot), helmholtz_f_(&rho, &T, &rank, &slot) / (R * T));
  EXPECT_EQ(tpf_z_(&rho, &T, &slot), helmholtz_pressure_(&rho, &T, &rank, &slot) / (rho * R * T));
}

// The fall-back slot has the simple model and no ideal-gas data (its molar
// mass is 0): the front end gives the simple model's own values plus the
// offsets, finite, instead of dividing by the missing molar mass.
TEST(TpfFrontEnd, TheFallBackSlotGivesTheSimpleModelsOwnValues) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int fluid = TpfRun::Register(0, 1);
  ASSERT_EQ(fluid, 1);
  ASSERT_EQ(tpf_type_(&fluid), 35);
  tpf::Fluid(fluid).energy_offset = 10.0;
  tpf::Fluid(fluid).entropy_offset = 0.5;
  const double T = 400.0, v = 3.0;  // vapour: v_v(400 K) is 0.757 m3/kg
  const int rank = 0;
  EXPECT_DOUBLE_EQ(At(tpf_cv_, v, T, fluid), 1538.0922222222223);
  EXPECT_EQ(At(tpf_u_, v, T, fluid), tpf_simple_u_(&v, &T, &rank) + 10.0);
  EXPECT_EQ(At(tpf_h_, v, T, fluid), tpf_simple_h_(&v, &T, &rank) + 10.0);
  EXPECT_EQ(At(tpf_s_, v, T, fluid), tpf_simple_s_(&v, &T, &rank) + 0.5);
  EXPECT_EQ(At(tpf_p_, v, T, fluid), tpf_simple_p_(&v, &T, &rank));
  // The density form hands the simple model 1/rho.
  const double rho = 0.25, vRho = 1.0 / rho;
  EXPECT_EQ(At(tpf_p_2_, rho, T, fluid), tpf_simple_p_(&vRho, &T, &rank));

  // Without a gas constant there is no compressibility factor; with one, Z
  // comes from the simple model's pressure.
  const int slot = 35;
  EXPECT_EQ(tpf_z_(&rho, &T, &slot), 0.0);
  EXPECT_EQ(tpf_fres_(&rho, &T, &slot), 0.0);
  TpfRun::Column(tpf::col::kSpecificGasConstant, 35) = 461.5;
  EXPECT_EQ(tpf_z_(&rho, &T, &slot), tpf_simple_p_(&vRho, &T, &rank) / (rho * 461.5 * T));
  EXPECT_EQ(tpf_fres_(&rho, &T, &slot), 0.0);
}

}  // namespace
