// The transport caches of a water component: each model is asked only when a
// key changes (exactly; a not-a-number always recomputes), the single-phase
// caches keyed by (rho, T), the saturated-phase caches by T alone. A value
// planted in the cache shows whether a request was served from it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../support/component_fixture.h"
#include "tpf/tpf_core.h"

namespace {

constexpr double kPlanted = -42.0;

// A single-phase cache: the request, the front-end model behind it and the
// cached field.
struct SinglePhaseCache {
  const char *name;
  double (*request)(const double *, const double *, const int *);
  double (*model)(const double *rho, const double *T, int fluid, int component);
  double TpfComponent::*value;
};

double Viscosity(const double *rho, const double *T, int fluid, int) {
  return tpfmu1p_(rho, T, &fluid);
}
double Conductivity(const double *rho, const double *T, int fluid, int component) {
  return tpflam1p_(rho, T, &fluid, &component);
}

const SinglePhaseCache kSinglePhase[] = {
    {"viscosity", &tpf_mu_1p_, &Viscosity, &TpfComponent::mu},
    {"conductivity", &tpf_lam_1p_, &Conductivity, &TpfComponent::lam},
};

using Caches = qortest::WaterVolumes;

TEST_F(Caches, SinglePhaseCachesAskTheModelOnlyOnAChangedKey) {
  for (const SinglePhaseCache &cache : kSinglePhase) {
    SCOPED_TRACE(cache.name);
    const int c = NewComponent();
    const double rho = 996.0, T = 300.0;
    const double fresh = cache.request(&rho, &T, &c);
    EXPECT_EQ(fresh, cache.model(&rho, &T, fluid, c));
    EXPECT_GT(fresh, 0.0);

    const struct {
      const char *what;
      double rho, T;
      bool computes;
    } steps[] = {
        {"same keys", rho, T, false},
        {"other temperature", rho, 310.0, true},
        {"other density", 990.0, 310.0, true},
        {"same keys again", 990.0, 310.0, false},
        {"not-a-number temperature", 990.0, std::numeric_limits<double>::quiet_NaN(), true},
    };
    for (const auto &step : steps) {
      SCOPED_TRACE(step.what);
      Record(c).*cache.value = kPlanted;
      EXPECT_EQ(cache.request(&step.rho, &step.T, &c) != kPlanted, step.computes);
    }
    // The requests leave the thermodynamic state alone.
    EXPECT_EQ(Record(c).p, -1000.0);
  }
}

// A saturated-phase cache: the request and its two cached fields.
struct TwoPhaseCache {
  const char *name;
  void (*request)(const double *, const double *, const double *, double *, double *,
                  const int *);
  double TpfComponent::*vapour;
  double TpfComponent::*liquid;
};

const TwoPhaseCache kTwoPhase[] = {
    {"viscosity", &tpf_mu_2p_, &TpfComponent::mu_v, &TpfComponent::mu_l},
    {"conductivity", &tpf_lam_2p_, &TpfComponent::lam_v, &TpfComponent::lam_l},
};

TEST_F(Caches, TwoPhaseCachesAreKeyedByTemperatureAlone) {
  double p = 1e5, rho_v = 0, rho_l = 0, Tsat = 0;
  tpf_dpdtsat_2_(&p, &rho_v, &rho_l, &Tsat, &fluid);
  for (const TwoPhaseCache &cache : kTwoPhase) {
    SCOPED_TRACE(cache.name);
    const int c = NewComponent();
    double v = 0, l = 0;
    cache.request(&rho_v, &rho_l, &Tsat, &v, &l, &c);
    EXPECT_GT(l, v);  // the liquid is the more viscous and the better conductor
    EXPECT_GT(v, 0.0);
    EXPECT_EQ(Record(c).*cache.vapour, v);
    EXPECT_EQ(Record(c).*cache.liquid, l);

    // Other densities at the same temperature: the cached pair.
    const double other_v = 2 * rho_v, other_l = 0.9 * rho_l;
    double v2 = 0, l2 = 0;
    cache.request(&other_v, &other_l, &Tsat, &v2, &l2, &c);
    EXPECT_EQ(v2, v);
    EXPECT_EQ(l2, l);

    // Another temperature: both recomputed.
    Record(c).*cache.vapour = kPlanted;
    Record(c).*cache.liquid = kPlanted;
    const double T = Tsat + 1.0;
    cache.request(&rho_v, &rho_l, &T, &v2, &l2, &c);
    EXPECT_NE(v2, kPlanted);
    EXPECT_NE(l2, kPlanted);
  }
}

// The two-phase viscosity cache answers what the model gives for the
// saturated vapour first and the liquid second.
TEST_F(Caches, TwoPhaseViscosityIsTheModelsPair) {
  double p = 1e5, rho_v = 0, rho_l = 0, Tsat = 0;
  tpf_dpdtsat_2_(&p, &rho_v, &rho_l, &Tsat, &fluid);
  const int c = NewComponent();
  double v = 0, l = 0, mv = 0, ml = 0;
  tpf_mu_2p_(&rho_v, &rho_l, &Tsat, &v, &l, &c);
  tpfmu2p_(&rho_v, &rho_l, &Tsat, &mv, &ml, &fluid);
  EXPECT_EQ(v, mv);
  EXPECT_EQ(l, ml);
  // Saturated water at 1 bar: 12.27e-6 Pa s vapour, 282.2e-6 Pa s liquid
  // (IAPWS 2008 viscosity at the IAPWS-95 saturated densities).
  EXPECT_NEAR(v, 12.27e-6, 0.05e-6);
  EXPECT_NEAR(l, 282.2e-6, 0.5e-6);
}

}  // namespace
