// A gas that carries a liquid: which properties are mixed, under which flags
// of the gas and of the side tables attached from outside, and the refusal of
// a carried liquid whose tables are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gas_test_support.h"
#include "th/moistair.h"
#include "thh/thhprops.h"

namespace {

using qortest::At;
using qortest::EndStatus;
using qortest::Gas;

// Side tables for gas 201 (mixture entry 200) and component entry 0: one
// component (k = 0) of weight 0.1 in liquid fluid 203, gas weight 0.9.
struct SideTables {
  double wliq[1] = {0.1};
  int liqcomp[1] = {1};
  int thhfluid[1] = {203};
  double hliqref[1] = {0.0};
  double sliqref[1] = {0.0};
  std::vector<GasCnumEntry> cnum{GasCnumEntry{0.9, wliq, liqcomp, nullptr}};
  std::vector<GasMixtEntry> mixt = std::vector<GasMixtEntry>(201, GasMixtEntry{});

  SideTables() { mixt[200] = GasMixtEntry{0, thhfluid, 0, hliqref, sliqref}; }
  void Attach() {
    sag2compcnum_struct_(cnum.data());
    sag2compmixt_struct_(mixt.data());
  }
};

struct GasLiquidMixing : qortest::GasRun {
  SideTables tables;
  void SetUp() override { DefineAir(); }
};

TEST_F(GasLiquidMixing, AGasWithoutTheLiquidFlagIsNotMixed) {
  tables.Attach();
  Gas(201).cnumflag = 1;
  tables.mixt[200].hasliq = 0;
  const double cp = At(sagpc_, 1e5, 293.15, 201);
  EXPECT_NEAR(cp, 1004.9 * (0.989135 + 0.000210493 * -6.85 + -1.09872e-8 * 6.85 * 6.85),
              1e-9 * cp);
  EXPECT_EQ(At(sagohr_, 1e5, 293.15, 201), 1e5 / (287.01 * 293.15));
  EXPECT_EQ(At(sagmal_, 1e5, 300, 201), 0.026695264) << "hasliq 0";
}

TEST_F(GasLiquidMixing, AComponentWithoutLiquidIsNotMixed) {
  tables.Attach();
  tables.liqcomp[0] = 0;
  Gas(201).liqflag = 1;
  Gas(201).cnumflag = 1;
  tables.mixt[200].hasliq = 1;
  EXPECT_EQ(At(sagohr_, 1e5, 293.15, 201), 1e5 / (287.01 * 293.15));
  EXPECT_EQ(At(sagum_, 1e5, 300, 201), 1.9362922031437256e-05);
  EXPECT_EQ(At(sagmal_, 1e5, 300, 201), 0.026695264);
}

// Viscosity and conductivity mix only for a gas whose data come from the
// component table; the conductivity asks the mixture entry, not liqflag.
TEST_F(GasLiquidMixing, TransportIsMixedOnlyThroughTheComponentTable) {
  tables.Attach();
  Gas(201).liqflag = 1;
  Gas(201).cnumflag = 0;
  EXPECT_EQ(At(sagum_, 1e5, 300, 201), 1.9362922031437256e-05);
  EXPECT_EQ(At(sagmal_, 1e5, 300, 201), 0.026695264);
  Gas(201).liqflag = 0;
  Gas(201).cnumflag = 1;
  EXPECT_EQ(At(sagum_, 1e5, 300, 201), 1.9362922031437256e-05) << "liqflag 0";
}

TEST_F(GasLiquidMixing, ACarriedLiquidWithoutItsTablesEndsTheRun) {
  Gas(201).liqflag = 1;
  for (qortest::GasProperty f : {sagohr_, sagpc_, sagh_, sags_}) {
    capture.clear();
    EXPECT_EQ(EndStatus([&] { At(f, 1e5, 300, 201); }), 1);
    EXPECT_EQ(capture.err(),
              "\nError in pneumatic data of gas 201.\n"
              "\nThe gas carries a liquid but its mixture tables are not attached.\n");
  }
}

double LiquidAt(double (*f)(double *, double *, int *), double p, double tc) {
  int fluid = 203;
  return f(&p, &tc, &fluid);
}

// Gas 201 carrying 0.1 kg of liquid water (fluid 203) per 0.9 kg of gas, at
// 1e5 Pa and 293.15 K: every property is the mass-weighted mix of the gas
// value and the liquid's value at 20 degC (the volume for the density).
TEST_F(GasLiquidMixing, MassWeightedWithLiquidWater) {
  RegisterThFluidProp_(MoistAirWaterCharacteristic, "water", 203, 0);
  const double p = 1e5, T = 293.15;
  const double cpGas = At(sagpc_, p, T, 201), rhoGas = At(sagohr_, p, T, 201);
  const double hGas = At(sagh_, p, T, 201), sGas = At(sags_, p, T, 201);
  const double muGas = At(sagum_, p, T, 201), lamGas = At(sagmal_, p, T, 201);
  tables.Attach();
  tables.hliqref[0] = 1000.0;
  tables.sliqref[0] = 10.0;
  Gas(201).liqflag = 1;
  Gas(201).cnumflag = 1;
  tables.mixt[200].hasliq = 1;
  struct Row {
    qortest::GasProperty f;
    double expected;
    const char *what;
  };
  const Row rows[] = {
      {sagpc_, 0.9 * cpGas + 0.1 * LiquidAt(tfcppti_, p, 20.0), "specific heat"},
      {sagohr_, 1.0 / (0.9 / rhoGas + 0.1 * LiquidAt(tfvspti_, p, 20.0)), "density"},
      {sagh_, 0.9 * hGas + 0.1 * (LiquidAt(tfhpti_, p, 20.0) - 1000.0), "enthalpy"},
      {sags_, 0.9 * sGas + 0.1 * (LiquidAt(tfspti_, p, 20.0) - 10.0), "entropy"},
      {sagum_, 0.9 * muGas + 0.1 * LiquidAt(tfmupti_, p, 20.0), "viscosity"},
      {sagmal_, 0.9 * lamGas + 0.1 * LiquidAt(tflampti_, p, 20.0), "conductivity"},
  };
  for (const Row &r : rows)
    EXPECT_NEAR(At(r.f, p, T, 201), r.expected, 1e-9 * std::fabs(r.expected)) << r.what;
  // The liquid's own values, for orientation: 998 kg/m3 and 4183 J/(kg K).
  EXPECT_NEAR(1.0 / LiquidAt(tfvspti_, p, 20.0), 998.0, 1e-9 * 998);
  EXPECT_NEAR(LiquidAt(tfcppti_, p, 20.0), 4183.0, 1e-9 * 4183);
}

}  // namespace
