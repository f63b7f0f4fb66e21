// printf into a std::string of whatever length the text needs: messages that
// carry names and numbers from outside input are never cut or overrun.
#ifndef QOR_RUNTIME_TEXT_FORMAT_H
#define QOR_RUNTIME_TEXT_FORMAT_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace qor {

template <class... Args>
std::string Format(const char *format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

}  // namespace qor

#endif
