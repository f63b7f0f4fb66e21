// Temporary stand-in until the n-D splines exist.
#include "expression_seam.h"

// Weak, so that the n-D spline library's own definition takes over without a
// clash once it is linked in; both compute the same index.
extern "C" __attribute__((weak)) int getndrank_(const int *indices, const int *pointsPerAxis,
                                                int axes) {
  if (axes <= 0) return 0;
  int rank = indices[axes - 1];
  for (int k = axes - 2; k >= 0; --k) rank = rank * pointsPerAxis[k] + indices[k];
  return rank;
}
