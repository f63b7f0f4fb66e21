// Shape factors of a fluid against a target slot, the common first stage of
// the corresponding-states transport engines.
//
// The fluid's state (T, rho_m) is mapped onto the target at the conformal
// state (T0, rho0) where both have the same reduced residual Helmholtz energy
// and compressibility; then f = T / T0 and h = rho0 / rho_m. A dilute state
// (Z > 0.3 with the start point below the target's critical density and
// 1.1 times its critical pressure) is close enough to the ideal gas that the
// critical ratios are kept without a solve; a solve that does not converge
// leaves the same critical-ratio start point.
#ifndef QOR_TPF_TRANSPORT_SHAPE_FACTORS_H
#define QOR_TPF_TRANSPORT_SHAPE_FACTORS_H

namespace tpf::transport {

// The conformal targets of a fluid at its state: a_res / (R T) and p / (rho R T).
struct ConformalTargets {
  double fres, Z;
};

// The targets of a slot at rho (kg/m3) and T (K), asked from the front end
// once per engine call.
ConformalTargets TargetsOf(int slot, double rho, double T);

struct ShapeFactors {
  double f, h;     // T / T0 and rho0 / rho_m
  double T0, rho0; // the conformal state on the target, K and mol/dm3
  bool solved;     // false: the critical ratios were kept without a solve
};

// Shape factors of the fluid of `slot` at T (K) and molar density rho_m
// (mol/dm3), whose targets are given, against the target slot `target`.
ShapeFactors ShapeFactorsAgainst(int slot, int target, double T, double rho_m,
                                 const ConformalTargets &targets);

// A second target seen through the first mapping. The fluid's shape factors
// against its target are divided by those of the fluid against `second` (a
// constituent of a mixture, or a constituent's own first constituent), which
// leaves the shape factors of `second` against the first target; T and rho_m
// are the state (K, mol/dm3) at which `second` stands for the fluid. With the
// critical ratios kept f = fluid.f Tc_second / Tc; after a solve f = fluid.f
// T_second / T, with T_second the solved temperature on `second`.
struct SecondStage {
  double f, h;
  double T, rho_m;
};
SecondStage SecondStageAgainst(const ShapeFactors &fluid, int slot, int second, double T,
                               double rho_m, const ConformalTargets &targets);

}  // namespace tpf::transport

#endif
