/* What the runtime's exports know of the circuit, also before any model
 * instance exists: its name ("quentorix_" for the steam network) and its
 * parameter table. A model library binds its circuit when it loads; tests bind
 * small circuits of their own. */
#ifndef QOR_CIRCUIT_BINDING_H
#define QOR_CIRCUIT_BINDING_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ModelData ModelData;

/* Binds the circuit's name (copied) and its parameter table (not owned);
 * NULLs unbind. */
void QorBindCircuit(const char *circuitName, ModelData *data);
/* The bound circuit name, NULL when none is bound. */
const char *QorBoundCircuitName(void);
/* The bound parameter table, NULL when none is bound. */
ModelData *QorBoundModelData(void);

#ifdef __cplusplus
}
#endif
#endif
