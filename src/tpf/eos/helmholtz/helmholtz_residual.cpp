// The residual Helmholtz function A(rho, T) = T alpha_r(delta, tau) of a
// Helmholtz rank, in kelvin (Rs A is the residual specific Helmholtz energy),
// and the six partial derivatives the Helmholtz engine forms its properties
// from. The rank's model code says how rho and T become delta and tau: as they
// are (code 1), reduced by the slot's reducing point (code 2), or through the
// ECS (code 3) or general (code 4) base change; the chain rule then carries
// the functional's derivatives over to rho and T. Any other code has no
// residual part: A and its derivatives are 0, so the engine gives the ideal gas.
#include <cstdio>

#include "runtime/qorutils.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

extern "C" const int F_MODEL[32][2] = {
    {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 4}, {1, 2}, {1, 2}, {1, 2},  // 0-7
    {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2},  // 8-15
    {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 1}, {1, 1}, {1, 1}, {1, 1},  // 16-23
    {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {0, 0},  // 24-31
};

namespace {

enum ModelCode { kRaw = 1, kReduced = 2, kEcs = 3, kGeneral = 4 };

bool HasResidual(int code) { return code >= kRaw && code <= kGeneral; }

// delta and tau of a state with their first and mixed derivatives in T and rho
// (the second rho derivatives vanish: every reduction is linear in rho).
struct Reduced {
  double delta, tau;
  double tau_T, delta_T, tau_rho, delta_rho;
  double tau_TT, delta_TT, tau_Trho, delta_Trho;
};

// Column 24 (density reduction) and column 22 (reducing temperature) of a slot.
struct ReducingPoint {
  double density_factor, temperature;
};

ReducingPoint ReducingPointOf(int slot) {
  const TpfPropertyTable *table = tpf::PropertyTable();
  if (table == nullptr || slot < 0 || slot >= TPF_PROPERTY_SLOTS) {
    qorfprintf(stderr, "\nResidual Helmholtz function: no property table entry for slot %d.\n",
               slot);
    QorExit(1);
  }
  return ReducingPoint{tpf::DensityReduction(*table, slot), tpf::ReducingTemperature(*table, slot)};
}

Reduced Reduce(double rho, double T, int code, int rank, int slot) {
  Reduced r{};
  switch (code) {
    case kRaw:
      r.delta = rho;
      r.tau = T;
      r.tau_T = 1.0;
      r.delta_rho = 1.0;
      break;
    case kReduced: {
      const ReducingPoint point = ReducingPointOf(slot);
      r.delta = rho * point.density_factor;
      r.tau = point.temperature / T;
      r.tau_T = -r.tau / T;
      r.delta_rho = point.density_factor;
      break;
    }
    case kEcs: {
      double tau_TTT, delta_TTT, delta_TTrho, again;
      base_change_ecs_(&rho, &T, &r.delta, &r.tau, &r.tau_T, &r.delta_T, &r.delta_rho,
                       &r.tau_TT, &r.delta_TT, &r.delta_Trho, &tau_TTT, &delta_TTT,
                       &delta_TTrho, &again, &rank, &slot);
      break;
    }
    default: {
      double tau_TTT, delta_TTT, tau_TTrho, delta_TTrho, again1, again2;
      base_change_general_(&rho, &T, &r.delta, &r.tau, &r.tau_T, &r.delta_T, &r.tau_rho,
                           &r.delta_rho, &r.tau_TT, &r.delta_TT, &r.tau_Trho, &r.delta_Trho,
                           &tau_TTT, &delta_TTT, &tau_TTrho, &delta_TTrho, &again1, &again2,
                           &rank, &slot);
      break;
    }
  }
  return r;
}

// The functional and its derivatives at the reduced state of one call.
class Alpha {
 public:
  Alpha(const Reduced &r, int rank) : delta_(r.delta), tau_(r.tau), rank_(rank) {}
  double a() const { return a0_h1_(&delta_, &tau_, &rank_); }
  double d() const { return da0_drho0_h1_(&delta_, &tau_, &rank_); }
  double t() const { return da0_dt0_h1_(&delta_, &tau_, &rank_); }
  double dd() const { return d2a0_drho02_h1_(&delta_, &tau_, &rank_); }
  double tt() const { return d2a0_dt02_h1_(&delta_, &tau_, &rank_); }
  double td() const { return d2a0_dt0drho0_h1_(&delta_, &tau_, &rank_); }
  double ddd() const { return d3a0_drho03_h1_(&delta_, &tau_, &rank_); }
  double ttt() const { return d3a0_dt03_h1_(&delta_, &tau_, &rank_); }
  double dtt() const { return d3a0_drho0dt02_h1_(&delta_, &tau_, &rank_); }
  double tdd() const { return d3a0_dt0drho02_h1_(&delta_, &tau_, &rank_); }

 private:
  double delta_, tau_;
  int rank_;
};

// Runs one A-function: 0 without a residual part, else formula(code, state,
// reduced variables, functional).
template <class Formula>
double Evaluate(const double *rho, const double *T, const int *code, const int *rank,
                const int *slot, Formula &&formula) {
  const int model = *code;
  if (!HasResidual(model)) return 0.0;
  const Reduced r = Reduce(*rho, *T, model, *rank, *slot);
  return formula(model, *T, r, Alpha(r, *rank));
}

}  // namespace

extern "C" {

double A_(const double *rho, const double *T, const int *code, const int *rank,
          const int *slot) {
  return Evaluate(rho, T, code, rank, slot,
                  [](int, double t, const Reduced &, const Alpha &alpha) { return t * alpha.a(); });
}

double dA_dt_(const double *rho, const double *T, const int *code, const int *rank,
              const int *slot) {
  return Evaluate(rho, T, code, rank, slot,
                  [](int model, double t, const Reduced &r, const Alpha &alpha) {
                    if (model == kRaw) return alpha.a() + t * alpha.t();
                    if (model == kReduced) return alpha.a() - r.tau * alpha.t();
                    return alpha.a() + t * r.tau_T * alpha.t() + t * r.delta_T * alpha.d();
                  });
}

double dA_drho_(const double *rho, const double *T, const int *code, const int *rank,
                const int *slot) {
  return Evaluate(rho, T, code, rank, slot,
                  [](int model, double t, const Reduced &r, const Alpha &alpha) {
                    if (model != kGeneral) return t * r.delta_rho * alpha.d();
                    return t * (r.tau_rho * alpha.t() + r.delta_rho * alpha.d());
                  });
}

double d2A_dt2_(const double *rho, const double *T, const int *code, const int *rank,
                const int *slot) {
  return Evaluate(rho, T, code, rank, slot,
                  [](int model, double t, const Reduced &r, const Alpha &alpha) {
                    if (model == kRaw) return 2.0 * alpha.t() + t * alpha.tt();
                    if (model == kReduced) return r.tau * r.tau / t * alpha.tt();
                    return (2.0 * r.tau_T + t * r.tau_TT) * alpha.t() +
                           (2.0 * r.delta_T + t * r.delta_TT) * alpha.d() +
                           t * r.tau_T * r.tau_T * alpha.tt() +
                           t * r.delta_T * r.delta_T * alpha.dd() +
                           2.0 * t * r.tau_T * r.delta_T * alpha.td();
                  });
}

double d2A_drho2_(const double *rho, const double *T, const int *code, const int *rank,
                  const int *slot) {
  return Evaluate(rho, T, code, rank, slot,
                  [](int model, double t, const Reduced &r, const Alpha &alpha) {
                    if (model != kGeneral) return t * r.delta_rho * r.delta_rho * alpha.dd();
                    return t * (r.tau_rho * r.tau_rho * alpha.tt() +
                                2.0 * r.tau_rho * r.delta_rho * alpha.td() +
                                r.delta_rho * r.delta_rho * alpha.dd());
                  });
}

double d2A_dtdrho_(const double *rho, const double *T, const int *code, const int *rank,
                   const int *slot) {
  return Evaluate(rho, T, code, rank, slot,
                  [](int model, double t, const Reduced &r, const Alpha &alpha) {
                    if (model == kRaw) return alpha.d() + t * alpha.td();
                    if (model == kReduced) return r.delta_rho * (alpha.d() - r.tau * alpha.td());
                    if (model == kEcs)
                      return (t * r.delta_Trho + r.delta_rho) * alpha.d() +
                             t * r.delta_T * r.delta_rho * alpha.dd() +
                             t * r.tau_T * r.delta_rho * alpha.td();
                    return (t * r.delta_Trho + r.delta_rho) * alpha.d() +
                           (t * r.tau_Trho + r.tau_rho) * alpha.t() +
                           t * r.tau_T * r.tau_rho * alpha.tt() +
                           t * r.delta_T * r.delta_rho * alpha.dd() +
                           t * (r.tau_T * r.delta_rho + r.delta_T * r.tau_rho) * alpha.td();
                  });
}

double d3A_drho3_(const double *rho, const double *T, const int *code, const int *rank,
                  const int *slot) {
  return Evaluate(rho, T, code, rank, slot,
                  [](int model, double t, const Reduced &r, const Alpha &alpha) {
                    const double dr = r.delta_rho;
                    if (model != kGeneral) return t * dr * dr * dr * alpha.ddd();
                    const double tr = r.tau_rho;
                    return t * (dr * dr * dr * alpha.ddd() + 3.0 * tr * dr * dr * alpha.tdd() +
                                3.0 * tr * tr * dr * alpha.dtt() + tr * tr * tr * alpha.ttt());
                  });
}

}  // extern "C"
