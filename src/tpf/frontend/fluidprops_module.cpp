// The front end's own module: preparing a property slot's engines when a fluid
// registers, the fall-back to a simple-model user slot for a slot that does
// not exist, the reservation of the ten user slots with their codes and ranks,
// and the engine ranks of a slot.
#include <cstdio>

#include "tpf/module_record.h"
#include "tpf/property_columns.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"
#include "tpf/tpf_transport.h"

namespace {

constexpr int kUserSlots = TPF_PROPERTY_SLOTS - TPF_FIRST_USER_SLOT;  // 35 to 44
// R1234yf: its surface-tension law takes this temperature, not its critical one.
constexpr int kR1234yfSlot = 11;
constexpr double kR1234yfSigmaTc = 395.37;

tpf::ModuleSlot gFluidprops{"TPF_fluidprops"};

TPF_fluidprops *Record() {
  TPF_fluidprops *r = tpf::ModuleRecord<TPF_fluidprops>(gFluidprops);
  if (r != nullptr) return r;
  start_tpffluidprops_();
  return tpf::ModuleRecord<TPF_fluidprops>(gFluidprops);
}

TpfModelPair &PairOf(int column, int slot) {
  return tpf::Pair(*tpf::PropertyTable(), column, slot);
}

// The pairs a fall-back slot gets: the simple water/steam model with its own
// viscosity, conductivity and surface tension.
void SetFallBackPairs(int slot) {
  namespace col = tpf::col;
  namespace code = tpf::code;
  PairOf(col::kEosModel, slot) = {code::kEosSimpleWater, 0};
  PairOf(col::kIdealGasModel, slot) = {0, 0};
  PairOf(col::kViscosityModel, slot) = {code::kViscositySimple, 0};
  PairOf(col::kConductivityModel, slot) = {code::kConductivitySimple, 0};
  PairOf(col::kSurfaceTensionModel, slot) = {code::kSurfaceTensionSimple, 0};
}

// Ends the run.
void NoUserSlotLeft(int count) {
  qorfprintf(stderr, "Maximum number of TPF user fluids (%d) has been reached.\n", count);
  qorfprintf(stderr, "Terminating program.\n");
  QorExit(1);
}

// The equation of state's initialisation; gives the critical temperature
// (K) for the surface tension, 0 when the engine has none.
double InitialiseEquationOfState(int slot) {
  const TpfModelPair eos = PairOf(tpf::col::kEosModel, slot);
  double pc = 0.0, vc = 0.0, Tc = 0.0;
  switch (eos.code) {
    case tpf::code::kEosHelmholtz:
      // A negative rank (a failed user reservation) has no splines to build,
      // like any rank beyond the compiled tables.
      if (eos.rank >= 0) helmholtz_init_(&eos.rank, &slot);
      helmholtz_critxy_(&pc, &vc, &Tc, &slot);
      break;
    case tpf::code::kEosPengRobinson:
      peng_robinson_init_(&eos.rank, &slot);
      peng_robinson_critxy_(&pc, &vc, &Tc, &slot);
      break;
    case tpf::code::kEosMbwr:
      mbwrx_init_(&eos.rank, &slot);
      mbwrx_critxy_(&pc, &vc, &Tc, &slot);
      break;
    default:  // the simple model needs no initialisation
      break;
  }
  return Tc;
}

void InitialiseTransport(int slot, double Tc) {
  const TpfModelPair mu = PairOf(tpf::col::kViscosityModel, slot);
  if (mu.code == tpf::code::kViscosityComposite) compo1_mu_init_();

  const TpfModelPair lam = PairOf(tpf::col::kConductivityModel, slot);
  if (lam.code == tpf::code::kConductivityComposite)
    compo1_lam_init_(&lam.rank, &slot);
  else if (lam.code == tpf::code::kConductivityHydrogen)
    spec_lam_init_(&lam.rank);

  const TpfModelPair sigma = PairOf(tpf::col::kSurfaceTensionModel, slot);
  if (sigma.code == tpf::code::kSurfaceTensionPowerLaw) {
    const double T = slot == kR1234yfSlot ? kR1234yfSigmaTc : Tc;
    sigma0_init_(&T, &sigma.rank);
  } else if (sigma.code == tpf::code::kSurfaceTensionCorrelation) {
    sigma1_init_(&Tc, &sigma.rank);
  }
}

int RankOf(int column, const int *slot) {
  if (*slot < 0 || *slot >= TPF_PROPERTY_SLOTS || tpf::PropertyTable() == nullptr) {
    qorfprintf(stderr, "\nProperty slot %d does not exist (0 to %d).\n", *slot,
               TPF_PROPERTY_SLOTS - 1);
    return -1;
  }
  return PairOf(column, *slot).rank;
}

}  // namespace

extern "C" {

TPF_fluidprops *InitGlobalTPFFluidprops(void) {
  TPF_fluidprops *r = tpf::CreateModuleRecord<TPF_fluidprops, gFluidprops, &FreeTPF_FLUIDPROPS>(
      "InitGlobalTPFFluidprops");
  r->user_count = 0;
  return r;
}

void FreeTPF_FLUIDPROPS(int /*status*/, TPF_fluidprops *record) {
  tpf::EndOfRunReached(gFluidprops);
  if (record != nullptr) record->user_count = 0;
}

int start_tpffluidprops_(void) {
  int registration = 0;
  tpf::StartModule<TPF_fluidprops, gFluidprops, &InitGlobalTPFFluidprops, &FreeTPF_FLUIDPROPS>(
      &registration);
  return registration;
}

void tpf_fluidprops_init(int *slot) {
  const int n = Record()->user_count;
  if (*slot < 0 || *slot >= TPF_FIRST_USER_SLOT + n) {
    // The fall-back is the next user slot, not reserved: every such fluid
    // shares it. With all ten reserved there is none left in the table.
    if (n >= kUserSlots) {
      NoUserSlotLeft(n);
      return;
    }
    *slot = TPF_FIRST_USER_SLOT + n;
    SetFallBackPairs(*slot);
  }
  const double Tc = InitialiseEquationOfState(*slot);
  InitialiseTransport(*slot, Tc);
}

int tpf_add_user_fluid_(void) {
  TPF_fluidprops *r = Record();
  const int n = r->user_count;
  if (n >= kUserSlots) {
    NoUserSlotLeft(n);
    return -1;
  }
  r->user_count = n + 1;
  return TPF_FIRST_USER_SLOT + n;
}

int tpf_set_user_fluid_(int *slot, const int *eos_code, const int *cp_code, const int *mu_code,
                        const int *lam_code, const int *sigma_code) {
  namespace col = tpf::col;
  namespace code = tpf::code;
  *slot = tpf_add_user_fluid_();
  const int s = *slot;
  // Every user fluid takes an MBWR rank and a composite-viscosity rank,
  // whatever its codes; a failed reservation leaves -1 in its pair.
  PairOf(col::kEosModel, s) = {*eos_code, mbwrx_add_user_fluid_()};
  PairOf(col::kIdealGasModel, s) = {*cp_code, 0};
  PairOf(col::kViscosityModel, s) = {*mu_code, comp_mu_add_user_fluid_()};
  TpfModelPair &lam = PairOf(col::kConductivityModel, s);
  lam.code = *lam_code;
  if (*lam_code == code::kConductivityComposite)
    lam.rank = comp_lam_add_user_fluid_();
  else if (*lam_code == code::kConductivityYounglove)
    lam.rank = young_lam_add_user_fluid_();
  PairOf(col::kSurfaceTensionModel, s) = {*sigma_code, sigma_add_user_fluid_()};
  return 1;
}

int tpf_set_simple_fluid_(int *slot, const int *eos_code, const int *cp_code, const int *mu_code,
                          const int *lam_code, const int *sigma_code, const int *rank) {
  const int result = tpf_set_user_fluid_(slot, eos_code, cp_code, mu_code, lam_code, sigma_code);
  if (result > 0) {
    for (int column = tpf::col::kEosModel; column <= tpf::col::kSurfaceTensionModel; ++column)
      PairOf(column, *slot).rank = *rank;
  }
  return result;
}

int tpf_p_rank_(const int *slot) { return RankOf(tpf::col::kEosModel, slot); }
int tpf_cp_rank_(const int *slot) { return RankOf(tpf::col::kIdealGasModel, slot); }
int tpf_mu_rank_(const int *slot) { return RankOf(tpf::col::kViscosityModel, slot); }
int tpf_lam_rank_(const int *slot) { return RankOf(tpf::col::kConductivityModel, slot); }
int tpf_sig_rank_(const int *slot) { return RankOf(tpf::col::kSurfaceTensionModel, slot); }

void tpf_validity_error_(int *mode) { *mode = 1; }

}  // extern "C"
