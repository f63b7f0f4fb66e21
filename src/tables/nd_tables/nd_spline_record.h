/* Interpolation in tables of up to eight axes: the record of one
 * interpolation, the process-wide store that names records by id, and the
 * building blocks shared by every kind (piecewise constant, multilinear,
 * cubic): axis reduction, the creators' checks, the common construction,
 * point location and cell holding.
 *
 * Vocabulary used throughout:
 *  - given axes: the axes the caller passed (1 .. 8), in the caller's order;
 *  - active axes: those with more than one point; they come first in the
 *    stored order, single-point axes follow them and are never evaluated;
 *  - stored position p: an axis's place in the stored order; the caller's
 *    axis of position p is order[p], the position of caller axis a is
 *    inverse[a];
 *  - every stored axis is increasing (a decreasing axis is stored reversed,
 *    so "low" always means the smallest abscissa) and the table is stored
 *    with stored position 0 varying fastest.
 *
 * The C entry points (csplinitnd_, spleval_, ...) are declared in
 * "tables/spline_services.h"; this header is the C++ side they and the cubic
 * kind are built from. */
#ifndef QOR_TABLES_ND_SPLINE_RECORD_H
#define QOR_TABLES_ND_SPLINE_RECORD_H

#include <array>
#include <memory>
#include <vector>

#include "tables/spline_services.h"

/* One interpolation. Arrays are sized for the given axes; entries of
 * per-axis arrays beyond the active count belong to dropped axes. */
struct NDSplineSpace {
  int id = 0;
  int kind = 0;    /* qor::tables::NDKind */
  int active = 0;  /* 1 .. given; 0 once freed */
  int given = 0;   /* 1 .. 8 */
  std::vector<int> points;               /* per stored position */
  std::vector<std::vector<double>> axes; /* per stored position, increasing */
  std::vector<double> table;             /* stored position 0 fastest */
  /* Low and high end of each stored position (2p, 2p+1). The constant kind
   * keeps the caller's indicator plus 1, so that its codes line up with the
   * multilinear rules: 2 holds the end, 3 is cyclic at the low end and
   * continues the last interval at the high end. */
  std::vector<int> indicators;
  std::vector<int> order;   /* stored position -> caller's axis (0-based) */
  std::vector<int> inverse; /* caller's axis -> stored position */
  int corners = 0;          /* 2^given */
  std::vector<int> strides; /* table step for one step along each position */
  int discontinuityFlag = 0; /* 1: hold cells in non-free evaluations */
  /* memory[p]: the remembered interval of position p (-2 none yet);
   * memory[given + p]: the remembered cycle count of a cyclic position. */
  std::vector<int> memory;
  std::vector<int> timeAxis; /* 1: the axis is the simulation time */
  std::vector<int> branches; /* range branch per active position (-1, 0, 1) */
  std::vector<double> cornerValues; /* evaluation scratch; [0] the last result */
  std::vector<int> current;         /* interval per active position, this evaluation */
  std::vector<double> coordinates;  /* coordinate per active position, this evaluation */
  std::vector<double> integrals;    /* one-axis kinds: integral from 0 to each point */
  /* Cubic construction: derivative fields along the first, second, third
   * active axis, then first-second, first-third, second-third and
   * first-second-third (released after construction except where the cubic
   * kind keeps them). */
  std::array<std::vector<double>, 7> construction;
  std::vector<std::vector<double>> cells; /* cubic, 2-3 axes: patch per grid point */
  std::vector<int> extrapolationModes;    /* cubic: 2 per stored position */

  /* A slot is free once its axes and table are released. */
  bool IsFree() const { return axes.empty() && table.empty(); }
};

namespace qor::tables {

constexpr int kNDMaxAxes = 8;
constexpr int kNDMaxCorners = 1 << kNDMaxAxes;
/* Packed upper triangle of the second derivatives of kNDMaxAxes axes. */
constexpr int kNDMaxPacked = kNDMaxAxes * (kNDMaxAxes + 1) / 2;

enum NDKind : int { kNDConstant = 0, kNDLinear = 1, kNDCubic = 2 };

/* Every n-D interpolation of the run, named by slot index. Freed slots are
 * reused by the next creation; the whole store is released at the end of the
 * run (registered on the first creation of each run). Records live behind
 * stable addresses, so a record pointer survives the growth of the store. */
class NDSplineStore {
 public:
  int count() const { return static_cast<int>(slots_.size()); }
  /* The record of a slot, free or not; nullptr outside 0 .. count-1. */
  NDSplineSpace *Slot(int id);
  /* The record of id when it is in use, else nullptr. */
  NDSplineSpace *InUse(int id);
  /* A cleared record in the first free slot (or a new slot), its id set and
   * its arrays sized for `given` axes. A failed allocation ends the run
   * (MemoryError naming "CreateSplineSpace"). */
  NDSplineSpace &Create(int given);
  /* Releases every array of a record; the slot becomes free. */
  static void Release(NDSplineSpace &record);
  /* Releases every record and the store itself. */
  void Clear();

 private:
  std::vector<std::unique_ptr<NDSplineSpace>> slots_;
  bool atEndRegistered_ = false;
};

/* The store of the process (the "splines" of the n-D services). */
NDSplineStore &NDSplines();

/* ---- Construction ------------------------------------------------------ */

/* The axes of a caller's table after moving single-point axes behind the
 * active ones: order[p] is the caller's axis at stored position p. */
struct NDReduction {
  std::array<int, kNDMaxAxes> order{};
  int given = 0;
  int active = 0;
  bool moved = false; /* some axis left its place */
};
/* n must lie in 1 .. kNDMaxAxes. */
NDReduction ReduceAxes(int n, const int *points);

/* Checks 1 and 2 of every creator: 1 <= n <= 8. `creator` names the C entry
 * point in the messages ("lsplinitnd"). */
bool CheckDimension(const char *creator, int n);
/* Every active position needs the kind's minimum of points (1 constant, 2
 * otherwise) and every other axis at least one point (an axis without points
 * would leave the table empty). */
bool CheckPointCounts(NDKind kind, int n, const int *points, const NDReduction &reduction);
/* The checks every kind shares, in order: indicators (as the record will
 * store them) in 1 .. 3, no NaN or infinity in an axis or in the table,
 * strictly monotonic axes. Axis numbers in messages are the caller's, from 1. */
bool CheckCommon(int n, const int *points, const double *const *axes, const double *table,
                 const int *indicators);

/* The common construction after the checks: the record is created with the
 * given indicators, axes stored increasing and the table with them, cyclic
 * axes (low indicator 3) checked for equal first and last lines, the axes
 * put into the reduced order, and the kind and active count set. Returns
 * nullptr after the messages when a cyclic axis fails (the slot is free
 * again). */
NDSplineSpace *BuildCommon(NDKind kind, int n, const int *points, const double *const *axes,
                           const double *table, const int *indicators, int discontinuityFlag,
                           const NDReduction &reduction);

/* Puts the first `count` stored positions into the order newOrder (newOrder[k]
 * is the present position that becomes position k): axes, points,
 * indicators, the table (transposed), the axis maps, the strides and every
 * per-axis state (interval memory, time-axis flags, range branches). A
 * transposed table that cannot be allocated ends the run (MemoryError naming
 * "CreateSplineSpace"). */
void ApplyAxisOrder(NDSplineSpace &record, const int *newOrder, int count);

/* Strides 1, p(0), p(0) p(1), ... of the stored points. */
void RecomputeStrides(NDSplineSpace &record);

/* ---- Evaluation ---------------------------------------------------------- */

/* Locates a caller's point (one coordinate per given axis): for every active
 * position the coordinate is wrapped on a cyclic axis (cubic kind into the
 * period; the other kinds by whole periods with the cycle count held like the
 * cells, see nd_locate.cpp) and its interval found by bisection (nothing
 * remembered) or by a walk from the remembered interval. Fills current and
 * coordinates. */
void LocateCells(NDSplineSpace &record, const double *point);

/* Holding of the located cells. With holdAllowed and the record's
 * discontinuity flag 1, a non-free evaluation that remembers cells keeps
 * them: a changed interval on a time axis is declared as a time event at its
 * lower abscissa, on any other axis it is reported through one disloc_ per
 * evaluation, and the remembered interval replaces the current one. In every
 * other case the memory takes the current intervals. */
void HoldCells(NDSplineSpace &record, bool holdAllowed);

/* The stored position of a caller's direction (1 .. given); a position at or
 * beyond the active count is a dropped axis. */
inline int StoredPosition(const NDSplineSpace &record, int direction) {
  return record.inverse[static_cast<size_t>(direction - 1)];
}
/* Place of the pair a <= b (0-based) in a packed upper triangle of g axes. */
inline int PackedIndex(int a, int b, int g) {
  if (a > b) {
    const int t = a;
    a = b;
    b = t;
  }
  return a * g - a * (a + 1) / 2 + b;
}

/* What each kind computes at a caller's point; results along stored
 * positions (dropped positions are the caller's business). allSeconds writes
 * the packed upper triangle of the active positions. Each returns after
 * locating and holding the cells itself. */
struct NDKindEvaluator {
  double (*value)(NDSplineSpace &, const double *point);
  double (*derivative)(NDSplineSpace &, const double *point, int position);
  void (*allDerivatives)(NDSplineSpace &, const double *point, double *out);
  double (*second)(NDSplineSpace &, const double *point, int p, int q);
  void (*allSeconds)(NDSplineSpace &, const double *point, double *packed);
};
/* The piecewise-constant and multilinear kinds. */
const NDKindEvaluator &MultilinearEvaluator();
/* The cubic kind (one to three active axes). */
const NDKindEvaluator &CubicEvaluator();
/* Integral from 0 along the single active axis of the constant and linear
 * kinds (integrals built on first use). */
double MultilinearIntegral(NDSplineSpace &record, const double *point);

}  // namespace qor::tables
#endif
