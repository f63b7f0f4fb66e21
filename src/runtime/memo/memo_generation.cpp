/*
 * Holds the process-wide memo generation, starting at 1; ForgetMemos advances it and skips 0 on
 * wrap-around.
 */
#include "runtime/memo/memo_generation.h"

namespace qor {

namespace detail {
unsigned memoGeneration = 1;
}  // namespace detail

void ForgetMemos() {
  if (++detail::memoGeneration == 0) detail::memoGeneration = 1;
}

}  // namespace qor
