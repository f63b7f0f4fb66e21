/*
 * dgefa factors A in place, keeping its pivots in a temporary array, and then dgesl solves on x.
 */
#include "runtime/dense_solve.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "linalg/linpack.h"
#include "runtime/messages.h"

extern "C" int matsol_(int *n, double *A, double *b, double *x) {
  const int size = *n;
  if (size < 1) return 0;
  const size_t count = static_cast<size_t>(size);
  std::unique_ptr<int, decltype(&std::free)> pivots(
      static_cast<int *>(std::malloc(count * sizeof(int))), &std::free);
  if (pivots == nullptr) MemoryError("matsol");
  int info = 0;
  dgefa(A, &size, pivots.get(), &info);
  if (info != 0) {
    // Singular: the zero solution, reported by the result.
    for (size_t i = 0; i < count; ++i) x[i] = 0.0;
    return 0;
  }
  // dgesl overwrites its right-hand side with the solution, so b is copied into x first; memmove
  // also tolerates x and b overlapping.
  std::memmove(x, b, count * sizeof(double));
  dgesl(A, &size, pivots.get(), x);
  return 1;
}
