// Heap copies of text for records and callers that release them with free().
#ifndef QOR_HEAP_COPY_H
#define QOR_HEAP_COPY_H

#include <string_view>

namespace qor {

// A malloc'd, NUL-terminated copy of the text (callers release it with free),
// or nullptr when the allocation fails.
char *HeapCopy(std::string_view text);

// A heap copy that ends the run through MemoryError(routine) when memory is
// exhausted.
char *HeapCopyOrFail(std::string_view text, const char *routine);

}  // namespace qor

#endif
