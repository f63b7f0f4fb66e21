/*
 * Keeps, for each global system, a registry of work for the end of a run and for model unload. The
 * registry lives in the system's data store under one name and is created on first registration.
 * Four growable C vectors hold the end-of-run functions, the int and double variables to reset,
 * and the unload callbacks. QorCallAtEnd runs the functions, then the int resets, then the double
 * resets, each list newest first, and drops each list after its pass. QorSignalModelUnload runs
 * the unload callbacks oldest first and frees the registry.
 */
#include "runtime/at_end.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "runtime/exit.h"
#include "runtime/messages.h"

namespace {

// The data-store name, with index 0, under which each system's registry is found.
constexpr char kRegistryName[] = "QOR_Install_At_End";
constexpr unsigned int kGrowth = 50;

// The four vectors share one growth rule: capacity moves in steps of 50.
template <class Vector>
Vector *NewVector(const char *who) {
  // calloc zeroes count, capacity and items, so a new vector is empty and owns no storage.
  auto *v = static_cast<Vector *>(std::calloc(1, sizeof(Vector)));
  if (v == nullptr) MemoryError(who);
  return v;
}

template <class Vector, class Entry>
void PushBack(Vector *v, const Entry &entry, const char *who) {
  // Example: the first push grows capacity 0 to 50, the 51st push to 100.
  if (v->count >= v->capacity) {
    const unsigned int capacity = v->capacity + kGrowth;
    // The result goes into a temporary so that a null result does not overwrite the old items
    // pointer.
    auto *items = static_cast<Entry *>(std::realloc(v->items, capacity * sizeof(Entry)));
    if (items == nullptr) MemoryError(who);
    v->items = items;
    v->capacity = capacity;
  }
  v->items[v->count++] = entry;
}

template <class Vector, class Entry>
void PopLast(Vector *v) {
  if (v == nullptr || v->count == 0) return;  // an empty vector stays empty
  --v->count;
  // Shrinks by one step only when more than 50 slots sit unused. Example: with capacity 100, count
  // 49 gives 49 + 50 < 100 and capacity 50; count 50 keeps 100. A failed shrinking realloc keeps
  // the old block.
  if (v->capacity >= kGrowth && v->count + kGrowth < v->capacity) {
    const unsigned int capacity = v->capacity - kGrowth;
    if (capacity == 0) {
      std::free(v->items);
      v->items = nullptr;
    } else if (auto *items = static_cast<Entry *>(std::realloc(v->items, capacity * sizeof(Entry)))) {
      v->items = items;
    }
    v->capacity = capacity;
  }
}

template <class Vector>
void DeleteVector(Vector *v) {
  if (v == nullptr) return;
  std::free(v->items);
  std::free(v);
}

// With no system it prints a message and calls QorExit(1). Otherwise it returns the registry in
// the data store, creating a zeroed one on first use, so all its list pointers start null.
AtEndRegistry *FindOrCreateRegistry(GlobalSystem *system) {
  if (system == nullptr) {
    qorfprintf(stderr, "\nNo global system to register an end-of-run action with.\n");
    QorExit(1);
  }
  auto *registry = static_cast<AtEndRegistry *>(QorGetDataStore(system, kRegistryName, 0));
  if (registry == nullptr) {
    registry = static_cast<AtEndRegistry *>(std::calloc(1, sizeof(AtEndRegistry)));
    if (registry == nullptr) MemoryError("QorInstallAtEnd");
    QorNewDataStore(system, kRegistryName, 0, registry);
  }
  return registry;
}

}  // namespace

// Defines new, pop_last, size, at and delete for each vector type. size of null is 0; at reads
// items directly, so i must be below the size.
#define QOR_DEFINE_VECTOR(Name, Entry)                                                    \
  extern "C" Name *Name##_new(void) { return NewVector<Name>(#Name "_new"); }            \
  extern "C" void Name##_pop_last(Name *v) { PopLast<Name, Entry>(v); }                  \
  extern "C" unsigned int Name##_size(const Name *v) { return v ? v->count : 0; }        \
  extern "C" Entry Name##_at(const Name *v, unsigned int i) { return v->items[i]; }      \
  extern "C" void Name##_delete(Name *v) { DeleteVector(v); }

QOR_DEFINE_VECTOR(VectorOfFuncInfo, FuncInfo)
QOR_DEFINE_VECTOR(VectorOfIntInfo, IntInfo)
QOR_DEFINE_VECTOR(VectorOfDoubleInfo, DoubleInfo)
QOR_DEFINE_VECTOR(VectorOfCallbackFunc, CallbackFunc)
#undef QOR_DEFINE_VECTOR

extern "C" void VectorOfFuncInfo_push_back(VectorOfFuncInfo *v, int kind, void (*fn)(void),
                                           int intArgument, void *ptrArgument) {
  PushBack(v, FuncInfo{kind, fn, intArgument, ptrArgument}, "VectorOfFuncInfo_push_back");
}
extern "C" void VectorOfIntInfo_push_back(VectorOfIntInfo *v, int *variable, int value) {
  PushBack(v, IntInfo{variable, value}, "VectorOfIntInfo_push_back");
}
extern "C" void VectorOfDoubleInfo_push_back(VectorOfDoubleInfo *v, double *variable,
                                             double value) {
  PushBack(v, DoubleInfo{variable, value}, "VectorOfDoubleInfo_push_back");
}
extern "C" void VectorOfCallbackFunc_push_back(VectorOfCallbackFunc *v, CallbackFunc fn) {
  PushBack(v, fn, "VectorOfCallbackFunc_push_back");
}

extern "C" AtEndRegistry *QorGetAtEndRegistry(GlobalSystem *system) {
  if (system == nullptr) return nullptr;
  return static_cast<AtEndRegistry *>(QorGetDataStore(system, kRegistryName, 0));
}

// The function list is created even for a null fn, whose push is then skipped. Kind 0 carries the
// int argument and kind 1 the pointer, as QorCallAtEnd reads them back.
extern "C" int QorInstallAtEndIntOrPtr(GlobalSystem *system, int kind, void (*fn)(void),
                                       int intArgument, void *ptrArgument) {
  AtEndRegistry *registry = FindOrCreateRegistry(system);
  if (registry->functions == nullptr) registry->functions = VectorOfFuncInfo_new();
  if (fn != nullptr) VectorOfFuncInfo_push_back(registry->functions, kind, fn, intArgument, ptrArgument);
  return 0;
}

extern "C" int QorInstallAtEnd(QorAtEndIntFn fn, int argument) {
  return QorInstallAtEndEx(GetGlobalSystem(), fn, argument);
}
extern "C" int QorInstallAtEndEx(GlobalSystem *system, QorAtEndIntFn fn, int argument) {
  // Stored as void (*)(void) and cast back by kind in QorCallAtEnd before the call.
  return QorInstallAtEndIntOrPtr(system, 0, reinterpret_cast<void (*)(void)>(fn), argument,
                                 nullptr);
}
extern "C" int QorInstallAtEndPtr(QorAtEndPtrFn fn, void *argument) {
  return QorInstallAtEndPtrEx(GetGlobalSystem(), fn, argument);
}
extern "C" int QorInstallAtEndPtrEx(GlobalSystem *system, QorAtEndPtrFn fn, void *argument) {
  return QorInstallAtEndIntOrPtr(system, 1, reinterpret_cast<void (*)(void)>(fn), 0, argument);
}

// Records the value the variable gets back at the end of the run, not its present value; the
// variable must still exist then.
extern "C" int QorResetIntAtEnd(int *variable, int value) {
  AtEndRegistry *registry = FindOrCreateRegistry(GetGlobalSystem());
  if (registry->ints == nullptr) registry->ints = VectorOfIntInfo_new();
  VectorOfIntInfo_push_back(registry->ints, variable, value);
  return 0;
}

extern "C" int QorResetDblAtEnd(double *variable, double value) {
  AtEndRegistry *registry = FindOrCreateRegistry(GetGlobalSystem());
  if (registry->doubles == nullptr) registry->doubles = VectorOfDoubleInfo_new();
  VectorOfDoubleInfo_push_back(registry->doubles, variable, value);
  return 0;
}

// These callbacks run at QorSignalModelUnload, not at QorCallAtEnd.
extern "C" int QorInstallOnModelUnload(CallbackFunc fn) {
  AtEndRegistry *registry = FindOrCreateRegistry(GetGlobalSystem());
  if (registry->unloadFunctions == nullptr) registry->unloadFunctions = VectorOfCallbackFunc_new();
  VectorOfCallbackFunc_push_back(registry->unloadFunctions, fn);
  return 0;
}

extern "C" int QorCallAtEnd(int status) {
  AtEndRegistry *registry = QorGetAtEndRegistry(GetGlobalSystem());
  if (registry == nullptr) return 0;
  if (VectorOfFuncInfo *functions = registry->functions) {
    // Detach first: a function registering anew during the run lands in a
    // fresh list that waits for the next end of run.
    registry->functions = nullptr;
    // owner deletes the detached list on every way out of this block.
    const std::unique_ptr<VectorOfFuncInfo, void (*)(VectorOfFuncInfo *)> owner(
        functions, &VectorOfFuncInfo_delete);
    // Counts down from the last registered, so functions run newest first; i-- > 0 ends after
    // index 0 without unsigned wrap. Example: three functions run at 2, 1, 0.
    for (unsigned int i = functions->count; i-- > 0;) {
      const FuncInfo &f = functions->items[i];
      if (f.kind == 0)
        reinterpret_cast<QorAtEndIntFn>(f.fn)(status, f.intArgument);
      else if (f.kind == 1)
        reinterpret_cast<QorAtEndPtrFn>(f.fn)(status, f.ptrArgument);
      else
        qorfprintf(stderr, "Internal error in QorcallAtEnd, unknown signature, function ignored.");
    }
  }
  // Resets follow the functions, so each function still sees the values before the reset. For a
  // variable registered twice, the reverse order leaves the first registered value.
  if (VectorOfIntInfo *ints = registry->ints) {
    registry->ints = nullptr;
    for (unsigned int i = ints->count; i-- > 0;) *ints->items[i].variable = ints->items[i].value;
    VectorOfIntInfo_delete(ints);
  }
  if (VectorOfDoubleInfo *doubles = registry->doubles) {
    registry->doubles = nullptr;
    for (unsigned int i = doubles->count; i-- > 0;)
      *doubles->items[i].variable = doubles->items[i].value;
    VectorOfDoubleInfo_delete(doubles);
  }
  return 0;
}

namespace {
// Frees the registry and its lists and clears the data-store entry naming it.
void FreeRegistry(GlobalSystem *system, AtEndRegistry *registry) {
  // Each delete accepts null, so lists never created or already detached are skipped.
  VectorOfFuncInfo_delete(registry->functions);
  VectorOfIntInfo_delete(registry->ints);
  VectorOfDoubleInfo_delete(registry->doubles);
  VectorOfCallbackFunc_delete(registry->unloadFunctions);
  std::free(registry);
  // Only the entry's pointer is cleared; the entry itself stays in the data store.
  if (DataStore *entry = QorFindDataStore(system, kRegistryName, 0)) entry->data = nullptr;
}
}  // namespace

namespace qor {
// A record deleted without an unload still releases its registry.
void FreeAtEndRegistry(GlobalSystem *system) {
  if (AtEndRegistry *registry = QorGetAtEndRegistry(system)) FreeRegistry(system, registry);
}
}  // namespace qor

extern "C" void QorSignalModelUnload(void) {
  GlobalSystem *system = GetGlobalSystem();
  AtEndRegistry *registry = QorGetAtEndRegistry(system);
  if (registry == nullptr) return;
  if (VectorOfCallbackFunc *unload = registry->unloadFunctions) {
    registry->unloadFunctions = nullptr;
    // Unload callbacks run oldest first. The list was detached first, so a callback registering
    // anew starts a fresh list, which FreeRegistry then frees without running it.
    for (unsigned int i = 0; i < unload->count; ++i) unload->items[i]();
    VectorOfCallbackFunc_delete(unload);
  }
  // The data-store entry stays (it is freed with the record) but no longer
  // points at freed memory.
  FreeRegistry(system, registry);
}
