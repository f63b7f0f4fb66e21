/* The submodel functions of the network, with C linkage and every argument by
 * address: <name>in_ initialises an instance, <name>_ evaluates it,
 * <name>_macro<k>_ returns one early result. The first argument is always the
 * per-type instance number. The generated call thunks of each network declare
 * the same functions from the network's tables, so a signature that differs
 * from its declaration here does not compile. */
#ifndef QOR_CIRCUIT_SUBMODELS_H
#define QOR_CIRCUIT_SUBMODELS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Signal components, evaluated inline by the residual. */
void cons00in_(int *n, double *RP);
void ga00in_(int *n, double *RP);
void jun3min_(int *n);
void jun3pin_(int *n);
void splt0in_(int *n);
void splt1in_(int *n);
void ssinkin_(int *n);
void sgn10in_(int *n);

/* Thermal nodes and the fixed heat-flow port. */
void thhf0in_(int *n, double *heatFlow);
void thn02in_(int *n);
void thn03in_(int *n);
void thn05in_(int *n);
void thn06in_(int *n);

/* Two-phase nodes: the volume (cm3) and volume rate (L/min) received at each
 * branch. */
void tpfnd01in_(int *n, double *V1, double *R1, double *V2, double *R2);
void tpfnd02in_(int *n, double *V1, double *R1, double *V2, double *R2);
void tpfnd03in_(int *n, double *V1, double *R1, double *V2, double *R2);
void tpfnd11in_(int *n, double *V1, double *R1, double *V2, double *R2, double *V3, double *R3);
void tpfnd13in_(int *n, double *V1, double *R1, double *V2, double *R2, double *V3, double *R3);
void tpfnd14in_(int *n, double *V1, double *R1, double *V2, double *R2, double *V3, double *R3);

/* The pressure sensor: offset and gain, and the volume pair of its line. */
void tpfps00in_(int *n, double *RP, double *V, double *R);

#ifdef __cplusplus
}
#endif
#endif
