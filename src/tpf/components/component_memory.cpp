// The keeper of the component records. A record is saved whole, its cache
// with the memories: a perturbed evaluation that asks for an unperturbed
// volume at the base state then meets the base evaluation's cache and gets
// the base outputs exactly, as a Jacobian column that does not re-run the
// volume keeps them. A restore puts back the records written since the save
// or the last restore (the others still equal their snapshot), and only
// into a snapshot of the same component list; any other list (a new run, no
// registry) is left alone.
#include "tpf/components/component_memory.h"

#include <algorithm>
#include <new>
#include <vector>

#include "tpf/components/component_access.h"
#include "tpf/components/components.h"
#include "runtime/evaluation_memory.h"
#include "runtime/messages.h"

namespace {

struct Snapshot {
  const TpfComponent *list = nullptr;
  std::vector<TpfComponent> records;
};

Snapshot &Saved() {
  static Snapshot snapshot;
  return snapshot;
}

void SaveComponents() {
  Snapshot &s = Saved();
  const TPF_iconesp *r = tpf::Registry();
  s.list = nullptr;
  if (r == nullptr || r->components == nullptr) return;
  try {
    s.records.assign(r->components, r->components + r->component_count);
    tpf::detail::writtenComponents.Clear(s.records.size());
  } catch (const std::bad_alloc &) {
    MemoryError("SaveComponents");
  }
  s.list = r->components;
}

void RestoreComponents() {
  const Snapshot &s = Saved();
  TPF_iconesp *r = tpf::Registry();
  if (r == nullptr || s.list == nullptr || r->components != s.list ||
      static_cast<size_t>(r->component_count) != s.records.size())
    return;
  tpf::WrittenRecords &written = tpf::detail::writtenComponents;
  if (written.All()) {
    std::copy(s.records.begin(), s.records.end(), r->components);
    tpf::NoteStateRaised();  // whatever the snapshot holds
  } else {
    for (int k : written.Written()) {
      r->components[k] = s.records[static_cast<size_t>(k)];
      if (r->components[k].state != TPF_STATE_NORMAL) tpf::NoteStateRaised();
    }
  }
  written.Clear(s.records.size());  // the same size: nothing allocated
}

}  // namespace

namespace tpf {

namespace detail {
WrittenRecords writtenComponents;
}

void KeepComponentMemories() { qor::AddEvaluationMemory(&SaveComponents, &RestoreComponents); }

}  // namespace tpf
