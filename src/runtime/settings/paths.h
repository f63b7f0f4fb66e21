/* Path handling: directory and base name, normalisation, and the expansion of a
 * leading environment variable and of the circuit-name markers in file names. */
#ifndef QOR_PATHS_H
#define QOR_PATHS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The longest file name an expansion may give (longer ones are refused). */
#define QOR_MAX_PATH_LENGTH 512

/* dst = the part of path after its last '/' (all of it when there is none);
 * dst must hold strlen(path) + 1 bytes. Returns dst. */
char *StripPathName(const char *path, char *dst);
/* dst = the part of path before its last '/', or "." when there is none. */
char *GetDirPath(const char *path, char *dst);
/* Normalises a '/' path in place: doubled '/', "/./", "dir/..", trailing "/."
 * and a trailing '/'. */
void CorrectDirectory(char *path);
/* Expands a leading "$NAME" or "%NAME%" up to the first separator from the
 * environment. *out = new heap string (the caller frees it) or NULL; returns 1
 * when *out was set. Prints why when a variable is unknown or the path too long. */
int CheckEnvVar(const char *path, char **out);
/* Expands "${full_circuit_name}" at the start, or else "${circuit_name}"
 * anywhere, to the circuit name with or without its path, less its final
 * underscore. *out = new heap string and 1, or NULL and 0 without a marker. */
int CheckCircuitName(const char *text, char **out);
/* Older in-place expansion of a variable named by the text after the first
 * character; path must hold QOR_MAX_PATH_LENGTH + 1 bytes. 1 when expanded. */
int ExpandEnvVar(char *path);
/* New heap text "['text']" with each of the first 50 line feeds written as
 * "' char(10) '"; NULL when the allocation fails. */
char *cleanBlockDiagramPath(const char *text);

#ifdef __cplusplus
}
#endif
#endif
