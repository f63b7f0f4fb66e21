// Emission of the start-up tables as a C++ source and its header, compiled
// into the network's library: "<dir>/<name>tables.cpp" defines the arrays and
// qor_network_<name>(), which "<dir>/<name>tables.h" declares; and of the
// network's circuit over them.
#ifndef QOR_NETLIB_NET_EMIT_H
#define QOR_NETLIB_NET_EMIT_H

#include <string>

#include "circuit/netlib/net_build.h"
#include "circuit/netlib/net_eval.h"

namespace qornet {

std::string TablesSource(const BuiltNetwork &b, const EvalList &e);
std::string TablesHeader(const BuiltNetwork &b);
// The network's circuit: "<name>circuit.h" declares <name>circuit() and the
// submodel functions the network calls; "<name>circuit.cpp" holds one call
// thunk per function and the descriptor over the evaluator. Throws
// NetDataError when two calls of one function disagree on their arguments.
std::string CircuitHeader(const BuiltNetwork &b, const EvalList &e);
std::string CircuitSource(const BuiltNetwork &b, const EvalList &e);
// Writes the four files into dir (created when missing); a file whose content
// is unchanged is left alone, so builds do not recompile it. Throws
// std::runtime_error when a file cannot be written.
void EmitTables(const BuiltNetwork &b, const EvalList &e, const std::string &dir);

}  // namespace qornet

#endif
