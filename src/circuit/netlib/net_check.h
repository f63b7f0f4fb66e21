// The validator: compares the generated network with the stated facts kept as
// plain text in one directory (README.md of src/circuit/network lists the
// files). A fact is owned by an instance; link-dependent facts owned beyond
// the --upto limit, or beyond the region the data declares wired, are out of
// range. Instance-level facts do not depend on links and are always checked.
#ifndef QOR_NETLIB_NET_CHECK_H
#define QOR_NETLIB_NET_CHECK_H

#include <ostream>
#include <string>

#include "circuit/netlib/net_build.h"
#include "circuit/netlib/net_eval.h"

namespace qornet {

struct CheckSummary {
  int passed = 0, failed = 0, waived = 0, outOfRange = 0;
};

// upto: the largest global number whose facts are checked, -1 for all.
// Prints every failing, waived and out-of-range fact and a summary line.
// Bad fact files throw NetDataError.
CheckSummary CheckFacts(const BuiltNetwork &b, const EvalList &e, const std::string &dir, int upto,
                        std::ostream &out);

}  // namespace qornet

#endif
