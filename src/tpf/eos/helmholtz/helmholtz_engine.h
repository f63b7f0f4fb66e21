/* Module record of the Helmholtz engine: the saturation spline handles of each
 * of its 30 ranks (0-19 built-in fluids, 20-29 user fluids). Handles are ids of
 * the 1-D spline store; 0 until the rank's saturation set-up has run. */
#ifndef QOR_TPF_HELMHOLTZ_ENGINE_H
#define QOR_TPF_HELMHOLTZ_ENGINE_H

#ifdef __cplusplus
extern "C" {
#endif

#define TPF_HELMZ_RANKS 30

struct TPF_helmz {
  int P_T_liq[TPF_HELMZ_RANKS];    /* bubble pressure (Pa) against T (K) */
  int P_T_vap[TPF_HELMZ_RANKS];    /* dew pressure against T */
  int T_P_liq[TPF_HELMZ_RANKS];    /* bubble temperature against bubble pressure */
  int T_P_vap[TPF_HELMZ_RANKS];    /* dew temperature against dew pressure */
  int rho_T_liq[TPF_HELMZ_RANKS];  /* saturated-liquid density (kg/m3) against T */
  int rho_T_vap[TPF_HELMZ_RANKS];  /* saturated-vapour density against T */
  int rho_P_liq[TPF_HELMZ_RANKS];  /* saturated-liquid density against bubble pressure */
  int rho_P_vap[TPF_HELMZ_RANKS];  /* saturated-vapour density against dew pressure */
  int a_T_Pv_Sat[TPF_HELMZ_RANKS]; /* slope a(T) of p = a rho + b in the glide, Pa m3/kg */
  int b_T_Pv_Sat[TPF_HELMZ_RANKS]; /* intercept b(T), Pa */
};

#ifdef __cplusplus
}

namespace tpf {
/* The engine's record in the current global system, or nullptr before its start. */
TPF_helmz *HelmholtzRecord();
/* Per rank: 1 once its saturation set-up has run (process-wide, like the
 * compiled tables it is built from). */
extern int gHelmholtzValError[TPF_HELMZ_RANKS];
}  // namespace tpf
#endif
#endif
