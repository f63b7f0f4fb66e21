// The steam network on its example inputs, brought to one of the states at
// which its Jacobian columns are checked, and the check every column family
// runs there (ExpectColumn of steam_column_checks.h): each column against the
// full residual bit for bit (rows, variables restored, vectors untouched),
// the steps it ran against its generated list, and the rows it wrote, in
// order, against the family's stated rows.
#ifndef QOR_TEST_STEAM_BASE_STATES_H
#define QOR_TEST_STEAM_BASE_STATES_H

#include <ostream>
#include <string>
#include <vector>

#include "column_equivalence.h"
#include "quentorix_tables.h"
#include "steam_column_checks.h"
#include "steam_network.h"

namespace qortest {

// A state of a run from the example's start: its host time (0: right after
// the start-up). The example has no steady start yet, so its first second is
// a transient: controllers act and the vessels' levels move.
struct BaseState {
  const char *name;
  double t;
};
// The start, a state in the transient and one later in it.
inline const BaseState kBaseStates[] = {{"start", 0.0}, {"mid", 0.3}, {"late", 0.6}};

inline void PrintTo(const BaseState &s, std::ostream *out) { *out << s.name << " (t = " << s.t << ")"; }

inline std::string BaseStateName(const ::testing::TestParamInfo<BaseState> &info) {
  return info.param.name;
}

class SteamBaseState : public SteamNetwork, public ::testing::WithParamInterface<BaseState> {
 protected:
  static const QorNetworkTables &Tables() { return SteamTables(); }

  // Starts the run and steps it to the parameter's time; false when either
  // fails (the test then stops).
  bool Reach() {
    if (Create() == nullptr || Init() != 0) return false;
    if (GetParam().t > 0.0 && Step(GetParam().t) != 0) return false;
    t_ = GetParam().t;
    y_ = Unknowns();
    yp_ = Derivatives();
    return true;
  }

  // Column c checked at the reached state; failures name the column.
  ColumnCheck Check(int c, const std::vector<int> &statedRows) {
    return ExpectColumn(GetGlobalSystem(), t_, y_, yp_, c, statedRows);
  }

  double t_ = 0.0;
  std::vector<double> y_, yp_;
};

}  // namespace qortest
#endif
