/* The parameter table: every integer, real and text parameter of the circuit's
 * submodel instances, the fixed variables and the states' initial values, in
 * the order of the parameter file "<circuit>.data[.<ext>]". The host reads and
 * sets entries by number; entries the host set are skipped when the file is
 * loaded. */
#ifndef QOR_PARAMETERS_H
#define QOR_PARAMETERS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Entry kinds. */
#define QOR_PARAM_INTEGER 0
#define QOR_PARAM_REAL 1
#define QOR_PARAM_TEXT 2
#define QOR_PARAM_FIXED_VARIABLE 3
#define QOR_PARAM_STATE 4
#define QOR_PARAM_EXTRA_REAL 5

/* Entry sources. */
#define QOR_PARAM_FROM_FILE 1
#define QOR_PARAM_FROM_HOST 2

/* Result codes of the table operations (texts from GetParamErrorMsg). */
#define QOR_PARAM_OK 1
#define QOR_PARAM_CANNOT_OPEN (-1)
#define QOR_PARAM_SHORT_FILE (-2)
#define QOR_PARAM_BAD_INDEX (-3)
#define QOR_PARAM_BAD_TYPE (-4)
#define QOR_PARAM_BAD_VALUE (-5)

typedef struct ModelParamInfo {
  int kind;
  int source;
  int index;          /* position in the array of its kind */
  int variableIndex;  /* variable slot of a fixed variable or state, else -1 */
  int category;       /* 0 parameter, 1 state, 2 fixed variable */
} ModelParamInfo;

typedef struct ModelData {
  ModelParamInfo *entries;
  int numEntries;
  int *integers;
  int numIntegers;
  double *reals;
  int numReals;
  char **texts;        /* heap strings */
  int numTexts;
  double *variables;   /* the model instance's variables, once it exists */
  int numVariables;
  double *states;      /* the model instance's y, once it exists */
  int numStates;
  double *extraReals;
  int numExtraReals;
} ModelData;

int GetParameterPtr_int(ModelData *data, int i, int **p);
int GetParameterPtr_double(ModelData *data, int i, double **p);
int GetParameterPtr_string(ModelData *data, int i, char ***p);
int GetParameter_int(ModelData *data, int i, int *value);
int GetParameter_double(ModelData *data, int i, double *value);
/* The stored text itself, not a copy. */
int GetParameter_string(ModelData *data, int i, char **value);
int SetParameter_int(ModelData *data, int i, int value);
int SetParameter_double(ModelData *data, int i, double value);
int SetParameter_string(ModelData *data, int i, const char *value);
/* Releases the stored texts (the model is being unloaded); a later read
 * stores them afresh. */
void FreeParameterTexts(ModelData *data);
/* 0 integer, 1 real (real, fixed variable, state, extra real), 2 text. */
int GetParameter_type(ModelData *data, int i, int *type);
int FindParamFromVariable(ModelData *data, int variable, int *entry, int *category);
void SetParameterAsUserDefined(ModelData *data, int i);
/* Evaluates one line of the parameter file for entry i. */
int SetParameterFromString(ModelData *data, int i, const char *text);
/* Loads the parameter file; 1, or the first failing code. */
int LoadParameterFromFile(const char *path, ModelData *data);
/* The text of a result code, written with at most size characters including
 * the terminator; always 1. */
int GetParamErrorMsg(int code, char *buffer, int size);

#ifdef __cplusplus
}
#endif
#endif
