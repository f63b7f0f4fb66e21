// Reading .net files into one Network. Types and instances may come in any
// order and from any number of files; references between them are resolved
// once everything is read. Bad data throws NetDataError naming file and line.
#ifndef QOR_NETLIB_NET_PARSER_H
#define QOR_NETLIB_NET_PARSER_H

#include <string>
#include <vector>

#include "circuit/netlib/net_model.h"

namespace qornet {

Network ReadNetwork(const std::vector<std::string> &files);

}  // namespace qornet

#endif
