// Removal of points that lie exactly on the line through their neighbours,
// shared by the 1-D linear splines and the one-axis n-D linear kind so that
// both keep the same points of the same data.
#ifndef QOR_TABLES_COLLINEAR_POINTS_H
#define QOR_TABLES_COLLINEAR_POINTS_H

#include <vector>

namespace qor::tables {

// Drops, in place, the middle point of every exactly collinear triple of the
// points (x[k], y[k]) (x increasing, both of the same size). Each new point is
// compared with the last two points kept, so a straight run of any length
// shrinks to its two ends. Two points or fewer stay as they are.
void DropCollinearPoints(std::vector<double> &x, std::vector<double> &y);

}  // namespace qor::tables

#endif
