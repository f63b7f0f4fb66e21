/* Nusselt-number correlations of the thermal library: external natural
 * convection on an inclined plate and around a horizontal cylinder, forced
 * convection along a plate and across a cylinder, and natural convection in
 * an inclined rectangular enclosure with its critical tilt.
 *
 * Pure functions of dimensionless numbers. C linkage, not exported from the
 * model library; every argument by address. The external correlations write
 * the Nusselt number into their last argument; only the plate's angle checks
 * end the run. */
#ifndef QOR_TH_CONVECTION_H
#define QOR_TH_CONVECTION_H

#ifdef __cplusplus
extern "C" {
#endif

/* Plate inclined by beta (rad, 0..pi) against the horizontal: at 0 the fluid
 * lies above the face, at pi below it. The two temperatures (any common unit)
 * choose the case; r is the horizontal-plate length (area over perimeter)
 * over the length Ra was formed on. */
void th_Nu_extconv_free_plate_(const double *Pr, const double *Ra, const double *beta,
                               const double *fluidT, const double *wallT, const double *r,
                               double *Nu);
void th_Nu_extconv_forced_plate_(const double *Pr, const double *Re, double *Nu);
void th_Nu_extconv_free_cyl_(const double *Pr, const double *Ra, double *Nu);
void th_Nu_extconv_forced_cyl_(const double *Pr, const double *Re, double *Nu);

void Nu_extconv_free_plate_(const double *Pr, const double *Ra, const double *beta,
                            const double *fluidT, const double *wallT, const double *r,
                            double *Nu);
void Nu_extconv_forced_plate_(const double *Pr, const double *Re, double *Nu);
void Nu_extconv_free_cyl_(const double *Pr, const double *Ra, double *Nu);
void Nu_extconv_forced_cyl_(const double *Pr, const double *Re, double *Nu);

/* Enclosure of aspect ratio A tilted by tau (rad), with its critical tilt
 * tauCrit (rad); never below 1. */
double th_enclosure_Nu_(const double *Pr, const double *Ra, const double *tau,
                        const double *tauCrit, const double *A);
/* Critical tilt (rad) of an enclosure of aspect ratio A, at most 70 degrees. */
double th_enclosure_tauCrit_(const double *A);

#ifdef __cplusplus
}
#endif
#endif
