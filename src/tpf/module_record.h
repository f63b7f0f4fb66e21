// The one pattern behind every module record of the two-phase library and its
// engines: a plain record kept in the global system's property slot of a fixed
// key, created zeroed on first need, reset (never freed) by an end-of-run
// function, and found again by the next run of the same global system.
//
// A module writes, with its own names:
//
//   namespace { tpf::ModuleSlot gFoo{"TPF_foo"}; }
//   extern "C" TPF_foo *InitGlobalTPFFoo(void) {
//     TPF_foo *r = tpf::CreateModuleRecord<TPF_foo, gFoo, &FreeTPF_FOO>("InitGlobalTPFFoo");
//     ... initial values ...
//     return r;
//   }
//   extern "C" void FreeTPF_FOO(int, TPF_foo *r) { tpf::EndOfRunReached(gFoo); ... reset ... }
//   extern "C" TPF_foo *start_foo_(void) {
//     return tpf::StartModule<TPF_foo, gFoo, &InitGlobalTPFFoo, &FreeTPF_FOO>();
//   }
//
// The record is freed when the model unloads (QorSignalModelUnload), after a
// last reset.
//
// The end-of-run function is registered at the first start of every run, not
// only when the record is created: the at-end registry forgets its entries once
// it has run, and a record that survives into the next run must be reset at that
// run's end too. The mark that says "registered for this run" lives beside the
// slot index, and the end-of-run function clears it.
#ifndef QOR_TPF_MODULE_RECORD_H
#define QOR_TPF_MODULE_RECORD_H

#include <cstdio>
#include <cstdlib>

#include "runtime/at_end.h"
#include "runtime/exit.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace tpf {

struct ModuleSlot {
  const char *key;               // property key of the record
  int index = -1;                // property slot of the key once the record exists
  bool resetRegistered = false;  // end-of-run function registered for the run in progress
};

// The module's record in the current global system, or nullptr while there is none.
template <class Record>
inline Record *ModuleRecord(const ModuleSlot &module) noexcept {
  if (module.index <= 0) return nullptr;
  const GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->propertySlots == nullptr) return nullptr;
  return static_cast<Record *>(system->propertySlots[module.index]);
}

template <class Record, void (*Reset)(int, Record *)>
void ResetThunk(int status, void *record) {
  Reset(status, static_cast<Record *>(record));
}

// The record lives as long as its global system: when the model unloads, the
// record is reset (releasing what it owns, should the run's end not have come)
// and freed, and its slot emptied.
template <class Record, ModuleSlot &Module, void (*Reset)(int, Record *)>
void ReleaseAtUnload() {
  Record *record = ModuleRecord<Record>(Module);
  if (record == nullptr) return;
  Reset(0, record);
  std::free(record);
  GetGlobalSystem()->propertySlots[Module.index] = nullptr;
}

// Allocates the zeroed record, puts it into the slot of its key and arranges
// its release at unload. Ends the run through MemoryError(routine) when memory
// runs out.
template <class Record, ModuleSlot &Module, void (*Reset)(int, Record *)>
Record *CreateModuleRecord(const char *routine) {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->propertySlots == nullptr) {
    qorfprintf(stderr, "\n%s: no model instance exists.\n", routine);
    QorExit(1);
  }
  const int index = QorGetPropertyIndex(Module.key);
  auto *record = static_cast<Record *>(std::calloc(1, sizeof(Record)));
  if (record == nullptr) MemoryError(routine);
  Module.index = index;
  system->propertySlots[index] = record;
  QorInstallOnModelUnload(&ReleaseAtUnload<Record, Module, Reset>);
  return record;
}

// The start function: creates the record when its slot is empty and registers
// the end-of-run function once per run. Returns the record; `registration`
// receives the at-end registry's answer, or 0 when nothing was registered.
template <class Record, ModuleSlot &Module, Record *(*Init)(void), void (*Reset)(int, Record *)>
Record *StartModule(int *registration = nullptr) {
  Record *record = ModuleRecord<Record>(Module);
  int result = 0;
  bool created = false;
  if (record == nullptr) {
    record = Init();
    created = true;  // a new record (perhaps in a new global system) always registers
  }
  if (created || !Module.resetRegistered) {
    result = QorInstallAtEndPtr(&ResetThunk<Record, Reset>, record);
    Module.resetRegistered = true;
  }
  if (registration != nullptr) *registration = result;
  return record;
}

// First statement of every end-of-run function: the next start registers again.
inline void EndOfRunReached(ModuleSlot &module) noexcept { module.resetRegistered = false; }

}  // namespace tpf

#endif
