// The ideal-gas heat capacity of the multiparameter equations of state, as
// term lists: power terms c tau^t first, then Planck-Einstein terms with
// characteristic temperatures theta (in units of the reducing temperature).
// Internal to the library; the C entry points are in tpf_eos.h.
#ifndef QOR_TPF_IDEAL_GAS_CP_H
#define QOR_TPF_IDEAL_GAS_CP_H

#define TPF_IDEAL_GAS_RANKS 43
#define TPF_IDEAL_GAS_MAX_TERMS 17

namespace tpf {

struct IdealGasRank {
  int count;       // n: number of terms
  int powerCount;  // m: terms 0 to m - 1 are power terms, the rest Planck-Einstein
  double coeff[TPF_IDEAL_GAS_MAX_TERMS];
  double power[TPF_IDEAL_GAS_MAX_TERMS];  // exponent t, or theta
  double Tr;                              // reducing temperature (K)
  double Rr;                              // gas constant that multiplies the sums (J/(mol K))
};

// Ranks 0 to 42 of the heat-capacity model.
extern const IdealGasRank kIdealGasRanks[TPF_IDEAL_GAS_RANKS];

// Built-in ranks whose published function is not in this build (parahydrogen,
// Halon 1301). Their empty term list would read as a fluid without any
// heat capacity, so their use ends the run instead.
inline constexpr int kMissingIdealGasRanks[] = {12, 25};

enum class IdealGasSum {
  Cp,        // S_cp: cp0 / R_r
  Enthalpy,  // S_h: its antiderivative in tau
  Entropy,   // S_s: the antiderivative of S_cp / tau
};

// One of the three dimensionless sums of a term list at tau = T / T_r.
double SumIdealGasTerms(IdealGasSum which, const IdealGasRank &terms, double tau);

}  // namespace tpf

#endif
