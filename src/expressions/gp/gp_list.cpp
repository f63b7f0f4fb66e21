// Ordered lists of global-parameter records. A list shares its records: it
// frees only its own array, and the Algo_ routines destroy the records.
#include <cstdlib>
#include <cstring>

#include "expressions/gp/qorgp_private.h"
#include "runtime/messages.h"

namespace {

// Returns nullptr for a zero count, so an empty result carries no array; otherwise it returns an
// uninitialised array of count record pointers, which the caller fills completely.
QORGP_GP **NewArray(size_t count, const char *operation) {
  if (count == 0) return nullptr;
  auto **items = static_cast<QORGP_GP **>(std::malloc(count * sizeof(QORGP_GP *)));
  if (items == nullptr) MemoryError(operation);
  return items;
}

// A null record or one without a name never matches, so such entries survive a removal.
bool SameName(const QORGP_GP *gp, const char *name) {
  return gp != nullptr && gp->name != nullptr && std::strcmp(gp->name, name) == 0;
}

}  // namespace

extern "C" {

// Zeroed memory gives an empty list, with no array and a count of 0.
QORGP_GPList *QORGPPrivate_GPList_Create(void) {
  auto *list = static_cast<QORGP_GPList *>(std::calloc(1, sizeof(QORGP_GPList)));
  if (list == nullptr) MemoryError("QORGPPrivate_GPList_Create");
  return list;
}

// Frees the pointer array and the list but not the records, and nulls the caller's pointer, so a
// second call returns -1.
int QORGPPrivate_GPList_Destroy(QORGP_GPList **list) {
  if (list == nullptr || *list == nullptr) return -1;
  std::free((*list)->items);
  std::free(*list);
  *list = nullptr;
  return 0;
}

// Grows the array by exactly one slot per call, so n appends cost n reallocations; the new size is
// computed in size_t before the multiplication.
int QORGPPrivate_GPList_Append(QORGP_GPList *list, QORGP_GP *gp) {
  if (list == nullptr || gp == nullptr) return -1;
  auto **grown = static_cast<QORGP_GP **>(
      std::realloc(list->items, (static_cast<size_t>(list->count) + 1) * sizeof(QORGP_GP *)));
  if (grown == nullptr) MemoryError("QORGPPrivate_GPList_Append");
  list->items = grown;
  list->items[list->count++] = gp;
  return 0;
}

// Compacts in place and keeps the order of the remaining records; every record with that name is
// dropped, so duplicates go together.
int QORGPPrivate_GPList_Remove(QORGP_GPList *list, const char *name) {
  if (list == nullptr || name == nullptr) return -1;
  unsigned int kept = 0;
  for (unsigned int i = 0; i < list->count; ++i)
    if (!SameName(list->items[i], name)) list->items[kept++] = list->items[i];
  // No record matched, so the call returns -1 and the list is unchanged.
  if (kept == list->count) return -1;
  list->count = kept;
  // Example: removing "a" from [a, a] leaves a count of 0, and the array is freed so that an empty
  // list again holds nullptr.
  if (kept == 0) {
    std::free(list->items);
    list->items = nullptr;
  }
  return 0;
}

int QORGPPrivate_GPList_GetSize(const QORGP_GPList *list, unsigned int *count) {
  if (list == nullptr || count == nullptr) return -1;
  *count = list->count;
  return 0;
}

// Hands out the shared pointer itself, not a copy; an index equal to the count or beyond it is
// refused.
int QORGPPrivate_GPList_GetAt(const QORGP_GPList *list, unsigned int i, QORGP_GP **out) {
  if (list == nullptr || out == nullptr || i >= list->count) return -1;
  *out = list->items[i];
  return 0;
}

int QORGPPrivate_GPList_Concatenate(QORGP_GPList *target, const QORGP_GPList *first,
                                    const QORGP_GPList *second) {
  if (target == nullptr || first == nullptr || second == nullptr) return -1;
  // Example: lists of 2 and 3 records give a new array of 5, holding first's records and then
  // second's; two empty lists give nullptr and a count of 0.
  const size_t count = static_cast<size_t>(first->count) + second->count;
  QORGP_GP **items = NewArray(count, "QORGPPrivate_GPList_Concatenate");
  // The sources are read before the target's array goes: target may be one of them.
  for (unsigned int i = 0; i < first->count; ++i) items[i] = first->items[i];
  for (unsigned int i = 0; i < second->count; ++i) items[first->count + i] = second->items[i];
  std::free(target->items);
  target->items = items;
  target->count = static_cast<unsigned int>(count);
  return 0;
}

// Returns n, or 0 for a null array; each destroy call nulls its slot, so the array no longer
// points at freed records.
int QORGPPrivate_Algo_DestroyGPs(QORGP_GP **records, unsigned int n) {
  if (records == nullptr) return 0;
  for (unsigned int i = 0; i < n; ++i) QORGPPrivate_GP_Destroy(&records[i]);
  return static_cast<int>(n);
}

int QORGPPrivate_Algo_DestroyGPListItems(QORGP_GPList *list) {
  if (list == nullptr) return -1;
  QORGPPrivate_Algo_DestroyGPs(list->items, list->count);
  // The list would otherwise keep pointers to freed records.
  std::free(list->items);
  list->items = nullptr;
  list->count = 0;
  return 0;
}

// ---- Public face ----

QORGP_GPList *QORGP_GPList_Create(void) { return QORGPPrivate_GPList_Create(); }
// Each public list function passes its arguments unchanged to the private one and returns that
// function's result.
int QORGP_GPList_Destroy(QORGP_GPList **list) { return QORGPPrivate_GPList_Destroy(list); }
int QORGP_GPList_Append(QORGP_GPList *list, QORGP_GP *gp) {
  return QORGPPrivate_GPList_Append(list, gp);
}
int QORGP_GPList_Remove(QORGP_GPList *list, const char *name) {
  return QORGPPrivate_GPList_Remove(list, name);
}
int QORGP_GPList_GetSize(const QORGP_GPList *list, unsigned int *count) {
  return QORGPPrivate_GPList_GetSize(list, count);
}
int QORGP_GPList_GetAt(const QORGP_GPList *list, unsigned int i, QORGP_GP **out) {
  return QORGPPrivate_GPList_GetAt(list, i, out);
}

}  // extern "C"
