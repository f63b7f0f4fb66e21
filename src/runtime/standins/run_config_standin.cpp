// Minimal run-flag and file-name records until the run configuration owns them.
#include <cstdlib>

#include "../file_names.h"
#include "../run_flags.h"

extern "C" void FreeRunFlags(RunFlagsStruct *flags) { std::free(flags); }
// Printing is never reported as active.
extern "C" int isprint_(void) { return 0; }

// Zero-filled, so both name pointers start empty and can be freed at once.
extern "C" GlobalFilenames *NewGlobalFilenames(void) {
  return static_cast<GlobalFilenames *>(std::calloc(1, sizeof(GlobalFilenames)));
}
// Frees the two names and empties them; a null record is ignored, and the record itself stays
// allocated.
extern "C" void DeleteGlobalFilenames(GlobalFilenames *names) {
  if (names == nullptr) return;
  std::free(names->circuitName);
  std::free(names->circuitNameNoPath);
  names->circuitName = names->circuitNameNoPath = nullptr;
}
