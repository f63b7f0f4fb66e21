// Global-parameter records: creation, copies, field access and the scope test.
#include <cstdlib>
#include <cstring>
#include <string>

#include "expressions/gp/gp_support.h"
#include "runtime/messages.h"

namespace {

// The nine text fields, in record order, for the operations that treat them alike.
char **TextFields(QORGP_GP *gp, int i) {
  // The array is built on each call, and i must lie in 0..8; the sizes table in
  // QORGPPrivate_GP_AllocateMembers and the argument table in CreateTyped both follow this order,
  // so a field moved here must move there too.
  char **fields[] = {&gp->name,     &gp->title,        &gp->value,
                     &gp->unit,     &gp->minValue,     &gp->maxValue,
                     &gp->defaultValue, &gp->circuitScopeId, &gp->dataPath};
  return fields[i];
}
constexpr int kTextFieldCount = 9;

// The copy is made before the old *out is freed, so *out must be null or a heap string; the caller
// owns the new copy. Returns 1 whenever gp and out are set.
int GetText(const QORGP_GP *gp, const char *field, char **out, const char *operation) {
  if (gp == nullptr || out == nullptr) return -1;
  char *copy = qorgp::DuplicateOrNull(field, operation);
  std::free(*out);
  *out = copy;
  return 1;
}

// Follows the same order as GetText: copying first keeps this working even when text is the
// field's own string, which freeing first would leave dangling.
int SetText(char **field, const char *text, const char *operation) {
  char *copy = qorgp::DuplicateOrNull(text, operation);
  std::free(*field);
  *field = copy;
  return 1;
}

// Only real and integer records carry a minimum and a maximum; a text record gets -1 from their
// accessors.
bool IsNumeric(const QORGP_GP *gp) {
  return gp->type == QORGP_TYPE_REAL || gp->type == QORGP_TYPE_INT;
}

// True when text is non-empty and differs from other, with a null other counting as different.
// Example: ("12", "0") is true, while ("0", "0") and ("", "0") are false.
bool SetAndNot(const char *text, const char *other) {
  return text != nullptr && text[0] != '\0' && (other == nullptr || std::strcmp(text, other) != 0);
}

void FreeEnum(QORGP_GP *gp) {
  QORGPPrivate_StringList_Free(&gp->enumStrings, static_cast<unsigned int>(gp->enumCount));
  std::free(gp->enumStrings);  // still set when the count was already 0
  gp->enumStrings = nullptr;
  gp->enumCount = 0;
}

// Zeroed, so each buffer starts as an empty string with the requested capacity.
char *EmptyBuffer(size_t size) {
  auto *buffer = static_cast<char *>(std::calloc(size, 1));
  if (buffer == nullptr) MemoryError("QORGPPrivate_GP_AllocateMembers");
  return buffer;
}

// All nine text fields are set from their arguments, including those the type does not use, which
// the typed creators pass as nullptr.
QORGP_GP *CreateTyped(int type, const char *name, const char *title, const char *value,
                      const char *unit, const char *minValue, const char *maxValue,
                      const char *defaultValue, const char *circuitScopeId,
                      const char *dataPath, const char *operation) {
  QORGP_GP *gp = QORGPPrivate_GP_Create();
  gp->type = type;
  const char *texts[] = {name,     title,        value,          unit,    minValue,
                         maxValue, defaultValue, circuitScopeId, dataPath};
  for (int i = 0; i < kTextFieldCount; ++i)
    *TextFields(gp, i) = qorgp::DuplicateOrNull(texts[i], operation);
  return gp;
}

}  // namespace

extern "C" {

// Zeroed memory leaves every text field and the enum list null. An evalOrder of -1 means no order:
// the legacy writer gives its copies the same value, while the legacy reader replaces it with the
// line number.
QORGP_GP *QORGPPrivate_GP_Create(void) {
  auto *gp = static_cast<QORGP_GP *>(std::calloc(1, sizeof(QORGP_GP)));
  if (gp == nullptr) MemoryError("QORGPPrivate_GP_Create");
  gp->evalOrder = -1;
  return gp;
}

QORGP_GP *QORGPPrivate_GP_CreateReal(const char *name, const char *title, const char *value,
                                     const char *unit, const char *minValue,
                                     const char *maxValue, const char *defaultValue,
                                     const char *circuitScopeId, const char *dataPath) {
  return CreateTyped(QORGP_TYPE_REAL, name, title, value, unit, minValue, maxValue,
                     defaultValue, circuitScopeId, dataPath, "QORGPPrivate_GP_CreateReal");
}

QORGP_GP *QORGPPrivate_GP_CreateInt(const char *name, const char *title, const char *value,
                                    const char *minValue, const char *maxValue,
                                    const char *defaultValue, const char *circuitScopeId,
                                    const char *dataPath) {
  return CreateTyped(QORGP_TYPE_INT, name, title, value, nullptr, minValue, maxValue,
                     defaultValue, circuitScopeId, dataPath, "QORGPPrivate_GP_CreateInt");
}

QORGP_GP *QORGPPrivate_GP_CreateText(const char *name, const char *title, const char *value,
                                     const char *defaultValue, const char *circuitScopeId,
                                     const char *dataPath) {
  return CreateTyped(QORGP_TYPE_TEXT, name, title, value, nullptr, nullptr, nullptr,
                     defaultValue, circuitScopeId, dataPath, "QORGPPrivate_GP_CreateText");
}

// Returns 0 when there is nothing to destroy and 1 otherwise, and nulls the caller's pointer; the
// legacy reader's guard relies on this once a record has been handed on and its pointer exchanged
// for nullptr.
int QORGPPrivate_GP_Destroy(QORGP_GP **gp) {
  if (gp == nullptr || *gp == nullptr) return 0;
  QORGPPrivate_GP_DeallocateMembers(*gp);
  std::free(*gp);
  *gp = nullptr;
  return 1;
}

// Any earlier strings are freed first, then each field gets a zeroed buffer of its own capacity;
// the name field, for example, gets QORGP_NAME_BUFFER bytes, room for QORGP_NAME_BUFFER - 1
// characters.
int QORGPPrivate_GP_AllocateMembers(QORGP_GP *gp) {
  if (gp == nullptr) return -1;
  const size_t sizes[] = {QORGP_NAME_BUFFER,     QORGP_TITLE_BUFFER,   QORGP_VALUE_BUFFER,
                          QORGP_UNIT_BUFFER,     QORGP_MINMAX_BUFFER,  QORGP_MINMAX_BUFFER,
                          QORGP_DEFAULT_BUFFER,  QORGP_SCOPE_ID_BUFFER, QORGP_DATA_PATH_BUFFER};
  for (int i = 0; i < kTextFieldCount; ++i) {
    char **field = TextFields(gp, i);
    std::free(*field);
    *field = nullptr;
    *field = EmptyBuffer(sizes[i]);
  }
  return 1;
}

// Frees the nine strings and the enum list but keeps type and evalOrder, so the record can be
// refilled.
int QORGPPrivate_GP_DeallocateMembers(QORGP_GP *gp) {
  if (gp == nullptr) return -1;
  for (int i = 0; i < kTextFieldCount; ++i) {
    char **field = TextFields(gp, i);
    std::free(*field);
    *field = nullptr;
  }
  FreeEnum(gp);
  return 1;
}

int QORGPPrivate_GP_Copy(const QORGP_GP *from, QORGP_GP *to) {
  if (from == nullptr || to == nullptr) return -1;
  // Without this early return, clearing to would free the very strings about to be copied from.
  if (from == to) return 1;
  QORGPPrivate_GP_DeallocateMembers(to);
  to->type = from->type;
  for (int i = 0; i < kTextFieldCount; ++i)
    *TextFields(to, i) =
        qorgp::DuplicateOrNull(*TextFields(const_cast<QORGP_GP *>(from), i), "QORGPPrivate_GP_Copy");
  to->evalOrder = from->evalOrder;
  // The enum count is taken from what the copy reports, not from from->enumCount.
  to->enumCount = QORGPPrivate_StringList_Copy(&to->enumStrings, from->enumStrings, from->enumCount);
  return 1;
}

// Each field is passed by address so that the conversion can replace its string.
int QORGPPrivate_GP_ConvertFromUTF8ToLatin1(QORGP_GP *gp) {
  if (gp == nullptr) return -1;
  for (int i = 0; i < kTextFieldCount; ++i) QORGPPrivate_String_ConvertFromUTF8ToLatin1(TextFields(gp, i));
  return 1;
}

// The reverse conversion, which the legacy reader applies to a record after its line is accepted.
int QORGPPrivate_GP_ConvertFromLatin1ToUTF8(QORGP_GP *gp) {
  if (gp == nullptr) return -1;
  for (int i = 0; i < kTextFieldCount; ++i) QORGPPrivate_String_ConvertFromLatin1ToUTF8(TextFields(gp, i));
  return 1;
}

int QORGPPrivate_GP_GetName(const QORGP_GP *gp, char **out) {
  // Each getter reads the field only when gp is set; a null gp still reaches GetText, which then
  // returns -1 without touching *out.
  return GetText(gp, gp ? gp->name : nullptr, out, "QORGPPrivate_GP_GetName");
}
int QORGPPrivate_GP_GetTitle(const QORGP_GP *gp, char **out) {
  return GetText(gp, gp ? gp->title : nullptr, out, "QORGPPrivate_GP_GetTitle");
}
int QORGPPrivate_GP_GetValue(const QORGP_GP *gp, char **out) {
  return GetText(gp, gp ? gp->value : nullptr, out, "QORGPPrivate_GP_GetValue");
}
int QORGPPrivate_GP_GetDefaultValue(const QORGP_GP *gp, char **out) {
  return GetText(gp, gp ? gp->defaultValue : nullptr, out, "QORGPPrivate_GP_GetDefaultValue");
}
int QORGPPrivate_GP_GetCircuitScopeId(const QORGP_GP *gp, char **out) {
  return GetText(gp, gp ? gp->circuitScopeId : nullptr, out, "QORGPPrivate_GP_GetCircuitScopeId");
}
int QORGPPrivate_GP_GetDataPath(const QORGP_GP *gp, char **out) {
  return GetText(gp, gp ? gp->dataPath : nullptr, out, "QORGPPrivate_GP_GetDataPath");
}

// Only real records have a unit; integer and text records get -1, and *out is left as it was.
int QORGPPrivate_GP_GetUnit(const QORGP_GP *gp, char **out) {
  if (gp == nullptr || gp->type != QORGP_TYPE_REAL) return -1;
  return GetText(gp, gp->unit, out, "QORGPPrivate_GP_GetUnit");
}
int QORGPPrivate_GP_GetMinValue(const QORGP_GP *gp, char **out) {
  if (gp == nullptr || !IsNumeric(gp)) return -1;
  return GetText(gp, gp->minValue, out, "QORGPPrivate_GP_GetMinValue");
}
int QORGPPrivate_GP_GetMaxValue(const QORGP_GP *gp, char **out) {
  if (gp == nullptr || !IsNumeric(gp)) return -1;
  return GetText(gp, gp->maxValue, out, "QORGPPrivate_GP_GetMaxValue");
}

// Unlike the minimum and maximum setters, the value and unit setters do not refuse a null text; it
// goes straight to the duplicate call.
int QORGPPrivate_GP_SetValue(QORGP_GP *gp, const char *text) {
  if (gp == nullptr) return -1;
  return SetText(&gp->value, text, "QORGPPrivate_GP_SetValue");
}
int QORGPPrivate_GP_SetUnit(QORGP_GP *gp, const char *text) {
  if (gp == nullptr || gp->type != QORGP_TYPE_REAL) return -1;
  return SetText(&gp->unit, text, "QORGPPrivate_GP_SetUnit");
}
int QORGPPrivate_GP_SetMinValue(QORGP_GP *gp, const char *text) {
  // A null text is refused here, so these two fields are never set from nullptr through this path.
  if (gp == nullptr || text == nullptr || !IsNumeric(gp)) return -1;
  return SetText(&gp->minValue, text, "QORGPPrivate_GP_SetMinValue");
}
int QORGPPrivate_GP_SetMaxValue(QORGP_GP *gp, const char *text) {
  if (gp == nullptr || text == nullptr || !IsNumeric(gp)) return -1;
  return SetText(&gp->maxValue, text, "QORGPPrivate_GP_SetMaxValue");
}

int QORGPPrivate_GP_GetType(const QORGP_GP *gp, int *out) {
  if (gp == nullptr || out == nullptr) return -1;
  *out = gp->type;
  return 1;
}
// The result is -1 when no order was given; see QORGPPrivate_GP_Create.
int QORGPPrivate_GP_GetEvalOrder(const QORGP_GP *gp, int *out) {
  if (gp == nullptr || out == nullptr) return -1;
  *out = gp->evalOrder;
  return 1;
}
int QORGPPrivate_GP_SetEvalOrder(QORGP_GP *gp, int order) {
  if (gp == nullptr) return -1;
  gp->evalOrder = order;
  return 1;
}

int QORGPPrivate_GP_IsEnum(const QORGP_GP *gp) {
  if (gp == nullptr) return -1;
  // Only integer records are enumerations, and only with a non-null list and a positive count.
  return gp->type == QORGP_TYPE_INT && gp->enumStrings != nullptr && gp->enumCount > 0 ? 1 : 0;
}

int QORGPPrivate_GP_GetEnum(const QORGP_GP *gp, char ***strings, int *count) {
  // Clearing *strings first makes the copy start empty rather than from a pointer the caller still
  // holds; the caller owns the result.
  if (strings == nullptr || count == nullptr || QORGPPrivate_GP_IsEnum(gp) != 1) return -1;
  *strings = nullptr;
  *count = QORGPPrivate_StringList_Copy(strings, gp->enumStrings, gp->enumCount);
  return 1;
}

int QORGPPrivate_GP_SetEnum(QORGP_GP *gp, char **strings, int count) {
  if (gp == nullptr || gp->type != QORGP_TYPE_INT) return -1;
  // A zero count with null strings is allowed and clears the enumeration.
  if (count != 0 && strings == nullptr) return -1;
  char **copy = nullptr;
  // The copy is made before the old list is freed, so strings may be the record's own enumStrings.
  const int copied = QORGPPrivate_StringList_Copy(&copy, strings, count);
  FreeEnum(gp);
  gp->enumStrings = copy;
  gp->enumCount = copied;
  return 1;
}

// Returns 1 as soon as one of three tests holds and 0 when none does;
// QORGPPrivate_IO_WriteGPsToLegacyFiles sends records that get 1 to the scope file and all others
// to the model file.
int QORGPPrivate_GP_IsLocalToSC(const QORGP_GP *gp) {
  if (gp == nullptr) return -1;
  if (gp->name != nullptr && std::strstr(gp->name, "zz__HIDDEN") != nullptr) return 1;
  // Example: a record named "speed" whose data path is "speed" or "" passes this test, while a
  // data path of "other" makes it local.
  if (SetAndNot(gp->dataPath, gp->name)) return 1;
  // A scope id of "0", an empty one or an unset one means not local; any other id, such as "12",
  // makes the record local.
  if (SetAndNot(gp->circuitScopeId, "0")) return 1;
  return 0;
}

// ---- Public face ----

QORGP_GP *QORGP_GP_CreateReal(const char *name, const char *title, const char *value,
                              const char *unit, const char *minValue, const char *maxValue,
                              const char *defaultValue, const char *circuitScopeId,
                              const char *dataPath) {
  // The public record functions pass their arguments unchanged to the private ones and return
  // those functions' results.
  return QORGPPrivate_GP_CreateReal(name, title, value, unit, minValue, maxValue, defaultValue,
                                    circuitScopeId, dataPath);
}
QORGP_GP *QORGP_GP_CreateInt(const char *name, const char *title, const char *value,
                             const char *minValue, const char *maxValue,
                             const char *defaultValue, const char *circuitScopeId,
                             const char *dataPath) {
  return QORGPPrivate_GP_CreateInt(name, title, value, minValue, maxValue, defaultValue,
                                   circuitScopeId, dataPath);
}
QORGP_GP *QORGP_GP_CreateText(const char *name, const char *title, const char *value,
                              const char *defaultValue, const char *circuitScopeId,
                              const char *dataPath) {
  return QORGPPrivate_GP_CreateText(name, title, value, defaultValue, circuitScopeId, dataPath);
}
int QORGP_GP_Destroy(QORGP_GP **gp) { return QORGPPrivate_GP_Destroy(gp); }
int QORGP_GP_GetName(const QORGP_GP *gp, char **out) { return QORGPPrivate_GP_GetName(gp, out); }
int QORGP_GP_GetTitle(const QORGP_GP *gp, char **out) { return QORGPPrivate_GP_GetTitle(gp, out); }
int QORGP_GP_GetValue(const QORGP_GP *gp, char **out) { return QORGPPrivate_GP_GetValue(gp, out); }
int QORGP_GP_GetDefaultValue(const QORGP_GP *gp, char **out) {
  return QORGPPrivate_GP_GetDefaultValue(gp, out);
}
int QORGP_GP_GetCircuitScopeId(const QORGP_GP *gp, char **out) {
  return QORGPPrivate_GP_GetCircuitScopeId(gp, out);
}
int QORGP_GP_GetDataPath(const QORGP_GP *gp, char **out) {
  return QORGPPrivate_GP_GetDataPath(gp, out);
}
int QORGP_GP_GetUnit(const QORGP_GP *gp, char **out) { return QORGPPrivate_GP_GetUnit(gp, out); }
int QORGP_GP_GetMinValue(const QORGP_GP *gp, char **out) {
  return QORGPPrivate_GP_GetMinValue(gp, out);
}
int QORGP_GP_GetMaxValue(const QORGP_GP *gp, char **out) {
  return QORGPPrivate_GP_GetMaxValue(gp, out);
}
int QORGP_GP_SetValue(QORGP_GP *gp, const char *text) { return QORGPPrivate_GP_SetValue(gp, text); }
int QORGP_GP_SetUnit(QORGP_GP *gp, const char *text) { return QORGPPrivate_GP_SetUnit(gp, text); }
int QORGP_GP_SetMinValue(QORGP_GP *gp, const char *text) {
  return QORGPPrivate_GP_SetMinValue(gp, text);
}
int QORGP_GP_SetMaxValue(QORGP_GP *gp, const char *text) {
  return QORGPPrivate_GP_SetMaxValue(gp, text);
}
int QORGP_GP_GetType(const QORGP_GP *gp, int *out) { return QORGPPrivate_GP_GetType(gp, out); }
int QORGP_GP_GetEvalOrder(const QORGP_GP *gp, int *out) {
  return QORGPPrivate_GP_GetEvalOrder(gp, out);
}
int QORGP_GP_SetEvalOrder(QORGP_GP *gp, int order) { return QORGPPrivate_GP_SetEvalOrder(gp, order); }
int QORGP_GP_IsEnum(const QORGP_GP *gp) { return QORGPPrivate_GP_IsEnum(gp); }
int QORGP_GP_GetEnum(const QORGP_GP *gp, char ***strings, int *count) {
  return QORGPPrivate_GP_GetEnum(gp, strings, count);
}
int QORGP_GP_SetEnum(QORGP_GP *gp, char **strings, int count) {
  return QORGPPrivate_GP_SetEnum(gp, strings, count);
}
int QORGP_GP_IsLocalToSC(const QORGP_GP *gp) { return QORGPPrivate_GP_IsLocalToSC(gp); }

}  // extern "C"
