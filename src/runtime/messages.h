/* Every text the library prints goes through one installable print function,
 * with optional rewriting of "<submodel> instance <n>" through an alias table. */
#ifndef QOR_MESSAGES_H
#define QOR_MESSAGES_H

#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*QorPrintFunction)(FILE *stream, const char *format, va_list arguments);

typedef struct BlacklistEntry {
  char *aliasName;
  char *name;
  int aliasInstance;
  int instance;
} BlacklistEntry;

void qorInstallFprintf(QorPrintFunction fn);
QorPrintFunction qorGetInstalledFprintf(void);

int qorfprintf(FILE *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));
int qorprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int qormessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
int qorwarning(const char *format, ...) __attribute__((format(printf, 1, 2)));
int qorvfprintf(FILE *stream, const char *format, va_list arguments);
int localqorfprintf(FILE *stream, const char *format, va_list arguments);

void blacklistsub_(const char *aliasName, int *aliasInstance, const char *name, int *instance);
void AddBL(const char *aliasName, int aliasInstance, const char *name, int instance);
BlacklistEntry *FindBL(const char *name, int instance);
void FreeAllBL(void);

/* Reports a failed allocation in the named routine and ends the run. */
void MemoryError(const char *name);

#ifdef __cplusplus
}

namespace qor {
/* Restores the process-wide message state (print function, alias table) to its
 * state at load time. */
void ResetMessageState();
}  // namespace qor
#endif
#endif
