// The store of n-D interpolations: slots named by id, reused once freed, and
// released as a whole at the end of the run.
#include "tables/nd_tables/nd_spline_record.h"

#include <cstdio>
#include <new>
#include <utility>

#include "runtime/qorutils.h"

namespace qor::tables {

namespace {

// Registered with QorInstallAtEnd; it ignores both arguments and releases the whole store.
void ReleaseAtEnd(int /*status*/, int /*argument*/) { FreeAllNDSplines(); }

template <class T>
void ReleaseVector(std::vector<T> &v) {
  // Swapping with an empty vector frees the storage, which clear() alone need not do.
  std::vector<T>().swap(v);
}

}  // namespace

NDSplineStore &NDSplines() {
  // A function-local static, built on first use.
  static NDSplineStore store;
  return store;
}

NDSplineSpace *NDSplineStore::Slot(int id) {
  if (id < 0 || id >= count()) return nullptr;
  return slots_[static_cast<size_t>(id)].get();
}

NDSplineSpace *NDSplineStore::InUse(int id) {
  NDSplineSpace *record = Slot(id);
  return (record == nullptr || record->IsFree()) ? nullptr : record;
}

NDSplineSpace &NDSplineStore::Create(int given) {
  try {
    // Registration happens once per run; Clear resets the flag, so the next creation registers
    // again.
    if (!atEndRegistered_) {
      QorInstallAtEnd(&ReleaseAtEnd, 0);
      atEndRegistered_ = true;
    }
    int id = -1;
    // Linear search for the first free slot; when there is none, a slot is appended further down.
    for (int k = 0; k < count(); ++k) {
      if (slots_[static_cast<size_t>(k)]->IsFree()) {
        id = k;
        break;
      }
    }
    // A freed slot is not cleared in place: the fresh record replaces it and destroys the old one.
    auto fresh = std::make_unique<NDSplineSpace>();
    NDSplineSpace &r = *fresh;
    const size_t g = static_cast<size_t>(given);
    r.given = given;
    r.active = given;
    // 1 << given, which is at most 256 for eight axes.
    r.corners = 1 << given;
    r.points.assign(g, 0);
    r.axes.assign(g, {});
    r.indicators.assign(2 * g, 0);
    r.order.assign(g, 0);
    r.inverse.assign(g, 0);
    r.strides.assign(g, 0);
    // -2 marks that no interval is remembered yet; current starts at -1.
    r.memory.assign(2 * g, -2);
    r.timeAxis.assign(g, 0);
    r.branches.assign(g, 0);
    r.cornerValues.assign(static_cast<size_t>(r.corners), 0.0);
    r.current.assign(g, -1);
    r.coordinates.assign(g, 0.0);
    for (int p = 0; p < given; ++p) {
      r.order[static_cast<size_t>(p)] = p;
      r.inverse[static_cast<size_t>(p)] = p;
    }
    // The new slot is appended only after the record is built, so an allocation failure while
    // building leaves the store unchanged.
    if (id < 0) {
      slots_.push_back(nullptr);
      id = count() - 1;
    }
    r.id = id;
    slots_[static_cast<size_t>(id)] = std::move(fresh);
    return *slots_[static_cast<size_t>(id)];
  } catch (const std::bad_alloc &) {
    MemoryError("CreateSplineSpace");
    throw;  // not reached: MemoryError ends the run
  }
}

// Emptying the axes and table makes IsFree true. The record object stays in its slot, so pointers
// to it remain valid.
void NDSplineStore::Release(NDSplineSpace &r) {
  ReleaseVector(r.points);
  for (auto &axis : r.axes) ReleaseVector(axis);
  ReleaseVector(r.axes);
  ReleaseVector(r.table);
  ReleaseVector(r.indicators);
  ReleaseVector(r.order);
  ReleaseVector(r.inverse);
  ReleaseVector(r.strides);
  ReleaseVector(r.memory);
  ReleaseVector(r.timeAxis);
  ReleaseVector(r.branches);
  ReleaseVector(r.cornerValues);
  ReleaseVector(r.current);
  ReleaseVector(r.coordinates);
  ReleaseVector(r.integrals);
  for (auto &field : r.construction) ReleaseVector(field);
  for (auto &cell : r.cells) ReleaseVector(cell);
  ReleaseVector(r.cells);
  ReleaseVector(r.extrapolationModes);
  r.active = 0;
  r.corners = 0;
}

void NDSplineStore::Clear() {
  std::vector<std::unique_ptr<NDSplineSpace>>().swap(slots_);
  atEndRegistered_ = false;
}

}  // namespace qor::tables

using qor::tables::NDSplines;
using qor::tables::NDSplineStore;

extern "C" int splfree_(const int *id) {
  // A freed id is accepted, released again, and reported as success.
  NDSplineSpace *record = NDSplines().Slot(*id);
  if (record == nullptr) {
    qorfprintf(stderr, "\n\nCall to splfree with invalid index %d\n", *id);
    return 0;
  }
  NDSplineStore::Release(*record);
  return 1;
}

extern "C" void FreeAllNDSplines(void) { NDSplines().Clear(); }

extern "C" int getndrank_(const int *indices, const int *pointsPerAxis, int axes) {
  int rank = 0;
  // Horner form with position 0 fastest: the rank is the sum of indices[k] times the product of
  // the earlier point counts.
  for (int k = axes - 1; k >= 0; --k) rank = rank * pointsPerAxis[k] + indices[k];
  return rank;
}
