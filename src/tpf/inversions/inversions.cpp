// State inversions that the equation-of-state engines solve themselves: the
// temperature at a pressure and a density (with or without the two-phase
// dome), the specific volume at a pressure and a temperature (with or without
// tracking of the side of the saturation curve), and the pressure at a
// specific volume and a temperature. The front end only chooses the engine
// and converts between density and specific volume where the engine's
// variable differs.
#include "tpf/frontend/fluids.h"
#include "tpf/frontend/frontend_slot.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::frontend::FluidSlot;
using tpf::frontend::Slot;

namespace code = tpf::code;

}  // namespace

extern "C" {

double tpf_pv_to_t_(const double *p, const double *rho, double *Tstart, const int *start,
                    int *unused, const int *fluid) {
  *unused = 0;
  const Slot s = FluidSlot(*fluid);
  int count = 0;  // the engine's iteration count, not wanted here
  switch (s.eos.code) {
    case code::kEosMbwr:
      return mbwrx_pv_to_t_(p, rho, Tstart, start, &count, &s.eos.rank, &s.slot);
    case code::kEosSimpleWater: {
      const double v = 1.0 / *rho;
      return tpf_simple_pv_(p, &v, Tstart, start, &count);
    }
    case code::kEosHelmholtz:
      return helmholtz_prho_to_t_(p, rho, Tstart, start, &count, &s.eos.rank, &s.slot);
    case code::kEosPengRobinson:
      return peng_robinson_pv_to_t_(p, rho, Tstart, start, &count, &s.eos.rank, &s.slot);
    default:
      return 0.0;
  }
}

double tpf_temp_(const double *p, const double *rho, double *Tstart, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  int count = 0;
  switch (s.eos.code) {
    case code::kEosMbwr:
      return mbwrx_temp_(p, rho, Tstart, &count, &s.eos.rank, &s.slot);
    case code::kEosSimpleWater: {
      const double v = 1.0 / *rho;
      const int from_start = 1;
      return tpf_simple_pv_(p, &v, Tstart, &from_start, &count);
    }
    case code::kEosHelmholtz:
      return helmholtz_temp_(p, rho, Tstart, &count, &s.eos.rank, &s.slot);
    case code::kEosPengRobinson:
      return peng_robinson_temp_(p, rho, Tstart, &count, &s.slot);
    default:
      return 0.0;
  }
}

// The simple model has no sides to track: it clears the warning and leaves
// the phase flag as it is.
double tpf_pt_to_v_(const double *p, const double *T, int *phase, int *warning,
                    const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  switch (s.eos.code) {
    case code::kEosMbwr:
      return mbwr_pt_to_v_(p, T, phase, warning, &s.eos.rank, &s.slot);
    case code::kEosSimpleWater:
      return tpf_simple_pt_(p, T, phase, warning, &s.eos.rank);
    case code::kEosHelmholtz:
      return helmholtz_pt_to_v2_(p, T, phase, warning, &s.eos.rank, &s.slot);
    case code::kEosPengRobinson:
      return peng_robinson_pt_to_v2_(p, T, phase, warning, &s.eos.rank, &s.slot);
    default:
      return 0.0;
  }
}

double tpf_ptov_(const double *p, const double *T, int *flag, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  switch (s.eos.code) {
    case code::kEosMbwr:
      return mbwrx_pt_to_v_(p, T, &s.eos.rank, flag, &s.slot);
    case code::kEosSimpleWater: {
      int phase = -1;  // not read by the simple model
      return tpf_simple_pt_(p, T, &phase, flag, &s.eos.rank);
    }
    case code::kEosHelmholtz:
      return helmholtz_pt_to_v_(p, T, &s.eos.rank, flag, &s.slot);
    case code::kEosPengRobinson:
      return peng_robinson_pt_to_v_(p, T, &s.eos.rank, flag, &s.slot);
    default:
      return 0.0;
  }
}

double tpf_vt_to_p_(double *psat, const double *v, const double *T, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  switch (s.eos.code) {
    case code::kEosMbwr:
      return mbwrx_vt_to_p_(psat, v, T, &s.eos.rank, &s.slot);
    case code::kEosSimpleWater: {
      const double p = tpf_simple_p_(v, T, &s.eos.rank);
      double v_v = 0.0, v_l = 0.0;
      tpf_simple_satt_(T, &v_v, &v_l, psat);
      return p;
    }
    case code::kEosHelmholtz: {
      const double rho = 1.0 / *v;
      return helmholtz_trho_to_p_(&rho, T, psat, &s.eos.rank, &s.slot);
    }
    case code::kEosPengRobinson:
      return peng_robinson_vt_to_p_(psat, v, T, &s.eos.rank, &s.slot);
    default:
      return 0.0;
  }
}

}  // extern "C"
