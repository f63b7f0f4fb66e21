// Shared helpers of the liquid library's sources: the registry of the running
// model, records by number, the reference state and the smooth step.
#ifndef QOR_THH_INTERNAL_H
#define QOR_THH_INTERNAL_H

#include "thh/thhprops.h"

namespace qor::thh {

// Reference state of the reference density and of the gas data.
inline constexpr double kRgaz = 8.3145107;  // J/(mol K)
inline constexpr double kPref = 101300.0;   // Pa
inline constexpr double kTrefK = 273.15;    // K
inline constexpr double kTrefC = 0.0;       // degC
// State of the reference values tfrho0_, tfnu0_, tfbm0_.
inline constexpr double kPReference = 101300.0;  // Pa
inline constexpr double kTReference = 20.0;      // degC
// The moist-air library's liquid water; its messages name it.
inline constexpr int kMoistAirWater = 203;

// Property slot `index` of the running model; ends the run without one.
void **PropertySlot(int index);
// The registry of the running model, created when missing.
THH_Fluid &Registry();
// The three lines of a query for a fluid number without a record.
void PrintNoRecord(const char *caller, int n);
// Record n when it is defined, else nullptr; never ends the run.
ThFluidProp *FindFluid(int n);
// Evaluates the reference density and default gas fraction of record n at
// (101300 Pa, 0 degC) with the checks off and the registering flag and
// rhoRefPending set; the caller clears the three flags.
void SetReferenceDensity(THH_Fluid &registry, int n);
// The isentropic builders' target node and entropy back to their start.
void ResetIsentropicTarget();
// The transfer file counts as not yet written: for a process that starts its
// co-simulation afresh (the file is otherwise written once per process).
void ForgetTransferFileWritten();
// Record n; an undefined number ends the run with the messages of
// thcheckfluid_ (n = -1 names the first active fluid).
ThFluidProp &FluidOrExit(int n);

// The node of a table index, and of an index held as a real (truncated
// towards zero); an index outside the table ends the run.
ThhNode &NodeOrExit(int index);
ThhNode &NodeOrExit(double id);
// The state-change test of the attach operations: a cache key that differs
// from the node's current value, by the fluid's gas option.
bool NodeStateChanged(const ThhNode &node);

// A nodeHooks slot that holds another hook type (slots 1, 18, 25).
template <class Hook>
Hook HookAs(ThNodeHook hook) {
  return reinterpret_cast<Hook>(reinterpret_cast<void (*)(void)>(hook));
}

// Liquid values that must stay positive.
enum class LiquidQuantity { Volume, SpecificHeat, Conductivity, BulkModulus };
// The value through the branch-locked lower limit at 0 with the fluid's
// state for it. Reaching the limit (0 included) ends the run with the
// quantity's message and the node's owner line; a held evaluation reports
// the crossing instead and returns the value.
double LowerLimitOrExit(const ThhNode &node, double value, int &state, LiquidQuantity quantity);

// The smooth step from 1 at s = 0 to 0 at s = 1, with four continuous
// derivatives at both ends, and its slope.
inline double SmoothStep(double s) {
  const double r = 1.0 - s;
  const double r2 = r * r;
  return (1.0 + s * (5.0 + s * (15.0 + s * (35.0 + 70.0 * s)))) * r2 * r2 * r;
}
inline double SmoothStepSlope(double s) {
  const double sr = s * (1.0 - s);
  const double sr2 = sr * sr;
  return -630.0 * sr2 * sr2;
}

}  // namespace qor::thh

#endif
