// Reads text files line by line without a length limit.
#ifndef QOR_WHOLE_LINE_H
#define QOR_WHOLE_LINE_H

#include <cstdio>
#include <string>

namespace qor {

// Reads the next line, keeping its line feed when it has one. Returns false
// at the end of the file with nothing read.
inline bool ReadWholeLine(FILE *file, std::string &line) {
  line.clear();
  int c;
  while ((c = std::getc(file)) != EOF) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

// Closes the file when it goes out of scope.
struct FileCloser {
  void operator()(FILE *file) const {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace qor
#endif
