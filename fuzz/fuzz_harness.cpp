// One libFuzzer harness per reader: this file built with QOR_FUZZ_READER set
// to the reader's name.
#include <cstdio>
#include <cstdlib>

#include "reader_entries.h"
#include "reader_session.h"

// The scratch directory is made before the first input, so that a working
// folder the entries cannot run in is refused before fuzzing starts rather
// than as a fault of the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  (void)qorfuzz::ScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const qorfuzz::Feed feed = qorfuzz::FindReader(QOR_FUZZ_READER);
  if (feed == nullptr) {
    std::fprintf(stderr, "no reader named %s\n", QOR_FUZZ_READER);
    std::abort();
  }
  feed(data, size);
  return 0;
}
