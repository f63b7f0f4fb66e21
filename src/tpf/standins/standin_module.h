// A minimal module record for a module whose engine is not built yet: the
// record exists in the slot of its key, is started once per run like every
// module record, and its reset does nothing more than the pattern asks. The
// engine that owns the module replaces the stand-in with its real record.
#ifndef QOR_TPF_STANDIN_MODULE_H
#define QOR_TPF_STANDIN_MODULE_H

#include <type_traits>

#include "tpf/module_record.h"

// Record: the record type; Key: its property key; Init, Free, Start: the
// module's functions. Start returns StartResult: the record, or the
// registration's result when StartResult is int.
#define TPF_STANDIN_MODULE(Record, Key, Init, Free, Start, StartResult)                          \
  struct Record {                                                                                \
    int placeholder;                                                                             \
  };                                                                                             \
  namespace {                                                                                    \
  tpf::ModuleSlot g##Record{Key};                                                                \
  }                                                                                              \
  extern "C" Record *Init(void) {                                                                \
    return tpf::CreateModuleRecord<Record, g##Record, &Free>(#Init);                             \
  }                                                                                              \
  extern "C" void Free(int /*status*/, Record * /*record*/) { tpf::EndOfRunReached(g##Record); } \
  extern "C" StartResult Start(void) {                                                           \
    int registration = 0;                                                                        \
    Record *record = tpf::StartModule<Record, g##Record, &Init, &Free>(&registration);           \
    return tpf::standin::StartAnswer<StartResult>(record, registration);                         \
  }

namespace tpf::standin {
template <class R, class Record>
R StartAnswer(Record *record, int registration) {
  if constexpr (std::is_same_v<R, int>) {
    (void)record;
    return registration;
  } else {
    (void)registration;
    return record;
  }
}
}  // namespace tpf::standin

#endif
