// A run for the table benchmarks: a current global system past its first
// evaluation, with the library's printing silenced so that messages do not
// weigh on the timings. The end of run empties the table stores.
#ifndef QOR_BENCH_QUIET_RUN_H
#define QOR_BENCH_QUIET_RUN_H

#include <cstdarg>
#include <cstdio>

#include "runtime/qorutils.h"

namespace qorbench {

inline int Quiet(FILE *, const char *, va_list) { return 0; }

struct QuietRun {
  QuietRun() {
    qorInstallFprintf(&Quiet);
    SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0))->slots.exit = &ModelQorExit;
    GetGlobalSystem()->firstCall = 0;
  }
  ~QuietRun() {
    QorCallAtEnd(0);
    DeleteGlobalSystem(GetGlobalSystem());
    SetGlobalSystem(nullptr);
  }
  QuietRun(const QuietRun &) = delete;
  QuietRun &operator=(const QuietRun &) = delete;
};

}  // namespace qorbench
#endif
