#include "runtime/process_time.h"

#include <climits>
#include <cstdio>
#include <string>

#include "runtime/messages.h"
#include "platform/platform.h"

namespace {

// The timer's start marks and last reading. One timer per process: the
// integrator starts it, the output writer and the exit path read it.
struct ProcessTimer {
  double wallStart = 0.0;
  double userStart = 0.0;
  double kernelStart = 0.0;
  bool cpuAvailable = true;
  double cpuSeconds = 0.0;
  double wallSeconds = 0.0;
};

ProcessTimer &Timer() {
  static ProcessTimer timer;
  return timer;
}

// printf into a string; the texts here are short and built from numbers only.
template <class... Args>
std::string Format(const char *format, Args... args) {
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

namespace qor {
void ResetProcessTimer() { Timer() = ProcessTimer{}; }
}  // namespace qor

extern "C" double ProcessTime(int mode) {
  ProcessTimer &timer = Timer();
  if (mode == 0) {
    // Wall time comes from the monotonic clock: the calendar clock may jump
    // and clock() counts CPU time on this platform.
    timer.wallStart = qor_monotonic_seconds();
    timer.cpuAvailable = qor_process_cpu_times(&timer.userStart, &timer.kernelStart) == 0;
    timer.cpuSeconds = 0.0;
    timer.wallSeconds = 0.0;
    return 0.0;
  }
  double user = 0.0, kernel = 0.0;
  const bool ok = timer.cpuAvailable && qor_process_cpu_times(&user, &kernel) == 0;
  timer.cpuSeconds = ok ? (user - timer.userStart) + (kernel - timer.kernelStart) : 0.0;
  timer.wallSeconds = qor_monotonic_seconds() - timer.wallStart;
  if (mode == 2) printTime(timer.cpuSeconds);
  return timer.cpuSeconds;
}

extern "C" void printTime(double seconds) {
  std::string text = Format("\nTotal CPU time: %g seconds", seconds);
  // Beyond the int range the split would overflow; no run lasts that long.
  if (seconds > 3600.0 * INT_MAX) {
  } else if (seconds > 3600.0) {
    const int hours = static_cast<int>(seconds / 3600.0);
    const double rest = seconds - 3600.0 * hours;
    const int minutes = static_cast<int>(rest / 60.0);
    text += Format(" (%d hours %d min %g seconds)", hours, minutes, rest - 60.0 * minutes);
  } else if (seconds > 60.0) {
    const int minutes = static_cast<int>(seconds / 60.0);
    text += Format(" (%d min %g seconds)", minutes, seconds - 60.0 * minutes);
  }
  qorfprintf(stdout, "%s.\n", text.c_str());
}

extern "C" double GetCPUTime(void) { return Timer().cpuSeconds; }
extern "C" double GetWallTime(void) { return Timer().wallSeconds; }
extern "C" double QORGetTime(void) { return qor_tick_count_ms() * 0.001; }
