/*
 * Holds the linear-analysis request in one static LADetails and exposes it through C entry points.
 * The getters copy counts, tolerances and per-index choices. CheckForLATime walks the request
 * times in stored order as integration time advances, keeping its place in region and next_time.
 * Its first call only positions it past the times already before t. ResetLARequest puts the
 * defaults back.
 */
#include "solvers/la_request.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "runtime/at_end.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace {
// Returned when no analysis is due. It also becomes next_time once the request times run out.
constexpr double kNoTime = 1e30;
}  // namespace

namespace qor {

LADetails &LARequest() {
  static LADetails request;
  return request;
}

void ResetLARequest() { LARequest() = LADetails{}; }

}  // namespace qor

// Three-way comparison of two doubles in the form qsort expects; a NaN compares equal to anything.
extern "C" int LA_cmp(const void *first, const void *second) {
  const double a = *static_cast<const double *>(first);
  const double b = *static_cast<const double *>(second);
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

extern "C" int ThereIsLA(void) { return qor::LARequest().linear_analysis; }

extern "C" double CheckForLATime(double t) {
  qor::LADetails &la = qor::LARequest();
  // Clamping to the stored vector means a num_LA_times larger than LA_times never indexes past its
  // end.
  const int count = std::min(la.num_LA_times, static_cast<int>(la.LA_times.size()));
  auto timeAt = [&](int region) { return region < count ? la.LA_times[region] : kNoTime; };

  // The first call reports nothing and skips the times before t. For example, times {1, 5} and t =
  // 2 leave region 1 with next_time 5.
  if (la.first_visit == 1) {
    QorResetIntAtEnd(&la.first_visit, 1);
    la.first_visit = 0;
    la.region = 0;
    while (la.region < count && la.LA_times[la.region] < t) ++la.region;
    la.next_time = timeAt(la.region);
    if (la.region >= count) la.linear_analysis = 0;
    return kNoTime;
  }
  // Returns the scheduled time rather than t, and only one per call. With times {1, 5}, region 1
  // and t = 6, it returns 5 and moves next_time to kNoTime; the following call switches the
  // analysis off.
  if (t >= la.next_time && la.region < count) {
    const double due = la.next_time;
    ++la.region;
    la.next_time = timeAt(la.region);
    return due;
  }
  if (la.region >= count) la.linear_analysis = 0;
  return kNoTime;
}

extern "C" void GetNumbers(int *numFixed, int *numControl, int *numObserver, int *trueStates,
                           double *rtol, double *atol, double *runLength) {
  const qor::LADetails &la = qor::LARequest();
  *numFixed = la.num_fixed;
  *numControl = la.num_control;
  *numObserver = la.num_observer;
  *trueStates = la.true_states;
  *rtol = la.Rtol;
  *atol = la.Atol;
  *runLength = la.Trange;
}

extern "C" int GetLAState(int i) {
  const qor::LADetails &la = qor::LARequest();
  // An index outside the stored states reads as 1, whereas the control and observer getters below
  // give -1.
  if (i < 0 || static_cast<size_t>(i) >= la.LA_states.size()) return 1;
  return la.LA_states[static_cast<size_t>(i)];
}

extern "C" int GetLAControl(int k) {
  const qor::LADetails &la = qor::LARequest();
  if (k < 0 || static_cast<size_t>(k) >= la.LA_control.size()) return -1;
  return la.LA_control[static_cast<size_t>(k)];
}

extern "C" int GetLAObserver(int k) {
  const qor::LADetails &la = qor::LARequest();
  if (k < 0 || static_cast<size_t>(k) >= la.LA_observer.size()) return -1;
  return la.LA_observer[static_cast<size_t>(k)];
}
