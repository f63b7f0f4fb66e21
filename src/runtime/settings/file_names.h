/* Names of every run file, built from the circuit path and an optional batch
 * extension. The files that differ between the runs of a batch (results, data,
 * error count, parameter, performance log) carry the extension; the state
 * titles, save flags, run settings and linear-analysis requests never do. */
#ifndef QOR_FILE_NAMES_H
#define QOR_FILE_NAMES_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every string is a heap string owned by the record. */
struct GlobalFilenames {
  char *circuitName;       /* as passed, less a final ".exe" */
  char *circuitNameNoPath;
  char *resultsFile;
  char *dataFile;
  char *stateFile;
  char *errorFile;
  char *saveFlagsFile;
  char *simFile;
  char *laFile;
  char *jacFile;           /* stem: the writers append a number and the extension */
  char *extension;         /* batch extension, NULL when there is none */
  char *paramFile;
  char *dataReloadFile;    /* the data file name with ".rld" */
  char *workingDirectory;
  int reload;              /* 1 while the input files are read from their reload copies */
  char *perfLogFile;
};

GlobalFilenames *NewGlobalFilenames(void);
/* Frees every string of the record (not the record). */
void DeleteGlobalFilenames(GlobalFilenames *names);

/* Builds every name from the circuit path and the batch extension; 0. */
int ConstructFileNames(GlobalSystem *system, const char *name, const char *extension);
void ChangeResultFileName(GlobalSystem *system, const char *name);

/* Getters on the current system (the record's own strings, NULL without a system). */
const char *GetCircuitName(void);
const char *GetCircuitNameNoPath(void);
const char *GetResultsFileName(void);
const char *GetDataFileName(void);
const char *GetStateFileName(void);
const char *GetErrorFileName(void);
const char *GetSaveFlagsFileName(void);
const char *GetSimFileName(void);
const char *GetLAFileName(void);
const char *GetJacFileName(void);
const char *GetPerfAnalyzerFileName(void);
const char *GetParamFileName(void);
const char *GetFileNameExtension(void);
const char *GetWorkingDirectory(void);

/* Reload copies of the input files. */
void SetReloadInputFiles(void);
int NeedReloadInputFiles(void);
void ClearReloadedFiles(void);
int GetReloadExtension(char **text);
/* A new heap string ("", ".x", ".x.rld" or ".rld"), freed by the caller. */
char *GetInputFilenameExtensionWithReloadIfNeeded(void);
void DPCorrectFiles(void);

#ifdef __cplusplus
}
#endif
#endif
