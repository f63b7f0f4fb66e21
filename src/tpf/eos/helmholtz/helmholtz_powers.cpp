// The precomputed-power path of the residual Helmholtz functional: the powers
// of a rank's exponent set formed with few transcendental calls. The delta
// exponents of every built-in equation are small integers, so delta powers
// come from repeated products and exp(-delta^c) from one exponential per
// distinct c. The tau exponents are rank-specific: water's are all multiples
// of 1/8 and come from tau^(1/8) and tau^(1/2) (one logarithm) and products.
#include <cmath>

#include "tpf/eos/helmholtz/helmholtz_functional_internal.h"
#include "tpf/tpf_eos.h"

namespace tpf::h1 {
namespace {

// Highest delta exponent a term may carry (d_k up to 15, c_k up to 6).
constexpr int kMaxDeltaExponent = 15;
constexpr int kMaxC = 6;

enum class TauFactorisation {
  kEighths,      // exponents e/8 with 0 <= e < 64: roots and integer powers
  kExponential,  // exponents without a common step: one exponential each
};

// How each source rank forms its tau powers. Ranks whose published exponents
// share a step get their own factorisation with their terms.
constexpr TauFactorisation FactorisationOf(int source) {
  return source == 0 ? TauFactorisation::kEighths : TauFactorisation::kExponential;
}

void EighthPowers(TPF_h1 &record, int source, int count, double tau) {
  const double logTau = std::log(tau);
  const double root8 = std::exp(0.125 * logTau);
  const double root2 = std::exp(0.5 * logTau);
  const double root4 = root8 * root8;
  // tau^(f/8) for f = 0..7, then tau^i for i = 0..7.
  const double fraction[8] = {1.0,   root8,         root4,         root4 * root8,
                              root2, root2 * root8, root2 * root4, root2 * root4 * root8};
  double whole[8];
  whole[0] = 1.0;
  for (int i = 1; i < 8; ++i) whole[i] = whole[i - 1] * tau;
  for (int k = 0; k < count; ++k) {
    const int eighths = static_cast<int>(t[source][k] * 8.0);
    record.tau_power[k] = whole[eighths / 8] * fraction[eighths % 8];
  }
}

void ExponentialPowers(TPF_h1 &record, int source, int count, double tau) {
  const double logTau = std::log(tau);
  for (int k = 0; k < count; ++k) {
    const double exponent = t[source][k];
    record.tau_power[k] = exponent == 0.0 ? 1.0 : std::exp(exponent * logTau);
  }
}

// delta^0 .. delta^15 by products.
void IntegerPowers(double delta, double (&power)[kMaxDeltaExponent + 1]) {
  power[0] = 1.0;
  for (int i = 1; i <= kMaxDeltaExponent; ++i) power[i] = power[i - 1] * delta;
}

}  // namespace

void TauPowers(TPF_h1 &record, int source, double tau) {
  const int count = N_H1_coeffs[source];
  switch (FactorisationOf(source)) {
    case TauFactorisation::kEighths:
      EighthPowers(record, source, count, tau);
      break;
    case TauFactorisation::kExponential:
      ExponentialPowers(record, source, count, tau);
      break;
  }
}

void DeltaPowers(TPF_h1 &record, int source, double delta) {
  double power[kMaxDeltaExponent + 1];
  IntegerPowers(delta, power);
  double expOfPower[kMaxC + 1];
  bool formed[kMaxC + 1] = {};
  const int count = N_H1_coeffs[source];
  for (int k = 0; k < count; ++k) {
    record.delta_power[k] = power[static_cast<int>(d[source][k])];
    const int ck = static_cast<int>(c[source][k]);
    if (ck == 0) {
      record.exp_delta_power[k] = 1.0;
      continue;
    }
    if (!formed[ck]) {
      expOfPower[ck] = std::exp(-power[ck]);
      formed[ck] = true;
    }
    record.exp_delta_power[k] = expOfPower[ck];
  }
}

void DeltaFactorPowers(TPF_h1 &record, int source, double delta, int order) {
  double power[kMaxDeltaExponent + 1];
  IntegerPowers(delta, power);
  double *out = order == 1 ? record.delta_c1 : order == 2 ? record.delta_c2 : record.delta_c3;
  const int count = N_H1_coeffs[source];
  for (int k = 0; k < count; ++k) {
    // c(c-1)...(c-order+1) vanishes exactly when the integer c is below order.
    const int ck = static_cast<int>(c[source][k]);
    out[k] = ck >= order ? power[ck - order] : 0.0;
  }
}

}  // namespace tpf::h1

// The C entry points of the path, by value as the stage functions call them.
// Each works on the term set the rank reads; a rank outside the built-in
// equations (0-19) has no precomputed powers and is left alone.
namespace {

template <class Fill>
void WithBuiltInSource(int rank, Fill &&fill) {
  if (rank < 0 || rank > 19) return;
  const tpf::h1::RankTerms terms = tpf::h1::TermsOf(rank);
  if (terms.source < 0 || terms.source > 19) return;
  fill(tpf::h1::Record(), terms.source);
}

}  // namespace

extern "C" void puiss_Hk_t_(double tau, int rank) {
  WithBuiltInSource(rank, [tau](TPF_h1 &record, int source) {
    tpf::h1::TauPowers(record, source, tau);
  });
}

extern "C" void puiss_Hk_d_(double delta, int rank) {
  WithBuiltInSource(rank, [delta](TPF_h1 &record, int source) {
    tpf::h1::DeltaPowers(record, source, delta);
  });
}

extern "C" void puiss_term1_(double delta, int rank) {
  WithBuiltInSource(rank, [delta](TPF_h1 &record, int source) {
    tpf::h1::DeltaFactorPowers(record, source, delta, 1);
  });
}

extern "C" void puiss_term2_(double delta, int rank) {
  WithBuiltInSource(rank, [delta](TPF_h1 &record, int source) {
    tpf::h1::DeltaFactorPowers(record, source, delta, 2);
  });
}

extern "C" void puiss_term3_(double delta, int rank) {
  WithBuiltInSource(rank, [delta](TPF_h1 &record, int source) {
    tpf::h1::DeltaFactorPowers(record, source, delta, 3);
  });
}
