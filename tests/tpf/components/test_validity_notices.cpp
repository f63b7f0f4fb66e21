// The validity notices of water components (Tmax 1350 K, pmax 1000 MPa,
// densest 1332.41 kg/m3, triple point 273.16 K) through sequences of
// evaluations: a notice once per component and run, only from a solve in a
// free evaluation, the warning flag cleared by the next bookkeeping of fluid
// 1, and the stop of a run whose component carries the fatal flag in an
// evaluation that is not free.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../support/component_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::Answer;

using Notices = qortest::WaterVolumes;

std::string Format(const char *format, double value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string TemperatureLines(double T, const char *bound) {
  return Format("\nThe temperature (%6.2f K) exceeds the validity domain", T) + bound;
}

TEST_F(Notices, OneNoticePerComponentAndRun) {
  tpf.run.firstCall();
  ASSERT_EQ(Bookkeep(0), 0);
  const int c = NewComponent();
  const Answer a = Request(c, 7e5, 1.0);
  EXPECT_NEAR(a.T, 1516.85, 0.005);
  EXPECT_EQ(a.state, TPF_STATE_WARNING);
  const std::string notice =
      "\nThe temperature (1516.85 K) exceeds the validity domain\nMax = 1350.00 K\n";
  EXPECT_EQ(tpf.messages.err(), notice);

  // Out of the domain again in the same evaluation: the flag, no new lines.
  EXPECT_EQ(Request(c, 7e5, 0.9).state, TPF_STATE_WARNING);
  EXPECT_EQ(tpf.messages.err(), notice);

  // The next evaluation's bookkeeping clears the flag, and the component
  // stays silent for the rest of the run however far out it goes.
  for (double rho : {0.8, 0.5, 0.1}) {
    tpf.run.free();
    ASSERT_EQ(Bookkeep(0), 0);
    EXPECT_EQ(Record(c).state, TPF_STATE_NORMAL);
    EXPECT_EQ(Request(c, 7e5, rho).state, TPF_STATE_NORMAL);
  }
  EXPECT_EQ(tpf.messages.err(), notice);
  EXPECT_EQ(Record(c).noticed, 1);
}

// Each limit prints its own two lines, in the order temperature, pressure,
// density, triple point. The states come from the rank-0 water equation.
TEST_F(Notices, EachBreachPrintsItsLinesInOrder) {
  const struct {
    const char *what;
    double p, rho;
    bool hot, high, dense, cold;
  } cases[] = {
      {"too hot", 7e5, 1.0, true, false, false, false},
      {"pressure at the limit", 1e9, 1200.0, false, true, false, false},
      {"pressure beyond, below the triple point", 1.2e9, 1250.0, false, true, false, true},
      {"too dense, below the triple point", 5e8, 1350.0, false, false, true, true},
      {"compressed liquid below the triple point", 1e7, 1006.0, false, false, false, true},
  };
  tpf.run.free();
  ASSERT_EQ(Bookkeep(0), 0);
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    tpf.messages.clear();
    const Answer a = Request(NewComponent(), k.p, k.rho);
    std::string expected;
    if (k.hot) expected += TemperatureLines(a.T, "\nMax = 1350.00 K\n");
    if (k.high) {
      expected += Format("\nThe pressure (%9.2f BarA) exceeds the validity domain", k.p * 1e-5);
      expected += "\nMax = 10000.00 BarA\n";
    }
    if (k.dense) {
      expected += Format("\nThe density (%6.2f kg/m**3) exceeds the validity domain", k.rho);
      expected += "\nMax = 1332.41 kg/m**3\n";
    }
    if (k.cold) expected += TemperatureLines(a.T, "\nMin = 273.16 K\n");
    EXPECT_EQ(tpf.messages.err(), expected);
    EXPECT_EQ(a.state, TPF_STATE_WARNING);
  }
}

// Only a solve in a free evaluation notices: a locked evaluation neither
// prints nor marks, and a cached answer in a free one does not solve.
TEST_F(Notices, OnlyASolveInAFreeEvaluationNotices) {
  const int c = NewComponent();
  tpf.run.locked();
  ASSERT_EQ(Bookkeep(1), 0);
  EXPECT_EQ(Request(c, 7e5, 1.0).state, TPF_STATE_NORMAL);
  EXPECT_EQ(Record(c).noticed, 0);

  tpf.run.free();
  ASSERT_EQ(Bookkeep(0), 0);
  EXPECT_EQ(Request(c, 7e5, 1.0).state, TPF_STATE_NORMAL);  // from the cache
  EXPECT_EQ(tpf.messages.err(), "");
  EXPECT_EQ(Request(c, 7e5, 0.9).state, TPF_STATE_WARNING);
  EXPECT_NE(tpf.messages.err().find("exceeds the validity domain"), std::string::npos);
}

// A fatal flag ends the run at the component's next solve in an evaluation
// that is not free; a free evaluation or an answer from the cache hands the
// flag back instead.
TEST_F(Notices, FatalFlagEndsTheRunInANonFreeSolve) {
  const struct {
    const char *what;
    int flag;
    double rho;  // 500 is the cached key
    int status;
  } cases[] = {
      {"free evaluation, new key", 0, 400.0, 0},
      {"locked evaluation, cached key", 1, 500.0, 0},
      {"locked evaluation, new key", 1, 450.0, 1},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    const int c = NewComponent();
    Request(c, 1e5, 500.0);
    Record(c).state = TPF_STATE_FATAL;
    if (k.flag == 0) tpf.run.free();
    else tpf.run.locked();
    ASSERT_EQ(Bookkeep(k.flag), 0);
    tpf.messages.clear();
    int status = -1;
    const Answer a = Request(c, 1e5, k.rho, &status);
    EXPECT_EQ(status, k.status);
    if (k.status == 0) {
      EXPECT_EQ(a.state, TPF_STATE_FATAL);
      EXPECT_EQ(tpf.messages.err(), "");
    } else {
      EXPECT_EQ(tpf.messages.err(), "\nFatal error !\n\nTerminating the program.\n");
    }
  }
}

}  // namespace
