/* The engine module record of the residual Helmholtz functional, kept in the
 * property slot of key "TPF_h1". It caches every stage of the last evaluation:
 * term values, the delta factors of the derivatives, the power scratch of the
 * precomputed-power path and the ten results, each under its own keys. Keys
 * start at -1.0 / -1 and match only by exact equality (a NaN never matches).
 * The functions on it are declared in tpf/tpf_eos.h. */
#ifndef QOR_TPF_EOS_HELMHOLTZ_FUNCTIONAL_H
#define QOR_TPF_EOS_HELMHOLTZ_FUNCTIONAL_H

#define TPF_H1_RANKS 30
#define TPF_H1_TERMS 50
#define TPF_H1_RESULTS 10

#ifdef __cplusplus
extern "C" {
#endif

/* Key of a stage that depends on both variables. */
typedef struct TpfH1StateKey {
  double tau;
  double delta;
  int rank;
} TpfH1StateKey;

/* Key of a stage that depends on delta alone. */
typedef struct TpfH1DeltaKey {
  double delta;
  int rank;
} TpfH1DeltaKey;

/* Positions of the ten cached results. */
enum TpfH1Result {
  TPF_H1_ALPHA = 0,   /* alpha_r */
  TPF_H1_D = 1,       /* d/ddelta */
  TPF_H1_T = 2,       /* d/dtau */
  TPF_H1_DD = 3,      /* d2/ddelta2 */
  TPF_H1_TT = 4,      /* d2/dtau2 */
  TPF_H1_TD = 5,      /* d2/dtau ddelta */
  TPF_H1_DDD = 6,     /* d3/ddelta3 */
  TPF_H1_TTT = 7,     /* d3/dtau3 */
  TPF_H1_DTT = 8,     /* d3/ddelta dtau2 */
  TPF_H1_TDD = 9      /* d3/dtau ddelta2 */
};

typedef struct TPF_h1 {
  double H[TPF_H1_RANKS][TPF_H1_TERMS];  /* n_k delta^d_k tau^t_k exp(-delta^c_k) */
  double T1[TPF_H1_RANKS][TPF_H1_TERMS]; /* d_k/delta - c_k delta^(c_k-1) */
  double T2[TPF_H1_RANKS][TPF_H1_TERMS]; /* -d_k/delta^2 - c_k(c_k-1) delta^(c_k-2) */
  double T3[TPF_H1_RANKS][TPF_H1_TERMS]; /* 2 d_k/delta^3 - c_k(c_k-1)(c_k-2) delta^(c_k-3) */
  /* Scratch of the precomputed-power path (the last three hold 0.0 where
   * their factor c_k, c_k(c_k-1), c_k(c_k-1)(c_k-2) is 0). */
  double tau_power[TPF_H1_TERMS];       /* tau^t_k */
  double delta_power[TPF_H1_TERMS];     /* delta^d_k */
  double exp_delta_power[TPF_H1_TERMS]; /* exp(-delta^c_k), 1.0 where c_k = 0 */
  double delta_c1[TPF_H1_TERMS];        /* delta^(c_k-1) */
  double delta_c2[TPF_H1_TERMS];        /* delta^(c_k-2) */
  double delta_c3[TPF_H1_TERMS];        /* delta^(c_k-3) */
  double result[TPF_H1_RESULTS];        /* in the order of TpfH1Result */
  TpfH1StateKey term_key;               /* of H */
  TpfH1DeltaKey t1_key;
  TpfH1DeltaKey t2_key;
  TpfH1DeltaKey t3_key;
  TpfH1StateKey result_key[TPF_H1_RESULTS];
} TPF_h1;

#ifdef __cplusplus
}
#endif
#endif
