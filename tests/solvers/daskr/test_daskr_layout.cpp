// Work-array layout of the DAE integrator: the demanded lengths and the
// placement of the vectors for the option sets the driver and entry use.
#include <gtest/gtest.h>

#include "solvers/daskr/daskr_layout.h"

namespace {

using qor::daskr::LayoutOptions;
namespace d = qor::daskr;

// The whole-run driver's Krylov options: INFO(12) = INFO(13) = INFO(16) = 1.
LayoutOptions DriverKrylov() {
  LayoutOptions o;
  o.neq = 169;
  o.krylov = true;
  o.excludeAlgebraic = true;
  // Both MAXL and KMP equal NEQ, so the Krylov options are at full size for this 169-equation
  // system.
  o.maxl = o.kmp = 169;
  o.lenwp = 86021;
  o.leniwp = 143989;
  return o;
}

TEST(DaskrLayout, DriverKrylovOptions) {
  const LayoutOptions o = DriverKrylov();
  EXPECT_EQ(d::MatrixWorkLength(o), 144158);
  EXPECT_EQ(d::RealWorkLength(o), 146077);
  EXPECT_EQ(d::IntegerWorkLength(o), 144198);
  EXPECT_EQ(d::PreconditionerRealPosition(o), 58138);
  const d::RworkPointers p = d::PlaceRealWork(o);
  // DELTA starts at position 61, so SAVR, NEQ = 169 words long, follows it at 61 + 169 = 230
  // instead of sharing its start as in the direct method.
  EXPECT_EQ(p.lsavr, 230) << "SAVR follows DELTA in the Krylov method";
  EXPECT_EQ(p.lvt, p.lwt + o.neq);
  EXPECT_EQ(p.lwm, 1920);
  // WM ends exactly at the last demanded element.
  EXPECT_EQ(p.lwm + d::MatrixWorkLength(o) - 1, d::RealWorkLength(o));
  // The preconditioner's integer work ends exactly at LENIW, and the flag
  // word after it is outside every area.
  EXPECT_EQ(d::PreconditionerIntegerPosition(o) + o.leniwp - 1, d::IntegerWorkLength(o));
  // The array sized with room for the flag is LENIW + 1 words long, so the flag's 0-based index
  // equals LENIW, one past the last demanded word.
  EXPECT_EQ(d::PendingDiscontinuityIndex(d::IntegerWorkLengthWithFlag(o)),
            d::IntegerWorkLength(o));
}

TEST(DaskrLayout, DirectMethodLengths) {
  struct Case {
    const char *what;
    LayoutOptions options;
    int lenpd, lenrw, leniw;
  };
  LayoutOptions dense;
  dense.neq = 5;
  dense.nrt = 2;
  LayoutOptions band;
  band.neq = 10;
  band.banded = true;
  band.ml = band.mu = 1;
  LayoutOptions bandByJac = band;
  bandByJac.userJacobian = true;
  LayoutOptions withId;
  withId.neq = 4;
  withId.excludeAlgebraic = true;
  LayoutOptions constrained = withId;
  constrained.constraints = true;
  // Dense lengths are worked as 60 fixed words, nine NEQ-long vectors, LENPD and 3 NRT, so 60 + 45
  // + 25 + 6 = 136 for NEQ 5 and NRT 2. The band case has LENPD = (2 ML + MU + 1) NEQ = 40, plus
  // two group vectors of 4 each: 198. Integer lengths are 40 plus NEQ for each of the plain, ID
  // and constraint cases: 45, 48, 52.
  const Case cases[] = {
      {"dense, NEQ 5, NRT 2", dense, 25, 136, 45},
      {"band by differences, NEQ 10, ML = MU = 1", band, 40, 198, 50},
      {"band by JAC: no group vectors", bandByJac, 40, 190, 50},
      {"dense, INFO(16), NEQ 4", withId, 16, 60 + 9 * 4 + 16 + 4, 48},
      {"dense, INFO(16) and constraints, NEQ 4", constrained, 16, 60 + 9 * 4 + 16 + 4, 52},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(d::MatrixWorkLength(c.options), c.lenpd) << c.what;
    EXPECT_EQ(d::RealWorkLength(c.options), c.lenrw) << c.what;
    EXPECT_EQ(d::IntegerWorkLength(c.options), c.leniw) << c.what;
    const d::RworkPointers p = d::PlaceRealWork(c.options);
    // In the direct method SAVR starts at DELTA's documented position 61, whatever the options.
    EXPECT_EQ(p.lsavr, 61) << "SAVR shares DELTA: " << c.what;
    // Band Jacobians by differences keep two group vectors after WM, so WM ends 2 *
    // BandColumnGroups words before LENRW. In every other case it ends at LENRW exactly.
    EXPECT_EQ(p.lwm + c.lenpd - 1, c.lenrw - (c.options.banded && !c.options.userJacobian
                                                  ? 2 * d::BandColumnGroups(c.options)
                                                  : 0))
        << c.what;
  }
}

TEST(DaskrLayout, IdVectorAndExcludedAlgebraicGrowth) {
  LayoutOptions o;
  o.neq = 4;
  const int without = d::RealWorkLength(o);
  o.excludeAlgebraic = true;
  // With no constraints, ID takes the first integer word after the 40 fixed ones.
  EXPECT_EQ(d::IdPosition(o), 41);
  EXPECT_EQ(d::RealWorkLength(o), without + 4);
  EXPECT_EQ(d::IntegerWorkLength(o), 48);
  o.constraints = true;
  // The constraint codes take positions 41 to 44 for NEQ 4, which pushes ID to 45.
  EXPECT_EQ(d::IdPosition(o), 45) << "ID follows the constraint codes";
  EXPECT_EQ(d::Position(d::iwork::ICNSTR), 41);
}

TEST(DaskrLayout, NamedPositionsMatchTheDocumentedOnes) {
  struct Case {
    int index;
    int position;
  };
  const Case cases[] = {
      {d::info::kInitialCondition, 11}, {d::info::kExcludeAlgebraic, 16},
      {d::iwork::NST, 11},              {d::iwork::LENPD, 22},
      {d::iwork::LOCWP, 29},            {d::iwork::IRFND, 37},
      {d::rwork::CJ, 5},                {d::rwork::SIGMA, 45},
      {d::rwork::TLAST, 52},            {d::rwork::DELTA, 61},
      {d::ipar::kDiscontinuityFlag, 20}, {d::ipar::kPerturbedColumn, 21},
  };
  // The named constants are 0-based indices, one below the 1-based documented positions.
  for (const Case &c : cases) EXPECT_EQ(c.index, c.position - 1) << "position " << c.position;
}

}  // namespace
