// Fixture of the component tests: water on slot 9 registered as fluid 1 with
// its default reference, as the fluid-properties submodel leaves it, and
// helpers for the calls a volume submodel makes.
//
//   const int c = NewComponent();              // tpf_cnum_ of fluid 1
//   const Answer a = Request(c, 1e5, 500.0);   // tpf_thermo_2_
//   Bookkeep(0);                               // tpf_getmass_ of fluid 1, flag 0
//   Record(c).phase;                           // the component's cached fields
#ifndef QOR_TEST_TPF_COMPONENT_FIXTURE_H
#define QOR_TEST_TPF_COMPONENT_FIXTURE_H

#include <gtest/gtest.h>

#include "tpf/tpf_core.h"
#include "tpf_fixture.h"

namespace qortest {

// What a state request hands back, with the p and rho it left in the
// caller's variables.
struct Answer {
  double p = 0, rho = 0, T = 0, h = 0, x = 0, rho_v = 0, rho_l = 0, Tsat = 0;
  int state = -1;
};

class WaterVolumes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fluid = tpf.RegisterWater(), 1);
    TpfRun::DefaultReference(fluid);
  }

  int NewComponent(int of = 1) { return tpf_cnum_(&of); }
  static TpfComponent &Record(int c) { return tpf_get_first_cnum_()[c]; }
  static TPF_iconesp &Registry() { return *tpf_get_iconesp_struct_(); }

  // tpf_thermo_2_ under the guard; `status` gets what a fatal error carried.
  static Answer Request(int c, double p, double rho, int *status = nullptr) {
    Answer a;
    a.p = p;
    a.rho = rho;
    const int s = TpfRun::Guard([&] {
      tpf_thermo_2_(&c, &a.p, &a.rho, &a.T, &a.h, &a.x, &a.rho_v, &a.rho_l, &a.Tsat, &a.state);
    });
    if (status != nullptr) *status = s;
    else EXPECT_EQ(s, 0);
    return a;
  }

  // The bookkeeping the fluid-properties submodel runs first in every
  // evaluation, for fluid `of` (1 or 2), with the evaluation's discontinuity
  // flag, into that fluid's outputs.
  int Bookkeep(int flag, int of = 1) {
    return TpfRun::Guard([&] { tpf_getmass_(&mass[of], &volume[of], &of, &flag); });
  }

  TpfRun tpf;
  int fluid = 0;
  // The outputs of the fluid-properties submodels of fluids 1 and 2.
  double mass[3] = {-1, -1, -1}, volume[3] = {-1, -1, -1};
};

}  // namespace qortest
#endif
