/* The composite viscosity engine: its module record, with the laws of the
 * user ranks, and the per-rank tables of the dilute-gas collision integrals
 * and of the initial-density term. Ranks 0 to 14 are built in, 15 to 24 are
 * user ranks. Internal to the library; the entry points are declared in
 * tpf_transport.h. */
#ifndef QOR_TPF_COMP_MU_H
#define QOR_TPF_COMP_MU_H

#include "tpf/tpf_transport.h"

#define TPF_COMPMU_RANKS 25
#define TPF_COMPMU_FIRST_USER_RANK 15
#define TPF_COMPMU_OMEGA_RANKS 32

#ifdef __cplusplus
extern "C" {
#endif

/* The residual law of a user rank: an expression over "temp" (K) and "rho"
 * (mol/dm3), or a callback with its datum; micro-pascal seconds. */
typedef struct TPF_compmu_law {
  int expression;                /* expression id; -1 when none */
  TpfCompMuCallback callback;    /* NULL when none */
  int datum;                     /* handed to the callback; -1 with an expression */
} TPF_compmu_law;

struct TPF_compmu {
  int user_count;                      /* user ranks handed out (0 to 10) */
  TPF_compmu_law law[TPF_COMPMU_RANKS]; /* entries 15 to 24 are used */
};

/* Collision-integral kind by rank: 1 logarithmic polynomial, 2 cube-root
 * series, any other the fixed three-term form. */
extern int omega_type_[TPF_COMPMU_OMEGA_RANKS];
extern double b_omega1_[TPF_COMPMU_RANKS][5];
extern double b_omega2_[TPF_COMPMU_RANKS][9];
/* Initial-density term by rank: the kind (1 or 2, else none), the
 * coefficients b0...b12 and {epsilon/k (K), N_A sigma^3 (dm3/mol)}. User rows
 * stay as written for the life of the process. */
extern int init_yorn_[TPF_COMPMU_OMEGA_RANKS];
extern double init_dens1_[TPF_COMPMU_RANKS][13];
extern double init_dens1_red_[TPF_COMPMU_RANKS][2];

#ifdef __cplusplus
}

namespace tpf::compmu {
/* Ends the run with a message when the rank does not fit tables of `size`
 * rows; returns the rank. */
int CheckedRank(int rank, int size);

// The molar density (mol/dm3) at which the free-volume term of a built-in
// rank's residual viscosity, f1 / (delta0 - delta), has its pole at T; an
// infinite one for the forms without such a term and for user ranks.
double FreeVolumePole(double T, int rank);
void ReportRank(int rank);
}  // namespace tpf::compmu

#endif
#endif
