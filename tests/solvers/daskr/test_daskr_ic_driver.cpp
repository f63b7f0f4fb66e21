// The initial-condition driver with a scripted search routine in place of the
// direct or Krylov search: the step sizes it tries, the values each attempt
// starts from, the failure count and the single attempt of option 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;

// What the driver handed to one attempt.
struct Attempt {
  double h, cj;
  int jskip;
  std::vector<double> y, yp;
};

// The scripted search: answers in turn (the last one repeated) and moves y
// and y' so that a restore or a keep shows.
struct Script {
  std::vector<int> answers;
  std::vector<Attempt> attempts;
};

Script &Current() {
  static Script script;
  return script;
}

int ScriptedSearch(GlobalSystem *, double *, double *y, double *yprime, int *neq, int *, int *,
                   void *, void *, double *h, double *, double *, int *jskip, double *, int *,
                   double *, double *, double *, double *, double *, double *, double *, int *,
                   double *cj, double *, double *, double *, double *, double *, double *,
                   double *, int *, int *, int *, int *iernls) {
  Script &s = Current();
  s.attempts.push_back({*h, *cj, *jskip, {y, y + *neq}, {yprime, yprime + *neq}});
  for (int i = 0; i < *neq; ++i) {
    y[i] += 1.0;
    yprime[i] -= 1.0;
  }
  const size_t k = s.attempts.size() - 1;
  *iernls = s.answers[std::min(k, s.answers.size() - 1)];
  return 0;
}

struct Driver {
  int neq = 2;
  std::vector<double> y{1.0, 2.0}, yp{3.0, 4.0};
  std::vector<double> phi = std::vector<double>(2 * 2, 0.0);
  std::vector<double> scratch = std::vector<double>(2, 0.0);
  std::vector<int> iwm = std::vector<int>(d::iwork::kFixedLength, 0);
  std::vector<int> id{1, -1};
  double h = 0.01;

  // One ddasic_ call; returns idid.
  int Run(int icopt, int nic, std::vector<int> answers, int mxnh = 5) {
    Current() = Script{std::move(answers), {}};
    iwm[d::iwork::MXNH] = mxnh;
    double tscale = 0.0, t = 0.0, uround = 2.2e-16, epli = 0.05, sqrtn = 1.4, rsqrtn = 0.7;
    double epconi = 0.0033, stptol = 1e-10;
    int jflg = 1, icnflg = 0, idid = 0;
    double *w = scratch.data();
    ddasic_(nullptr, &t, y.data(), yp.data(), &neq, &icopt, id.data(), nullptr, nullptr, &h,
            &tscale, w, &nic, &idid, nullptr, nullptr, phi.data(), w, w, w, w, w, w, w,
            iwm.data(), &uround, &epli, &sqrtn, &rsqrtn, &epconi, &stptol, &jflg, &icnflg,
            nullptr, &ScriptedSearch);
    return idid;
  }
};

TEST(DaskrInitialConditionDriver, FirstAttemptSucceeds) {
  Driver dr;
  EXPECT_EQ(dr.Run(1, 1, {0}), 1);
  ASSERT_EQ(Current().attempts.size(), 1u);
  EXPECT_EQ(dr.h, 0.01);
  EXPECT_EQ(Current().attempts[0].cj, 100.0);
  EXPECT_EQ(dr.iwm[d::iwork::NCFN], 0);
}

// Answer 2 drops the values: every retry starts from the entry values, with
// h cut by ten, until MXNH step sizes have failed.
TEST(DaskrInitialConditionDriver, RestoresTheValuesBeforeEachRetry) {
  Driver dr;
  EXPECT_EQ(dr.Run(1, 1, {2}), -12);
  const std::vector<Attempt> &a = Current().attempts;
  ASSERT_EQ(a.size(), 5u);
  const double h[] = {0.01, 0.001, 1e-4, 1e-5, 1e-6};
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_NEAR(a[k].h, h[k], 1e-12 * h[k]) << k;
    EXPECT_NEAR(a[k].cj, 1.0 / h[k], 1e-9 / h[k]) << k;
    EXPECT_EQ(a[k].y, (std::vector<double>{1.0, 2.0})) << k;
    EXPECT_EQ(a[k].yp, (std::vector<double>{3.0, 4.0})) << k;
    EXPECT_EQ(a[k].jskip, 0) << k;
  }
  EXPECT_EQ(dr.iwm[d::iwork::NCFN], 5);
  // A failed calculation leaves the values the last attempt left.
  EXPECT_EQ(dr.y, (std::vector<double>{2.0, 3.0}));
  EXPECT_EQ(dr.yp, (std::vector<double>{2.0, 3.0}));
}

// Answer 1 keeps the values: the second attempt starts where the first ended.
TEST(DaskrInitialConditionDriver, KeepsTheValuesAfterAnswerOne) {
  Driver dr;
  EXPECT_EQ(dr.Run(1, 1, {1, 0}), 1);
  const std::vector<Attempt> &a = Current().attempts;
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1].y, (std::vector<double>{2.0, 3.0}));
  EXPECT_EQ(a[1].yp, (std::vector<double>{2.0, 3.0}));
  EXPECT_NEAR(dr.h, 0.001, 1e-15) << "the last step size tried";
  EXPECT_EQ(dr.iwm[d::iwork::NCFN], 1);
}

TEST(DaskrInitialConditionDriver, OptionTwoGetsOneAttemptWithCjZero) {
  Driver dr;
  EXPECT_EQ(dr.Run(2, 1, {1}), -12);
  ASSERT_EQ(Current().attempts.size(), 1u);
  EXPECT_EQ(Current().attempts[0].cj, 0.0);
  EXPECT_EQ(dr.iwm[d::iwork::NCFN], 1);
}

TEST(DaskrInitialConditionDriver, UnrecoverableAnswerEndsAtOnce) {
  Driver dr;
  EXPECT_EQ(dr.Run(1, 1, {2, -1, 0}), -12);
  EXPECT_EQ(Current().attempts.size(), 2u);
  EXPECT_EQ(dr.iwm[d::iwork::NCFN], 2);
}

// Only the first attempt of the second pass may reuse the preconditioner.
TEST(DaskrInitialConditionDriver, SecondPassSkipsOnlyItsFirstRebuild) {
  Driver dr;
  EXPECT_EQ(dr.Run(1, 2, {2, 2, 0}), 1);
  const std::vector<Attempt> &a = Current().attempts;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].jskip, 1);
  EXPECT_EQ(a[1].jskip, 0);
  EXPECT_EQ(a[2].jskip, 0);
}

}  // namespace
