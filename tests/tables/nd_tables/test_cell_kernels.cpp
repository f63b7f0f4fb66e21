// Kernels of the n-D tables: corner gathering, the linear pair, table
// preparation (reversal, cyclic test) and the flat index.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "tables/spline_services.h"

namespace {

// A table whose entry is its own flat index, so a gathered value names the
// entry it came from.
std::vector<double> IndexTable(int size) {
  std::vector<double> t(static_cast<size_t>(size));
  std::iota(t.begin(), t.end(), 0.0);
  return t;
}

TEST(CornerGathering, TwoAxisCellTakesOneStepPerSetBit) {
  // 3 x 3 table, strides (1, 3), cell (1, 0): corners (1,0) (2,0) (1,1) (2,1).
  const std::vector<double> table = IndexTable(9);
  const int axes = 2;
  const int corners = 4;
  const int strides[] = {1, 3};
  const int cell[] = {1, 0};
  double out[4];
  int indices[4];
  EXPECT_EQ(fill_array4_(&axes, &corners, strides, cell, table.data(), out, indices), 4);
  EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{1, 2, 4, 5}));
  EXPECT_EQ(std::vector<int>(indices, indices + 4), (std::vector<int>{1, 2, 4, 5}));

  double viaScratch[4];
  EXPECT_EQ(fill_array3_(&axes, &corners, strides, cell, table.data(), viaScratch), 4);
  EXPECT_EQ(std::vector<double>(viaScratch, viaScratch + 4), (std::vector<double>{1, 2, 4, 5}));
}

TEST(CornerGathering, CornersBeyondTheCellRepeatIt) {
  // A record sized for more axes than are active gathers 2^given entries.
  const std::vector<double> table = IndexTable(9);
  const int axes = 2;
  const int corners = 8;
  const int strides[] = {1, 3};
  const int cell[] = {1, 1};
  double out[8];
  EXPECT_EQ(fill_array3_(&axes, &corners, strides, cell, table.data(), out), 8);
  EXPECT_EQ(std::vector<double>(out, out + 8), (std::vector<double>{4, 5, 7, 8, 4, 5, 7, 8}));
}

TEST(CornerGathering, MoreCornersThanAnEightAxisCellAreRefused) {
  const std::vector<double> table = IndexTable(4);
  const int axes = 9;
  const int corners = 512;
  const int strides[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  const int cell[9] = {};
  std::vector<double> out(512, -1.0);
  EXPECT_EQ(fill_array3_(&axes, &corners, strides, cell, table.data(), out.data()), 0);
  EXPECT_EQ(out[0], -1.0);
}

TEST(CornerGathering, PermutedAndNaturalOrdersAgreeWithTheStrideGathering) {
  // 3 x 4 x 5 table, cell (1, 2, 3). Reference: fill_array3_, whose corner c
  // steps along axis j for bit j of c.
  const int points[] = {3, 4, 5};
  const int strides[] = {1, 3, 12};
  const int cell[] = {1, 2, 3};
  const std::vector<double> table = IndexTable(60);
  const int axes = 3;
  const int corners = 8;
  double reference[8];
  fill_array3_(&axes, &corners, strides, cell, table.data(), reference);

  std::array<int, 3> order = {0, 1, 2};
  do {
    const int lastLevel = 2;
    const int base = 0;
    double out[8];
    fill_array2_(&lastLevel, order.data(), strides, cell, &base, table.data(), out);
    for (int position = 0; position < 8; ++position) {
      // Bit k of the position is a step along axis order[k].
      int c = 0;
      for (int k = 0; k < 3; ++k)
        if ((position >> k) & 1) c |= 1 << order[static_cast<size_t>(k)];
      EXPECT_EQ(out[position], reference[c])
          << "order " << order[0] << order[1] << order[2] << " position " << position;
    }
  } while (std::next_permutation(order.begin(), order.end()));

  const int level = 2;
  const int base = 0;
  double natural[8];
  fill_array_(&level, points, cell, &base, table.data(), natural);
  EXPECT_EQ(std::vector<double>(natural, natural + 8),
            std::vector<double>(reference, reference + 8));
}

TEST(LinearPair, InterpolatesExtrapolatesAndKeepsFlatPairsExact) {
  struct Case {
    double x, xa, xb, ya, yb, expected;
    const char *source;
  };
  const Case cases[] = {
      {0.5, 0, 1, 2, 4, 3, "midpoint of the pair"},
      {2.0, 0, 1, 2, 4, 6, "the line continued beyond xb"},
      {-1.0, 0, 1, 2, 4, 0, "the line continued below xa"},
      {0.25, 1, 0, 4, 2, 2.5, "pair given in decreasing order"},
      // The line formula would lose digits of 0.1 at 1e17; equal ordinates
      // must come back exactly.
      {1e17, 0.1, 0.3, 0.1, 0.1, 0.1, "flat pair far outside"},
      {-1e300, 0, 1, 7.25, 7.25, 7.25, "flat pair at the edge of the range"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lininterp(c.x, c.xa, c.xb, c.ya, c.yb), c.expected) << c.source;
  EXPECT_TRUE(std::isnan(lininterp(0.5, 0, 1, std::nan(""), std::nan(""))));
  EXPECT_EQ(lindiffer(0, 2, 1, 5), 2.0);
  EXPECT_EQ(lindiffer(2, 0, 5, 1), 2.0);
}

TEST(TablePreparation, DecreasingAxesAreReversed) {
  const int points[] = {2, 2};
  const double table[] = {1, 2, 3, 4};  // (a, b, c, d), first axis fastest
  double out[4];
  const int firstDecreasing[] = {0, 1};
  transfer_array_(1, points, table, out, firstDecreasing);
  EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{2, 1, 4, 3}));
  const int secondDecreasing[] = {1, 0};
  transfer_array_(1, points, table, out, secondDecreasing);
  EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{3, 4, 1, 2}));

  // Every axis reversed: the flat order reverses; reversing twice restores.
  const int cube[] = {2, 3, 4};
  const std::vector<double> source = IndexTable(24);
  const int none[] = {0, 0, 0};
  std::vector<double> once(24), twice(24);
  transfer_array_(2, cube, source.data(), once.data(), none);
  EXPECT_EQ(once, std::vector<double>(source.rbegin(), source.rend()));
  transfer_array_(2, cube, once.data(), twice.data(), none);
  EXPECT_EQ(twice, source);

  const int axis[] = {3};
  const double x[] = {5, 4, 1};
  double stored[3];
  transfer_array_(0, axis, x, stored, none);
  EXPECT_EQ(std::vector<double>(stored, stored + 3), (std::vector<double>{1, 4, 5}));
}

TEST(TablePreparation, CyclicAxisNeedsIdenticalFirstAndLastLines) {
  // 3 x 2 grid u(i, j) at i + 3 j; along axis 0 the lines are j = 0 and 1.
  const int points[] = {3, 2};
  const int strides[] = {1, 3};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::array<double, 6> u;
    int alongFirst, alongSecond;
    const char *what;
  };
  const Case cases[] = {
      {{1, 2, 1, 5, 6, 5}, 1, 0, "both lines closed"},
      {{1, 2, 1.5, 5, 6, 5}, 0, 0, "line 0 open"},
      {{1, 2, 1, 5, 6, 5.0000001}, 0, 0, "line 1 open by a hair"},
      {{nan, 2, nan, 5, 6, 5}, 0, 0, "NaN never equals itself"},
      {{1, 2, 1, 1, 2, 1}, 1, 1, "closed along both axes"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(check_ndcyclic_(2, 0, points, strides, c.u.data()), c.alongFirst) << c.what;
    EXPECT_EQ(check_ndcyclic_(2, 1, points, strides, c.u.data()), c.alongSecond) << c.what;
  }
}

TEST(FlatIndex, FirstAxisFastest) {
  const int points[] = {3, 4, 5};
  int expected = 0;
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 3; ++i) {
        const int index[] = {i, j, k};
        EXPECT_EQ(getndrank_(index, points, 3), expected++);
      }
}

}  // namespace
