// The node table: registered nodes in the "THH_Nodes" property slot, appended
// one at a time and named by their index; lookups by index, the gas fractions
// and getters and setters on a node, and the release at the end of the run.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "runtime/qorutils.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

namespace qor::thh {

namespace {

void **NodeTableSlot() {
  static const int index = QorGetPropertyIndex("THH_Nodes");
  return PropertySlot(index);
}

THH_Nodes *ExistingNodeTable() {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->propertySlots == nullptr) return nullptr;
  return static_cast<THH_Nodes *>(*NodeTableSlot());
}

[[noreturn]] void ExitNoSuchNode(int index) {
  const THH_Nodes *table = ExistingNodeTable();
  qorfprintf(stderr, "\nThermal-hydraulic node %d does not exist (%d nodes are registered).\n",
             index, table != nullptr ? table->count : 0);
  QorExit(1);
  qor::RaiseExit(1);
}

// After the array has moved, nodes that read their own fields must point at
// them again; nodes that read their owners' variables keep those.
void RepointOwnFractions(THH_Nodes &table) {
  for (int k = 0; k < table.count; ++k) {
    ThhNode &node = table.items[k];
    if (node.kind == 2) {
      node.xg = &node.xgLocal;
      node.xu = &node.xuLocal;
      continue;
    }
    const ThFluidProp *f = FindFluid(node.fi);
    if (f == nullptr) continue;
    if (f->aeropt == 1) node.xg = &node.xgLocal;
    if (f->aeropt == 1 || f->aeropt == 2) node.xu = &node.xuLocal;
  }
}

void BlankNode(ThhNode &node) {
  std::memset(&node, 0, sizeof node);
  node.isentropicSplineId = -1;
  node.xuInitOption = -1;
  node.pKey = node.TKey = node.xgKey = node.xuKey = -1.0;
}

}  // namespace

ThhNode &NodeOrExit(int index) {
  THH_Nodes *table = ExistingNodeTable();
  if (table == nullptr || index < 0 || index >= table->count) ExitNoSuchNode(index);
  return table->items[index];
}

ThhNode &NodeOrExit(double id) {
  const double index = std::trunc(id);
  // Outside the int range (or NaN) no node can have that index.
  if (!(index > -2147483648.0 && index < 2147483647.0)) ExitNoSuchNode(-1);
  return NodeOrExit(static_cast<int>(index));
}

bool NodeStateChanged(const ThhNode &node) {
  const ThFluidProp *f = node.fluid;
  // An unordered comparison counts as a change.
  auto differs = [](double key, const double *value) { return !(key == *value); };
  switch (f->aeropt) {
    case 3:
      if (differs(node.xuKey, node.xu)) return true;
      [[fallthrough]];
    case 2:
      if (differs(node.xgKey, node.xg)) return true;
      [[fallthrough]];
    case 1:
      return differs(node.pKey, node.p) || differs(node.TKey, node.T);
    default:
      return false;
  }
}

}  // namespace qor::thh

using namespace qor::thh;

extern "C" {

THH_Nodes *InitGlobalThhNodesIfNecessary(void) {
  void **slot = NodeTableSlot();
  if (*slot == nullptr) {
    auto *table = static_cast<THH_Nodes *>(std::calloc(1, sizeof(THH_Nodes)));
    if (table == nullptr) MemoryError("InitGlobalThhNodesIfNecessary");
    *slot = table;
    QorInstallAtEndPtr(&tffreethhnodes, slot);
  }
  return static_cast<THH_Nodes *>(*slot);
}

void tfcreatethhnode_(ThhNode **node, int *index) {
  THH_Nodes &table = *InitGlobalThhNodesIfNecessary();
  const size_t bytes = static_cast<size_t>(table.count + 1) * sizeof(ThhNode);
  void *grown = table.items == nullptr ? std::malloc(bytes) : std::realloc(table.items, bytes);
  if (grown == nullptr) MemoryError("tfcreatethhnode");
  table.items = static_cast<ThhNode *>(grown);
  RepointOwnFractions(table);
  ThhNode &added = table.items[table.count];
  BlankNode(added);
  *index = table.count;
  ++table.count;
  *node = &added;
}

ThhNode *GetThhNode(int index) { return &NodeOrExit(index); }

ThhNode *tfgetnode_(double *id) { return &NodeOrExit(*id); }

void tffreethhnodes(int /*status*/, void *slot) {
  void **tableSlot = static_cast<void **>(slot);
  auto *table = static_cast<THH_Nodes *>(*tableSlot);
  if (table == nullptr) return;
  // A user hook that ends the run must not keep the table alive: the
  // release completes first, then the fatal error goes on.
  std::exception_ptr failure;
  for (int k = 0; k < table->count; ++k) {
    ThhNode &node = table->items[k];
    if (node.userptr == nullptr) continue;
    const ThFluidProp *f = FindFluid(node.fi);
    if (f == nullptr || f->nodeHooks[THH_HOOK_NODE_FREE] == nullptr) continue;
    try {
      HookAs<ThNodeFreeHook>(f->nodeHooks[THH_HOOK_NODE_FREE])(&node);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  std::free(table->items);
  std::free(table);
  *tableSlot = nullptr;
  if (failure) std::rethrow_exception(failure);
}

double tfxunode_(ThhNode *node) { return *node->xu; }
double tfxgnode_(ThhNode *node) { return *node->xg; }
double tfxueqid_(double *id) { return tfxueq_(&NodeOrExit(*id)); }
double tfxuid_(double *id) { return tfxunode_(&NodeOrExit(*id)); }
double tfxgid_(double *id) { return tfxgnode_(&NodeOrExit(*id)); }
int tffinodeid_(double *id) { return NodeOrExit(*id).fi; }

double tfnode_get_p_(ThhNode *node) { return *node->p; }
double tfnode_get_t_(ThhNode *node) { return *node->T; }
double tfnode_get_xg_(ThhNode *node) { return *node->xg; }
double tfnode_get_xu_(ThhNode *node) { return *node->xu; }
ThFluidProp *tfnode_get_fluid_(ThhNode *node) { return node->fluid; }
int tfnode_get_fi_(ThhNode *node) { return node->fi; }
char *tfnode_get_name_(ThhNode *node) { return node->name; }
int tfnode_get_instance_(ThhNode *node) { return node->instance; }
double tfnode_get_pinit_(ThhNode *node) { return node->pinit; }
double tfnode_get_tinit_(ThhNode *node) { return node->tinit; }
void tfnode_set_dp_(ThhNode *node, double value) {
  if (node->dp != nullptr) *node->dp = value;  // not attached: nowhere to store
}
void tfnode_set_dt_(ThhNode *node, double value) {
  if (node->dT != nullptr) *node->dT = value;  // not attached: nowhere to store
}
void tfnode_set_dxg_(ThhNode *node, double value) {
  if (node->dxg != nullptr) *node->dxg = value;  // not attached: nowhere to store
}
void tfnode_set_dxu_(ThhNode *node, double value) {
  if (node->dxu != nullptr) *node->dxu = value;  // not attached: nowhere to store
}
void *tfnode_get_userptr_(ThhNode *node) { return node->userptr; }
void tfnode_set_userptr_(ThhNode *node, void *userptr) { node->userptr = userptr; }

}  // extern "C"
