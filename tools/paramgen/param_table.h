// The parameter source resolved against a numbered network: one value per
// parameter-table entry, in table order, from the instance's steady value,
// else its exception, else its role, else its type's default.
#ifndef QOR_PARAMGEN_PARAM_TABLE_H
#define QOR_PARAMGEN_PARAM_TABLE_H

#include <memory>
#include <string>
#include <vector>

#include "circuit/netlib/net_build.h"
#include "param_source.h"

namespace qorparam {

struct ResolvedEntry {
  Kind kind = Kind::Real;
  int owner = 0;  // global number of the instance
  const Declaration *decl = nullptr;  // into the table's source
  const Value *value = nullptr;       // into the table's source
  // The value a steady block replaced (the exception's, role's or type's
  // that the entry would take without it); nullptr when none did.
  const Value *overridden = nullptr;  // into the table's source
};

// The table shares the numbering and the source its entries point into, so
// neither can go before the last copy of the table.
struct ParamTable {
  std::shared_ptr<const qornet::BuiltNetwork> net;
  std::shared_ptr<const ParamSource> source;
  std::vector<ResolvedEntry> entries;
};

// Throws qornet::NetDataError for a type, name, role or instance the network
// does not know, a type whose declarations do not match its parameter counts,
// fixed variables or states, two roles or exceptions giving one entry two
// values, and a value that is not a number of its kind.
ParamTable ResolveParams(std::shared_ptr<const qornet::BuiltNetwork> net,
                         std::shared_ptr<const ParamSource> source);
// The same from values: a caller's temporaries are moved in, named objects are
// copied, and the table owns what it was built from either way.
ParamTable ResolveParams(qornet::BuiltNetwork net, ParamSource source);

// The parameter file: one line per entry, the value as written.
std::string DataText(const ParamTable &table);
// One line per entry whose value comes from a steady block, naming the
// value it overrides: "FILE0:LINE0: TYPE K NAME = V0 is overridden by the
// steady value V at FILE:LINE". An edit of the overridden value changes
// nothing while the steady block stands (a stabilising run from it measures
// the old steady point again).
std::vector<std::string> SteadyOverrides(const ParamTable &table);
// "entry kind TYPE K name unit value" per entry.
std::string ListText(const ParamTable &table);
// The run-settings file: the reals on one line, the integers on the next.
std::string SimText(const SimBlock &sim);
// Throws qornet::NetDataError, naming the value's line, for run settings the
// model would refuse or misread at its start-up: a count other than 8 reals
// and 10 integers, an automatic linear analysis mode (10th integer) other
// than 0 or 1, and a negative analysis period (8th real).
void CheckRunSettings(const SimBlock &sim);

}  // namespace qorparam

#endif
