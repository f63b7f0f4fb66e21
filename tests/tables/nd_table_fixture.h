// Test helpers for n-D tables: a table described in the caller's terms, its
// creation through the C creators, and evaluation shorthands.
#ifndef QOR_TEST_ND_TABLE_FIXTURE_H
#define QOR_TEST_ND_TABLE_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../support/capture.h"
#include "../support/discontinuity_harness.h"
#include "tables/nd_tables/nd_spline_record.h"
#include "tables/spline_services.h"

namespace qortest {

// A caller's table: one abscissa list per axis, values first axis fastest,
// two indicators per axis.
struct NDTable {
  std::vector<std::vector<double>> axes;
  std::vector<double> values;
  std::vector<int> indicators;  // empty: every indicator `defaultIndicator`
  int defaultIndicator = 2;
  int discontinuityFlag = 1;

  int n() const { return static_cast<int>(axes.size()); }
  std::vector<int> points() const {
    std::vector<int> p;
    for (const auto &a : axes) p.push_back(static_cast<int>(a.size()));
    return p;
  }
  std::vector<int> codes() const {
    return indicators.empty() ? std::vector<int>(2 * axes.size(), defaultIndicator) : indicators;
  }
  // Values of f at every grid point, first axis fastest.
  void Fill(const std::function<double(const std::vector<double> &)> &f) {
    std::vector<size_t> index(axes.size(), 0);
    values.clear();
    for (;;) {
      std::vector<double> at;
      for (size_t a = 0; a < axes.size(); ++a) at.push_back(axes[a][index[a]]);
      values.push_back(f(at));
      size_t a = 0;
      while (a < axes.size() && ++index[a] == axes[a].size()) index[a++] = 0;
      if (a == axes.size()) return;
    }
  }
};

inline int CreateLinear(const NDTable &t) {
  const int n = t.n();
  const std::vector<int> p = t.points();
  std::vector<const double *> x;
  for (const auto &a : t.axes) x.push_back(a.data());
  const std::vector<int> codes = t.codes();
  return lsplinitnd_(&n, p.data(), x.data(), t.values.data(), codes.data(), &t.discontinuityFlag);
}

inline int CreateConstant(const NDTable &t) {
  const int n = t.n();
  const std::vector<int> p = t.points();
  std::vector<const double *> x;
  for (const auto &a : t.axes) x.push_back(a.data());
  const std::vector<int> codes = t.codes();
  return csplinitnd_(&n, p.data(), x.data(), t.values.data(), codes.data(), &t.discontinuityFlag);
}

inline double ValueAt(int id, const std::vector<double> &point) {
  double r = -12345.0;
  EXPECT_EQ(spleval_(&id, point.data(), &r), 1);
  return r;
}

inline double EvalD(int id, int direction, const std::vector<double> &point) {
  double r = -12345.0;
  EXPECT_EQ(splevald_(&id, &direction, point.data(), &r), 1);
  return r;
}

inline double EvalD2(int id, int first, int second, const std::vector<double> &point) {
  double r = -12345.0;
  const int d[] = {first, second};
  EXPECT_EQ(splevald2_(&id, d, point.data(), &r), 1);
  return r;
}

inline std::vector<double> EvalAllD(int id, const std::vector<double> &point) {
  std::vector<double> r(point.size(), -12345.0);
  EXPECT_EQ(splevalalld_(&id, point.data(), r.data()), 1);
  return r;
}

inline std::vector<double> EvalAllD2(int id, const std::vector<double> &point) {
  std::vector<double> r(point.size() * (point.size() + 1) / 2, -12345.0);
  EXPECT_EQ(splevalalld2_(&id, point.data(), r.data()), 1);
  return r;
}

inline double Integral(int id, const std::vector<double> &point) {
  double r = -12345.0;
  EXPECT_EQ(splevali_(&id, point.data(), &r), 1);
  return r;
}

// Every test of the store runs in a run of its own with captured messages.
struct NDTables : ::testing::Test {
  DiscontinuityHarness run;
  CaptureMessages capture;
  void SetUp() override { run.free(); }
  // The record of an id in use, or nullptr.
  static NDSplineSpace *Record(int id) { return qor::tables::NDSplines().InUse(id); }
};

}  // namespace qortest
#endif
