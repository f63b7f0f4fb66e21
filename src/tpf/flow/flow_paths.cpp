// Flow paths: one persistent record per connected pair of two-phase volumes,
// found or created by the flow elements on the first evaluation of a run, and
// the small services of the flow module (user slots, smooth maximum, getters).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tpf/flow/flow_memory.h"
#include "runtime/messages.h"
#include "tpf/tpf_core.h"

namespace {

constexpr int kFirstUserSlot = 35;
constexpr int kLastUserSlot = 44;

// ln 2 to the digits the smooth maximum has always used, so that its band
// edges and results stay those the wall-exchange correlations were tuned on.
constexpr double kLn2 = 0.69314718056;
// Beyond this exponent the soft term is exactly one of the two arguments.
constexpr double kSmoothCutoff = 42.0;

bool Connects(const TpfFlowPath &path, int c1, int c2) {
  const bool first = c1 == path.cnum_1 || c1 == path.cnum_2;
  const bool second = c2 == path.cnum_1 || c2 == path.cnum_2;
  return first && second && c1 != c2;
}

}  // namespace

extern "C" {

// The pair is unordered: (A, B) and (B, A) share one path, which keeps its
// creator's order. A component connected to itself never matches, so each such
// registration gets a path of its own. Indices stay stable: the list only grows.
int tpf_init_adiab_(const int *c1, const int *c2) {
  TPF_flow &flow = tpf::FlowOrExit("tpf_init_adiab_");
  for (int i = 0; i < flow.path_count; ++i) {
    if (Connects(flow.paths[i], *c1, *c2)) return i;
  }
  const size_t count = static_cast<size_t>(flow.path_count) + 1;
  void *grown = flow.paths != nullptr ? std::realloc(flow.paths, sizeof(TpfFlowPath) * count)
                                      : std::malloc(sizeof(TpfFlowPath) * count);
  if (grown == nullptr) MemoryError("tpf_init_adiab_");
  flow.paths = static_cast<TpfFlowPath *>(grown);
  const int index = flow.path_count++;
  tpf::KeepFlowPathMemories();

  // Every field defined; the registering flow function then sets those it uses.
  tpf::NotePathWritten(index);
  TpfFlowPath &path = flow.paths[index];
  std::memset(&path, 0, sizeof path);
  path.cnum_1 = *c1;
  path.cnum_2 = *c2;
  return index;
}

int tpf_flow_add_user_fluid_(void) {
  TPF_flow &flow = tpf::FlowOrExit("tpf_flow_add_user_fluid_");
  if (flow.user_fluid_count + kFirstUserSlot > kLastUserSlot) {
    qorfprintf(stderr, "\nReaching the maximum number of TPF user fluids (%d).\n",
               flow.user_fluid_count);
    return -1;
  }
  return kFirstUserSlot + flow.user_fluid_count++;
}

// A smooth maximum of a and b whose band width is w relative to a: a (1 + w)
// at b = a, a well below, b well above. At a = 0 (a standing fluid's laminar
// Nusselt number) the formula is 0/0; its limit from above, max(0, b), keeps
// the coefficient finite.
double tpf_smooth_(const double *a, const double *b, const double *w) {
  if (*a == 0.0) return std::fmax(0.0, *b);
  const double z = (*b - *a) * kLn2 / *a / *w;
  if (z < -kSmoothCutoff) return *a;
  if (z > kSmoothCutoff) return *b;
  return *a * (1.0 + *w * std::log(1.0 + std::exp(z)) / kLn2);
}

// The whole list, writable: every path counts as written.
TpfFlowPath *tpf_flow_getdebit_(void) {
  TpfFlowPath *paths = tpf::FlowOrExit("tpf_flow_getdebit_").paths;
  tpf::NoteAllPathsWritten();
  return paths;
}
TpfComponent *tpf_flow_getcnum_(void) { return tpf_get_first_cnum_(); }
double tpf_flow_getmu_(void) { return tpf::FlowOrExit("tpf_flow_getmu_").mu; }
double tpf_flow_getmu_dukler_(void) { return tpf::FlowOrExit("tpf_flow_getmu_dukler_").mu_dukler; }
double tpf_flow_getsv_(void) { return tpf::FlowOrExit("tpf_flow_getsv_").sv; }
double tpf_flow_getenth_(void) { return tpf::FlowOrExit("tpf_flow_getenth_").enth; }
int tpf_flow_getflag_(void) { return tpf::FlowOrExit("tpf_flow_getflag_").flag; }
int tpf_flow_getis_tpf_(void) { return tpf::FlowOrExit("tpf_flow_getis_tpf_").is_tpf; }
int tpf_flow_getis_nan_(void) { return tpf::FlowOrExit("tpf_flow_getis_nan_").is_nan; }
void tpf_flow_setis_nan_(int value) { tpf::FlowOrExit("tpf_flow_setis_nan_").is_nan = value; }

}  // extern "C"
