// The isentropic enthalpy rise between two water components (slot 9, fluid
// 1, default reference): the Newton solve from a superheated inlet, the
// direct answer inside the outlet's dome, the starts above the critical
// pressure, and the outlet state the inlet remembers, never moved by a locked
// evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/component_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::TpfRun;

class Isentropic : public qortest::WaterVolumes {
 protected:
  void SetUp() override {
    WaterVolumes::SetUp();
    inlet = NewComponent();
    outlet = NewComponent();
  }
  double Rise(double p1, double rho1, double p2, double rho2) {
    double rise = 0.0;
    EXPECT_EQ(TpfRun::Guard([&] { rise = tpf_dhis_comp_(&p1, &p2, &rho1, &rho2, &inlet, &outlet); }),
              0)
        << tpf.messages.err();
    return rise;
  }
  // The remembered outlet state {T, rho}.
  const double *Memory() const { return Record(inlet).isentropic_out; }
  double S(double rho, double T) const { return tpf_s_2_(&rho, &T, &fluid); }
  double P(double rho, double T) const { return tpf_p_2_(&rho, &T, &fluid); }
  double H(double rho, double T) const { return tpf_h_2_(&rho, &T, &fluid); }

  int inlet = -1, outlet = -1;
};

// A vapour at 400 K and 2000 Pa compressed to 4000 Pa: an independent
// isentropic solve of the same equation gives the outlet at 472.51734 K and
// 0.01834628 kg/m3.
TEST_F(Isentropic, SuperheatedCompressionInTheFirstCall) {
  const double rise = Rise(2000.0, 0.0108363724397, 4000.0, 0.02);
  EXPECT_NEAR(rise, 139243.65, 1e-6 * 139243.65);
  EXPECT_NEAR(Memory()[0], 472.51734, 1e-7 * 472.51734);
  EXPECT_NEAR(Memory()[1], 0.01834628, 1e-6 * 0.01834628);

  // A locked evaluation with another outlet pressure leaves the memory.
  const double T = Memory()[0], rho = Memory()[1];
  tpf.run.locked();
  const double other = Rise(2000.0, 0.0108363724397, 5000.0, 0.02);
  EXPECT_GT(other, rise);
  EXPECT_EQ(Memory()[0], T);
  EXPECT_EQ(Memory()[1], rho);

  // A free evaluation starts from the memory and keeps the answer.
  tpf.run.free();
  EXPECT_NEAR(Rise(2000.0, 0.0108363724397, 4000.0, 0.02), rise, 1e-9 * rise);
}

// From saturated steam at 1 bar down to 0.05 bar the isentrope ends inside
// the dome: IAPWS-IF97 steam tables give s = 7.3588 kJ/(kg K) at the inlet,
// x = 0.8693 and h2 - h1 = -431.6 kJ/kg at the outlet.
TEST_F(Isentropic, ExpansionIntoTheDomeIsAnsweredDirectly) {
  double p1 = 1e5, rho_v1 = 0, rho_l1 = 0, Tsat1 = 0;
  tpf_dpdtsat_2_(&p1, &rho_v1, &rho_l1, &Tsat1, &fluid);
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first call" : "later call");
    if (first) {
      tpf.run.firstCall();
    } else {
      tpf.run.free();
    }
    const double rise = Rise(1e5, rho_v1, 5000.0, 0.05);
    EXPECT_NEAR(rise, -431.6e3, 5e-3 * 431.6e3);  // the equation is within 0.5 % here
    // The remembered state is the saturated mixture at 0.05 bar.
    double p2 = 5000.0, rho_v2 = 0, rho_l2 = 0, Tsat2 = 0;
    tpf_dpdtsat_2_(&p2, &rho_v2, &rho_l2, &Tsat2, &fluid);
    EXPECT_EQ(Memory()[0], Tsat2);
    const double x = rho_v2 * (rho_l2 - Memory()[1]) / (Memory()[1] * (rho_l2 - rho_v2));
    EXPECT_NEAR(x, 0.8693, 2e-3);
  }
}

// Above the critical pressure the answer lies on the isentrope at p2,
// whichever start the first call built: from a liquid inlet (a pump), from a
// vapour inlet (the secant between the critical isochore and the inlet's),
// and from a supercritical inlet.
TEST_F(Isentropic, SupercriticalOutletsLieOnTheIsentrope) {
  struct Row {
    const char *what;
    double p1, T1, p2;
  };
  const Row rows[] = {
      {"liquid pumped to 250 bar", 1e5, 300.0, 2.5e7},
      {"vapour compressed to 300 bar", 1e6, 500.0, 3e7},
      {"supercritical compressed further", 2.5e7, 700.0, 3e7},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    tpf.run.firstCall();
    int phase = -1, warning = 0;
    const double rho1 = 1.0 / tpf_pt_to_v_(&r.p1, &r.T1, &phase, &warning, &fluid);
    const double rise = Rise(r.p1, rho1, r.p2, 300.0);
    const double T2 = Memory()[0], rho2 = Memory()[1];
    EXPECT_NEAR(P(rho2, T2), r.p2, 1e-8 * r.p2);
    EXPECT_NEAR(S(rho2, T2), S(rho1, r.T1), 1e-6);
    EXPECT_NEAR(rise, H(rho2, T2) - H(rho1, r.T1), 1e-6 * std::fabs(rise));
    EXPECT_GT(rise, 0.0);
  }
}

// A later free evaluation starts from the outlet state remembered, however
// far the new outlet lies: after liquid pumped to 250 bar (an outlet near
// 300 K and 1000 kg/m3), vapour at 10 bar and 500 K compressed to 300 bar.
// The outlet lies on the isentrope at 300 bar (p and s of the equation).
TEST_F(Isentropic, AFarOutletFromTheMemory) {
  int phase = -1, warning = 0;
  const double pl = 1e5, Tl = 300.0, pv = 1e6, Tv = 500.0, p2 = 3e7;
  const double rhoLiquid = 1.0 / tpf_pt_to_v_(&pl, &Tl, &phase, &warning, &fluid);
  const double rhoVapour = 1.0 / tpf_pt_to_v_(&pv, &Tv, &phase, &warning, &fluid);
  tpf.run.firstCall();
  Rise(pl, rhoLiquid, 2.5e7, 1000.0);
  ASSERT_GT(Memory()[1], 900.0);
  tpf.run.free();
  const double rise = Rise(pv, rhoVapour, p2, 300.0);
  const double T2 = Memory()[0], rho2 = Memory()[1];
  EXPECT_NEAR(P(rho2, T2), p2, 1e-8 * p2);
  EXPECT_NEAR(S(rho2, T2), S(rhoVapour, Tv), 1e-6);
  EXPECT_NEAR(rise, H(rho2, T2) - H(rhoVapour, Tv), 1e-6 * std::fabs(rise));
}

// Liquid water: dh = v dp along the isentrope, so the pump's rise is close
// to v (p2 - p1) = 1.0035e-3 m3/kg x 249 bar (IAPWS-95 v at 300 K).
TEST_F(Isentropic, PumpWorkIsAboutVdp) {
  const double p1 = 1e5, T1 = 300.0, p2 = 2.5e7;
  int phase = -1, warning = 0;
  const double rho1 = 1.0 / tpf_pt_to_v_(&p1, &T1, &phase, &warning, &fluid);
  EXPECT_NEAR(Rise(p1, rho1, p2, 1000.0), 1.0035e-3 * (p2 - p1), 0.01 * 1.0035e-3 * (p2 - p1));
}

TEST_F(Isentropic, AnUndeclaredComponentEndsTheRun) {
  double p1 = 1e5, p2 = 2e5, rho1 = 1.0, rho2 = 1.0;
  const int missing = 42;
  EXPECT_EQ(TpfRun::Guard([&] { tpf_dhis_comp_(&p1, &p2, &rho1, &rho2, &missing, &outlet); }), 1);
  EXPECT_NE(tpf.messages.err().find("component index 42 is not declared"), std::string::npos);
}

}  // namespace
