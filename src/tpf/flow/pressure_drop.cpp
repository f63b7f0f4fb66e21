// Frictional and singular pressure losses of a flow path as functions of the
// mass flux G, with their derivatives for the pipes' Newton solve. The
// upstream state comes from the flow record's scratch fields that the
// flow-properties step filled just before.
#include <cmath>
#include <cstdio>

#include "runtime/memo/exact_memo.h"
#include "runtime/messages.h"
#include "tpf/tpf_core.h"

namespace {

constexpr double kLaminarRe = 100.0;          // 64/Re up to here
constexpr double kFullyTurbulentRe = 130000.0;  // the roughness limit from here
constexpr double kStandingRe = 1e-6;          // below: a finite factor for a standing fluid
constexpr double kStandingFactor = 6.4e7;
constexpr double kChurchillC = 2.457;
constexpr double kChurchillExp = 0.9;
constexpr double kGravity = 9.81;
// The multiplier correlation's derivative at G = 0, where G^-0.16 diverges:
// large and finite so that a Newton step from rest stays finite.
constexpr double kDerivativeAtRest = 1e30;

// The roughness term of Churchill's equation at Re and its logarithmic
// derivative: e = -2.457 ln(b + 0.27 eps_rel), b = (7/Re)^0.9, and
// Re de/dRe = 2.457 * 0.9 b / (b + 0.27 eps_rel).
struct Roughness {
  double b, e, Re_de;
};
Roughness RoughnessTerm(double Re, double eps_rel) {
  Roughness r;
  r.b = std::pow(7.0 / Re, kChurchillExp);
  const double sum = r.b + 0.27 * eps_rel;
  r.e = -kChurchillC * std::log(sum);
  r.Re_de = kChurchillC * kChurchillExp * r.b / sum;
  return r;
}

// The factor and Re df/dRe of Churchill's equation over the three ranges
// above the laminar one (Re > 100).
struct Factor {
  double f, Re_df;
};
Factor ChurchillFormula(double Re, double eps_rel) {
  const Roughness r = RoughnessTerm(Re, eps_rel);
  if (Re >= kFullyTurbulentRe) {
    const double f = 8.0 / (r.e * r.e);
    return {f, -2.0 * f * r.Re_de / r.e};
  }
  const double A = std::pow(r.e, 16.0);
  const double B = std::pow(37530.0 / Re, 16.0);
  const double laminar = std::pow(8.0 / Re, 12.0);
  const double S = laminar + std::pow(A + B, -1.5);
  const double f = 8.0 * std::pow(S, 1.0 / 12.0);
  // Re dS/dRe, with Re dA/dRe = 16 e^15 (Re de/dRe) and Re dB/dRe = -16 B.
  const double Re_dA = 16.0 * std::pow(r.e, 15.0) * r.Re_de;
  const double Re_dS = -12.0 * laminar - 1.5 * std::pow(A + B, -2.5) * (Re_dA - 16.0 * B);
  return {f, f * Re_dS / (12.0 * S)};
}

// The factors of the last Reynolds numbers asked for. The pipes' Newton
// solves and the Jacobian columns that leave a path's upstream state as it
// was ask again at the very same Re: over ./run.sh's 20 s run two requests
// in three find their answer here instead of in seven powers and a logarithm.
qor::Remembered<&ChurchillFormula, 8> gChurchill;  // 256 entries, 8 kB

// Friction at one mass flux and viscosity: f, phi = f G and phi' = dphi/dG.
struct Friction {
  double f = 0, phi = 0, dphi = 0;
};
Friction FrictionAt(double G, double mu, double D, double eps_rel, bool iterative) {
  Friction r;
  if (iterative) {
    tpf_iter_dp_(&G, &r.f, &r.phi, &r.dphi, &D, &mu, &eps_rel);
  } else {
    tpf_noiter_dp_(&G, &r.f, &r.phi, &D, &mu, &eps_rel);
  }
  return r;
}

// The losses before the L/(2D) scaling.
struct Drop {
  double dp = 0, ddp = 0;
};

// What depends on the upstream state alone, evaluated at the first iteration
// of a Newton solve (or at a single evaluation) and kept for the rest of it.
struct StateFactors {
  double K = 0;       // the multiplier constant of index 4
  double cube = 0;    // (1 - x)^(1/3), index 5
  double x3 = 0;      // x^3, index 5
  double s = 0;       // sqrt(x (1 - x)), index 6
};
StateFactors gFrozen;

// The two-phase multiplier of Friedel's form on the liquid-only drop, with
// the Froude and Weber groups at the upstream density rho; their G^-0.16
// stays outside for the Newton derivative. ratio_mu is mu_v / mu_l.
double FriedelConstant(double x, double rho, double rho_l, double rho_v, double ratio_mu,
                       double D, double sigma) {
  const double groups = std::pow(1.0 / (D * kGravity * rho * rho), 0.045) *
                        std::pow(D / (rho * sigma), 0.035);
  return 3.24 * std::pow(x, 0.78) * std::pow(1.0 - x, 0.24) * std::pow(rho_l / rho_v, 0.91) *
         std::pow(ratio_mu, 0.19) * std::pow(1.0 - ratio_mu, 0.7) / rho_l / groups;
}

// The flux powers of the multiplier term, in the Newton solve and at once.
double FluxPowerNewton(double G) { return std::pow(G, -0.16); }
double FluxPowerAtOnce(double G) { return std::pow(G, 0.84); }

// Remembered: the upstream state of a path is the same for every Jacobian
// column that leaves it alone, and its flux settles as the Newton solve
// converges.
qor::Remembered<&FriedelConstant> gFriedelConstant;
qor::Remembered<&FluxPowerNewton> gFluxPower;
qor::Remembered<&FluxPowerAtOnce> gFluxPowerAtOnce;

double MultiplierConstant(const TPF_flow &flow, const TpfFlowPath &path, double D) {
  const double unused = 0.0;
  const double sigma = tpf_sigma_(&unused, &flow.T, &path.fluid);
  return gFriedelConstant(flow.x, flow.rho, flow.rho_l, flow.rho_v, flow.mu_v / flow.mu_l, D,
                          sigma);
}

Drop Homogeneous(const TPF_flow &flow, double G, double D, double eps_rel, bool iterative,
                 double *f_l, double *f_v) {
  const Friction fr = FrictionAt(G, flow.mu, D, eps_rel, iterative);
  *f_l = *f_v = fr.f;
  Drop d;
  d.dp = G * fr.phi * flow.sv;
  if (iterative) d.ddp = (fr.phi + G * fr.dphi) * flow.sv;
  return d;
}

Drop LiquidOnlyMultiplier(const TPF_flow &flow, double G, double D, double eps_rel,
                          bool iterative, double *f_l, double *f_v) {
  const double x = flow.x;
  const Friction l = FrictionAt(G, flow.mu_l, D, eps_rel, iterative);
  const Friction v = FrictionAt(G, flow.mu_v, D, eps_rel, iterative);
  *f_l = l.f;
  *f_v = v.f;
  const double a = (1.0 - x) * (1.0 - x) / flow.rho_l, b = x * x / flow.rho_v;
  const double S = a * l.phi + b * v.phi;
  const double K = gFrozen.K;
  Drop d;
  if (!iterative) {
    d.dp = G * S + K * l.phi * gFluxPowerAtOnce(G);
    return d;
  }
  if (G == 0.0) {
    d.ddp = kDerivativeAtRest;
    return d;
  }
  const double dS = a * l.dphi + b * v.dphi;
  const double g16 = gFluxPower(G);
  d.dp = G * (S + K * l.phi * g16);
  d.ddp = S + K * l.phi * g16 + G * dS + K * g16 * (G * l.dphi - 0.16 * l.phi);
  return d;
}

Drop TwoFactorInterpolation(const TPF_flow &flow, double G, double D, double eps_rel,
                            bool iterative, double *f_l, double *f_v) {
  const double x = flow.x;
  const Friction lf = FrictionAt(G, flow.mu_l, D, eps_rel, iterative);
  const Friction vf = FrictionAt(G, flow.mu_v, D, eps_rel, iterative);
  *f_l = lf.f;
  *f_v = vf.f;
  // Liquid-only and vapour-only drops, blended by the quality factors.
  auto blend = [&](double l, double g) {
    return (l + 2.0 * x * (g - l)) * gFrozen.cube + g * gFrozen.x3;
  };
  Drop d;
  d.dp = blend(G * lf.phi / flow.rho_l, G * vf.phi / flow.rho_v);
  if (iterative) {
    d.ddp = blend((lf.phi + G * lf.dphi) / flow.rho_l, (vf.phi + G * vf.dphi) / flow.rho_v);
  }
  return d;
}

// Each phase flows alone at its own share of the mass flux; the mixed term
// 10 sqrt(l g) couples them.
Drop SeparatedPhases(const TPF_flow &flow, double G, double D, double eps_rel, bool iterative,
                     double *f_l, double *f_v) {
  const double x = flow.x;
  const Friction lf = FrictionAt(G * (1.0 - x), flow.mu_l, D, eps_rel, iterative);
  const Friction vf = FrictionAt(G * x, flow.mu_v, D, eps_rel, iterative);
  *f_l = lf.f;
  *f_v = vf.f;
  const double l = G * (1.0 - x) * lf.phi / flow.rho_l;
  const double g = G * x * vf.phi / flow.rho_v;
  Drop d;
  d.dp = l + g + 10.0 * std::sqrt(l * g);
  if (iterative) {
    const double dl = (lf.phi + G * (1.0 - x) * lf.dphi) / flow.rho_l;
    const double dg = (vf.phi + G * x * vf.dphi) / flow.rho_v;
    // d sqrt(l g)/dG = s/2 (dl r + dg / r), with r the square root of the
    // ratio of the two phases' drops per unit of their mass flux.
    const double r = std::sqrt((vf.phi / flow.rho_v) / (lf.phi / flow.rho_l));
    d.ddp = (1.0 - x) * dl + x * dg + 5.0 * gFrozen.s * (dl * r + dg / r);
  }
  return d;
}

// One message per path and run, shared by the frictional and singular losses.
void ReportUnknownOnce(TpfFlowPath &path, const char *message) {
  if (path.msg_printed != 0) return;
  path.msg_printed = 1;
  qorfprintf(stderr, "%s", message);
  std::fflush(stderr);
}

}  // namespace

extern "C" {

double ff_churchill_(const double *Re, const double *eps_rel) {
  if (*Re <= kLaminarRe) return *Re < kStandingRe ? kStandingFactor : 64.0 / *Re;
  return gChurchill(*Re, *eps_rel).f;
}

// For a standing fluid phi keeps its laminar value 64 mu / D rather than f G,
// so the friction of a pipe at rest has a finite slope.
void tpf_iter_dp_(const double *G, double *f, double *phi, double *dphi, const double *D,
                  const double *mu, const double *eps_rel) {
  const double Re = *G * *D / *mu;
  if (Re <= kLaminarRe) {
    *phi = 64.0 * *mu / *D;
    *dphi = 0.0;
    *f = Re < kStandingRe ? kStandingFactor : *phi / *G;
    return;
  }
  const Factor c = gChurchill(Re, *eps_rel);
  *f = c.f;
  *phi = c.f * *G;
  *dphi = c.f + c.Re_df;  // Re is proportional to G: G df/dG = Re df/dRe
}

void tpf_noiter_dp_(const double *G, double *f, double *phi, const double *D, const double *mu,
                    const double *eps_rel) {
  const double Re = *G * *D / *mu;
  *f = ff_churchill_(&Re, eps_rel);
  *phi = *f * *G;
}

void tpf_regular_dp_(const double *G, double *dp, double *ddp, double *f_l, double *f_v,
                     const int *index, const double *L, const double *D, const double *eps_rel,
                     const int *iter, const int *iterative, const int *path) {
  TPF_flow &flow = tpf::FlowOrExit("tpf_regular_dp_");
  TpfFlowPath &p = tpf::PathOrExit(flow, *path, "tpf_regular_dp_");
  const bool derivative = *iterative != 0;
  const bool first = *iter == 0 || !derivative;
  const double x = flow.x;
  if (first) {
    switch (*index) {
      case 1: flow.mu = 1.0 / (x / flow.mu_v + (1.0 - x) / flow.mu_l); break;
      case 2: flow.mu = x * flow.mu_v + (1.0 - x) * flow.mu_l; break;
      case 3: flow.mu = (x * flow.nu_v + (1.0 - x) * flow.nu_l) * flow.rho; break;
      case 4: gFrozen.K = MultiplierConstant(flow, p, *D); break;
      case 5:
        gFrozen.cube = std::cbrt(1.0 - x);
        gFrozen.x3 = x * x * x;
        break;
      case 6: gFrozen.s = std::sqrt(x * (1.0 - x)); break;
      default: break;
    }
  }

  Drop d;
  switch (*index) {
    case 0:
    case 1:
    case 2:
    case 3: d = Homogeneous(flow, *G, *D, *eps_rel, derivative, f_l, f_v); break;
    case 4: d = LiquidOnlyMultiplier(flow, *G, *D, *eps_rel, derivative, f_l, f_v); break;
    case 5: d = TwoFactorInterpolation(flow, *G, *D, *eps_rel, derivative, f_l, f_v); break;
    case 6: d = SeparatedPhases(flow, *G, *D, *eps_rel, derivative, f_l, f_v); break;
    default:
      ReportUnknownOnce(p, "\n Two-Phase pressure correlation index unknown \n");
      break;
  }
  if (*index == 4 || *index == 5) p.has_lo_vo = 1;

  const double scale = *L / (2.0 * *D);
  *dp = d.dp * scale;
  *ddp = derivative ? d.ddp * scale : 0.0;
}

void tpf_singular_dp_(double G, double *dp, double *ddp, int type, double /*D*/, int /*iter*/,
                      int want, int path, int /*fluid*/) {
  TPF_flow &flow = tpf::FlowOrExit("tpf_singular_dp_");
  TpfFlowPath &p = tpf::PathOrExit(flow, path, "tpf_singular_dp_");
  *dp = 0.0;
  *ddp = 0.0;
  double zeta;  // the loss in velocity heads
  switch (type) {
    case 1: zeta = p.zeta; break;
    case 2: zeta = 1.0; break;
    case 0: return;
    default:
      ReportUnknownOnce(p, "\n Singular pressure correlation index unknown \n");
      return;
  }
  *dp = 0.5 * zeta * flow.sv * G * G;
  if (want == 1) *ddp = zeta * flow.sv * G;
}

}  // extern "C"
