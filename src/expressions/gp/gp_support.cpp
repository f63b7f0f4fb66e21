// Ownership helpers of the global-parameter library.
#include "expressions/gp/gp_support.h"

#include <cstdlib>

#include "runtime/messages.h"

namespace qorgp {

std::string FilePath(const char *name, const char *directory, const char *suffix,
                     const char *extension) {
  if (name == nullptr || directory == nullptr || suffix == nullptr || extension == nullptr)
    return std::string();
  return std::string(directory) + "/" + name + "_" + suffix + extension;
}

bool FileExists(const std::string &path) {
  return !path.empty() && QORGPPrivate_IO_DoesFileExist(path.c_str()) == 0;
}

void Records::Add(QORGP_GP *gp) {
  // If push_back throws, the record is destroyed before the exception goes on, so a record passed
  // to Add ends up either held in items_ or destroyed, never leaked.
  try {
    items_.push_back(gp);
  } catch (...) {
    QORGPPrivate_GP_Destroy(&gp);
    throw;
  }
}

void Records::TakeAll(QORGP_GPList *list) {
  if (list == nullptr) return;
  for (unsigned int i = 0; i < list->count; ++i) {
    QORGP_GP *gp = list->items[i];
    // Each slot is cleared before Add, so the record is never held by both the list and items_,
    // even when Add throws partway through the array.
    list->items[i] = nullptr;
    if (gp != nullptr) Add(gp);
  }
  // Only the pointer array is freed here; the records now live in items_ alone, and the list is
  // left empty and reusable.
  std::free(list->items);
  list->items = nullptr;
  list->count = 0;
}

void Records::HandTo(QORGP_GPList *list) {
  if (items_.empty()) return;
  // The array grows to hold the list's records and the held ones together, e.g. a list of 3 and 2
  // held records gives room for 5 pointers.
  const size_t count = static_cast<size_t>(list->count) + items_.size();
  auto **grown =
      static_cast<QORGP_GP **>(std::realloc(list->items, count * sizeof(QORGP_GP *)));
  if (grown == nullptr) MemoryError("QORGPPrivate_GPList_Append");
  list->items = grown;
  // Clearing items_ after the copy keeps Clear and the destructor from destroying records the list
  // now points to.
  for (QORGP_GP *gp : items_) list->items[list->count++] = gp;
  items_.clear();
}

void Records::Clear() {
  // Destroy resets only the loop's copy of each pointer, so clear() then drops the stale pointers
  // left in items_.
  for (QORGP_GP *gp : items_) QORGPPrivate_GP_Destroy(&gp);
  items_.clear();
}

void AppendNames(const std::vector<std::string> &names, char ***array, int *count,
                 const char *operation) {
  for (const std::string &name : names) {
    // The append is given the old count, and *count is raised only after it succeeded.
    if (QORGPPrivate_StringList_Append(array, *count, name.c_str()) < 0) MemoryError(operation);
    ++*count;
  }
}

OpenedFile::OpenedFile(const std::string &path, const char *mode) {
  // An empty path is never opened and leaves file_ NULL, so IsOpen() reports false.
  if (!path.empty()) QORGPPrivate_IO_OpenFile(path.c_str(), mode, &file_);
}

OpenedFile::~OpenedFile() { QORGPPrivate_IO_CloseFile(&file_); }

// Close reports success only when the close helper returns 1; the destructor calls the same helper
// on the same handle afterwards.
bool OpenedFile::Close() { return QORGPPrivate_IO_CloseFile(&file_) == 1; }

}  // namespace qorgp
