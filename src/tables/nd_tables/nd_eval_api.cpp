// The evaluation entry points of n-D interpolations. They speak the caller's
// axes: a point has a coordinate for every given axis, directions count the
// caller's axes from 1, and derivatives come back in the caller's axes, 0
// along the axes dropped for having a single point. Inside, each kind's
// evaluator works on the active stored positions.
#include <cstdarg>
#include <cstdio>

#include "runtime/qorutils.h"
#include "tables/nd_tables/nd_spline_record.h"

namespace {

using namespace qor::tables;

// The evaluator of a record's kind.
const NDKindEvaluator *EvaluatorFor(const NDSplineSpace &r) {
  // The constant and linear kinds share one evaluator. Any other kind yields null, which Usable
  // turns into a rejected call.
  switch (r.kind) {
    case kNDConstant:
    case kNDLinear:
      return &MultilinearEvaluator();
    case kNDCubic:
      return &CubicEvaluator();
    default:
      return nullptr;
  }
}

// Every entry point starts here. An id with no record in use, or a record whose kind has no
// evaluator, prints the message with the routine's name and gives null; the entry point then
// returns 0 without touching its results.
NDSplineSpace *Usable(const char *name, int id) {
  NDSplineSpace *r = NDSplines().InUse(id);
  if (r == nullptr || EvaluatorFor(*r) == nullptr) {
    qorfprintf(stderr, "\n\nCall to %s with invalid index %d\n", name, id);
    return nullptr;
  }
  return r;
}

// Directions count the caller's axes from 1 to given, dropped axes included, so a direction can be
// valid yet map to no active position.
bool ValidDirection(const NDSplineSpace &r, int direction) {
  return direction >= 1 && direction <= r.given;
}

int Value(NDSplineSpace &r, const double *point, double *result) {
  *result = EvaluatorFor(r)->value(r, point);
  return 1;
}

// Returns 0 only for a bad direction. Otherwise it returns 1 and writes 0 for the constant kind
// and for any direction whose stored position is not active.
int Derivative(const char *name, NDSplineSpace &r, int direction, const double *point,
               double *result) {
  if (!ValidDirection(r, direction)) {
    qorfprintf(stderr, "\n\nCall to %s with invalid direction %d\n", name, direction);
    return 0;
  }
  const int p = StoredPosition(r, direction);
  // Constant cells have no slope; a dropped axis changes nothing.
  if (r.kind == kNDConstant || p >= r.active) {
    *result = 0.0;
    return 1;
  }
  *result = EvaluatorFor(r)->derivative(r, point, p);
  return 1;
}

// The evaluator fills stored[0 .. active-1] by stored position. Every given place is zeroed first,
// then each stored slope goes to caller axis r.order[p]. With given 3, the second axis dropped and
// order {0, 2}, stored[1] lands in results[2] and results[1] stays 0. The constant kind skips the
// evaluator, so all its results are 0.
int AllDerivatives(NDSplineSpace &r, const double *point, double *const *results) {
  double stored[kNDMaxAxes] = {};
  if (r.kind != kNDConstant) EvaluatorFor(r)->allDerivatives(r, point, stored);
  for (int a = 0; a < r.given; ++a) *results[a] = 0.0;
  for (int p = 0; p < r.active; ++p) *results[r.order[static_cast<size_t>(p)]] = stored[p];
  return 1;
}

int Second(const char *name, NDSplineSpace &r, const int *directions, const double *point,
           double *result) {
  if (!ValidDirection(r, directions[0])) {
    qorfprintf(stderr, "\n\nCall to %s with invalid first direction : %d\n", name,
               directions[0]);
    return 0;
  }
  if (!ValidDirection(r, directions[1])) {
    qorfprintf(stderr, "\n\nCall to %s with invalid second direction : %d\n", name,
               directions[1]);
    return 0;
  }
  const int p = StoredPosition(r, directions[0]);
  const int q = StoredPosition(r, directions[1]);
  // The multilinear kind has no pure second derivative, and with one active axis it has no mixed
  // one either, so both give 0 without evaluation.
  const bool linearZero =
      r.kind == kNDLinear && (directions[0] == directions[1] || r.active == 1);
  if (r.kind == kNDConstant || linearZero || p >= r.active || q >= r.active) {
    *result = 0.0;
    return 1;
  }
  *result = EvaluatorFor(r)->second(r, point, p, q);
  return 1;
}

// The results are the g(g + 1)/2 upper-triangle places of the given axes. The evaluator's packed
// array over the a active positions is scattered through r.order, and places of dropped axes stay
// 0.
int AllSeconds(NDSplineSpace &r, const double *point, double *const *results) {
  const int g = r.given;
  const int a = r.active;
  double stored[kNDMaxPacked] = {};
  const bool zero = r.kind == kNDConstant || (r.kind == kNDLinear && a == 1);
  if (!zero) EvaluatorFor(r)->allSeconds(r, point, stored);
  for (int k = 0; k < g * (g + 1) / 2; ++k) *results[k] = 0.0;
  for (int p = 0; p < a; ++p) {
    for (int q = p; q < a; ++q) {
      const int place = PackedIndex(r.order[static_cast<size_t>(p)], r.order[static_cast<size_t>(q)], g);
      *results[place] = stored[PackedIndex(p, q, a)];
    }
  }
  return 1;
}

// Result places of the array forms as pointers, like the pointer forms pass
// them.
struct ResultPlaces {
  // count must not exceed kNDMaxPacked.
  double *at[kNDMaxPacked];
  ResultPlaces(double *results, int count) {
    for (int k = 0; k < count; ++k) at[k] = results + k;
  }
};

// The coordinates of a pointer form, one pointer per given axis.
void ReadCoordinates(va_list &args, int given, double *point) {
  // Each coordinate comes as its own pointer, in the caller's axis order; the va_list advances
  // past them, so the result pointers can be read next.
  for (int a = 0; a < given; ++a) point[a] = *va_arg(args, const double *);
}

}  // namespace

// Arguments come by pointer, and point holds one coordinate per given axis. The return is 1 on
// success and 0 on a rejected id.
extern "C" int spleval_(const int *id, const double *point, double *result) {
  NDSplineSpace *r = Usable("spleval", *id);
  return r == nullptr ? 0 : Value(*r, point, result);
}

// After id come one coordinate pointer per given axis and then one result pointer. The record is
// looked up first because given fixes how many pointers to read.
extern "C" int splevalv_(const int *id, ...) {
  NDSplineSpace *r = Usable("splevalv", *id);
  if (r == nullptr) return 0;
  double point[kNDMaxAxes];
  va_list args;
  va_start(args, id);
  ReadCoordinates(args, r->given, point);
  double *result = va_arg(args, double *);
  va_end(args);
  return Value(*r, point, result);
}

extern "C" int splevald_(const int *id, const int *direction, const double *point,
                         double *result) {
  NDSplineSpace *r = Usable("splevald", *id);
  return r == nullptr ? 0 : Derivative("splevald", *r, *direction, point, result);
}

// Works like splevalv_, with the direction as a fixed argument before the coordinate pointers.
extern "C" int splevalvd_(const int *id, const int *direction, ...) {
  NDSplineSpace *r = Usable("splevalvd", *id);
  if (r == nullptr) return 0;
  double point[kNDMaxAxes];
  va_list args;
  va_start(args, direction);
  ReadCoordinates(args, r->given, point);
  double *result = va_arg(args, double *);
  va_end(args);
  return Derivative("splevalvd", *r, *direction, point, result);
}

extern "C" int splevalalld_(const int *id, const double *point, double *results) {
  NDSplineSpace *r = Usable("splevalalld", *id);
  if (r == nullptr) return 0;
  const ResultPlaces places(results, r->given);
  return AllDerivatives(*r, point, places.at);
}

// The given coordinate pointers are followed by one result pointer per caller axis.
extern "C" int splevalvalld_(const int *id, ...) {
  NDSplineSpace *r = Usable("splevalvalld", *id);
  if (r == nullptr) return 0;
  double point[kNDMaxAxes];
  double *places[kNDMaxAxes];
  va_list args;
  va_start(args, id);
  ReadCoordinates(args, r->given, point);
  for (int a = 0; a < r->given; ++a) places[a] = va_arg(args, double *);
  va_end(args);
  return AllDerivatives(*r, point, places);
}

extern "C" int splevald2_(const int *id, const int *directions, const double *point,
                          double *result) {
  NDSplineSpace *r = Usable("splevald2", *id);
  return r == nullptr ? 0 : Second("splevald2", *r, directions, point, result);
}

extern "C" int splevalvd2_(const int *id, const int *directions, ...) {
  NDSplineSpace *r = Usable("splevalvd2", *id);
  if (r == nullptr) return 0;
  double point[kNDMaxAxes];
  va_list args;
  va_start(args, directions);
  ReadCoordinates(args, r->given, point);
  double *result = va_arg(args, double *);
  va_end(args);
  return Second("splevalvd2", *r, directions, point, result);
}

extern "C" int splevalalld2_(const int *id, const double *point, double *packed) {
  NDSplineSpace *r = Usable("splevalalld2", *id);
  if (r == nullptr) return 0;
  // The packed result array has given(given + 1)/2 places.
  const ResultPlaces places(packed, r->given * (r->given + 1) / 2);
  return AllSeconds(*r, point, places.at);
}

extern "C" int splevalvalld2_(const int *id, ...) {
  NDSplineSpace *r = Usable("splevalvalld2", *id);
  if (r == nullptr) return 0;
  // The given coordinate pointers are followed by one result pointer per packed place.
  const int count = r->given * (r->given + 1) / 2;
  double point[kNDMaxAxes];
  double *places[kNDMaxPacked];
  va_list args;
  va_start(args, id);
  ReadCoordinates(args, r->given, point);
  for (int k = 0; k < count; ++k) places[k] = va_arg(args, double *);
  va_end(args);
  return AllSeconds(*r, point, places);
}

// The integral exists only for one active axis and for the constant and linear kinds; any other
// record prints a message and returns 0.
extern "C" int splevali_(const int *id, const double *point, double *result) {
  NDSplineSpace *r = Usable("splevali", *id);
  if (r == nullptr) return 0;
  if (r->active > 1) {
    qorfprintf(stderr, "\n\nCall to splevali with spline of dimension greater than 1.\n");
    return 0;
  }
  if (r->kind == kNDCubic) {
    qorfprintf(stderr, "\n\nCall to splevali for cubic spline.\n");
    return 0;
  }
  *result = MultilinearIntegral(*r, point);
  return 1;
}

// In a free evaluation (getofg_() == 0), branch records which side of [low, high] x fell on, and
// the clamped value is returned. While held, the branch from the last free evaluation is kept and
// disloc_ is told whether x has left it. After a free x = 1.5 with low 0 and high 1 (branch 1,
// result 1), a held x = 0.5 still returns 1 but reports crossed = 1.
extern "C" double spldlimit_(const double *x, const double *low, const double *high,
                             int *branch) {
  const double v = *x;
  if (getofg_() == 0) {
    if (v > *high) {
      *branch = 1;
      return *high;
    }
    if (v < *low) {
      *branch = -1;
      return *low;
    }
    *branch = 0;
    return v;
  }
  // Held: the side chosen in the last free evaluation stays, and leaving it
  // is reported.
  int crossed;
  if (*branch == 1) {
    crossed = v <= *high;
    disloc_(&crossed);
    return *high;
  }
  if (*branch == -1) {
    crossed = v >= *low;
    disloc_(&crossed);
    return *low;
  }
  crossed = v > *high || v < *low;
  disloc_(&crossed);
  return v;
}

extern "C" int splextrapol_(const int *id, const double *point) {
  NDSplineSpace *r = Usable("splextrapol", *id);
  if (r == nullptr) return 0;
  int left = 0;
  // Each active axis's branch persists in the record between calls. The result is 1 when some axis
  // moved onto a nonzero branch in this call, otherwise 0.
  for (int p = 0; p < r->active; ++p) {
    const size_t k = static_cast<size_t>(p);
    const std::vector<double> &x = r->axes[k];
    int &branch = r->branches[k];
    const int before = branch;
    (void)spldlimit_(&point[p], &x.front(), &x.back(), &branch);
    if (branch != 0 && branch != before) left = 1;
  }
  return left;
}
