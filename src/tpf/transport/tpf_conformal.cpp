// The conformal state of a reference fluid: the temperature and density at
// which its reduced residual Helmholtz energy and compressibility factor equal
// given targets, by a damped two-variable Newton method on the reference's
// residual Helmholtz functional in (tau, delta).
//
// Newton on an equation of state wanders where the isotherm is mechanically
// unstable (dp/drho < 0): such a pass only moves the point out of that region,
// denser on the liquid side and hotter on the gas side. Steps are clamped to
// 20 % so that tau and delta stay positive. A solve still running after 50
// passes hands back the caller's start point, which is the simple
// corresponding-states estimate and always usable.
#include <cmath>

#include "frontend_services.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"
#include "tpf/tpf_transport.h"
#include "tpf_shape_factors.h"

namespace {

constexpr int kMaxPasses = 50;
constexpr double kResidualTolerance = 1e-7;
constexpr double kStepTolerance = 1e-12;
constexpr double kSingularJacobian = 1e-16;
constexpr double kMaxRelativeStep = 0.2;

// The no-solve test of a dilute state.
constexpr double kDiluteZ = 0.3;
constexpr double kDilutePressureRatio = 1.1;

double ClampedStep(double step, double value) {
  const double size = std::fmin(std::fabs(step), kMaxRelativeStep * value);
  return step >= 0.0 ? size : -size;
}

}  // namespace

extern "C" {

double tpf_conformal_td_(double *rho0, double *T0, const double *fres, const double *Z,
                         const int *ref) {
  const TpfPropertyTable &t = *tpf::PropertyTable();
  const int *rank = &tpf::EosModel(t, *ref).rank;
  const double Tred = tpf::ReducingTemperature(t, *ref);
  const double rhoRed = tpf::ReducingDensity(t, *ref);
  const double rhoC = tpf::CriticalPoint(t, *ref).rho;

  const double entryT = *T0, entryRho = *rho0;
  double tau = Tred / *T0;
  double delta = *rho0 / rhoRed;
  int pass = 0;
  while (pass < kMaxPasses) {
    ++pass;
    const double alpha = a0_h1_(&delta, &tau, rank);
    const double ad = da0_drho0_h1_(&delta, &tau, rank);
    const double add = d2a0_drho02_h1_(&delta, &tau, rank);
    const double M = delta * ad;
    const double R = 1.0 + 2.0 * M + delta * delta * add;
    if (R < 0.0) {
      if (rhoRed * delta > rhoC) {
        delta *= 1.04;
      } else {
        tau *= 0.96;
      }
      continue;
    }
    const double e1 = *fres - alpha;
    const double e2 = (*Z - 1.0) - M;
    if (std::fabs(e1) + std::fabs(e2) < kResidualTolerance) break;

    const double j11 = da0_dt0_h1_(&delta, &tau, rank);
    const double j12 = ad;
    const double j21 = delta * d2a0_dt0drho0_h1_(&delta, &tau, rank);
    const double j22 = ad + delta * add;
    const double det = j11 * j22 - j21 * j12;
    double dtau, ddelta;
    if (std::fabs(det) < kSingularJacobian) {
      dtau = 0.05 * tau;
      ddelta = -0.05 * delta;
    } else {
      dtau = (j22 * e1 - j12 * e2) / det;
      ddelta = (j11 * e2 - j21 * e1) / det;
    }
    tau += ClampedStep(dtau, tau);
    delta += ClampedStep(ddelta, delta);
    if (std::fabs(dtau) + std::fabs(ddelta) < kStepTolerance) break;
  }
  *T0 = Tred / tau;
  *rho0 = rhoRed * delta;
  // The counter, not convergence, decides: a solve that used every pass is
  // not trusted, even when its last pass met the tolerance.
  if (pass == kMaxPasses) {
    *T0 = entryT;
    *rho0 = entryRho;
  }
  return 0.0;
}

}  // extern "C"

namespace tpf::transport {

ConformalTargets TargetsOf(int slot, double rho, double T) {
  return {Frontend().fres(&rho, &T, &slot), Frontend().z(&rho, &T, &slot)};
}

ShapeFactors ShapeFactorsAgainst(int slot, int target, double T, double rho_m,
                                 const ConformalTargets &targets) {
  const TpfPropertyTable &t = *tpf::PropertyTable();
  const StatePoint crit = CriticalPoint(t, slot);
  const StatePoint critTarget = CriticalPoint(t, target);
  ShapeFactors s{};
  s.T0 = T * critTarget.T / crit.T;
  s.rho0 = rho_m * critTarget.rho / crit.rho;
  // kPa: J/(mol K) x K x mol/dm3.
  const double p0 = targets.Z * GasConstantEos(t, slot) * s.T0 * s.rho0;
  if (targets.Z > kDiluteZ && p0 < kDilutePressureRatio * critTarget.p &&
      s.rho0 < critTarget.rho) {
    s.f = crit.T / critTarget.T;
    s.h = critTarget.rho / crit.rho;
    s.solved = false;
    return s;
  }
  tpf_conformal_td_(&s.rho0, &s.T0, &targets.fres, &targets.Z, &target);
  s.f = T / s.T0;
  s.h = s.rho0 / rho_m;
  s.solved = true;
  return s;
}

SecondStage SecondStageAgainst(const ShapeFactors &fluid, int slot, int second, double T,
                               double rho_m, const ConformalTargets &targets) {
  const ShapeFactors onSecond = ShapeFactorsAgainst(slot, second, T, rho_m, targets);
  SecondStage s{};
  s.f = fluid.f / onSecond.f;
  s.h = fluid.h / onSecond.h;
  s.T = T * s.f / fluid.f;
  s.rho_m = rho_m * fluid.h / s.h;
  return s;
}

}  // namespace tpf::transport
