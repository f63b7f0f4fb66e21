/* The results writer: its record, the binary results file <circuit>.results
 * with the save flags of <circuit>.ssf, the output slot that evaluates the
 * model once more at every output time. */
#ifndef QOR_RESULTS_OUTPUT_H
#define QOR_RESULTS_OUTPUT_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct ResultsOutput {
  double *record;        /* 2 x variables + 2: one record and a trailing full record */
  int lastFlushTime;     /* calendar seconds of the last flush of the standard streams */
  double lastOutputTime; /* time of the last record; -1e30 when none */
  int doublesWritten;    /* after the header, without a trailing full record */
  int recordsWritten;
  int fileDescriptor; /* -1 when closed */
  int noResults;      /* 1: no results file and no output evaluation */
  int headerBytes;    /* 8, or 8 + 4 x saved variables when only some are saved */
  int savedVariables;
  int *saveFlags; /* one per variable, non-zero when saved */
};

/* The record and its slots. */
ResultsOutput *InitQORResOutput(int variables);
/* Frees the record, closing a results file still open. */
void FreeResultsOutput(ResultsOutput *output);
void QorReadFile(GlobalSystem *system, double *t, double *y);
void QORResOutput(GlobalSystem *system, double t, double *y, double *yp, int *flag);
void QORResOutputResults(GlobalSystem *system, double t);
void CloseResultsFile(GlobalSystem *system);

/* The old results file of a continuation run or of a run from old final values. */
void GetOldValues(GlobalSystem *system, double *t, double *y, int *ok);

/* Save flags. */
int InitSaveFlags(GlobalSystem *system);
int GetVarIndexFromTitle(const char *submodel, int instance, const char *variable);
void FreeSSFList(void);

#ifdef __cplusplus
}
#endif
#endif
