/* The JANAF ideal-gas model: two seven-coefficient NASA sets per rank, the
 * low one below the rank's switch temperature and the high one from it on.
 * Rank 0 is built in, ranks 1 to 10 are user ranks loaded from coefficient
 * files. The functions are declared in tpf_eos.h. */
#ifndef QOR_TPF_IDEAL_GAS_JANAF_H
#define QOR_TPF_IDEAL_GAS_JANAF_H

#define TPF_JANAF_RANKS 11
#define TPF_JANAF_USER_RANKS 10
#define TPF_JANAF_COEFFICIENTS 14

#ifdef __cplusplus
extern "C" {
#endif

/* The module record: user ranks handed out in this run and the molar gas
 * constant (J/(mol K)) each rank refers its entropy pressure to. */
struct TPF_janaf {
  int user_count;
  double gas_constant[TPF_JANAF_RANKS];
};

#ifdef __cplusplus
}
#endif
#endif
