/* The equation-of-state services of the two-phase library: the engine module
 * records and their start functions, the catalogue fill of the property table,
 * the ideal-gas parts, the Peng-Robinson engine, the residual Helmholtz function
 * and the compiled saturation tables. C linkage; every argument by address
 * unless stated. rho is a density (kg/m3), v a specific volume (m3/kg), T a
 * temperature (K), p a pressure (Pa); rank is an engine rank, slot a property
 * slot (0 to 44). */
#ifndef QOR_TPF_EOS_H
#define QOR_TPF_EOS_H

#include "eos/ideal_gas/ideal_gas_cppolynom.h"
#include "eos/ideal_gas/ideal_gas_janaf.h"
#include "eos/ideal_gas/ideal_gas_younglove.h"
#include "property_table.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Engine module records (each kept in the property slot of its key). ---- */
typedef struct TPF_helmz TPF_helmz;
typedef struct TPF_mbwr TPF_mbwr;
typedef struct TPF_simplef TPF_simplef;
typedef struct TPF_pr TPF_pr;
typedef struct TPF_janaf TPF_janaf;
typedef struct TPF_h1 TPF_h1;
typedef struct TPF_ecs TPF_ecs;
typedef struct TPF_cppolynom TPF_cppolynom;

TPF_helmz *InitGlobalTPFHelmz(void);
void FreeTPF_HELMZ(int status, TPF_helmz *record);
int start_helmholtz_(void);

TPF_mbwr *InitGlobalTPFMbwr(void);
void FreeTPF_MBWR(int status, TPF_mbwr *record);
int start_mbwr_(void);

TPF_simplef *InitGlobalTPFSimplef(void);
void FreeTPF_SIMPLEF(int status, TPF_simplef *record);
int start_tpfsimplefluid_(void);

TPF_pr *InitGlobalTPFPRobinson(void);
void FreeTPF_PRn(int status, TPF_pr *record);
TPF_pr *start_pr_(void);

TPF_janaf *InitGlobalTPFJanaf(void);
void FreeTPF_JANAF(int status, TPF_janaf *record);
TPF_janaf *start_janaf_(void);

TPF_h1 *InitGlobalTPFHelm1(void);
void FreeTPF_H1(int status, TPF_h1 *record);
TPF_h1 *start_h1_(void);

TPF_ecs *InitGlobalTPFEcs(void);
void FreeTPF_ECS(int status, TPF_ecs *record);
TPF_ecs *start_ecs_(void);

TPF_cppolynom *InitGlobalTPFCppolynom(void);
void FreeTPF_CPPOLYNOM(int status, TPF_cppolynom *record);
TPF_cppolynom *start_cppolynomial_(void);

/* ---- JANAF ideal-gas model, by rank 0 to 10, scaled by the slot's column 7
 * over column 6. Per kilogram: cp, cv, s in J/(kg K), h, u in J/kg; the
 * entropy is referred to the pressure rho Rr T. ---- */
double janaf_h_(double T, int rank, int slot);  /* by value */
double janaf_cp_(double T, int rank, int slot); /* by value */
double janaf_u_(const double *T, const int *rank, const int *slot);
double janaf_s_(const double *rho, const double *T, const int *rank, const int *slot);
double janaf_cv_(const double *T, const int *rank, const int *slot);
/* Gives the rank its gas constant 8.314472 J/(mol K). */
void janaf_init_(const int *rank);
/* The next user rank (1 to 10), or -1 after a message. */
int janaf_add_user_fluid_(void);
/* Loads the 14 coefficients of a user rank from a 0D table file and its
 * temperatures; 0, or -1 after a message. The fifth argument is not read. */
int janaf_user_init_(const int *rank, const double *Tlow, const double *Thigh, const double *Tmid,
                     const void *spare, const char *file);

/* ---- Polynomial ideal-gas model, by rank 0 to 13, with the slot's molar
 * mass (column 6). Per kilogram. ---- */
double cppoly_cv_(const double *T, const int *rank, const int *slot);
double cppoly_u_(const double *T, const int *rank, const int *slot);
double cppoly_s_(const double *rho, const double *T, const int *rank, const int *slot);
double cppoly_h_(double T, int rank, int slot);              /* by value */
double cppoly_f_(double rho, double T, int rank, int slot);  /* by value */
double cppoly_g_(double rho, double T, int rank, int slot);  /* by value */
/* Converts the rank's calorie coefficients into the record. */
void cppoly_init_(const int *rank);
/* The next user rank (4 to 13), or -1 after a message. */
int cppoly_add_user_fluid_(void);
/* Loads the 10 coefficients of a user rank from a 0D table file; 0, or -1
 * after a message. The second argument is not read. */
int cppoly_user_init_(const int *rank, const void *spare, const char *file);

/* ---- The catalogue. ---- */
/* Writes all 45 slots of the registry's property table from the compiled
 * catalogue: 1, or 0 with a message when no table exists yet. */
int init_prop_(void);
/* Writes one slot (0 to 44) from a user's fluid data in SI units by mass (M in
 * g/mol, R in bar dm3/(mol K), pressures in Pa, temperatures in K, densities
 * in kg/m3), converted to the table's kPa and mol/dm3. Columns 1-4 stay as
 * they are; the equation-of-state rank is left at -1 for the registry. */
void init_props_user_(
    const int *slot, const int *eos_code, const double *M, const double *R, const double *p_tr,
    const double *T_tr, const double *rho_tr, const double *p_c, const double *T_c,
    const double *rho_c, const double *p_max, const double *T_max, const double *rho_max,
    const double *mu_pmax, const double *mu_Tmin, const double *mu_Tmax, const double *mu_rhomax,
    const double *lam_pmax, const double *lam_Tmin, const double *lam_Tmax,
    const double *lam_rhomax, const double *omega1, const double *omega2, const double *omega3,
    const double *lamcrit1, const double *lamcrit2, const double *lamcrit3,
    const double *lamcrit4, const double *lamcrit5, const double *lamcrit6,
    const double *lamcrit7, const double *boil_v1, const double *boil_v2, const double *boil_v3,
    const double *boil_v4, const double *boil_v5, const double *boil_v6, const double *boil_h1,
    const double *boil_h2, const double *boil_h3, const double *boil_h4);

/* ---- Ideal-gas heat-capacity part (code 9), by heat-capacity rank 0 to 42. ---- */
double cpexp_helmholtz_cv_(const double *T, const int *rank, const int *slot);
double cpexp_helmholtz_h_(double T, int rank, int slot); /* by value */
double cpexp_helmholtz_u_(const double *T, const int *rank, const int *slot);
double cpexp_helmholtz_s_(const double *rho, const double *T, const int *rank, const int *slot);
double cpexp_helmholtz_f_(double rho, double T, int rank, int slot); /* by value */
double cpexp_helmholtz_g_(double rho, double T, int rank, int slot); /* by value */

/* ---- Residual Helmholtz functional alpha_r(delta, tau) of a Helmholtz rank
 * (0 to 31) and its nine partial derivatives, dimensionless. delta and tau must
 * be positive: a non-positive value gives NaN or infinities (logarithms and
 * fractional powers), and callers never pass one. ---- */
double a0_h1_(const double *delta, const double *tau, const int *rank);
double da0_drho0_h1_(const double *delta, const double *tau, const int *rank);
double da0_dt0_h1_(const double *delta, const double *tau, const int *rank);
double d2a0_drho02_h1_(const double *delta, const double *tau, const int *rank);
double d2a0_dt02_h1_(const double *delta, const double *tau, const int *rank);
double d2a0_dt0drho0_h1_(const double *delta, const double *tau, const int *rank);
double d3a0_drho03_h1_(const double *delta, const double *tau, const int *rank);
double d3a0_dt03_h1_(const double *delta, const double *tau, const int *rank);
double d3a0_drho0dt02_h1_(const double *delta, const double *tau, const int *rank);
double d3a0_dt0drho02_h1_(const double *delta, const double *tau, const int *rank);
/* Stage functions of the functional's caches (by value): term values, the
 * first to third delta factors, and the powers of the precomputed-power path
 * (which do nothing for a rank outside 0 to 19). */
void Hk_(double delta, double tau, int rank);
void term1_(double delta, int rank);
void term2_(double delta, int rank);
void term3_(double delta, int rank);
void puiss_Hk_t_(double tau, int rank);
void puiss_Hk_d_(double delta, int rank);
void puiss_term1_(double delta, int rank);
void puiss_term2_(double delta, int rank);
void puiss_term3_(double delta, int rank);

/* ---- Corresponding-states base change of a Helmholtz rank (coefficient rows
 * 0 to 28) for property slot `slot`: density first, then temperature, then the
 * outputs, then rank and slot. Derivatives in rho at constant T (rho in kg/m3),
 * in T at constant rho. Each operation caches its last state. ---- */
void base_change_cs_(const double *rho, const double *T, double *delta, double *tau,
                     double *dtau_dT, double *ddelta_drho, double *d2tau_dT2, double *d3tau_dT3,
                     const int *rank, const int *slot);
void base_change_ecs_(const double *rho, const double *T, double *delta, double *tau,
                      double *dtau_dT, double *ddelta_dT, double *ddelta_drho, double *d2tau_dT2,
                      double *d2delta_dT2, double *d2delta_dTdrho, double *d3tau_dT3,
                      double *d3delta_dT3, double *d3delta_dT2drho, double *d3delta_dT2drho_again,
                      const int *rank, const int *slot);
void base_change_general_(const double *rho, const double *T, double *delta, double *tau,
                          double *dtau_dT, double *ddelta_dT, double *dtau_drho,
                          double *ddelta_drho, double *d2tau_dT2, double *d2delta_dT2,
                          double *d2tau_dTdrho, double *d2delta_dTdrho, double *d3tau_dT3,
                          double *d3delta_dT3, double *d3tau_dT2drho, double *d3delta_dT2drho,
                          double *d3tau_dT2drho_again, double *d3delta_dT2drho_again,
                          const int *rank, const int *slot);
void base_ecs_(const double *rho, const double *T, double *delta, double *tau, const int *rank,
               const int *slot);
/* Shape factors of the extended corresponding-states method. */
void FJ_(const double *rho, const double *T, double *f, double *df_dT, double *d2f_dT2,
         double *df_dn, double *zero1, double *zero2, const int *rank, const int *slot);
void HJ_(const double *rho, const double *T, double *h, double *dh_dT, double *d2h_dT2,
         double *zero1, double *zero2, double *zero3, const int *rank, const int *slot);

/* ---- Residual Helmholtz function A = T alpha_r (K) and its derivatives. ---- */
/* By Helmholtz rank 0 to 31: {1, model code} (ranks 30 and 31: {0, 0}). Callers
 * pass &F_MODEL[rank][1] as the code: 1 delta = rho and tau = T; 2 reduced by
 * the slot's reducing point (columns 24 and 22); 3 ECS and 4 general base
 * change. Any other code has no residual part: A and its derivatives are 0. */
extern const int F_MODEL[32][2];
double A_(const double *rho, const double *T, const int *code, const int *rank, const int *slot);
double dA_dt_(const double *rho, const double *T, const int *code, const int *rank,
              const int *slot);
double dA_drho_(const double *rho, const double *T, const int *code, const int *rank,
                const int *slot);
double d2A_dt2_(const double *rho, const double *T, const int *code, const int *rank,
                const int *slot);
double d2A_drho2_(const double *rho, const double *T, const int *code, const int *rank,
                  const int *slot);
double d2A_dtdrho_(const double *rho, const double *T, const int *code, const int *rank,
                   const int *slot);
double d3A_drho3_(const double *rho, const double *T, const int *code, const int *rank,
                  const int *slot);

/* ---- Helmholtz engine (equation-of-state code 3) at (rho, T) of engine rank
 * 0 to 29 and property slot. Pressures, their derivatives, (du/dv) and the
 * pressure integral are complete; u, f, h, s and cv are residual parts (h adds
 * the whole p / rho). ---- */
double helmholtz_pressure_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_dpdt_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_dpdv_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_d2pdv2_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_u_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_f_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_h_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_s_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_dudt_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_cv_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_dudv_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_g_(const double *rho, const double *T, const int *rank, const int *slot);
double helmholtz_dAdrho_(const double *rho, const double *T, const int *rank, const int *slot);
/* Integral of p dv at constant T from v = 1/rho1 to v = 1/rho2, J/kg. */
double helmholtz_intpdv_(const double *rho1, const double *rho2, const double *T, const int *rank,
                         const int *slot);
/* Saturation splines of a built-in rank (0 to 19) from its compiled table,
 * made consistent with the rank's equation; ends the run when a spline cannot
 * be built. Ranks above 19 are left untouched. */
void helmholtz_init_(const int *rank, const int *slot);
/* Equal-area refinement of one saturated row of a pure fluid (T, rank and
 * slot by value); the refined pressure goes to *p. */
void helmholtz_refine_sat_init_(double T, double *rho_v, double *rho_l, double *p, int rank,
                                int slot);
/* The ten splines of a rank from n points (by value); 0, or -1 after a
 * message per curve that could not be built. */
int helmholtz_common_init_(int rank, int n, const double *T, const double *p_bub,
                           const double *p_dew, const double *rho_l, const double *rho_v);
/* Saturated states from the splines: inputs, then rho_v, rho_l and p (by
 * temperature) or T (by pressure), then rank and slot. Outside the two-phase
 * range: pc or Tc, the critical density as rho_v and rho_l = -1. The full
 * temperature variants correct a pure fluid's densities by one equal-area
 * pass; the _opt twins use the splines alone. */
void helmholtz_sat1_t_(const double *T, const double *rho, double *rho_v, double *rho_l, double *p,
                       const int *rank, const int *slot);
void helmholtz_sat1_t_opt_(const double *T, const double *rho, double *rho_v, double *rho_l,
                           double *p, const int *rank, const int *slot);
void helmholtz_sat2_t_(const double *T, const double *x, double *rho_v, double *rho_l, double *p,
                       const int *rank, const int *slot);
void helmholtz_sat2_t_opt_(const double *T, const double *x, double *rho_v, double *rho_l,
                           double *p, const int *rank, const int *slot);
void helmholtz_sat3_t_(const double *T, double *rho_v, double *rho_l, double *p, const int *rank,
                       const int *slot);
void helmholtz_sat3_t_opt_(const double *T, double *rho_v, double *rho_l, double *p,
                           const int *rank, const int *slot);
void helmholtz_sat1_p_opt_(const double *p, const double *rho, double *rho_v, double *rho_l,
                           double *T, const int *rank, const int *slot);
void helmholtz_sat2_p_opt_(const double *p, const double *x, double *rho_v, double *rho_l,
                           double *T, const int *rank, const int *slot);
void helmholtz_sat3_p_opt_(const double *p, double *rho_v, double *rho_l, double *T,
                           const int *rank, const int *slot);
/* h: ideal-gas internal energy plus helmholtz_h_ (no reference offset). */
void helmholtz_sat4_p_opt_(const double *p, const double *h, double *rho_v, double *rho_l,
                           double *T, const int *rank, const int *slot);
/* Two-phase mixture of mean density rho at T: (dp/dv), (dp/dT), (dv/dT) along
 * the two-phase law, residual (du/dT); 0 at or above Tc. */
double helmholtz_sat1_t_dpdv_(const double *T, const double *rho, const int *rank, const int *slot);
double helmholtz_sat1_t_dpdt_(const double *T, const double *rho, const int *rank, const int *slot);
double helmholtz_sat1_t_dvdt_(const double *T, const double *rho, const int *rank, const int *slot);
double helmholtz_sat1_t_dudt_(const double *T, const double *rho, const int *rank, const int *slot);
/* Inversions. Pressure at (rho, T), the saturation pressure at T into *psat. */
double helmholtz_trho_to_p_(const double *rho, const double *T, double *psat, const int *rank,
                            const int *slot);
/* Specific volume at (p, T). *phase (-1 off, 0 liquid side, 1 vapour side)
 * tracks the side of the saturation curve; *warning is 1 after a crossing
 * was adopted with a warning. */
double helmholtz_pt_to_v2_(const double *p, const double *T, int *phase, int *warning,
                           const int *rank, const int *slot);
double helmholtz_pt_to_v_(const double *p, const double *T, const int *rank, int *count,
                          const int *slot);
/* Temperature at (p, rho): the saturation temperature inside the dome, else
 * Newton from Tstart (useStart 1) or from the saturation temperature. */
double helmholtz_prho_to_t_(const double *p, const double *rho, const double *Tstart,
                            const int *useStart, int *count, const int *rank, const int *slot);
double helmholtz_temp_(const double *p, const double *rho, const double *Tstart, int *count,
                       const int *rank, const int *slot);
/* Constants of a slot: pressure (Pa), specific volume (m3/kg), temperature (K)
 * at the critical point, the triple point and the equation's validity maxima. */
void helmholtz_critxy_(double *pc, double *vc, double *Tc, const int *slot);
void helmholtz_tripxy_(double *pt, double *vt, double *Tt, const int *slot);
void helmholtz_max_(double *pmax, double *vmin, double *Tmax, const int *slot);
/* 1 once the saturation set-up of the rank has run, else 0. */
void helmholtz_validity_error_(int *value, const int *rank);

/* ---- Compiled saturation tables and the readers of user fluid data files. ---- */
/* One row: T (K), bubble p (Pa), dew p (Pa), liquid v (m3/kg), vapour v (m3/kg). */
typedef double HelmholtzSatData[5];
/* The hand-outs of the compiled tables, by rank; nothing is copied. A rank
 * out of range gives a row count of 0 and leaves the other outputs untouched;
 * a rank in range whose rows this build does not hold does the same after one
 * line on the error stream. */
/* Ranks 0 to 19: row count and table. */
void helmholtz_sat_data_(const int *rank, int *rows, const HelmholtzSatData **table);
/* Ranks 0 to 13: row count, temperature grid (K) and rows {p (Pa), v_l, v_v}. */
void mbwr_sat_data_(const int *rank, int *rows, const double **temperatures, const double **table);
/* Ranks 0 and 1: row count, first temperature and step of the uniform grid
 * (K), and rows {p (Pa), v_l, v_v}. */
void peng_robinson_sat_data_(const int *rank, int *rows, double *T0, double *dT,
                             const double **table);
/* Reads a table of any number of columns, its values separated by blanks, tabs
 * or semicolons; the columns one after another in one newly allocated array
 * the caller frees. Returns 1 read, 0 failed after a message (row count -1). */
int tpf_rtablexy_(const char *path, int *rows, int *columns, double **data);
/* The first line of a text file into buffer: at most *size - 1 characters, the
 * newline kept when it fits. 0, or -1 after a message when the file cannot be
 * opened or holds no line. */
int tpf_readsingleline(const char *path, char *buffer, const int *size);

/* ---- MBWR engine (equation-of-state code 1) at (rho, T, rank, slot), ranks 0
 * to 23 (the record and tables are in eos/mbwr_module.h). Pressures, their
 * derivatives and (du/dv) are complete; u, s, f and cv residual; h is the
 * residual u plus p / rho. Volume derivatives are in v = 1/rho (m3/kg) at
 * constant T, temperature derivatives at constant density. A rank that is not
 * initialised (or outside 0 to 23) ends the run with a message. ---- */
double mbwrx_pressure_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_dpdv_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_dpdt_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_d2pdv2_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_d3pdv3_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_d2pdtdv_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_d3pdv2dt_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_d2pdt2_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_dudv_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_dudt_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_u_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_h_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_s_(const double *rho, const double *T, const int *rank, const int *slot);
/* Residual Helmholtz energy; 0 at zero density. */
double mbwrx_f_(const double *rho, const double *T, const int *rank, const int *slot);
/* An antiderivative of p over v at constant T (J/kg; unbounded as rho goes to
 * 0: use differences), and its temperature derivative at constant density. */
double mbwrx_intpdv_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_intdpdtdv_(const double *rho, const double *T, const int *rank, const int *slot);
/* The same equation along one isotherm, for the saturation solvers: all by
 * value but the record (built at T by the engine), D the molar density
 * (mol/dm3), M the slot's molar mass, gamma2 and eps2 the rank's, and
 * ET = exp(gamma2 D^2) / T^2. No table is read. */
typedef struct MbwrIsothermCoeffs MbwrIsothermCoeffs;
double mbwrx_sat_pressure_(double D, double ET, const MbwrIsothermCoeffs *record);
double mbwrx_sat_dpdv_(double D, double gamma2, double M, double ET,
                       const MbwrIsothermCoeffs *record);
double mbwrx_sat_d2pdv2_(double D, double gamma2, double M, double eps2, double ET,
                         const MbwrIsothermCoeffs *record);
double mbwrx_sat_intpdv_(double D, double M, double inverseT2, double eps2, double ET,
                         const MbwrIsothermCoeffs *record);
/* The twins of pressure, (dp/dT), (dp/dv) and the two integrals with the
 * exponential factor stored in the record's exp_factor instead of computed;
 * the last three take a specific volume. */
double mbwrx_pil_pressure_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_pil_dpdt_(const double *rho, const double *T, const int *rank, const int *slot);
double mbwrx_pil_dpdv_(const double *v, const double *T, const int *rank, const int *slot);
double mbwrx_pil_intpdv_(const double *v, const double *T, const int *rank, const int *slot);
double mbwrx_pil_intdpdtdv_(const double *v, const double *T, const int *rank, const int *slot);
/* Pressure (Pa), specific volume (m3/kg) and temperature of the slot's triple
 * point and validity corner (the smallest valid volume). */
void mbwrx_tripxy_(double *pt, double *vt, double *Tt, const int *slot);
void mbwrx_max_(double *pmax, double *vmin, double *Tmax, const int *slot);
/* 1 once the rank (0 to 23) has been initialised, else 0. */
void mbwrx_validity_error_(int *flag, const int *rank);
/* The critical point of the rank's own equation by Newton from the slot's
 * critical point; it initialises the rank's exponential constant and flag
 * first. mode 1: full steps; other: steps damped to 10 %. */
void mbwrx_crit_(double *vc, double *Tc, const int *mode, const int *rank, const int *slot);
/* A damped temperature search at the specific volume v from 10 Tc; writes T,
 * the pressure at (1/v, T) and the pass count. */
void mbwrx_JT_(const double *v, double *T, double *p, const int *rank, int *count,
               const int *slot);
/* ---- MBWR saturation at (T, rank, slot) after one equal-area correction:
 * vapour volume, liquid volume, pressure; above Tc, and at the critical knot
 * where the two phase curves meet, the critical pressure, the critical volume
 * and a liquid volume of -1 (mbwrx_sat_t_ then leaves x unwritten). The
 * quality x of mbwrx_sat_t_ is (v - v_l) / |v_v - v_l|, not limited. ---- */
void mbwrx_sat_t_(const double *T, const double *v, double *v_v, double *v_l, double *p, double *x,
                  const int *rank, const int *slot);
void mbwrx_sat2_t_(const double *T, const double *x, double *v_v, double *v_l, double *p,
                   const int *rank, const int *slot);
void mbwrx_sat3_t_(const double *T, double *v_v, double *v_l, double *p, const int *rank,
                   const int *slot);
/* The correction iterated to convergence (relative steps below 1e-13) from
 * the mean and half-difference curves at T; the pressure is the equation's
 * at the liquid volume. It activates the rank first. The flag is not used. */
void mbwr_refine_sat_(const double *T, double *v_v, double *v_l, double *p, const int *flag,
                      const int *rank, const int *slot);
/* ---- MBWR saturation at a pressure from the splines: vapour and liquid
 * volumes (densities in the _2_ form) and the saturation temperature; the
 * slope dp/dT of the saturation curve is returned. At or above pc: Tc, the
 * critical volume or density, -1 for the liquid, slope 0. ---- */
double mbwrx_sat_props_(const double *p, double *v_v, double *v_l, double *T, const int *rank,
                        const int *slot);
double mbwrx_sat_props_2_(const double *p, double *rho_v, double *rho_l, double *T,
                          const int *rank, const int *slot);
void mbwrx_sat3_opt_(const double *p, double *v_v, double *v_l, double *T, const int *rank,
                     const int *slot);
/* The same with the slopes of the two volumes along the curve, dvv/dp and
 * dvl/dp, which stay unwritten at or above pc. */
double mbwrx_sat_props2_(const double *p, double *v_v, double *v_l, double *dvv_dp,
                         double *dvl_dp, double *T, const int *rank, const int *slot);
/* ---- MBWR inversions. ---- */
/* Pressure at (v, T): the saturation pressure inside the dome; the saturation
 * pressure at T (pc above Tc) into *psat. */
double mbwrx_vt_to_p_(double *psat, const double *v, const double *T, const int *rank,
                      const int *slot);
/* Specific volume at (p, T); *phase (-1 off, 0 liquid side, 1 vapour side)
 * tracks the side of the saturation curve, *warning is 1 after a crossing was
 * adopted with a warning. */
double mbwr_pt_to_v_(const double *p, const double *T, int *phase, int *warning, const int *rank,
                     const int *slot);
/* The same without tracking; *count receives the passes made. */
double mbwrx_pt_to_v_(const double *p, const double *T, const int *rank, int *count,
                      const int *slot);
/* Temperature at (p, rho): the saturation temperature inside the dome, else
 * Newton from *Tstart (start 1) or from the saturation temperature. */
double mbwrx_pv_to_t_(const double *p, const double *rho, const double *Tstart, const int *start,
                      int *count, const int *rank, const int *slot);
/* Single-phase temperature at (p, rho) by Newton from *Tstart. */
double mbwrx_temp_(const double *p, const double *rho, const double *Tstart, int *count,
                   const int *rank, const int *slot);
/* ---- MBWR engine: what the slot preparation calls. ---- */
/* Builds the saturation splines of a built-in rank (0 to 13) from its
 * compiled table, every row refined on the rank's equation; ends the run when
 * a curve cannot be made. Other ranks are left untouched. */
void mbwrx_init_(const int *rank, const int *slot);
/* The ten saturation splines of a rank through n points (pressures,
 * temperatures, mean densities, squared half differences, liquid and vapour
 * densities): 0, or -1 after the messages of the checked curves. */
int mbwrx_common_init_(int rank, int n, double *P, double *T, double *rho_mean, double *drho2,
                       double *rho_l, double *rho_v);
/* Equal-area refinement of one table row at T from its densities: the
 * converged densities, and the equation's pressure at the liquid density. */
void mbwr_refine_sat_init_(double T, double *rho_v, double *rho_l, double *p, int rank, int slot);
/* Loads a user rank (14 to 23): molar mass M (kg/kmol), gamma the reducing
 * density of the exponential term (kg/m3), critical point Tc (K), pc (kPa),
 * rhoc (mol/dm3), a coefficient file of 16 rows b1 b2 ... b31 b32 and a
 * ";"-separated saturation file T, p, v_l, v_v. The unnamed arguments are not
 * used. 0, or -1 after a message; the run goes on. */
int mbwrx_user_init_(const int *rank, const void *, const double *M, const double *gamma,
                     const void *, const void *, const void *, const double *Tc,
                     const double *pc, const double *rhoc, const void *, const void *,
                     const void *, const char *coefficientFile, const char *saturationFile);
void mbwrx_critxy_(double *pc, double *vc, double *Tc, const int *slot);
/* Reserves the next user rank (14 to 23), or -1 after a message. */
int mbwrx_add_user_fluid_(void);

/* ---- Simple water/steam model (equation-of-state code 2): compressible
 * liquid, perfect-gas vapour, Clausius-Clapeyron saturation through the normal
 * boiling point. Single-phase operations take (v, T, rank) and do not read the
 * rank; a volume strictly between the saturated volumes of T is the saturated
 * mixture. Energies and entropies are complete within the model (the front
 * end adds the slot's ideal-gas part and the offsets as for every engine). */
struct TPF_simplef {
  double clapeyron_k; /* K of the saturation law (K); 0 until the first saturation call of a run */
};
/* Saturation at p: writes T and the vapour and liquid volumes; returns
 * dp_sat/dT. */
double tpf_simple_satp_(const double *p, double *v_v, double *v_l, double *T);
/* Saturation at T: writes p and the vapour and liquid volumes. */
void tpf_simple_satt_(const double *T, double *v_v, double *v_l, double *p);
double tpf_simple_p_(const double *v, const double *T, const int *rank);
double tpf_simple_dpdv_(const double *v, const double *T, const int *rank);
double tpf_simple_dpdrho_(const double *v, const double *T, const int *rank);
double tpf_simple_dpdt_(const double *v, const double *T, const int *rank);
double tpf_simple_u_(const double *v, const double *T, const int *rank);
double tpf_simple_h_(const double *v, const double *T, const int *rank);
double tpf_simple_s_(const double *v, const double *T, const int *rank);
double tpf_simple_dudv_(const double *v, const double *T, const int *rank);
double tpf_simple_dudt_(const double *v, const double *T, const int *rank);
double tpf_simple_mu_(const double *v, const double *T, const int *rank);
double tpf_simple_lam_(const double *v, const double *T, const int *rank);
double tpf_simple_sigma_(const double *T, const int *rank);
void tpf_simple_crit_(double *p, double *v, double *T);
void tpf_simple_trip_(double *p, double *v, double *T);
void tpf_simple_max_(double *p, double *v, double *T);
/* Temperature at (p, v), also written to T; the last two arguments are not
 * read. */
double tpf_simple_pv_(const double *p, const double *v, double *T, const int *start_flag,
                      int *count);
/* Specific volume at (p, T); writes 0 to count; phase and rank are not read. */
double tpf_simple_pt_(const double *p, const double *T, int *phase, int *count, const int *rank);
void tpf_simple_init_(void);

/* ---- Peng-Robinson engine (slots of equation-of-state code 5). The record
 * and the residual-reference note are in eos/tpf_pr.h. ---- */
/* The equation at density rho and temperature T, parameters read from the
 * slot at every call; nothing is checked: T <= 0 or v' <= b gives NaN or
 * infinities. Residual functions exclude the ideal-gas part. */
double peng_robinson_pressure_(const double *rho, const double *T, const int *slot);
double peng_robinson_dpdt_(const double *rho, const double *T, const int *slot);    /* at const v */
double peng_robinson_dpdv_(const double *rho, const double *T, const int *slot);    /* at const T */
double peng_robinson_d2pdv2_(const double *rho, const double *T, const int *slot);  /* at const T */
double peng_robinson_u_(const double *rho, const double *T, const int *slot);       /* J/kg */
double peng_robinson_f_(const double *rho, const double *T, const int *slot);       /* J/kg */
double peng_robinson_h_(const double *rho, const double *T, const int *slot); /* u + p/rho */
double peng_robinson_s_(const double *rho, const double *T, const int *slot); /* J/(kg K) */
/* An antiderivative of p over v at constant T (J/kg): use differences only. */
double peng_robinson_intpdv_(const double *rho, const double *T, const int *slot);
double peng_robinson_dudv_(const double *rho, const double *T, const int *slot); /* Pa */
double peng_robinson_dudt_(const double *rho, const double *T, const int *slot); /* residual cv */
/* alpha(T) and dalpha/dT. */
void peng_robinson_temperature_coeff_(const double *T, double *alpha, double *alpha1,
                                      const int *slot);
/* At the specific volume v: A = R/(v' - b), B = -a/D, so that p = A T + B alpha(T). */
void peng_robinson_density_coeff_(const double *v, double *A, double *B, const int *slot);
/* Pressure (Pa), specific volume (m3/kg) and temperature of the critical
 * point, the triple point and the validity maximum of the slot. */
void peng_robinson_critxy_(double *p, double *v, double *T, const int *slot);
void peng_robinson_tripxy_(double *p, double *v, double *T, const int *slot);
void peng_robinson_max_(double *p, double *v, double *T, const int *slot);
/* 1 once the rank (0 to 11) has been initialised; 0 for any other rank. */
void peng_robinson_validity_error_(int *flag, const int *rank);

/* Builds the ten saturation splines of rank 0 or 1 from its compiled table,
 * every row refined by the equal-area rule, plus the critical row; any other
 * rank returns at once. A spline that cannot be built ends the run. */
void peng_robinson_init_(const int *rank, const int *slot);
/* Equal-area refinement at T (by value) of the two densities, in place; p
 * receives the pressure at the refined liquid density. */
void peng_robinson_refine_sat_init_(double T, double *rho_v, double *rho_l, double *p,
                                    const int *slot);
/* The ten natural splines of a rank over `count` points (table rows plus the
 * critical row), all by value: 0, or -1 after a message for each failed curve. */
int peng_robinson_common_init_(int rank, int count, double *P, double *T, double *mean,
                               double *sqhalf, double *liquid, double *vapour);

/* Run-time saturation and inversions of a rank built by peng_robinson_init_
 * in this run; any other rank (or one outside 0 to 11) prints "No
 * Peng-Robinson saturation splines for rank %d." and ends the run. The
 * critical values come from the slot: Tc, pc (Pa) and vc = 1/(M rhoc). */

/* Saturation at pressure p from the splines alone. Below pc: the saturation
 * temperature and volumes (densities for _2_), and the slope dp/dT along the
 * curve is returned. At or above pc: Tc, vc (the critical density for _2_),
 * a liquid value of -1.0 and slope 0; the pressure slopes of
 * peng_robinson_sat_props2_ are then not written. */
double peng_robinson_sat_props_(const double *p, double *v_v, double *v_l, double *Tsat,
                                const int *rank, const int *slot);
double peng_robinson_sat_props_2_(const double *p, double *rho_v, double *rho_l, double *Tsat,
                                  const int *rank, const int *slot);
void peng_robinson_sat3_opt_(const double *p, double *v_v, double *v_l, double *Tsat,
                             const int *rank, const int *slot);
double peng_robinson_sat_props2_(const double *p, double *v_v, double *v_l, double *dvv_dp,
                                 double *dvl_dp, double *Tsat, const int *rank, const int *slot);
/* Saturation at temperature T: spline volumes corrected by one equal-area pass
 * of the slot's equation. Above Tc, and at Tc where the two phases coincide,
 * the critical answer: psat = pc, v_v = vc, v_l = -1.0; x (mixture quality of
 * the specific volume v) is then NOT written and must not be read.
 * peng_robinson_sat3_t_ gives the mean of the two phase pressures, at most pc. */
void peng_robinson_sat_t_(const double *T, const double *v, double *v_v, double *v_l, double *psat,
                          double *x, const int *rank, const int *slot);
void peng_robinson_sat2_t_(const double *T, const double *x, double *v_v, double *v_l, double *psat,
                           const int *rank, const int *slot);
void peng_robinson_sat3_t_(const double *T, double *v_v, double *v_l, double *psat, const int *rank,
                           const int *slot);
/* Pressure at (v, T): the saturation pressure inside the dome, else the
 * equation's; psat receives the saturation pressure at T (pc from Tc up). */
double peng_robinson_vt_to_p_(double *psat, const double *v, const double *T, const int *rank,
                              const int *slot);
/* Specific volume at (p, T) by a guarded density Newton (count: passes).
 * The _2_ form follows the side of the saturation curve in the caller's
 * phase flag (in/out; 0 liquid side, 1 vapour side): set on the first call of
 * the run, changed in a free evaluation with a warning (warning = 1), and
 * reported to the discontinuity protocol in any other evaluation. */
double peng_robinson_pt_to_v_(const double *p, const double *T, const int *rank, int *count,
                              const int *slot);
double peng_robinson_pt_to_v2_(const double *p, const double *T, int *phase, int *warning,
                               const int *rank, const int *slot);
/* Temperature at (p, rho): the saturation temperature inside the dome (count
 * 0), else a temperature Newton from Tstart (startflag 1) or from the
 * saturation temperature. peng_robinson_temp_ is the Newton alone. */
double peng_robinson_pv_to_t_(const double *p, const double *rho, const double *Tstart,
                              const int *startflag, int *count, const int *rank, const int *slot);
double peng_robinson_temp_(const double *p, const double *rho, const double *Tstart, int *count,
                           const int *slot);

#ifdef __cplusplus
}
#endif
#endif
