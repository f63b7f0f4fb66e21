/*
 * Builds, keeps and hands out the names of a run's files in the file-names record of the current
 * global system, all derived from the circuit path and an optional batch extension.
 * ConstructFileNames fills every field at once. ChangeResultFileName and DPCorrectFiles later
 * replace single fields, and the getters return the record's own strings, or NULL without a
 * system. A reload flag switches the data name to its ".rld" copy until ClearReloadedFiles deletes
 * the copies and clears the flag. Each string is freed only after its replacement exists.
 */
#include "runtime/settings/file_names.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/exit.h"
#include "runtime/heap_copy.h"

namespace {

// Appended after the full data name, batch extension included, as in "c.data.b.rld".
constexpr char kReloadExtension[] = "rld";

// Copies the record owns and releases with free(); NULL on failure.
using qor::HeapCopy;

// Every getter goes through this, so each returns NULL rather than dereferencing when no system or
// record is set up.
GlobalFilenames *CurrentNames() {
  GlobalSystem *system = GetGlobalSystem();
  return system != nullptr ? system->fileNames : nullptr;
}

// With a batch extension: "<base>.<ext>"; without: "<base>".
std::string WithExtension(const std::string &base, const char *extension) {
  // For example, base "c.results" with "b" gives "c.results.b".
  return extension != nullptr ? base + "." + extension : base;
}

// The name written with '/' for every '\\', so that both separators split it.
std::string ForwardSlashes(std::string path) {
  for (char &c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string AfterLastSlash(const std::string &path) {
  const size_t slash = path.rfind('/');
  // "dir/sub/c" gives "c"; a name without a slash comes back whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BeforeLastSlash(const std::string &path) {
  const size_t slash = path.rfind('/');
  // A name with no directory gets "."; "/c" gives "" because the slash is at index 0.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

extern "C" GlobalFilenames *NewGlobalFilenames(void) {
  // Zeroed, so every name starts NULL and reload starts 0, and deleting a fresh record frees
  // nothing.
  return static_cast<GlobalFilenames *>(std::calloc(1, sizeof(GlobalFilenames)));
}

extern "C" void DeleteGlobalFilenames(GlobalFilenames *names) {
  if (names == nullptr) return;
  // Covers all fifteen string fields; reload is left as it is. Pointers are set to NULL so a later
  // delete or rebuild frees nothing twice.
  for (char **field :
       {&names->circuitName, &names->circuitNameNoPath, &names->resultsFile, &names->dataFile,
        &names->stateFile, &names->errorFile, &names->saveFlagsFile, &names->simFile,
        &names->laFile, &names->jacFile, &names->extension, &names->paramFile,
        &names->dataReloadFile, &names->workingDirectory, &names->perfLogFile}) {
    std::free(*field);
    *field = nullptr;
  }
}

extern "C" int ConstructFileNames(GlobalSystem *system, const char *name, const char *extension) {
  if (name == nullptr || system == nullptr || system->fileNames == nullptr) return 0;
  GlobalFilenames &names = *system->fileNames;

  std::string circuit(name);
  // Only a lowercase ".exe" is stripped: "c.exe" becomes "c", but "c.EXE" stays.
  if (circuit.size() >= 4 && circuit.compare(circuit.size() - 4, 4, ".exe") == 0)
    circuit.resize(circuit.size() - 4);
  // An empty extension names no batch: it would only leave a trailing dot on
  // every batch file.
  const char *ext = (extension != nullptr && extension[0] != '\0') ? extension : nullptr;
  // Separators are normalised only to split off the directory and base name; the other names keep
  // the path as passed.
  const std::string slashed = ForwardSlashes(circuit);
  // The reload name is derived from this, so it carries the batch extension as well.
  const std::string data = WithExtension(circuit + ".data", ext);

  // Every name is built before any field changes, so a failed allocation
  // leaves the record as it was.
  struct Field {
    char **target;
    std::string value;
    bool present;
  };
  // Only the extension field can be absent; its slot keeps a NULL copy.
  std::array<Field, 15> fields{{
      {&names.circuitName, circuit, true},
      {&names.circuitNameNoPath, AfterLastSlash(slashed), true},
      {&names.resultsFile, WithExtension(circuit + ".results", ext), true},
      {&names.dataFile, data, true},
      {&names.stateFile, circuit + ".state", true},
      {&names.errorFile, WithExtension(circuit + ".err", ext), true},
      {&names.saveFlagsFile, circuit + ".ssf", true},
      {&names.simFile, circuit + ".sim", true},
      {&names.laFile, circuit + ".la", true},
      {&names.jacFile, circuit + ".jac", true},
      {&names.extension, ext ? std::string(ext) : std::string(), ext != nullptr},
      {&names.paramFile, WithExtension(circuit + ".param", ext), true},
      {&names.dataReloadFile, data + "." + kReloadExtension, true},
      {&names.workingDirectory, BeforeLastSlash(slashed), true},
      {&names.perfLogFile, WithExtension(circuit + ".qorperf", ext), true},
  }};
  std::array<char *, 15> copies{};
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].present) continue;
    copies[i] = HeapCopy(fields[i].value);
    if (copies[i] == nullptr) {
      // Copies not yet made are NULL, so this frees exactly those already made, then ends the run
      // with the record untouched.
      for (char *copy : copies) std::free(copy);
      QorExit(1);
    }
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    // The old strings are freed only now that every new copy exists.
    std::free(*fields[i].target);
    *fields[i].target = copies[i];
  }
  // Always 0, since an allocation failure ends the run instead of returning.
  return 0;
}

extern "C" void ChangeResultFileName(GlobalSystem *system, const char *name) {
  if (name == nullptr || system == nullptr || system->fileNames == nullptr) return;
  // Copying before the free keeps this correct even when name is the current results name itself.
  char *copy = HeapCopy(name);
  if (copy == nullptr) QorExit(1);
  std::free(system->fileNames->resultsFile);
  system->fileNames->resultsFile = copy;
}

#define QOR_NAME_GETTER(Getter, field)              \
  extern "C" const char *Getter(void) {             \
    const GlobalFilenames *names = CurrentNames();  \
    return names != nullptr ? names->field : nullptr; \
  }
QOR_NAME_GETTER(GetCircuitName, circuitName)
QOR_NAME_GETTER(GetCircuitNameNoPath, circuitNameNoPath)
QOR_NAME_GETTER(GetResultsFileName, resultsFile)
QOR_NAME_GETTER(GetStateFileName, stateFile)
QOR_NAME_GETTER(GetErrorFileName, errorFile)
QOR_NAME_GETTER(GetSaveFlagsFileName, saveFlagsFile)
QOR_NAME_GETTER(GetSimFileName, simFile)
QOR_NAME_GETTER(GetLAFileName, laFile)
QOR_NAME_GETTER(GetJacFileName, jacFile)
QOR_NAME_GETTER(GetPerfAnalyzerFileName, perfLogFile)
QOR_NAME_GETTER(GetParamFileName, paramFile)
QOR_NAME_GETTER(GetFileNameExtension, extension)
QOR_NAME_GETTER(GetWorkingDirectory, workingDirectory)
#undef QOR_NAME_GETTER

extern "C" const char *GetDataFileName(void) {
  const GlobalFilenames *names = CurrentNames();
  if (names == nullptr) return nullptr;
  // Only a reload value of exactly 1 selects the reload copy.
  return names->reload == 1 ? names->dataReloadFile : names->dataFile;
}

extern "C" void SetReloadInputFiles(void) {
  if (GlobalFilenames *names = CurrentNames()) names->reload = 1;
}

extern "C" int NeedReloadInputFiles(void) {
  const GlobalFilenames *names = CurrentNames();
  return names != nullptr ? names->reload : 0;
}

extern "C" void ClearReloadedFiles(void) {
  GlobalFilenames *names = CurrentNames();
  if (names == nullptr || names->reload != 1) return;
  // Removes "c.data.b.rld" and "c.qorgp.b.rld" for circuit c and batch b; a failed remove is
  // ignored and the flag is still cleared.
  if (names->dataReloadFile != nullptr) std::remove(names->dataReloadFile);
  if (names->circuitName != nullptr) {
    const std::string globalParams =
        WithExtension(std::string(names->circuitName) + ".qorgp", names->extension) + "." +
        kReloadExtension;
    std::remove(globalParams.c_str());
  }
  names->reload = 0;
}

extern "C" int GetReloadExtension(char **text) {
  if (text == nullptr) return 0;
  // *text must be NULL or a malloc'd buffer; it is grown to hold "rld" with its terminator.
  char *grown = static_cast<char *>(std::realloc(*text, sizeof kReloadExtension));
  if (grown == nullptr) QorExit(1);
  std::memcpy(grown, kReloadExtension, sizeof kReloadExtension);
  *text = grown;
  // Returns 4, the size including the terminator, not the string length.
  return static_cast<int>(sizeof kReloadExtension);
}

extern "C" char *GetInputFilenameExtensionWithReloadIfNeeded(void) {
  const GlobalFilenames *names = CurrentNames();
  std::string suffix;
  // Extension "b" with reload gives ".b.rld"; no system gives "".
  if (names != nullptr && names->extension != nullptr) suffix = std::string(".") + names->extension;
  if (names != nullptr && names->reload == 1) suffix += std::string(".") + kReloadExtension;
  char *copy = HeapCopy(suffix);
  if (copy == nullptr) QorExit(1);
  return copy;
}

extern "C" void DPCorrectFiles(void) {
  GlobalFilenames *names = CurrentNames();
  if (names == nullptr || names->circuitName == nullptr) return;
  // Resets the data name to "<circuit>.data" without the batch extension, unlike
  // ConstructFileNames.
  char *copy = HeapCopy(std::string(names->circuitName) + ".data");
  if (copy == nullptr) QorExit(1);
  std::free(names->dataFile);
  names->dataFile = copy;
}
