// The bracketed root finder: roots of a table of functions, the early exits,
// the checks of nlsolv_ with their messages, and the counts of evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "../support/capture.h"
#include "thh/nlsolve.h"

namespace {

int evaluations = 0;

double CubeMinusTwo(double *x) {
  ++evaluations;
  return *x * *x * *x - 2.0;
}
double CosMinusX(double *x) {
  ++evaluations;
  return std::cos(*x) - *x;
}
// A steep step: the root is 0.3, the slope there 1e6.
double SteepTanh(double *x) {
  ++evaluations;
  return std::tanh(1e6 * (*x - 0.3));
}
double XMinusOne(double *x) {
  ++evaluations;
  return *x - 1.0;
}
double Square(double *x) {
  ++evaluations;
  return *x * *x + 1.0;
}
double Linear(double *x) {
  ++evaluations;
  return 2.0 * *x - 1.0;
}

struct Nlsolve : ::testing::Test {
  qortest::CaptureMessages capture;
  void SetUp() override { evaluations = 0; }
};

TEST_F(Nlsolve, FindsTheRootOfEachFunctionInItsBracket) {
  const struct {
    const char *why;
    NlsolveFunction f;
    double xl, xr, start, root;
  } rows[] = {
      {"x^3 - 2 on reversed ends", CubeMinusTwo, 2.0, 0.0, 0.5, std::cbrt(2.0)},
      {"cos x - x (Dottie number)", CosMinusX, 0.0, 1.0, 0.5, 0.7390851332151607},
      {"steep tanh step", SteepTanh, 0.0, 1.0, 0.9, 0.3},
      {"start outside the bracket", CosMinusX, 0.0, 1.0, 7.0, 0.7390851332151607},
  };
  for (const auto &r : rows) {
    double xl = r.xl, xr = r.xr, x = r.start;
    int max = 1000, status = -1;
    nlsolv_(&xl, &x, &xr, r.f, &max, &status);
    EXPECT_EQ(status, 1) << r.why;
    EXPECT_NEAR(x, r.root, 1e-12 * std::fabs(r.root)) << r.why;
  }
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Nlsolve, EarlyExitsAndTheirEvaluations) {
  int max = 100, status = -1;
  // A zero at the left end: f(xr) is never evaluated.
  double xl = 1.0, xr = 3.0, x = 2.0;
  nlsolv_(&xl, &x, &xr, XMinusOne, &max, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(evaluations, 1);
  // A zero at the start: both ends and the start, three evaluations.
  evaluations = 0;
  xl = 0.0, xr = 3.0, x = 1.0;
  nlsolv_(&xl, &x, &xr, XMinusOne, &max, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(evaluations, 3);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Nlsolve, RefusedBracketsPrintTheirMessages) {
  const struct {
    const char *why;
    NlsolveFunction f;
    double xl, xr;
    int max, evaluations;
    const char *message;
  } rows[] = {
      {"same sign", Square, -1.0, 1.0, 10, 2,
       "Error detected in nlsolv.\nfunc(xl) and func(xr) have the same sign.\n"},
      {"max 0", Linear, 0.0, 1.0, 0, 0, "Error detected in nlsolv. max must be positive.\n"},
      {"equal ends", Linear, 2.0, 2.0, 10, 2,
       "Error detected in nlsolv. xl and xr must be distinct.\n"},
      {"too few passes", CosMinusX, 0.0, 1.0, 1, 4,
       "Convergence not obtained in nlsolv using 1 iterations\n"},
  };
  for (const auto &r : rows) {
    capture.clear();
    evaluations = 0;
    double xl = r.xl, xr = r.xr, x = 0.5;
    int max = r.max, status = -1;
    nlsolv_(&xl, &x, &xr, r.f, &max, &status);
    EXPECT_EQ(status, 0) << r.why;
    EXPECT_EQ(evaluations, r.evaluations) << r.why;
    EXPECT_EQ(capture.err(), r.message) << r.why;
  }
}

TEST_F(Nlsolve, BracketGivenByTheCaller) {
  int max = 1000, status = -1;
  // Adjacent doubles: the midpoint is an end, status 1 without evaluating.
  double xl = 1.0, xr = std::nextafter(1.0, 2.0), x = 0.0;
  double fl = -1.0, fr = 1.0;
  nlsolvb_(&xl, &x, &xr, &fl, &fr, Linear, &max, &status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(x == xl || x == xr);
  EXPECT_EQ(evaluations, 0);

  // No pass allowed: the start is evaluated once, then the message.
  xl = 0.0, xr = 1.0, x = 0.25, fl = -1.0, fr = 1.0, max = 0;
  nlsolvb_(&xl, &x, &xr, &fl, &fr, Linear, &max, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(capture.err(), "Convergence not obtained in nlsolvb using 0 iterations\n");

  // An ordered bracket with its end values.
  capture.clear();
  xl = 0.0, xr = 1.0, x = 0.9, max = 1000;
  fl = CosMinusX(&xl);
  fr = CosMinusX(&xr);
  nlsolvb_(&xl, &x, &xr, &fl, &fr, CosMinusX, &max, &status);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(x, 0.7390851332151607, 1e-12);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Nlsolve, ZeroEndValueIsTheRoot) {
  int max = 10, status = -1;
  double xl = 0.0, xr = 1.0, x = 0.5, fl = 1.0, fr = 0.0;
  nlsolvb_(&xl, &x, &xr, &fl, &fr, Linear, &max, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(evaluations, 0);
}

}  // namespace
