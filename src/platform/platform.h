// Small POSIX layer standing in for the operating-system services the runtime
// relies on: process CPU time, clocks, sleeping and file-access tests.
#ifndef QOR_PLATFORM_H
#define QOR_PLATFORM_H

#ifdef __cplusplus
extern "C" {
#endif

/* CPU time of the whole process (user plus kernel), in seconds. */
double qor_process_cpu_seconds(void);
/* User and kernel CPU time separately, in seconds; returns 0 on success. */
int qor_process_cpu_times(double *user_seconds, double *kernel_seconds);
/* Monotonic wall clock in seconds from an arbitrary origin. */
double qor_monotonic_seconds(void);
/* Monotonic wall clock in 100-ns ticks from an arbitrary origin. */
unsigned long long qor_monotonic_ticks_100ns(void);
/* Milliseconds since an arbitrary origin, wrapping like a 32-bit tick count. */
unsigned int qor_tick_count_ms(void);
/* Calendar time in seconds since the Unix epoch, with sub-second resolution. */
double qor_calendar_seconds(void);
/* Sleeps for the given number of milliseconds (nothing for 0 or less). */
void qor_sleep_ms(int milliseconds);
/* File-access test: mode 0 existence, 2 write, 4 read, 6 both; 0 when allowed, -1 otherwise. */
int qor_file_access(const char *path, int mode);

#ifdef __cplusplus
}

namespace qor {
/* Test seam: replaces the 100-ns monotonic clock and the millisecond sleep
 * (either may be null to keep the real one); both null restores the system's. */
using TickSource = unsigned long long (*)();
using MillisecondSleeper = void (*)(int milliseconds);
void SetPlatformClockForTesting(TickSource ticks, MillisecondSleeper sleeper);
}  // namespace qor
#endif
#endif
