/*
 * Implements the platform functions over POSIX: CPU time from getrusage, clocks from
 * clock_gettime, sleeping with nanosleep, access tests with access. The 100-ns tick clock and the
 * millisecond sleep first check a test override, and both are set together by
 * SetPlatformClockForTesting. The other clocks always read the system.
 */
#include "platform.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {
// Null means the system clock or nanosleep is used.
qor::TickSource tickOverride = nullptr;
qor::MillisecondSleeper sleepOverride = nullptr;

double ToSeconds(const timeval &tv) { return tv.tv_sec + tv.tv_usec * 1e-6; }
double ToSeconds(const timespec &ts) { return ts.tv_sec + ts.tv_nsec * 1e-9; }
}  // namespace

extern "C" int qor_process_cpu_times(double *user_seconds, double *kernel_seconds) {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  if (user_seconds) *user_seconds = ToSeconds(usage.ru_utime);
  if (kernel_seconds) *kernel_seconds = ToSeconds(usage.ru_stime);
  return 0;
}

extern "C" double qor_process_cpu_seconds(void) {
  double user = 0.0, kernel = 0.0;
  if (qor_process_cpu_times(&user, &kernel) != 0) return 0.0;
  return user + kernel;
}

extern "C" double qor_monotonic_seconds(void) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ToSeconds(ts);
}

extern "C" unsigned long long qor_monotonic_ticks_100ns(void) {
  if (tickOverride != nullptr) return tickOverride();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Example: 2 s and 350 ns give 20000003 ticks; the remaining 50 ns are dropped.
  return static_cast<unsigned long long>(ts.tv_sec) * 10000000ULL +
         static_cast<unsigned long long>(ts.tv_nsec) / 100ULL;
}

void qor::SetPlatformClockForTesting(TickSource ticks, MillisecondSleeper sleeper) {
  tickOverride = ticks;
  sleepOverride = sleeper;
}

extern "C" unsigned int qor_tick_count_ms(void) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const unsigned long long ms =
      static_cast<unsigned long long>(ts.tv_sec) * 1000ULL + ts.tv_nsec / 1000000;
  return static_cast<unsigned int>(ms);  // wraps after about 49.7 days, as a tick count does
}

extern "C" double qor_calendar_seconds(void) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ToSeconds(ts);
}

extern "C" void qor_sleep_ms(int milliseconds) {
  if (milliseconds <= 0) return;
  if (sleepOverride != nullptr) {
    sleepOverride(milliseconds);
    return;
  }
  // Example: 2500 ms becomes 2 s and 500000000 ns. After an interruption the sleep resumes with
  // the remainder nanosleep reported, so signals do not shorten it.
  timespec req{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  timespec rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

// Bits 2 and 4 add write and read tests to the existence test; other bits are ignored.
extern "C" int qor_file_access(const char *path, int mode) {
  if (path == nullptr) return -1;
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return access(path, how) == 0 ? 0 : -1;
}
