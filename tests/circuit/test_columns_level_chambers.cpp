// The 16 columns of the steam network's level vessels (seven TPFFS00 and
// TPFSCH00 1) at real states of a run: each equals the full residual at the
// perturbed point bit for bit, leaves every variable as it found it, runs its
// generated list step for step and writes its stated rows in order and
// nothing else.
#include <cmath>

#include "support/steam_base_states.h"
#include "support/steam_columns.h"

namespace {

class LevelChamberColumns : public qortest::SteamBaseState {};

TEST_P(LevelChamberColumns, EachEqualsTheFullResidualAndWritesItsRowsInOrder) {
  ASSERT_TRUE(Reach()) << err();
  const auto stated = qortest::StatedRows("level_rows.txt");
  ASSERT_EQ(stated.size(), 16u);
  for (const auto &[column, rows] : stated) Check(column, rows);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// A vessel's liquid fraction moved onto the edge of one of its ports' height
// bands, so that the density column's perturbation carries it across: the
// port piece chooses its density afresh on both sides (vapour or liquid
// density on one, the blend on the other) and both columns of the vessel
// still equal the full residual bit for bit. Every vessel that holds both
// phases at the start is taken (a vessel run dry or full has no fraction to
// move); at least three of the seven do.
class LevelChamberAtABandEdge : public qortest::SteamNetwork {
 protected:
  static constexpr double kDelta = 1e-7;  // CheckColumn's increment of the unknown

  // The real store of TPFFS00 instance k: the liquid fraction in word 0, the
  // bands of ports 1 to 3 (upper, lower) in words 5 to 10.
  static const double *Store(int k) {
    const QorNetworkTables &t = *qor_network_quentorix_();
    for (int g = 0; g < t.numInstances; ++g) {
      const QorNetInstance &inst = t.instances[g];
      if (std::string(t.types[inst.type].name) == "TPFFS00" && inst.number == k)
        return t.realStores + inst.realStoreOffset;
    }
    return nullptr;
  }
  // The liquid fraction the vessel's pieces find at (y, yp).
  double Fraction(int k, std::vector<double> y, std::vector<double> yp) {
    std::vector<double> rows(y.size());
    int ires = 1;
    Res(0.0, y.data(), yp.data(), rows.data(), &ires);
    return Store(k)[0];
  }
};

TEST_F(LevelChamberAtABandEdge, BothColumnsEqualTheFullResidualAcrossIt) {
  ASSERT_NE(Create(), nullptr);
  ASSERT_EQ(Init(), 0) << err();
  const std::vector<double> y0 = Unknowns(), yp = Derivatives();
  // TPFFS00 instance and its pressure column (the density column follows).
  const std::pair<int, int> vessels[] = {{1, 98}, {2, 143}, {3, 145}, {4, 147}, {5, 149}, {6, 164}, {7, 166}};
  int twoPhase = 0;
  for (const auto &[k, pressure] : vessels) {
    const int density = pressure + 1;
    // At fixed pressure the fraction is affine in the density.
    std::vector<double> y = y0;
    const double a0 = Fraction(k, y, yp);
    y[density] += 1.0;
    const double slope = Fraction(k, y, yp) - a0;
    if (!(a0 > 0.0 && a0 < 1.0)) continue;
    ++twoPhase;
    ASSERT_GT(slope, 0.0) << "TPFFS00 " << k;
    // The band edge nearest to the fraction, inside (0, 1).
    const double *store = Store(k);
    double edge = -1.0;
    for (int w = 5; w <= 10; ++w)
      if (store[w] > 0.0 && store[w] < 1.0 && std::fabs(store[w] - a0) < std::fabs(edge - a0)) edge = store[w];
    ASSERT_GT(edge, 0.0) << "TPFFS00 " << k;
    y[density] = y0[density] + (edge - a0) / slope - 0.5 * kDelta;
    const double below = Fraction(k, y, yp);
    std::vector<double> up = y;
    up[density] += kDelta;
    const double above = Fraction(k, up, yp);
    ASSERT_TRUE(below < edge && above > edge)
        << "TPFFS00 " << k << ": " << below << " and " << above << " around " << edge;
    for (int c : {pressure, density}) {
      const qortest::ColumnCheck check =
          qortest::CheckColumn(GetGlobalSystem(), 0.0, y, yp, c, {kDelta, 10.0});
      EXPECT_TRUE(check.Equivalent()) << "TPFFS00 " << k << ": " << check.Describe();
    }
  }
  EXPECT_GE(twoPhase, 3);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(BaseStates, LevelChamberColumns, ::testing::ValuesIn(qortest::kBaseStates),
                         qortest::BaseStateName);

}  // namespace
