// The initial state of a water volume (slot 9, fluid 1, default reference)
// from the user's choice: the checks against the validity domain with their
// messages, the conversion of each mode into the complete state, the primed
// state cache, the status a submodel turns into a warning or a fatal error,
// and the run-time twin that reports an impossible request as a crossing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/component_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::TpfRun;

// What a call hands back.
struct State {
  double h = -7, T = -7, x = -7, superheat = -7, rho = -7;
  int status = -1;
};

// The user's choice.
struct Choice {
  double p;
  double h = 0, T = 0, x = 0, superheat = 0;
};

using StateFunction = void (*)(const double *, double *, double *, double *, double *, double *,
                               const double *, const double *, const double *, const double *,
                               const int *, const int *, int *);

class InitialState : public qortest::WaterVolumes {
 protected:
  State Call(int mode, const Choice &in, int c, StateFunction fn = &tpf_init_fluid_state2_) {
    State s;
    EXPECT_EQ(TpfRun::Guard([&] {
                fn(&in.p, &s.h, &s.T, &s.x, &s.superheat, &s.rho, &in.h, &in.T, &in.x,
                   &in.superheat, &mode, &c, &s.status);
              }),
              0);
    return s;
  }
  double Tsat(double p) const {
    double rho_v = 0, rho_l = 0, T = 0;
    tpf_dpdtsat_2_(&p, &rho_v, &rho_l, &T, &fluid);
    return T;
  }
  double Tmax() const { return tpf_get_first_fluid_()[fluid].Tmax; }
};

// Refusals: the status, the exact text on the error stream and the fatal
// mark of the component. The outputs the function did not reach stay as the
// caller passed them.
struct RefusalCase {
  const char *what;
  int mode;
  Choice in;
  const char *message;
};

TEST_F(InitialState, RefusalsCarryTheirMessagesAndMarkTheComponentFatal) {
  const RefusalCase cases[] = {
      {"pressure at pmax", 2, {1e9, 0, 300},
       "\nThe initial pressure is out of the equation of state validity domain (max. 10000 barA)"},
      {"pressure checked before positivity", 1, {1e9, 1e5}, "(max. 10000 barA)"},
      {"zero pressure", 3, {0.0, 0, 0, 0.5}, "\npressure must be > 0 barA "},
      {"zero temperature", 2, {1e5, 0, 0.0}, "\ntemperature must be > -273.15 degC "},
      {"fraction above 1", 3, {1e5, 0, 0, 1.0001},
       "\ngas mass fraction is not in the range [0 - 1] "},
      {"fraction below 0", 3, {1e5, 0, 0, -0.1},
       "\ngas mass fraction is not in the range [0 - 1] "},
      {"fraction above the critical pressure", 3, {2.5e7, 0, 0, 0.5},
       "\nPressure is above the critical point (220.64 barA).\n"
       "This is not compatible with two-phase flow.\n"},
      {"mode 5", 5, {1e5, 0, 300}, ""},
      {"mode 0", 0, {1e5, 0, 300}, ""},
  };
  for (const RefusalCase &k : cases) {
    SCOPED_TRACE(k.what);
    tpf.messages.clear();
    const int c = NewComponent();
    const State s = Call(k.mode, k.in, c);
    EXPECT_EQ(s.status, TPF_STATE_FATAL);
    if (*k.message == '\0') {
      EXPECT_EQ(tpf.messages.err(), "");
    } else {
      EXPECT_NE(tpf.messages.err().find(k.message), std::string::npos) << tpf.messages.err();
    }
    EXPECT_EQ(Record(c).state, TPF_STATE_FATAL);
    EXPECT_EQ(s.rho, -7.0);  // not reached
  }
}

TEST_F(InitialState, TemperatureLimitsInDegreesCelsius) {
  const double Tlimit = Tmax();
  const std::string degC = std::to_string(static_cast<int>(Tlimit - 273.15));
  const int c = NewComponent();
  const State high = Call(2, {1e5, 0, Tlimit + 1.0}, c);
  EXPECT_EQ(high.status, TPF_STATE_FATAL);
  EXPECT_NE(tpf.messages.err().find("\nThe initial temperature is out of the equation of state "
                                    "validity domain (max. " + degC),
            std::string::npos)
      << tpf.messages.err();

  tpf.messages.clear();
  const State superheated = Call(4, {1e5, 0, 0, 0, Tlimit}, NewComponent());
  EXPECT_EQ(superheated.status, TPF_STATE_FATAL);
  EXPECT_NE(tpf.messages.err().find("\nThe proposed superheat implies a temperature out of the "
                                    "equation of state validity domain (max. " + degC),
            std::string::npos);

  // An enthalpy whose temperature reaches the limit is refused.
  const State atLimit = Call(2, {1e5, 0, Tlimit}, NewComponent());
  EXPECT_NE(atLimit.status, TPF_STATE_FATAL);
  tpf.messages.clear();
  const State byEnthalpy = Call(1, {1e5, atLimit.h + 1000.0}, NewComponent());
  EXPECT_EQ(byEnthalpy.status, TPF_STATE_FATAL);
  EXPECT_NE(tpf.messages.err().find("\nThe proposed enthalpy implies a temperature out of the "
                                    "equation of state validity domain (max. " + degC),
            std::string::npos);
}

TEST_F(InitialState, PressureAndTemperatureOfCompressedLiquid) {
  const int c = NewComponent();
  const State s = Call(2, {1e5, 0, 300.0}, c);
  EXPECT_EQ(s.status, TPF_STATE_NORMAL);
  // An independent solve of the rank-0 water equation at (1e5 Pa, 300 K);
  // IAPWS-95 gives 996.556 kg/m3 (within 0.1 %).
  EXPECT_NEAR(s.rho, 996.612903, 1e-9 * 996.612903 + 1e-6);
  EXPECT_NEAR(s.rho, 996.556, 1e-3 * 996.556);
  EXPECT_EQ(s.T, 300.0);
  EXPECT_EQ(s.x, 0.0);
  EXPECT_DOUBLE_EQ(s.superheat, 300.0 - Tsat(1e5));
  // The cache is primed at the state.
  EXPECT_EQ(Record(c).p, 1e5);
  EXPECT_EQ(Record(c).rho, s.rho);
  EXPECT_EQ(Record(c).phase, TPF_PHASE_LIQUID);
  EXPECT_EQ(tpf.messages.err(), "");

  // The same state by its enthalpy, and with the modes counted from 0.
  const State byEnthalpy = Call(0, {1e5, s.h}, NewComponent(), &tpf_init_fluid_state_);
  EXPECT_EQ(byEnthalpy.status, TPF_STATE_NORMAL);
  EXPECT_NEAR(byEnthalpy.T, 300.0, 1e-9);
  EXPECT_NEAR(byEnthalpy.rho, s.rho, 1e-9 * s.rho);
  EXPECT_EQ(byEnthalpy.h, s.h);
  EXPECT_EQ(byEnthalpy.x, 0.0);
}

TEST_F(InitialState, SuperheatCountsFromSaturation) {
  struct Row {
    double superheat, x;
  };
  for (const Row r : {Row{5.0, 1.000000001}, Row{0.0, -1e-08}}) {
    SCOPED_TRACE(r.superheat);
    const int c = NewComponent();
    const State s = Call(4, {1e5, 0, 0, 0, r.superheat}, c);
    EXPECT_EQ(s.status, TPF_STATE_NORMAL);
    EXPECT_DOUBLE_EQ(s.T, Tsat(1e5) + r.superheat);
    EXPECT_EQ(s.x, r.x);
    EXPECT_EQ(s.superheat, r.superheat);
    // Not primed: the cache still holds its not-computed keys.
    EXPECT_EQ(Record(c).p, TPF_KEY_NOT_COMPUTED);
  }
  // IAPWS-95: Tsat(1 bar) = 372.756 K, saturated vapour 0.5903 kg/m3.
  EXPECT_NEAR(Tsat(1e5), 372.756, 0.05);
}

TEST_F(InitialState, VapourFractionGivesTheSaturatedMixture) {
  double h[3] = {0, 0, 0};
  for (const double x : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(x);
    const int c = NewComponent();
    const State s = Call(3, {1e5, 0, 0, x}, c);
    EXPECT_EQ(s.status, TPF_STATE_NORMAL);
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.superheat, 0.0);
    EXPECT_DOUBLE_EQ(s.T, Tsat(1e5));
    h[static_cast<int>(2 * x)] = s.h;
    EXPECT_EQ(Record(c).p, TPF_KEY_NOT_COMPUTED);
  }
  // The mixture's enthalpy is linear in x; the latent heat at 1 bar is
  // 2257.5 kJ/kg (IAPWS-95).
  EXPECT_NEAR(h[1], 0.5 * (h[0] + h[2]), 1e-9 * h[1]);
  EXPECT_NEAR(h[2] - h[0], 2257.5e3, 5e-3 * 2257.5e3);
}

// A state request that notices the state outside the validity domain raises
// the status to its warning. The fluid's triple point is moved above the
// liquid's temperature, which the initial-state checks do not test but the
// cache does. The cache notices only in a free evaluation, so the
// bookkeeping has recorded one.
TEST_F(InitialState, NoticeOfTheStateRequestIsAWarning) {
  tpf_get_first_fluid_()[fluid].T_trip = 310.0;
  ASSERT_EQ(Bookkeep(0), 0);
  const State s = Call(2, {1e5, 0, 300.0}, NewComponent());
  EXPECT_EQ(s.status, TPF_STATE_WARNING);
  EXPECT_NE(tpf.messages.err().find("\nMin = 310.00 K\n"), std::string::npos)
      << tpf.messages.err();
}

TEST_F(InitialState, AFatalStatusEndsTheNextLockedSolve) {
  const int c = NewComponent();
  ASSERT_EQ(Call(5, {1e5}, c).status, TPF_STATE_FATAL);
  tpf.run.free();
  ASSERT_EQ(Bookkeep(1), 0);  // not free: the cache stops on the fatal mark
  int status = 0;
  Request(c, 1e5, 996.0, &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(tpf.messages.err().find("\nFatal error !\n"), std::string::npos);
}

TEST_F(InitialState, AComponentNeverDeclaredEndsTheRun) {
  const int mode = 2, component = 7;
  const double p = 1e5, T = 300, unused = 0;
  State s;
  EXPECT_EQ(TpfRun::Guard([&] {
              tpf_init_fluid_state2_(&p, &s.h, &s.T, &s.x, &s.superheat, &s.rho, &unused, &T,
                                     &unused, &unused, &mode, &component, &s.status);
            }),
            1);
  EXPECT_NE(tpf.messages.err().find("component index 7 is not declared"), std::string::npos);
}

// ---- The run-time twin: no domain checks; an impossible request is a
// crossing, and an error only in a free evaluation; the fraction and
// superheat modes prime the component as a pressure source.

struct TwinCase {
  const char *what;
  int mode;
  Choice in;
  int flag;      // evaluation: 0 free, 2 checking
  int status;    // expected status
  int reported;  // getnfg_() afterwards
  const char *message;
};

TEST_F(InitialState, RunTimeTwinReportsImpossibleRequestsAsCrossings) {
  const TwinCase cases[] = {
      {"pressure beyond pmax is not checked", 2, {2e9, 0, 300}, 0, 0, 0, ""},
      {"zero temperature, free", 2, {1e5, 0, 0.0}, 0, 2, 0,
       "\ntemperature must be > -273.15 degC "},
      {"zero temperature, checking", 2, {1e5, 0, 0.0}, 2, 0, 3, ""},
      {"supercritical fraction, free", 3, {2.5e7, 0, 0, 0.5}, 0, 2, 0,
       "\nPressure is above the critical point.\nThis is not compatible with two-phase flow.\n"},
      {"fraction out of range, checking", 3, {1e5, 0, 0, 1.5}, 2, 0, 3, ""},
      {"mode 5", 5, {1e5}, 0, 0, 0, ""},
  };
  for (const TwinCase &k : cases) {
    SCOPED_TRACE(k.what);
    tpf.messages.clear();
    if (k.flag == 2) {
      tpf.run.checking();
    } else {
      tpf.run.free();
    }
    const int c = NewComponent();
    const State s = Call(k.mode, k.in, c, &tpf_fluid_state2_);
    EXPECT_EQ(s.status, k.status);
    if (k.reported != 0) {
      EXPECT_EQ(tpf.run.reported(), k.reported);
    }
    // The conversion runs in every case; its state request may add its own
    // out-of-domain notice.
    const std::string &err = tpf.messages.err();
    if (*k.message != '\0') {
      EXPECT_NE(err.find(k.message), std::string::npos) << err;
    } else {
      for (const char *refusal : {"must be", "critical point", "gas mass fraction"})
        EXPECT_EQ(err.find(refusal), std::string::npos) << err;
    }
    EXPECT_NE(Record(c).state, TPF_STATE_FATAL);
  }
}

TEST_F(InitialState, RunTimeTwinPrimesASourceAndRemembersItsInversion) {
  tpf.run.free();
  const int c = NewComponent();
  const State s = Call(3, {1e5, 0, 0, 0.5}, c, &tpf_fluid_state2_);
  EXPECT_EQ(Record(c).is_psource, 1);
  EXPECT_EQ(Record(c).p, 1e5);
  EXPECT_EQ(Record(c).rho, s.rho);
  EXPECT_NEAR(Record(c).x, 0.5, 1e-9);

  // Mode 1 through the wrapper counting from 0: the component's (p, h)
  // memory keeps the answer.
  const double h300 = Call(2, {1e5, 0, 300.0}, NewComponent()).h;
  const int d = NewComponent();
  const State byEnthalpy = Call(0, {1e5, h300}, d, &tpf_fluid_state_);
  EXPECT_EQ(byEnthalpy.status, TPF_STATE_NORMAL);
  EXPECT_NEAR(byEnthalpy.T, 300.0, 1e-9);
  EXPECT_EQ(Record(d).ph_memory[3], h300);
  EXPECT_EQ(Record(d).ph_memory[1], byEnthalpy.T);
}

}  // namespace
