// The flow module's record: created with first_call 1 and no path, reset to
// that state at the end of every run with the path list released.
#include "tpf/flow/flow_record.h"

#include <cstdlib>

#include "tpf/flow/flow_memory.h"
#include "tpf/module_record.h"
#include "runtime/discontinuities/discontinuity.h"

namespace {

tpf::ModuleSlot gFlow{"TPF_flow"};

void SetInitialValues(TPF_flow *r) {
  std::free(r->paths);
  *r = TPF_flow{};  // every double 0, every count and flag 0, paths NULL
  r->first_call = 1;
}

}  // namespace

namespace tpf {
TPF_flow *FlowRecord() noexcept { return ModuleRecord<TPF_flow>(gFlow); }

// A call before the module started is a wiring fault, reported rather than
// crashed on.
TPF_flow &FlowOrExit(const char *routine) {
  TPF_flow *r = ModuleRecord<TPF_flow>(gFlow);
  if (r == nullptr) {
    qorfprintf(stderr, "\n%s: the two-phase flow module is not started.\n", routine);
    QorExit(1);
  }
  return *r;
}

void UnknownPathExit(const TPF_flow &flow, int path, const char *routine) {
  qorfprintf(stderr, "\n%s: flow path %d is not registered (%d paths).\n", routine, path,
             flow.path_count);
  QorExit(1);
}
}  // namespace tpf

extern "C" TPF_flow *InitGlobalTPFFlow(void) {
  TPF_flow *r = tpf::CreateModuleRecord<TPF_flow, gFlow, &FreeTPF_FLOW>("InitGlobalTPFFlow");
  SetInitialValues(r);
  return r;
}

extern "C" void FreeTPF_FLOW(int /*status*/, TPF_flow *r) {
  tpf::EndOfRunReached(gFlow);
  if (r != nullptr) SetInitialValues(r);
}

extern "C" int start_flow_(void) {
  int registration = 0;
  tpf::StartModule<TPF_flow, gFlow, &InitGlobalTPFFlow, &FreeTPF_FLOW>(&registration);
  return registration;
}

extern "C" void maz_flow_(void) { tpf::FlowOrExit("maz_flow_").first_call = firstc_(); }

extern "C" void flow_init_(void) {
  TPF_flow &r = tpf::FlowOrExit("flow_init_");
  r.flag = getofg_();
  r.is_nan = 0;
  r.dir_change = 0;
}
