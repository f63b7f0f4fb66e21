/* Moist air: an ideal mixture of dry air (gas 201 of the gas table) and water
 * vapour (gas 202); water beyond saturation is carried as liquid fog (fluid
 * 203 of the liquid library). Pressures in Pa, temperatures in K (the
 * transport routines take degC), enthalpies in J/kg of moist air, absolute
 * humidity in kg of water per kg of dry air, relative humidity in %.
 *
 * The library sets itself up on the first call of each run that needs its
 * derived values (the gases, the liquid, its constants, the saturation curve
 * and its inverse), and again in the next run.
 *
 * C linkage, not exported from the model library; every argument by
 * address. */
#ifndef QOR_TH_MOISTAIR_H
#define QOR_TH_MOISTAIR_H

#ifdef __cplusplus
extern "C" {
#endif

/* The record of the library, in the property slot "TH_Air". */
typedef struct TH_Air {
  int invSatSpline; /* spline id: saturation temperature (K) from pressure (Pa) */
  int initFlag;     /* 1: the set-up runs before the next computation */
  int satCurveExpr; /* string-object id of the saturation-pressure curve */
} TH_Air;

/* Characteristic of liquid water (71 reals, format 2) that the set-up
 * registers as fluid 203. */
extern const double MoistAirWaterCharacteristic[71];
/* Temperature-law data (18 reals) of dry air and of water vapour. */
extern const double MoistAirDryAirData[18];
extern const double MoistAirVapourData[18];

/* ---- Set-up and saturation ------------------------------------------------- */

TH_Air *InitGlobalTHAir(void);
void ResetMoistAirFlag(int status, int argument);
void moist_init_(void);
void retrieve_data2_(double *h0_da, double *h0_wv, double *h0_lw, double *cst_a, double *pRefA,
                     double *tRefK, double *LvRef, int *exprId, int *daIndex, int *wvIndex,
                     int *lwIndex);

/* Saturation pressure of water and its temperature derivative; these two
 * work before any set-up. */
int moist_pressWvSatA_(const double *T, double *psat);
int moist_dpressWvSatA_(const double *T, double *dpsat);
/* Saturation temperature at a pressure. */
int moist_tempSatK_(const double *p, double *Tsat);
/* Saturation humidity and its derivatives: 1, or 0 when p - psat did not
 * exceed 1e-9 Pa and 1e-9 Pa took its place. */
int moist_ahsat_(const double *p, const double *T, double *xsat);
int moist_dahsatdt_(const double *p, const double *T, double *dxsat);
int moist_dahsatdp_(const double *p, const double *T, double *dxsat);

/* ---- State conversions ------------------------------------------------------ */

/* Specific enthalpy per kg of moist air (fog as liquid at T). */
double moist_temp_to_hspe_(const double *p, const double *T, const double *x);
/* Absolute from relative humidity; status 1 when the vapour pressure reached
 * the total pressure (1e-9 Pa then stands for the dry-air pressure). */
void moist_rh_to_ah_(const double *p, const double *T, const double *rh, double *x, int *status);
/* Relative humidity capped at 100 %, the surplus returned as fog. */
void moist_ah_to_rh_(const double *p, const double *T, const double *x, double *rh, double *fog);
/* Relative humidity above 100 % unless capFlag is 1. */
void moist_ah_to_rh2_(const double *p, const double *T, const double *x, double *rh, double *fog,
                      const int *capFlag);

/* Temperature from specific enthalpy (per kg of moist air), on either side
 * of the dew point; the liquid library's range-check setting is left as it
 * was found. */
void moist_hspe_to_temp_(const double *p, const double *h, const double *x, double *T);
/* Wet-bulb (adiabatic saturation) temperature; the saturation temperature at
 * p when the dry bulb is at or above it. */
void moist_ah_to_tempBulb_(const double *p, const double *T, const double *x, double *Twb);
/* Humidity from the wet-bulb temperature; a wet bulb above the boiling point
 * is lowered to it, with a message once per caller flag msgDone. */
void moist_tempBulb_to_ah_(const double *p, const double *T, double *Twb, double *x,
                           int *msgDone);
/* Supersaturated state to the fog-free saturated state of equal enthalpy H
 * per kg of dry air; a state at or below saturation is returned as it is. */
void moist_fog_to_sat_(const double *p, const double *T, const double *x, const double *H,
                       double *Tout, double *xout);
/* (T, x) moved to saturation at the heat exchanged by a flow m from (Tin,
 * xin), its lost water leaving as liquid at Tw. */
void moist_fog_to_sat_isodh_(const double *p, const double *m, const double *Tin,
                             const double *xin, const double *Tw, double *T, double *x);

/* ---- Transport, density and derivatives ------------------------------------ */

/* Viscosity and conductivity; the temperature Tc in degC. */
void moist_trans_(const double *p, const double *Tc, const double *x, double *mu, double *lam);
/* Density, expansion coefficient and specific heat (argument order p, x, T). */
void moist_pxt_to_rhoalfa_(const double *p, const double *x, const double *T, double *rho,
                           double *alpha, double *cp);
/* Partial derivatives of the specific enthalpy and of the density in p, T
 * and x, for the closed control volume; rho is the moist-air density. In the
 * fog branch dhdp, drhodp and drhodT divide the liquid terms by this moist-air
 * density, not by the liquid's: there they are not the derivatives of
 * moist_temp_to_hspe_ and moist_pxt_to_rhoalfa_. */
void moist_dh_(const double *p, const double *T, const double *x, const double *rho,
               double *dhdp, double *dhdT, double *dhdx);
void moist_drho_(const double *p, const double *T, const double *x, const double *rho,
                 double *drhodp, double *drhodT, double *drhodx);

/* ---- Control volumes and wall convection ---------------------------------- */

/* Derivatives of a volume at constant pressure whose outflow has its state:
 * inflow (xin, hin, min), heat Q, volume V, water added as vapour mw. */
void moist_cvol_(const double *p, const double *spare, const double *xin, const double *hin,
                 const double *T, const double *x, const double *h, const double *min,
                 const double *Q, const double *V, const double *mw, double *dxdt, double *dTdt);
/* Derivatives of a closed rigid volume with n inflows (arrays mi, pi, Ti, xi),
 * vapour injection mv and heat Q; water above saturation condenses: flow mc,
 * enthalpy flow Hc. */
void moist_cvol2_(const double *p, const double *T, const double *x, const double *mi,
                  const double *pi, const double *Ti, const double *xi, const int *n,
                  const double *mv, const double *Q, const double *V, double *mc, double *Hc,
                  double *dpdt, double *dTdt, double *dxdt);
/* Smooth maximum of x0 and x1 with relative width w (x0 must not be 0). */
double th_smooth_(const double *x0, const double *x1, const double *w);
/* A moist-air stream (T, p, x, mass flux G) on a wall at Tw: exchange area S,
 * length L, flow section A, fin parameter kf (negative: no fins), fin share
 * (%), coef = {Cc, a, b, Nu_min} of Nu = max~(Nu_min, Cc Re^a Pr^b); out: m,
 * u, Re, Pr, hc, Qw (air to wall), Tout, xout, outlet rh (%), xsw, condensate
 * mc and its enthalpy flow Hc, fin efficiency eta. */
void moist_wall_conv_cond_(const double *T, const double *p, const double *x, const double *G,
                           const double *Tw, const double *S, const double *L, const double *A,
                           const double *kf, const double *finShare, const double *coef,
                           double *m, double *u, double *Re, double *Pr, double *hc, double *Qw,
                           double *Tout, double *xout, double *rhOut, double *xsw, double *mc,
                           double *Hc, double *eta);

/* ---- Service entries for submodels ------------------------------------------ */

void th_ma_trans_(const double *p, const double *Tc, const double *x, double *mu, double *lam);
int th_ma_ahsat_(const double *p, const double *T, double *xsat);
/* Absolute humidity and the enthalpy at it, whatever the status. */
void th_ma_rh_to_ah_(const double *p, const double *T, const double *rh, double *x, double *h,
                     int *status);
void th_ma_ah_to_rh_(const double *p, const double *T, const double *x, double *rh, double *fog);
void th_ma_ah_to_rh2_(const double *p, const double *T, const double *x, double *rh,
                      double *fog, const int *capFlag);
double th_ma_temp_to_hspe_(const double *p, const double *T, const double *x);
void th_ma_hspe_to_temp_(const double *p, const double *h, const double *x, double *T);
void th_ma_tempBulb_to_ah_(const double *p, const double *T, double *Twb, double *x,
                           int *msgDone);
void th_ma_ah_to_tempBulb_(const double *p, const double *T, const double *x, double *Twb);
/* h in and out per kg of moist air: the same enthalpy per kg of dry air,
 * restated for the moist air left once the fog is dropped. */
void th_ma_fog_to_sat_(const double *p, const double *T, const double *x, double *h,
                       double *Tout, double *xout);
void th_ma_cvol_(const double *p, const double *spare, const double *xin, const double *hin,
                 const double *T, const double *x, const double *h, const double *min,
                 const double *Q, const double *V, const double *mw, double *dxdt, double *dTdt);
void th_ma_cvol2_(const double *p, const double *T, const double *x, const double *mi,
                  const double *pi, const double *Ti, const double *xi, const int *n,
                  const double *mv, const double *Q, const double *V, double *mc, double *Hc,
                  double *dpdt, double *dTdt, double *dxdt);
void th_ma_pxt_to_rhoalfa_(const double *p, const double *x, const double *T, double *rho,
                           double *alpha, double *cp);

#ifdef __cplusplus
}
#endif
#endif
