// One line of the older single-file global-parameter format: section headers
// switch between real, integer and text records, and each record line is read
// word by word and added to the store like a record of the newer files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "expressions/gp/gp_store.h"
#include "runtime/qorutils.h"

namespace {

void SetMessage(char **message, const char *text) {
  if (message == nullptr) return;
  std::free(*message);
  *message = strdup(text);
}

bool IsBlank(const char *line) {
  for (const char *p = line; *p != '\0'; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  return true;
}

}  // namespace

extern "C" int DealWithOneLineFromGlobalParamFile(const char *line, char **message,
                                                  int *section) {
  SetMessage(message, "");
  if (line == nullptr || section == nullptr) return 1;
  if (std::strstr(line, "real parameters") != nullptr) {
    *section = 1;
    return 1;
  }
  if (std::strstr(line, "integer parameters") != nullptr) {
    *section = 2;
    return 1;
  }
  if (std::strstr(line, "text parameters") != nullptr) {
    *section = 3;
    return 1;
  }
  // Lines before any section are free text; an empty line inside a section
  // separates records rather than being a malformed record.
  if (*section < 1 || *section > 3 || IsBlank(line)) return 1;

  // Every word fits in a buffer as long as the line itself.
  std::vector<char> name, title, value, fourth, fifth, sixth, seventh;
  try {
    const size_t room = std::strlen(line) + 1;
    for (auto *buffer : {&name, &title, &value, &fourth, &fifth, &sixth, &seventh})
      buffer->assign(room, '\0');
  } catch (const std::bad_alloc &) {
    SetMessage(message, "Memory error in reading global parameter file\n");
    return 0;
  }
  int read = 0;
  int expected = 0;
  if (*section == 1) {
    double minimum = 0, maximum = 0;
    expected = 7;
    read = std::sscanf(line, "%s %s %s %lf %lf %s %s", name.data(), title.data(), value.data(),
                       &minimum, &maximum, sixth.data(), seventh.data());
  } else if (*section == 2) {
    int minimum = 0, maximum = 0;
    expected = 6;
    read = std::sscanf(line, "%s %s %s %d %d %s", name.data(), title.data(), value.data(),
                       &minimum, &maximum, sixth.data());
  } else {
    expected = 4;
    read = std::sscanf(line, "%s %s %s %s", name.data(), title.data(), value.data(),
                       fourth.data());
  }
  if (read != expected) {
    SetMessage(message, "Error in reading global parameter file\n");
    return 0;
  }
  return QorAddGlobalParam(GetGlobalSystem(), name.data(), value.data(), *section, message);
}
