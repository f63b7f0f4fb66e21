/* The transport-property services of the two-phase library: the engine module
 * records and their start functions, the initialisations the front end calls
 * when it prepares a slot, the user-rank reservations, and the viscosity
 * (Pa s), thermal conductivity (W/(m K)) and surface tension (N/m) engines.
 * C linkage; every argument by address. T is a temperature (K), rho a density
 * (kg/m3); rank is the engine rank, slot the property slot, fluid the fluid
 * index and component the component index. */
#ifndef QOR_TPF_TRANSPORT_H
#define QOR_TPF_TRANSPORT_H

#include "transport/tpf_young_lam.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TPF_younglam TPF_younglam;
typedef struct TPF_speclam TPF_speclam;
typedef struct TPF_sigma TPF_sigma;
typedef struct TPF_compmu TPF_compmu;
typedef struct TPF_complam TPF_complam;

TPF_younglam *InitGlobalTPFYounglam(void);
void FreeTPF_YOUNGLAM(int status, TPF_younglam *record);
TPF_younglam *start_younglam_(void);

TPF_speclam *InitGlobalTPFSpeclam(void);
void FreeTPF_SPECLAM(int status, TPF_speclam *record);
TPF_speclam *start_speclam_(void);

TPF_sigma *InitGlobalTPFSigma(void);
void FreeTPF_SIGMA(int status, TPF_sigma *record);
TPF_sigma *start_sigma_(void);

TPF_compmu *InitGlobalTPFCompmu(void);
void FreeTPF_COMPMU(int status, TPF_compmu *record);
TPF_compmu *start_comp_mu_(void);

TPF_complam *InitGlobalTPFComplam(void);
void FreeTPF_COMPLAM(int status, TPF_complam *record);
TPF_complam *start_comp_lam_(void);

/* Slot preparation by the front end. */
void compo1_mu_init_(void);
void compo1_lam_init_(const int *rank, const int *slot);
void spec_lam_init_(const int *rank);
void sigma0_init_(const double *Tc, const int *rank);
void sigma1_init_(const double *Tc, const int *rank);

/* User ranks: the next one, or -1 after a message. */
int comp_mu_add_user_fluid_(void);
int comp_lam_add_user_fluid_(void);
int young_lam_add_user_fluid_(void);
int sigma_add_user_fluid_(void);

/* User surface-tension laws of a rank (0 to 27); 0, or -1 after a message.
 * sigma0_user_init_ takes the power-law pair {a (N/m), n}. sigma1_user_init_
 * takes, with a file, the expression in "T" (K) on the file's first line, and
 * without one (NULL) the callback, which receives the address of its datum
 * and the address of T and returns sigma (N/m). */
typedef double (*TpfSigmaCallback)(int *datum, double *T);
int sigma0_user_init_(const int *rank, const double *coefficients);
int sigma1_user_init_(const int *rank, const char *file, TpfSigmaCallback callback,
                      const int *datum);

/* Younglove conductivity of a user rank (1 to 10): the limits {Tmin, Tmax,
 * pmax, maximum density} and the Lennard-Jones pair {sigma, epsilon/k} are
 * stored first, then G0, G1 and E0 to E7 read from a 0D table file of at
 * least 10 numbers; 0, or -1 after a message. The sixth argument is not
 * read. */
int young_lam_user_init_(const int *rank, const double *Tmin, const double *Tmax,
                         const double *pmax, const double *maxDensity, const void *ignored,
                         const double *sigma, const double *epsilonK, const char *file);

/* Viscosity. */
double compo1_mu_(const double *T, const double *rho, const int *rank, const int *slot);
double spec_mu_(const double *T, const double *rho, const int *rank);
double poly_mu_(const double *T, const double *rho, const int *rank);
/* Corresponding-states viscosity (code 5), ranks 0 to 22; an outside rank
 * ends the run with a message. A mixture slot needs a positive density: its
 * equivalent molar masses divide a constituent's density-dependent viscosity
 * by the reference's, both 0 at zero density. */
double mu_ecs_(const double *T, const double *rho, const int *rank, const int *slot);

/* Thermal conductivity. */
double compo1_lam_(const double *T, const double *rho, const int *rank, const int *fluid,
                   const int *slot);
double spec_lam_(const double *T, const double *rho, const int *rank);
double young_lam_(const double *T, const double *rho, const int *rank, const int *slot);
double poly_lam_(const double *T, const double *rho, const int *rank);
double compo1_lam_2_(const double *T, const double *rho, const int *rank, const int *fluid,
                     const int *slot, const int *component);
/* Corresponding-states conductivity (code 6), ranks 0 to 21; an outside rank
 * ends the run with a message. The critical enhancement is capped at the
 * background, so it never more than doubles it. lam_ecs_2_ asks the
 * enhancement with the component's cached viscosity (lam_crit_2_); nothing
 * else differs. A mixture slot needs a positive density: its equivalent
 * molar masses divide the reference's residual conductivity, 0 at zero
 * density, so the pair masses are 0/0 there. */
double lam_ecs_(const double *T, const double *rho, const int *rank, const int *fluid,
                const int *slot);
double lam_ecs_2_(const int *component, const double *T, const double *rho, const int *rank,
                  const int *fluid, const int *slot);

/* Critical enhancement of the thermal conductivity, W/(m K), at T and rho of a
 * fluid, with the constants of its property slot (slot). The front end is
 * asked by specific volume with the fluid's viscosity (lam_crit_), or by
 * density with the viscosity cached in the component (lam_crit_2_). The
 * density must be positive: the forms divide by the molar density and the
 * viscosity, and the crossover form by (dp/drho)_T at the state, without a
 * test. Outside a form's range, and where the susceptibility has no excess
 * over its reference, the result is 0. */
double lam_crit_(const double *T, const double *rho, const int *fluid, const int *slot);
double lam_crit_2_(const double *T, const double *rho, const int *fluid, const int *slot,
                   const int *component);

/* ---- Corresponding-states helpers. ---- */
/* The temperature T0 (K) and molar density rho0 (mol/dm3) of the reference
 * slot ref at which its reduced residual Helmholtz energy and compressibility
 * factor are fres and Z. On entry the start point; a solve that takes all 50
 * passes leaves it unchanged. Returns 0.0. */
double tpf_conformal_td_(double *rho0, double *T0, const double *fres, const double *Z,
                         const int *ref);
/* The density-dependent part (Pa s) of the corresponding-states viscosity of
 * a constituent slot of the engine's rank. */
double mu_ecs_mix_(const double *T, const double *rho, const int *rank, const int *slot);
/* The density-dependent part (W/(m K)) of the corresponding-states
 * conductivity of a constituent slot of the engine's rank: no dilute part,
 * no critical enhancement. */
double lam_ecs_mix_(const double *T, const double *rho, const int *rank, const int *fluid,
                    const int *slot);
/* The internal-contribution factor of the modified Eucken term of a slot at
 * T: a + b T for the slots that have their own, 0.00132 for any other. */
double FINT_(const double *T, const int *slot);
/* Dilute-gas viscosity (Pa s) of a mixture slot at T by kinetic theory, with
 * the pair parameters of the mixture's rank; 0 when a constituent has no
 * epsilon/k. */
double etamix_(const double *T, const int *rank, const int *slot);
/* Reduced collision integral at T*: Omega(1,1)* for l = s = 1, otherwise
 * Omega(2,2)*. By value. */
double omegas_(int l, int s, double Tstar);

/* Surface tension. */
double sigma_0_(const double *T, const int *rank);
double sigma_1_(const double *T, const int *rank);

/* ---- Hydrogen (ranks 0 parahydrogen, 1 normal hydrogen; 0.0 for any other
 * rank). rho_m in mol/dm3. Conductivities in W/(m K) unless marked mW,
 * viscosities in micro-pascal seconds unless marked Pa s. ---- */
double dil_thc_(const double *T, const int *rank);                          /* mW/(m K) */
double excsh2_(const double *T, const double *rho_m, const int *rank);
double rexces_(const double *T, const double *rho_m, const int *rank);
double rcrit_(const double *T, const double *rho_m, const int *rank);       /* mW/(m K) */
double rtherm_(const double *T, const double *rho_m, const int *rank);
double crith2_(const double *T, const double *rho_m, const int *rank);
double dil_visc_(const double *T, const int *rank);
double visc_res2_(const double *T, const double *rho, const int *rank);    /* rho in kg/m3 */
double exvdil_visc_(const double *T, const double *rho_m, const int *rank);
double exc_visc_(const double *T, const double *rho_m, const int *rank);
/* Conductivity of hydrogen (W/(m K)) from the specific volume (m3/kg). */
double H2_lam_(const double *v, const double *T);

/* ---- Composite viscosity (code 1), Pa s; ranks 0 to 14 built in, 15 to 24
 * user ranks. A rank outside the tables ends the run with a message. ---- */
/* A user residual law: receives the address of its datum and of {T (K),
 * rho_m (mol/dm3)}; returns micro-pascal seconds. */
typedef double (*TpfCompMuCallback)(int *datum, double *args);
/* The dilute-gas viscosity of a rank (0 to 31) at T with the collision
 * constants and molar mass of the slot. */
double chapman_enskog1_(const double *T, const int *rank, const int *slot);
/* Collision integrals at T (omega1_, omega2_: reduced with the slot's
 * epsilon/k, by value) and at the reduced temperature (omega3_). */
double omega1_(double T, int rank, int slot);
double omega2_(double T, int rank, int slot);
double omega3_(const double *Tstar);
/* compo1_mu_'s twin. */
double viscosity1_(const double *T, const double *rho, const int *rank, const int *slot);
/* B eta0 rho_m + residual at the molar density rho_m (mol/dm3), eta0 with
 * the constants of the slot's viscosity reference slot: the composite
 * viscosity less its dilute term. */
double compo1_muB_(const double *T, const double *rho_m, const int *rank, const int *slot);
/* The initial-density coefficient B(T) (dm3/mol) of kinds 1 and 2. */
double init_visc1_(double T, int rank);
double init_visc2_(double T, int rank);
/* The residual viscosity (Pa s) at T and rho_m (mol/dm3). */
double visc_res1_(double T, double rho_m, int rank);
/* Sets up a user rank (15 to 24): collision-integral kind and coefficient
 * file, initial-density kind (0 none, 1 or 2) with {epsilon/k, N_A sigma^3}
 * and coefficient file, and the residual law from the first line of a file
 * (an expression over "temp" and "rho") or, without a file (NULL), the
 * callback with its datum. Arguments 2 to 6 and 11 to 13 are not read.
 * 0, or -1 after a message. */
int comp_mu_user_init_(const int *rank, const void *unused2, const void *unused3,
                       const void *unused4, const void *unused5, const void *unused6,
                       const int *densityKind, const double *epsk, const double *NAsigma3,
                       const int *collisionKind, const void *unused11, const void *unused12,
                       const void *unused13, const char *collisionFile, const char *densityFile,
                       const char *residualFile, TpfCompMuCallback callback, const int *datum);

/* ---- Composite thermal conductivity (code 1), W/(m K); ranks 0 to 17 built
 * in, 18 to 27 user ranks. A rank outside 0 to 27 ends the run with a
 * message. rho_m in mol/dm3. ---- */
/* A user law: receives the address of its datum and of its arguments, {T}
 * for the dilute law and {T, rho_m} for the residual law. */
typedef double (*TpfCompLamCallback)(int *datum, double *args);
/* The zero-density term of a rank; the slot gives the molecular constants of
 * the forms that need them. */
double zero_dens_cal_(const double *T, const int *rank, const int *slot);
/* The residual term of a rank at the molar density; the fluid and the slot
 * are read by xenon's critical part only. */
double thc_res1_(const double *T, const double *rho_m, const int *rank, const int *fluid,
                 const int *slot);
/* compo1_lam_ with the rank passed as the fluid index too: the rank must
 * also be a registered fluid's index. No caller in this library. */
double thermalc_1_(const double *T, const double *rho, const int *rank, const int *slot);
/* Sets up a user rank: its limits {Tmin (K), Tmax (K), pmax (Pa, kept in
 * kPa), maximum molar density}; the dilute law from the first line of a file
 * (an expression over "temp") or, without a file (NULL), the dilute callback;
 * the residual law likewise (over "temp" and "rho") or the residual callback.
 * Both callbacks get the datum. A check value of 0 refuses the call silently.
 * 0, or -1 after a message; what an earlier step stored stays. */
int comp_lam_user_init_(const int *rank, const double *Tmin, const double *Tmax,
                        const double *pmax, const double *maxDensity, const double *checkValue,
                        const char *diluteFile, const char *residualFile,
                        TpfCompLamCallback diluteCallback, TpfCompLamCallback residualCallback,
                        const int *datum);

#ifdef __cplusplus
}
#endif
#endif
