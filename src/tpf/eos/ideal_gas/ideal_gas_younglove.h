/* The Younglove ideal-gas heat capacity: inverse and direct powers of T and one
 * Planck-Einstein term per rank. Ranks 0 to 5 are built in, 6 to 15 user ranks
 * loaded from coefficient files. The transport engines take its cv. */
#ifndef QOR_TPF_IDEAL_GAS_YOUNGLOVE_H
#define QOR_TPF_IDEAL_GAS_YOUNGLOVE_H

#define TPF_YOUNG_RANKS 16
#define TPF_YOUNG_FIRST_USER_RANK 6
#define TPF_YOUNG_COEFFICIENTS 11

#ifdef __cplusplus
extern "C" {
#endif

/* The module record: user ranks handed out in this run. */
typedef struct TPF_young2 {
  int user_count;
} TPF_young2;

TPF_young2 *InitGlobalTPFYoung2(void);
void FreeTPF_YOUNG2(int status, TPF_young2 *record);
int start_young2_(void);

/* Ideal-gas cv (J/(kg K)), internal energy (J/kg) and entropy (J/(kg K)) of a
 * rank with the molar mass of the slot. */
double young_cv_(const double *T, const int *rank, const int *slot);
double young_u_(const double *T, const int *rank, const int *slot);
double young_s_(const double *rho, const double *T, const int *rank, const int *slot);

/* The next user rank (6 to 15), or -1 after a message. */
int young_add_user_fluid_(void);
/* Loads G1 to G11 of a user rank from a 0D table file and sets its factor;
 * 0, or -1 after a message. The third argument is not read. */
int young_user_init_(const int *rank, const double *factor, const void *unused, const char *file);

#ifdef __cplusplus
}
#endif
#endif
