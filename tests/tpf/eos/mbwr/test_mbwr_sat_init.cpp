// R134a's compiled MBWR saturation table (rank 1) and the initialisation of a
// rank: every committed row and every refined knot is an equal-area state of
// the rank's own equation, the refinement ignores the table pressure and finds
// a row again from a poor start, the curves end on the critical knot and
// continue straight beyond both ends, and the ranks outside the built-in
// tables or without rows behave as they must.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../support/mbwr_fixture.h"
#include "tpf/eos/mbwr/mbwr_module.h"
#include "tpf/eos/tpf_sat_tables.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aM;
using qortest::kR134aPc;
using qortest::kR134aRank;
using qortest::kR134aRhocMass;
using qortest::kR134aSlot;
using qortest::kR134aTc;
using qortest::Mbwr;
using qortest::MbwrR134aCurves;
using qortest::Relative;
using qortest::TpfRun;

constexpr int kRows = 409;

struct MbwrTable {
  int rows = -1;
  const double *T = nullptr;
  const double *data = nullptr;  // {p, v_l, v_v} per row
  const double *Row(int i) const { return data + 3 * i; }
};

MbwrTable Table(int rank) {
  MbwrTable t;
  mbwr_sat_data_(&rank, &t.rows, &t.T, &t.data);
  return t;
}

double P(double rho, double T) { return Mbwr(&mbwrx_pressure_, rho, T); }
double I(double rho, double T) { return Mbwr(&mbwrx_intpdv_, rho, T); }

// How far a pair of phase densities at T is from saturation: the relative
// difference of the phase pressures, and of the loop integral from the
// rectangle under the liquid pressure.
struct SaturationError {
  double pressure, area;
};
SaturationError ErrorOf(double T, double rhoL, double rhoV) {
  const double pl = P(rhoL, T), pv = P(rhoV, T);
  const double area = I(rhoV, T) - I(rhoL, T);
  return {Relative(pv, pl), Relative(area, pl * (1 / rhoV - 1 / rhoL))};
}

TEST(MbwrTable, RankOneCoversItsGridWithEqualAreaStatesOfItsEquation) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  tpf::mbwr::ActivateRank(kR134aRank);
  const MbwrTable t = Table(kR134aRank);
  ASSERT_EQ(t.rows, kRows);
  ASSERT_NE(t.T, nullptr);
  ASSERT_NE(t.data, nullptr);
  EXPECT_EQ(t.T[0], 170.0);
  EXPECT_EQ(t.T[kRows - 1], 374.0);
  double previous = 0;
  for (int i = 0; i < t.rows; ++i) {
    const double T = t.T[i];
    if (i > 0) {
      ASSERT_EQ(T, t.T[i - 1] + 0.5);
    }
    const double p = t.Row(i)[0], vl = t.Row(i)[1], vv = t.Row(i)[2];
    ASSERT_GT(vv, vl) << "T = " << T;
    ASSERT_GT(p, previous) << "the saturation pressure rises, T = " << T;
    previous = p;
    EXPECT_LT(Relative(P(1 / vv, T), p), 1e-12) << "the row holds the vapour pressure, T = " << T;
    const SaturationError e = ErrorOf(T, 1 / vl, 1 / vv);
    EXPECT_LT(e.pressure, 1e-6) << "T = " << T;
    EXPECT_LT(e.area, 1e-6) << "T = " << T;
  }
}

TEST(MbwrTable, RanksWithoutRowsAndOutsideTheTablesGiveNoRows) {
  TpfRun tpf;
  const MbwrTable xenon = Table(13);  // xenon has no equation, so no rows
  EXPECT_EQ(xenon.rows, 0);
  EXPECT_EQ(xenon.data, nullptr);
  for (int rank : {-1, 14}) {
    MbwrTable t;
    const double *untouched = reinterpret_cast<const double *>(&t);
    t.T = t.data = untouched;
    mbwr_sat_data_(&rank, &t.rows, &t.T, &t.data);
    EXPECT_EQ(t.rows, 0) << "rank " << rank;
    EXPECT_EQ(t.T, untouched) << "rank " << rank;
    EXPECT_EQ(t.data, untouched) << "rank " << rank;
  }
}

// Each knot of the curves is a refined row: the spline through the knots
// returns the row's densities and its pressure, the equation's pressure at
// the vapour density (well conditioned in it; the stiff liquid's pressure
// near the triple point carries the rounding of its density amplified by a
// bulk modulus 4e6 times the pressure).
TEST_F(MbwrR134aCurves, EveryRefinedKnotIsAnEqualAreaStateOfTheEquation) {
  EXPECT_EQ(tpf.messages.err(), "");
  const TPF_mbwr &r = Record();
  const MbwrTable t = Table(kR134aRank);
  ASSERT_EQ(t.rows, kRows);
  for (int i = 0; i < t.rows; ++i) {
    const double T = t.T[i];
    const double rhoL = Curve(r.spl_rhol_t, T), rhoV = Curve(r.spl_rhov_t, T);
    const SaturationError e = ErrorOf(T, rhoL, rhoV);
    EXPECT_LT(e.pressure, 1e-6) << "T = " << T;
    EXPECT_LT(e.area, 1e-6) << "T = " << T;
    EXPECT_LT(Relative(Curve(r.spl_p_t, T), P(rhoV, T)), 1e-10) << "T = " << T;
    EXPECT_LT(Relative(Curve(r.spl_rhom_t, T), (rhoL + rhoV) / 2), 1e-13) << "T = " << T;
    const double half = (rhoL - rhoV) / 2;
    EXPECT_LT(Relative(Curve(r.spl_drho_t, T), half * half), 1e-12) << "T = " << T;
  }
}

TEST_F(MbwrR134aCurves, TheCurvesEndOnTheCriticalKnotAndContinueStraight) {
  const TPF_mbwr &r = Record();
  // The critical row of the rank's critical table: 374.179 K, 4056 kPa, one
  // density 5.0308 mol/dm3 for both phases.
  EXPECT_LT(Relative(Curve(r.spl_p_t, kR134aTc), kR134aPc), 1e-13);
  EXPECT_LT(Relative(Curve(r.spl_t_p, kR134aPc), kR134aTc), 1e-13);
  for (const int32_t *density : {r.spl_rhom_t, r.spl_rhol_t, r.spl_rhov_t})
    EXPECT_LT(Relative(Curve(density, kR134aTc), kR134aRhocMass), 1e-13);
  EXPECT_NEAR(Curve(r.spl_drho_t, kR134aTc), 0.0, 1e-9);
  EXPECT_NEAR(Curve(r.spl_drho_p, kR134aPc), 0.0, 1e-9);
  // Beyond the critical knot and below the first row every curve is a straight
  // line with its end slope.
  struct Beyond {
    const int32_t *curve;
    double x, step;
  };
  const Beyond cases[] = {
      {r.spl_p_t, kR134aTc, 1.0},   {r.spl_rhol_t, kR134aTc, 1.0},
      {r.spl_p_t, 170.0, -1.0},     {r.spl_rhov_p, kR134aPc, 1e5},
      {r.spl_t_p, kR134aPc, 1e5},
  };
  for (const Beyond &c : cases) {
    const double y1 = Curve(c.curve, c.x + c.step), y2 = Curve(c.curve, c.x + 2 * c.step),
                 y3 = Curve(c.curve, c.x + 3 * c.step);
    EXPECT_NEAR(y1 - 2 * y2 + y3, 0.0, 1e-9 * std::fabs(y2)) << c.x;
    EXPECT_NEAR(y2 - y1, c.step * CurveSlope(c.curve, c.x), 1e-9 * std::fabs(y2)) << c.x;
  }
}

// 273.15 K: 292691.18 Pa, the equal-area state of rank 1's equation found
// independently (the published R134a value is 292.80 kPa); the knots lie at
// 273.0 and 273.5 K, so this is the spline between rows.
TEST_F(MbwrR134aCurves, ThePressureCurveMatchesAnIndependentSolveBetweenKnots) {
  EXPECT_LT(Relative(Curve(Record().spl_p_t, 273.15), 292691.18), 1e-6);
}

TEST_F(MbwrR134aCurves, InitialisationActivatesTheRank) {
  int flag = 0;
  const int rank = kR134aRank;
  mbwrx_validity_error_(&flag, &rank);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(tpf::mbwr::gamma2[kR134aRank], -1.0 / tpf::mbwr::eps2[kR134aRank]);
}

// The refinement starts from the densities only: a row whose pressure is 1 %
// off gives the same bits, and a start several per cent off finds the row.
TEST_F(MbwrR134aCurves, TheRefinementIgnoresTheTablePressureAndFindsTheRow) {
  const MbwrTable t = Table(kR134aRank);
  for (int i : {0, 206, 300, 408}) {
    const double T = t.T[i];
    const double *row = t.Row(i);
    double rhoV1 = 1 / row[2], rhoL1 = 1 / row[1], p1 = row[0];
    double rhoV2 = rhoV1, rhoL2 = rhoL1, p2 = 1.01 * row[0];
    mbwr_refine_sat_init_(T, &rhoV1, &rhoL1, &p1, kR134aRank, kR134aSlot);
    mbwr_refine_sat_init_(T, &rhoV2, &rhoL2, &p2, kR134aRank, kR134aSlot);
    EXPECT_EQ(rhoV1, rhoV2) << "T = " << T;
    EXPECT_EQ(rhoL1, rhoL2) << "T = " << T;
    EXPECT_EQ(p1, p2) << "T = " << T;
    EXPECT_LT(Relative(p1, P(rhoV1, T)), 1e-10) << "the vapour side's pressure, T = " << T;
    EXPECT_EQ(Curve(Record().spl_p_t, T), p1) << "the knot, T = " << T;
  }
  for (int i : {20, 206, 380}) {
    const double T = t.T[i];
    double rhoV = 0.95 / t.Row(i)[2], rhoL = 1.02 / t.Row(i)[1], p = 0;
    mbwr_refine_sat_init_(T, &rhoV, &rhoL, &p, kR134aRank, kR134aSlot);
    EXPECT_LT(Relative(1 / rhoV, t.Row(i)[2]), 1e-9) << "T = " << T;
    EXPECT_LT(Relative(1 / rhoL, t.Row(i)[1]), 1e-9) << "T = " << T;
  }
}

// Ranks outside the built-in tables (a user rank, or -1 from a failed
// reservation) are left alone: no handle, no flag, no message.
TEST(MbwrInit, RanksOutsideTheBuiltInTablesAreLeftAlone) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int rank : {14, -1}) {
    const int slot = kR134aSlot;
    ASSERT_EQ(TpfRun::Guard([&] { mbwrx_init_(&rank, &slot); }), 0);
  }
  const TPF_mbwr &r = tpf::mbwr::Record();
  EXPECT_EQ(r.spl_p_t[14], 0);
  EXPECT_EQ(r.spl_drho_p[14], 0);
  EXPECT_EQ(tpf::mbwr::val_error[14], 0);
  EXPECT_EQ(tpf::mbwr::gamma2[14], 0.0);
  EXPECT_EQ(tpf.messages.err(), "");
}

// A built-in rank whose table has no rows cannot make its curves: the run
// ends with the checked curves' messages and the fatal lines.
TEST(MbwrInit, ABuiltInRankWithoutRowsEndsTheRun) {
  TpfRun tpf;
  const qortest::MbwrActivationRestored restored;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = 13, slot = 33;  // xenon: no equation, so no rows
  EXPECT_EQ(TpfRun::Guard([&] { mbwrx_init_(&rank, &slot); }), 1);
  const std::string err = tpf.messages.err();
  size_t at = 0;
  for (const char *line :
       {"\nUnable to create P(T) saturation curve.", "\nUnable to create T(P) saturation curve.",
        "\nUnable to create rhom(T) saturation curve.",
        "\nUnable to create drho(T) saturation curve.",
        "\nUnable to create rhom(P) saturation curve.",
        "\nUnable to create drho(P) saturation curve.", "\nFatal error in mbwrx_init",
        "\nTerminating program.\n"}) {
    const size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << err;
    at = found + 1;
  }
}

}  // namespace
