/* The record of the running model: sizes, state vector, variables, the run's
 * sub-records, the data-store list, the property slots and the function slots
 * through which the runtime reaches the model. One record per process. */
#ifndef QOR_GLOBAL_SYSTEM_H
#define QOR_GLOBAL_SYSTEM_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GlobalSystem GlobalSystem;
typedef struct SimOptions SimOptions;
typedef struct FixedStepState FixedStepState;
typedef struct GlobalFilenames GlobalFilenames;
typedef struct QORGlobalParams QORGlobalParams;
typedef struct ResultsOutput ResultsOutput;
typedef struct DiscontinuityHandling DiscontinuityHandling;
typedef struct RunFlagsStruct RunFlagsStruct;
typedef struct RunStatsStruct RunStatsStruct;
typedef struct WallClockSyncHandling WallClockSyncHandling;
typedef struct ALA_STUDY ALA_STUDY;

typedef double *VariableArray;
typedef int *LockedStates;
typedef void **PropertySlots;

/* One entry of the named data-store list; the name is owned, the data is not. */
typedef struct DataStore {
  char *name;
  int key;
  void *data;
  struct DataStore *next;
} DataStore;

/* Function slots, in the record's order. */
typedef void (*QorExitFn)(GlobalSystem *system, int status);
typedef int (*QorDisplayFn)(GlobalSystem *system, const char *text);
typedef void (*QorExplicitDerivFn)(GlobalSystem *system, double *dy, const double *y, double t,
                                   int *flag);
typedef void (*QorExplicitColumnFn)(GlobalSystem *system, double *dy, double *y, double t,
                                    int column);
typedef void (*QorResidualFn)(GlobalSystem *system, double t, double *y, double *yp,
                              double *delta, int *ires);
typedef void (*QorJacColumnFn)(GlobalSystem *system, double t, double *y, double *yp,
                               double *delta, int column);
typedef void (*QorOutputFn)(GlobalSystem *system, double t, double *y, double *yp, int *flag);
typedef void (*QorResultsWriterFn)(GlobalSystem *system, double t);
typedef ResultsOutput *(*QorCreateResultsFn)(int variables);
typedef void (*QorOpenResultsFn)(GlobalSystem *system, double *t, double *y);
typedef void (*QorCloseResultsFn)(GlobalSystem *system);

typedef struct GlobalSystemSlots {
  QorExitFn exit;
  QorDisplayFn display;
  void *reserved;
  QorExplicitDerivFn explicitDerivatives;
  QorExplicitColumnFn explicitColumn;
  QorResidualFn residual;
  QorJacColumnFn jacobianColumn;
  QorOutputFn output;
  QorResultsWriterFn resultsWriter;
  QorCreateResultsFn createResults;
  QorOpenResultsFn openResults;
  QorCloseResultsFn closeResults;
} GlobalSystemSlots;

#define QOR_PROPERTY_SLOTS 100

struct GlobalSystem {
  int firstCall;
  int assembly;
  int constructionLevel;
  double time;
  int coldStart;
  int hostStepCount;
  int stopRequest;
  SimOptions *options;
  void *solver; /* ImplicitSolverMember or ExplicitSolverMember */
  FixedStepState *fixedStep;
  int numExplicit;
  int numUnknowns;
  double *y;
  double *yp;
  int *stepLimitCount;
  int *loggedStepLimitCount;
  int numExtraReals;
  double *extraReals;
  double *explicitWork; /* 13 x explicit states, explicit models only */
  int *implicitIntWork; /* unknowns + 21, implicit models only */
  int numVariables;
  VariableArray variables;
  double *variableCopy;
  int variablesNotOwned;
  int numInputs;
  int numOutputs;
  double *previousInputs;
  double *outputs;
  int numFixed;
  int *fixed;
  GlobalFilenames *fileNames;
  QORGlobalParams *globalParams;
  ResultsOutput *resultsOutput;
  DiscontinuityHandling *discontinuities;
  RunFlagsStruct *runFlags;
  RunStatsStruct *runStats;
  DataStore *dataStores;
  FILE *errorCountFile;
  int errorCountFileClosed;
  GlobalSystemSlots slots;
  PropertySlots propertySlots;
  LockedStates lockFlags;
  WallClockSyncHandling *wallClock;
  FILE *perfLog;
  ALA_STUDY *ala;
};

/* Record lifecycle. */
GlobalSystem *InitGlobalSystem(int explicitStates, int variables, int unknowns, int extraReals);
void DeleteGlobalSystem(GlobalSystem *system);
void ClearGlobalSystem(GlobalSystem *system);
GlobalSystem *SetGlobalSystem(GlobalSystem *system);

/* The one record of the process (NULL before the first creation and after
 * unloading); set only through SetGlobalSystem. */
extern GlobalSystem *Dulwix_GlobalSystem;
#ifdef __cplusplus
/* Inline: every property evaluation reaches the record through it, thousands
 * of times per residual. */
inline GlobalSystem *GetGlobalSystem(void) { return Dulwix_GlobalSystem; }
#else
GlobalSystem *GetGlobalSystem(void);
#endif
void SetGlobalSystemFixed(GlobalSystem *system, int count, const int *indices);

/* Lookups. */
int QorGetPropertyIndex(const char *key);
DataStore *QorNewDataStore(GlobalSystem *system, const char *name, int key, void *data);
DataStore *QorFindDataStore(GlobalSystem *system, const char *name, int key);
void *QorGetDataStore(GlobalSystem *system, const char *name, int key);

/* Variable and state access on the current record. */
double GetVar(int i);
void SetVar(int i, double v);
int GetNumStates(void);
int IsFixed(int i);
void CopyVars(GlobalSystem *system);
int AreVarsChanged(GlobalSystem *system);
int GetIndex(const double *base, int count, const double *p);
int GetStateVarIndex(const double *p);
int GetVarIndex(const double *p);
int upcount(GlobalSystem *system, int i);
int ConstructionLevel_(void);
int firstc_(void);

/* Print-bit queries for optional output quantities. */
int isactivity_(void);
int ispower_(void);
int isenergy_(void);

#ifdef __cplusplus
}
#endif
#endif
