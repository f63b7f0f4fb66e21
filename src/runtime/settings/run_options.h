/* Run options of the current run: what the host passed to the start-up, the
 * options set through the small option exports, and the tolerances derived
 * from them. The run-settings file "<circuit>.sim" fills a record of the same
 * layout. */
#ifndef QOR_RUN_OPTIONS_H
#define QOR_RUN_OPTIONS_H

#include <stdio.h>

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Error-test types. */
#define QOR_ERROR_MIXED 0
#define QOR_ERROR_RELATIVE 1
#define QOR_ERROR_ABSOLUTE 2

struct SimOptions {
  double simReal1;             /* run-settings file only */
  double simReal2;             /* run-settings file only; the alternative integrators' end time */
  double printInterval;        /* communication interval, always >= 0 */
  double maxStep;
  double tolerance;
  double simReal6;             /* run-settings file only */
  int simReal7;                /* run-settings file's seventh real, truncated */
  int errorType;               /* QOR_ERROR_MIXED, _RELATIVE or _ABSOLUTE */
  int outputMode;              /* 2 suppresses the "Time = " progress lines */
  int discontinuityPrintout;
  int statistics;
  int runType;                 /* run-type bits, see run_flags.h */
  double stabilizingStartTime;
  int simRunTypeBit20;         /* run-settings file only */
  int simRunTypeBit40Clear;    /* run-settings file only */
  int cautious;                /* limits the maximum step to the print interval */
  int stabilizingOptions;      /* bits passed to the integrator */
  int minDisHan;               /* minimum discontinuity handling */
  int printBits;               /* 1 activity, 2 power, 4 energy */
  double absTolerance;
  double relTolerance;
  int noResults;               /* 1: no results file (print interval <= 0) */
  int laMode;                  /* automatic linear analysis, run-settings file */
  double laPeriod;
  int hostStabilizingOptions; /* as set by the host; each start-up adds 4 x cautious */
};

/* Stores the host's options in the system's record, validates the run type
 * and registers the process-wide run parameters; returns 1. */
int qorSetOptions(GlobalSystem *system, double printInterval, double maxStep, double tol,
                  int errorType, int outputMode, int discontinuityPrintout, int statistics,
                  int runType, int cautious);
/* Derives the absolute and relative tolerances from tolerance and error type. */
void qorSetupTolerance(SimOptions *options);
void MapToleranceWithError(double *atol, double *rtol, int type);
/* Fills the integrator's per-unknown tolerance vectors. */
void AssignTolerances(double *atol, double *rtol, int n);
/* Sets the error-test mode of one state, given its address inside y. */
void EnforceErrorMode_(double *state, int mode);
void FreeErrArrays(void);
void EnableMinDisHan(GlobalSystem *system);

/* Run settings of a co-simulation slave: master holds 11 ints, slave receives
 * 8 ints, local holds 3 doubles, out receives (maximum step, interval, tolerance). */
void setcosimrunparams(const int *master, int *slave, const double *local, double *out);

/* Size the message buffer of readsimfile must have; a longer text is cut. */
#define QOR_SIM_MESSAGE_SIZE 640

/* Reads the run-settings file into options; 1, or 0 with the reason in
 * message (when not NULL). */
int readsimfile(SimOptions *options, const char *path, char *message);
int get_values(FILE *file, double *reals, int nReals, int *ints, int nInts);

#ifdef __cplusplus
}
#endif
#endif
