// Inspection of the 2-D bilinear spline store beyond the C services of
// tables/spline_services.h.
#ifndef QOR_TABLES_BILINEAR_SPLINE_2D_H
#define QOR_TABLES_BILINEAR_SPLINE_2D_H

#include <vector>

namespace qor::tables {

// The difference quotients ComputeSlopes2d made for direction 1 (nx-1 rows of
// ny) or 2 (nx rows of ny-1), row after row; empty before it ran or for an
// id or direction that names none.
std::vector<double> LinearSpline2dSlopes(int id, int direction);

}  // namespace qor::tables

#endif
