// Forced convection of a single-phase fluid inside a tube: the classic
// turbulent Nusselt-number correlations and three laminar heat-transfer
// coefficients. An index outside a table gives 0 without a message (the
// submodels validate the indices they pass). The Colburn and Dittus-Boelter
// forms are remembered (runtime/memo/exact_memo.h): a pipe's Reynolds and
// Prandtl numbers come back unchanged in every Jacobian column that leaves its
// volume and its flow alone.
#include <cmath>

#include "runtime/memo/exact_memo.h"
#include "tpf/tpf_core.h"

namespace {

constexpr double kOneThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

double Colburn(double Re, double Pr) { return 0.023 * std::pow(Re, 0.8) * std::pow(Pr, kOneThird); }
// Dittus-Boelter, fluid heated.
double DittusBoelter(double Re, double Pr) { return 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.4); }

qor::Remembered<&Colburn> gColburn;
qor::Remembered<&DittusBoelter> gDittusBoelter;

// The friction-factor forms of Gnielinski and Petukhov: (f/8) a Pr over
// (c + 12.7 sqrt(f/8) (Pr^(2/3) - 1)).
double FrictionAnalogy(double f, double a, double Pr, double c) {
  const double f8 = f / 8.0;
  return f8 * a * Pr / (c + 12.7 * std::sqrt(f8) * (std::pow(Pr, kTwoThirds) - 1.0));
}

}  // namespace

extern "C" {

double tpf_hturbsp_(const double * /*D*/, const double * /*L*/, const double *mu,
                    const double *mu_w, const double *Re, const double *Pr, const double *f,
                    const int *index) {
  switch (*index) {
    case 0:  // Gnielinski; vanishes at Re = 1000 towards the laminar range
      return *Re > 1000.0 ? FrictionAnalogy(*f, *Re - 1000.0, *Pr, 1.0) : 0.0;
    case 1:  // Colburn
      return gColburn(*Re, *Pr);
    case 2:  // Dittus-Boelter, fluid heated
      return gDittusBoelter(*Re, *Pr);
    case 3:  // Sieder-Tate, with the viscosity correction for the wall
      return 0.027 * std::pow(*Re, 0.8) * std::pow(*Pr, kOneThird) * std::pow(*mu / *mu_w, 0.14);
    case 4:  // Petukhov
      return FrictionAnalogy(*f, *Re, *Pr, 1.07);
    default:
      return 0.0;
  }
}

double tpf_hlamsp_(const double *D, const double *L, const double *lambda, const double *mu,
                   const double *mu_w, const double *Re, const double *Pr, const double *Pr_w,
                   const int *index) {
  const double Gz = *Re * *Pr * *D / *L;  // Graetz number
  const double scale = *lambda / *D;
  switch (*index) {
    case 0:  // fully developed, constant wall temperature
      return 3.66 * scale;
    case 1: {
      // Gnielinski's blend of the fully developed value 3.66 (49.370896 is
      // 3.66^3 + 0.7^3) with the entrance-region term; for small Gz the
      // bracket is negative and its cube enters with its sign.
      const double entrance = std::pow(1.615 * std::pow(Gz, kOneThird) - 0.7, 3.0);
      return scale * std::pow(*Pr / *Pr_w, 0.11) * std::pow(49.370896 + entrance, kOneThird);
    }
    case 2:  // Sieder-Tate, entrance region
      return scale * std::pow(*mu / *mu_w, 0.14) * 1.86 * std::pow(Gz, kOneThird);
    default:
      return 0.0;
  }
}

}  // extern "C"
