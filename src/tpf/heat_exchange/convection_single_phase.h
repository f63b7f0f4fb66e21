/* Forced convection of a single-phase fluid inside a tube. Every argument by
 * address; an index selects the correlation and an unknown index gives 0.
 * D hydraulic diameter and L length (m), mu and mu_w the viscosity at the bulk
 * and at the wall temperature (Pa s), Re and Pr the Reynolds and Prandtl
 * numbers, f the Darcy friction factor. */
#ifndef QOR_TPF_CONVECTION_SINGLE_PHASE_H
#define QOR_TPF_CONVECTION_SINGLE_PHASE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Turbulent Nusselt number (the caller multiplies by lambda / D): 0
 * Gnielinski (0 for Re <= 1000), 1 Colburn, 2 Dittus-Boelter, 3 Sieder-Tate,
 * 4 Petukhov. D and L are not read. */
double tpf_hturbsp_(const double *D, const double *L, const double *mu, const double *mu_w,
                    const double *Re, const double *Pr, const double *f, const int *index);
/* Laminar heat-transfer coefficient, W/(m2 K), lambda in W/(m K) and Pr_w the
 * Prandtl number at the wall temperature: 0 fully developed flow at constant
 * wall temperature, 1 developing flow (Gnielinski), 2 Sieder-Tate. */
double tpf_hlamsp_(const double *D, const double *L, const double *lambda, const double *mu,
                   const double *mu_w, const double *Re, const double *Pr, const double *Pr_w,
                   const int *index);

#ifdef __cplusplus
}
#endif
#endif
