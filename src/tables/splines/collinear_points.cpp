// Removal of the middle points of exactly collinear triples.
#include "tables/splines/collinear_points.h"

#include <cstddef>

namespace qor::tables {

void DropCollinearPoints(std::vector<double> &x, std::vector<double> &y) {
  if (x.size() <= 2) return;
  std::size_t kept = 2;
  for (std::size_t k = 2; k < x.size(); ++k) {
    const double before = (y[kept - 1] - y[kept - 2]) / (x[kept - 1] - x[kept - 2]);
    const double ending = (y[k] - y[kept - 1]) / (x[k] - x[kept - 1]);
    if (ending == before) --kept;  // the middle point lies on the line
    x[kept] = x[k];
    y[kept] = y[k];
    ++kept;
  }
  x.resize(kept);
  y.resize(kept);
}

}  // namespace qor::tables
