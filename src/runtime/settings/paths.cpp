#include "runtime/settings/paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "runtime/heap_copy.h"

namespace {

using qor::HeapCopy;
using qor::HeapCopyOrFail;

// The circuit name as the run configuration keeps it, with or without its
// directory; "" when no run is set up.
std::string_view CircuitName(bool withPath) {
  const char *name = withPath ? GetCircuitName() : GetCircuitNameNoPath();
  return name ? name : "";
}

// Circuit names end in an underscore, which file names leave out. Only an
// underscore is dropped, never a letter of a name without one.
std::string_view WithoutFinalUnderscore(std::string_view name) {
  if (!name.empty() && name.back() == '_') name.remove_suffix(1);
  return name;
}

bool IsComponentEnd(const std::string &path, size_t at) {
  return at >= path.size() || path[at] == '/';
}

}  // namespace

extern "C" char *StripPathName(const char *path, char *dst) {
  if (dst == nullptr) return nullptr;
  const std::string_view text = path ? path : "";
  const size_t slash = text.rfind('/');
  const std::string_view base = (slash == std::string_view::npos) ? text : text.substr(slash + 1);
  std::memmove(dst, base.data(), base.size());
  dst[base.size()] = '\0';
  return dst;
}

extern "C" char *GetDirPath(const char *path, char *dst) {
  if (dst == nullptr) return nullptr;
  const std::string_view text = path ? path : "";
  const size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) {
    std::strcpy(dst, ".");
    return dst;
  }
  std::memmove(dst, text.data(), slash);
  dst[slash] = '\0';
  return dst;
}

extern "C" void CorrectDirectory(char *buffer) {
  if (buffer == nullptr) return;
  std::string path(buffer);

  // Runs of '/' become one.
  for (size_t at = path.size(); at-- > 1;) {
    if (path[at] == '/' && path[at - 1] == '/') path.erase(at, 1);
  }
  // "/./" names the same directory.
  for (size_t at = path.find("/./"); at != std::string::npos; at = path.find("/./", at))
    path.erase(at, 2);
  // "dir/.." cancels; a leading "/.." or ".." cannot be resolved and stops the
  // walk. Only a whole ".." component counts: "/..x" is a name.
  for (size_t at = path.find("/.."); at != std::string::npos; at = path.find("/..", at)) {
    if (!IsComponentEnd(path, at + 3)) {
      at += 3;
      continue;
    }
    if (at == 0) break;
    const size_t previousSlash = path.rfind('/', at - 1);
    const size_t componentStart = (previousSlash == std::string::npos) ? 0 : previousSlash + 1;
    if (path.compare(componentStart, at - componentStart, "..") == 0) break;
    const size_t end = (at + 3 < path.size()) ? at + 4 : at + 3;
    path.erase(componentStart, end - componentStart);
    at = (componentStart > 0) ? componentStart - 1 : 0;  // a ".." may follow the slash before
  }
  // A trailing "/." names the directory itself.
  const size_t dot = path.rfind("/.");
  if (dot != std::string::npos && dot + 2 == path.size()) path.erase(dot == 0 ? 1 : dot, 2);
  if (path.size() > 1 && path.back() == '/') path.pop_back();

  std::memcpy(buffer, path.c_str(), path.size() + 1);
}

extern "C" int CheckEnvVar(const char *path, char **out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (path == nullptr || (path[0] != '$' && path[0] != '%')) return 0;
  if (std::strlen(path) > QOR_MAX_PATH_LENGTH) {
    qorfprintf(stderr, "Filename '%s' too long (exceeds %d characters).\n", path,
               QOR_MAX_PATH_LENGTH);
    qorfprintf(stderr, "Unable to interpret environment variable.\n");
    return 0;
  }

  // A path mixing both separators is read with '/' only, to find where the
  // variable name ends; the rest is copied with its separators as written.
  const std::string_view original(path + 1);
  std::string work(original);
  if (work.find('\\') != std::string::npos && work.find('/') != std::string::npos) {
    for (char &c : work) {
      if (c == '\\') c = '/';
    }
  }
  size_t separator = work.find('/');
  if (separator == std::string::npos) separator = work.find('\\');

  std::string name;
  if (separator == std::string::npos) {
    name = work;  // "%NAME%" alone keeps its closing '%' in the name
  } else if (path[0] == '$') {
    name = work.substr(0, separator);
  } else {
    name = work.substr(0, separator > 0 ? separator - 1 : 0);  // "%NAME%/rest"
  }

  const char *value = std::getenv(name.c_str());
  if (value == nullptr) {
    qorfprintf(stderr, "Cannot interpret path of file %s. %s is not a known ", path,
               name.c_str());
    qorfprintf(stderr, "environment variable.\n");
    return 0;
  }
  std::string expanded(value);
  if (separator != std::string::npos) expanded += original.substr(separator);
  *out = HeapCopyOrFail(expanded, "CheckEnvVar");
  return 1;
}

extern "C" int CheckCircuitName(const char *text, char **out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (text == nullptr) return 0;
  static constexpr std::string_view kFull = "${full_circuit_name}";
  static constexpr std::string_view kShort = "${circuit_name}";
  const std::string_view whole(text);

  std::string expanded;
  if (whole.starts_with(kFull)) {
    expanded = WithoutFinalUnderscore(CircuitName(true));
    expanded += whole.substr(kFull.size());
  } else if (const size_t at = whole.find(kShort); at != std::string_view::npos) {
    expanded = whole.substr(0, at);
    expanded += WithoutFinalUnderscore(CircuitName(false));
    expanded += whole.substr(at + kShort.size());
  } else {
    return 0;
  }
  *out = HeapCopyOrFail(expanded, "CheckCircuitName");
  return 1;
}

extern "C" int ExpandEnvVar(char *path) {
  if (path == nullptr || std::strpbrk(path, "$%") == nullptr || path[0] == '\0') return 0;
  const std::string_view rest(path + 1);
  const size_t separator = rest.find_first_of("/\\");
  const std::string name(rest.substr(0, separator));
  const char *value = std::getenv(name.c_str());
  if (value == nullptr) return 0;
  std::string expanded(value);
  if (separator != std::string_view::npos) expanded += rest.substr(separator);
  // The caller's buffer is sized for the longest file name the system takes.
  if (expanded.size() > QOR_MAX_PATH_LENGTH) {
    qorfprintf(stderr, "Filename '%s' too long (exceeds %d characters).\n", expanded.c_str(),
               QOR_MAX_PATH_LENGTH);
    return 0;
  }
  std::memcpy(path, expanded.c_str(), expanded.size() + 1);
  return 1;
}

extern "C" char *cleanBlockDiagramPath(const char *text) {
  std::string result = "['";
  int replaced = 0;
  for (const char *p = text ? text : ""; *p; ++p) {
    if (*p == '\n' && replaced < 50) {
      result += "' char(10) '";
      ++replaced;
    } else {
      result += *p;
    }
  }
  result += "']";
  return HeapCopy(result);
}
