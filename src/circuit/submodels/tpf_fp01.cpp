// Two-phase fluid definition: declares one fluid of the built-in catalogue
// with its equation of state and the zero of its enthalpy and entropy,
// publishes its critical data and molar mass, and in every evaluation hands
// the discontinuity flag to the two-phase library and opens the fluid's mass
// and volume totals that the volumes evaluated after it fill.
#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"
#include "circuit/submodels/tpf_fp01.h"
#include "runtime/qorutils.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

enum Real { kT0, kCharge, kTref, kPref, kHref, kSref, kHideal, kSideal };
enum Integer { kIndex, kDatabaseIndex, kEos4, kEos23, kEos5, kReference, kUseCharge, kInitType };

// Reference states as the user chooses them, and the kinds of reference the
// library sets from them.
constexpr int kDefaultReference = 1;
constexpr int kSaturatedLiquidReference = 3;
constexpr int kIdealGasReference = 4;
constexpr int kAtStateKind = 1;
constexpr int kSaturatedLiquidKind = 2;
constexpr int kIdealGasKind = 3;
constexpr int kUseChargeAndTemperature = 2;

// One row of the fluid database: the property slot (counted from 1), the
// slots an equation-of-state parameter may choose instead, and the reference
// used by default. A default on the saturated liquid needs no pressure.
struct DatabaseFluid {
  int slot;
  int eosParam;  // integer parameter choosing the equation, -1: none
  int slotEos2, slotEos3;
  bool saturatedLiquid;
  double T, p, h, s;  // degC, Pa, J/kg, J/(kg K)
};

constexpr DatabaseFluid AtState(int slot, double h, double s, double p = 1000.0) {
  return {slot, -1, 0, 0, false, 20.0, p, h, s};
}
constexpr DatabaseFluid Saturated(int slot, int eosParam = -1, int slot2 = 0, int slot3 = 0) {
  return {slot, eosParam, slot2, slot3, true, 0.0, 100000.0, 200000.0, 1000.0};
}

const DatabaseFluid kDatabase[30] = {
    AtState(1, 4354207.9713200005, 75508.23524889999),
    AtState(29, 3857612.0699, 72188.3274913),
    AtState(24, 1527591.3730499998, 37472.9201148),
    Saturated(2, kEos4, 11, 13),
    Saturated(3, kEos5, 32),
    AtState(4, 266669.171925, 7592.26843212),
    AtState(5, 899431.915574, 9030.452291110001),
    AtState(23, 1685338.33712, 9307.78671),
    AtState(10, 2538199.57583, 9060.47089882),
    AtState(6, 304302.23139, 8189.230868839999),
    Saturated(21),
    AtState(26, 653274.161269, 4964.71869057),
    Saturated(19),
    Saturated(22),
    Saturated(27),
    Saturated(16),
    AtState(33, 151497.722572, 936.905311726),
    Saturated(28),
    Saturated(7),
    Saturated(14),
    Saturated(15),
    Saturated(17),
    Saturated(9, kEos23, 20),
    Saturated(8),
    Saturated(12),
    Saturated(30),
    Saturated(35),
    Saturated(18),
    Saturated(31),
    AtState(34, 114560.0, 527.04, 1000000.0)};

int SlotOf(const DatabaseFluid &fluid, const int *IP) {
  if (fluid.eosParam < 0) return fluid.slot;
  if (IP[fluid.eosParam] == 2 && fluid.slotEos2 != 0) return fluid.slotEos2;
  if (IP[fluid.eosParam] == 3 && fluid.slotEos3 != 0) return fluid.slotEos3;
  return fluid.slot;
}

void Check(CheckFrame &frame, const double *RP, const int *IP) {
  if (RP[kTref] <= -273.15) frame.Fail("\nreference temperature must be > -273.15 \xB0" "C ");
  if (RP[kPref] <= 0.0) frame.Fail("\nreference pressure must be > 0  ");
  if (IP[kUseCharge] == kUseChargeAndTemperature && RP[kCharge] <= 0.0)
    frame.Fail("\ninitial charge must be > 0  ");
  if (RP[kT0] <= -273.15) frame.Fail("\ninitial temperature must be > -273.15 \xB0" "C  ");
  if (IP[kIndex] < 1 || IP[kIndex] > 99) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  if (IP[kDatabaseIndex] < 1 || IP[kDatabaseIndex] > 30)
    frame.Fail("\nfluid index in database must be in range [1..30].\n");
  if (IP[kEos4] < 1 || IP[kEos4] > 3) frame.Fail("\nequation of state must be in range [1..3].\n");
  for (const int k : {kEos23, kEos5})
    if (IP[k] < 1 || IP[k] > 2) frame.Fail("\nequation of state must be in range [1..2].\n");
  if (IP[kReference] < 1 || IP[kReference] > 4)
    frame.Fail("\nreference state must be in range [1..4].\n");
  if (IP[kUseCharge] < 1 || IP[kUseCharge] > 2)
    frame.Fail("\nuse charge and temperature must be in range [1..2].\n");
  if (IP[kInitType] < 1 || IP[kInitType] > 2)
    frame.Fail("\ntype of global initialization must be in range [1..2].\n");
}

}  // namespace

namespace qorcircuit {

FluidChoice ChooseFluid(const double *RP, const int *IP) {
  const DatabaseFluid &row = kDatabase[IP[kDatabaseIndex] - 1];
  if (IP[kReference] != kDefaultReference)
    return {SlotOf(row, IP), IP[kReference], RP[kTref], RP[kPref], RP[kHref], RP[kSref]};
  const int reference = row.saturatedLiquid ? kSaturatedLiquidReference : kDefaultReference;
  return {SlotOf(row, IP), reference, row.T, row.p, row.h, row.s};
}

}  // namespace qorcircuit

extern "C" {

void tpf_fp01in_(int *n, double *RP, int *IP, double *, int *IS, double *pc, double *Tc,
                 double *rhoc, double *molarMass) {
  CheckFrame frame("TPF_FP01", *n);
  Check(frame, RP, IP);
  frame.Finish();

  RP[kPref] *= 100000.0;
  for (const int k : {kHref, kSref, kHideal, kSideal}) RP[k] *= 1000.0;
  double T0 = RP[kT0] + 273.15;

  qorcircuit::FluidChoice fluid = qorcircuit::ChooseFluid(RP, IP);

  int unused = 0;
  tpf_props_init_(&unused);
  const int twoPhaseLibrary = 0;
  IS[0] = tpf_load_init2_(&fluid.slot, &IP[kIndex], &RP[kCharge], &T0, &IP[kUseCharge],
                          &IP[kInitType], &twoPhaseLibrary);
  if (IS[0] == -1) {
    frame.Raise(CheckFrame::kFatal);
    frame.Finish();
  }

  const double Tref = fluid.T + 273.15;
  int kind = kAtStateKind;
  if (fluid.reference == kSaturatedLiquidReference) kind = kSaturatedLiquidKind;
  else if (fluid.reference == kIdealGasReference) kind = kIdealGasKind;
  // The ideal-gas values are published in MJ/kg and MJ/(kg K): the array
  // holds them in kJ, the reference step takes J.
  const double hIdeal = RP[kHideal] * 1000.0, sIdeal = RP[kSideal] * 1000.0;
  tpf_thermoref2_(&Tref, &fluid.p, &fluid.h, &fluid.s, &hIdeal, &sIdeal, &kind, &IS[0]);

  double p = 0.0, v = 0.0, T = 0.0;
  tpf_crit_(&p, &v, &T, &IS[0]);
  *pc = p * 0.00001;
  *Tc = T - 273.15;
  *rhoc = 1.0 / v;
  tpf_molar_mass_(molarMass, &IS[0]);
}

void tpf_fp01_(int *, double *mass, double *volume, double *, int *, double *, int *IS,
               int *flag) {
  tpf_getmass_(mass, volume, &IS[0], flag);
}

}  // extern "C"
