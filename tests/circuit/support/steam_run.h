// The steam network started on a scratch copy of its example inputs and
// integrated through the exports to a base time: a real state of a run, at
// which its Jacobian columns are compared with the full residual. Host
// settings (parameter-table values, minimum discontinuity handling) go in
// before the start-up, as a host makes them. One model lives per process.
#ifndef QOR_TESTS_CIRCUIT_STEAM_RUN_H
#define QOR_TESTS_CIRCUIT_STEAM_RUN_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circuit/engine/network_tables.h"
#include "runtime/global_system.h"

namespace qortest {

// What a host sets before the start-up, once the model's record exists.
// Values a host sets hold for every later run of the process, so the run
// remembers the entries and gives them back their example values at its end.
class SteamHost {
 public:
  // Each returns false when the export refuses the setting.
  bool Real(int entry, double value);
  bool Integer(int entry, int value);
  bool MinimumDiscontinuityHandling();
  const std::vector<int> &entries() const { return entries_; }

 private:
  std::vector<int> entries_;
};
using SteamSettings = std::function<bool(SteamHost &)>;

class SteamRun {
 public:
  // Starts the example with the settings and integrates it to tEnd in one
  // host step (every host step of the stepping export begins with a
  // consistent start, the costly part of reaching a state).
  SteamRun(const SteamSettings &settings, double tEnd);
  ~SteamRun();
  SteamRun(const SteamRun &) = delete;
  SteamRun &operator=(const SteamRun &) = delete;

  // Whether every export succeeded; errors() holds what the run printed on
  // the error stream.
  bool started() const { return started_; }
  std::string errors() const;
  GlobalSystem *system() const;
  // The base point: the time reached, the unknowns and their derivatives.
  double t() const { return t_; }
  const std::vector<double> &y() const { return y_; }
  const std::vector<double> &yp() const { return yp_; }
  double Var(int slot) const;
  // The full residual with the given flag at a point of the run (the
  // unknowns and derivatives are copied, as the integrator's are).
  std::vector<double> Residual(std::vector<double> y, std::vector<double> yp, int flag = 1) const;
  std::vector<double> Residual(int flag = 1) const { return Residual(y_, yp_, flag); }

 private:
  struct Scratch;
  std::unique_ptr<Scratch> scratch_;
  SteamHost host_;
  bool started_ = false;
  double t_ = 0.0;
  std::vector<double> y_, yp_;
};

// The two base states of the column checks, each with minimum discontinuity
// handling off:
// - OneSecond: the example as shipped, from its steady start integrated to
//   t = 1 s, PID001 7 (the controller of the implicit variable) near half
//   stroke and nearly at rest;
// - SetpointStep: 0.1 s after a setpoint step of PID001 7 made before the
//   start-up, so that the controller moves inside its limits, the implicit
//   loop with it.
enum class SteamBase { OneSecond, SetpointStep };
const char *BaseName(SteamBase base);

// The run of a base state, started on first need; a request for another
// base ends the run held so far. EndBaseRun ends it (TearDownTestSuite).
const SteamRun &BaseRun(SteamBase base);
void EndBaseRun();

// The steam network's generated tables.
const QorNetworkTables &SteamTables();

// Where a host finds a value in the parameter table: the entry of the state
// held in variable slot (QORFindParamFromVariable), and the entry of real
// parameter `position` (from 0) of an instance.
int StateEntry(int slot);
int RealEntry(const char *type, int number, int position);
// The integer store of an instance (a controller's limit state).
int *IntStore(const char *type, int number);

// The settings of the second base state (and of the clamping check).
bool SetpointStep(SteamHost &host);

// PID001 7's variables: its integral state (unknown 142), its output (the
// implicit unknown 168) and its proportional term.
constexpr int kPid7IntegralSlot = 2673;
constexpr int kPid7OutputSlot = 2566;
constexpr int kPid7ProportionalSlot = 2674;
constexpr int kPid7IntegralUnknown = 142;
constexpr int kImplicitUnknown = 168;
// A controller's parameter entries as offsets from its integral state's
// entry: a block holds its three integers, then its seven reals, then its
// state.
enum PidEntryOffset { kPidAntiWindup = -8, kPidKp = -7, kPidKi = -6, kPidMax = -2, kPidBackGain = -1 };
enum PidAntiWindup { kClamping = 1, kConditional = 2, kBackCalculation = 3 };

}  // namespace qortest

#endif
