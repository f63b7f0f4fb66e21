/* Names of every run file, built from the circuit path and a batch extension. */
#ifndef QOR_FILE_NAMES_H
#define QOR_FILE_NAMES_H

#include "global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct GlobalFilenames {
  char *circuitName;
  char *circuitNameNoPath;
};
GlobalFilenames *NewGlobalFilenames(void);
void DeleteGlobalFilenames(GlobalFilenames *names);

#ifdef __cplusplus
}
#endif
#endif
