/* Global-parameter records (QORGP_GP) and ordered lists of them (QORGP_GPList),
 * with the readers and writers of a model's global-parameter files: the XML
 * file "<name>_.qorgp<ext>" and the legacy pair "<name>_.gp<ext>" (or the older
 * "<name>.gp<ext>") and "<name>_.gp2<ext>".
 *
 * Internal to the model library: none of these names is exported to the host.
 *
 * Conventions
 * - Operations on one record return 1 on success and -1 on a bad argument; list,
 *   string and file operations return 0 on success and -1 on failure, unless
 *   said otherwise below.
 * - Texts in records are UTF-8. Every string handed out is a heap string the
 *   caller frees with QORGP_String_Free (arrays with QORGP_StringList_Free).
 * - Every text getter (record, char **out) frees what *out holds before it
 *   stores a fresh copy of the field (NULL when the field is unset). So *out
 *   must be NULL or a string obtained from this library: start from NULL.
 * - A list does not own its records: QORGP_GPList_Destroy frees the list only;
 *   destroy the records with QORGP_GP_Destroy.
 * - Readers append to the caller's list (or name array). On failure (-1) they
 *   hand over nothing: the list is as it was.
 * - A failed allocation ends the run through MemoryError. */
#ifndef QOR_EXPRESSIONS_GP_QORGP_H
#define QOR_EXPRESSIONS_GP_QORGP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Parameter types. */
enum { QORGP_TYPE_NONE = 0, QORGP_TYPE_REAL = 1, QORGP_TYPE_INT = 2, QORGP_TYPE_TEXT = 3 };

/* One global parameter with everything a file can say about it. Every string
 * may be NULL; the record owns its strings and its enumeration array. */
typedef struct QORGP_GP {
  int type;             /* QORGP_TYPE_*: 1 real, 2 integer, 3 text; 0 in a fresh record */
  char *name;
  char *title;          /* a hidden parameter keeps its enciphered name and value here */
  char *value;          /* the value text, an expression for numeric parameters */
  char *unit;           /* real parameters only */
  char *minValue;       /* real and integer parameters */
  char *maxValue;       /* real and integer parameters */
  char *defaultValue;
  char *circuitScopeId;
  char *dataPath;
  int evalOrder;        /* -1 when unset */
  char **enumStrings;   /* integer parameters only */
  int enumCount;
} QORGP_GP;

/* An ordered list of records it does not own. */
typedef struct QORGP_GPList {
  QORGP_GP **items;
  unsigned int count;
} QORGP_GPList;

/* Texts. */
int QORGP_String_ConvertFromUTF8ToLatin1(char **out, const char *text);
int QORGP_String_ConvertFromLatin1ToUTF8(char **out, const char *text);
void QORGP_String_Free(char **text);
void QORGP_StringList_Free(char ***list, unsigned int n);

/* Records. */
QORGP_GP *QORGP_GP_CreateReal(const char *name, const char *title, const char *value,
                              const char *unit, const char *minValue, const char *maxValue,
                              const char *defaultValue, const char *circuitScopeId,
                              const char *dataPath);
QORGP_GP *QORGP_GP_CreateInt(const char *name, const char *title, const char *value,
                             const char *minValue, const char *maxValue,
                             const char *defaultValue, const char *circuitScopeId,
                             const char *dataPath);
QORGP_GP *QORGP_GP_CreateText(const char *name, const char *title, const char *value,
                              const char *defaultValue, const char *circuitScopeId,
                              const char *dataPath);
/* Frees the record and sets *gp NULL: 1 done, 0 for a NULL argument. */
int QORGP_GP_Destroy(QORGP_GP **gp);

int QORGP_GP_GetName(const QORGP_GP *gp, char **out);
int QORGP_GP_GetTitle(const QORGP_GP *gp, char **out);
int QORGP_GP_GetValue(const QORGP_GP *gp, char **out);
int QORGP_GP_GetDefaultValue(const QORGP_GP *gp, char **out);
int QORGP_GP_GetCircuitScopeId(const QORGP_GP *gp, char **out);
int QORGP_GP_GetDataPath(const QORGP_GP *gp, char **out);
int QORGP_GP_GetUnit(const QORGP_GP *gp, char **out);     /* -1 unless real */
int QORGP_GP_GetMinValue(const QORGP_GP *gp, char **out); /* -1 unless real or integer */
int QORGP_GP_GetMaxValue(const QORGP_GP *gp, char **out); /* -1 unless real or integer */
int QORGP_GP_SetValue(QORGP_GP *gp, const char *text);
int QORGP_GP_SetUnit(QORGP_GP *gp, const char *text);     /* -1 unless real */
int QORGP_GP_SetMinValue(QORGP_GP *gp, const char *text); /* -1 for NULL, or unless real/integer */
int QORGP_GP_SetMaxValue(QORGP_GP *gp, const char *text); /* -1 for NULL, or unless real/integer */
int QORGP_GP_GetType(const QORGP_GP *gp, int *out);
int QORGP_GP_GetEvalOrder(const QORGP_GP *gp, int *out);
int QORGP_GP_SetEvalOrder(QORGP_GP *gp, int order);
/* 1 for an integer record with enumeration strings, 0 otherwise, -1 for NULL. */
int QORGP_GP_IsEnum(const QORGP_GP *gp);
/* A fresh copy of the enumeration strings (free with QORGP_StringList_Free);
 * *strings is overwritten, not freed. */
int QORGP_GP_GetEnum(const QORGP_GP *gp, char ***strings, int *count);
int QORGP_GP_SetEnum(QORGP_GP *gp, char **strings, int count);
/* 1 when the record belongs to a scope rather than to the model: its name holds
 * "zz__HIDDEN", or its data path is set, not empty and not its name, or its
 * circuit scope id is set, not empty and not "0". 0 otherwise, -1 for NULL. */
int QORGP_GP_IsLocalToSC(const QORGP_GP *gp);

/* Lists. */
QORGP_GPList *QORGP_GPList_Create(void);
int QORGP_GPList_Destroy(QORGP_GPList **list);
int QORGP_GPList_Append(QORGP_GPList *list, QORGP_GP *gp);
/* Drops (without destroying) every record of that name; -1 when none was. */
int QORGP_GPList_Remove(QORGP_GPList *list, const char *name);
int QORGP_GPList_GetSize(const QORGP_GPList *list, unsigned int *count);
/* The record at i, shared with the list. */
int QORGP_GPList_GetAt(const QORGP_GPList *list, unsigned int i, QORGP_GP **out);

/* Files of a model: name, directory and extension give "<dir>/<name>_.qorgp<ext>"
 * and so on. The XML file is read alone when it exists; otherwise the legacy
 * pair, the ".gp2" records after the ".gp" records. */
int QORGP_IO_ReadGPs(const char *name, const char *directory, const char *extension,
                     QORGP_GPList *list);
int QORGP_IO_ReadModelGPs(const char *name, const char *directory, const char *extension,
                          QORGP_GPList *list);
int QORGP_IO_ReadSCGPs(const char *name, const char *directory, const char *extension,
                       QORGP_GPList *list);
/* Name readers append copies after the *count names already in *names. */
int QORGP_IO_ReadGPNames(const char *name, const char *directory, const char *extension,
                         char ***names, int *count);
int QORGP_IO_ReadModelGPNames(const char *name, const char *directory, const char *extension,
                              char ***names, int *count);
int QORGP_IO_ReadSCGPNames(const char *name, const char *directory, const char *extension,
                           char ***names, int *count);
/* One named file in either format. */
int QORGP_IO_ReadGPsFromFile(const char *path, QORGP_GPList *list);
int QORGP_IO_WriteGPs(const char *name, const char *directory, const char *extension,
                      const QORGP_GPList *list);
int QORGP_IO_WriteGPsToXML(const char *name, const char *directory, const char *extension,
                           const QORGP_GPList *list);
int QORGP_IO_ConvertLegacyFileToXML(const char *name, const char *directory,
                                    const char *newName, const char *newDirectory,
                                    const char *extension);

#ifdef __cplusplus
}
#endif
#endif
