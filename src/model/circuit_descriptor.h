/* The seam between the runtime and a circuit. The runtime never names a
 * circuit's functions or sizes: it reaches the network through the one
 * descriptor registered with QorRegisterCircuit. A model library registers its
 * circuit when it is loaded; a test registers a circuit of its own. */
#ifndef QOR_CIRCUIT_DESCRIPTOR_H
#define QOR_CIRCUIT_DESCRIPTOR_H

#include "runtime/global_system.h"
#include "solvers/jacobian_column_rows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ModelData ModelData;

typedef struct QorCircuitDescriptor {
  /* Circuit name, ending in '_' ("quentorix_" for the steam network): the run
   * files are named after it. */
  const char *name;

  /* Sizes. The unknowns are the explicit states followed by the implicit
   * variables. */
  int numExplicit;
  int numUnknowns;
  int numVariables;
  int numExtraReals;
  int numInputs;
  int numOutputs;

  /* The parameter table (owned by the circuit), the fixed variables copied
   * into the record at every start-up, and one constraint flag per unknown
   * (1 marks an algebraic unknown). */
  ModelData *modelData;
  int num_fixed;
  const int *FIXED;
  const int *is_constraint;

  /* Model functions called by the start-up, the integrator and the end of a
   * run. Input loads the parameter and run-settings files; Initialize runs
   * every submodel instance's initialisation; SetInitValues takes the states
   * from the variables on a continuation run. */
  void (*Input)(GlobalSystem *system, double *y);
  void (*PreInitialize)(GlobalSystem *system, double *y);
  void (*Initialize)(GlobalSystem *system, double *y);
  void (*SetInitValues)(GlobalSystem *system);
  QorResidualFn res;
  QorJacColumnFn Jres;
  void (*EndOfSimulation)(GlobalSystem *system);
  void (*getPortNames)(int *inputCount, int *outputCount, char ***inputNames,
                       char ***outputNames);
  void (*reset_real_integer_stores)(void);

  /* Optional, for an explicit model y' = f(t, y) run by the explicit or the
   * fixed-step integrators: f, and its partial re-evaluation for one
   * perturbed state. The set-up copies them into the system's slots; an
   * implicit circuit leaves both empty. */
  QorExplicitDerivFn explicitDerivatives;
  QorExplicitColumnFn explicitColumn;

  /* Optional: the rows each column of the Jacobian-column routine can write
   * (solvers/jacobian_column_rows.h), for the routine the lists name. They
   * are checked when the circuit is registered and left out, with a message,
   * when a row is out of range or out of order. */
  const QorColumnRows *columnRows;
} QorCircuitDescriptor;

/* Registers the circuit (not copied: it must outlive its use) and binds its
 * name and parameter table for the file-name and parameter exports; NULL
 * unregisters. */
void QorRegisterCircuit(const QorCircuitDescriptor *circuit);
/* The registered circuit, or NULL. */
const QorCircuitDescriptor *QorRegisteredCircuit(void);
/* The registered circuit's column row lists when they passed the check made
 * at registration (else NULL: none given, or refused with a message). */
const QorColumnRows *QorRegisteredColumnRows(void);
/* The registered circuit; without one, prints why the caller (named) cannot
 * go on and ends the run. */
const QorCircuitDescriptor *QorRequireCircuit(const char *caller);

/* Integrator work-array lengths for a circuit: integer work = unknowns + 21,
 * real work = 40 + 9n + n². */
int QorCircuitIntWorkLength(const QorCircuitDescriptor *circuit);
int QorCircuitRealWorkLength(const QorCircuitDescriptor *circuit);

#ifdef __cplusplus
}
#endif
#endif
