// The global-parameter store: loading from the model's files, record adding,
// queries and the host's set-or-add operations.
#include "expressions/gp/gp_store.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "expressions/expressions.h"
#include "expressions/gp/qorgp.h"
#include "expressions/hidden/hidden_cipher.h"
#include "runtime/at_end.h"
#include "runtime/exit.h"
#include "runtime/settings/file_names.h"
#include "runtime/heap_copy.h"
#include "runtime/messages.h"
#include "runtime/text/strings.h"
#include "cosim/cosim.h"
#include "runtime/global_system.h"
#include "runtime/system_members.h"

namespace {

// Grow adds room for this many entries at a time, so capacities run 0, 10, 20, and so on, and each
// count stays at or below its capacity.
constexpr int kGrowth = 10;
// A record whose name begins with this prefix carries its real name and value enciphered in its
// title. Comparisons use sizeof - 1 so that the terminating zero is not compared.
constexpr const char kHiddenPrefix[] = "zz__HIDDEN_";

// Every query and set function starts here, so with no global system each returns its empty or
// zero result instead of touching a store.
QORGlobalParams *Store() {
  GlobalSystem *system = GetGlobalSystem();
  return system != nullptr ? system->globalParams : nullptr;
}

// A null text maps to null instead of failing. For a non-null text, a null result can only mean
// the copy could not be made.
char *Copy(const char *text) { return text != nullptr ? qor::HeapCopy(text) : nullptr; }

// The previous message is freed before it is replaced. A null message pointer means the caller
// wants no reason. QorAddGlobalParam calls this with "" first, so *message is a heap string on
// each of its returns.
void SetMessage(char **message, const std::string &text) {
  if (message == nullptr) return;
  std::free(*message);
  *message = Copy(text.c_str());
  if (*message == nullptr) MemoryError("QorAddGlobalParam");
}

// Grows two parallel arrays by kGrowth entries; false when memory runs out
// (the arrays are then unchanged).
template <class V>
bool Grow(char ***names, V **values, int *capacity) {
  // For example, a capacity of 20 asks for 30 entries in both arrays, so the same index is valid
  // in each.
  const size_t n = static_cast<size_t>(*capacity) + kGrowth;
  char **newNames = static_cast<char **>(std::realloc(*names, n * sizeof(char *)));
  if (newNames == nullptr) return false;
  *names = newNames;
  V *newValues = static_cast<V *>(std::realloc(*values, n * sizeof(V)));
  if (newValues == nullptr) return false;
  *values = newValues;
  *capacity = static_cast<int>(n);
  return true;
}

// Only the first count entries of each array are freed. The final memset zeroes counts,
// capacities, pointers, the master settings and the loaded and loading flags, so the next query
// reloads from the files.
void ResetStore(QORGlobalParams *gps) {
  if (gps == nullptr) return;
  for (int i = 0; i < gps->numericCount; ++i) std::free(gps->numericNames[i]);
  for (int i = 0; i < gps->textCount; ++i) {
    std::free(gps->textNames[i]);
    std::free(gps->textValues[i]);
  }
  std::free(gps->numericNames);
  std::free(gps->numericValues);
  std::free(gps->textNames);
  std::free(gps->textValues);
  std::free(gps->master_path);
  std::free(gps->master_extension);
  std::memset(gps, 0, sizeof *gps);
}

// The parameters are those of the at-end callback and are not used.
void ResetAtEnd(int /*status*/, int /*argument*/) { ResetPointers(); }

void Load(QORGlobalParams *gps) {
  // A second call during a load, such as one made while a record's value is being parsed, returns
  // without reading the files again.
  if (gps == nullptr || gps->loaded || gps->loading) return;
  // Parsing a record's value may ask the store for its names again.
  gps->loading = 1;
  // This registers the reset for the end of the run, so each run starts with an empty store.
  QorInstallAtEnd(ResetAtEnd, 0);
  GlobalSystem *system = GetGlobalSystem();
  // The master model's files are read first. QorAddGlobalParam keeps the first record of a given
  // name, so a master value wins over a record of the same name in the model's own files.
  if (gps->master) ReadGlobalParamFile(system, gps, 1);
  ReadGlobalParamFile(system, gps, 0);
  gps->loading = 0;
  gps->loaded = 1;
}

// HeapText frees its string through QORGP_String_Free when AddRecord returns.
struct HeapText {
  char *text = nullptr;
  ~HeapText() { QORGP_String_Free(&text); }
};

// Adds one record read from a file; the message (when refused) is printed.
void AddRecord(GlobalSystem *system, QORGP_GP *gp) {
  HeapText name, raw, latin;
  int type = 0;
  QORGP_GP_GetName(gp, &name.text);
  QORGP_GP_GetType(gp, &type);
  const bool hidden =
      name.text != nullptr && std::strncmp(name.text, kHiddenPrefix, sizeof kHiddenPrefix - 1) == 0;
  // A hidden record's enciphered pair is taken from its title. QorAddGlobalParam deciphers it
  // later.
  if (hidden)
    QORGP_GP_GetTitle(gp, &raw.text);
  else
    QORGP_GP_GetValue(gp, &raw.text);
  const char *text = raw.text;
  // If the Latin-1 conversion reports failure, the raw text is passed on unchanged.
  if (raw.text != nullptr && QORGP_String_ConvertFromUTF8ToLatin1(&latin.text, raw.text) == 0)
    text = latin.text;
  char *message = nullptr;
  // A refused record only prints its reason. The loop in ReadGlobalParamFile goes on with the next
  // record.
  QorAddGlobalParam(system, name.text, text, type, &message);
  if (message != nullptr && message[0] != '\0') qorfprintf(stderr, "\n%s\n", message);
  std::free(message);
}

// The path is split at its last '/'. For example, "a/b/c" gives directory "a/b" and name "c", "/x"
// gives "/" and "x", and "x" gives "." and "x".
std::string DirectoryOf(const std::string &path, std::string *name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *name = path;
    return ".";
  }
  *name = path.substr(slash + 1);
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

extern "C" QORGlobalParams *CreateQORGlobalParams(void) {
  // calloc zeroes every field, so a new store is empty, has no master, and is not yet loaded.
  auto *gps = static_cast<QORGlobalParams *>(std::calloc(1, sizeof(QORGlobalParams)));
  if (gps == nullptr) MemoryError("CreateQORGlobalParams");
  return gps;
}

extern "C" void FreeQORGlobalParams(QORGlobalParams *params) {
  // A null params is accepted, because ResetStore returns at once and free ignores null.
  ResetStore(params);
  std::free(params);
}

// The current system's store is emptied, but the struct itself stays allocated for reuse.
extern "C" void ResetPointers(void) { ResetStore(Store()); }
extern "C" void ClearGPs(void) { ResetPointers(); }

extern "C" int ReadGlobalParamFile(GlobalSystem *system, QORGlobalParams *gps, int master) {
  std::string name, directory, suffix;
  if (master) {
    // Backslashes become slashes so that DirectoryOf also splits paths written with '\'.
    std::string path = gps->master_path != nullptr ? gps->master_path : "";
    for (char &c : path)
      if (c == '\\') c = '/';
    directory = DirectoryOf(path, &name);
    if (gps->master_extension != nullptr) suffix = gps->master_extension;
  } else {
    const char *circuit = GetCircuitNameNoPath();
    const char *working = GetWorkingDirectory();
    name = circuit != nullptr ? circuit : "";
    directory = working != nullptr ? working : "";
    // A slave system reads its files with no extension.
    if (!IsSlaveSystem()) {
      char *ext = GetInputFilenameExtensionWithReloadIfNeeded();
      if (ext != nullptr) suffix = ext;
      std::free(ext);
    }
  }
  // Circuit names end with '_', which the files' own naming adds back.
  const std::string stem = name.empty() ? name : name.substr(0, name.size() - 1);

  QORGP_GPList *list = QORGP_GPList_Create();
  // On a negative result, no records are added, but the list is still destroyed below.
  if (QORGP_IO_ReadGPs(stem.c_str(), directory.c_str(), suffix.c_str(), list) < 0) {
    qorfprintf(stderr,
               "####### ReadGlobalParamFile: Failed to read global parameters for '%s' / '%s' "
               "('%s')\n",
               directory.c_str(), stem.c_str(), suffix.c_str());
  } else {
    unsigned count = 0;
    QORGP_GPList_GetSize(list, &count);
    for (unsigned i = 0; i < count; ++i) {
      QORGP_GP *gp = nullptr;
      // An entry that cannot be fetched is skipped. Each fetched record is destroyed once it has
      // been added.
      if (QORGP_GPList_GetAt(list, i, &gp) != 0 || gp == nullptr) continue;
      AddRecord(system, gp);
      QORGP_GP_Destroy(&gp);
    }
  }
  QORGP_GPList_Destroy(&list);
  // This returns 1 and marks the store loaded even when reading failed.
  gps->loaded = 1;
  return 1;
}

// The match is exact and case-sensitive, and null entries are passed over. A null array or a null
// name gives 0.
extern "C" int GPAlreadyInList(char **names, int count, const char *name) {
  if (names == nullptr || name == nullptr) return 0;
  for (int i = 0; i < count; ++i)
    if (names[i] != nullptr && std::strcmp(names[i], name) == 0) return 1;
  return 0;
}

extern "C" int DeduceGp_Val3_(const char *title, char *name, char *value) {
  // This buffer is shared by all calls. qorhydfdts may reallocate it and update capacity.
  static char *deciphered = nullptr;
  static unsigned capacity = 0;
  if (title == nullptr || name == nullptr || value == nullptr) return 0;
  char *result = qorhydfdts(deciphered, &capacity, title);
  if (result == nullptr) return 0;
  // The returned pointer is kept because the buffer may have moved.
  deciphered = result;
  // Two blank-separated words; each fits, as the deciphered text is shorter
  // than the title.
  const char *p = deciphered;
  char *outs[2] = {name, value};
  // Text after the second word is ignored. For example, "  gain 3.5 x" gives name "gain" and value
  // "3.5". A missing word returns 0.
  for (char *out : outs) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p == '\0') return 0;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') *out++ = *p++;
    *out = '\0';
  }
  return 1;
}

// This returns 0 only with a reason in *message. A missing store or name, a duplicate name and an
// unknown type all return 1 and add nothing.
extern "C" int QorAddGlobalParam(GlobalSystem *system, const char *name, const char *text,
                                 int type, char **message) {
  SetMessage(message, "");
  QORGlobalParams *gps = system != nullptr ? system->globalParams : nullptr;
  if (gps == nullptr || name == nullptr) return 1;
  std::string realName = name;
  std::string valueText = text != nullptr ? text : "";
  if (realName.compare(0, sizeof kHiddenPrefix - 1, kHiddenPrefix) == 0) {
    // Both buffers get the title's length plus one, the size the header requires for deciphered
    // parts.
    const size_t room = valueText.size() + 1;
    std::unique_ptr<char[]> n(new char[room]), v(new char[room]);
    if (!DeduceGp_Val3_(valueText.c_str(), n.get(), v.get())) {
      SetMessage(message, "Unable to decipher the hidden global parameter '" + realName +
                              "' into a name and a value\n");
      return 0;
    }
    realName = n.get();
    valueText = v.get();
  }
  const char *key = realName.c_str();
  const std::string memoryMessage = "Memory error in reading global parameter file\n";
  if (type == 1 || type == 2) {
    // A name already present in either list keeps its first value, and the record is dropped
    // without a message.
    if (GPAlreadyInList(gps->numericNames, gps->numericCount, key) ||
        GPAlreadyInList(gps->textNames, gps->textCount, key))
      return 1;
    if (gps->numericCount >= gps->numericCapacity &&
        !Grow(&gps->numericNames, &gps->numericValues, &gps->numericCapacity)) {
      SetMessage(message, memoryMessage);
      return 0;
    }
    char *slot = Copy(key);
    if (slot == nullptr) {
      SetMessage(message, memoryMessage);
      return 0;
    }
    const int n = gps->numericCount;
    gps->numericNames[n] = slot;
    // Only the first n names are passed, so the expression can refer to parameters added earlier
    // but not to itself.
    int id = CheckExpression(valueText.c_str(), n, gps->numericNames);
    double value = 0.0;
    // The id is released whenever one was made, even when evaluation fails.
    const bool ok = id >= 0 && expeval_(&id, gps->numericValues, &value) == 1;
    if (id >= 0) expfree_(&id);
    if (!ok) {
      // The slot is cleared and the count is left as it was, so a failed record leaves nothing
      // behind.
      std::free(gps->numericNames[n]);
      gps->numericNames[n] = nullptr;
      SetMessage(message, "Unable to evaluate expression '" + valueText + "'\n");
      return 0;
    }
    gps->numericValues[n] = value;
    gps->numericCount = n + 1;
    return 1;
  }
  if (type == 3) {
    if (GPAlreadyInList(gps->numericNames, gps->numericCount, key) ||
        GPAlreadyInList(gps->textNames, gps->textCount, key))
      return 1;
    if (gps->textCount >= gps->textCapacity &&
        !Grow(&gps->textNames, &gps->textValues, &gps->textCapacity)) {
      SetMessage(message, memoryMessage);
      return 0;
    }
    char *slot = Copy(key);
    // References are expanded only against the text parameters already present, starting at depth
    // 0.
    char *value =
        EvaluateText(valueText.c_str(), gps->textNames, gps->textValues, gps->textCount, 0);
    if (slot == nullptr || value == nullptr) {
      // Either string may be null here, and free ignores null.
      std::free(slot);
      std::free(value);
      SetMessage(message, memoryMessage);
      return 0;
    }
    gps->textNames[gps->textCount] = slot;
    gps->textValues[gps->textCount] = value;
    ++gps->textCount;
    return 1;
  }
  return 1;
}

extern "C" double *GetGlobalParamValues(int *count) {
  QORGlobalParams *gps = Store();
  if (gps == nullptr) {
    if (count != nullptr) *count = 0;
    return nullptr;
  }
  Load(gps);
  if (count != nullptr) *count = gps->numericCount;
  // This is the store's own array, not a copy. A later Grow or reset can move or free it.
  return gps->numericValues;
}

extern "C" char **GetGlobalParamTokens(int *count) {
  QORGlobalParams *gps = Store();
  if (gps == nullptr) {
    if (count != nullptr) *count = 0;
    return nullptr;
  }
  // Unlike the value queries, this loads only while both name arrays are still null. A store that
  // already holds host-added values is therefore not filled from the files by this call.
  if (gps->numericNames == nullptr && gps->textNames == nullptr) Load(gps);
  if (count != nullptr) *count = gps->numericCount;
  return gps->numericNames;
}

extern "C" char **GetTextGlobalParamValues(int *count) {
  QORGlobalParams *gps = Store();
  if (gps == nullptr) {
    if (count != nullptr) *count = 0;
    return nullptr;
  }
  Load(gps);
  if (count != nullptr) *count = gps->textCount;
  return gps->textValues;
}

extern "C" char **GetTextGlobalParamTokens(int *count) {
  QORGlobalParams *gps = Store();
  if (gps == nullptr) {
    if (count != nullptr) *count = 0;
    return nullptr;
  }
  if (gps->numericNames == nullptr && gps->textNames == nullptr) Load(gps);
  if (count != nullptr) *count = gps->textCount;
  return gps->textNames;
}

extern "C" int GetNumberOfIntAndRealTokensInGlobalParameters(void) {
  int count = 0;
  GetGlobalParamTokens(&count);
  return count;
}

// The value query loads the store. The expression is then checked against the numeric names and
// evaluated with the current values.
extern "C" int GetRealExpressionValue(const char *text, double *value) {
  if (text == nullptr || value == nullptr) return 0;
  QORGlobalParams *gps = Store();
  if (gps == nullptr) {  // no model: no expression store either
    qorfprintf(stderr, "\nUnable to interpret the value for expression '%s'.\n", text);
    return 0;
  }
  int count = 0;
  double *values = GetGlobalParamValues(&count);
  char **names = gps != nullptr ? gps->numericNames : nullptr;
  int id = CheckExpressionAndTokens(text, count, names, 0);
  if (id < 0) {
    qorfprintf(stderr, "\nUnable to interpret the value for expression '%s'.\n", text);
    return 0;
  }
  *value = EvaluateExpression(id, values);
  expfree_(&id);
  return 1;
}

extern "C" char *GetTextGlobalParam(const char *text) {
  QORGlobalParams *gps = Store();
  // With no store, the text comes back as a plain copy without expansion. In both cases the caller
  // owns the returned string.
  if (gps == nullptr) return Copy(text);
  Load(gps);
  return EvaluateText(text, gps->textNames, gps->textValues, gps->textCount, 0);
}

extern "C" int ChangeOrAddRealGlobalParamValue(const char *name, double value, int add) {
  QORGlobalParams *gps = Store();
  if (gps == nullptr || name == nullptr) return 0;
  // An existing name is overwritten whatever add says; add governs appending only. The value is
  // stored as given, and only the numeric list is searched.
  for (int i = 0; i < gps->numericCount; ++i) {
    if (std::strcmp(gps->numericNames[i], name) == 0) {
      gps->numericValues[i] = value;
      return 1;
    }
  }
  if (!add) return 0;
  if (gps->numericCount >= gps->numericCapacity &&
      !Grow(&gps->numericNames, &gps->numericValues, &gps->numericCapacity)) {
    DisplayMessage(
        "Memory error (1) in adding global parameter (ChangeOrAddRealGlobalParamValue)\n");
    return 0;
  }
  char *copy = Copy(name);
  if (copy == nullptr) {
    DisplayMessage(
        "Memory error (2) in adding global parameter (ChangeOrAddRealGlobalParamValue)\n");
    return 0;
  }
  gps->numericNames[gps->numericCount] = copy;
  gps->numericValues[gps->numericCount] = value;
  ++gps->numericCount;
  return 1;
}

extern "C" int ChangeOrAddIntGlobalParamValue(const char *name, int value, int add) {
  // Every int converts to a double exactly.
  return ChangeOrAddRealGlobalParamValue(name, static_cast<double>(value), add);
}

extern "C" int ChangeOrAddTextGlobalParamValue(const char *name, const char *text, int add) {
  QORGlobalParams *gps = Store();
  if (gps == nullptr || name == nullptr) return 0;
  for (int i = 0; i < gps->textCount; ++i) {
    if (std::strcmp(gps->textNames[i], name) == 0) {
      // A null text is stored as an empty string.
      ResetNewString(&gps->textValues[i], text != nullptr ? text : "");
      return 1;
    }
  }
  if (!add) return 0;
  if (gps->textCount >= gps->textCapacity &&
      !Grow(&gps->textNames, &gps->textValues, &gps->textCapacity)) {
    DisplayMessage(
        "Memory error (1) in adding global parameter (ChangeOrAddTextGlobalParamValue)\n");
    return 0;
  }
  char *copyName = Copy(name);
  char *copyText = Copy(text != nullptr ? text : "");
  if (copyName == nullptr || copyText == nullptr) {
    std::free(copyName);
    std::free(copyText);
    DisplayMessage(
        "Memory error (2) in adding global parameter (ChangeOrAddTextGlobalParamValue)\n");
    return 0;
  }
  gps->textNames[gps->textCount] = copyName;
  gps->textValues[gps->textCount] = copyText;
  ++gps->textCount;
  return 1;
}

extern "C" int SetValuesOfTokensInGlobalParameters(const double *values, int n) {
  // n == 0 succeeds before the store is even looked up. Otherwise n must equal the numeric count,
  // and the values are taken in the order of GetGlobalParamTokens.
  if (n == 0) return 1;
  QORGlobalParams *gps = Store();
  if (gps == nullptr || values == nullptr || n != gps->numericCount ||
      gps->numericValues == nullptr)
    return 0;
  std::memcpy(gps->numericValues, values, static_cast<size_t>(n) * sizeof(double));
  return 1;
}

extern "C" void DeclareMasterGPsToBeRead(const char *path, const char *extension) {
  QORGlobalParams *gps = Store();
  if (gps == nullptr || path == nullptr) return;
  // loaded is left unchanged, so this affects only a store that has not been loaded yet.
  std::free(gps->master_path);
  gps->master_path = Copy(path);
  if (gps->master_path == nullptr) MemoryError("DeclareMasterGPsToBeRead : gps->master_path");
  if (extension != nullptr && extension[0] != '\0') {
    std::free(gps->master_extension);
    // A dot is prepended, so "mdl" is stored as ".mdl". A null or empty extension keeps any
    // earlier one.
    gps->master_extension = Copy(std::string(".").append(extension).c_str());
    if (gps->master_extension == nullptr)
      MemoryError("DeclareMasterGPsToBeRead : gps->master_extension");
  }
  gps->master = 1;
}

extern "C" int WarnTextRecursivity(void) {
  QORGlobalParams *gps = Store();
  if (gps == nullptr) return 0;
  for (int i = 0; i < gps->textCount; ++i) {
    // Only a direct self-reference is found, compared case-insensitively. For example, a name
    // "Dir" with value "${dir}/x" is reported. A cycle through other parameters is not.
    std::string reference = "${" + std::string(gps->textNames[i]) + "}";
    std::string value = gps->textValues[i] != nullptr ? gps->textValues[i] : "";
    for (char &c : reference) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char &c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (value.find(reference) != std::string::npos)
      qorfprintf(stderr, "Potential infinite recursion in global parameter '%s' which value is '%s'\n",
                 gps->textNames[i], gps->textValues[i]);
  }
  // The return value is the number of text parameters checked.
  return gps->textCount;
}

// The record's global-parameter store is made and released here.
namespace {
// The store is created with the system member and freed with it. The system pointer is not used
// when creating it.
void *CreateGlobalParamsMember(GlobalSystem * /*system*/) { return CreateQORGlobalParams(); }
void ReleaseGlobalParamsMember(GlobalSystem *system) { FreeQORGlobalParams(system->globalParams); }
const qor::SystemMemberOwner globalParamsOwner(QOR_MEMBER_GLOBAL_PARAMS, &CreateGlobalParamsMember,
                                               &ReleaseGlobalParamsMember);
}  // namespace
