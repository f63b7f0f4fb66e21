/*
 * Copies a string_view's bytes into malloc'd memory with a terminating NUL. HeapCopy returns null
 * on failure, and HeapCopyOrFail ends the run through MemoryError instead.
 */
#include "runtime/heap_copy.h"

#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"

namespace qor {

char *HeapCopy(std::string_view text) {
  char *copy = static_cast<char *>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  // The view need not end in a NUL, so the terminator is written here.
  copy[text.size()] = '\0';
  return copy;
}

char *HeapCopyOrFail(std::string_view text, const char *routine) {
  char *copy = HeapCopy(text);
  if (copy == nullptr) MemoryError(routine);
  return copy;
}

}  // namespace qor
