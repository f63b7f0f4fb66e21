// Ideal-gas part of every engine's energies: cp0 = R_r S_cp(tau) with tau =
// T / T_r, integrated in closed form for enthalpy and entropy. The specific
// gas constant subtracted is the slot's R_gp / M x 1000, which need not be the
// rank's R_r.
#include "ideal_gas_cp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "runtime/memo/exact_memo.h"
#include "runtime/messages.h"
#include "runtime/qorutils.h"
#include "tpf/property_table.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace tpf {

double SumIdealGasTerms(IdealGasSum which, const IdealGasRank &terms, double tau) {
  double sum = 0.0;
  for (int k = 0; k < terms.count; ++k) {
    const double c = terms.coeff[k];
    const double t = terms.power[k];
    if (k < terms.powerCount) {
      switch (which) {
        case IdealGasSum::Cp:
          sum += c * std::pow(tau, t);
          break;
        case IdealGasSum::Enthalpy:
          sum += t == -1.0 ? c * std::log(tau) : c * std::pow(tau, t + 1) / (t + 1);
          break;
        case IdealGasSum::Entropy:
          sum += t == 0.0 ? c * std::log(tau) : c * std::pow(tau, t) / t;
          break;
      }
    } else {
      const double x = t / tau;  // theta / tau
      const double e = std::exp(-x);
      switch (which) {
        case IdealGasSum::Cp:
          sum += c * x * x * e / ((1 - e) * (1 - e));
          break;
        // This antiderivative differs by the constant c theta from the usual
        // c theta / (e^x - 1); stored reference offsets depend on this form.
        case IdealGasSum::Enthalpy:
          sum += c * t / (1 - e);
          break;
        case IdealGasSum::Entropy:
          sum -= c * (std::log(std::fabs(e - 1)) + x * e / (e - 1));
          break;
      }
    }
  }
  return sum;
}

}  // namespace tpf

namespace {

constexpr int kMolarMassColumn = 6;    // molar mass of the ideal-gas engines (kg/kmol)
constexpr int kGasConstantColumn = 9;  // gas constant of the ideal-gas part (J/(mol K))

struct Fluid {
  const tpf::IdealGasRank &rank;
  double M;    // kg/kmol
  double Rgp;  // J/(mol K)
  double Rspec() const { return Rgp / M * 1000.0; }
};

Fluid FluidOf(int rank, int slot) {
  if (std::ranges::find(tpf::kMissingIdealGasRanks, rank) != std::end(tpf::kMissingIdealGasRanks)) {
    qorfprintf(stderr, "\nNo ideal-gas heat-capacity coefficients for rank %d in this library build.\n",
               rank);
    QorExit(1);
  }
  const TpfPropertyTable &t = *tpf::PropertyTable();
  return {tpf::kIdealGasRanks[rank], tpf::Cell(t, kMolarMassColumn, slot),
          tpf::Cell(t, kGasConstantColumn, slot)};
}

// The last sum of each kind, by rank and the bits of T. A two-phase state
// asks for cv and s of both saturated phases at one temperature, and the
// Jacobian columns that leave a volume's temperature as it was ask again:
// over the 20 s run 56 % of the cp sums, 49 % of the entropy sums and 20 %
// of the enthalpy sums repeat the one before. The ranks' coefficients are
// constant, so a hit returns what the terms give bit for bit.
using LastSum = qor::ExactMemo<double, 2>;  // the last key alone
LastSum lastSums[3];

// Without terms (an empty rank, T_r = 0) the sums are 0 whatever tau.
[[gnu::noinline]] double FormSum(tpf::IdealGasSum which, const tpf::IdealGasRank &r, double T,
                                 const LastSum::Key &key) {
  const double value = r.count > 0 ? tpf::SumIdealGasTerms(which, r, T / r.Tr) : 0.0;
  lastSums[static_cast<int>(which)].Store(key, value);
  return value;
}

// The hit inline, the sum and the store out of line.
double Sum(tpf::IdealGasSum which, const tpf::IdealGasRank &r, double T) {
  const LastSum::Key key = LastSum::KeyOf(&r, T);
  if (const double *kept = lastSums[static_cast<int>(which)].Find(key)) return *kept;
  return FormSum(which, r, T, key);
}

double Enthalpy(const Fluid &f, double T) {
  const tpf::IdealGasRank &r = f.rank;
  return r.Tr * r.Rr / f.M * 1000.0 * Sum(tpf::IdealGasSum::Enthalpy, r, T);
}

double Entropy(const Fluid &f, double rho, double T) {
  const tpf::IdealGasRank &r = f.rank;
  const double idealPressure = rho * f.Rspec() * T;  // Pa: no reference state enters
  return (r.Rr * Sum(tpf::IdealGasSum::Entropy, r, T) - f.Rgp * std::log(idealPressure)) / f.M *
         1000.0;
}

}  // namespace

extern "C" double cpexp_helmholtz_cv_(const double *T, const int *rank, const int *slot) {
  const Fluid f = FluidOf(*rank, *slot);
  return (f.rank.Rr * Sum(tpf::IdealGasSum::Cp, f.rank, *T) - f.Rgp) / f.M * 1000.0;
}

extern "C" double cpexp_helmholtz_h_(double T, int rank, int slot) {
  return Enthalpy(FluidOf(rank, slot), T);
}

extern "C" double cpexp_helmholtz_u_(const double *T, const int *rank, const int *slot) {
  const Fluid f = FluidOf(*rank, *slot);
  return Enthalpy(f, *T) - *T * f.Rspec();
}

extern "C" double cpexp_helmholtz_s_(const double *rho, const double *T, const int *rank,
                                     const int *slot) {
  return Entropy(FluidOf(*rank, *slot), *rho, *T);
}

extern "C" double cpexp_helmholtz_f_(double rho, double T, int rank, int slot) {
  const Fluid f = FluidOf(rank, slot);
  return Enthalpy(f, T) - T * f.Rspec() - T * Entropy(f, rho, T);
}

extern "C" double cpexp_helmholtz_g_(double rho, double T, int rank, int slot) {
  const Fluid f = FluidOf(rank, slot);
  return Enthalpy(f, T) - T * Entropy(f, rho, T);
}
