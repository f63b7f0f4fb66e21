// Preparation of an n-D table before it is stored: copying with decreasing
// axes reversed, and the test that a cyclic axis closes on itself.
#include <array>
#include <cstddef>

#include "tables/spline_services.h"

namespace {

// Copies the block of axes 0 .. level (first axis fastest), mirroring the
// order of the slabs along every axis whose increasing flag is 0.
void TransferLevel(int level, const int *points, const double *source, double *destination,
                   const int *increasing) {
  const int n = points[level];
  if (level == 0) {
    for (int i = 0; i < n; ++i)
      destination[i] = source[increasing[0] != 0 ? i : n - 1 - i];
    return;
  }
  long long slab = 1;
  for (int k = 0; k < level; ++k) slab *= points[k];
  for (int i = 0; i < n; ++i) {
    const int from = increasing[level] != 0 ? i : n - 1 - i;
    TransferLevel(level - 1, points, source + from * slab, destination + i * slab, increasing);
  }
}

}  // namespace

extern "C" void transfer_array_(int level, const int *pointsPerAxis, const double *source,
                                double *destination, const int *increasing) {
  if (level < 0) return;
  TransferLevel(level, pointsPerAxis, source, destination, increasing);
}

extern "C" int check_ndcyclic_(int axes, int axis, const int *pointsPerAxis, const int *strides,
                               const double *table) {
  // The walk keeps one index per axis; more axes than a record can have
  // would not fit.
  if (axes < 1 || axes > 8 || axis < 0 || axis >= axes) return 0;
  for (int k = 0; k < axes; ++k)
    if (pointsPerAxis[k] < 1) return 1;  // no grid line at all
  const int across = (pointsPerAxis[axis] - 1) * strides[axis];
  std::array<int, 8> index{};
  for (;;) {
    if (index[static_cast<std::size_t>(axis)] == 0) {
      const int at = getndrank_(index.data(), pointsPerAxis, axes);
      // Exact comparison: the first and last lines must be the same data.
      if (!(table[at] == table[at + across])) return 0;
    }
    // Next grid point, first axis fastest.
    int k = 0;
    while (k < axes && ++index[static_cast<std::size_t>(k)] == pointsPerAxis[k]) {
      index[static_cast<std::size_t>(k)] = 0;
      ++k;
    }
    if (k == axes) return 1;
  }
}
