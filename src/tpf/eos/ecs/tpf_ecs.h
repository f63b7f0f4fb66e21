/* The engine module record of the corresponding-states base change, kept in
 * the property slot of key "TPF_ecs". Each operation caches its last results
 * under its own (temperature, density, rank) keys; keys start at -1.0 / -1 and
 * match only by exact equality, so a NaN input always recomputes. The
 * operations are declared in tpf/tpf_eos.h. */
#ifndef QOR_TPF_EOS_TPF_ECS_H
#define QOR_TPF_EOS_TPF_ECS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The six cached operations, in the order of their keys. */
enum TpfEcsOperation {
  TPF_ECS_PLAIN = 0,   /* base_change_cs_ */
  TPF_ECS_ECS = 1,     /* base_change_ecs_ */
  TPF_ECS_GENERAL = 2, /* base_change_general_ */
  TPF_ECS_BASE = 3,    /* base_ecs_ */
  TPF_ECS_F = 4,       /* FJ_ */
  TPF_ECS_H = 5,       /* HJ_ */
  TPF_ECS_OPERATIONS = 6
};

typedef struct TpfEcsStateKey {
  double temperature;
  double density;
} TpfEcsStateKey;

typedef struct TPF_ecs {
  /* plain reduction: tau, delta, dtau/dT, ddelta/drho, d2tau/dT2, d3tau/dT3 */
  double plain[6];
  /* the outputs of base_change_ecs_ and base_change_general_, in the order of
   * their arguments */
  double ecs[12];
  double general[16];
  double base[2]; /* base_ecs_: tau, delta */
  double f[6];    /* FJ_ */
  double h[6];    /* HJ_ */
  int32_t rank_key[TPF_ECS_OPERATIONS];
  TpfEcsStateKey state_key[TPF_ECS_OPERATIONS];
} TPF_ecs;

#ifdef __cplusplus
}
#endif
#endif
