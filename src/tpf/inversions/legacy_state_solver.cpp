// The older state solver on the specific volume, kept for submodels written
// against it, and the three-branch limiter of the same generation. The older
// solver gives T, h and x without derivatives; outside a free evaluation it
// reports a state outside the validity domain as a crossing to locate instead
// of printing.
#include <cmath>

#include "tpf/components/component_access.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/global_system.h"
#include "tpf/components/state_validity.h"
#include "tpf/tpf_core.h"

namespace {

// The single-phase temperature: from the last temperature once the run is
// past its start (or for a pressure source), else from the saturation
// temperature; a failed inversion below the critical pressure is tried again
// from the saturation temperature.
double SinglePhaseTemperature(const TpfComponent &c, const TPF_iconesp &r, bool subcritical) {
  const bool from_last = r.past_start != 0 || c.is_psource != 0;
  double guess = from_last ? c.T_last : c.Tsat;
  double T = tpf_temp_(&c.p, &c.rho, &guess, &c.fluid);
  if (subcritical && std::isnan(T)) {
    guess = c.Tsat;
    T = tpf_temp_(&c.p, &c.rho, &guess, &c.fluid);
  }
  return T;
}

enum Branch { kLow = 0, kValue = 1, kHigh = 2 };

int BranchOf(double value, double low, double high) {
  if (low > value) return kLow;
  return value > high ? kHigh : kValue;
}

}  // namespace

extern "C" {

void tpf_pseudo_(int index) {
  TpfComponent &c = tpf::Component(index);
  const TpfFluid &f = tpf::Fluid(c.fluid);
  const TPF_iconesp &r = *tpf::Registry();

  double v_v = 0.0, v_l = 0.0, Tsat = 0.0;
  c.dpsatdT = tpf_dpdtsat_(&c.p, &v_v, &v_l, &Tsat, &c.fluid);
  c.v_v = v_v;
  c.v_l = v_l;
  c.Tsat = Tsat;
  c.rho_v = 1.0 / v_v;
  c.rho_l = 1.0 / v_l;

  // At or above the critical pressure the saturation answer's liquid volume
  // is -1.
  const bool subcritical = v_l > 0.0;
  double u = 0.0;
  if (subcritical) c.x = (c.v - v_l) / std::fabs(v_v - v_l);
  if (subcritical && c.x >= 0.0 && c.x <= 1.0) {
    c.T = Tsat;
    c.u_v = tpf_u_(&v_v, &c.T, &c.fluid);
    c.u_l = tpf_u_(&v_l, &c.T, &c.fluid);
    u = c.u_l + c.x * (c.u_v - c.u_l);
  } else {
    if (!subcritical) c.x = c.v > v_v ? 1.000000000001 : -1e-12;
    c.T = SinglePhaseTemperature(c, r, subcritical);
    u = tpf_u_(&c.v, &c.T, &c.fluid);
  }
  c.h = c.p * c.v + u;
  c.T_last = c.T;

  if (c.T <= 0.0) stepdn_();
  if (c.noticed == 0) {
    tpf::ValidityBreaches b;
    b.too_hot = c.T >= f.Tmax;
    b.too_high = c.p >= f.pmax;
    b.too_dense = c.v <= f.vmin;
    b.below_triple = c.T <= f.T_trip && c.v <= v_v;
    if (b.any()) {
      if (r.fp_flag == 0) {
        tpf::NoticeValidity(c, f, b, c.T, c.p, {1.0 / c.v, 1.0 / f.vmin});
      } else {
        int condition = 1;
        disloc_(&condition);
      }
    }
  }
  tpf::StopIfFatal(c, r.fp_flag);
}

// The branch is chosen afresh at the start of a run; afterwards it moves one
// step at a time and only in a free evaluation, and a held branch that the
// value has left is reported as a crossing.
double tpf_dlimit_(const double *value, const double *low, const double *high, int *branch) {
  const TPF_iconesp *r = tpf::Registry();
  const int fp_flag = r != nullptr ? r->fp_flag : -1;
  const int eval_count = r != nullptr ? r->eval_count : 0;
  const int wanted = BranchOf(*value, *low, *high);
  if (firstc_() || eval_count <= 2) *branch = wanted;
  if (fp_flag == 0) {
    switch (*branch) {
      case kLow:
        if (*value > *low) *branch = kValue;
        break;
      case kHigh:
        if (*value < *high) *branch = kValue;
        break;
      default:
        if (*low > *value) *branch = kLow;
        else if (*high < *value) *branch = kHigh;
        break;
    }
  }
  if (*branch != wanted) {
    int condition = 1;
    disloc_(&condition);
  }
  switch (*branch) {
    case kLow: return *low;
    case kHigh: return *high;
    default: return *value;
  }
}

}  // extern "C"
