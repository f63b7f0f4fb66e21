/* The surface-tension engine's record and power-law table. Ranks 0 to 17 are
 * built in, 18 to 27 user ranks shared by both laws. Internal to the library;
 * the entry points are declared in tpf_transport.h. */
#ifndef QOR_TPF_SIGMA_H
#define QOR_TPF_SIGMA_H

#include "tpf/tpf_transport.h"

#define TPF_SIGMA_RANKS 28
#define TPF_SIGMA_FIRST_USER_RANK 18

#ifdef __cplusplus
extern "C" {
#endif

/* The law of a user rank for sigma_1_: an expression in T, or a callback
 * with its datum. */
typedef struct TPF_sigma_law {
  int expression;            /* expression id; -1 when the law is a callback or unset */
  TpfSigmaCallback callback; /* NULL when the law is an expression */
  int datum;                 /* -1 when the law is an expression */
} TPF_sigma_law;

struct TPF_sigma {
  int user_count;                       /* user ranks handed out (0 to 10) */
  double Tc[TPF_SIGMA_RANKS];           /* critical temperature (K) of the correlations */
  TPF_sigma_law law[TPF_SIGMA_RANKS];   /* user laws; entries 18 to 27 are used */
  double Tc_power[TPF_SIGMA_RANKS];     /* critical temperature (K) of the power law */
};

/* Power law a (N/m), n per rank; ranks 18 to 27 are zero until a user pair is
 * given. Process-wide: the end of a run leaves it as it is. */
extern double sigma0[TPF_SIGMA_RANKS][2];

#ifdef __cplusplus
}
#endif
#endif
