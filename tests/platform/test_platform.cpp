/*
 * Checks the platform layer's clocks, sleep, CPU-time and file-access calls against the running
 * system, with lower bounds loose enough for scheduling delays.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

TEST(Platform, ClocksMoveForwardAndSleepWaits) {
  const double wall0 = qor_monotonic_seconds();
  const unsigned int tick0 = qor_tick_count_ms();
  qor_sleep_ms(30);
  // The 1 ms margin under the 30 ms sleep absorbs clock granularity; the tick difference is
  // unsigned, so it stays right across a wraparound.
  EXPECT_GE(qor_monotonic_seconds() - wall0, 0.029);
  EXPECT_GE(qor_tick_count_ms() - tick0, 29u);
  // Zero and negative waits only have to return.
  qor_sleep_ms(0);
  qor_sleep_ms(-5);
}

TEST(Platform, CpuTimeCountsWork) {
  const double cpu0 = qor_process_cpu_seconds();
  volatile double sink = 0.0;
  for (int i = 0; i < 20000000; ++i) sink = sink + i * 1e-9;
  EXPECT_GT(qor_process_cpu_seconds(), cpu0);
  double user = -1.0, kernel = -1.0;
  EXPECT_EQ(qor_process_cpu_times(&user, &kernel), 0);
  EXPECT_GE(user, 0.0);
  EXPECT_GE(kernel, 0.0);
}

TEST(Platform, CalendarSecondsAreAfter2020) { EXPECT_GT(qor_calendar_seconds(), 1.577e9); }

TEST(Platform, FileAccess) {
  const std::string path = ::testing::TempDir() + "qor_access_probe";
  std::FILE *f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(qor_file_access(path.c_str(), 0), 0);
  EXPECT_EQ(qor_file_access(path.c_str(), 6), 0);
  std::remove(path.c_str());
  EXPECT_EQ(qor_file_access(path.c_str(), 0), -1);
  // A null path fails like a missing one.
  EXPECT_EQ(qor_file_access(nullptr, 0), -1);
}

}  // namespace
