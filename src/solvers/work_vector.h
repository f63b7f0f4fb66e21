// Work vectors of the solver routines that keep their scratch between calls.
#ifndef QOR_SOLVERS_WORK_VECTOR_H
#define QOR_SOLVERS_WORK_VECTOR_H

#include <cstddef>
#include <new>
#include <vector>

#include "runtime/messages.h"

namespace qor::solvers {

// The data of v after growing it to at least n reals (one when n < 1; it
// never shrinks, so a routine's scratch is allocated once for its largest
// system); an allocation failure ends the run with the routine's name.
inline double *Grown(std::vector<double> &v, int n, const char *routine) {
  const size_t need = static_cast<size_t>(n > 0 ? n : 1);
  if (v.size() < need) {
    try {
      v.resize(need);
    } catch (const std::bad_alloc &) {
      MemoryError(routine);
    }
  }
  return v.data();
}

}  // namespace qor::solvers

#endif
