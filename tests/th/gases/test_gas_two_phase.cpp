// A gas defined on water of the two-phase library (equation-of-state code
// 101): its definition and the domain it prints, its properties against
// IAPWS-95 under the given energy and entropy reference, its derivatives
// against differences of its own states, values handed on without the lower
// bounds, the reference modes, the registrations the two-phase registry
// refuses, and a second run.
#include <cmath>
#include <string>

#include "gas_test_support.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::At;
using qortest::EndStatus;
using qortest::Gas;

constexpr int kSteam = 3;
constexpr int kWaterSlot = 10;  // counted from 1: row 9 of the catalogue, water

// Water's vapour at 20 degC and 1000 Pa holds h = 2538199.57583 J/kg and
// s = 9060.47089882 J/(kg K), the values that make absolute enthalpies and
// entropies those of the steam tables.
constexpr double kSteamTableReference[4] = {20.0, 1000.0, 2538199.57583, 9060.47089882};

struct TwoPhaseGas : qortest::GasRun {
  static void Define(int n, int slot = kWaterSlot, int mode = 1,
                     const double *reference = kSteamTableReference, const char *name = "steam") {
    sagrpgtpf_(name, &n, &slot, &mode, reference);
  }
  // The fluid registered under a declared index of the registry, or -1.
  static int FluidDeclaredAs(int declared) {
    const int status = EndStatus([&] { tpf_fi_check_(&declared); });
    return status == 0 ? declared : -1;
  }
};

TEST_F(TwoPhaseGas, DefinitionRegistersTheFluidAndTakesTheSlotData) {
  Define(kSteam);
  EXPECT_EQ(capture.out(),
            "\nEoS validity domain for real gas 3: [Tmin =    273 K ; Tmax =   1350 K]\n");
  EXPECT_EQ(capture.err(), "");

  const GasStruct &g = Gas(kSteam);
  EXPECT_STREQ(g.name, "steam");
  EXPECT_EQ(g.eos, GAS_EOS_TWO_PHASE_FLUID);
  EXPECT_EQ(g.defkind, GAS_DEF_REAL_OR_TWO_PHASE);
  EXPECT_EQ(g.userdef, 0);
  // The registry keeps the gas under its index plus 100.
  EXPECT_EQ(g.tpffluid, FluidDeclaredAs(103));
  int fluid = g.tpffluid;
  EXPECT_EQ(tpf_type_(&fluid), kWaterSlot - 1);

  const TpfPropertyTable &table = *tpf_get_first_props_();
  const tpf::ValidityLimits limits = tpf::EosLimits(table, kWaterSlot - 1);
  EXPECT_EQ(g.eostmin, limits.Tmin);
  EXPECT_EQ(g.valtmin, limits.Tmin);
  EXPECT_EQ(g.eostmax, limits.Tmax);
  EXPECT_EQ(g.valtmax, limits.Tmax);
  EXPECT_NEAR(g.eostmin, 273.16, 1e-9) << "water's triple point";
  int gas = kSteam;
  EXPECT_EQ(sagr_(&gas), tpf::SpecificGasConstant(table, kWaterSlot - 1));
  EXPECT_NEAR(sagr_(&gas), 461.52, 0.01) << "8.3145 J/(mol K) over 18.0153 g/mol";
  EXPECT_EQ(sagtyp_(&gas), 1);

  EXPECT_EQ(g.cptmid, 10.0);
  EXPECT_EQ(g.pc, 0.0);
  EXPECT_EQ(g.tc, 0.0);
  EXPECT_EQ(g.omega, 0.0);
  EXPECT_EQ(g.cnumflag, 0);
  EXPECT_EQ(g.eoscoef, nullptr);
}

// IAPWS-95 at (p, T), its enthalpy and entropy shifted to the reference of
// kSteamTableReference: tools/oracles/water_iapws.py, gas_states().
struct IapwsState {
  double p, T;       // Pa, K
  double rho, h, s;  // kg/m3, J/kg, J/(kg K)
  double cp, cv, w;  // J/(kg K), m/s
  double dpdT_v;     // Pa/K
  double dpdrho_T;   // Pa m3/kg
  double drhodT_p;   // kg/(m3 K)
};

// Steam near the reference, steam at 1 bar, compressed liquid, supercritical.
constexpr IapwsState kStates[] = {
    {1000, 293.15, 0.00739546218539, 2538199.57583, 9060.47089882, 1875.36105719, 1410.90569369,
     423.825612945, 3.42204808557, 135141.112628, -2.53220357523e-05},
    {1e5, 400.0, 0.547605415226, 2730454.24077, 7502.61655333, 2007.75796085, 1508.17280015,
     490.306997558, 260.064138086, 180582.611942, -0.00144013942035},
    {1e6, 300.0, 996.960022695, 113509.131461, 392.904984364, 4178.10360559, 4127.21730497,
     1503.03598383, 613374.89903, 2231602.74439, -0.274858462409},
    {3e7, 700.0, 184.236785661, 2631466.90756, 5175.47168678, 10351.1842607, 2977.51115089,
     480.008567092, 153939.451725, 66276.7699206, -2.32267583211},
};

std::string StateName(double p, double T) {
  return std::to_string(p) + " Pa, " + std::to_string(T) + " K";
}

struct Expected {
  const char *what;
  double value, expected;
};

void ExpectClose(const Expected &e, double relative) {
  EXPECT_NEAR(e.value, e.expected, relative * std::fabs(e.expected)) << e.what;
}

// The gas answers with water's properties in each phase. Water's equation in
// the library is the 16-term one of GERG-2004, which departs from IAPWS-95 by
// up to 5 % (the liquid's heat capacities), so 6 % is the bound here; a
// property of the wrong phase or the wrong kind lies far outside it.
TEST_F(TwoPhaseGas, PropertiesAreWatersInEachPhase) {
  Define(kSteam);
  run.free();
  for (const IapwsState &s : kStates) {
    SCOPED_TRACE(StateName(s.p, s.T));
    const double p = s.p, T = s.T;
    const double v = 1.0 / s.rho;
    const Expected rows[] = {
        {"sagohr_", At(sagohr_, p, T, kSteam), s.rho},
        {"sagh_", At(sagh_, p, T, kSteam), s.h},
        {"sags_", At(sags_, p, T, kSteam), s.s},
        {"sagpc_", At(sagpc_, p, T, kSteam), s.cp},
        {"sagvc_", At(sagvc_, p, T, kSteam), s.cv},
        {"sagnosc_", At(sagnosc_, p, T, kSteam), s.w},
        {"sagdpdt_v_", At(sagdpdt_v_, p, T, kSteam), s.dpdT_v},
        {"sagdvdp_t_", At(sagdvdp_t_, p, T, kSteam), -v * v / s.dpdrho_T},
        {"sagdvdt_p_", At(sagdvdt_p_, p, T, kSteam), -v * v * s.drhodT_p},
    };
    for (const Expected &e : rows) ExpectClose(e, 0.06);
  }
  EXPECT_EQ(capture.err(), "");
}

// Whatever the equation, the derivatives must be those of the gas's own
// density and enthalpy: central differences in p and in T.
TEST_F(TwoPhaseGas, DerivativesAreThoseOfTheGasOwnStates) {
  Define(kSteam);
  run.free();
  for (const IapwsState &s : kStates) {
    SCOPED_TRACE(StateName(s.p, s.T));
    const double p = s.p, T = s.T, dp = 1e-5 * p, dT = 1e-5 * T;
    auto v = [](double p, double T) { return 1.0 / At(sagohr_, p, T, kSteam); };
    auto h = [](double p, double T) { return At(sagh_, p, T, kSteam); };
    const double dvdp = (v(p + dp, T) - v(p - dp, T)) / (2 * dp);
    const double dvdT = (v(p, T + dT) - v(p, T - dT)) / (2 * dT);
    const double cv = At(sagvc_, p, T, kSteam);
    const Expected rows[] = {
        {"sagdvdp_t_", At(sagdvdp_t_, p, T, kSteam), dvdp},
        {"sagdvdt_p_", At(sagdvdt_p_, p, T, kSteam), dvdT},
        {"sagahpla_", At(sagahpla_, p, T, kSteam), dvdT / v(p, T)},
        {"sagdpdt_v_", At(sagdpdt_v_, p, T, kSteam), -dvdT / dvdp},
        {"sagpc_", At(sagpc_, p, T, kSteam), (h(p, T + dT) - h(p, T - dT)) / (2 * dT)},
        {"sagdhdp_t_", At(sagdhdp_t_, p, T, kSteam), (h(p + dp, T) - h(p - dp, T)) / (2 * dp)},
        {"sagg_", At(sagg_, p, T, kSteam), At(sagpc_, p, T, kSteam) / cv},
        // cp - cv = -T (dp/dT)_v^2 / (dp/dv)_T
        {"sagvc_", cv, At(sagpc_, p, T, kSteam) + T * dvdT * dvdT / dvdp},
    };
    for (const Expected &e : rows) ExpectClose(e, 1e-5);
  }
}

// The acceptance state: the reference itself reads back its values, and the
// density is the two-phase library's own at that state.
TEST_F(TwoPhaseGas, TheReferenceStateReadsBackItsValues) {
  Define(kSteam);
  EXPECT_NEAR(At(sagh_, 1000, 293.15, kSteam), 2538199.57583, 1e-9 * 2538199.57583);
  EXPECT_NEAR(At(sags_, 1000, 293.15, kSteam), 9060.47089882, 1e-9 * 9060.47089882);
  const double p = 1000, T = 293.15;
  int phase = -1, warning = 0;
  const int fluid = Gas(kSteam).tpffluid;
  EXPECT_EQ(At(sagohr_, p, T, kSteam), 1.0 / tpf_pt_to_v_(&p, &T, &phase, &warning, &fluid));
  // Water vapour there is a little denser than a perfect gas (IAPWS-95:
  // Z = 0.99944).
  EXPECT_NEAR(At(sagZ_, p, T, kSteam), 0.99944, 1e-4);
}

// Viscosity and conductivity of the library's water laws, within their
// agreement with the IAPWS 2008 and 2011 formulations (0.8 % and 1.1 %) at
// the states of tests/tpf/transport/test_water_transport.cpp.
TEST_F(TwoPhaseGas, TransportIsWatersAtTheStatesDensity) {
  Define(kSteam);
  const struct {
    double p, T, mu, lambda;
  } states[] = {
      {1e5, 400.0, 1.32775923e-05, 0.026824978},  // steam
      {1e6, 300.0, 8.53662323e-04, 0.61000333},    // compressed liquid
  };
  for (const auto &s : states) {
    SCOPED_TRACE(StateName(s.p, s.T));
    EXPECT_NEAR(At(sagum_, s.p, s.T, kSteam), s.mu, 0.008 * s.mu);
    EXPECT_NEAR(At(sagmal_, s.p, s.T, kSteam), s.lambda, 0.011 * s.lambda);
  }
}

// Far outside water's domain the library gives a negative specific heat (1 K)
// and conductivity (5000 K) and no number at 0 K; the gas hands them on with
// no step reduction and no message, where a gas's own laws would be held at
// 1e-10.
TEST_F(TwoPhaseGas, ValuesAreHandedOnWithoutTheLowerBound) {
  Define(kSteam);
  run.free();
  capture.clear();
  EXPECT_LT(At(sagpc_, 1000, 1.0, kSteam), 0.0);
  EXPECT_TRUE(std::isnan(At(sagpc_, 1000, 0.0, kSteam)));
  EXPECT_LT(At(sagmal_, 1000, 5000.0, kSteam), 0.0);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(run.panicRequested(), 0);
}

// The reference mode and data reach the fluid. Mode 2: the saturated liquid
// at 100 degC holds the given values, and the liquid compressed to 2 bar
// lies 74.06 J/kg and -0.077 J/(kg K) from it (IAPWS-95,
// tools/oracles/water_iapws.py). Mode 3: the ideal gas at 298 K is the zero
// of both, whatever values are given; at 1 Pa the vapour is nearly that ideal
// gas (its residual enthalpy is below 1 J/kg), whose entropy lies R ln(1e20/v)
// below the reference volume's of 1e20 m3/kg.
TEST_F(TwoPhaseGas, ReferenceModesSetTheZeroOfEnergyAndEntropy) {
  const double saturatedLiquid[4] = {100.0, 0.0, 419000.0, 1307.0};
  Define(4, kWaterSlot, 2, saturatedLiquid, "water at saturation");
  EXPECT_NEAR(At(sagh_, 2e5, 373.15, 4), 419074.0557473, 0.5);
  EXPECT_NEAR(At(sags_, 2e5, 373.15, 4), 1306.9227971, 0.01);

  const double idealGas[4] = {25.0, 1e5, 1000.0, 10.0};
  Define(5, kWaterSlot, 3, idealGas, "ideal steam");
  const double p = 1.0, T = 298.0;
  const double v = 1.0 / At(sagohr_, p, T, 5);
  int gas = 5;
  EXPECT_NEAR(At(sagh_, p, T, 5), 0.0, 1.0);
  EXPECT_NEAR(At(sags_, p, T, 5), -sagr_(&gas) * std::log(1e20 / v), 0.01);
  // The first gas keeps its own reference.
  EXPECT_NEAR(At(sagh_, 2e5, 373.15, 4), 419074.0557473, 0.5);
}

// Gas 3 and the fluid declared 3 by a fluid definition are different fluids;
// two gases on one slot get a fluid each.
TEST_F(TwoPhaseGas, GasIndicesAreKeptApartFromFluidIndices) {
  int unused = 0;
  tpf_props_init_(&unused);
  const int slot = kWaterSlot, declared = kSteam, useCharge = 1, initType = 1, lib = 0;
  const double charge = 0.0, T0 = 300.0;
  const int definition =
      tpf_load_init2_(&slot, &declared, &charge, &T0, &useCharge, &initType, &lib);
  ASSERT_EQ(definition, 1);

  Define(kSteam);
  Define(kSteam + 1, kWaterSlot, 1, kSteamTableReference, "more steam");
  EXPECT_EQ(FluidDeclaredAs(3), definition);
  EXPECT_EQ(Gas(kSteam).tpffluid, FluidDeclaredAs(103));
  EXPECT_EQ(Gas(kSteam + 1).tpffluid, FluidDeclaredAs(104));
  EXPECT_NE(Gas(kSteam).tpffluid, definition);
  EXPECT_NE(Gas(kSteam).tpffluid, Gas(kSteam + 1).tpffluid);
  EXPECT_EQ(At(sagh_, 1e5, 400, kSteam), At(sagh_, 1e5, 400, kSteam + 1));
}

// A fluid definition already declared 103 holds the registry's index of gas
// 3: the gas cannot be created.
TEST_F(TwoPhaseGas, ATakenIndexEndsTheRun) {
  int unused = 0;
  tpf_props_init_(&unused);
  const int slot = kWaterSlot, declared = 103, useCharge = 1, initType = 1, lib = 0;
  const double charge = 0.0, T0 = 300.0;
  ASSERT_EQ(tpf_load_init2_(&slot, &declared, &charge, &T0, &useCharge, &initType, &lib), 1);
  EXPECT_EQ(EndStatus([] { Define(kSteam); }), 1);
  EXPECT_EQ(capture.err(),
            "\nIndex of fluid 103 (declared as 3) already used by another fluid (index_mod = 1)"
            "\nproperty definition submodel !"
            "\nFatal error while trying creating the steam gas (TPF fluid properties).\n"
            "Terminating the program.\n");
  EXPECT_EQ(capture.out().find("EoS validity domain"), std::string::npos);
}

// A slot outside the table, or a user slot no user fluid reserved, would give
// the gas the registry's fall-back fluid with another slot's data.
TEST_F(TwoPhaseGas, ASlotWithoutItsFluidEndsTheRun) {
  for (int slot : {0, 40, 46, 99}) {
    SCOPED_TRACE(slot);
    capture.clear();
    EXPECT_EQ(EndStatus([&] { Define(slot + 1, slot); }), 1);
    EXPECT_EQ(capture.err(),
              "\nTwo-phase property slot " + std::to_string(slot) +
                  " holds no fluid the gas steam can be defined on.\n"
                  "\nFatal error while trying creating the steam gas (TPF fluid properties).\n"
                  "Terminating the program.\n");
  }
}

// At the end of the run the gas table and the registry go together; the next
// run defines the same gas afresh.
TEST_F(TwoPhaseGas, TheNextRunDefinesTheGasAgain) {
  Define(kSteam);
  run.endRun();
  capture.clear();
  EXPECT_EQ(EndStatus([] { Define(kSteam); }), 0) << capture.err();
  EXPECT_EQ(Gas(kSteam).tpffluid, 1);
  EXPECT_NEAR(At(sagh_, 1000, 293.15, kSteam), 2538199.57583, 1e-9 * 2538199.57583);
  EXPECT_EQ(QorCallAtEnd(0), 0);  // the harness ends only the first run
}

}  // namespace
