/*
 * Gives the parameter table's entries by number. Each entry names a kind and a position in one of
 * ModelData's typed arrays, and the three pointer getters resolve that pair with bounds checks;
 * all value getters and setters go through them. SetParameterFromString turns one text line into a
 * value of the entry's kind, and LoadParameterFile feeds it the file one line per entry, in table
 * order. For entries marked with SetParameterAsUserDefined, the value is copied into a
 * process-wide map, and the load writes that copy back in place of the file's line.
 */
#include "model/parameters.h"
#include "model/parameter_load.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "runtime/settings/file_names.h"
#include "runtime/heap_copy.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "expressions/gp/gp_store.h"
#include "expressions/hidden/hidden_values.h"

namespace {

// Entry numbers come from the host: both ends are checked, so a negative
// number never reads or writes outside the table.
const ModelParamInfo *Entry(const ModelData *data, int i) {
  if (data == nullptr || data->entries == nullptr || i < 0 || i >= data->numEntries)
    return nullptr;
  return &data->entries[i];
}

// The storage an entry points at, or NULL when its index lies outside its
// array (or the array is not attached yet: states and variables exist only
// with the model instance).
template <class T>
T *Slot(T *array, int count, int index) {
  return (array != nullptr && index >= 0 && index < count) ? array + index : nullptr;
}

// Lets unique_ptr close the file on each return of LoadParameterFile, including the breaks out of
// its loop.
struct FileCloser {
  void operator()(FILE *file) const { std::fclose(file); }
};

// Releases with std::free the text GetTextGlobalParam returns, when SetParameterFromString is done
// with it.
struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};

// Printed in place of the data file's name when GetDataFileName returns null.
constexpr char kNoDataFile[] = "(no data file)";

// The values the host set, kept beside the table. A run starts with its
// states and variables cleared, so a host-set state or fixed variable would
// be lost if the load merely skipped its line; the load puts the host's value
// back instead.
using HostValue = std::variant<int, double, std::string>;

// Keyed by table and entry number, so two ModelData tables in one process keep separate values;
// the function-local static is built on first use.
std::map<std::pair<const ModelData *, int>, HostValue> &HostValues() {
  static std::map<std::pair<const ModelData *, int>, HostValue> values;
  return values;
}

// The entry's present value, as the host just set it.
bool CurrentValue(ModelData *data, int i, HostValue *value) {
  // Tries the three typed getters in turn. Each refuses an entry of another kind, so at most one
  // succeeds, and a text entry's string is copied into the variant. False when the entry's storage
  // is not attached, for example a state before the instance exists.
  int n = 0;
  double x = 0.0;
  char *text = nullptr;
  if (GetParameter_int(data, i, &n) == QOR_PARAM_OK) {
    *value = n;
  } else if (GetParameter_double(data, i, &x) == QOR_PARAM_OK) {
    *value = x;
  } else if (GetParameter_string(data, i, &text) == QOR_PARAM_OK) {
    *value = std::string(text != nullptr ? text : "");
  } else {
    return false;
  }
  return true;
}

// Writes the kept value back through the setter matching the variant's type, so the setters'
// checks (finite double, copied text) apply again.
int RestoreHostValue(ModelData *data, int i) {
  const auto it = HostValues().find({data, i});
  if (it == HostValues().end()) return QOR_PARAM_OK;  // nothing kept: the value stays
  const HostValue &v = it->second;
  if (const int *n = std::get_if<int>(&v)) return SetParameter_int(data, i, *n);
  if (const double *x = std::get_if<double>(&v)) return SetParameter_double(data, i, *x);
  return SetParameter_string(data, i, std::get<std::string>(v).c_str());
}

}  // namespace

// BAD_INDEX for an unknown entry or an index outside the integers array, BAD_TYPE for any other
// kind; p may be null to only test the entry.
extern "C" int GetParameterPtr_int(ModelData *data, int i, int **p) {
  const ModelParamInfo *e = Entry(data, i);
  if (e == nullptr) return QOR_PARAM_BAD_INDEX;
  if (e->kind != QOR_PARAM_INTEGER) return QOR_PARAM_BAD_TYPE;
  int *slot = Slot(data->integers, data->numIntegers, e->index);
  if (slot == nullptr) return QOR_PARAM_BAD_INDEX;
  if (p != nullptr) *p = slot;
  return QOR_PARAM_OK;
}

extern "C" int GetParameterPtr_double(ModelData *data, int i, double **p) {
  const ModelParamInfo *e = Entry(data, i);
  if (e == nullptr) return QOR_PARAM_BAD_INDEX;
  double *slot = nullptr;
  // Four kinds share the double form, each mapped to its own array; a state or fixed variable
  // gives BAD_INDEX until its array is attached.
  switch (e->kind) {
    case QOR_PARAM_REAL:
      slot = Slot(data->reals, data->numReals, e->index);
      break;
    case QOR_PARAM_FIXED_VARIABLE:
      slot = Slot(data->variables, data->numVariables, e->index);
      break;
    case QOR_PARAM_STATE:
      slot = Slot(data->states, data->numStates, e->index);
      break;
    case QOR_PARAM_EXTRA_REAL:
      slot = Slot(data->extraReals, data->numExtraReals, e->index);
      break;
    default:
      return QOR_PARAM_BAD_TYPE;
  }
  if (slot == nullptr) return QOR_PARAM_BAD_INDEX;
  if (p != nullptr) *p = slot;
  return QOR_PARAM_OK;
}

extern "C" int GetParameterPtr_string(ModelData *data, int i, char ***p) {
  const ModelParamInfo *e = Entry(data, i);
  if (e == nullptr) return QOR_PARAM_BAD_INDEX;
  if (e->kind != QOR_PARAM_TEXT) return QOR_PARAM_BAD_TYPE;
  // The slot's address lets the setter replace the heap string it holds.
  char **slot = Slot(data->texts, data->numTexts, e->index);
  if (slot == nullptr) return QOR_PARAM_BAD_INDEX;
  if (p != nullptr) *p = slot;
  return QOR_PARAM_OK;
}

// The value getters share the pointer getters' codes and leave value untouched on failure.
extern "C" int GetParameter_int(ModelData *data, int i, int *value) {
  int *p = nullptr;
  const int code = GetParameterPtr_int(data, i, &p);
  if (code == QOR_PARAM_OK && value != nullptr) *value = *p;
  return code;
}

extern "C" int GetParameter_double(ModelData *data, int i, double *value) {
  double *p = nullptr;
  const int code = GetParameterPtr_double(data, i, &p);
  if (code == QOR_PARAM_OK && value != nullptr) *value = *p;
  return code;
}

extern "C" int GetParameter_string(ModelData *data, int i, char **value) {
  char **p = nullptr;
  const int code = GetParameterPtr_string(data, i, &p);
  if (code == QOR_PARAM_OK && value != nullptr) *value = *p;
  return code;
}

// Any int is accepted; only the entry itself is checked.
extern "C" int SetParameter_int(ModelData *data, int i, int value) {
  int *p = nullptr;
  const int code = GetParameterPtr_int(data, i, &p);
  if (code == QOR_PARAM_OK) *p = value;
  return code;
}

// The entry is checked before the value, so a bad entry reports its own code even for a NaN. A
// refused value leaves the stored one as it was.
extern "C" int SetParameter_double(ModelData *data, int i, double value) {
  double *p = nullptr;
  const int code = GetParameterPtr_double(data, i, &p);
  if (code != QOR_PARAM_OK) return code;
  // A NaN or an infinity (also a number beyond the double range, read as
  // one) would start the run from values no equation can use.
  if (!std::isfinite(value)) {
    qorfprintf(stderr, "\nThe value %g of parameter %d is not a finite number.\n", value, i);
    return QOR_PARAM_BAD_VALUE;
  }
  *p = value;
  return QOR_PARAM_OK;
}

extern "C" int SetParameter_string(ModelData *data, int i, const char *value) {
  char **p = nullptr;
  const int code = GetParameterPtr_string(data, i, &p);
  if (code != QOR_PARAM_OK) return code;
  const char *text = value != nullptr ? value : "";
  // Copied through a temporary: value may be the stored text itself.
  char *grown = qor::HeapCopyOrFail(text, "SetParameter_string");
  // free of a null slot does nothing, so a slot cleared by FreeParameterTexts is simply refilled.
  std::free(*p);
  *p = grown;
  return QOR_PARAM_OK;
}

// Each slot is nulled after freeing, so a second call or a later SetParameter_string does not free
// it again.
extern "C" void FreeParameterTexts(ModelData *data) {
  if (data == nullptr || data->texts == nullptr) return;
  for (int i = 0; i < data->numTexts; ++i) {
    std::free(data->texts[i]);
    data->texts[i] = nullptr;
  }
}

// The returned number follows the header's 0/1/2 scheme, not the kind constants: a fixed variable,
// kind 3, gives type 1.
extern "C" int GetParameter_type(ModelData *data, int i, int *type) {
  const ModelParamInfo *e = Entry(data, i);
  if (e == nullptr) return QOR_PARAM_BAD_INDEX;
  int t;
  switch (e->kind) {
    case QOR_PARAM_INTEGER:
      t = 0;
      break;
    case QOR_PARAM_TEXT:
      t = 2;
      break;
    case QOR_PARAM_REAL:
    case QOR_PARAM_FIXED_VARIABLE:
    case QOR_PARAM_STATE:
    case QOR_PARAM_EXTRA_REAL:
      t = 1;
      break;
    default:
      return QOR_PARAM_BAD_TYPE;
  }
  if (type != nullptr) *type = t;
  return QOR_PARAM_OK;
}

// Linear scan; the first entry whose variableIndex equals variable wins. Entries without a
// variable hold -1, so a variable of -1 matches the first of them. On a miss *entry becomes -1 and
// *category is left as it was.
extern "C" int FindParamFromVariable(ModelData *data, int variable, int *entry, int *category) {
  if (data != nullptr && data->entries != nullptr) {
    for (int i = 0; i < data->numEntries; ++i) {
      if (data->entries[i].variableIndex != variable) continue;
      if (entry != nullptr) *entry = i;
      if (category != nullptr) *category = data->entries[i].category;
      return QOR_PARAM_OK;
    }
  }
  if (entry != nullptr) *entry = -1;
  return QOR_PARAM_BAD_INDEX;
}

// From now on loads skip this entry's file line. If its storage is not yet attached, nothing is
// kept and a load leaves the entry as it is. An unknown entry is ignored.
extern "C" void SetParameterAsUserDefined(ModelData *data, int i) {
  if (Entry(data, i) == nullptr) return;
  data->entries[i].source = QOR_PARAM_FROM_HOST;
  HostValue value;
  if (CurrentValue(data, i, &value)) HostValues()[{data, i}] = std::move(value);
}

// Integers and the four real kinds are evaluated by GetRealExpressionValue, which must return 1;
// texts go through GetTextGlobalParam. A null text is BAD_VALUE.
extern "C" int SetParameterFromString(ModelData *data, int i, const char *text) {
  const ModelParamInfo *e = Entry(data, i);
  if (e == nullptr) return QOR_PARAM_BAD_INDEX;
  if (text == nullptr) return QOR_PARAM_BAD_VALUE;
  double x = 0.0;
  switch (e->kind) {
    case QOR_PARAM_INTEGER: {
      if (GetRealExpressionValue(text, &x) != 1) return QOR_PARAM_BAD_VALUE;
      // Truncated toward zero; a value no int can hold is refused rather
      // than wrapped into a wrong one.
      const double truncated = std::trunc(x);
      // Example: 3.9 stores 3, -2.7 stores -2, and 3e9 fails the test and stores nothing. The
      // comparison is negated so that a NaN, for which both comparisons are false, is refused too.
      if (!(truncated >= static_cast<double>(std::numeric_limits<int>::min()) &&
            truncated <= static_cast<double>(std::numeric_limits<int>::max()))) {
        qorfprintf(stderr, "\nThe value %g of parameter %d does not fit an integer.\n", x, i);
        return QOR_PARAM_BAD_VALUE;
      }
      return SetParameter_int(data, i, static_cast<int>(truncated));
    }
    case QOR_PARAM_TEXT: {
      // When GetTextGlobalParam yields no text, the line itself is stored.
      std::unique_ptr<char, FreeDeleter> value(GetTextGlobalParam(text));
      return SetParameter_string(data, i, value ? value.get() : text);
    }
    case QOR_PARAM_REAL:
    case QOR_PARAM_FIXED_VARIABLE:
    case QOR_PARAM_STATE:
    case QOR_PARAM_EXTRA_REAL:
      if (GetRealExpressionValue(text, &x) != 1) return QOR_PARAM_BAD_VALUE;
      return SetParameter_double(data, i, x);
    default:
      return QOR_PARAM_BAD_TYPE;
  }
}

// Stops at the first failure and returns that code with its entry number; later entries keep
// whatever values they held. A null path or an unopenable file gives CANNOT_OPEN with entry -1; a
// null table is tested only after the file has opened.
qor::ParameterLoad qor::LoadParameterFile(const char *path, ModelData *data) {
  ParameterLoad load{QOR_PARAM_OK, -1, data != nullptr ? data->numEntries : 0};
  if (path == nullptr) return {QOR_PARAM_CANNOT_OPEN, -1, load.entries};
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "r"));
  if (!file) return {QOR_PARAM_CANNOT_OPEN, -1, load.entries};
  if (data == nullptr) return {QOR_PARAM_BAD_INDEX, -1, 0};

  // The buffer and its size are passed back into every read and freed once after the loop, also
  // after a break.
  char *line = nullptr;
  unsigned size = 0;
  for (int i = 0; i < data->numEntries; ++i) {
    // Every entry owns one line, also when the host's value makes it skip it.
    if (!QorReadLine3_(file.get(), &line, &size)) {
      // Example: with 10 entries and a 7-line file, the read for entry 7 fails, giving
      // {SHORT_FILE, 7, 10}.
      load = {QOR_PARAM_SHORT_FILE, i, data->numEntries};
      break;
    }
    // A host-set entry's line has already been read here, so the lines of later entries stay
    // aligned.
    const int code = data->entries[i].source == QOR_PARAM_FROM_FILE
                         ? SetParameterFromString(data, i, line)
                         : RestoreHostValue(data, i);
    if (code != QOR_PARAM_OK) {
      load = {code, i, data->numEntries};
      break;
    }
  }
  std::free(line);
  return load;
}

std::string qor::ParameterLoadMessage(const ParameterLoad &load) {
  // 640 bytes hold the 639 characters the header allows plus the terminator.
  char buffer[640];
  GetParamErrorMsg(load.code, buffer, sizeof buffer);
  std::string text = buffer;
  // Entry -1 means reading never reached an entry, so only the code's text is given.
  if (load.entry < 0) return text;
  char where[200];
  if (load.code == QOR_PARAM_SHORT_FILE)
    std::snprintf(where, sizeof where,
                  "\nReading stopped at entry %d (line %d): the file ends there, and %d values "
                  "were expected.",
                  load.entry, load.entry + 1, load.entries);
  else
    std::snprintf(where, sizeof where, "\nReading stopped at entry %d (line %d) of %d.",
                  load.entry, load.entry + 1, load.entries);
  return text + where;
}

// The C entry point keeps only the code and drops where the load stopped.
extern "C" int LoadParameterFromFile(const char *path, ModelData *data) {
  return qor::LoadParameterFile(path, data).code;
}

// snprintf cuts the text to size - 1 characters. The data file's name is looked up again on each
// call.
extern "C" int GetParamErrorMsg(int code, char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 1;
  const char *dataFile = GetDataFileName();
  if (dataFile == nullptr) dataFile = kNoDataFile;
  const auto n = static_cast<size_t>(size);
  switch (code) {
    case QOR_PARAM_OK:
      std::snprintf(buffer, n, "No error.");
      break;
    case QOR_PARAM_CANNOT_OPEN:
      std::snprintf(buffer, n, "Unable to open %s.", dataFile);
      break;
    case QOR_PARAM_SHORT_FILE:
      std::snprintf(buffer, n, "Error occured while reading %s.", dataFile);
      break;
    case QOR_PARAM_BAD_INDEX:
      std::snprintf(buffer, n, "Invalid parameter index.");
      break;
    case QOR_PARAM_BAD_TYPE:
      std::snprintf(buffer, n, "Unexpected parameter type.");
      break;
    case QOR_PARAM_BAD_VALUE:
      std::snprintf(buffer, n, "Failed to get parameter value from %s.", dataFile);
      break;
    default:
      std::snprintf(buffer, n, "Unknown error");
      break;
  }
  return 1;
}
