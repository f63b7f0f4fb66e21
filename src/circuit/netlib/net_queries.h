// The numbering in the fixed formats that reviewers, tests and the validator
// share (see src/circuit/network/README.md, "Queries").
#ifndef QOR_NETLIB_NET_QUERIES_H
#define QOR_NETLIB_NET_QUERIES_H

#include <stdexcept>
#include <string>

#include "circuit/netlib/net_build.h"

namespace qornet {

std::string SizesLine(const BuiltNetwork &b);
std::string StateMapLine(const BuiltNetwork &b);
std::string InstancesText(const BuiltNetwork &b);
std::string InstanceLine(const BuiltNetwork &b, int global);
std::string EntriesText(const BuiltNetwork &b);
std::string EntryLine(const BuiltNetwork &b, int entry);
std::string InitOrderText(const BuiltNetwork &b);
std::string ReportText(const BuiltNetwork &b);

// "TYPE K" or "TYPE(macroM) K": the run-call (or macro-piece) arguments, or
// the initialisation arguments. A query naming no such call throws
// NetQueryError.
std::string CallQuery(const BuiltNetwork &b, const std::string &spec);
std::string InitQuery(const BuiltNetwork &b, const std::string &spec);

// The same format for a call already resolved: a slot, dI, yI, 0 or s per
// argument, separated by ", ", pointers to parameters and stores and the flag
// left out; a macro piece ends with " -> " and its result slot.
std::string FormatArgs(const Call &call);

class NetQueryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qornet

#endif
