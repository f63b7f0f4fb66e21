// The column fixture network qorjacfix_ registered in this process, on a
// fresh copy of its input files (shipped data: inflow 2; volume 1: V 2,
// P 3 bar, m 2; volume 2: V 1, P 1 bar, m 1; pipe k 0.5; TSCR idle from
// x = 0; controller gain 1). Unknowns: P1, m1, P2, m2, x, the controller's
// output.
#ifndef QOR_TEST_COLUMN_FIXTURE_H
#define QOR_TEST_COLUMN_FIXTURE_H

#include <vector>

#include "fixture_network.h"
#include "qorjacfix_circuit.h"
#include "qorjacfix_tables.h"

namespace qortest {

class ColumnFixture : public FixtureNetwork {
 protected:
  std::string Name() const override { return "qorjacfix_"; }
  const QorCircuitDescriptor *Circuit() const override { return qorjacfix_circuit(); }

  static const QorNetworkTables &Tables() { return *qor_network_qorjacfix_(); }
};

}  // namespace qortest
#endif
