// Writes a list of global-parameter records as the XML file, byte for byte in
// the layout the reader and the other tools of the system expect: tab
// indentation, one element per line, empty fields left out, texts in UTF-8
// escaped for XML.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "expressions/gp/gp_support.h"

namespace {

// Indentation levels: PARAMETER at one tab, its fields and ENUM_LIST at two, ENUM at three,
// ENUM_STRING at four.
const char kTab1[] = "\t";
const char kTab2[] = "\t\t";
const char kTab3[] = "\t\t\t";
const char kTab4[] = "\t\t\t\t";

// Escapes through the library helper and frees its buffer; a NULL result becomes the empty string.
std::string Escaped(const char *text) {
  char *escaped = nullptr;
  QORGPPrivate_String_EscapeForXML(text, &escaped);
  std::string result = escaped != nullptr ? escaped : "";
  QORGPPrivate_String_ResetNew(&escaped, nullptr);
  return result;
}

bool Usable(FILE **file) { return file != nullptr && *file != nullptr; }

// A negative fprintf result becomes -1; any character count becomes 0.
int Result(int printed) { return printed < 0 ? -1 : 0; }

}  // namespace

extern "C" {

int XML_C_WriteGPHeader(FILE **file, const char *version, const char *encoding,
                        const char *doctype) {
  if (!Usable(file) || version == nullptr || encoding == nullptr || doctype == nullptr) return -1;
  // With "1.0", "UTF-8" and "GP" this writes <?xml version="1.0" encoding="UTF-8"?> and then
  // <!DOCTYPE GP> on the next line.
  if (std::fprintf(*file, "<?xml version=\"%s\" encoding=\"%s\"?>\n", version, encoding) < 0)
    return -1;
  return Result(std::fprintf(*file, "<!DOCTYPE %s>\n", doctype));
}

int XML_C_WriteGPElement(FILE **file, const char *indent, const char *element,
                         const char *text) {
  if (!Usable(file) || indent == nullptr || element == nullptr) return -1;
  // A NULL or empty text writes nothing and counts as success, which is how empty fields are left
  // out of the file.
  if (text == nullptr || text[0] == '\0') return 0;
  return Result(std::fprintf(*file, "%s<%s>%s</%s>\n", indent, element, Escaped(text).c_str(),
                             element));
}

int XML_C_WriteGPType(FILE **file, const QORGP_GP *gp) {
  if (gp == nullptr) return -1;
  // The type is written for every record, since its number text is never empty; a fresh record
  // gives <TYPE>0</TYPE>.
  return XML_C_WriteGPElement(file, kTab2, "TYPE", std::to_string(gp->type).c_str());
}
int XML_C_WriteGPVarname(FILE **file, const QORGP_GP *gp) {
  return gp == nullptr ? -1 : XML_C_WriteGPElement(file, kTab2, "VARNAME", gp->name);
}
int XML_C_WriteGPTitle(FILE **file, const QORGP_GP *gp) {
  return gp == nullptr ? -1 : XML_C_WriteGPElement(file, kTab2, "TITLE", gp->title);
}
int XML_C_WriteGPValue(FILE **file, const QORGP_GP *gp) {
  return gp == nullptr ? -1 : XML_C_WriteGPElement(file, kTab2, "VALUE", gp->value);
}
int XML_C_WriteGPDefault(FILE **file, const QORGP_GP *gp) {
  return gp == nullptr ? -1 : XML_C_WriteGPElement(file, kTab2, "DEFAULT", gp->defaultValue);
}
int XML_C_WriteGPMinValue(FILE **file, const QORGP_GP *gp) {
  return gp == nullptr ? -1 : XML_C_WriteGPElement(file, kTab2, "MIN_VALUE", gp->minValue);
}
int XML_C_WriteGPMaxValue(FILE **file, const QORGP_GP *gp) {
  return gp == nullptr ? -1 : XML_C_WriteGPElement(file, kTab2, "MAX_VALUE", gp->maxValue);
}
int XML_C_WriteGPUnit(FILE **file, const QORGP_GP *gp) {
  return gp == nullptr ? -1 : XML_C_WriteGPElement(file, kTab2, "UNIT", gp->unit);
}
int XML_C_WriteGPCircuitScopeId(FILE **file, const QORGP_GP *gp) {
  return gp == nullptr ? -1
                       : XML_C_WriteGPElement(file, kTab2, "CIRCUIT_SCOPE_ID", gp->circuitScopeId);
}
int XML_C_WriteGPDataPath(FILE **file, const QORGP_GP *gp) {
  return gp == nullptr ? -1 : XML_C_WriteGPElement(file, kTab2, "DATA_PATH", gp->dataPath);
}

int XML_C_WriteGPEnumString(FILE **file, const char *text) {
  if (!Usable(file)) return -1;
  // Each enumeration string gets its own ENUM wrapper around one ENUM_STRING line.
  if (std::fprintf(*file, "%s<%s>\n", kTab3, "ENUM") < 0) return -1;
  if (XML_C_WriteGPElement(file, kTab4, "ENUM_STRING", text) != 0) return -1;
  return Result(std::fprintf(*file, "%s</%s>\n", kTab3, "ENUM"));
}

int XML_C_WriteGPEnumStrings(FILE **file, const QORGP_GP *gp) {
  if (!Usable(file) || gp == nullptr) return -1;
  // A record with no string array or a count of zero or less writes no ENUM_LIST at all.
  if (gp->enumStrings == nullptr || gp->enumCount <= 0) return 0;
  if (std::fprintf(*file, "%s<%s>\n", kTab2, "ENUM_LIST") < 0) return -1;
  for (int i = 0; i < gp->enumCount; ++i)
    if (XML_C_WriteGPEnumString(file, gp->enumStrings[i]) != 0) return -1;
  return Result(std::fprintf(*file, "%s</%s>\n", kTab2, "ENUM_LIST"));
}

int XML_C_WriteGPStruct(FILE **file, const QORGP_GP *gp) {
  if (!Usable(file) || gp == nullptr) return -1;
  // The evaluation order is written as an attribute, e.g. -1 gives <PARAMETER EVAL_ORDER="-1">.
  const std::string order = Escaped(std::to_string(gp->evalOrder).c_str());
  if (std::fprintf(*file, "%s<%s %s=\"%s\">\n", kTab1, "PARAMETER", "EVAL_ORDER",
                   order.c_str()) < 0)
    return -1;
  // Fields are written in this fixed order; the first writer that fails ends the record with -1
  // and leaves a partial PARAMETER element in the file.
  int (*const fields[])(FILE **, const QORGP_GP *) = {
      XML_C_WriteGPType,     XML_C_WriteGPVarname,  XML_C_WriteGPTitle,
      XML_C_WriteGPValue,    XML_C_WriteGPDefault,  XML_C_WriteGPMinValue,
      XML_C_WriteGPMaxValue, XML_C_WriteGPUnit,     XML_C_WriteGPCircuitScopeId,
      XML_C_WriteGPDataPath, XML_C_WriteGPEnumStrings};
  for (auto *write : fields)
    if (write(file, gp) != 0) return -1;
  return Result(std::fprintf(*file, "%s</%s>\n", kTab1, "PARAMETER"));
}

int XML_C_WriteGPList(FILE **file, const QORGP_GPList *list) {
  if (!Usable(file) || list == nullptr) return -1;
  if (std::fprintf(*file, "<%s>\n", "GLOBAL_PARAMS_LIST") < 0) return -1;
  // Records are written in list order; a NULL item makes XML_C_WriteGPStruct return -1, which
  // stops the list there.
  for (unsigned int i = 0; i < list->count; ++i)
    if (XML_C_WriteGPStruct(file, list->items[i]) != 0) return -1;
  return Result(std::fprintf(*file, "</%s>\n", "GLOBAL_PARAMS_LIST"));
}

int XML_C_Write(FILE **file, const QORGP_GPList *list) {
  // The header always says version 1.0, UTF-8 and doctype GP, and the list element follows it.
  if (XML_C_WriteGPHeader(file, "1.0", "UTF-8", "GP") != 0) return -1;
  return XML_C_WriteGPList(file, list);
}

}  // extern "C"
