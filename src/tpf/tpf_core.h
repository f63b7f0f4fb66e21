/* The two-phase flow library core: registry, property table, flow module and
 * the module records of the core. C linkage for every name the submodels and
 * engines call; include this one header. */
#ifndef QOR_TPF_CORE_H
#define QOR_TPF_CORE_H

#include "tpf/components/balances.h"
#include "tpf/components/components.h"
#include "tpf/heat_exchange/convection_single_phase.h"
#include "tpf/flow/flow_record.h"
#include "tpf/frontend/fluids.h"
#include "property_table.h"
#include "registry.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The fluid-properties module (front end and user slots). ---- */
typedef struct TPF_fluidprops {
  int user_count; /* user slots reserved in this run; the next is 35 + user_count */
} TPF_fluidprops;
TPF_fluidprops *InitGlobalTPFFluidprops(void);
void FreeTPF_FLUIDPROPS(int status, TPF_fluidprops *record);
int start_tpffluidprops_(void);

/* Prepares the engines of a property slot for a registered fluid. A slot
 * outside the table, or a user slot not yet reserved, becomes the fall-back
 * simple-model slot 35 + user count (written back). */
void tpf_fluidprops_init(int *slot);
/* Reserves the next user slot (35 to 44) and returns it; with none left the
 * run ends. */
int tpf_add_user_fluid_(void);
/* Reserves a user slot with the five model codes and fresh engine ranks;
 * returns 1. tpf_set_simple_fluid_ then gives all five pairs one rank. */
int tpf_set_user_fluid_(int *slot, const int *eos_code, const int *cp_code, const int *mu_code,
                        const int *lam_code, const int *sigma_code);
int tpf_set_simple_fluid_(int *slot, const int *eos_code, const int *cp_code, const int *mu_code,
                          const int *lam_code, const int *sigma_code, const int *rank);
/* Engine ranks of a property slot (not a fluid index); -1 after a message for
 * a slot outside the table. */
int tpf_p_rank_(const int *slot);
int tpf_cp_rank_(const int *slot);
int tpf_mu_rank_(const int *slot);
int tpf_lam_rank_(const int *slot);
int tpf_sig_rank_(const int *slot);
/* The state flag a component gets when it leaves the validity domain: 1. */
void tpf_validity_error_(int *mode);

/* ---- Fluid registration and look-up. ---- */
/* Registers one fluid: slot_plus_one is the property slot plus one; charge in
 * kg; T0 in K; use_charge 1 (none) or 2 (from charge and temperature);
 * init_type 1 or 2; lib 0 for this library, 1 for the gas library. Returns the
 * fluid index, or -1 for a declared index already taken or a full registry. */
int tpf_load_init2_(const int *slot_plus_one, const int *declared, const double *charge,
                    const double *T0, const int *use_charge, const int *init_type,
                    const int *lib);
/* The older registration: no library code, no init type. */
int tpf_load_init_(const int *slot_plus_one, const int *declared, const double *charge,
                   const double *T0, const int *use_charge);
/* The declared index of a library: index for 0, index + 100 for 1; -100 after
 * a message for another code. */
int tpf_manage_fi_from_lib_(const int *index, const int *lib);
/* Replaces a declared index by the fluid index that declared it (the last
 * one) and returns it; -1 in both after a message when there is none. */
int tpf_fi_check_(int *index);
/* Charge data of a fluid: charge_flag; rho_mean, p0, T0; the same and
 * charge_flag. -1 after a message for an unknown fluid index. */
int tpf_init_load_(const int *fluid);
int tpf_init_data_(const int *fluid, double *rho_mean, double *p0, double *T0);
int tpf_init_data2_(const int *fluid, double *rho_mean, double *p0, double *T0, int *charge_flag);

/* ---- Per-evaluation bookkeeping of a fluid-properties submodel and the
 * per-fluid sums of its volumes. Volumes in m3, masses in kg; the volume
 * output holds litres. ---- */
/* First call of every evaluation for each fluid: records the evaluation's
 * discontinuity flag, zeroes the two outputs and registers them as the sums
 * the volumes add into, runs the charge initialisation in the first
 * evaluation of a run; for fluid 1 also counts evaluations, keeps the times
 * and clears the components' warning flags. */
void tpf_getmass_(double *mass, double *volume, const int *fluid, const int *flag);
/* Declares the volume of an ordinary component (tpf_vol_ac_ is the same), of
 * the chamber of a level chamber (returns the fluid's level-chamber count), or
 * of a pair of tank components. */
void tpf_vol_sum_(const int *component, const double *V);
void tpf_vol_ac_(const int *component, const double *V);
int tpf_vol_rd_(const int *component, const double *V);
void tpf_vol_tank_(const int *first, const int *second, const double *V1, const double *V2);
/* Add a mass, and a volume as litres, into the outputs of the component's
 * fluid registered by this evaluation's bookkeeping. */
void tpf_mass_sum_(const int *component, const double *m);
void tpf_vol_sum_var_(const int *component, const double *V);
/* 0 when the component belongs to the fluid; 1 after a message otherwise. */
int tpf_continuity_(const int *component, const int *fluid);
/* Spreads a fluid's charge over its declared volumes at the first evaluation
 * of a run: p0, rho_mean and level_mass of the fluid; a refused charge ends
 * the run. */
void tpf_charge_init_(const int *fluid);

/* ---- Components and their state cache. p Pa, rho kg/m3, T K, h J/kg, x the
 * vapour mass fraction; the state flag is TPF_STATE_*. ---- */
/* Appends a component of a fluid and returns its component index. */
int tpf_cnum_(const int *fluid);
/* The state of a component at (p, rho), solved only when either differs from
 * the cached key. In the first evaluation of a charge-initialised run p and
 * rho are replaced by the charge's state and written back. A non-positive p or
 * rho asks for a smaller step and returns the previous state. */
void tpf_thermo_(const int *component, double *p, double *rho, double *T, double *h, double *x,
                 double *v_v, double *v_l, double *Tsat, int *state);
void tpf_thermo_2_(const int *component, double *p, double *rho, double *T, double *h, double *x,
                   double *rho_v, double *rho_l, double *Tsat, int *state);
void tpf_thermo2_(const int *component, double *p, double *rho, double *T, double *h, double *x,
                  double *v_v, double *v_l, double *dpsatdT, int *fluid, int *state);
/* The request of a pressure source: marks the component and starts its
 * temperature solve from T; does not become the current component. */
void tpf_psource_(const int *component, double *p, double *rho, const double *T, int *state);
/* The state solver on the cached keys and its derivative steps. */
void tpf_pseudo_2_(int component);
void tpf_calc_dp_1p_(int component);
void tpf_calc_du_1p_(int component);
void tpf_calc_dp_2p_(int component);
void tpf_calc_du_2p_(int component);
/* The older solver on the specific volume, without derivatives. */
void tpf_pseudo_(int component);
/* low, value or high for the branch 0, 1 or 2 kept in *branch. */
double tpf_dlimit_(const double *value, const double *low, const double *high, int *branch);
/* The component of the last state request and its index (-1: none). */
TpfComponent *tpf_get_current_cnum_(void);
int tpf_get_current_com_(void);

/* ---- Initial state of a volume from the user's choice, by mode: 1 p and
 * the given enthalpy, 2 p and the given temperature, 3 p and the given vapour
 * fraction, 4 p and the given superheat (K above Tsat). Fills h, T, x, the
 * superheat and rho; status 0 correct, 1 warning, 2 error (after its message
 * on the error stream; the component is then marked fatal). Outputs the
 * conversion did not reach keep what the caller passed. The forms without 2
 * count modes from 0. ---- */
void tpf_init_fluid_state2_(const double *p, double *h, double *T, double *x, double *superheat,
                            double *rho, const double *h_given, const double *T_given,
                            const double *x_given, const double *superheat_given, const int *mode,
                            const int *component, int *status);
void tpf_init_fluid_state_(const double *p, double *h, double *T, double *x, double *superheat,
                           double *rho, const double *h_given, const double *T_given,
                           const double *x_given, const double *superheat_given, const int *mode,
                           const int *component, int *status);
/* The same conversion for a state imposed during the run: no domain checks;
 * an impossible request is reported as a crossing and, in a free evaluation,
 * as status 2; the (p, h) inversion starts from the component's memory and
 * the fraction and superheat modes prime the component as a pressure source. */
void tpf_fluid_state2_(const double *p, double *h, double *T, double *x, double *superheat,
                       double *rho, const double *h_given, const double *T_given,
                       const double *x_given, const double *superheat_given, const int *mode,
                       const int *component, int *status);
void tpf_fluid_state_(const double *p, double *h, double *T, double *x, double *superheat,
                      double *rho, const double *h_given, const double *T_given,
                      const double *x_given, const double *superheat_given, const int *mode,
                      const int *component, int *status);

/* ---- Transport caches of a component: viscosity Pa s, conductivity
 * W/(m K), computed only when a key differs. Single-phase caches are keyed by
 * (rho, T); two-phase caches by T alone and take the saturated vapour density
 * first. The heat-capacity forms hand back what the last state solve
 * stored; their density and temperature arguments are not read. ---- */
double tpf_mu_1p_(const double *rho, const double *T, const int *component);
double tpf_lam_1p_(const double *rho, const double *T, const int *component);
void tpf_mu_2p_(const double *rho_v, const double *rho_l, const double *T, double *mu_v,
                double *mu_l, const int *component);
void tpf_lam_2p_(const double *rho_v, const double *rho_l, const double *T, double *lam_v,
                 double *lam_l, const int *component);
double tpf_cp_1p_(const double *rho, const double *T, double *dpdT, double *dpdv, double *dudT,
                  const int *component);
void tpf_cp_2p_(const double *unused1, const double *unused2, const double *unused3,
                double *dpdT_v, double *dpdT_l, double *dpdv_v, double *dpdv_l, double *cv_v,
                double *cv_l, double *cp_v, double *cp_l, const int *component);

/* ---- Flow paths (by path index, 0-based) and the flow module's services.
 * tpf_init_adiab_ finds or creates the path of an unordered pair of
 * components (a component paired with itself always gets a new one). ---- */
int tpf_init_adiab_(const int *c1, const int *c2);
/* The next user property slot (35 to 44) of the flow module's own count; -1
 * after a message once all are taken. */
int tpf_flow_add_user_fluid_(void);
/* Smooth maximum of a and b with the relative band width w (> 0): a (1 + w)
 * at b = a; max(0, b) at a = 0. */
double tpf_smooth_(const double *a, const double *b, const double *w);
TpfFlowPath *tpf_flow_getdebit_(void);
TpfComponent *tpf_flow_getcnum_(void);
double tpf_flow_getmu_(void);
double tpf_flow_getmu_dukler_(void);
double tpf_flow_getsv_(void);
double tpf_flow_getenth_(void);
int tpf_flow_getflag_(void);
int tpf_flow_getis_tpf_(void);
int tpf_flow_getis_nan_(void);
void tpf_flow_setis_nan_(int value);

/* ---- The upstream state of a path into the flow record's scratch fields:
 * p Pa, rho kg/m3 of the end components c1 and c2 (the state requests may
 * write the charge's state back), m kg/s positive from c1 to c2. The path's
 * `reversed` and `zeta` follow the direction. flow_props2_ adds
 * conductivities, heat capacities and Prandtl numbers. ---- */
void flow_props_(double *p1, double *p2, double *rho1, double *rho2, const int *c1, const int *c2,
                 const int *path);
void flow_props_i_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                   const int *c2, const double *m, const int *path);
void flow_props2_(double *p1, double *p2, double *rho1, double *rho2, const int *c1, const int *c2,
                  const int *path);

/* ---- Pressure losses of a path as functions of the mass flux G
 * (kg/(m2 s)): Pa, and Pa per unit of G for the derivatives; L, D m; mu
 * Pa s. ---- */
/* Darcy friction factor of Churchill's equation (64/Re up to Re 100, 6.4e7
 * below Re 1e-6, the fully turbulent limit from Re 130000). */
double ff_churchill_(const double *Re, const double *eps_rel);
/* f, phi = f G and dphi/dG at Re = G D / mu; laminar: phi = 64 mu / D. */
void tpf_iter_dp_(const double *G, double *f, double *phi, double *dphi, const double *D,
                  const double *mu, const double *eps_rel);
void tpf_noiter_dp_(const double *G, double *f, double *phi, const double *D, const double *mu,
                    const double *eps_rel);
/* Frictional drop over L by correlation index 0 to 6 of the upstream state
 * in the flow record; the state-only factors are evaluated when iter is 0 or
 * iterative is 0 and kept for the rest of the solve. ddp is 0 unless
 * iterative. */
void tpf_regular_dp_(const double *G, double *dp, double *ddp, double *f_l, double *f_v,
                     const int *index, const double *L, const double *D, const double *eps_rel,
                     const int *iter, const int *iterative, const int *path);
/* Singular loss: type 0 none, 1 the path's zeta, 2 one velocity head; ddp
 * only when want is 1. D, iter and fluid are not read. */
void tpf_singular_dp_(double G, double *dp, double *ddp, int type, double D, int iter, int want,
                      int path, int fluid);

/* ---- Pipes, bends and the variable restriction between two components c1
 * and c2: pressures Pa (the state requests may write the charge's state back
 * into p and rho), densities kg/m3, lengths m, areas m2, angles rad, mass flow
 * m kg/s positive from c1 to c2, enthalpy flow H W. `path` is the caller's
 * int: written at the registration of the run's first evaluation, read
 * afterwards. accel is 1 without and 2 with the acceleration drop (0 and 1 in
 * the forms without the 2). ---- */
/* Before the pipe's own registration in the same evaluation: the path's
 * singular-loss coefficients per unit area squared, and its inclination. */
void tpf_pipe_add_(const int *c1, const int *c2, const double *zeta12, const double *zeta21,
                   const double *A);
void tpf_pipe_gravity_(const int *c1, const int *c2, const double *angle);
/* The friction pipe: the mass flux balancing the driving difference against
 * friction by correlation `index`, the path's singular losses and
 * acceleration; Re of the upstream state. */
void tpf_pipe_fr2_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                   const int *c2, const int *index, const int *accel, const double *A,
                   const double *L, const double *D, const double *eps, const double *gain,
                   double *Re, double *m, double *H, int *path);
void tpf_pipe_fr_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                  const int *c2, const int *index, const int *accel, const double *A,
                  const double *L, const double *D, const double *eps, const double *gain,
                  double *Re, double *m, double *H, int *path);
/* The bend: a friction pipe with the bend coefficient as its singular loss. */
void tpf_elbow2_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                 const int *c2, const int *index, const int *accel, const double *A,
                 const double *L, const double *D, const double *angle, const double *R,
                 const double *eps, const double *gain, double *Re, double *m, double *H,
                 int *path);
void tpf_elbow_(double *p1, double *p2, double *rho1, double *rho2, const int *c1, const int *c2,
                const int *index, const int *accel, const double *A, const double *L,
                const double *D, const double *angle, const double *R, const double *eps,
                const double *gain, double *Re, double *m, double *H, int *path);
/* The inertial pipe at the given mass flow m: returns dm/dt (kg/s2). */
double tpf_pipe_i2_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                    const int *c2, const int *index, const int *accel, const double *A,
                    const double *L, const double *D, const double *m, double *H,
                    const double *eps, const double *gain, double *Re, int *path);
double tpf_pipe_i_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                   const int *c2, const int *index, const int *accel, const double *A,
                   const double *L, const double *D, const double *m, double *H,
                   const double *eps, const double *gain, double *Re, int *path);
/* The bend coefficient A1 B1 of the bend angle and R/D (Idel'cik's tables);
 * 0 after a message when the tables cannot be built. */
double geta1b1_(const double *angle, const double *R, const double *D, double *A1, double *B1);
double tpf_geta1b1_(const double *angle, const double *R, const double *D, double *A1,
                    double *B1);
/* End of the run: the bend tables are built again in the next one. */
void ReInitA1B1(int status, int argument);
/* The variable restriction: flow through an opening of area A and hydraulic
 * diameter D with loss coefficients zeta12 and zeta21 when fully open, the
 * flow coefficient rising with the flow number to the critical lambda_c;
 * zeta_eq is 1/Cq^2 of the present coefficient (1e6 when nearly shut). */
void tpf_singular_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                   const int *c2, const double *zeta12, const double *zeta21,
                   const double *lambda_c, const double *A, const double *D, const double *gain,
                   double *m, double *H, double *Re, double *zeta_eq, int *path);

/* ---- Wall heat exchange of a pipe holding a two-phase volume: the
 * heat-transfer coefficient (W/(m2 K)) between its fluid and the wall. The
 * friction pipe runs first on the same pair in every evaluation. p Pa, rho
 * kg/m3, Tw K, A m2, L, D and eps m, m kg/s (only its magnitude counts).
 * condensation selects 1 Shah, 2 Cavallini-Zecchin, 3 Traviss-Rohsenow-Baron,
 * 4 Akers-Deans-Crosser, 5 the equivalent Reynolds number (Chato below a
 * vapour Reynolds number of 35000), 6 Soliman-Schuster-Berenson; boiling 1
 * Chen, 2 the asymptotic superposition, 3 the same with dry-out. An unknown
 * index gives 0. Nu_lam (>= 0) floors every turbulent Nusselt number. `path`
 * is the caller's int, written in the run's first evaluation. A coefficient
 * that is not a number gives 0 and sets the flow record's is_nan. ---- */
/* The state of component A at (p, rho), as its cache holds it; B is the
 * other end of the path. */
double tpf_heatflux_C_(const double *p, const double *rho, const int *A, const int *B,
                       const double *Tw, const int *condensation, const int *boiling,
                       const double *area, const double *L, const double *D, const double *eps,
                       const double *Nu_lam, const double *m, int *path);
/* The upstream state: A's for m >= 0, else B's; two-phase when 0 < x < 1. */
double tpf_heatflux_(const double *pA, const double *pB, const double *rhoA, const double *rhoB,
                     const int *A, const int *B, const double *Tw, const int *condensation,
                     const int *boiling, const double *area, const double *L, const double *D,
                     const double *eps, const double *Nu_lam, const double *m, int *path);

/* ---- Thermodynamic front end: properties of a registered fluid at a
 * specific volume v (m3/kg) or, in the forms ending in _2_, a density rho
 * (kg/m3), and a temperature T (K). Pressures Pa, energies J/kg, entropies
 * and heat capacities J/(kg K). Energies, entropies and cv hold the ideal-gas
 * part of the slot's heat-capacity rank; u and h the energy offset, s the
 * entropy offset. Nothing is checked: the fluid index comes from the
 * registration. ---- */
double tpf_p_(const double *v, const double *T, const int *fluid);
double tpf_p_2_(const double *rho, const double *T, const int *fluid);
double tpf_dpdv_(const double *v, const double *T, const int *fluid);
double tpf_dpdv_2_(const double *rho, const double *T, const int *fluid);
double tpf_dpdt_(const double *v, const double *T, const int *fluid);
double tpf_dpdt_2_(const double *rho, const double *T, const int *fluid);
double tpf_dpdrho_(const double *v, const double *T, const int *fluid);
double tpf_dpdrho_2_(const double *rho, const double *T, const int *fluid);
double tpf_dudv_(const double *v, const double *T, const int *fluid);
double tpf_dudv_2_(const double *rho, const double *T, const int *fluid);
/* cv; tpf_dudt_ and tpf_cv_ are one operation. */
double tpf_dudt_(const double *v, const double *T, const int *fluid);
double tpf_cv_(const double *v, const double *T, const int *fluid);
double tpf_dudt_2_(const double *rho, const double *T, const int *fluid);
double tpf_u_(const double *v, const double *T, const int *fluid);
double tpf_u_2_(const double *rho, const double *T, const int *fluid);
double tpf_h_(const double *v, const double *T, const int *fluid);
double tpf_h_2_(const double *rho, const double *T, const int *fluid);
double tpf_s_(const double *v, const double *T, const int *fluid);
double tpf_s_2_(const double *rho, const double *T, const int *fluid);
/* Helmholtz energy u - T s and Gibbs energy h - T s. */
double tpf_f_(const double *v, const double *T, const int *fluid);
double tpf_g_(const double *v, const double *T, const int *fluid);
double tpf_cp_(const double *v, const double *T, const int *fluid);
/* Speed of sound, m/s. */
double tpf_sound_(const double *v, const double *T, const int *fluid);
/* By property slot: the ideal-gas cv, the residual Helmholtz energy over
 * R T, and the compressibility factor. */
double tpf_cv_ideal_(const double *T, const int *slot);
double tpf_fres_(const double *rho, const double *T, const int *slot);
double tpf_z_(const double *rho, const double *T, const int *slot);
/* The property slot of a fluid. */
int tpf_type_(const int *fluid);

/* ---- Saturation front end, by fluid index: p Pa, T K, v m3/kg, rho kg/m3,
 * energies J/kg, cp J/(kg K), x the vapour mass fraction. Outputs come vapour
 * first, then liquid. At or above the critical point the vapour output holds
 * the critical volume or density and the liquid output -1. A slot without an
 * equation of state gives zeros. ---- */
/* Saturated state at p; returns dp/dT along the saturation curve (0 at or
 * above pc). A slot without an equation returns 0 and leaves the outputs. */
double tpf_dpdtsat_(const double *p, double *v_v, double *v_l, double *Tsat, const int *fluid);
double tpf_dpdtsat_2_(const double *p, double *rho_v, double *rho_l, double *Tsat,
                      const int *fluid);
/* Saturated state at T and the vapour fraction x of a mixture of mean
 * density rho (not clamped: outside the dome x leaves [0, 1]). */
void tpf_sat1_t_(const double *T, const double *rho, double *rho_v, double *rho_l, double *psat,
                 double *x, const int *fluid);
/* Saturated state at T for a mixture of vapour fraction x (blends). */
void tpf_sat2_t_(const double *T, const double *x, double *rho_v, double *rho_l, double *psat,
                 const int *fluid);
void tpf_sat3_t_(const double *T, double *rho_v, double *rho_l, double *psat, const int *fluid);
void tpf_sat3_(const double *T, double *v_v, double *v_l, double *psat, const int *fluid);
/* Saturated state at p and the vapour fraction x of a mixture of mean
 * density rho. */
void tpf_sat1_p_(const double *p, const double *rho, double *rho_v, double *rho_l, double *Tsat,
                 double *x, const int *fluid);
/* Saturated state at p for a mixture of enthalpy h (offset included). */
void tpf_sat4_p_(const double *p, const double *h, double *rho_v, double *rho_l, double *Tsat,
                 const int *fluid);
/* The saturated mixture at p and x: its density (not volume) and
 * temperature; returns its enthalpy. The fifth argument is not read. */
double tpf_px_h_(const double *p, const double *x, double *rho, double *T, const int *unused,
                 const int *fluid);
/* The saturated mixture at p and x: specific volume and temperature. */
void tpf_px_to_vt_(const double *p, const double *x, double *v, double *T, const int *fluid);
/* Internal energies at two densities of one temperature (saturated vapour
 * first, then liquid, by the callers' convention). */
void tpf_u_2p_(const double *T, const double *rho_a, const double *rho_b, double *u_a, double *u_b,
               const int *fluid);
/* Saturated vapour and liquid enthalpies at T for a vapour fraction x. */
void tpf_h_2p_(const double *T, const double *x, double *h_v, double *h_l, const int *fluid);
/* cp at two specific volumes of one temperature; the first argument is not
 * read. */
void tpf_cp2p_(const double *unused, const double *T, const double *v_a, const double *v_b,
               double *cp_a, double *cp_b, const int *fluid);

/* ---- State inversions, by fluid index (units as above). ---- */
/* T at (p, rho): the saturation temperature inside the dome, else the
 * engine's Newton from *Tstart (start 1) or from the saturation temperature.
 * The simple model also writes T into *Tstart. *unused is set to 0. */
double tpf_pv_to_t_(const double *p, const double *rho, double *Tstart, const int *start,
                    int *unused, const int *fluid);
/* Single-phase T at (p, rho) from *Tstart. */
double tpf_temp_(const double *p, const double *rho, double *Tstart, const int *fluid);
/* v at (p, T). *phase is the caller's memory of the side of the saturation
 * curve (0 liquid, 1 vapour; -1 switches the tracking of the Helmholtz and
 * MBWR engines off); *warning is 1 after a crossing was adopted with a
 * warning. */
double tpf_pt_to_v_(const double *p, const double *T, int *phase, int *warning, const int *fluid);
/* v at (p, T) without tracking; *flag receives the engine's count. */
double tpf_ptov_(const double *p, const double *T, int *flag, const int *fluid);
/* p at (v, T), the saturation pressure inside the dome; the saturation
 * pressure at T into *psat. */
double tpf_vt_to_p_(double *psat, const double *v, const double *T, const int *fluid);
/* (v, T) at (p, h) and at (p, s). memory is the caller's {v, T, p, h or s}:
 * the last answer, returned at once for unchanged inputs, never written in a
 * locked evaluation, rebuilt on the first evaluation of a run. */
void tpf_ph_to_tv_(const double *p, const double *h, double *v, double *T, double *memory,
                   const int *fluid);
void tpf_ps_to_tv_(const double *p, const double *s, double *v, double *T, double *memory,
                   const int *fluid);
/* The enthalpy rise h(p2, s1) - h1 of an isentropic change from the inlet
 * component's state (p1, rho1) to the pressure p2 (the outlet component gives
 * the saturated states at p2; rho2 only keys its cache). The outlet state
 * found is remembered in the inlet component and starts the next call; it is
 * rebuilt on the first evaluation of a run and never written in a locked one.
 * The state requests may replace the pressures and densities in the charge
 * pass. */
double tpf_dhis_comp_(double *p1, double *p2, double *rho1, double *rho2, const int *inlet,
                      const int *outlet);
/* Saturated mixtures: the density at (p, x), also written to *rho, with
 * *unused set to 0; the enthalpy at (T, x) (the third argument is not read);
 * p and h at (T, rho), the pressure kept on the saturated side of psat close
 * to the saturation curve. */
double tpf_rhopti_(const double *p, const double *x, double *rho, double *Tsat, int *unused,
                   const int *fluid);
double tpf_hpti_(const double *T, const double *x, const double *unused, const int *fluid);
void tpf_trho_to_ph_(const double *T, const double *rho, double *p, double *h, const int *fluid);

/* ---- Reference states: set the fluid's offsets so that h (and s) take the
 * given values at the chosen state: 1 the single-phase state at (p, T), 2 the
 * saturated liquid at T, 3 the ideal gas at 298 K (reference values 0, or
 * h_ref_ideal and s_ref_ideal); another choice leaves the offsets 0. All copy
 * the critical and triple points into the fluid. tpf_enthref_ sets the
 * energy offset only. ---- */
void tpf_enthref_(const double *T, const double *p, const double *h_ref, const int *choice,
                  const int *fluid);
void tpf_thermoref_(const double *T, const double *p, const double *h_ref, const double *s_ref,
                    const int *choice, const int *fluid);
void tpf_thermoref2_(const double *T, const double *p, const double *h_ref, const double *s_ref,
                     const double *h_ref_ideal, const double *s_ref_ideal, const int *choice,
                     const int *fluid);

/* ---- Transport front end, by fluid index: viscosity Pa s, kinematic
 * viscosity m2/s, conductivity W/(m K), surface tension N/m. Arguments named
 * unused are not read. Two-phase forms take the saturated vapour as state a
 * and the liquid as state b; the density forms of the conductivity take the
 * component whose cached viscosity the critical enhancement reads. ---- */
double tpf_mu_(const double *unused, const double *v, const double *T, const double *unused2,
               const int *fluid);
double tpfmu1p_(const double *rho, const double *T, const int *fluid);
void tpf_mu2p_(const double *unused, const double *T, const double *v_a, const double *v_b,
               double *mu_a, double *mu_b, const int *fluid);
void tpfmu2p_(const double *rho_a, const double *rho_b, const double *T, double *mu_a,
              double *mu_b, const int *fluid);
double tpf_nu_(const double *unused, const double *v, const double *T, const double *unused2,
               const int *fluid);
void tpf_nu2p_(const double *unused, const double *T, const double *v_a, const double *v_b,
               double *nu_a, double *nu_b, const int *fluid);
double tpf_lambda_(const double *unused, const double *v, const double *T, const double *unused2,
                   const int *fluid);
double tpflam1p_(const double *rho, const double *T, const int *fluid, const int *component);
void tpf_lam2p_(const double *unused, const double *T, const double *v_a, const double *v_b,
                double *lam_a, double *lam_b, const int *fluid);
void tpflam2p_(const double *rho_a, const double *rho_b, const double *T, double *lam_a,
               double *lam_b, const int *fluid, const int *component);
double tpf_sigma_(const double *unused, const double *T, const int *fluid);

/* ---- Fluid constants, by fluid index: pressures Pa, specific volumes
 * m3/kg, temperatures K, molar mass kg/kmol. ---- */
void tpf_molar_mass_(double *M, const int *fluid);
void tpf_crit_(double *pc, double *vc, double *Tc, const int *fluid);
void tpf_trip_(double *p, double *v, double *T, const int *fluid);
void tpf_max_(double *pmax, double *vmin, double *Tmax, const int *fluid);

#ifdef __cplusplus
}
#endif
#endif
