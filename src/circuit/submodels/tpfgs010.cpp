// State sensor on a two-phase volume. Its macro piece works out the fluid's
// whole thermodynamic and transport state from the volume's pressure and
// density, keeps it in the real store (SI) and returns one property with an
// offset and a gain; the run function, later in the same evaluation,
// publishes the kept state. In the two-phase region the heat capacities and
// the Prandtl number are mass-fraction averages of the saturated phases, the
// viscosity follows the homogeneous kinematic mixing and the conductivity
// follows from those three.
#include <algorithm>

#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "runtime/qorutils.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

enum Real { kOffset, kGain };
enum Integer { kFluid, kObserved };
constexpr int kComponent = 0;

// The real store, SI units.
enum Store {
  kT, kH, kX, kDeltaT, kDeltaP, kMu, kCp, kLambda, kPr, kSigma, kS, kU, kF, kG, kCv, kPc, kVc, kTc
};

constexpr double kKelvin = 273.15;

// The observed property in its published unit; 0 for a setting the
// initialisation rules out.
double Observed(int property, double p, double rho, const double *RS) {
  switch (property) {
    case 1: return p * 1e-5;
    case 2: return rho;
    case 3: return 1.0 / rho;
    case 4: return RS[kT] - kKelvin;
    case 5: return RS[kU] * 0.001;
    case 6: return RS[kH] * 0.001;
    case 7: return RS[kS] * 0.001;
    case 8: return RS[kCp];
    case 9: return RS[kCv];
    case 10: return RS[kF] * 0.001;
    case 11: return RS[kG] * 0.001;
    case 12: return RS[kX];
    case 13: return RS[kDeltaT];
    case 14: return RS[kDeltaP] * 1e-5;
    case 15: return RS[kMu];
    case 16: return RS[kLambda];
    case 17: return RS[kPr];
    case 18: return RS[kSigma];
    default: return 0.0;
  }
}

// Transport and heat capacities of a single-phase state, and its entropy.
void SinglePhase(double rho, double T, const int *component, const int *fluid, double *RS) {
  double dpdT = 0.0, dpdv = 0.0;
  RS[kMu] = tpf_mu_1p_(&rho, &T, component);
  RS[kCp] = tpf_cp_1p_(&rho, &T, &dpdT, &dpdv, &RS[kCv], component);
  RS[kLambda] = tpf_lam_1p_(&rho, &T, component);
  RS[kPr] = RS[kMu] * RS[kCp] / RS[kLambda];
  RS[kS] = tpf_s_2_(&rho, &T, fluid);
}

// The same for a saturated mixture of vapour mass fraction x from its
// saturated phases at T.
void TwoPhase(double rho, double T, double x, double rho_v, double rho_l, const int *component,
              const int *fluid, double *RS) {
  double mu_v, mu_l, lam_v, lam_l;
  double dpdT_v, dpdT_l, dpdv_v, dpdv_l, cv_v, cv_l, cp_v, cp_l;
  tpf_mu_2p_(&rho_v, &rho_l, &T, &mu_v, &mu_l, component);
  tpf_cp_2p_(&rho_v, &rho_l, &T, &dpdT_v, &dpdT_l, &dpdv_v, &dpdv_l, &cv_v, &cv_l, &cp_v, &cp_l,
             component);
  tpf_lam_2p_(&rho_v, &rho_l, &T, &lam_v, &lam_l, component);
  const double Pr_v = mu_v * cp_v / lam_v, Pr_l = mu_l * cp_l / lam_l;
  RS[kMu] = rho * (x * mu_v / rho_v + (1.0 - x) * mu_l / rho_l);
  RS[kCp] = x * cp_v + (1.0 - x) * cp_l;
  RS[kPr] = x * Pr_v + (1.0 - x) * Pr_l;
  RS[kLambda] = RS[kMu] * RS[kCp] / RS[kPr];
  RS[kS] = (1.0 - x) * tpf_s_2_(&rho_l, &T, fluid) + x * tpf_s_2_(&rho_v, &T, fluid);
  RS[kCv] = x * cv_v + (1.0 - x) * cv_l;
}

}  // namespace

extern "C" {

void tpfgs010in_(int *n, double *, int *IP, double *, int *, double *zero1, double *zero2) {
  *zero1 = 0.0;
  *zero2 = 0.0;
  CheckFrame frame("TPFGS010", *n);
  const int fluid = qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  if (qorcircuit::OutsideFluidRange(fluid)) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  if (IP[kObserved] < 1 || IP[kObserved] > 18)
    frame.Fail("\nfluid property observed at port 2  must be in range [1..18].\n");
  frame.Finish();
}

double tpfgs010_macro0_(int *, double *P, double *D, double *C, double *RP, int *IP, double *RS,
                        int *IS) {
  const qorcircuit::PressuresInPa inPa{P};
  const int *fluid = &IP[kFluid];
  const int *component = &IS[kComponent];
  if (firstc_()) {
    IS[kComponent] = static_cast<int>(*C);
    tpf_crit_(&RS[kPc], &RS[kVc], &RS[kTc], fluid);
  }
  double x, rho_v, rho_l, Tsat;
  int state;  // not used: a sensor only observes
  tpf_thermo_2_(component, P, D, &RS[kT], &RS[kH], &x, &rho_v, &rho_l, &Tsat, &state);
  const double p = *P, rho = *D, T = RS[kT];
  RS[kDeltaT] = p <= RS[kPc] ? T - Tsat : T - RS[kTc];
  RS[kDeltaP] = p - RS[kPc];
  if (x <= 0.0 || x >= 1.0)
    SinglePhase(rho, T, component, fluid, RS);
  else
    TwoPhase(rho, T, x, rho_v, rho_l, component, fluid, RS);
  RS[kU] = RS[kH] - p / rho;
  RS[kF] = RS[kU] - T * RS[kS];
  RS[kG] = RS[kH] - T * RS[kS];
  const double unused = 0.0;
  RS[kSigma] = tpf_sigma_(&unused, &T, fluid);
  RS[kX] = std::clamp(x, 0.0, 1.0);
  return (Observed(IP[kObserved], p, rho, RS) - RP[kOffset]) * RP[kGain];
}

void tpfgs010_(int *, double *, double *, double *zero1, double *zero2, double *, double *P,
               double *D, double *, double *v, double *T, double *u, double *h, double *s,
               double *cp, double *cv, double *f, double *g, double *x, double *dTsat, double *dpc,
               double *mu, double *lambda, double *Pr, double *sigma, double *, int *, double *RS,
               int *) {
  // The two zero outputs take the round trip with the port pressure, as the
  // converting neighbours' pressures do.
  const qorcircuit::PressuresInPa inPa{zero1, zero2, P};
  *v = 1.0 / *D;
  *T = RS[kT] - kKelvin;
  *u = RS[kU] / 1000.0;
  *h = RS[kH] / 1000.0;
  *s = RS[kS] / 1000.0;
  *cp = RS[kCp];
  *cv = RS[kCv];
  *f = RS[kF] / 1000.0;
  *g = RS[kG] / 1000.0;
  *x = RS[kX];
  *dTsat = RS[kDeltaT];
  *dpc = RS[kDeltaP] / 1e5;
  *mu = RS[kMu];
  *lambda = RS[kLambda];
  *Pr = RS[kPr];
  *sigma = RS[kSigma];
}

}  // extern "C"
