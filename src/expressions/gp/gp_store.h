/* The global-parameter store: named numeric and text values shared by the
 * whole model, filled on the first query from the model's global-parameter
 * files and emptied at the end of every run. Internal services with C linkage;
 * the host reaches the store through the QORChangeOrAdd* exports only. */
#ifndef QOR_EXPRESSIONS_GP_STORE_H
#define QOR_EXPRESSIONS_GP_STORE_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct QORGlobalParams {
  int numericCount;
  int numericCapacity;
  char **numericNames;
  double *numericValues;  /* integers are stored as doubles, not truncated */
  int textCount;
  int textCapacity;
  char **textNames;
  char **textValues;      /* Latin-1 */
  unsigned int master;    /* 1: read the master model's files first */
  char *master_path;
  char *master_extension; /* "." and the master's extension, or NULL */
  unsigned int loaded;    /* 1 once the files have been read */
  unsigned int loading;   /* 1 while the files are being read: no second load */
};

QORGlobalParams *CreateQORGlobalParams(void);
void FreeQORGlobalParams(QORGlobalParams *params);

/* Queries; each loads the store first when it is not loaded. */
int GetRealExpressionValue(const char *text, double *value);
char *GetTextGlobalParam(const char *text);
double *GetGlobalParamValues(int *count);
char **GetGlobalParamTokens(int *count);
char **GetTextGlobalParamValues(int *count);
char **GetTextGlobalParamTokens(int *count);
int GetNumberOfIntAndRealTokensInGlobalParameters(void);

/* Host values: set by exact name, or appended when add is 1. */
int ChangeOrAddRealGlobalParamValue(const char *name, double value, int add);
int ChangeOrAddIntGlobalParamValue(const char *name, int value, int add);
int ChangeOrAddTextGlobalParamValue(const char *name, const char *text, int add);

void ClearGPs(void);
void ResetPointers(void);
int SetValuesOfTokensInGlobalParameters(const double *values, int n);
void DeclareMasterGPsToBeRead(const char *path, const char *extension);
int WarnTextRecursivity(void);

/* Loading. message: *message is freed and replaced by the reason a record was
 * refused (a heap string, "" when none). */
int ReadGlobalParamFile(GlobalSystem *system, QORGlobalParams *store, int master);
int QorAddGlobalParam(GlobalSystem *system, const char *name, const char *text, int type,
                      char **message);
/* One line of the older single-file format; *section carries the current
 * section (1 real, 2 integer, 3 text) from line to line. 1, or 0 with the
 * reason in *message (a heap string, "" when none). */
int DealWithOneLineFromGlobalParamFile(const char *line, char **message, int *section);
int GPAlreadyInList(char **names, int count, const char *name);
/* name and value must each hold strlen(title) + 1 characters (a deciphered
 * text is at most half as long as its envelope). */
int DeduceGp_Val3_(const char *title, char *name, char *value);

/* Text expansion: new heap strings (NULL for a NULL text). */
char *EvaluateText(const char *text, char **names, char **values, int count, int depth);
char *ReplaceTokenNamesByValues(const char *text, char **names, char **values, int count);

#ifdef __cplusplus
}
#endif
#endif
