#include "reader_session.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"

namespace qorfuzz {
namespace {

// The units the table tests use: pressures, temperatures, lengths.
constexpr char kUnitsFile[] =
    "#Pressure\nPa\nbar -> Pa *1e5\n"
    "#Temperature\nK\ndegC -> K +273.15\ndegF -> K /1.8+255.37222222222222\n"
    "#Length\nm\nmm -> m *1e-3\n"
    "#Mass\nkg\n";

// Formats every message, as printing would, and drops it: the readers' error
// paths are exercised without flooding the fuzzer's output.
int DropMessage(FILE *, const char *format, va_list args) {
  char text[512];
  return std::vsnprintf(text, sizeof text, format, args);
}

// The process's working folder stays the one it was started in: libFuzzer
// resolves its corpus folders, single inputs and artifact paths against it
// while the run goes on. The entries name their files by absolute paths
// under the scratch directory, and the units file, read from the current
// folder or else from the folder QOR names, is found through QOR. A name an
// input itself holds (a law's table file, the hidden keys' file) resolves as
// the library resolves it in a model's run: from the working folder.
struct Scratch {
  std::string path;
  Scratch() {
    if (std::error_code ignored; std::filesystem::exists("QOR.units", ignored)) {
      std::fprintf(stderr,
                   "QOR.units in the working folder would be read instead of the fuzz "
                   "entries' own units file: run from a folder without one\n");
      std::exit(2);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "qorfuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    setenv("QOR", path.c_str(), 1);
    std::ofstream(path + "/QOR.units") << kUnitsFile;
    // QOR_FUZZ_VERBOSE=1 keeps the messages, to see what a reader said.
    const char *verbose = std::getenv("QOR_FUZZ_VERBOSE");
    if (verbose == nullptr || *verbose != '1') qorInstallFprintf(&DropMessage);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string &ScratchDirectory() {
  static const Scratch scratch;
  return scratch.path;
}

InScratchDirectory::InScratchDirectory() {
  previous_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous_ < 0 || chdir(ScratchDirectory().c_str()) != 0) std::abort();
}

// A harness left in the scratch directory would resolve the user's relative
// paths there: better to stop at once.
InScratchDirectory::~InScratchDirectory() {
  if (fchdir(previous_) != 0) std::abort();
  close(previous_);
}

std::string WriteInput(const std::string &name, const std::uint8_t *data, std::size_t size) {
  const std::string path = ScratchDirectory() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  return path;
}

Run::Run() {
  (void)ScratchDirectory();
  system_ = SetGlobalSystem(InitGlobalSystem(3, 8, 8, 0));
  // A dynamic run of the circuit "model" in the scratch directory, as a
  // model's start-up leaves it, for readers that ask for the run's kind or
  // names.
  (void)qor::GuardStatus("fuzz", [&] {
    ValidateRuntype(QOR_RUN_DYNAMIC);
    return ConstructFileNames(system_, (ScratchDirectory() + "/model").c_str(), nullptr);
  });
}

// The run ends, then the model is unloaded as a host does before the record
// goes: libraries release what they keep from run to run (the solid registry).
Run::~Run() {
  (void)qor::GuardStatus("fuzz", [] {
    QorCallAtEnd(0);
    return 0;
  });
  (void)qor::GuardStatus("fuzz", [] {
    QorSignalModelUnload();
    return 0;
  });
  DeleteGlobalSystem(system_);
  SetGlobalSystem(nullptr);
}

}  // namespace qorfuzz
