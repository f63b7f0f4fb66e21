// Auxiliaries of the DAE integrator: weights, constraints, unit roundoff and
// the message store. Each test runs in its own process, so the message store
// starts from its load values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solvers/daskr/daskr.h"

namespace {

// d1mach1_ must equal the library epsilon exactly, so the two checks together pin it to the
// literal 2^-52 bit for bit.
TEST(DaskrAux, UnitRoundoffIsTwoToTheMinus52) {
  // IEEE double: 2^-52.
  EXPECT_EQ(d1mach1_(), 2.220446049250313e-16);
  EXPECT_EQ(d1mach1_(), std::numeric_limits<double>::epsilon());
}

TEST(DaskrAux, WeightsUseScalarOrVectorTolerances) {
  int neq = 3;
  std::vector<double> rtol = {1e-3, 1e-1, 1e-2};
  std::vector<double> atol = {1e-6, 1e-2, 1.0};
  std::vector<double> y = {-2.0, 10.0, 0.0};
  std::vector<double> wt(3);
  int iwt = 0;
  // With iwt = 0 only rtol[0] and atol[0] are used, for every component: wt[i] = 1e-3 * |y[i]| +
  // 1e-6, so y = -2 gives 2e-3 + 1e-6 and y = 0 leaves just 1e-6.
  ddawts_(&neq, &iwt, rtol.data(), atol.data(), y.data(), wt.data(), nullptr, nullptr);
  EXPECT_EQ(wt, (std::vector<double>{1e-3 * 2.0 + 1e-6, 1e-3 * 10.0 + 1e-6, 1e-6}));
  iwt = 1;
  // With iwt = 1 each component takes its own pair: the third weight is 1e-2 * 0 + 1.0 = 1.0, and
  // the second is 0.1 * 10 + 1e-2.
  ddawts_(&neq, &iwt, rtol.data(), atol.data(), y.data(), wt.data(), nullptr, nullptr);
  EXPECT_EQ(wt, (std::vector<double>{1e-3 * 2.0 + 1e-6, 1e-1 * 10.0 + 1e-2, 1.0}));
}

TEST(DaskrAux, InversionRefusesNonPositiveWeightsAndLeavesThemAlone) {
  struct Case {
    std::vector<double> wt;
    int ier;
    std::vector<double> after;
  };
  // A weight that is zero, negative or -0.0 (which compares equal to zero) gives ier 2, and the
  // whole vector comes back untouched, even an earlier positive entry such as the 1.0 in the first
  // case.
  const Case cases[] = {
      {{1.0, 0.0, -1.0}, 2, {1.0, 0.0, -1.0}},
      {{2.0, 4.0}, 0, {0.5, 0.25}},
      {{3.0, -0.0}, 2, {3.0, -0.0}},
  };
  for (const Case &c : cases) {
    std::vector<double> wt = c.wt;
    int neq = static_cast<int>(wt.size());
    // The -9 start shows that dinvwt_ wrote ier on every path, the success path included.
    int ier = -9;
    dinvwt_(&neq, wt.data(), &ier);
    EXPECT_EQ(ier, c.ier);
    EXPECT_EQ(wt, c.after);
  }
  // A NaN weight passes the test and inverts to NaN.
  std::vector<double> wt = {std::nan(""), 2.0};
  int neq = 2, ier = -9;
  dinvwt_(&neq, wt.data(), &ier);
  EXPECT_EQ(ier, 0);
  EXPECT_TRUE(std::isnan(wt[0]));
}

TEST(DaskrAux, ConstraintCheckReportsFirstViolation) {
  struct Case {
    int code;
    double y;
    bool violates;
  };
  const double nan = std::nan("");
  // Read from the table, code 2 asks for y > 0, 1 for y >= 0, -1 for y <= 0 and -2 for y < 0,
  // while 0 and 3 impose nothing; a NaN is expected to pass both strict codes.
  const Case cases[] = {
      {2, 0.0, true},   {2, 1e-300, false}, {1, 0.0, false}, {1, -1e-300, true},
      {-1, 0.0, false}, {-1, 1e-300, true}, {-2, 0.0, true}, {-2, -1.0, false},
      {0, -5.0, false}, {3, -5.0, false},   {2, nan, false}, {-2, nan, false},
  };
  for (const Case &c : cases) {
    // The tested unknown is the second; the first is free and satisfied.
    std::vector<double> y = {1.0, c.y};
    std::vector<int> codes = {2, c.code};
    int neq = 2, iret = -9;
    dcnst0_(&neq, y.data(), codes.data(), &iret);
    EXPECT_EQ(iret, c.violates ? 2 : 0) << "code " << c.code << " y " << c.y;
  }
  // The first unknown is free (code 0) and the second, -1 under code 1, breaks its constraint, so
  // iret must become 2 from a zero start.
  std::vector<double> y = {-1.0, -1.0};
  std::vector<int> codes = {0, 1};
  int neq = 2, iret = 0;
  dcnst0_(&neq, y.data(), codes.data(), &iret);
  EXPECT_EQ(iret, 2);
}

// The wrapper passes its values by address, because ixsav_ takes pointers; it returns the stored
// value as it was before any change.
int Ixsav(int which, int value, int set) { return ixsav_(&which, &value, &set); }

TEST(DaskrAux, MessageStoreReturnsValueBeforeChange) {
  // xsetf_(2) is expected to leave the flag at 1 and xsetun_(0) to leave the unit at 6, as the
  // checks below show.
  int bad = 2;
  xsetf_(&bad);
  int zero = 0;
  xsetun_(&zero);
  // iwhich 1 is the unit and 2 the flag; set = 1 stores the new value, and either way the old
  // value is returned, so this call returns 6 and stores 9.
  EXPECT_EQ(Ixsav(1, 9, 1), 6) << "unit defaults to 6";
  EXPECT_EQ(Ixsav(1, 0, 0), 9);
  EXPECT_EQ(Ixsav(2, 0, 0), 1) << "flag unchanged by xsetf_(2)";
  // iwhich 3 returns 0 and, as the next two reads show, alters neither the unit nor the flag.
  EXPECT_EQ(Ixsav(3, 7, 1), 0);
  EXPECT_EQ(Ixsav(1, 0, 0), 9) << "iwhich 3 changed nothing";
  EXPECT_EQ(Ixsav(2, 0, 0), 1);

  // Valid arguments do take effect: flag 0 and unit 11 are read back through ixsav_.
  int flag = 0, unit = 11;
  xsetf_(&flag);
  xsetun_(&unit);
  EXPECT_EQ(Ixsav(2, 0, 0), 0);
  EXPECT_EQ(Ixsav(1, 0, 0), 11);
}

}  // namespace
