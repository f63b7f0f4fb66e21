/* The private side of the global-parameter library: the operations behind the
 * QORGP_ face, and the string, file, list, XML and legacy-file routines they
 * use. Same conventions as qorgp.h. */
#ifndef QOR_EXPRESSIONS_GP_QORGP_PRIVATE_H
#define QOR_EXPRESSIONS_GP_QORGP_PRIVATE_H

#include <stdio.h>

#include "expressions/gp/qorgp.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes of the empty buffers QORGPPrivate_GP_AllocateMembers gives a record;
 * the legacy reader keeps the matching limits (size - 1 characters). */
enum {
  QORGP_NAME_BUFFER = 702,
  QORGP_TITLE_BUFFER = 2049,
  QORGP_VALUE_BUFFER = 2049,
  QORGP_UNIT_BUFFER = 64,
  QORGP_MINMAX_BUFFER = 1025,
  QORGP_DEFAULT_BUFFER = 2049,
  QORGP_DATA_PATH_BUFFER = 2049,
  QORGP_SCOPE_ID_BUFFER = 2049,
  /* Legacy lines are read into a buffer of this size: at most 2047 characters. */
  QORGP_LEGACY_LINE_BUFFER = 2048
};

/* ---- Strings ---- */
int QORGPPrivate_String_ResetNew(char **p, const char *text);
int QORGPPrivate_String_ConvertFromUTF8ToLatin1(char **text);
int QORGPPrivate_String_ConvertFromLatin1ToUTF8(char **text);
int QORGPPrivate_String_CopyAndConvertFromUTF8ToLatin1(char **out, const char *text);
int QORGPPrivate_String_CopyAndConvertFromLatin1ToUTF8(char **out, const char *text);
int QORGPPrivate_String_SubstituteChars(char *text, char a, char b);
int QORGPPrivate_String_RemoveSpace(const char *text, char **out);
int QORGPPrivate_String_ToDouble(const char *text, double *target);
int QORGPPrivate_String_ToInt(const char *text, int *target);
int QORGPPrivate_String_ToUnsignedLong(const char *text, unsigned long *target);
int QORGPPrivate_String_ReplaceChar(char **out, const char *text, char c, const char *replacement);
int QORGPPrivate_String_EscapeForXML(const char *text, char **out);
int QORGPPrivate_StringList_Copy(char ***to, char **strings, int n);
int QORGPPrivate_StringList_Append(char ***list, int index, const char *text);
void QORGPPrivate_StringList_Free(char ***list, unsigned int n);

/* ---- Records ---- */
QORGP_GP *QORGPPrivate_GP_Create(void);
QORGP_GP *QORGPPrivate_GP_CreateReal(const char *name, const char *title, const char *value,
                                     const char *unit, const char *minValue,
                                     const char *maxValue, const char *defaultValue,
                                     const char *circuitScopeId, const char *dataPath);
QORGP_GP *QORGPPrivate_GP_CreateInt(const char *name, const char *title, const char *value,
                                    const char *minValue, const char *maxValue,
                                    const char *defaultValue, const char *circuitScopeId,
                                    const char *dataPath);
QORGP_GP *QORGPPrivate_GP_CreateText(const char *name, const char *title, const char *value,
                                     const char *defaultValue, const char *circuitScopeId,
                                     const char *dataPath);
int QORGPPrivate_GP_Destroy(QORGP_GP **gp);
int QORGPPrivate_GP_AllocateMembers(QORGP_GP *gp);
int QORGPPrivate_GP_DeallocateMembers(QORGP_GP *gp);
int QORGPPrivate_GP_Copy(const QORGP_GP *from, QORGP_GP *to);
int QORGPPrivate_GP_ConvertFromUTF8ToLatin1(QORGP_GP *gp);
int QORGPPrivate_GP_ConvertFromLatin1ToUTF8(QORGP_GP *gp);
int QORGPPrivate_GP_GetName(const QORGP_GP *gp, char **out);
int QORGPPrivate_GP_GetTitle(const QORGP_GP *gp, char **out);
int QORGPPrivate_GP_GetValue(const QORGP_GP *gp, char **out);
int QORGPPrivate_GP_GetDefaultValue(const QORGP_GP *gp, char **out);
int QORGPPrivate_GP_GetCircuitScopeId(const QORGP_GP *gp, char **out);
int QORGPPrivate_GP_GetDataPath(const QORGP_GP *gp, char **out);
int QORGPPrivate_GP_GetUnit(const QORGP_GP *gp, char **out);
int QORGPPrivate_GP_GetMinValue(const QORGP_GP *gp, char **out);
int QORGPPrivate_GP_GetMaxValue(const QORGP_GP *gp, char **out);
int QORGPPrivate_GP_SetValue(QORGP_GP *gp, const char *text);
int QORGPPrivate_GP_SetUnit(QORGP_GP *gp, const char *text);
int QORGPPrivate_GP_SetMinValue(QORGP_GP *gp, const char *text);
int QORGPPrivate_GP_SetMaxValue(QORGP_GP *gp, const char *text);
int QORGPPrivate_GP_GetType(const QORGP_GP *gp, int *out);
int QORGPPrivate_GP_GetEvalOrder(const QORGP_GP *gp, int *out);
int QORGPPrivate_GP_SetEvalOrder(QORGP_GP *gp, int order);
int QORGPPrivate_GP_IsEnum(const QORGP_GP *gp);
int QORGPPrivate_GP_GetEnum(const QORGP_GP *gp, char ***strings, int *count);
int QORGPPrivate_GP_SetEnum(QORGP_GP *gp, char **strings, int count);
int QORGPPrivate_GP_IsLocalToSC(const QORGP_GP *gp);

/* ---- Lists ---- */
QORGP_GPList *QORGPPrivate_GPList_Create(void);
int QORGPPrivate_GPList_Destroy(QORGP_GPList **list);
int QORGPPrivate_GPList_Append(QORGP_GPList *list, QORGP_GP *gp);
int QORGPPrivate_GPList_Remove(QORGP_GPList *list, const char *name);
int QORGPPrivate_GPList_GetSize(const QORGP_GPList *list, unsigned int *count);
int QORGPPrivate_GPList_GetAt(const QORGP_GPList *list, unsigned int i, QORGP_GP **out);
/* Gives target a new array: first's records, then second's (shared). */
int QORGPPrivate_GPList_Concatenate(QORGP_GPList *target, const QORGP_GPList *first,
                                    const QORGP_GPList *second);
/* Destroys n records of an array; returns n. */
int QORGPPrivate_Algo_DestroyGPs(QORGP_GP **records, unsigned int n);
/* Destroys every record of the list and leaves the list empty. */
int QORGPPrivate_Algo_DestroyGPListItems(QORGP_GPList *list);

/* ---- Files ---- */
/* "<directory>/<name>_<suffix><extension>" as a new heap string; NULL when an
 * argument is NULL. */
char *QORGPPrivate_IO_ComputeFilePath(const char *name, const char *directory,
                                      const char *suffix, const char *extension);
int QORGPPrivate_IO_OpenFile(const char *path, const char *mode, FILE **file); /* 1 or -1 */
int QORGPPrivate_IO_CloseFile(FILE **file);                                     /* 1 or -1 */
int QORGPPrivate_IO_IsFileOpen(FILE **file);                                    /* 1 or 0 */
/* Note the sense: 0 when the path opens for reading, -1 otherwise. */
int QORGPPrivate_IO_DoesFileExist(const char *path);

/* File choice. */
int QORGPPrivate_IO_ReadGPs(const char *name, const char *directory, const char *extension,
                            QORGP_GPList *list);
int QORGPPrivate_IO_ReadModelGPs(const char *name, const char *directory,
                                 const char *extension, QORGP_GPList *list);
int QORGPPrivate_IO_ReadSCGPs(const char *name, const char *directory, const char *extension,
                              QORGP_GPList *list);
int QORGPPrivate_IO_ReadGPNames(const char *name, const char *directory, const char *extension,
                                char ***names, int *count);
int QORGPPrivate_IO_ReadModelGPNames(const char *name, const char *directory,
                                     const char *extension, char ***names, int *count);
int QORGPPrivate_IO_ReadSCGPNames(const char *name, const char *directory,
                                  const char *extension, char ***names, int *count);
int QORGPPrivate_IO_ReadGPsFromFile(const char *path, QORGP_GPList *list);
int QORGPPrivate_IO_WriteGPs(const char *name, const char *directory, const char *extension,
                             const QORGP_GPList *list);
int QORGPPrivate_IO_WriteGPsToXML(const char *name, const char *directory,
                                  const char *extension, const QORGP_GPList *list);
int QORGPPrivate_IO_ConvertLegacyFileToXML(const char *name, const char *directory,
                                           const char *newName, const char *newDirectory,
                                           const char *extension);

/* ---- XML file ---- */
int QORGPPrivate_IO_ReadGPsFromXmlFile(const char *path, QORGP_GPList *list);
int QORGPPrivate_IO_ReadModelGPsFromXmlFile(const char *path, QORGP_GPList *list);
int QORGPPrivate_IO_ReadSCGPsFromXmlFile(const char *path, QORGP_GPList *list);
int QORGPPrivate_IO_ReadGPNamesFromXmlFile(const char *path, int *count, char ***names);
int QORGPPrivate_IO_ReadModelGPNamesFromXmlFile(const char *path, int *count, char ***names);
int QORGPPrivate_IO_ReadSCGPNamesFromXmlFile(const char *path, int *count, char ***names);

/* The two parses. On success they append their results to the caller's lists
 * (arrays) and return 0; on failure they print expat's message and line on the
 * error stream, return -1 and hand over nothing. */
int XML_C_Parser_GPList(FILE **file, QORGP_GPList *modelList, QORGP_GPList *scList);
int XML_C_Parser_GPNameList(FILE **file, int *modelCount, char ***modelNames, int *scCount,
                            char ***scNames);

/* The writer and its pieces: 0 written, -1 when a print failed. */
int XML_C_Write(FILE **file, const QORGP_GPList *list);
int XML_C_WriteGPHeader(FILE **file, const char *version, const char *encoding,
                        const char *doctype);
int XML_C_WriteGPList(FILE **file, const QORGP_GPList *list);
int XML_C_WriteGPStruct(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPElement(FILE **file, const char *indent, const char *element,
                         const char *text);
int XML_C_WriteGPEnumStrings(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPEnumString(FILE **file, const char *text);
int XML_C_WriteGPType(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPVarname(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPTitle(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPValue(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPDefault(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPMinValue(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPMaxValue(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPUnit(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPCircuitScopeId(FILE **file, const QORGP_GP *gp);
int XML_C_WriteGPDataPath(FILE **file, const QORGP_GP *gp);

/* ---- Legacy files ---- */
int QORGPPrivate_IO_ReadGPsFromLegacyFiles(const char *name, const char *directory,
                                           const char *extension, QORGP_GPList *list);
int QORGPPrivate_IO_ReadGPsFromLegacyFile(const char *path, QORGP_GPList *list);
/* One parameter line into a record: 0 accepted, -1 refused; *lineNumber goes
 * up by one in every case and becomes the record's evaluation order. */
int QORGPPrivate_IO_ReadIntGPFromLegacyLine(const char *line, QORGP_GP *gp, int *lineNumber);
int QORGPPrivate_IO_ReadRealGPFromLegacyLine(const char *line, QORGP_GP *gp, int *lineNumber);
int QORGPPrivate_IO_ReadTextGPFromLegacyLine(const char *line, QORGP_GP *gp, int *lineNumber);
int QORGPPrivate_IO_ReadGPNamesFromLegacyFile(const char *path, int *count, char ***names);
int QORGPPrivate_IO_WriteGPsToLegacyFiles(const char *name, const char *directory,
                                          const char *extension, const QORGP_GPList *list);
int QORGPPrivate_IO_WriteGPsToLegacyFile(const char *path, const QORGP_GPList *list);
/* One record as one line: 0 written, -1 for a record the format cannot hold. */
int QORGPPrivate_IO_WriteIntGPToLegacyFile(FILE **file, const QORGP_GP *gp);
int QORGPPrivate_IO_WriteRealGPToLegacyFile(FILE **file, const QORGP_GP *gp);
int QORGPPrivate_IO_WriteTextGPToLegacyFile(FILE **file, const QORGP_GP *gp);

#ifdef __cplusplus
}
#endif
#endif
