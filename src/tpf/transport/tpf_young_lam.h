/* The Younglove thermal conductivity of conductivity code 3: a modified
 * Eucken dilute term on the Chapman-Enskog viscosity plus a rational density
 * term. Row 0 is built in, ranks 1 to 10 are user ranks. The functions are
 * declared in tpf_transport.h. */
#ifndef QOR_TPF_YOUNG_LAM_H
#define QOR_TPF_YOUNG_LAM_H

#define TPF_YOUNG_LAM_RANKS 11
#define TPF_YOUNG_LAM_USER_RANKS 10
#define TPF_YOUNG_LAM_COEFFICIENTS 10 /* G0, G1, then E0 to E7 */

#ifdef __cplusplus
extern "C" {
#endif

/* The module record: user ranks handed out in this run. */
struct TPF_younglam {
  int user_count;
};

#ifdef __cplusplus
}
#endif
#endif
