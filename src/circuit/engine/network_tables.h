/* The start-up tables of a network, as netgen emits them: sizes, the map from
 * unknowns to variable slots, constraint flags, fixed variables, the parameter
 * table with its three arrays, each instance's parameter slices and stores, and
 * the argument lists of every initialisation and run call. An evaluator turns
 * each argument into a pointer once, at start-up, and then walks flat arrays. */
#ifndef QOR_CIRCUIT_NETWORK_TABLES_H
#define QOR_CIRCUIT_NETWORK_TABLES_H

#include "model/parameters.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What one argument of a call points at. */
typedef enum QorNetArgKind {
  QOR_NET_ARG_VARIABLE = 0,  /* value: slot of the VariableArray */
  QOR_NET_ARG_DERIVATIVE,    /* value: unknown whose derivative entry is passed */
  QOR_NET_ARG_STATE,         /* value: unknown whose state-vector entry is passed */
  QOR_NET_ARG_NULL,
  QOR_NET_ARG_SCRATCH,       /* a scratch double of the caller, read by nobody */
  QOR_NET_ARG_REAL_PARAMS,   /* the instance's slice of the real parameters */
  QOR_NET_ARG_INT_PARAMS,
  QOR_NET_ARG_TEXT_PARAMS,
  QOR_NET_ARG_REAL_STORE,    /* the instance's real store */
  QOR_NET_ARG_INT_STORE,
  QOR_NET_ARG_FLAG           /* the evaluation's discontinuity flag */
} QorNetArgKind;

typedef struct QorNetArg {
  int kind;
  int value;
  int onlyRead;              /* 1: a variable the call reads and never writes
                                (its role in the network data); 0: it may
                                write it, or the tables do not say */
} QorNetArg;

typedef struct QorNetType {
  const char *name;          /* "THC000" */
  const char *initFunction;  /* "thc000in_" */
  const char *runFunction;   /* "thc000_", or NULL without a run function */
  int takesFlag;
} QorNetType;

typedef struct QorNetInstance {
  int type;                  /* index into the type table */
  int number;                /* per-type number, from 1 */
  int realOffset;            /* slices in the parameter arrays, -1 when absent */
  int intOffset;
  int textOffset;
  int realStoreSize;         /* -1 when the type has no such store */
  int intStoreSize;
  int realStoreOffset;       /* offsets into the network's store arrays */
  int intStoreOffset;
} QorNetInstance;

typedef struct QorNetCall {
  int instance;              /* global number */
  int firstArg;              /* into the call kind's argument array */
  int numArgs;               /* the arguments after the instance number */
} QorNetCall;

/* A macro piece: its call, and the slot that receives its returned value. */
typedef struct QorNetMacro {
  int instance;              /* global number */
  int macro;                 /* k of <name>_macro<k>_ */
  int firstArg;              /* into macroArgs */
  int numArgs;
  int result;                /* slot */
} QorNetMacro;

/* Forms of the inline equations. */
typedef enum QorNetEquationForm {
  QOR_NET_EQ_COPY = 0,       /* t := a */
  QOR_NET_EQ_NEG,            /* t := -a */
  QOR_NET_EQ_SUM,            /* t := a + b, or (a + b) + c */
  QOR_NET_EQ_DIFF,           /* t := a - b */
  QOR_NET_EQ_CONST,          /* t := p1 */
  QOR_NET_EQ_GAIN,           /* t := p1 * a */
  QOR_NET_EQ_OFFSET_GAIN,    /* t := (a - p1) * p2 */
  QOR_NET_EQ_VOLUME_SUM,     /* t := (a*k + b*k [+ c*k]) / k, k = 1e-06 */
  QOR_NET_EQ_RATE_SUM        /* the same with k = 1.66666666666667e-05 */
} QorNetEquationForm;

typedef struct QorNetEquation {
  int form;
  int target;                /* slot */
  int numSources;
  int sources[3];            /* slots, in operand order */
  int instance;              /* owner: its real parameters for the parameter forms */
  int params[2];             /* real-parameter positions from 1, 0 unused */
} QorNetEquation;

/* One step of the residual's evaluation list or of a column list. */
typedef enum QorNetStepKind {
  QOR_NET_STEP_RUN = 0,      /* index: run call */
  QOR_NET_STEP_MACRO,        /* index: macro piece, its result stored after it */
  QOR_NET_STEP_EQUATION,     /* index: inline equation */
  QOR_NET_STEP_IMPLICIT_ROW, /* index: the implicit unknown; row := slot - y */
  QOR_NET_STEP_IMPLICIT_RESET, /* index: the implicit unknown; slot := y */
  QOR_NET_STEP_STATE_STORE,  /* index: the column's unknown; slot := y */
  QOR_NET_STEP_ROW           /* index: the unknown whose derivative row is formed */
} QorNetStepKind;

typedef struct QorNetStep {
  int kind;
  int index;
} QorNetStep;

typedef struct QorNetworkTables {
  const char *name;
  int numExplicit;
  int numUnknowns;
  int numVariables;
  const int *StateMap;       /* numUnknowns slots */
  const int *is_constraint;  /* numUnknowns flags */
  int num_fixed;
  const int *FIXED;
  ModelData *modelData;      /* the parameter table over its three arrays */
  double *realStores;
  int numRealStores;
  int *intStores;
  int numIntStores;
  const QorNetType *types;
  int numTypes;
  const QorNetInstance *instances;
  int numInstances;
  const QorNetCall *initCalls;  /* in the order of initialisation */
  int numInitCalls;
  const QorNetArg *initArgs;
  const QorNetCall *runCalls;   /* the same order, types with a run function */
  int numRunCalls;
  const QorNetArg *runArgs;
  int firstCall;                /* index into runCalls of the call every
                                   Jacobian column takes first, -1 none */
  const QorNetMacro *macros;
  int numMacros;
  const QorNetArg *macroArgs;
  const QorNetEquation *equations;
  int numEquations;
  const QorNetStep *evalSteps;  /* the residual after the scatter */
  int numEvalSteps;
  const QorNetStep *columnSteps;  /* column c: columnStart[c] .. columnStart[c+1] */
  const int *columnStart;       /* numUnknowns + 1 entries */
} QorNetworkTables;

#ifdef __cplusplus
}
#endif
#endif
