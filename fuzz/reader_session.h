// What every reader entry runs in: a scratch directory made the current one
// (once per process) holding the units file, the library's messages formatted
// and dropped, and per input a fresh global system whose end of run empties
// the process-wide stores, so that one input leaves nothing to the next.
#ifndef QOR_FUZZ_READER_SESSION_H
#define QOR_FUZZ_READER_SESSION_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/exit.h"
#include "runtime/qorutils.h"

namespace qorfuzz {

// The scratch directory's path, made on the first call.
const std::string &ScratchDirectory();

// Writes the bytes to a file of the scratch directory; its path.
std::string WriteInput(const std::string &name, const std::uint8_t *data, std::size_t size);

// Runs body in a fresh run; a reader that ends the run (QorExit) returns here.
class Run {
 public:
  Run();
  ~Run();
  Run(const Run &) = delete;
  Run &operator=(const Run &) = delete;

  template <class Body>
  void operator()(Body &&body) {
    (void)qor::GuardStatus("fuzz", [&] {
      body();
      return 0;
    });
  }

 private:
  GlobalSystem *system_ = nullptr;
};

}  // namespace qorfuzz

#endif
