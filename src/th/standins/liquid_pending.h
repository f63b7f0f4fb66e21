/* The liquid-library properties by pressure (Pa) and temperature (degC) that
 * a gas carrying a liquid mixes in, until the liquid library provides them. */
#ifndef QOR_TH_STANDINS_LIQUID_PENDING_H
#define QOR_TH_STANDINS_LIQUID_PENDING_H

#ifdef __cplusplus
extern "C" {
#endif

double tfvspti_(double *p, double *T, int *fluid);
double tfcppti_(double *p, double *T, int *fluid);
double tfhpti_(double *p, double *T, int *fluid);
double tfspti_(double *p, double *T, int *fluid);
double tfmupti_(double *p, double *T, int *fluid);
double tflampti_(double *p, double *T, int *fluid);

#ifdef __cplusplus
}
#endif
#endif
