/* The results writer's record and the slots that write, read and close the results file. */
#ifndef QOR_RESULTS_OUTPUT_H
#define QOR_RESULTS_OUTPUT_H

#include "global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct ResultsOutput {
  int noResults;
};
ResultsOutput *InitQORResOutput(int variables);
void FreeResultsOutput(ResultsOutput *output);
void QORResOutput(GlobalSystem *system, double t, double *y, double *yp, int *flag);
void QORResOutputResults(GlobalSystem *system, double t);
void QorReadFile(GlobalSystem *system, double *t, double *y);
void CloseResultsFile(GlobalSystem *system);

#ifdef __cplusplus
}
#endif
#endif
