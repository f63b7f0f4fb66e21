// The network numbered: variable slots, unknowns, fixed variables, the
// parameter table with its slices and stores, and the argument lists of every
// initialisation and run call, each argument resolved to what the evaluator
// will point at.
#ifndef QOR_NETLIB_NET_BUILD_H
#define QOR_NETLIB_NET_BUILD_H

#include <memory>
#include <string>
#include <vector>

#include "circuit/netlib/net_model.h"

namespace qornet {

// One resolved argument. The kinds match QorNetArgKind of network_tables.h.
struct Arg {
  enum Kind {
    Variable,    // value: slot
    Derivative,  // value: unknown
    State,       // value: unknown
    Null,
    Scratch,
    RealParams,
    IntParams,
    TextParams,
    RealStore,
    IntStore,
    Flag,
  } kind = Null;
  int value = 0;
  Role role = Role::None;
};

struct Call {
  int instance = 0;   // global number
  int macro = -1;     // macro piece number, -1 for an initialisation or run call
  int result = -1;    // slot receiving a macro piece's result
  std::vector<Arg> args;  // after the instance number
};

struct ParamEntry {
  int kind = 0, index = 0, variableIndex = -1, category = 0, owner = 0;
};

struct Slices {
  int real = -1, integer = -1, text = -1;  // offsets, -1 when the type has none
  int realStore = -1, intStore = -1;        // sizes, -1 when the type has none
  int realStoreOffset = 0, intStoreOffset = 0;
};

struct BuiltNetwork {
  // Shared by every copy of the numbering, so the network it points into lives
  // as long as the last of them, however the caller made either.
  std::shared_ptr<const Network> net;
  int numVariables = 0;
  int numExplicit = 0;
  int numUnknowns = 0;
  std::vector<std::vector<int>> slots;  // [global][variable] -> slot, -1 absent
  std::vector<int> slotOwner;           // instance that numbered each slot
  std::vector<std::string> slotName;    // "TYPE K p1.T" of the numbering variable
  std::vector<int> stateMap;            // unknown -> slot
  std::vector<int> unknownOwner;        // unknown -> instance of its variable
  std::vector<std::vector<int>> unknownOf;  // [global][variable] -> unknown, -1
  std::vector<int> fixed;               // FIXED, in parameter-table order
  std::vector<ParamEntry> entries;
  std::vector<Slices> slices;
  int reals = 0, integers = 0, texts = 0, realStores = 0, intStores = 0;
  std::vector<bool> written;            // slot written by a step of the residual
  std::vector<int> initOrder;           // global numbers
  std::vector<Call> initCalls;          // in the order of initialisation
  std::vector<Call> runCalls;           // the same order, types with a run function
  int firstCall = -1;                   // global number, -1 none

  const TypeDef &typeOf(int global) const;
  std::string instanceName(int global) const;  // "THC000 1"
  int findInstance(const std::string &type, int number) const;  // -1 when absent
  Call macroCall(int global, int macro) const;
};

BuiltNetwork BuildNetwork(std::shared_ptr<const Network> net);
// Numbers a network taken by value: a caller's temporary is moved in, a named
// network is copied, and the result owns what it was built from either way.
BuiltNetwork BuildNetwork(Network net);

}  // namespace qornet

#endif
