/* Mass and energy balances of the two-phase volumes: the net flows into a
 * volume and its cached derivatives give the time derivatives of its states,
 * density and pressure. Masses kg, volumes m3, mass flows kg/s, energy flows
 * W, densities kg/m3, pressures Pa, enthalpies J/kg. Not-a-number derivatives
 * (a failed state, an empty volume) come back as 0, so the volume holds its
 * state for the evaluation instead of feeding the integrator a NaN. Each
 * balance also adds its volume's mass and volume to its fluid's outputs, so it
 * runs once per volume and evaluation. */
#ifndef QOR_TPF_BALANCES_H
#define QOR_TPF_BALANCES_H

#ifdef __cplusplus
extern "C" {
#endif

/* A rigid volume V with states rho and p (the state is requested at them):
 * dm the net mass inflow, dH the net energy inflow (enthalpy in minus out,
 * plus heat); writes d(rho)/dt and dp/dt. */
void tpf_cst_vol_(const int *component, double *rho, double *p, const double *V,
                  const double *dm, const double *dH, double *drho, double *dp);
/* The same for a volume changing at dV (m3/s); mode 0 solves with the volume
 * given, any other mode with the pressure held. */
void tpf_var_vol_(const int *component, double *rho, double *p, const double *V,
                  const double *dm, const double *dH, const double *dV, double *drho,
                  double *dp, const int *mode);
/* The balance on the component's cached state, for mass M (V is not read).
 * Mode 0: volume given, moving at dV. Any other mode: pressure held, dp = 0,
 * dV not read. */
void tpf_calc_(int component, double V, double dm, double dH, double dV, double *drho,
               double *dp, int mode, double M);
/* Two chambers at one pressure p separated by a moving wall (chamber 2 loses
 * what chamber 1 gains, dV1). m1, m2 and E1a + E1b, E2a + E2b are the mass and
 * energy inflows from outside; m12 and Q12 the mass and energy passing from
 * chamber 1 to chamber 2. Mode 0 solves both chambers together; mode 1 puts
 * every flow into chamber 2, any other mode into chamber 1. */
void tpf_accu_(const int *mode, double *p, const int *c1, double *rho1, const double *V1,
               const double *m1, const double *E1a, const double *E1b, const int *c2,
               double *rho2, const double *V2, const double *m2, const double *E2a,
               const double *E2b, const double *m12, const double *Q12, double *dV1,
               double *drho1, double *drho2, double *dp);
/* A rigid volume whose pressure follows p_set with time constant tau (s): m_in
 * and H_in the mass and energy inflows, Q the heat into it, h_out the specific
 * enthalpy of the outflow; writes d(rho)/dt, dp/dt and the outflow m_out that
 * keeps the mass balance. */
void tpf_cst_vol_centrif_(const int *component, double *rho, double *p, const double *V,
                          const double *m_in, const double *h_out, const double *H_in,
                          const double *p_set, const double *tau, const double *Q,
                          double *drho, double *dp, double *m_out);
/* Its engine on the component's cached state, for mass M. */
void tpf_calc_centrif_(int component, double V, double m_in, double h_out, double H_in,
                       double p_set, double tau, double Q, double *drho, double *dp,
                       double *m_out, double M);

#ifdef __cplusplus
}
#endif
#endif
