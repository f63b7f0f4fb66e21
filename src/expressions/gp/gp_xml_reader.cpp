// Reads the XML global-parameter file with expat: either whole records, sorted
// into the model list and the scope-local list, or only their names.
//
// The handlers run inside expat's C frames, so nothing may unwind through
// them: a fatal error (a failed allocation) is caught by the parse's
// CallbackBridge, the parser is stopped, and the error is raised again once
// XML_Parse has returned and the parse state has been cleaned up.
#include <expat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "expressions/gp/gp_support.h"
#include "runtime/exit.h"
#include "runtime/messages.h"

namespace {

// Piece sizes handed to XML_Parse; elements split between pieces are joined
// by expat.
constexpr size_t kRecordPiece = 2048;
constexpr size_t kNamePiece = 32;

bool Is(const XML_Char *name, const char *element) { return std::strcmp(name, element) == 0; }

// Frees the parser whenever a ParserHandle goes, including when MemoryError or a rethrown handler
// failure leaves the parse function.
struct ParserDeleter {
  void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
};
using ParserHandle = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

// What both parses share: the parser and the bridge that carries a fatal
// error out of the handlers.
struct ParseBase {
  XML_Parser parser = nullptr;
  qor::CallbackBridge bridge;

  // Runs one handler body through the bridge; when the bridge records a failure the parser is
  // stopped, and ParseInPieces raises that failure again after XML_Parse returns.
  template <class Body>
  void InHandler(Body &&body) noexcept {
    bridge.CallVoid(std::forward<Body>(body));
    if (bridge.Failed()) XML_StopParser(parser, XML_FALSE);
  }
};

// Feeds the file to the parser in pieces. 0 when the document parsed, -1 on a
// read or parse error (expat's message and line on the error stream); a fatal
// error raised in a handler is raised again here.
int ParseInPieces(FILE *file, XML_Parser parser, ParseBase &base, size_t pieceSize) {
  std::vector<char> piece(pieceSize);
  for (;;) {
    // A short read marks the last piece; it is 0 bytes when the file size is a multiple of
    // pieceSize, which still tells expat the document is complete.
    const size_t read = std::fread(piece.data(), 1, pieceSize, file);
    // A read error ends the parse at once with -1 and prints no message.
    if (std::ferror(file)) return -1;
    const bool last = read < pieceSize;
    if (XML_Parse(parser, piece.data(), static_cast<int>(read), last ? XML_TRUE : XML_FALSE) ==
        XML_STATUS_ERROR) {
      // A stopped parser also returns an error status, so a handler failure is raised here before
      // expat's message would be printed for it.
      base.bridge.Rethrow();
      qorfprintf(stderr, "%s at line %lu\n", XML_ErrorString(XML_GetErrorCode(parser)),
                 static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
      return -1;
    }
    if (last) {
      base.bridge.Rethrow();  // a handler failure is never taken for success
      return 0;
    }
  }
}

ParserHandle NewParser() {
  ParserHandle parser(XML_ParserCreate(nullptr));
  // A parser that cannot be created ends the run through MemoryError.
  if (!parser) MemoryError("XML_ParserCreate");
  return parser;
}

// ---- Records ----

enum RecordState { kNone = 0, kListOpened = 1, kParameterOpened = 2, kInField = 3 };

struct RecordParse : ParseBase {
  // kListOpened after GLOBAL_PARAMS_LIST, kParameterOpened after PARAMETER, kInField inside a text
  // field, kNone after any other start tag; only kInField lets Characters collect.
  int state = kNone;
  bool collecting = false;
  std::optional<std::string> text;  // nothing when the element had no characters
  // The record between a PARAMETER start and end tag, owned here until End files it; the
  // destructor destroys it when the parse stops first.
  QORGP_GP *current = nullptr;
  qorgp::Records model;
  qorgp::Records scope;

  ~RecordParse() { QORGPPrivate_GP_Destroy(&current); }

  void Start(const XML_Char *name, const XML_Char **attributes) {
    if (Is(name, "GLOBAL_PARAMS_LIST")) {
      // The lists exist from the start of the parse, so a second list
      // element, or parameters outside one, lose nothing.
      state = kListOpened;
    } else if (Is(name, "PARAMETER")) {
      // A parameter opened inside an unfinished one replaces it.
      QORGPPrivate_GP_Destroy(&current);
      current = QORGPPrivate_GP_Create();
      state = kParameterOpened;
      // Attributes come as name/value pairs ending in NULL; only EVAL_ORDER is read, and text that
      // does not start with an integer leaves evalOrder as Create set it.
      for (int i = 0; attributes != nullptr && attributes[i] != nullptr; i += 2)
        if (Is(attributes[i], "EVAL_ORDER") && attributes[i + 1] != nullptr)
          std::sscanf(attributes[i + 1], "%d", &current->evalOrder);
    } else if (Is(name, "TYPE") || Is(name, "VARNAME") || Is(name, "TITLE") ||
               Is(name, "VALUE") || Is(name, "DEFAULT") || Is(name, "MIN_VALUE") ||
               Is(name, "MAX_VALUE") || Is(name, "UNIT") || Is(name, "CIRCUIT_SCOPE_ID") ||
               Is(name, "DATA_PATH") || Is(name, "ENUM_STRING")) {
      // Only these field elements gather character data; any other start tag sets kNone, which
      // stops collection until the next field.
      state = kInField;
      collecting = true;
    } else {
      state = kNone;
    }
  }

  void Characters(const XML_Char *characters, int length) {
    if (state != kInField || !collecting) return;
    // The text is created on the first piece of characters, so a field with none stays empty and
    // clears the field; expat may split one element's text into several pieces, which are appended
    // in order.
    if (!text) text.emplace();
    text->append(characters, static_cast<size_t>(length));
  }

  void End(const XML_Char *name) {
    if (Is(name, "PARAMETER")) {
      if (current != nullptr) {
        // current is cleared before Add, so the record has one owner even if Add throws;
        // IsLocalToSC returning 1 sends it to scope, 0 or -1 to model.
        QORGP_GP *done = std::exchange(current, nullptr);
        (QORGPPrivate_GP_IsLocalToSC(done) == 1 ? scope : model).Add(done);
      }
    } else if (current != nullptr) {
      // Any other end tag inside an open record goes to StoreField, which ignores element names it
      // does not know.
      StoreField(name);
    }
    // Text and collection are reset after every end tag, so characters seen after one field never
    // reach the next.
    text.reset();
    collecting = false;
  }

  void StoreField(const XML_Char *name) {
    if (Is(name, "TYPE")) {
      // Only the texts "1", "2" and "3" set the type; any other text, or none, leaves the type
      // unchanged.
      if (text && (*text == "1" || *text == "2" || *text == "3")) current->type = std::stoi(*text);
      return;
    }
    if (Is(name, "ENUM_STRING")) {
      if (text) {
        // Each ENUM_STRING element adds one string; Append returns the new count, or a negative
        // value on a failed allocation.
        const int n = QORGPPrivate_StringList_Append(&current->enumStrings, current->enumCount,
                                                     text->c_str());
        if (n < 0) MemoryError("XML_C_Parser_GPList");
        current->enumCount = n;
      }
      return;
    }
    char *QORGP_GP::*field = FieldOf(name);
    if (field == nullptr) return;
    // The copy is made before the old text is released, so a failed copy ends the run with the old
    // field still in place; a field with no characters becomes NULL.
    char *value = text ? qorgp::Duplicate(*text, "XML_C_Parser_GPList") : nullptr;
    QORGPPrivate_String_ResetNew(&(current->*field), nullptr);
    current->*field = value;
  }

  // Maps an element name to the string member it fills; NULL for any other name, including TYPE
  // and ENUM_STRING, which StoreField handles before calling this.
  static char *QORGP_GP::*FieldOf(const XML_Char *name) {
    if (Is(name, "VARNAME")) return &QORGP_GP::name;
    if (Is(name, "TITLE")) return &QORGP_GP::title;
    if (Is(name, "VALUE")) return &QORGP_GP::value;
    if (Is(name, "DEFAULT")) return &QORGP_GP::defaultValue;
    if (Is(name, "MIN_VALUE")) return &QORGP_GP::minValue;
    if (Is(name, "MAX_VALUE")) return &QORGP_GP::maxValue;
    if (Is(name, "UNIT")) return &QORGP_GP::unit;
    if (Is(name, "CIRCUIT_SCOPE_ID")) return &QORGP_GP::circuitScopeId;
    if (Is(name, "DATA_PATH")) return &QORGP_GP::dataPath;
    return nullptr;
  }
};

void XMLCALL RecordStart(void *data, const XML_Char *name, const XML_Char **attributes) {
  auto *parse = static_cast<RecordParse *>(data);
  // Each expat handler gets the parse object registered as user data and runs its method inside
  // InHandler.
  parse->InHandler([&] { parse->Start(name, attributes); });
}
void XMLCALL RecordEnd(void *data, const XML_Char *name) {
  auto *parse = static_cast<RecordParse *>(data);
  parse->InHandler([&] { parse->End(name); });
}
void XMLCALL RecordCharacters(void *data, const XML_Char *characters, int length) {
  auto *parse = static_cast<RecordParse *>(data);
  parse->InHandler([&] { parse->Characters(characters, length); });
}

// ---- Names ----

enum NameState { kNameNone = 0, kInVarname = 4 };

struct NameParse : ParseBase {
  int state = kNameNone;
  bool collecting = false;
  // Set when the current PARAMETER contains a DATA_PATH element, whatever its text, even an empty
  // one.
  bool sawDataPath = false;
  std::string name;
  std::vector<std::string> model;
  std::vector<std::string> scope;

  // PARAMETER resets the name and the flag; VARNAME starts collecting a fresh name; any other
  // start tag stops collection.
  void Start(const XML_Char *element) {
    if (Is(element, "PARAMETER")) {
      state = kNameNone;
      name.clear();
      sawDataPath = false;
    } else if (Is(element, "VARNAME")) {
      state = kInVarname;
      collecting = true;
      name.clear();
    } else if (Is(element, "DATA_PATH")) {
      sawDataPath = true;
    } else {
      state = kNameNone;
    }
  }
  void Characters(const XML_Char *characters, int length) {
    if (state == kInVarname && collecting) name.append(characters, static_cast<size_t>(length));
  }
  // A PARAMETER with no VARNAME still adds an entry, with an empty name.
  void End(const XML_Char *element) {
    if (Is(element, "VARNAME")) {
      collecting = false;
    } else if (Is(element, "PARAMETER")) {
      // The name reader's own scope test: a DATA_PATH element in the parameter.
      (sawDataPath ? scope : model).push_back(name);
      name.clear();
      sawDataPath = false;
    }
  }
};

void XMLCALL NameStart(void *data, const XML_Char *name, const XML_Char **) {
  auto *parse = static_cast<NameParse *>(data);
  parse->InHandler([&] { parse->Start(name); });
}
void XMLCALL NameEnd(void *data, const XML_Char *name) {
  auto *parse = static_cast<NameParse *>(data);
  parse->InHandler([&] { parse->End(name); });
}
void XMLCALL NameCharacters(void *data, const XML_Char *characters, int length) {
  auto *parse = static_cast<NameParse *>(data);
  parse->InHandler([&] { parse->Characters(characters, length); });
}

// ---- Files ----

enum class Which { kBoth, kModel, kScope };

// The file is parsed into local lists first, so on -1 the caller's list is unchanged.
int ReadRecords(const char *path, QORGP_GPList *list, Which which) {
  if (path == nullptr || list == nullptr) return -1;
  qorgp::OpenedFile file(path, "r");
  if (!file.IsOpen()) return -1;
  QORGP_GPList model{nullptr, 0};
  QORGP_GPList scope{nullptr, 0};
  const int parsed = XML_C_Parser_GPList(file.Handle(), &model, &scope);
  qorgp::Records modelRecords;
  qorgp::Records scopeRecords;
  // Once the records are in Records objects, every return below destroys whatever is not handed
  // over, including when Close fails.
  modelRecords.TakeAll(&model);
  scopeRecords.TakeAll(&scope);
  // A failed close is a failure even after a successful parse.
  if (parsed != 0 || !file.Close()) return -1;
  // When both groups are wanted, model records are appended before scope records.
  if (which != Which::kScope) modelRecords.HandTo(list);
  if (which != Which::kModel) scopeRecords.HandTo(list);
  return 0;  // the records not handed over are destroyed here
}

int ReadNames(const char *path, int *count, char ***names, Which which) {
  if (path == nullptr || count == nullptr || names == nullptr) return -1;
  qorgp::OpenedFile file(path, "r");
  if (!file.IsOpen()) return -1;
  char **model = nullptr;
  char **scope = nullptr;
  int modelCount = 0;
  int scopeCount = 0;
  const int parsed = XML_C_Parser_GPNameList(file.Handle(), &modelCount, &model, &scopeCount, &scope);
  std::vector<std::string> read;
  if (which != Which::kScope)
    for (int i = 0; i < modelCount; ++i) read.emplace_back(model[i]);
  if (which != Which::kModel)
    for (int i = 0; i < scopeCount; ++i) read.emplace_back(scope[i]);
  QORGPPrivate_StringList_Free(&model, static_cast<unsigned int>(modelCount));
  QORGPPrivate_StringList_Free(&scope, static_cast<unsigned int>(scopeCount));
  if (parsed != 0 || !file.Close()) return -1;
  // Names reach the caller's array only after parse and close both succeeded, so on -1 *names and
  // *count are unchanged.
  qorgp::AppendNames(read, names, count, "QORGPPrivate_IO_ReadGPNamesFromXmlFile");
  return 0;
}

}  // namespace

extern "C" {

int XML_C_Parser_GPList(FILE **file, QORGP_GPList *modelList, QORGP_GPList *scList) {
  if (file == nullptr || *file == nullptr || modelList == nullptr || scList == nullptr) return -1;
  // The handle frees the parser on every return, including a rethrown handler failure, and parse
  // destroys any half-built record as it goes.
  ParserHandle parser = NewParser();
  RecordParse parse;
  parse.parser = parser.get();
  XML_SetUserData(parser.get(), &parse);
  XML_SetElementHandler(parser.get(), RecordStart, RecordEnd);
  XML_SetCharacterDataHandler(parser.get(), RecordCharacters);
  // On failure the records collected so far stay in parse and are destroyed with it.
  if (ParseInPieces(*file, parser.get(), parse, kRecordPiece) != 0) return -1;
  // Records are appended to the caller's lists only after the whole document parsed.
  parse.model.HandTo(modelList);
  parse.scope.HandTo(scList);
  return 0;
}

int XML_C_Parser_GPNameList(FILE **file, int *modelCount, char ***modelNames, int *scCount,
                            char ***scNames) {
  if (file == nullptr || *file == nullptr || modelCount == nullptr || modelNames == nullptr ||
      scCount == nullptr || scNames == nullptr)
    return -1;
  ParserHandle parser = NewParser();
  NameParse parse;
  parse.parser = parser.get();
  XML_SetUserData(parser.get(), &parse);
  XML_SetElementHandler(parser.get(), NameStart, NameEnd);
  XML_SetCharacterDataHandler(parser.get(), NameCharacters);
  // On failure the caller's arrays and counts are left as they were; names are appended only after
  // a full parse.
  if (ParseInPieces(*file, parser.get(), parse, kNamePiece) != 0) return -1;
  qorgp::AppendNames(parse.model, modelNames, modelCount, "XML_C_Parser_GPNameList");
  qorgp::AppendNames(parse.scope, scNames, scCount, "XML_C_Parser_GPNameList");
  return 0;
}

// These entry points differ only in which group of records ReadRecords hands over.
int QORGPPrivate_IO_ReadGPsFromXmlFile(const char *path, QORGP_GPList *list) {
  return ReadRecords(path, list, Which::kBoth);
}
int QORGPPrivate_IO_ReadModelGPsFromXmlFile(const char *path, QORGP_GPList *list) {
  return ReadRecords(path, list, Which::kModel);
}
int QORGPPrivate_IO_ReadSCGPsFromXmlFile(const char *path, QORGP_GPList *list) {
  return ReadRecords(path, list, Which::kScope);
}

int QORGPPrivate_IO_ReadGPNamesFromXmlFile(const char *path, int *count, char ***names) {
  return ReadNames(path, count, names, Which::kBoth);
}
int QORGPPrivate_IO_ReadModelGPNamesFromXmlFile(const char *path, int *count, char ***names) {
  return ReadNames(path, count, names, Which::kModel);
}
int QORGPPrivate_IO_ReadSCGPNamesFromXmlFile(const char *path, int *count, char ***names) {
  return ReadNames(path, count, names, Which::kScope);
}

}  // extern "C"
