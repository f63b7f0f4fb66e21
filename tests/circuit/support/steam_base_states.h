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
#include "quentorix_.h"
#include "quentorix_tables.h"
#include "steam_column_checks.h"
#include "steam_network.h"
#include "steam_run.h"

namespace qortest {

// A state of the collector's setpoint step from the example's steady start:
// the collector's pressure setpoint (CONS00 16) raised from 8.2 to 9.6875 bar
// before the start-up, as the setpoint-step scenario does. The derivative's
// kick puts the collector's controller PID001 9 on its lower limit, which it
// leaves at 0.13 s; the level vessels sit on the edges of their ports' bands
// throughout. A state is given by its host time (0: right after the
// start-up).
struct BaseState {
  const char *name;
  double t;
};
constexpr double kCollectorSetpointStep = 9.6875;  // bar
// The start of the step, the controller on its limit just before it leaves
// it, and the collector's pressure climbing later on.
inline const BaseState kBaseStates[] = {{"start", 0.0}, {"mid", 0.12}, {"late", 0.6}};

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
    if (Create() == nullptr) return false;
    if (QORSetParam_double(RealEntry("CONS00", 16, 0), kCollectorSetpointStep) != 1) return false;
    if (Init() != 0) return false;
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
