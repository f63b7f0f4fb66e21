// What every reader entry runs in: a scratch directory of its own (made once
// per process, the working folder left as it was) holding the units file, the
// library's messages formatted and dropped, and per input a fresh global
// system whose end of run empties the process-wide stores, so that one input
// leaves nothing to the next.
#ifndef QOR_FUZZ_READER_SESSION_H
#define QOR_FUZZ_READER_SESSION_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/exit.h"
#include "runtime/qorutils.h"

namespace qorfuzz {

// The scratch directory's absolute path, made on the first call. A units
// file in the working folder would be read instead of the scratch
// directory's: the first call then says so and ends the process (status 2).
const std::string &ScratchDirectory();

// The scratch directory as the current one for the object's lifetime, for a
// reader that opens a fixed name in the current folder and takes no path; the
// folder before is restored on destruction. Keep it around the run, not in
// it, and as short as the one call that needs it.
class InScratchDirectory {
 public:
  InScratchDirectory();
  ~InScratchDirectory();
  InScratchDirectory(const InScratchDirectory &) = delete;
  InScratchDirectory &operator=(const InScratchDirectory &) = delete;

 private:
  int previous_ = -1;  // the folder before, open for fchdir
};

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
