// Least-squares fits: exact lines and parabolas through points that lie on
// them, the least-squares answer through points that do not, the singular
// systems, and the calls that give nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../../support/capture.h"
#include "th/gas.h"

namespace {

struct Freed {
  void operator()(double *p) const { std::free(p); }
};
using Fit = std::unique_ptr<double, Freed>;

struct Case {
  const char *why;
  int degree;
  std::vector<double> x, y;
  std::vector<double> expected;  // c0, c1 (and c2 for a parabola)
};

// Expected coefficients worked by hand from the normal equations.
TEST(Polyfit, LinesAndParabolas) {
  const Case cases[] = {
      {"parabola through three points: y = 1 + x + x^2", 2, {0, 1, 2}, {1, 3, 7}, {1, 1, 1}},
      {"line through two points: y = 1 + 2x", 1, {0, 1}, {1, 3}, {1, 2}},
      {"least-squares line: Sx 3, Sxx 5, Sy 2, Sxy 3, D 6", 1, {0, 1, 2}, {0, 1, 1}, {1.0 / 6, 0.5}},
      {"parabola through four points on y = 1 + x^2", 2, {-1, 0, 1, 2}, {2, 1, 2, 5}, {1, 0, 1}},
      {"least-squares parabola of five symmetric points", 2,
       {-2, -1, 0, 1, 2}, {4, 1, 1, 1, 4}, {17.0 / 35, 0, 6.0 / 7}},
  };
  for (const Case &c : cases) {
    int status = -7;
    Fit fit(Polyfit(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), c.degree, &status));
    ASSERT_NE(fit, nullptr) << c.why;
    EXPECT_EQ(status, 0) << c.why;
    for (size_t k = 0; k < c.expected.size(); ++k)
      EXPECT_NEAR(fit.get()[k], c.expected[k], 1e-12) << c.why << ", coefficient " << k;
  }
}

// Points of one abscissa leave the normal equations singular: status 1.
TEST(Polyfit, SingularSystemsGiveStatusOneAndNothing) {
  const double x[] = {1, 1, 1}, y[] = {1, 2, 3};
  for (int degree : {1, 2}) {
    int status = -7;
    EXPECT_EQ(Polyfit(x, y, 3, degree, &status), nullptr) << degree;
    EXPECT_EQ(status, 1) << degree;
  }
  // A single point cannot fix a line either.
  int status = -7;
  EXPECT_EQ(LinearDataFitting(x, y, 1, &status), nullptr);
  EXPECT_EQ(status, 1);
}

TEST(Polyfit, UnknownDegreeAndNullArrays) {
  qortest::CaptureMessages capture;
  const double x[] = {0, 1, 2, 3}, y[] = {0, 1, 8, 27};
  int status = -7;
  EXPECT_EQ(Polyfit(x, y, 4, 3, &status), nullptr);
  EXPECT_EQ(status, -7) << "the status is not touched";
  EXPECT_EQ(capture.err(), "") << "a degree other than 1 or 2 is refused silently";

  EXPECT_EQ(Polyfit(nullptr, y, 4, 2, &status), nullptr);
  EXPECT_EQ(Polyfit(x, nullptr, 4, 1, &status), nullptr);
  EXPECT_EQ(status, -7);
  EXPECT_EQ(capture.err(), "Error in polyfit.\nOne of the input arrays is NULL\n"
                           "Error in polyfit.\nOne of the input arrays is NULL\n");
}

// The members called directly give the same fits, without a status too.
TEST(Polyfit, MembersCalledDirectly) {
  const double x[] = {0, 1, 2}, y[] = {1, 3, 7};
  int status = -7;
  Fit line(LinearDataFitting(x, y, 3, &status));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(line.get()[0], 2.0 / 3, 1e-12);  // least-squares line of 1, 3, 7
  EXPECT_NEAR(line.get()[1], 3.0, 1e-12);
  Fit parabola(QuadraticDataFitting(x, y, 3, nullptr));
  ASSERT_NE(parabola, nullptr);
  EXPECT_NEAR(parabola.get()[2], 1.0, 1e-12);
}

}  // namespace
