// A gas defined on a fluid of the two-phase library: its definition, which
// registers the fluid with that library under the gas index, and the
// properties the gas then takes from it. Such a gas keeps no laws of its own:
// every thermodynamic and transport value is the two-phase library's, at the
// specific volume its equation of state gives for (p, T).
#include "runtime/qorutils.h"
#include "th/gas.h"
#include "th/gases/gas_internal.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"

using namespace qor::gas;

namespace {

constexpr double kZeroCelsius = 273.15;

// Registration arguments of a gas: no charge, a nominal initial state, and
// the gas library's code, under which the registry keeps the gas indices
// apart from the fluid-definition indices.
constexpr double kNoCharge = 0.0;
constexpr double kInitialTemperature = 273.15;
constexpr int kChargeUnused = 1;
constexpr int kInitType = 1;
constexpr int kGasLibrary = 1;

[[noreturn]] void CreationFailed(const GasStruct &g) {
  qorfprintf(stderr, "\nFatal error while trying creating the %s gas (TPF fluid properties).\n",
             g.name);
  qorfprintf(stderr, "Terminating the program.\n");
  EndRun(1);
}

// The registry answers a slot outside its table, or a user slot that no user
// fluid reserved, from a fall-back slot of its own; the gas would then take
// its gas constant and validity range from one slot and its properties from
// another, so such a slot is refused.
void CheckSlot(const GasStruct &g, int requested, int fluid) {
  if (tpf_type_(&fluid) == requested - 1) return;
  qorfprintf(stderr, "\nTwo-phase property slot %d holds no fluid the gas %s can be defined on.\n",
             requested, g.name);
  CreationFailed(g);
}

// The gas constant and the validity domain of the equation of state of a
// property slot (row slot - 1 of the table).
struct SlotData {
  double r, tmin, tmax;
};

SlotData SlotDataOf(int slot) {
  const TpfPropertyTable &table = *tpf_get_first_props_();
  const tpf::ValidityLimits limits = tpf::EosLimits(table, slot - 1);
  return {tpf::SpecificGasConstant(table, slot - 1), limits.Tmin, limits.Tmax};
}

}  // namespace

extern "C" void sagrpgtpf_(const char *name, const int *n, const int *slot, const int *mode,
                           const double *reference) {
  const int index = *n;
  GasStruct &g = sagcgp_(index)[index - 1];
  CopyName(g, name);

  tpf_common_start_();
  tpfqor_props_init_();
  const int fluid = tpf_load_init2_(slot, n, &kNoCharge, &kInitialTemperature, &kChargeUnused,
                                    &kInitType, &kGasLibrary);
  if (fluid == -1) CreationFailed(g);
  CheckSlot(g, *slot, fluid);
  g.tpffluid = fluid;

  // Energy and entropy take the given values at the reference state.
  const double T = reference[0] + kZeroCelsius;
  tpf_thermoref_(&T, &reference[1], &reference[2], &reference[3], mode, &fluid);

  g.eos = GAS_EOS_TWO_PHASE_FLUID;
  g.userdef = 0;
  const SlotData data = SlotDataOf(*slot);
  *g.r = data.r;
  g.eostmin = g.valtmin = data.tmin;
  g.eostmax = g.valtmax = data.tmax;
  PrintEosDomain(index, g);

  g.cptmid = 10.0;
  g.pc = g.tc = g.omega = 0.0;
  g.cnumflag = g.cnumidx = 0;
}

namespace qor::gas {

// Each call starts the volume search afresh (phase hint -1): the gas library
// keeps no memory of the side of the saturation curve between calls.
double TwoPhaseGasProperty(TwoPhaseProperty property, const double *p, const double *T,
                           GasStruct &gas) {
  const int fluid = gas.tpffluid;
  int phase = -1;
  int warning = 0;
  const double v = tpf_pt_to_v_(p, T, &phase, &warning, &fluid);
  const double vapourFraction = 1.0;  // not read by the transport front end
  switch (property) {
    case TwoPhaseProperty::Density:
      return 1.0 / v;
    case TwoPhaseProperty::Cp:
      return tpf_cp_(&v, T, &fluid);
    case TwoPhaseProperty::Cv:
      return tpf_cv_(&v, T, &fluid);
    case TwoPhaseProperty::Enthalpy:
      return tpf_h_(&v, T, &fluid);
    case TwoPhaseProperty::Entropy:
      return tpf_s_(&v, T, &fluid);
    case TwoPhaseProperty::Viscosity:
      return tpf_mu_(p, &v, T, &vapourFraction, &fluid);
    case TwoPhaseProperty::Conductivity:
      return tpf_lambda_(p, &v, T, &vapourFraction, &fluid);
  }
  return 0.0;
}

double TwoPhaseGasAtVolume(TwoPhaseAtVolume quantity, double v, double T, const GasStruct &gas) {
  const int fluid = gas.tpffluid;
  switch (quantity) {
    case TwoPhaseAtVolume::DpDv:
      return tpf_dpdv_(&v, &T, &fluid);
    case TwoPhaseAtVolume::DpDt:
      return tpf_dpdt_(&v, &T, &fluid);
    case TwoPhaseAtVolume::SoundSpeed:
      return tpf_sound_(&v, &T, &fluid);
  }
  return 0.0;
}

}  // namespace qor::gas
