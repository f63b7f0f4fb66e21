/* Heap strings owned by records, in-place editing of line buffers, and search
 * and replace. All texts are NUL-terminated byte strings allocated with malloc
 * and released with free. A blank is the space character only. */
#ifndef QOR_STRINGS_H
#define QOR_STRINGS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Heap strings. */

/* *dst = new heap copy of text (NULL for a NULL text); the old *dst is not
 * freed. 1, or 0 after a message for a NULL dst or a failed allocation. */
int CopyString(char **dst, const char *text);
/* Frees *s and replaces it by a heap copy of text (NULL for NULL). text may be
 * *s itself. Nothing for a NULL s. */
void ResetNewString(char **s, const char *text);
/* Appends text to the heap string *s (a NULL *s becomes a copy); returns *s. */
char *DynamicStrCat(char **s, const char *text);
/* 0 when both are NULL, 1 when only one is, else strcmp. */
int DynamicStrCmp(const char *a, const char *b);
/* Frees n strings and the list itself; nothing for NULL. */
void FreeStringList(char **list, int n);
/* *dst = new array of heap copies of n texts (NULL entries stay NULL); n < 0
 * counts a NULL-terminated list and keeps the terminator; n = 0 gives NULL.
 * Returns *dst. */
char **CopyCharArray(char ***dst, char **texts, int n);
/* Splits text at every character of separators; *count = number of pieces
 * (separators + 1). The caller owns the array and pieces (FreeStringList). */
char **ExtractMultipleTokens(const char *text, const char *separators, int *count);

/* In-place editing; each does nothing for a NULL text. */

void ShiftString(char *s, int n);
void StripReturn(char *s);
int FindFirstNonBlank(const char *s);
void RemoveLeadingBlanks(char *s);
void RemoveTrailingBlanks(char *s);
void RemoveBlanks(char *s);
void MergeSpaces(char *s);
void RemoveFirstField(char *s);
/* Cuts trailing white space in place; returns the first non-white character. */
char *StripAllWhite(char *s);
void LowerString(char *s);
/* Replaces every character from by to; returns the number replaced. */
int SubstituteChars(char *s, char from, char to);
/* dst = characters i to j (inclusive) of s; dst must hold j - i + 2 bytes. */
char *SetString(char *dst, const char *s, int i, int j);
/* Replaces characters i to j (inclusive) of s by text, in s's own buffer,
 * which must hold the result. */
char *InsertString(char *s, int i, int j, const char *text);
char *InitializeLine(char *dst, const char *s);
/* Lower-case copy of name into buf; returns a pointer to its terminator. */
char *InsertSubmodelNameInLower(char *buf, const char *name);
/* Cuts s at its extension; returns the extension's length, or -1. */
int RemoveExtension(char *s);

/* Search and replace. */

int Match(const char *s, const char *pattern);
int RevMatch(const char *s, const char *pattern);
int MatchCase(const char *s, const char *pattern);
int IsTextContain(const char *s, const char *pattern, int *pos);
int ReplaceWordInString(char **s, const char *pattern, const char *replacement);
int ReplaceCaseWordInString(char **s, const char *pattern, const char *replacement);
int LocalReplaceWordInString(char **s, const char *pattern, const char *replacement, int pos);
int GetStringIndexInCharArray(const char *s, char **texts, int n);
int ValuesAreTheSame(char **texts, int n);

#ifdef __cplusplus
}
#endif
#endif
