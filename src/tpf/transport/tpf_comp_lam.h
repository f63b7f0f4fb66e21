/* The composite thermal conductivity engine of conductivity code 1: its
 * module record, with the laws of the user ranks, and the validity rows of
 * the ranks. Ranks 0 to 17 are built in, 18 to 27 are user ranks. Internal to
 * the library; the entry points are declared in tpf_transport.h. */
#ifndef QOR_TPF_COMP_LAM_H
#define QOR_TPF_COMP_LAM_H

#include "tpf/tpf_transport.h"

#define TPF_COMPLAM_RANKS 28
#define TPF_COMPLAM_FIRST_USER_RANK 18

#ifdef __cplusplus
extern "C" {
#endif

/* A law of a user rank: an expression, or a callback with its datum. */
typedef struct TPF_complam_law {
  int expression;               /* expression id; -1 when none */
  TpfCompLamCallback callback;  /* NULL when none */
  int datum;                    /* handed to the callback; -1 with an expression */
} TPF_complam_law;

struct TPF_complam {
  int user_count;                           /* user ranks handed out (0 to 10) */
  TPF_complam_law dilute[TPF_COMPLAM_RANKS];   /* over {T}; entries 18 to 27 used */
  TPF_complam_law residual[TPF_COMPLAM_RANKS]; /* over {T, rho_m} */
};

#ifdef __cplusplus
}

namespace tpf::complam {
/* {Tmin (K), Tmax (K), pmax (kPa), maximum molar density (mol/dm3)} by rank;
 * user rows stay as written for the life of the process. Only Tmin and Tmax
 * are read, by the slot preparation. */
extern double val_limit_[TPF_COMPLAM_RANKS][4];
/* True for a rank of the tables (0 to 27); otherwise prints the rank's
 * message and returns false. */
bool RankInTables(int rank);
/* The user laws of the running record. */
double DiluteLaw(int rank, double T);
double ResidualLaw(int rank, double T, double rho_m);
}  // namespace tpf::complam

#endif
#endif
