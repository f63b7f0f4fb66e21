// Bad network data: one message naming the file and line of the record, in the
// form "<file>:<line>: <what is wrong>". netgen prints it and exits with 2.
#ifndef QOR_NETLIB_NET_ERROR_H
#define QOR_NETLIB_NET_ERROR_H

#include <stdexcept>
#include <string>

#include "circuit/netlib/net_model.h"

namespace qornet {

class NetDataError : public std::runtime_error {
 public:
  explicit NetDataError(const std::string &message) : std::runtime_error(message) {}
  NetDataError(const SourcePos &pos, const std::string &what)
      : std::runtime_error(pos.where() + ": " + what) {}
};

}  // namespace qornet

#endif
