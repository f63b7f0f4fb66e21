/* Test-only submodel types of the column fixture network qorjacfix_ (C
 * linkage, test code only); it also uses TSCR and TCTL of fixture_types.h.
 *
 * TFIRST  opens every pass: IS[0] and its output take the flag it is handed.
 * TVOL    a volume: P' = q / V - 1e-6 P[Pa], m' = q - 0.01 m; its density piece returns
 *         m / V (1 + 1e-7 P[Pa]). Both take P (bar) to Pa in place and back.
 * TPIPE   the flow k rho_a (Pa - Pb) 1e-5 with both pressures in Pa in place;
 *         its input u is never read. */
#ifndef QOR_TEST_COLUMN_TYPES_H
#define QOR_TEST_COLUMN_TYPES_H

#ifdef __cplusplus
extern "C" {
#endif

void tfirstin_(int *n, int *IS);
void tfirst_(int *n, double *seen, int *IS, int *flag);
void tvolin_(int *n, double *RP, double *P, double *m);
void tvol_(int *n, double *P, double *dP, double *m, double *dm, double *q, double *RP);
double tvol_macro0_(int *n, double *P, double *m, double *RP);
void tpipein_(int *n, double *RP);
void tpipe_(int *n, double *f, double *Pa, double *rhoa, double *Pb, double *u, double *RP);

#ifdef __cplusplus
}
#endif
#endif
