// Emission of the start-up tables as a C++ source and its header, compiled
// into the network's library: "<dir>/<name>tables.cpp" defines the arrays and
// qor_network_<name>(), which "<dir>/<name>tables.h" declares.
#ifndef QOR_NETLIB_NET_EMIT_H
#define QOR_NETLIB_NET_EMIT_H

#include <string>

#include "circuit/netlib/net_build.h"
#include "circuit/netlib/net_eval.h"

namespace qornet {

std::string TablesSource(const BuiltNetwork &b, const EvalList &e);
std::string TablesHeader(const BuiltNetwork &b);
// Writes both files into dir (created when missing); a file whose content
// is unchanged is left alone, so builds do not recompile it. Throws
// std::runtime_error when a file cannot be written.
void EmitTables(const BuiltNetwork &b, const EvalList &e, const std::string &dir);

}  // namespace qornet

#endif
