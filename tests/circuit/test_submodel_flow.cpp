// The two-phase flow elements called directly on water volumes: the variable
// restriction, the friction pipe and the mass-flow source, with their checks,
// their unit round trips and the continuity check of their neighbours.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "circuit/submodels/submodels.h"
#include "support/submodel_run.h"
#include "support/twophase_elements.h"

namespace {

using qortest::FatalLines;
using qortest::Port;
using qortest::WarningLine;

constexpr double kPi = std::numbers::pi;

// A restriction of 100 mm**2 and 10 mm at full opening, K = 2 both ways,
// critical Reynolds number 1 (fully turbulent flow coefficient), gain 1.
struct Restriction {
  double RP[6] = {1.0, 100.0, 10.0, 2.0, 2.0, 1.0};
  int IP[1] = {1};
  double RS[6] = {};
  int IS[4] = {};
  double opening = 1.0, H = -9, M = -9, Re = -9, K = -9, dP = -9, area = -9, dh = -9;

  int Init(int n = 1) {
    return qortest::TpfRun::Guard([&] { tpfmgr00in_(&n, RP, IP, RS, IS); });
  }
  int Run(Port &p2, Port &p3, int n = 1) {
    int flag = 0;
    return qortest::TpfRun::Guard([&] {
      tpfmgr00_(&n, &opening, &H, &M, &p2.P, &p2.D, &p2.C, &p3.P, &p3.D, &p3.C, &Re, &K, &dP, &area,
                &dh, RP, IP, RS, IS, &flag);
    });
  }
};

// A friction pipe of 10 m, 20 mm, area of the circle, roughness 0.01 mm,
// homogeneous correlation 1, no acceleration drop, gain 1.
struct FrictionPipe {
  double RP[5] = {1.0, 10.0, kPi * 20.0 * 20.0 / 4.0, 20.0, 0.01};
  int IP[3] = {1, 1, 1};
  int IS[3] = {};
  double H = -9, M = -9, Re = -9, dP = -9;

  int Init(int n = 1) {
    return qortest::TpfRun::Guard([&] { tpfrfl000in_(&n, RP, IP, IS); });
  }
  int Run(Port &p1, Port &p2, int n = 1) {
    int flag = 0;
    return qortest::TpfRun::Guard([&] {
      tpfrfl000_(&n, &H, &M, &p1.P, &p1.D, &p1.C, &p2.P, &p2.D, &p2.C, &Re, &dP, RP, IP, IS, &flag);
    });
  }
};

struct FlowElements : qortest::TwoPhaseElements {
  void SetUp() override {
    TwoPhaseElements::SetUp();
    Open(First);
  }
};

// The three lines of a hydraulic diameter larger than the circle's, as a
// restriction prints them (seven blanks inside each).
std::string OpeningDiameterLines(double dh, double area) {
  char text[600];
  std::snprintf(text, sizeof text,
                "\nThe hydraulic diameter value at maximum opening       (dhmax = %f mm) is not consistent with the specified "
                "\ncross-sectional area at maximum opening       (areamax = %f mm^2). Indeed, the maximum hydraulic diameter"
                "\nacceptable is the one corresponding to a circular       section: sqrt(4 * areamax / pi)= %f mm (here).",
                dh, area, std::sqrt(4.0 * area / kPi));
  return text;
}

TEST_F(FlowElements, RestrictionFollowsTheOrificeLawBothWays) {
  Restriction r;
  ASSERT_EQ(r.Init(), 0);
  Port low = Liquid(1.0, 300.0), high = Liquid(2.0, 300.0);
  const double lowD = low.D, highD = high.D;
  ASSERT_EQ(r.Run(low, high), 0);
  // Fully turbulent: m = A sqrt(2 rho dp / (gain K)), rho upstream (port 3).
  const double A = 100e-6;
  const double forward = A * std::sqrt(2.0 * highD * 1e5 / 2.0);
  EXPECT_NEAR(r.M, forward, 1e-6 * forward);
  EXPECT_DOUBLE_EQ(r.H, r.M * StateOf(high).h);
  EXPECT_NEAR(r.K, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(r.dP, 1.0);
  EXPECT_DOUBLE_EQ(r.area, 100.0);
  EXPECT_DOUBLE_EQ(r.dh, 10.0);
  // The pressures are back in bar, the densities untouched.
  EXPECT_EQ(low.P, 1.0);
  EXPECT_EQ(high.P, 2.0);
  EXPECT_EQ(low.D, lowD);

  // The same volumes with their pressures exchanged: port 2 is upstream now
  // and the flow runs 2 -> 3, negative.
  Open(Free);
  low.P = 2.0;
  high.P = 1.0;
  ASSERT_EQ(r.Run(low, high), 0);
  const double backward = A * std::sqrt(2.0 * lowD * 1e5 / 2.0);
  EXPECT_NEAR(r.M, -backward, 1e-6 * backward);
  EXPECT_DOUBLE_EQ(r.H, r.M * StateOf(low).h);
  EXPECT_EQ(err(), "");
}

TEST_F(FlowElements, RestrictionOpeningIsClampedToItsRange) {
  struct Case {
    double opening;
    double area, dh;  // published, mm**2 and mm
    bool flows;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0, false},    // shut: nothing passes, K_eq 1e6
      {-0.5, 0.0, 0.0, false},   // below 0 acts as 0
      {0.25, 25.0, 5.0, true},   // area x opening, diameter x sqrt(opening)
      {1.7, 100.0, 10.0, true},  // above 1 acts as 1
  };
  Restriction open;
  ASSERT_EQ(open.Init(), 0);
  Port low = Liquid(1.0, 300.0), high = Liquid(2.0, 300.0);
  ASSERT_EQ(open.Run(low, high), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE("opening " + std::to_string(c.opening));
    Open(Free);
    Restriction r = open;
    r.opening = c.opening;
    ASSERT_EQ(r.Run(low, high), 0);
    EXPECT_NEAR(r.area, c.area, 1e-12);
    EXPECT_NEAR(r.dh, c.dh, 1e-12);
    if (!c.flows) {
      EXPECT_EQ(r.M, 0.0);
      EXPECT_EQ(r.H, 0.0);
      EXPECT_EQ(r.Re, 0.0);
      EXPECT_EQ(r.K, 1e6);
    } else if (c.opening >= 1.0) {
      EXPECT_EQ(r.M, open.M);
    } else {
      EXPECT_NEAR(r.M, 0.25 * open.M, 1e-9 * open.M);
    }
  }
}

TEST_F(FlowElements, HydraulicDiameterBeyondTheCircleWarnsAndIsKept) {
  const double circle = std::sqrt(4.0 * 100.0 / kPi);
  struct Case {
    double dh;
    bool warns;
  };
  for (const Case c : {Case{1.02 * circle, true}, Case{1.01 * circle, false}}) {
    ClearMessages();
    Restriction r;
    r.RP[2] = c.dh;
    ASSERT_EQ(r.Init(), 0);
    EXPECT_EQ(err(), c.warns ? OpeningDiameterLines(c.dh, 100.0) + WarningLine("TPFMGR00", 1) : "");
    EXPECT_DOUBLE_EQ(r.RP[2], c.dh * 1e-3);  // used as entered, in m
  }
}

TEST_F(FlowElements, RestrictionReportsEveryBadParameterBeforeEnding) {
  Restriction r;
  r.IP[0] = 7;  // no fluid declared under 7
  for (int k = 0; k < 6; ++k) r.RP[k] = 0.0;
  EXPECT_EQ(r.Init(), 1);
  EXPECT_EQ(err(),
            "\nIndex of fluid n\260 7 is not defined \n"
            "\ncross-sectional area at maximum opening must be > 0 "
            "\nhydraulic diameter at maximum opening must be > 0 "
            "\npressure drop gain must be > 0 "
            "\npressure drop coefficient for flow port 2 -> 3 must be > 0 "
            "\npressure drop coefficient for flow port 3 -> 2 must be > 0 "
            "\ncritical reynolds number must be > 0 " +
                FatalLines("TPFMGR00", 1));
  EXPECT_EQ(r.IP[0], -1);
}

// Water declared twice, under two indices of fluid: a restriction of the
// first between volumes of each ends the run at its first evaluation.
TEST_F(FlowElements, NeighbourOfAnotherFluidEndsTheRun) {
  int status = 0;
  const int second = qortest::TpfRun::Register(qortest::kWaterSlot + 1, 2, 0, &status);
  ASSERT_EQ(second, 2);
  qortest::TpfRun::DefaultReference(second);
  Restriction r;
  ASSERT_EQ(r.Init(), 0);
  Port mine = Liquid(1.0, 300.0), theirs = Liquid(2.0, 300.0, second);
  ClearMessages();
  EXPECT_EQ(r.Run(mine, theirs), 1);
  EXPECT_EQ(err(),
            "\nThere are at least two components connected together"
            "\nwich have two different index of fluid "
            "\nThis is not allowed. \n" +
                FatalLines("TPFMGR00", 1));
}

// The Churchill friction balance solved on its own by bisection: the mass
// flux G with dp = (f(Re) L / D + K) G**2 / (2 rho), Re = G D / mu upstream,
// K a singular loss coefficient.
double ChurchillFlux(double dp, double L, double D, double eps, double rho, double mu,
                     double K = 0.0) {
  double lo = 0.0, hi = 1e5;
  for (int k = 0; k < 200; ++k) {
    const double G = 0.5 * (lo + hi);
    double Re = G * D / mu, rel = eps / D;
    const double drop = (ff_churchill_(&Re, &rel) * (L / D) + K) * G * G / (2.0 * rho);
    (drop > dp ? hi : lo) = G;
  }
  return 0.5 * (lo + hi);
}

TEST_F(FlowElements, FrictionPipeBalancesChurchillFriction) {
  FrictionPipe pipe;
  ASSERT_EQ(pipe.Init(), 0);
  Port p1 = Liquid(1.0, 300.0), p2 = Liquid(2.0, 300.0);
  ASSERT_EQ(pipe.Run(p1, p2), 0);
  const TpfComponent &up = StateOf(p2);  // port 2 is upstream
  const double D = 0.02, A = kPi * D * D / 4.0;
  const double G = ChurchillFlux(1e5, 10.0, D, 1e-5, 1.0 / up.v, up.mu);
  EXPECT_NEAR(pipe.M, A * G, 1e-9 * A * G);
  EXPECT_NEAR(pipe.Re, G * D / up.mu, 1e-9 * G * D / up.mu);
  EXPECT_DOUBLE_EQ(pipe.H, pipe.M * up.h);
  EXPECT_DOUBLE_EQ(pipe.dP, 1.0);
  EXPECT_EQ(p1.P, 1.0);
  EXPECT_EQ(p2.P, 2.0);

  // Equal pressures: no flow.
  Open(Free);
  Port same = p1;
  same.P = 1.0;
  p2.P = 1.0;
  ASSERT_EQ(pipe.Run(same, p2), 0);
  EXPECT_EQ(pipe.M, 0.0);
  EXPECT_EQ(pipe.H, 0.0);
  EXPECT_EQ(pipe.dP, 0.0);
  EXPECT_EQ(err(), "");
}

TEST_F(FlowElements, FrictionPipeReportsEveryBadParameterInOrder) {
  FrictionPipe pipe;
  pipe.IP[0] = 100;
  pipe.IP[1] = 6;
  pipe.IP[2] = 0;
  pipe.RP[0] = 0.0;
  pipe.RP[1] = -1.0;
  pipe.RP[2] = 0.0;
  pipe.RP[3] = 0.0;
  pipe.RP[4] = -0.1;
  EXPECT_EQ(pipe.Init(), 1);
  EXPECT_EQ(err(),
            "\nIndex of fluid n\260 100 is not defined \n"
            "\nlength of the pipe must be > 0 "
            "\ncross-sectional area of the pipe must be > 0 "
            "\nhydraulic diameter of the pipe must be > 0 "
            "\nabsolute roughness must be >= 0 "
            "\npressure drop gain must be > 0 "
            "\nindex of fluid must be in range [1..99].\n"
            "\ntwo-phase flow frictional pressure drop correlation must be in range [1..5].\n"
            "\nacceleration pressure drop calculation must be in range [1..2].\n" +
                FatalLines("TPFRFL000", 1));
}

TEST_F(FlowElements, FrictionPipeConvertsItsGeometryToSI) {
  FrictionPipe pipe;
  pipe.RP[3] = 2.0 * std::sqrt(4.0 * pipe.RP[2] / kPi);  // twice the circle: warns
  ASSERT_EQ(pipe.Init(), 0);
  EXPECT_NE(err().find("\nThe hydraulic diameter value (hdiam = 40.000000 mm) is not       consistent"),
            std::string::npos);
  EXPECT_NE(err().find("sqrt(4 * area / pi)= 20.000000 mm (here)." + WarningLine("TPFRFL000", 1)),
            std::string::npos);
  EXPECT_DOUBLE_EQ(pipe.RP[2], kPi * 1e-4);
  EXPECT_DOUBLE_EQ(pipe.RP[3], 0.04);
  EXPECT_DOUBLE_EQ(pipe.RP[4], 1e-5);
  EXPECT_EQ(pipe.RP[1], 10.0);
}

// ---- The pipe with heat exchange.

// A pipe of 5 m, 20 mm, area of the circle, roughness 0.01 mm, gains 1,
// starting as liquid at 3 bar and 60 degC (initialisation type 2).
struct HeatedPipe {
  double RP[14] = {3.0, 0.0, 60.0, 0.0, 0.0, 1.0, 1.0, 3.66, 5.0, kPi * 100.0, 20.0, 0.01, 0.0, 0.0};
  int IP[7] = {1, 1, 1, 1, 1, 1, 2};
  double RS[8] = {};
  int IS[6] = {};
  double P = -9, D = -9, component = -9;
  double dPdt = -9, dDdt = -9, H1 = 0, M1 = 0, Q = -9, Tw = 60.0, H2 = -9, M2 = -9;
  double T = -9, x = -9, dTsat = -9, Re = -9, htc = -9, dP = -9;

  int Init(int n = 1) {
    return qortest::TpfRun::Guard([&] { tpfphe0001in_(&n, RP, IP, RS, IS, &P, &D, &component); });
  }
  int Run(Port &p2, int n = 1) {
    int flag = 0;
    return qortest::TpfRun::Guard([&] {
      tpfphe0001_(&n, &P, &dPdt, &D, &dDdt, &H1, &M1, &Q, &Tw, &H2, &M2, &p2.P, &p2.D, &p2.C, &T, &x,
                  &dTsat, &Re, &htc, &dP, RP, IP, RS, IS, &flag);
    });
  }
  double Volume() const { return kPi * 1e-4 * 5.0; }
};

TEST_F(FlowElements, HeatedPipeStartsFromItsInitialState) {
  HeatedPipe pipe;
  ASSERT_EQ(pipe.Init(), 0);
  EXPECT_EQ(pipe.P, 3.0);  // the pressure state in bar
  EXPECT_NEAR(pipe.D, LiquidDensity(3e5, 333.15), 1e-9 * pipe.D);
  EXPECT_EQ(pipe.component, pipe.IS[1]);
  EXPECT_DOUBLE_EQ(pipe.RS[0], pipe.Volume());
  EXPECT_DOUBLE_EQ(pipe.RS[1], 4.0 * pipe.Volume() / 0.02);  // wetted area
  EXPECT_EQ(Record(pipe.IS[1]).volume, pipe.RS[0]);
  // SI in place; the initial temperature stays in degC.
  EXPECT_EQ(pipe.RP[0], 3e5);
  EXPECT_DOUBLE_EQ(pipe.RP[9], kPi * 1e-4);
  EXPECT_DOUBLE_EQ(pipe.RP[10], 0.02);
  EXPECT_EQ(pipe.RP[2], 60.0);
  EXPECT_EQ(err(), "");
}

TEST_F(FlowElements, HeatedPipeBalancesItsVolume) {
  HeatedPipe pipe;
  ASSERT_EQ(pipe.Init(), 0);
  Port p2 = Liquid(3.0, 333.15);
  pipe.M1 = 0.2;
  pipe.H1 = 0.2 * 3e5;
  ASSERT_EQ(pipe.Run(p2), 0);
  // Equal pressures: nothing leaves; the density rises by the inflow.
  EXPECT_EQ(pipe.M2, 0.0);
  EXPECT_EQ(pipe.H2, 0.0);
  EXPECT_NEAR(pipe.dDdt, (0.2 - 0.0) / pipe.Volume(), 1e-9 * pipe.dDdt);
  EXPECT_EQ(pipe.x, 0.0);  // subcooled: published as 0
  EXPECT_NEAR(pipe.T, 60.0, 1e-6);
  EXPECT_LT(pipe.dTsat, 0.0);
  EXPECT_EQ(pipe.P, 3.0);
  EXPECT_EQ(p2.P, 3.0);
  EXPECT_EQ(pipe.dP, 0.0);
  EXPECT_EQ(err(), "");
}

TEST_F(FlowElements, HeatedPipeSingularLossesOnlyWithTheirType) {
  struct Case {
    int type;
    double p1, p2;  // bar
    double K;       // the loss coefficient that must apply
    const char *why;
  };
  const Case cases[] = {
      {1, 3.0, 2.0, 0.0, "friction only: the coefficients are ignored"},
      {2, 3.0, 2.0, 10.0, "1 -> 2 takes its coefficient"},
      {2, 2.0, 3.0, 20.0, "2 -> 1 takes the other"},
  };
  int n = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Open(First);  // each pipe registers its own path
    HeatedPipe pipe;
    pipe.IP[5] = c.type;
    pipe.RP[12] = 10.0;
    pipe.RP[13] = 20.0;
    ASSERT_EQ(pipe.Init(n), 0);
    pipe.P = c.p1;
    Port p2 = Liquid(c.p2, 333.15);
    ASSERT_EQ(pipe.Run(p2, n++), 0);
    const TpfComponent &up = Record(c.p1 > c.p2 ? pipe.IS[1] : static_cast<int>(p2.C));
    const double G = ChurchillFlux(1e5, 5.0, 0.02, 1e-5, 1.0 / up.v, up.mu, c.K);
    const double m = kPi * 1e-4 * G;
    EXPECT_NEAR(std::fabs(pipe.M2), m, 1e-8 * m);
    EXPECT_EQ(pipe.M2 > 0.0, c.p1 > c.p2);
    EXPECT_DOUBLE_EQ(pipe.dP, 1.0);
  }
}

TEST_F(FlowElements, HeatedPipeGivesHeatToTheWall) {
  for (double gain : {1.0, 0.5, 0.0}) {
    SCOPED_TRACE("heat transfer gain " + std::to_string(gain));
    Open(First);
    HeatedPipe pipe;
    pipe.RP[6] = gain;
    ASSERT_EQ(pipe.Init(), 0);
    Port p2 = Liquid(2.5, 333.15);
    pipe.Tw = 40.0;
    ASSERT_EQ(pipe.Run(p2), 0);
    ASSERT_GT(pipe.htc, 0.0);
    const double wetted = 4.0 * pipe.Volume() / 0.02;
    const double T = Record(pipe.IS[1]).T;
    EXPECT_DOUBLE_EQ(pipe.Q, pipe.htc * wetted * (T - (40.0 + 273.15)) * gain);
    if (gain == 0.0) {
      EXPECT_EQ(pipe.Q, 0.0);
    }
  }
}

TEST_F(FlowElements, HeatedPipeReportsEveryBadParameterInOrder) {
  HeatedPipe pipe;
  pipe.IP[0] = 9;
  for (int k : {5, 8, 9, 10}) pipe.RP[k] = 0.0;
  for (int k : {6, 7, 11}) pipe.RP[k] = -1.0;
  for (int k = 1; k < 7; ++k) pipe.IP[k] = 0;
  EXPECT_EQ(pipe.Init(4), 1);
  EXPECT_EQ(pipe.P, 3.0);  // the pressure state is set first
  EXPECT_EQ(err(),
            "\nIndex of fluid n\260 9 is not defined \n"
            "\nlength of the pipe must be > 0 "
            "\ncross-sectional area of the pipe must be > 0 "
            "\nhydraulic diameter of the pipe must be > 0 "
            "\nabsolute roughness must be >= 0 "
            "\npressure drop gain must be > 0 "
            "\nheat transfer gain must be >= 0 "
            "\nsingle-phase laminar Nusselt number must be >= 0 "
            "\ntwo-phase flow frictional pressure drop correlation must be in range [1..5].\n"
            "\ncondensation correlation must be in range [1..3].\n"
            "\nboiling correlation must be in range [1..3].\n"
            "\nacceleration pressure drop calculation must be in range [1..2].\n"
            "\ntype of pressure drop must be in range [1..2].\n"
            "\ntype of initialization must be in range [1..4].\n" +
                FatalLines("TPFPHE0001", 4));
}

TEST_F(FlowElements, HeatedPipeInitialStateOutsideTheDomainEndsTheStartUp) {
  HeatedPipe pipe;
  pipe.IP[6] = 3;  // pressure and vapour fraction, above the critical pressure
  pipe.RP[0] = 250.0;
  pipe.RP[3] = 0.5;
  EXPECT_EQ(pipe.Init(2), 1);
  EXPECT_EQ(err(),
            "\nPressure is above the critical point (220.64 barA).\n"
            "This is not compatible with two-phase flow.\n" +
                FatalLines("TPFPHE0001", 2));
}

TEST_F(FlowElements, HeatedPipeToAVolumeOfAnotherFluidEndsTheRun) {
  const int second = qortest::TpfRun::Register(qortest::kWaterSlot + 1, 2);
  ASSERT_EQ(second, 2);
  HeatedPipe pipe;
  ASSERT_EQ(pipe.Init(), 0);
  Port theirs = Liquid(3.0, 333.15, second);
  EXPECT_EQ(pipe.Run(theirs), 1);
  EXPECT_EQ(err(),
            "\nThere are at least two components connected together"
            "\nwich have two different index of fluid "
            "\nThis is not allowed. \n" +
                FatalLines("TPFPHE0001", 1));
}

TEST_F(FlowElements, HeatedPipeTakesTheWorseStateOfItsVolumes) {
  struct Case {
    int own, port;  // the states the library holds for the pipe and port 2
    int exit;       // 0: the run goes on, 1: it ends
  };
  const Case cases[] = {
      {1, 0, 0},
      {0, 1, 0},
      {2, 1, 1},  // an invalid pipe state ends the run though port 2 only warns
      {1, 2, 1},
      {0, 2, 1},
  };
  int n = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.own) + " with " + std::to_string(c.port));
    Open(First);
    HeatedPipe pipe;
    ASSERT_EQ(pipe.Init(n), 0);
    Port p2 = Liquid(2.5, 333.15);
    tpf_get_first_cnum_()[pipe.IS[1]].state = c.own;
    tpf_get_first_cnum_()[static_cast<int>(p2.C)].state = c.port;
    ClearMessages();
    EXPECT_EQ(pipe.Run(p2, n), c.exit);
    EXPECT_EQ(err(), c.exit == 1 ? FatalLines("TPFPHE0001", n) : WarningLine("TPFPHE0001", n));
    ++n;
  }
}

// ---- The mass-flow source.

struct FlowSource {
  int IP[1] = {1};
  double RS[5] = {};
  int IS[5] = {};
  double H = -9, M = -9;
  double enthalpy = 400.0;  // kJ/kg

  int Init(int n = 1) {
    return qortest::TpfRun::Guard([&] { tpfmdmhs00in_(&n, IP, RS, IS); });
  }
  int Run(Port &vol, double command, int flag) {
    int n = 1;
    return qortest::TpfRun::Guard([&] {
      tpfmdmhs00_(&n, &H, &M, &vol.P, &vol.D, &vol.C, &command, &enthalpy, IP, RS, IS, &flag);
    });
  }
};

TEST_F(FlowElements, FlowSourceSwitchesToDrawingOnlyInAFreeEvaluation) {
  FlowSource source;
  ASSERT_EQ(source.Init(), 0);
  Port vol = Liquid(5.0, 350.0);
  // A zero command delivers.
  ASSERT_EQ(source.Run(vol, 0.0, 0), 0);
  EXPECT_EQ(source.IS[0], 0);
  EXPECT_EQ(source.M, 0.0);
  EXPECT_EQ(source.H, 0.0);
  EXPECT_EQ(source.IS[1], static_cast<int>(vol.C));

  // Held delivering: a negative command carries the commanded enthalpy.
  Open(Locked);
  ASSERT_EQ(source.Run(vol, -0.1, 1), 0);
  EXPECT_EQ(source.IS[0], 0);
  EXPECT_EQ(source.M, -0.1);
  EXPECT_DOUBLE_EQ(source.H, -0.1 * 400.0 * 1000.0);

  // A checking evaluation reports the crossing.
  Open(Checking);
  ASSERT_EQ(source.Run(vol, -0.1, 2), 0);
  EXPECT_EQ(tpf.run.reported(), QOR_DISCON_LOCATE);
  EXPECT_EQ(source.IS[0], 0);

  // The next free evaluation draws at the volume's own enthalpy.
  Open(Free);
  ASSERT_EQ(source.Run(vol, -0.1, 0), 0);
  EXPECT_EQ(source.IS[0], 1);
  EXPECT_EQ(source.M, -0.1);
  EXPECT_DOUBLE_EQ(source.H, -0.1 * StateOf(vol).h);
  EXPECT_EQ(vol.P, 5.0);

  // Held drawing: a command back at zero is reported, not obeyed.
  Open(Checking);
  ASSERT_EQ(source.Run(vol, 0.0, 2), 0);
  EXPECT_EQ(source.IS[0], 1);
  EXPECT_EQ(tpf.run.reported(), QOR_DISCON_LOCATE);
  Open(Checking);
  ASSERT_EQ(source.Run(vol, -0.05, 2), 0);
  EXPECT_EQ(tpf.run.reported(), QOR_DISCON_CHECKING);  // nothing to report
  EXPECT_EQ(err(), "");
}

TEST_F(FlowElements, FlowSourceChoosesItsDirectionOnTheFirstEvaluation) {
  FlowSource source;
  ASSERT_EQ(source.Init(), 0);
  Port vol = Liquid(5.0, 350.0);
  // Even a locked first evaluation chooses.
  ASSERT_EQ(source.Run(vol, -0.2, 1), 0);
  EXPECT_EQ(source.IS[0], 1);
  EXPECT_DOUBLE_EQ(source.H, -0.2 * StateOf(vol).h);
}

TEST_F(FlowElements, FlowSourceOfAnUndeclaredFluidEndsTheRun) {
  FlowSource source;
  source.IP[0] = 3;
  EXPECT_EQ(source.Init(2), 1);
  EXPECT_EQ(err(), "\nIndex of fluid n\260 3 is not defined \n" + FatalLines("TPFMDMHS00", 2));
}

}  // namespace
