// The explicit-model integrator's coefficient tables against their exact
// rational values (tests/solvers/data/cfode_tables.txt, made by
// tools/oracles/cfode_rational.py), interpolation from a known history,
// the error weights and the weighted norms.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "runtime/exit.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"

namespace {

// Both tables are column-major with one column per order, 12 orders: 13 rows in elco and 3 in
// tesco. E(i, q) and T(k, q) take one-based indices, so E(2, 3) reads element (2 - 1) + 13 * 2 =
// 27.
struct Tables {
  std::vector<double> elco = std::vector<double>(12 * 13, 0.0);
  std::vector<double> tesco = std::vector<double>(12 * 3, 0.0);
  double E(int i, int q) const { return elco[static_cast<size_t>((i - 1) + 13 * (q - 1))]; }
  double T(int k, int q) const { return tesco[static_cast<size_t>((k - 1) + 3 * (q - 1))]; }
};

// Both tables start zeroed so that the first test can tell which entries cfode wrote; cfode takes
// the method by address.
Tables Filled(int meth) {
  Tables t;
  cfode(&meth, t.elco.data(), t.tesco.data());
  return t;
}

// Within this many units in the last place of the exact value.
bool WithinUlps(double got, double exact, double ulps) {
  // An exact zero must come back as an exact zero. Otherwise the tolerance is ulps times the gap
  // between |exact| and the next double above it.
  if (exact == 0.0) return got == 0.0;
  return std::fabs(got - exact) <= ulps * std::nextafter(std::fabs(exact), INFINITY) -
                                       ulps * std::fabs(exact);
}

TEST(LsodaCoefficients, EveryEntryMatchesItsExactValueAndNoOtherIsWritten) {
  // Each line holds a method, an order q, a table name, a one-based index i and an exact fraction,
  // in that order.
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/cfode_tables.txt");
  ASSERT_TRUE(in) << "golden table missing";
  const Tables tables[2] = {Filled(1), Filled(2)};
  // Marks, per method and table, each entry the golden file covers, at the same index E or T
  // reads. Any entry left unmarked must still hold the zero that Filled put there.
  std::vector<bool> written[2][2];
  for (auto &m : written) {
    m[0].assign(12 * 13, false);
    m[1].assign(12 * 3, false);
  }
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    int method = 0, q = 0, i = 0;
    std::string table, value;
    s >> method >> q >> table >> i >> value;
    const size_t slash = value.find('/');
    // The fraction is split at the slash and divided in double, so "5/12" gives 5.0 / 12.0.
    const double exact = std::stod(value.substr(0, slash)) / std::stod(value.substr(slash + 1));
    const Tables &t = tables[method - 1];
    const bool isElco = table == "elco";
    const double got = isElco ? t.E(i, q) : t.T(i, q);
    EXPECT_TRUE(WithinUlps(got, exact, 8))
        << line << ": got " << got << " exact " << exact;
    written[method - 1][isElco ? 0 : 1][isElco ? static_cast<size_t>((i - 1) + 13 * (q - 1))
                                               : static_cast<size_t>((i - 1) + 3 * (q - 1))] =
        true;
    ++rows;
  }
  // A short or truncated golden file fails here, even when every row it does hold matches.
  EXPECT_EQ(rows, 161);
  // Checks that cfode wrote nothing outside the entries the golden file lists.
  for (int m = 0; m < 2; ++m) {
    for (size_t k = 0; k < written[m][0].size(); ++k)
      if (!written[m][0][k]) {
        EXPECT_EQ(tables[m].elco[k], 0.0) << "elco entry " << k;
      }
    for (size_t k = 0; k < written[m][1].size(); ++k)
      if (!written[m][1][k]) {
        EXPECT_EQ(tables[m].tesco[k], 0.0) << "tesco entry " << k;
      }
  }
}

TEST(LsodaCoefficients, SpotValuesAndAdamsForAnyOtherMethod) {
  const Tables a = Filled(1), b = Filled(2);
  // Adams orders 1 to 3, published coefficients.
  EXPECT_EQ(a.E(1, 1), 1.0);
  EXPECT_EQ(a.E(2, 1), 1.0);
  EXPECT_EQ(a.T(1, 1), 0.0);
  EXPECT_EQ(a.T(2, 1), 2.0);
  EXPECT_DOUBLE_EQ(a.T(3, 1), 12.0);
  EXPECT_DOUBLE_EQ(a.E(1, 2), 0.5);
  EXPECT_DOUBLE_EQ(a.E(3, 2), 0.5);
  EXPECT_DOUBLE_EQ(a.T(2, 2), 12.0);
  EXPECT_DOUBLE_EQ(a.T(3, 2), 24.0);
  EXPECT_DOUBLE_EQ(a.E(1, 3), 5.0 / 12.0);
  EXPECT_DOUBLE_EQ(a.T(3, 3), 720.0 / 19.0);
  // BDF orders 1, 2, 5.
  EXPECT_EQ(b.E(1, 1), 1.0);
  EXPECT_EQ(b.T(3, 1), 3.0);
  EXPECT_DOUBLE_EQ(b.E(1, 2), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(b.T(2, 2), 4.5);
  EXPECT_DOUBLE_EQ(b.E(1, 5), 60.0 / 137.0);
  EXPECT_DOUBLE_EQ(b.T(1, 5), 1.0 / 24.0);
  // Method 0 and method 3 both yield the Adams tables, as method 1 does.
  EXPECT_EQ(Filled(0).elco, a.elco);
  EXPECT_EQ(Filled(3).tesco, a.tesco);
}

// A history of y(t) = 1 + 2 (t - tn) + 3 (t - tn)^2 at order 2 with step h:
// columns y, h y', h^2 y'' / 2.
class LsodaInterpolation : public ::testing::Test {
 protected:
  // intdy reads the order, step and current time from the shared solver state. Column k of yh
  // holds h^k y^(k) / k!, so with h = 0.5 the columns are 1, 2 * 0.5 and 3 * 0.25.
  void SetUp() override {
    STODA &st = qor::lsoda::Lsoda().stoda;
    st.nq = 2;
    st.h = 0.5;
    st.tn = 1.0;
  }
  std::vector<double> yh{1.0, 2.0 * 0.5, 3.0 * 0.25};
};

TEST_F(LsodaInterpolation, DerivativesOfTheHistoryPolynomialAnywhere) {
  struct Row {
    double t;
    int k;
    double expected;  // of 1 + 2 s + 3 s^2, s = t - 1
  } rows[] = {{1.0, 0, 1.0},  {0.5, 0, 1.0 - 1.0 + 0.75}, {3.0, 0, 1.0 + 4.0 + 12.0},
              {0.5, 1, 2.0 - 3.0}, {0.25, 2, 6.0}, {7.0, 2, 6.0}};
  // For example, t = 0.5 gives s = -0.5; the value is 1 - 1 + 0.75 = 0.75, and the first
  // derivative is 2 + 6s = -1.
  for (const Row &r : rows) {
    // iflag starts at 7, so reading 0 afterwards shows that intdy wrote it.
    int n = 1, k = r.k, iflag = 7;
    double t = r.t, dky = 0.0;
    intdy(&n, &t, &k, yh.data(), &dky, &iflag);
    EXPECT_EQ(iflag, 0);
    EXPECT_NEAR(dky, r.expected, 1e-14) << "t " << r.t << " k " << r.k;
  }
}

TEST_F(LsodaInterpolation, IllegalOrderLeavesTheOutputAlone) {
  qortest::CaptureMessages capture;
  // At order 2 the legal k are 0 to 2, so -1 and 3 lie just outside on either side.
  for (int k : {-1, 3}) {
    capture.clear();
    int n = 1, iflag = 0;
    double t = 1.0, dky = 42.0;
    intdy(&n, &t, &k, yh.data(), &dky, &iflag);
    EXPECT_EQ(iflag, -1);
    EXPECT_EQ(dky, 42.0);
    EXPECT_EQ(capture.err(), "\n\nIllegal value of k (" + std::to_string(k) +
                                 ") in function intdy\n\n");
  }
}

TEST(LsodaWeights, TightenedAndNormalWeights) {
  int n = 2, itol = 2;
  double rtol[] = {1e-4, 1e-4}, atol[] = {1e-3, 1e-3}, y[] = {-2.0, 0.0}, ewt[2];
  // A last argument of 1 replaces both tolerances by 1e-10, so each weight is 1 / (1e-10 + 1e-10
  // |y_i|). With 0 the weight is 1 / (atol_i + rtol_i |y_i|).
  ewset(&n, &itol, rtol, atol, y, ewt, 1);
  EXPECT_DOUBLE_EQ(ewt[0], 1.0 / (1e-10 + 1e-10 * 2.0));
  EXPECT_DOUBLE_EQ(ewt[1], 1.0 / 1e-10);
  ewset(&n, &itol, rtol, atol, y, ewt, 0);
  EXPECT_DOUBLE_EQ(ewt[0], 1.0 / (1e-3 + 1e-4 * 2.0));
  EXPECT_DOUBLE_EQ(ewt[1], 1.0 / 1e-3);
}

TEST(LsodaWeights, ZeroWeightEndsTheRunNamingItsIndex) {
  qortest::CaptureMessages capture;
  // The error message prints this time.
  qor::lsoda::Lsoda().stoda.tn = 0.5;
  int n = 3, itol = 2;
  // The second component has atol 0 and y 0, so its weight is zero. The message names it ewt(1), a
  // zero-based index, and the run ends before the third component is reached.
  double rtol[] = {1e-3, 1e-3, 1e-3}, atol[] = {1e-3, 0.0, 0.0}, y[] = {1.0, 0.0, 0.0};
  double ewt[3];
  // GuardStatus returns 1 because ewset ends the run rather than returning normally.
  EXPECT_EQ(qor::GuardStatus("test", [&] {
              ewset(&n, &itol, rtol, atol, y, ewt, 0);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(), "\n\nError detected in ewset at time 0.5.\n"
                           "Illegal value of ewt(1)=     0.00000000000000e+00\n\n");
  // Weights already computed stay inverted: 1 / (1e-3 + 1e-3 * 1).
  EXPECT_DOUBLE_EQ(ewt[0], 1.0 / 2e-3) << "the weights before it are inverted";
}

TEST(LsodaNorms, VectorAndMatrixNorms) {
  int zero = 0, two = 2, biggest = 0;
  double v[] = {3.0, -3.0}, w[] = {1.0, 1.0}, nanv[] = {NAN, 1.0};
  // With zero components the norm is 0.
  EXPECT_EQ(vmnorm(&zero, v, w), 0.0);
  EXPECT_EQ(vmnorm(&two, nanv, w), 1.0) << "a NaN never replaces the maximum";
  // myvmnorm also reports the one-based index of the largest weighted entry. Here |3| and |-3|
  // tie.
  EXPECT_EQ(myvmnorm(&two, v, w, &biggest), 3.0);
  EXPECT_EQ(biggest, 1) << "a tie keeps the lower index";
  double zeros[] = {0.0, 0.0};
  // With all entries zero, no entry beats the first, so index 1 is reported.
  EXPECT_EQ(myvmnorm(&two, zeros, w, &biggest), 0.0);
  EXPECT_EQ(biggest, 1);
  double v2[] = {1.0, -4.0};
  EXPECT_EQ(myvmnorm(&two, v2, w, &biggest), 4.0);
  EXPECT_EQ(biggest, 2);
  // a = ((1, -2), (3, 4)) column by column, w = (1, 2): rows 1 (1 + 2/2) = 2
  // and 2 (3 + 4/2) = 10.
  double a[] = {1.0, 3.0, -2.0, 4.0}, wa[] = {1.0, 2.0};
  EXPECT_DOUBLE_EQ(fnorm(&two, a, wa), 10.0);
}

}  // namespace
