// Reference states of a fluid's energies and entropies. Internal energy,
// enthalpy and entropy are fixed only up to constants; these operations set
// the fluid's offsets so that its enthalpy (and entropy) take the user's
// values at a chosen state, and copy the critical and triple points into the
// fluid definition, where the inversions read them.
#include "tpf/frontend/fluids.h"
#include "tpf/tpf_core.h"

namespace {

enum Choice { kSinglePhase = 1, kSaturatedLiquid = 2, kIdealGas = 3 };

// The ideal-gas reference state: 298 K at a specific volume so large that
// every residual part vanishes.
constexpr double kIdealGasVolume = 1e20;
constexpr double kIdealGasTemperature = 298.0;

// Enthalpy and entropy of the chosen reference state, without offsets, and
// the values they are to take there.
struct Reference {
  double h, s;
  double h_target, s_target;
};

// Evaluates the reference state of a choice; false for a choice without one.
// The offsets are zero (or, for the entropy of an enthalpy-only reference,
// not read) while this runs.
bool Evaluate(const double *T, const double *p, double h_ref, double s_ref, double h_ideal,
              double s_ideal, int choice, const int *fluid, Reference *r) {
  switch (choice) {
    case kSaturatedLiquid: {
      const double x = 0.0;
      double rho_v = 0.0, rho_l = 0.0, psat = 0.0;
      tpf_sat2_t_(T, &x, &rho_v, &rho_l, &psat, fluid);
      *r = {tpf_h_2_(&rho_l, T, fluid), tpf_s_2_(&rho_l, T, fluid), h_ref, s_ref};
      return true;
    }
    case kSinglePhase: {
      int phase = -1;  // no tracking: a reference state has no history
      int warning = 0;
      const double v = tpf_pt_to_v_(p, T, &phase, &warning, fluid);
      *r = {tpf_h_(&v, T, fluid), tpf_s_(&v, T, fluid), h_ref, s_ref};
      return true;
    }
    case kIdealGas: {
      const double v = kIdealGasVolume, Tg = kIdealGasTemperature;
      *r = {tpf_h_(&v, &Tg, fluid), tpf_s_(&v, &Tg, fluid), h_ideal, s_ideal};
      return true;
    }
    default:
      return false;
  }
}

void CopyCriticalAndTriplePoints(const int *fluid) {
  TpfFluid &f = tpf::Fluid(*fluid);
  tpf_crit_(&f.pc, &f.vc, &f.Tc, fluid);
  tpf_trip_(&f.p_trip, &f.v_trip, &f.T_trip, fluid);
}

void SetReference(const double *T, const double *p, double h_ref, double s_ref, double h_ideal,
                  double s_ideal, int choice, bool with_entropy, const int *fluid) {
  TpfFluid &f = tpf::Fluid(*fluid);
  f.energy_offset = 0.0;
  if (with_entropy) f.entropy_offset = 0.0;
  Reference r{};
  if (Evaluate(T, p, h_ref, s_ref, h_ideal, s_ideal, choice, fluid, &r)) {
    // Both evaluations ran before either offset moved.
    f.energy_offset = r.h_target - r.h;
    if (with_entropy) f.entropy_offset = r.s_target - r.s;
  }
  CopyCriticalAndTriplePoints(fluid);
}

}  // namespace

extern "C" {

void tpf_enthref_(const double *T, const double *p, const double *h_ref, const int *choice,
                  const int *fluid) {
  SetReference(T, p, *h_ref, 0.0, 0.0, 0.0, *choice, false, fluid);
}

void tpf_thermoref_(const double *T, const double *p, const double *h_ref, const double *s_ref,
                    const int *choice, const int *fluid) {
  SetReference(T, p, *h_ref, *s_ref, 0.0, 0.0, *choice, true, fluid);
}

void tpf_thermoref2_(const double *T, const double *p, const double *h_ref, const double *s_ref,
                     const double *h_ref_ideal, const double *s_ref_ideal, const int *choice,
                     const int *fluid) {
  SetReference(T, p, *h_ref, *s_ref, *h_ref_ideal, *s_ref_ideal, *choice, true, fluid);
}

}  // extern "C"
