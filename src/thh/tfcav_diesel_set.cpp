// The "THH_ZW_Props" property set of the diesel cavitation laws: it names the
// registry's current fluid record array, handed over at every creation.
#include <cstdlib>

#include "runtime/qorutils.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

namespace {
// Looked up once per process: the key list is fixed.
int globalZwThhPropsIdx = -1;
}  // namespace

extern "C" {

THH_ZW_Props *InitGlobalZwThhPropsIfNecessary(void) {
  if (globalZwThhPropsIdx < 1) globalZwThhPropsIdx = QorGetPropertyIndex("THH_ZW_Props");
  void **slot = qor::thh::PropertySlot(globalZwThhPropsIdx);
  if (*slot == nullptr) {
    auto *props = static_cast<THH_ZW_Props *>(std::calloc(1, sizeof(THH_ZW_Props)));
    if (props == nullptr) MemoryError("InitGlobalZwThhPropsIfNecessary");
    *slot = props;
    QorInstallAtEndPtr(&ReInitZwThhFluidProps, slot);
  }
  return static_cast<THH_ZW_Props *>(*slot);
}

void setThFluidPtr(ThFluidProp *fluids) { InitGlobalZwThhPropsIfNecessary()->fluids = fluids; }

void ReInitZwThhFluidProps(int /*status*/, void *slot) {
  void **propsSlot = static_cast<void **>(slot);
  std::free(*propsSlot);  // the fluid array belongs to the registry
  *propsSlot = nullptr;
}

}  // extern "C"
