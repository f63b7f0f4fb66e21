// How the component operations reach their records. The submodels hand in
// integer indices; an index that does not name a component (or a component
// whose fluid was never registered) is a wiring fault of the calling submodel,
// reported with the routine's name before the run ends rather than read out of
// bounds.
#ifndef QOR_TPF_COMPONENT_ACCESS_H
#define QOR_TPF_COMPONENT_ACCESS_H

#include "tpf/components/component_memory.h"
#include "tpf/components/components.h"
#include "tpf/frontend/fluids.h"

namespace tpf {

// The registry, or the run ends after a message naming the routine.
TPF_iconesp &RegistryOrExit(const char *routine);

// The component of an index, or the run ends after a message; the record
// is noted as written (component_memory.h), the View form only reads. The
// forms with a registry serve a request that resolved it already.
TpfComponent &ComponentOrExit(int component, const char *routine);
const TpfComponent &ComponentViewOrExit(int component, const char *routine);
TpfComponent &ComponentOrExit(TPF_iconesp &registry, int component, const char *routine);
const TpfComponent &ComponentViewOrExit(TPF_iconesp &registry, int component,
                                        const char *routine);

// The fluid a component belongs to, or the run ends after a message.
TpfFluid &FluidOfComponent(const TpfComponent &c, const char *routine);
TpfFluid &FluidOfComponent(const TPF_iconesp &registry, const TpfComponent &c,
                           const char *routine);

// Whether some component may hold a state other than normal. Raised with
// every state set to a warning or a fatal value and by every restore of
// records that holds one; the bookkeeping lowers it when its pass finds no
// state left to clear, and skips the pass over all components while it is
// low.
namespace detail {
inline bool statesRaised = true;
}
inline void NoteStateRaised() { detail::statesRaised = true; }

// The component at an index known to be valid: the state solver and the
// derivative steps are called only by the requests that checked it.
inline TpfComponent &Component(int component) {
  NoteComponentWritten(component);
  return Registry()->components[component];
}
inline const TpfComponent &ComponentView(int component) {
  return Registry()->components[component];
}

}  // namespace tpf

#endif
