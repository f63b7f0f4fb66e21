// The keeper of the flow paths. A path is saved whole: its start flux G_start
// makes a pipe's next solve depend on the evaluations before it, and its
// other members (G, the friction factors, the direction) are what that
// evaluation left. A restore puts back the paths written since the save or
// the last restore (the others still equal their snapshot), and only into a
// snapshot of the same path list; any other list (a new run, paths added
// since) is left alone.
#include "tpf/flow/flow_memory.h"

#include <algorithm>
#include <new>
#include <vector>

#include "tpf/flow/flow_record.h"
#include "runtime/evaluation_memory.h"
#include "runtime/messages.h"

namespace {

struct Snapshot {
  const TpfFlowPath *list = nullptr;
  std::vector<TpfFlowPath> paths;
};

Snapshot &Saved() {
  static Snapshot snapshot;
  return snapshot;
}

void SavePaths() {
  Snapshot &s = Saved();
  const TPF_flow *flow = tpf::FlowRecord();
  s.list = nullptr;
  if (flow == nullptr || flow->paths == nullptr) return;
  try {
    s.paths.assign(flow->paths, flow->paths + flow->path_count);
    tpf::detail::writtenPaths.Clear(s.paths.size());
  } catch (const std::bad_alloc &) {
    MemoryError("SavePaths");
  }
  s.list = flow->paths;
}

void RestorePaths() {
  const Snapshot &s = Saved();
  TPF_flow *flow = tpf::FlowRecord();
  if (flow == nullptr || s.list == nullptr || flow->paths != s.list ||
      static_cast<size_t>(flow->path_count) != s.paths.size())
    return;
  tpf::WrittenRecords &written = tpf::detail::writtenPaths;
  if (written.All()) {
    std::copy(s.paths.begin(), s.paths.end(), flow->paths);
  } else {
    for (int k : written.Written()) flow->paths[k] = s.paths[static_cast<size_t>(k)];
  }
  written.Clear(s.paths.size());  // the same size: nothing allocated
}

}  // namespace

namespace tpf {

namespace detail {
WrittenRecords writtenPaths;
}

void KeepFlowPathMemories() { qor::AddEvaluationMemory(&SavePaths, &RestorePaths); }

}  // namespace tpf
