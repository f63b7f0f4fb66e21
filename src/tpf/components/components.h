/* The two-phase volumes: one TpfComponent per control volume of the network
 * (a pipe, a chamber, a level chamber and each of its ports, a constant-state
 * source), in the registry's component list by component index. A component
 * knows its fluid and its volume and caches the thermodynamic state last asked
 * for, keyed by pressure and density, with the derivatives the balances need
 * and the transport properties the flow paths and the wall exchange read.
 *
 * Keys marked "key" start at -1000, meaning "not computed", so the first
 * request of each kind always solves. */
#ifndef QOR_TPF_COMPONENTS_H
#define QOR_TPF_COMPONENTS_H

#include "tpf/registry.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The value of a cache key that has never been computed. */
#define TPF_KEY_NOT_COMPUTED (-1000.0)

/* Phase of a cached state. */
#define TPF_PHASE_LIQUID 0
#define TPF_PHASE_TWO_PHASE 1
#define TPF_PHASE_VAPOUR 2

/* State flag handed back to the submodels. */
#define TPF_STATE_NORMAL 0
#define TPF_STATE_WARNING 1
#define TPF_STATE_FATAL 2

struct TpfComponent {
  double T;              /* temperature (K) */
  double v;              /* specific volume 1/rho (m3/kg) */
  double p;              /* key: pressure of the cached state (Pa) */
  double rho;            /* key: density of the cached state (kg/m3) */
  double rho_v, rho_l;   /* saturated vapour and liquid densities at p (kg/m3) */
  double cp;             /* isobaric heat capacity (J/(kg K)) */
  double cp_l, cp_v;     /* cp of the saturated liquid and vapour */
  double dpdT_v, dpdv_v; /* (dp/dT)v and (dp/dv)T of the saturated vapour */
  double dpdT_l, dpdv_l; /* the same of the saturated liquid */
  /* viscosity caches (Pa s): single phase keyed by (T, rho), the saturated
   * phases keyed by T */
  double mu, mu_T, mu_rho, mu_l, mu_v, mu_sat_T;
  /* conductivity caches (W/(m K)), keyed as the viscosity */
  double lam, lam_T, lam_rho, lam_l, lam_v, lam_sat_T;
  /* derivatives of the state for the balances: (dp/dT)v, (dp/dv)T, (du/dv)T,
   * (du/dT)v */
  double dpdT, dpdv, dudv, dudT;
  double cv_v, cv_l;     /* (du/dT)v of the saturated vapour and liquid */
  double Tsat;           /* saturation temperature at p (K) */
  double dpsatdT;        /* slope of the saturation curve at p (Pa/K); -1 for a blend */
  double v_v, v_l;       /* saturated vapour and liquid specific volumes (m3/kg) */
  double u_v, u_l;       /* saturated internal energies (J/kg), set in two-phase states */
  double x;              /* vapour mass fraction */
  double h;              /* specific enthalpy (J/kg) */
  double T_last;         /* last computed temperature, the next starting guess (K) */
  double volume;         /* the component's volume (m3) */
  /* temperature and density of the last isentropic outlet state found from
   * this component */
  double isentropic_out[2];
  /* {v, T, p, h} of the last (p, h) inversion made for this component */
  double ph_memory[4];
  int is_volume;         /* 1: an ordinary volume (pipe, chamber) */
  int is_level_chamber;  /* 1: the chamber of a level chamber */
  int is_psource;        /* 1: used as a pressure source */
  int is_tank;           /* 1: one of a declared pair of tanks */
  int fluid;             /* fluid index */
  int phase;             /* TPF_PHASE_* of the last solve */
  int state;             /* TPF_STATE_* handed back to the callers */
  int noticed;           /* 1 once the out-of-domain notice was printed */
};

#ifdef __cplusplus
}
#endif
#endif
